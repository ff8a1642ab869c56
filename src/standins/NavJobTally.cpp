#include "standins/NavJobTally.h"

#include "AILib/Pathfinding/AStarSearch.h"

namespace gamestandins {

void NavJobTally::OnJobFinished(TimeSlicedJob* job)
{
    SearchResult result;
    const auto* search = dynamic_cast<const AStarSearch*>(job);
    if (search) {
        result.requestId = search->GetRequestId();
        result.pathNodes = static_cast<int>(search->GetPath().size());
        result.pathCost = search->GetPathCost();
        result.expansions = search->GetExpansions();
        result.failed = search->HasFailed();
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_finished;
        if (search)
            m_searches.push_back(result);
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

std::vector<NavJobTally::SearchResult> NavJobTally::TakeSearchResults()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<SearchResult> out;
    out.swap(m_searches);
    return out;
}

} // namespace gamestandins
