// A buffered byte reader over an input stream, limited to a number of bytes:
// decompressors and the TGA decoder read through it one byte at a time
// without a virtual call per byte.
#pragma once
#include <cstring>

#include "common/qlr_endian.h"
#include "common/qlr_stream.h"

namespace qlr {

template <uint N> class CByteInputStream {
public:
    static constexpr uint PUTBACK_ROOM = 4;
    // The whole rest of the stream.
    static constexpr int ALL = 0x7FFFFFFF;

    CByteInputStream(CInputStream& stream, int limit)
        : m_pStream(&stream), m_iLimit(limit == ALL ? stream.GetSize() : limit)
    {
        if (m_iLimit < 0)
            m_iLimit = 0;
    }
    CByteInputStream(const CByteInputStream&) = delete;
    CByteInputStream& operator=(const CByteInputStream&) = delete;

    // Past the limit the answer is 0 and nothing moves.
    uchar GetUChar()
    {
        if (m_iPosition < m_iValid)
            return m_Cache[PUTBACK_ROOM + m_iPosition++];
        FillCache();
        if (m_iValid == 0)
            return 0;
        m_iPosition = 1;
        return m_Cache[PUTBACK_ROOM];
    }

    uchar GetUCharAllowBack()
    {
        if (m_iPutBack > 0) {
            uchar c = m_Cache[PUTBACK_ROOM + m_iPosition - m_iPutBack];
            --m_iPutBack;
            return c;
        }
        return GetUChar();
    }

    // At most PUTBACK_ROOM bytes; further ones are dropped.
    void PutBack(uchar c)
    {
        if (m_iPutBack >= PUTBACK_ROOM)
            return;
        uint position = m_iPosition > N ? N : m_iPosition;
        if (position < m_iPosition)
            m_iPosition = position;
        m_Cache[PUTBACK_ROOM + m_iPosition - 1 - m_iPutBack] = c;
        ++m_iPutBack;
    }

    uint GetUInt()
    {
        const uchar bytes[4] = {GetUChar(), GetUChar(), GetUChar(), GetUChar()}; // in this order
        return LoadLE32(bytes);
    }

    // Answers the bytes delivered (fewer only at the limit or the stream's end).
    uint Read(void* destination, uint length)
    {
        uchar* out = static_cast<uchar*>(destination);
        if (m_iPosition >= m_iValid && m_iPutBack == 0) {
            if (length >= 16 || m_iLimit <= 16)
                return Direct(out, length);
            FillCache();
        }
        uint done = 0;
        while (m_iPutBack > 0 && done < length)
            out[done++] = GetUCharAllowBack();
        m_iPutBack = 0;
        uint cached = m_iPosition < m_iValid ? m_iValid - m_iPosition : 0;
        uint n = length - done < cached ? length - done : cached;
        std::memcpy(out + done, m_Cache + PUTBACK_ROOM + m_iPosition, n);
        m_iPosition += n;
        done += n;
        if (done < length)
            done += Direct(out + done, length - done);
        return done;
    }

    uint CopyData(uchar* destination, uint length) { return Read(destination, length); }

    // Drops what the cache holds and reads straight from the stream.
    uint DirectCopy(uchar* destination, uint length) { return Direct(destination, length); }

    void FillCache()
    {
        m_iValid = static_cast<uint>(m_iLimit) < N ? static_cast<uint>(m_iLimit) : N;
        int got = m_iValid ? m_pStream->Read(m_Cache + PUTBACK_ROOM, static_cast<int>(m_iValid)) : 0;
        m_iLimit -= static_cast<int>(m_iValid);
        m_iValid = got > 0 ? static_cast<uint>(got) : 0;
        m_iPosition = 0;
        m_iPutBack = 0;
    }

    // The bytes still to be read.
    int GetStreamSize() const
    {
        int cached = m_iPosition < m_iValid ? static_cast<int>(m_iValid - m_iPosition) : 0;
        return static_cast<int>(m_iPutBack) + cached + m_iLimit;
    }

private:
    uint Direct(uchar* out, uint length)
    {
        m_iPosition = N;
        m_iValid = 0;
        m_iPutBack = 0;
        uint n = length < static_cast<uint>(m_iLimit) ? length : static_cast<uint>(m_iLimit);
        int got = n ? m_pStream->Read(out, static_cast<int>(n)) : 0;
        m_iLimit -= static_cast<int>(n);
        return got > 0 ? static_cast<uint>(got) : 0;
    }

    CInputStream* m_pStream;
    int m_iLimit;
    uint m_iValid = 0;
    uint m_iPosition = N;
    uint m_iPutBack = 0;
    uchar m_Cache[PUTBACK_ROOM + N] = {};
};

} // namespace qlr
