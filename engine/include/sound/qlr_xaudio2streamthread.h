// The thread "XAudio2Stream": every 10 ms it refills the buffers of the sound
// module's streaming sounds, until it is told to stop.
#pragma once
#include "core/qlr_thread.h"

namespace qlr {

class XAudio2System;

class QLR_API XAudio2StreamThread : public CThread {
public:
    static constexpr uint TICK_MS = 10;

    explicit XAudio2StreamThread(XAudio2System* module);
    // Stops the thread and waits for it.
    ~XAudio2StreamThread() override;

    bool Start() { return CThread::Start(0, "XAudio2Stream"); }
    void Stop();
    void Run() override;
    // How many passes the thread has made.
    uint GetPasses() const { return m_iPasses.load(); }

private:
    XAudio2System* m_pModule;
    CEvent m_Stop;
    std::atomic<uint> m_iPasses{0};
};

} // namespace qlr
