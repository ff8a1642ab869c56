// A row of bits with its count, over an owned byte array of (count + 7) / 8
// bytes; bit i is bit (i mod 8) of byte i / 8. The gate records of the
// quad-tree graph's tiles and its road entries keep their reach bits in one.
#pragma once

#include <cstdint>
#include <vector>

namespace qlr {
class IFFOutput;
}
class NavGraphReader;

class BitVector {
public:
    BitVector() = default;

    int GetBitCount() const { return m_bitCount; }
    int GetByteCount() const { return static_cast<int>(m_bytes.size()); }
    const std::uint8_t* GetBytes() const { return m_bytes.data(); }

    // Sizes the vector to count bits (0 for a negative count): bits kept
    // below both sizes, new bits clear, the bits past the count in the last
    // byte cleared.
    void Resize(int count);
    // Out-of-range bits read as clear and ignore writes.
    bool Get(int bit) const;
    void Set(int bit, bool value = true);
    void Clear() { Resize(0); }

    bool operator==(const BitVector& other) const = default;

    // In a graph file: Int32 bit count, Int32 byte count, the bytes.
    void Write(qlr::IFFOutput& output) const;
    // False (the vector left as it was) when the counts are negative, do not
    // agree, or the bytes run past the hunk.
    bool Read(NavGraphReader& input, const char* field);

    static int BytesFor(int bits) { return bits <= 0 ? 0 : static_cast<int>((static_cast<long long>(bits) + 7) / 8); }

private:
    int m_bitCount = 0;
    std::vector<std::uint8_t> m_bytes;
};
