// What the game's AI keeps of the jobs its navigation worker finished: a
// count of every job (told on the worker thread just before its scheduler
// deletes the job). The AI waits here for the jobs it posted; a wait gives
// up after its limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "AILib/Pathfinding/JobFinishListener.h"

namespace game {

class NavJobTally : public JobFinishListener {
public:
    void OnJobFinished(TimeSlicedJob* job) override;

    // Jobs finished since the tally was made.
    unsigned GetFinished() const;
    // True once that many jobs have finished; false when the limit passed first.
    bool WaitForFinished(unsigned count, std::chrono::milliseconds limit) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    unsigned m_finished = 0;
};

} // namespace game
