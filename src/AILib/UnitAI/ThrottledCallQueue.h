// Runs the throttles' calls of one AI update together at its end. A
// throttle that fires registers once however often it fires before the
// run; RunAll hands the registrations to a task list in the order they came
// and lets it process them once. While the AI has a world the task list
// stops after 50 ms; the calls it did not reach stay with it and run in a
// later RunAll. While RunAll runs, a throttle that fires runs at once.
//
// A throttle that goes away withdraws its registrations: one not handed to
// the task list yet is dropped, one the task list still holds leaves it (at
// the list's next pass) and never runs. The AI manager owns one queue; it
// and its task list run on the AI update thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/Pathfinding/JobScheduler.h"
#include "AILib/UnitAI/ThrottledCall.h"

class AIEventThrottle;
class NavTimeSource;
class NavWorldQuery;

class ThrottledCallQueue {
public:
    // The registrations kept ready at construction.
    static constexpr std::size_t kReserved = 512;
    // The task list's time slice for each call.
    static constexpr float kTaskBudget = 100.0f;

    // world: whether the AI has a world (none: it never has, and RunAll
    // runs every call); clock: the task list's clock (none: the system's).
    explicit ThrottledCallQueue(const NavWorldQuery* world = nullptr, const NavTimeSource* clock = nullptr);
    ~ThrottledCallQueue();
    ThrottledCallQueue(const ThrottledCallQueue&) = delete;
    ThrottledCallQueue& operator=(const ThrottledCallQueue&) = delete;

    // Registers the throttle's run and answers the registrations since the
    // last run; while running, invokes its callback at once instead.
    std::uint32_t Enqueue(AIEventThrottle* throttle);
    // Drops every registration of the throttle, waiting or held by the task
    // list: its callback does not run from here.
    void Withdraw(AIEventThrottle* throttle);
    // Runs the registered calls (see above).
    void RunAll();
    // Forgets every registration and empties the task list.
    void Clear();

    std::uint32_t GetCount() const { return m_count; }
    // The calls it has run over its life, at once or in its runs.
    std::uint64_t GetRunCount() const { return m_runs; }
    bool IsRunning() const { return m_running; }
    // Calls the task list still holds from a run that it did not finish.
    std::size_t GetHeldCount() const { return m_held.size(); }
    const JobScheduler& GetTasks() const { return m_tasks; }

private:
    class CancelListener;
    friend class CancelListener;

    void Cancelled(TimeSlicedJob* job);
    // A free call: a spare one reused, else a new one.
    ThrottledCall* TakeCall();

    JobScheduler m_tasks;
    // calls[0 .. count - 1] are registered; the rest are free for reuse.
    std::vector<std::unique_ptr<ThrottledCall>> m_calls;
    std::uint32_t m_count = 0;
    // Handed to the task list and not run yet.
    std::vector<std::unique_ptr<ThrottledCall>> m_held;
    // Withdrawn while the task list held them, kept until it has let them
    // go.
    std::vector<std::unique_ptr<ThrottledCall>> m_withdrawn;
    bool m_running = false;
    std::uint64_t m_runs = 0;
};
