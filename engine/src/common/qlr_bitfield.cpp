#include "common/qlr_bitfield.h"

#include <atomic>
#include <cstring>

namespace qlr {

namespace {

uint* AllocWords(uint words)
{
    return static_cast<uint*>(MemoryManager::Alloc(words * 4));
}

void FreeWords(uint*& data)
{
    if (data)
        MemoryManager::Free(data);
    data = nullptr;
}

// Makes `data` a block of `words` words, reusing it when the size matches.
bool ResizeWords(uint*& data, uint& size, uint words)
{
    if (data && size == words)
        return true;
    FreeWords(data);
    size = 0;
    if (words == 0)
        return true;
    data = AllocWords(words);
    if (!data)
        return false;
    size = words;
    return true;
}

uint MaskFor(uint bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

} // namespace

// DynBitField ---------------------------------------------------------------

uint DynBitField::BitsFor(uint maxValue)
{
    uint bits = 1;
    while (bits < 32 && (maxValue >> bits) != 0)
        ++bits;
    return bits;
}

uint DynBitField::GetMemorySize(uint maxValue, uint count)
{
    uint64 bytes = static_cast<uint64>(count) * BitsFor(maxValue) / 32 * 4 + 4;
    return MemoryManager::SizeFits(bytes, "DynBitField") ? static_cast<uint>(bytes) : 0;
}

DynBitField::DynBitField(uint maxValue, uint count, bool clear)
{
    Init(maxValue, count, clear);
}

DynBitField::DynBitField(const DynBitField& other)
{
    *this = other;
}

DynBitField& DynBitField::operator=(const DynBitField& other)
{
    if (this == &other)
        return *this;
    if (!ResizeWords(m_pData, m_iSize, other.m_iSize)) {
        Release();
        return *this;
    }
    if (m_iSize)
        std::memcpy(m_pData, other.m_pData, m_iSize * 4);
    m_iMaxAvailableNumber = other.m_iMaxAvailableNumber;
    m_iItemBitSize = other.m_iItemBitSize;
    m_iCount = other.m_iCount;
    return *this;
}

DynBitField::~DynBitField()
{
    FreeWords(m_pData);
}

bool DynBitField::Init(uint maxValue, uint count, bool clear)
{
    m_iItemBitSize = BitsFor(maxValue);
    m_iMaxAvailableNumber = MaskFor(m_iItemBitSize);
    // Always one word beyond the exact floor, so a straddling last item and
    // the word after it are inside the block. A block past 32 bits of size
    // is refused: its word count would wrap to a few words.
    const uint64 exactWords = static_cast<uint64>(count) * m_iItemBitSize / 32 + 1;
    if (!MemoryManager::SizeFits(exactWords * 4, "DynBitField")) {
        Release();
        return false;
    }
    const uint words = static_cast<uint>(exactWords);
    if (!ResizeWords(m_pData, m_iSize, words)) {
        m_iCount = 0;
        return false;
    }
    m_iCount = count;
    if (clear)
        Clear();
    return true;
}

void DynBitField::Release()
{
    FreeWords(m_pData);
    m_iSize = 0;
    m_iCount = 0;
}

uint DynBitField::Get(uint i) const
{
    QLR_DEBUG_ASSERT(i < m_iCount);
    uint p = i * m_iItemBitSize;
    uint w = p >> 5;
    uint s = p & 31;
    uint mask = m_iMaxAvailableNumber;
    uint value = (m_pData[w] & (mask << s)) >> s;
    if (m_iItemBitSize + s > 32)
        value += (m_pData[w + 1] & (mask >> (32 - s))) << (32 - s);
    return value;
}

void DynBitField::Set(uint value, uint i)
{
    QLR_DEBUG_ASSERT(i < m_iCount);
    uint p = i * m_iItemBitSize;
    uint w = p >> 5;
    uint s = p & 31;
    uint mask = m_iMaxAvailableNumber;
    m_pData[w] = (m_pData[w] & ~(mask << s)) + (value << s);
    if (m_iItemBitSize + s > 32)
        m_pData[w + 1] = (m_pData[w + 1] & ~(mask >> (32 - s))) + (value >> (32 - s));
}

void DynBitField::Set(uint value)
{
    for (uint i = 0; i < m_iCount; ++i)
        Set(value, i);
}

void DynBitField::Set()
{
    if (m_iSize)
        std::memset(m_pData, 0xFF, m_iSize * 4);
}

void DynBitField::Clear()
{
    if (m_iSize)
        std::memset(m_pData, 0, m_iSize * 4);
}

// DynBitField32_1Bit ---------------------------------------------------------

DynBitField32_1Bit::DynBitField32_1Bit(uint count)
{
    Init(count);
}

DynBitField32_1Bit::DynBitField32_1Bit(const DynBitField32_1Bit& other)
{
    *this = other;
}

DynBitField32_1Bit& DynBitField32_1Bit::operator=(const DynBitField32_1Bit& other)
{
    if (this == &other)
        return *this;
    if (!ResizeWords(m_pData, m_iSize, other.m_iSize)) {
        Release();
        return *this;
    }
    if (m_iSize)
        std::memcpy(m_pData, other.m_pData, m_iSize * 4);
    m_iCount = other.m_iCount;
    return *this;
}

DynBitField32_1Bit::~DynBitField32_1Bit()
{
    FreeWords(m_pData);
}

bool DynBitField32_1Bit::Init(uint count)
{
    uint words = count / 32 + (count % 32 ? 1 : 0);
    if (!ResizeWords(m_pData, m_iSize, words)) {
        m_iCount = 0;
        return false;
    }
    m_iCount = count;
    Clear();
    return true;
}

void DynBitField32_1Bit::Release()
{
    FreeWords(m_pData);
    m_iSize = 0;
    m_iCount = 0;
}

void DynBitField32_1Bit::Set()
{
    if (m_iSize)
        std::memset(m_pData, 0xFF, m_iSize * 4);
}

void DynBitField32_1Bit::Clear()
{
    if (m_iSize)
        std::memset(m_pData, 0, m_iSize * 4);
}

// CRC-32 ---------------------------------------------------------------------

namespace {

// Built on first use; entry 1 is non-zero once built and is written last,
// so a thread that sees it set also sees every other entry. Two threads that
// build the table together write the same values.
std::atomic<uint> g_CRCTable[256];

void BuildCRCTable()
{
    uint mark = 0;
    for (uint n = 0; n < 256; ++n) {
        uint c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        if (n == 1)
            mark = c;
        else
            g_CRCTable[n].store(c, std::memory_order_relaxed);
    }
    g_CRCTable[1].store(mark, std::memory_order_release);
}

} // namespace

uint GetCRC32(uint& crc, const void* data, uint length)
{
    if (g_CRCTable[1].load(std::memory_order_acquire) == 0)
        BuildCRCTable();
    const uchar* bytes = static_cast<const uchar*>(data);
    uint c = crc;
    for (uint i = 0; i < length; ++i)
        c = (c >> 8) ^ g_CRCTable[(c ^ bytes[i]) & 0xFF].load(std::memory_order_relaxed);
    crc = c;
    return c;
}

} // namespace qlr
