// One entry of the quad-tree graph's gate table (one per layer and tile):
// either a marker (a tile without gates, or a tile whose four borders have
// no blocked crossing, whose gates count as reaching one another) or a
// record of the tile's gate nodes and their bits.
//
// Bits of a record with n gates: bit 0 set when every gate reaches every
// other; then per gate in list order its side code's two bits (value 2
// first, then 1), and, while bit 0 is clear, n - 1 reach bits, one per other
// gate in list order (the gate itself skipped).
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/BitVector.h"

class TileGateRecord {
public:
    static constexpr std::uint32_t kNoGates = 0xFFFFFFFFu;
    static constexpr std::uint32_t kOpenBorders = 0x1EE71EE7u;

    TileGateRecord() = default;
    explicit TileGateRecord(std::uint32_t marker) : m_marker(marker) {}

    // 0 for a record, else one of the two markers.
    std::uint32_t GetMarker() const { return m_marker; }
    bool IsMarker() const { return m_marker == kNoGates || m_marker == kOpenBorders; }
    void SetMarker(std::uint32_t marker);

    // The gate node ids (up to kInlineGates kept in the record itself).
    static constexpr int kInlineGates = 8;
    int GetGateCount() const { return m_gateCount; }
    const int* GetGateData() const { return m_gateCount <= kInlineGates ? m_inlineGates : m_heapGates.data(); }
    int* GetGateData() { return m_gateCount <= kInlineGates ? m_inlineGates : m_heapGates.data(); }
    // count gates, each id `fill` (a negative count: none).
    void ResetGates(int count, int fill);
    std::vector<int> GetGates() const { return std::vector<int>(GetGateData(), GetGateData() + m_gateCount); }
    BitVector& GetBits() { return m_bits; }
    const BitVector& GetBits() const { return m_bits; }
    // The word files of version 10 and older keep after the gate ids.
    short GetOldWord() const { return m_oldWord; }
    void SetOldWord(short word) { m_oldWord = word; }

    // The factor the cluster graph's neighbour query may multiply the distance
    // between two gates of one tile by.
    float GateCostFactor(int, int) const { return 1.0f; }

    // Side code of a gate cell and the cell beyond its border: same column,
    // 2 when the outer cell's row is higher, else 0; another column, 3 when
    // the outer cell's column is higher, else 1.
    static int SideCode(int gateColumn, int gateRow, int outerColumn, int outerRow);

    // Whether gates a and b reach each other inside the tile: a = b, bit 0,
    // or a's reach bit for b. False for a marker or gates outside the list.
    bool Connected(int a, int b) const { return Connected(m_bits, m_gateCount, a, b); }
    // The border side (0 north, 1 east, 2 south, 3 west) of gate k from its
    // side code r (side = (r + 2) mod 4); -1 outside the list.
    int SideOf(int k) const { return SideOf(m_bits, m_gateCount, k); }
    // The same over the bits of any list of count gates in this layout (a
    // road entry's nodes).
    static bool Connected(const BitVector& bits, int count, int a, int b);
    static int SideOf(const BitVector& bits, int count, int k);
    // The index of a gate node in the list; -1 when it is not there.
    int IndexOf(int node) const;

    bool operator==(const TileGateRecord& other) const;

private:
    std::uint32_t m_marker = 0;
    int m_gateCount = 0;
    int m_inlineGates[kInlineGates] = {};
    // The ids when there are more than kInlineGates (else empty).
    std::vector<int> m_heapGates;
    BitVector m_bits;
    short m_oldWord = 0;
};
