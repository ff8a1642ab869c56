// The sound of a video: a ring of 16-bit PCM values that the video stream
// writes while it decodes and the sound system's streaming reads. It holds
// two seconds (sample rate x channels x 2 values). Unread data is either one
// run from the read to the write position or, once a write has gone back to
// the start, the run from the read position to the end mark followed by the
// run from the start to the write position. A write that reaches unread
// data moves the read position past what it overwrote, so a read never
// returns values out of order or twice. Every access takes the lock.
#pragma once
#include "core/qlr_thread.h"
#include "sound/qlr_xaudiodatasource.h"

namespace qlr {

class QLR_API WMVAudioDataSource : public XAudioDataSource {
public:
    QLR_MEMORY_OPERATORS

    // Two seconds of eight channels at 192 kHz.
    static constexpr unsigned long long MAX_CAPACITY = 2ull * 8 * 192000;

    WMVAudioDataSource(uint channels, uint sampleRate, uint bitsPerSample);
    ~WMVAudioDataSource() override;
    WMVAudioDataSource(const WMVAudioDataSource&) = delete;
    WMVAudioDataSource& operator=(const WMVAudioDataSource&) = delete;

    void GetAudioFormat(uint& channels, uint& rate) override;
    uint ReadAudio(short* destination, uint count) override;
    uint DataReady(uint count) override;

    // Appends count values (at most the capacity: the last ones of a
    // longer write are kept).
    void WriteAudio(const short* values, uint count);

    uint GetCapacity() const { return m_iCapacity; }
    uint GetReadPosition() const;
    uint GetWritePosition() const;
    uint GetEndMark() const;

private:
    uint Available() const;

    short* m_pBuffer = nullptr;
    uint m_iCapacity = 0;
    uint m_iChannels = 0;
    uint m_iSampleRate = 0;
    CMutex m_Lock;
    uint m_iRead = 0;
    uint m_iWrite = 0;
    uint m_iEnd = 0;
    // Whether the unread data runs on from the end mark at the start.
    bool m_bWrapped = false;
};

} // namespace qlr
