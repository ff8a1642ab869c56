// A producer of PCM audio that a sound plays as it is made (the video
// player's sound track). Counted: the count starts at 1, the creator's.
#pragma once
#include <atomic>

#include "common/qlr_refcount.h"

namespace qlr {

class QLR_API XAudioDataSource : public RefCountObject {
public:
    ~XAudioDataSource() override = default;

    // The channel count and the sample rate of what ReadAudio gives.
    virtual void GetAudioFormat(uint& channels, uint& rate) = 0;
    // Writes at most count values (one channel's 16-bit sample each, so a
    // stereo frame is two values); answers the number written.
    virtual uint ReadAudio(short* destination, uint count) = 0;
    // How many of count values can be read now.
    virtual uint DataReady(uint count) { return count; }

    // The producer says it will write nothing more: what is ready then is
    // the sound's last part, played even when it fills no whole buffer.
    // Until then a reader waits for whole buffers.
    void Finish() { m_bFinished.store(true, std::memory_order_release); }
    bool IsFinished() const { return m_bFinished.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_bFinished{false};
};

} // namespace qlr
