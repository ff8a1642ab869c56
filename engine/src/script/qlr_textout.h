// Appending formatted text to a caller's buffer, cut at its end and always
// terminated: the call stack and the value texts are built this way.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qlr_api.h"

namespace qlr {

class TextOut {
public:
    // size > 0.
    TextOut(char* buffer, uint size) : m_pBuffer(buffer), m_iSize(size), m_iLimit(size) { m_pBuffer[0] = 0; }

    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (m_iLength + 1 >= m_iLimit) {
            m_bCut = true;
            return;
        }
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(m_pBuffer + m_iLength, m_iLimit - m_iLength, format, args);
        va_end(args);
        if (n < 0)
            return;
        const uint room = m_iLimit - m_iLength - 1;
        if (static_cast<uint>(n) > room) {
            m_iLength += room;
            m_bCut = true;
        } else {
            m_iLength += static_cast<uint>(n);
        }
    }
    // Stops writes short of the last `reserve` bytes (or lifts that stop).
    void Reserve(uint reserve) { m_iLimit = reserve < m_iSize ? m_iSize - reserve : 1; }
    void Unreserve() { m_iLimit = m_iSize; }

    char* End() { return m_pBuffer + m_iLength; }
    uint Room() const { return m_iLimit - m_iLength; }
    // Takes in what was written at End() by other means.
    void Advance() { m_iLength += static_cast<uint>(::strnlen(m_pBuffer + m_iLength, Room())); }
    uint Length() const { return m_iLength; }
    // Whether some text did not fit.
    bool Cut() const { return m_bCut; }

private:
    char* m_pBuffer;
    uint m_iSize;
    uint m_iLimit;
    uint m_iLength = 0;
    bool m_bCut = false;
};

} // namespace qlr
