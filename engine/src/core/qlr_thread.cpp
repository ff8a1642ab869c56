#include "core/qlr_thread.h"

#include "plat_time.h"

namespace qlr {

void SetMainThread()
{
    plat::SetMainThread();
}

bool CheckMainThread()
{
    return plat::IsMainThread();
}

uint GetMainThreadId()
{
    return plat::GetMainThreadId();
}

CSynchronize::~CSynchronize()
{
    if (m_hHandle)
        plat::CloseHandle(m_hHandle);
}

CSemaphore::CSemaphore(int initialCount, int maximumCount)
{
    m_hHandle = plat::CreateSemaphore(initialCount, maximumCount);
}

int CSemaphore::Release(int count)
{
    int32_t previous = 0;
    return plat::ReleaseSemaphore(m_hHandle, count, &previous) ? previous : 0;
}

CEvent::CEvent(bool manualReset, bool initiallySet)
{
    m_hHandle = plat::CreateEvent(manualReset, initiallySet);
}

void CEvent::Set()
{
    plat::SetEvent(m_hHandle);
}

void CEvent::Reset()
{
    plat::ResetEvent(m_hHandle);
}

bool CEvent::IsSet()
{
    return plat::WaitForSingleObject(m_hHandle, 0) == plat::WAIT_OBJECT_0;
}

CThread::CThread(uint stackSize) : m_iStackSize(stackSize) {}

CThread::~CThread()
{
    while (m_iRunning.load() != 0)
        plat::Sleep(0);
    if (plat::Handle h = TakeHandle())
        plat::CloseHandle(h);
}

plat::Handle CThread::TakeHandle()
{
    m_HandleLock.Enter();
    plat::Handle h = m_hThread;
    m_hThread = nullptr;
    m_HandleLock.Leave();
    return h;
}

uint32_t CThread::ThreadRoutine(void* p)
{
    auto* self = static_cast<CThread*>(p);
    self->Run();
    self->Ended();
    return 0;
}

bool CThread::Start(uint, const char* name, int)
{
    uint32_t id = 0;
    plat::Handle h = plat::CreateThread(m_iStackSize, &CThread::ThreadRoutine, this, true, &id);
    if (!h)
        return false;
    m_HandleLock.Enter();
    m_hThread = h;
    m_iThreadId = id;
    m_HandleLock.Leave();
    if (name)
        plat::SetThreadName(h, name);
    m_iRunning.exchange(1);
    plat::ResumeThread(h);
    return true;
}

void CThread::WaitForExit() const
{
    m_HandleLock.Enter();
    plat::Handle h = plat::DuplicateHandle(m_hThread);
    m_HandleLock.Leave();
    if (h) {
        plat::WaitForSingleObject(h, plat::INFINITE);
        plat::CloseHandle(h);
    }
}

void CThread::Ended()
{
    if (plat::Handle h = TakeHandle())
        plat::CloseHandle(h);
    m_iRunning.exchange(0);
}

void CThread::Exit(uint exitCode)
{
    m_iRunning.exchange(0);
    plat::ExitThread(exitCode);
}

void CThread::Sleep(uint milliseconds)
{
    plat::Sleep(milliseconds);
}

uint CThread::WaitForSingle(const CSynchronize& object, uint milliseconds)
{
    uint result = plat::WaitForSingleObject(object.GetHandle(), milliseconds);
    return result == plat::WAIT_TIMEOUT ? WAIT_TIMED_OUT : result;
}

} // namespace qlr
