// A row of bits with its count, over an owned byte array of (count + 7) / 8
// bytes; bit i is bit (i mod 8) of byte i / 8. The gate records of the
// quad-tree graph's tiles and its road entries keep their reach bits in one.
// Up to kInlineBytes bytes (the bits of a tile with up to ten gates) live in
// the vector itself, more on the heap.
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

    static constexpr int kInlineBytes = 16;

    int GetBitCount() const { return m_bitCount; }
    int GetByteCount() const { return BytesFor(m_bitCount); }
    const std::uint8_t* GetBytes() const { return GetByteCount() <= kInlineBytes ? m_inline : m_heap.data(); }

    // Sizes the vector to count bits (0 for a negative count): bits kept
    // below both sizes, new bits clear, the bits past the count in the last
    // byte cleared.
    void Resize(int count);
    // Out-of-range bits read as clear and ignore writes.
    bool Get(int bit) const;
    void Set(int bit, bool value = true);
    void Clear() { Resize(0); }

    // The same count and bytes.
    bool operator==(const BitVector& other) const;

    // In a graph file: Int32 bit count, Int32 byte count, the bytes.
    void Write(qlr::IFFOutput& output) const;
    // False when the counts are negative, do not agree, or the bytes run
    // past the hunk (the vector left as it was), or the stream ends early.
    bool Read(NavGraphReader& input, const char* field);

    static int BytesFor(int bits) { return bits <= 0 ? 0 : static_cast<int>((static_cast<long long>(bits) + 7) / 8); }

private:
    std::uint8_t* Bytes() { return GetByteCount() <= kInlineBytes ? m_inline : m_heap.data(); }

    int m_bitCount = 0;
    std::uint8_t m_inline[kInlineBytes] = {};
    // The bytes when there are more than kInlineBytes (else empty).
    std::vector<std::uint8_t> m_heap;
};
