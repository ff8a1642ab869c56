// What the stand-in AI keeps of the jobs its navigation worker finished: a
// count of every job, and the result of each path search (read on the
// worker thread just before its scheduler deletes the job). The AI waits
// here for the jobs it posted; a wait gives up after its limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "AILib/Pathfinding/JobFinishListener.h"

namespace gamestandins {

class NavJobTally : public JobFinishListener {
public:
    struct SearchResult {
        int requestId = -1;
        // Nodes of the path, goal and start included; 0 without a path.
        int pathNodes = 0;
        float pathCost = 0.0f;
        std::int64_t expansions = 0;
        bool failed = false;
    };

    void OnJobFinished(TimeSlicedJob* job) override;

    // Jobs finished since the tally was made.
    unsigned GetFinished() const;
    // True once that many jobs have finished; false when the limit passed first.
    bool WaitForFinished(unsigned count, std::chrono::milliseconds limit) const;
    // The searches' results in the order they finished, taken out of the tally.
    std::vector<SearchResult> TakeSearchResults();

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    unsigned m_finished = 0;
    std::vector<SearchResult> m_searches;
};

} // namespace gamestandins
