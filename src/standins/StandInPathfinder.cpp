#include "standins/StandInPathfinder.h"

namespace gamestandins {

StandInPathfinder::StandInPathfinder() : m_wake(false, false) {}

StandInPathfinder::~StandInPathfinder()
{
    Stop();
}

bool StandInPathfinder::StartNamed(const char* name)
{
    if (m_started.load())
        return true;
    m_name = name ? name : "";
    m_stop.store(false);
    // The processor and priority the AI asks for; the thread ignores them.
    const bool started = Start(5, name, 0);
    m_started.store(started);
    return started;
}

void StandInPathfinder::Run()
{
    for (;;) {
        // Serve what was posted, then end once told to; otherwise sleep.
        while (m_pending.load() != 0) {
            m_pending.fetch_sub(1);
            m_served.fetch_add(1);
        }
        if (m_stop.load())
            return;
        qlr::CThread::WaitForSingle(m_wake, plat::INFINITE);
    }
}

void StandInPathfinder::Post()
{
    m_pending.fetch_add(1);
    m_wake.Set();
}

void StandInPathfinder::Stop()
{
    if (!m_started.exchange(false))
        return;
    m_stop.store(true);
    m_wake.Set();
    WaitForExit();
    // The thread may have let go of its handle before its running mark.
    while (IsRunning())
        qlr::CThread::Sleep(0);
}

} // namespace gamestandins
