#include "AILib/UnitAI/ThrottledCallQueue.h"

#include <algorithm>

#include "AILib/Pathfinding/JobCancelListener.h"
#include "AILib/UnitAI/AIEventThrottle.h"

// Hands the task list's word that it let a withdrawn call go back to the
// queue, which only then frees it.
class ThrottledCallQueue::CancelListener : public JobCancelListener {
public:
    explicit CancelListener(ThrottledCallQueue& queue) : m_queue(queue) {}
    void OnJobCancelled(TimeSlicedJob* job, bool) override { m_queue.Cancelled(job); }

private:
    ThrottledCallQueue& m_queue;
};

ThrottledCallQueue::ThrottledCallQueue(const NavWorldQuery* world, const NavTimeSource* clock)
    : m_tasks(kTaskBudget, false, clock, world)
{
    m_calls.reserve(kReserved);
    m_tasks.SetCancelListener(std::make_unique<CancelListener>(*this));
}

ThrottledCallQueue::~ThrottledCallQueue() = default;

ThrottledCall* ThrottledCallQueue::TakeCall()
{
    if (m_count < m_calls.size())
        return m_calls[m_count].get();
    m_calls.push_back(std::make_unique<ThrottledCall>(&m_tasks));
    return m_calls.back().get();
}

std::uint32_t ThrottledCallQueue::Enqueue(AIEventThrottle* throttle)
{
    if (!throttle)
        return m_count;
    if (m_running) {
        ++m_runs;
        throttle->RunCallback();
        return m_count;
    }
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_calls[i]->GetTarget() == throttle)
            return m_count;
    }
    ThrottledCall* call = TakeCall();
    call->SetTarget(throttle);
    call->MakeReady();
    return ++m_count;
}

void ThrottledCallQueue::Withdraw(AIEventThrottle* throttle)
{
    if (!throttle)
        return;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_calls[i]->GetTarget() == throttle) {
            m_calls.erase(m_calls.begin() + i);
            --m_count;
            break;
        }
    }
    // A call the task list holds cannot be freed under it: it stops naming
    // the throttle at once, and goes once the list has let it go.
    for (auto held = m_held.begin(); held != m_held.end();) {
        if ((*held)->GetTarget() != throttle) {
            ++held;
            continue;
        }
        (*held)->SetTarget(nullptr);
        m_tasks.CancelJob(held->get());
        m_withdrawn.push_back(std::move(*held));
        held = m_held.erase(held);
    }
}

void ThrottledCallQueue::Cancelled(TimeSlicedJob* job)
{
    auto gone = std::find_if(m_withdrawn.begin(), m_withdrawn.end(),
                             [job](const std::unique_ptr<ThrottledCall>& call) { return call.get() == job; });
    if (gone != m_withdrawn.end())
        m_withdrawn.erase(gone);
}

void ThrottledCallQueue::RunAll()
{
    if (m_running)
        return;
    m_running = true;
    // The registrations go to the task list in the order they came and are
    // held until they have run.
    for (std::uint32_t i = 0; i < m_count; ++i) {
        m_tasks.AddJob(m_calls[i].get(), static_cast<float>(i), i + 1 == m_count);
        m_held.push_back(std::move(m_calls[i]));
    }
    m_calls.erase(m_calls.begin(), m_calls.begin() + m_count);
    m_count = 0;
    // Left over from a run the list did not finish, or withdrawn and not
    // let go yet: the list runs for those too.
    if (!m_held.empty() || !m_withdrawn.empty())
        m_tasks.Process();
    for (auto held = m_held.begin(); held != m_held.end();) {
        if (!(*held)->IsFinished()) {
            ++held;
            continue;
        }
        if ((*held)->GetTarget())
            ++m_runs;
        (*held)->SetTarget(nullptr);
        m_calls.push_back(std::move(*held));
        held = m_held.erase(held);
    }
    m_running = false;
}

void ThrottledCallQueue::Clear()
{
    // Not while the calls run: the task list is busy with them.
    if (m_running)
        return;
    m_tasks.ClearQueue();
    m_calls.clear();
    m_held.clear();
    m_count = 0;
    // The withdrawn calls stay until the list has taken over their
    // withdrawal: it still names them.
}
