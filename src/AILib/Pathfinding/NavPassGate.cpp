#include "AILib/Pathfinding/NavPassGate.h"

#include <condition_variable>
#include <mutex>

namespace {

// One lock and signal for all gates: few threads wait on them, and opening
// the gates must reach every one of them.
std::mutex& GateLock()
{
    static std::mutex lock;
    return lock;
}

std::condition_variable& GateSignal()
{
    static std::condition_variable signal;
    return signal;
}

} // namespace

std::atomic<bool> NavPassGate::s_closed{false};

void NavPassGate::SetClosed(bool closed)
{
    {
        std::lock_guard<std::mutex> hold(GateLock());
        s_closed.store(closed);
    }
    GateSignal().notify_all();
}

bool NavPassGate::Enter()
{
    std::unique_lock<std::mutex> hold(GateLock());
    GateSignal().wait(hold, [this] {
        return !s_closed.load() || m_interrupted.load() || m_granted.load() != m_done.load();
    });
    if (m_interrupted.load())
        return false;
    m_inGrantedPass = m_granted.load() != m_done.load();
    return true;
}

void NavPassGate::Leave()
{
    {
        std::lock_guard<std::mutex> hold(GateLock());
        if (!m_inGrantedPass)
            return;
        m_inGrantedPass = false;
        m_done.fetch_add(1);
    }
    GateSignal().notify_all();
}

void NavPassGate::RunPass()
{
    std::unique_lock<std::mutex> hold(GateLock());
    if (m_interrupted.load())
        return;
    const unsigned pass = m_granted.fetch_add(1) + 1;
    GateSignal().notify_all();
    GateSignal().wait(hold, [this, pass] { return m_interrupted.load() || m_done.load() >= pass; });
}

void NavPassGate::Interrupt()
{
    {
        std::lock_guard<std::mutex> hold(GateLock());
        m_interrupted.store(true);
    }
    GateSignal().notify_all();
}

void NavPassGate::Reset()
{
    std::lock_guard<std::mutex> hold(GateLock());
    m_interrupted.store(false);
    m_granted.store(m_done.load());
    m_inGrantedPass = false;
}
