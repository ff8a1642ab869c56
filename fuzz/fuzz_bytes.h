// A fuzz input read in order: bytes, words and float bit patterns, zeros
// once the input is used up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz_bytes {

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : m_pData(data), m_iSize(size) {}
    bool More() const { return m_iPos < m_iSize; }
    uint8_t Byte() { return m_iPos < m_iSize ? m_pData[m_iPos++] : 0; }
    // Four bytes, the first the highest.
    uint32_t Word()
    {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
    // Four bytes as they stand: any float, not-a-number included.
    float Bits()
    {
        const uint32_t bits = Word();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    const uint8_t* m_pData;
    size_t m_iSize;
    size_t m_iPos = 0;
};

} // namespace fuzz_bytes
