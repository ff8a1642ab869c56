#include "ZeveDed/AI/NavJobTally.h"

namespace game {

void NavJobTally::OnJobFinished(TimeSlicedJob*)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_finished;
    }
    m_changed.notify_all();
}

unsigned NavJobTally::GetFinished() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_finished;
}

bool NavJobTally::WaitForFinished(unsigned count, std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, limit, [&] { return m_finished >= count; });
}

} // namespace game
