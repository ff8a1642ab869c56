#include "resources/qlr_resourceloaderthread.h"

#include "core/qlr_logseam.h"
#include "resources/qlr_resourcemanager.h"

namespace qlr {

namespace {

std::atomic<ResourceLoaderThread::ThrottleSleep> g_ThrottleSleep{nullptr};

} // namespace

void ResourceLoaderThread::SetThrottleSleep(ThrottleSleep sleep)
{
    g_ThrottleSleep.store(sleep);
}

bool ResourceLoaderThread::Start(uint processor)
{
    return CThread::Start(processor, "ResourceLoader");
}

void ResourceLoaderThread::Kill()
{
    m_iStop.exchange(1);
    m_pManager->ResetPause();
    m_pManager->GetSemaphore().Release(1);
    WaitForExit();
}

void ResourceLoaderThread::Run()
{
    for (;;) {
        CThread::WaitForSingle(m_pManager->GetSemaphore(), plat::INFINITE);
        while (m_pManager->IsPaused())
            CThread::Sleep(1);
        if (IsStopping())
            return;
        for (int i = 0; i < THROTTLE_STEPS && m_pManager->GetLoadedBytes() > THROTTLE_BYTES; ++i) {
            ThrottleSleep sleep = g_ThrottleSleep.load();
            if (sleep)
                sleep(THROTTLE_STEP_MS);
            else
                CThread::Sleep(THROTTLE_STEP_MS);
        }
        LoadResource* request = m_pManager->DequeueResource();
        if (!request)
            continue;
        if (!request->DoLoad()) {
            CStr name = request->GetName();
            LogSeamF(4, "Failed to load '%s'", name.cstr() ? name.cstr() : "");
        }
        m_pManager->EnqueueLoadedResource(request);
        if (IsStopping())
            return;
    }
}

} // namespace qlr
