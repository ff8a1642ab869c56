#include "sound/qlr_xaudio2streamthread.h"

#include "sound/qlr_xaudio2system.h"

namespace qlr {

XAudio2StreamThread::XAudio2StreamThread(XAudio2System* module)
    : CThread(DEFAULT_STACK_SIZE), m_pModule(module), m_Stop(true, false)
{
}

XAudio2StreamThread::~XAudio2StreamThread()
{
    Stop();
}

void XAudio2StreamThread::Stop()
{
    m_Stop.Set();
    if (IsRunning())
        WaitForExit();
}

void XAudio2StreamThread::Run()
{
    while (plat::WaitForSingleObject(m_Stop.GetHandle(), TICK_MS) == plat::WAIT_TIMEOUT) {
        m_pModule->StreamPass();
        m_iPasses.fetch_add(1);
    }
}

} // namespace qlr
