#include "AILib/Pathfinding/TileGateRecord.h"

#include <algorithm>

void TileGateRecord::SetMarker(std::uint32_t marker)
{
    m_marker = marker;
    ResetGates(0, 0);
    m_bits.Clear();
    m_oldWord = 0;
}

int TileGateRecord::SideCode(int gateColumn, int gateRow, int outerColumn, int outerRow)
{
    if (gateColumn == outerColumn)
        return outerRow > gateRow ? 2 : 0;
    return outerColumn > gateColumn ? 3 : 1;
}

void TileGateRecord::ResetGates(int count, int fill)
{
    if (count < 0)
        count = 0;
    if (count > kInlineGates) {
        m_heapGates.assign(static_cast<size_t>(count), fill);
    } else {
        std::vector<int>().swap(m_heapGates);
        std::fill(m_inlineGates, m_inlineGates + count, fill);
    }
    m_gateCount = count;
}

bool TileGateRecord::operator==(const TileGateRecord& other) const
{
    return m_marker == other.m_marker && m_gateCount == other.m_gateCount &&
           std::equal(GetGateData(), GetGateData() + m_gateCount, other.GetGateData()) && m_bits == other.m_bits &&
           m_oldWord == other.m_oldWord;
}

bool TileGateRecord::Connected(const BitVector& bits, int count, int a, int b)
{
    if (a < 0 || b < 0 || a >= count || b >= count)
        return false;
    if (a == b || bits.Get(0))
        return true;
    const int row = a * (count + 1) + 1;
    return bits.Get(row + 2 + (b < a ? b : b - 1));
}

int TileGateRecord::SideOf(const BitVector& bits, int count, int k)
{
    if (k < 0 || k >= count)
        return -1;
    const int first = bits.Get(0) ? 2 * k + 1 : k * (count + 1) + 1;
    const int code = (bits.Get(first) ? 2 : 0) + (bits.Get(first + 1) ? 1 : 0);
    return (code + 2) % 4;
}

int TileGateRecord::IndexOf(int node) const
{
    const int* gates = GetGateData();
    for (int k = 0; k < m_gateCount; ++k)
        if (gates[k] == node)
            return k;
    return -1;
}
