#include "ZeveDed/Shell/BusyJob.h"

#include "core/qlr_thread.h"
#include "core/qlr_timer.h"

namespace {
BusyJobHost* g_host = nullptr;
uint64_t g_lastTick = 0;
bool g_lastTickSet = false;
std::atomic<unsigned> g_jobCount{0};

uint32_t TicksToMs(uint64_t from, uint64_t to)
{
    const uint64_t frequency = qlr::Timer::GetFrequency();
    if (!frequency || to <= from)
        return 0;
    return static_cast<uint32_t>((to - from) * 1000 / frequency);
}

class BusyThread : public qlr::CThread {
public:
    BusyThread(BusyJob& job, void* argument) : qlr::CThread(524288), m_job(job), m_argument(argument) {}
    void Run() override
    {
        m_result = m_job.DoWork(m_argument);
        m_job.m_done.exchange(1);
    }
    bool Result() const { return m_result; }

private:
    BusyJob& m_job;
    void* m_argument;
    bool m_result = false;
};
} // namespace

void SetBusyJobHost(BusyJobHost* host)
{
    g_host = host;
}

BusyJobHost* GetBusyJobHost()
{
    return g_host;
}

unsigned GetBusyJobCount()
{
    return g_jobCount.load();
}

bool BusyJob::IsDone()
{
    int expected = 1;
    const bool done = m_done.compare_exchange_strong(expected, 1);
    return m_elapsedMs >= m_minimumMs && done;
}

void BusyJob::Update(float)
{
    if (g_host && !g_host->PumpMessages())
        g_host->RequestQuit();
}

void BusyJob::Begin()
{
    if (!g_host)
        return;
    g_host->BeginLoad();
    if (m_showAnimation)
        g_host->BeginLoadingAnimation();
}

void BusyJob::End()
{
    if (!g_host)
        return;
    g_host->EndLoad();
    if (m_showAnimation)
        g_host->EndLoadingAnimation();
}

bool BusyJob::DoWork(void*)
{
    return false;
}

bool ResourceBusyJob::IsDone()
{
    return BusyJob::IsDone() && (!g_host || g_host->GetNumLoadingObjects() == 0);
}

void ResourceBusyJob::Update(float step)
{
    BusyJob::Update(step);
    if (!m_showAnimation && g_host)
        g_host->UpdateResources(qlr::Timer::GetTicks(), 20);
}

bool RunBusyJob(BusyJob& job, void* argument)
{
    if (!qlr::Timer::IsInitialized())
        qlr::Timer::Init();
    ++g_jobCount;
    job.m_done.store(0);
    auto* thread = new BusyThread(job, argument);
    if (!thread->Start(0, "BusyHandler", 0)) {
        // Without a worker the job runs here.
        thread->Run();
    }
    if (!job.IsDone()) {
        job.Begin();
        if (!g_lastTickSet) {
            g_lastTick = qlr::Timer::GetTicks();
            g_lastTickSet = true;
        }
        const uint64_t start = qlr::Timer::GetTicks();
        job.m_elapsedMs = 0;
        while (!job.IsDone()) {
            const uint64_t now = qlr::Timer::GetTicks();
            float step = static_cast<float>(TicksToMs(g_lastTick, now)) * 0.1f;
            if (step > 50.0f)
                step = 50.0f;
            if (step > job.m_largestStep)
                job.m_largestStep = step;
            ++job.m_passes;
            job.Update(step);
            if (job.m_showAnimation && g_host) {
                g_host->UpdateLoadingAnimation(step);
                g_host->RenderBusyFrame();
            }
            // The pass's own time: measured from its start, not from the
            // previous pass (whose sleep would count again).
            const uint32_t spent = TicksToMs(now, qlr::Timer::GetTicks());
            if (spent < 40)
                qlr::CThread::Sleep(40 - spent);
            g_lastTick = now;
            job.m_elapsedMs = TicksToMs(start, qlr::Timer::GetTicks());
        }
        job.End();
    }
    thread->WaitForExit();
    const bool result = thread->Result();
    delete thread;
    return result;
}
