// Compact containers of bits and the incremental CRC-32.
#pragma once
#include "common/qlr_assert.h"
#include "common/qlr_memory.h"

namespace qlr {

// An array of equal-width unsigned items packed into 32-bit words from bit 0
// of word 0 upward without gaps; an item may straddle two words.
class QLR_API DynBitField {
public:
    QLR_MEMORY_OPERATORS

    DynBitField() = default;
    // Items wide enough for maxValue (at most 32 bits).
    DynBitField(uint maxValue, uint count, bool clear);
    DynBitField(const DynBitField& other);
    DynBitField& operator=(const DynBitField& other);
    ~DynBitField();

    // Keeps the block when the word count does not change. False when the
    // block could not be allocated (the field is then empty).
    bool Init(uint maxValue, uint count, bool clear);
    void Release();

    uint Get(uint i) const;
    uint operator[](uint i) const { return Get(i); }
    // value must not exceed the mask: it is not masked.
    void Set(uint value, uint i);
    void Set(uint value);
    void Set();
    void Clear();

    uint GetCount() const { return m_iCount; }
    uint GetSize() const { return m_iSize; }
    uint GetItemBitSize() const { return m_iItemBitSize; }
    uint GetMaxAvailableNumber() const { return m_iMaxAvailableNumber; }
    uint* GetData() { return m_pData; }
    const uint* GetData() const { return m_pData; }
    uint GetMemorySize() const { return m_iSize * 4; }
    static uint GetMemorySize(uint maxValue, uint count);
    uint GetInstanceSize() const { return m_iSize * 4 + static_cast<uint>(sizeof(DynBitField)); }

    // Bits needed for values up to maxValue (1 for 0).
    static uint BitsFor(uint maxValue);

private:
    uint* m_pData = nullptr;
    uint m_iSize = 0;
    uint m_iMaxAvailableNumber = 0;
    uint m_iItemBitSize = 0;
    uint m_iCount = 0;
};

// A plain array of single bits: bit i is bit (i mod 32) of word i / 32.
class QLR_API DynBitField32_1Bit {
public:
    QLR_MEMORY_OPERATORS

    DynBitField32_1Bit() = default;
    explicit DynBitField32_1Bit(uint count);
    DynBitField32_1Bit(const DynBitField32_1Bit& other);
    DynBitField32_1Bit& operator=(const DynBitField32_1Bit& other);
    ~DynBitField32_1Bit();

    // Zero-fills; keeps the block when the word count does not change.
    bool Init(uint count);
    void Release();

    void Set(uint i)
    {
        QLR_DEBUG_ASSERT(i < m_iCount);
        m_pData[i >> 5] |= 1u << (i & 31);
    }
    void Clear(uint i)
    {
        QLR_DEBUG_ASSERT(i < m_iCount);
        m_pData[i >> 5] &= ~(1u << (i & 31));
    }
    void Set(bool flag, uint i)
    {
        if (flag)
            Set(i);
        else
            Clear(i);
    }
    // The bit in its word position: non-zero when set.
    uint Get(uint i) const
    {
        QLR_DEBUG_ASSERT(i < m_iCount);
        return m_pData[i >> 5] & (1u << (i & 31));
    }
    uint operator[](uint i) const { return Get(i); }
    bool IsSet(uint i) const { return Get(i) != 0; }
    void Set();
    void Clear();

    uint GetCount() const { return m_iCount; }
    uint GetSize() const { return m_iSize; }
    uint* GetData() { return m_pData; }
    const uint* GetData() const { return m_pData; }
    uint GetMemorySize() const { return m_iSize * 4; }
    static uint GetMemorySize(uint count) { return count / 32 * 4 + (count % 32 ? 4 : 0); }
    uint GetInstanceSize() const { return m_iSize * 4 + static_cast<uint>(sizeof(DynBitField32_1Bit)); }

private:
    uint* m_pData = nullptr;
    uint m_iSize = 0;
    uint m_iCount = 0;
};

// A fixed set of N bits (N a multiple of 64) in N / 64 words: bit n lives in
// word n / 64 at position n mod 64. Seen as 32-bit quarters, quarter 2k is
// the low half of word k and quarter 2k + 1 its high half. The animation code
// names groups of bones or nodes with BitField64<128>. Bit indices must be
// below N except for SetBitSafe.
template <uint N> class BitField64 {
    static_assert(N > 0 && N % 64 == 0, "BitField64 holds whole 64-bit words");
    static constexpr uint WORDS = N / 64;

public:
    BitField64() = default;
    explicit BitField64(uint bit) { SetBit(bit); }
    BitField64(uint q0, uint q1, uint q2, uint q3) requires(N == 128)
    {
        SetUInt32(0, q0);
        SetUInt32(1, q1);
        SetUInt32(2, q2);
        SetUInt32(3, q3);
    }

    static constexpr uint GetUInt32Count() { return N / 32; }
    uint GetUInt32(uint i) const
    {
        QLR_DEBUG_ASSERT(i < N / 32);
        return static_cast<uint>(m_Words[i >> 1] >> ((i & 1) * 32));
    }
    void SetUInt32(uint i, uint value)
    {
        QLR_DEBUG_ASSERT(i < N / 32);
        const uint shift = (i & 1) * 32;
        m_Words[i >> 1] = (m_Words[i >> 1] & ~(uint64(0xFFFFFFFFu) << shift)) | (uint64(value) << shift);
    }

    BitField64& SetAll()
    {
        for (uint64& w : m_Words)
            w = ~uint64(0);
        return *this;
    }
    BitField64& SetBit(uint bit)
    {
        QLR_DEBUG_ASSERT(bit < N);
        m_Words[bit >> 6] |= uint64(1) << (bit & 63);
        return *this;
    }
    BitField64& SetBitSafe(uint bit)
    {
        if (bit < N)
            m_Words[bit >> 6] |= uint64(1) << (bit & 63);
        return *this;
    }
    BitField64& ClearBit(uint bit)
    {
        QLR_DEBUG_ASSERT(bit < N);
        m_Words[bit >> 6] &= ~(uint64(1) << (bit & 63));
        return *this;
    }
    bool IsSetBit(uint bit) const
    {
        QLR_DEBUG_ASSERT(bit < N);
        return (m_Words[bit >> 6] >> (bit & 63)) & 1;
    }
    // Whether the two share at least one bit.
    bool IsSet(const BitField64& other) const
    {
        for (uint i = 0; i < WORDS; ++i)
            if (m_Words[i] & other.m_Words[i])
                return true;
        return false;
    }
    bool IsZero() const
    {
        for (uint64 w : m_Words)
            if (w)
                return false;
        return true;
    }

    BitField64& operator|=(const BitField64& other)
    {
        for (uint i = 0; i < WORDS; ++i)
            m_Words[i] |= other.m_Words[i];
        return *this;
    }
    BitField64 operator&(const BitField64& other) const
    {
        BitField64 r;
        for (uint i = 0; i < WORDS; ++i)
            r.m_Words[i] = m_Words[i] & other.m_Words[i];
        return r;
    }
    BitField64 operator^(const BitField64& other) const
    {
        BitField64 r;
        for (uint i = 0; i < WORDS; ++i)
            r.m_Words[i] = m_Words[i] ^ other.m_Words[i];
        return r;
    }
    BitField64 operator~() const
    {
        BitField64 r;
        for (uint i = 0; i < WORDS; ++i)
            r.m_Words[i] = ~m_Words[i];
        return r;
    }
    bool operator==(const BitField64& other) const
    {
        for (uint i = 0; i < WORDS; ++i)
            if (m_Words[i] != other.m_Words[i])
                return false;
        return true;
    }
    bool operator!=(const BitField64& other) const { return !(*this == other); }

private:
    uint64 m_Words[WORDS] = {};
};

// Updates crc over length bytes (reflected polynomial 0xEDB88320, as zlib and
// PNG use), stores the result in crc and returns it. Neither the start value
// nor the result is inverted: start from 0xFFFFFFFF and invert the end value
// for the standard CRC-32; feeding buffers in turn gives the CRC of their
// concatenation.
QLR_API uint GetCRC32(uint& crc, const void* data, uint length);

} // namespace qlr
