#include "sound/qlr_wmvaudiodatasource.h"

#include <algorithm>
#include <cstring>

namespace qlr {

// The ring holds 16-bit values whatever width the stream decodes to.
WMVAudioDataSource::WMVAudioDataSource(uint channels, uint sampleRate, uint /*bitsPerSample*/)
    : m_iChannels(channels), m_iSampleRate(sampleRate)
{
    // Two seconds; a format larger than eight channels at 192 kHz leaves
    // the ring empty.
    const unsigned long long capacity = 2ull * channels * sampleRate;
    if (capacity > 0 && capacity <= MAX_CAPACITY) {
        m_iCapacity = static_cast<uint>(capacity);
        m_pBuffer = new short[m_iCapacity]();
    }
    m_iEnd = m_iCapacity;
}

WMVAudioDataSource::~WMVAudioDataSource()
{
    delete[] m_pBuffer;
}

void WMVAudioDataSource::GetAudioFormat(uint& channels, uint& rate)
{
    channels = m_iChannels;
    rate = m_iSampleRate;
}

uint WMVAudioDataSource::Available() const
{
    return m_bWrapped ? (m_iEnd - m_iRead) + m_iWrite : m_iWrite - m_iRead;
}

uint WMVAudioDataSource::DataReady(uint count)
{
    m_Lock.Lock();
    const uint ready = std::min(Available(), count);
    m_Lock.Unlock();
    return ready;
}

uint WMVAudioDataSource::GetReadPosition() const
{
    m_Lock.Lock();
    const uint at = m_iRead;
    m_Lock.Unlock();
    return at;
}

uint WMVAudioDataSource::GetWritePosition() const
{
    m_Lock.Lock();
    const uint at = m_iWrite;
    m_Lock.Unlock();
    return at;
}

uint WMVAudioDataSource::GetEndMark() const
{
    m_Lock.Lock();
    const uint at = m_iEnd;
    m_Lock.Unlock();
    return at;
}

void WMVAudioDataSource::WriteAudio(const short* values, uint count)
{
    if (!values || count == 0 || !m_pBuffer)
        return;
    if (count > m_iCapacity) {
        values += count - m_iCapacity;
        count = m_iCapacity;
    }
    m_Lock.Lock();
    if (m_iWrite + count <= m_iCapacity && (!m_bWrapped || m_iWrite + count <= m_iRead)) {
        // Into free room.
        std::memcpy(m_pBuffer + m_iWrite, values, count * sizeof(short));
        m_iWrite += count;
    } else if (m_iWrite + count <= m_iCapacity) {
        // Wrapped, reaching unread data at the read position: what the
        // write covers is lost, the read position moves past it.
        std::memcpy(m_pBuffer + m_iWrite, values, count * sizeof(short));
        m_iWrite += count;
        if (m_iWrite < m_iEnd) {
            m_iRead = m_iWrite;
        } else {
            m_iRead = 0;
            m_bWrapped = false;
        }
    } else {
        // Back to the start. The unread run that survives is the one up to
        // the end mark, from past what the write covers.
        uint oldest;
        uint end;
        if (m_bWrapped) {
            oldest = m_iRead;
            end = m_iEnd;
        } else {
            oldest = m_iRead;
            end = m_iWrite;
        }
        std::memcpy(m_pBuffer, values, count * sizeof(short));
        const uint from = std::max(oldest, count);
        if (from < end) {
            m_iRead = from;
            m_iEnd = end;
            m_bWrapped = true;
        } else {
            m_iRead = 0;
            m_iEnd = m_iCapacity;
            m_bWrapped = false;
        }
        m_iWrite = count;
    }
    m_Lock.Unlock();
}

uint WMVAudioDataSource::ReadAudio(short* destination, uint count)
{
    if (!destination || !m_pBuffer)
        return 0;
    m_Lock.Lock();
    uint copied = 0;
    if (m_bWrapped) {
        const uint first = std::min(m_iEnd - m_iRead, count);
        std::memcpy(destination, m_pBuffer + m_iRead, first * sizeof(short));
        m_iRead += first;
        copied = first;
        if (m_iRead == m_iEnd) {
            m_iRead = 0;
            m_iEnd = m_iCapacity;
            m_bWrapped = false;
        }
    }
    if (!m_bWrapped && copied < count) {
        const uint more = std::min(m_iWrite - m_iRead, count - copied);
        std::memcpy(destination + copied, m_pBuffer + m_iRead, more * sizeof(short));
        m_iRead += more;
        copied += more;
    }
    m_Lock.Unlock();
    return copied;
}

} // namespace qlr
