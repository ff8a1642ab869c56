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

// Updates crc over length bytes (reflected polynomial 0xEDB88320, as zlib and
// PNG use), stores the result in crc and returns it. Neither the start value
// nor the result is inverted: start from 0xFFFFFFFF and invert the end value
// for the standard CRC-32; feeding buffers in turn gives the CRC of their
// concatenation.
QLR_API uint GetCRC32(uint& crc, const void* data, uint length);

} // namespace qlr
