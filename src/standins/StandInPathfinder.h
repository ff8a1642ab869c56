// The AI's path finder until the AI lands: a worker thread that sleeps
// until a request is posted or it is told to stop. It has no graph to
// search yet, so a request is only counted as served. Stop wakes it,
// lets it serve what was posted and joins it; the destructor stops it.
#pragma once

#include <atomic>
#include <string>

#include "core/qlr_thread.h"

namespace gamestandins {

class StandInPathfinder : public qlr::CThread {
public:
    StandInPathfinder();
    ~StandInPathfinder() override;

    // Starts the thread under that name; false when it did not start.
    bool StartNamed(const char* name);
    void Run() override;
    // Queues one request and wakes the thread.
    void Post();
    // Wakes the thread, waits until it served every request and ended.
    void Stop();

    unsigned GetServed() const { return m_served.load(); }
    // The name the thread was started under ("" before).
    const std::string& GetThreadName() const { return m_name; }

private:
    qlr::CEvent m_wake;
    std::atomic<unsigned> m_pending{0};
    std::atomic<unsigned> m_served{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    std::string m_name;
};

} // namespace gamestandins
