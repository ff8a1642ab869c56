// Work cut into numbered parts, run by the calling thread and by helpers on
// job threads. Each part runs exactly once, on whichever thread takes it
// first; the parts are taken in their order. A helper is only handed to a
// job thread that takes it at once (CThreadManager::TrySubmit), and the
// caller never waits for a helper that has not begun: a busy or missing job
// thread only means that the caller runs more parts itself. Whatever a part
// computes must not depend on the thread that runs it, so that a result
// gathered part by part in part order is the same with any number of
// helpers.
#pragma once

#include "common/qlr_memory.h"

namespace qlr {

class CThreadManager;

class QLR_API JobSplit {
public:
    QLR_MEMORY_OPERATORS

    using PartFunction = void (*)(void* context, uint part);
    // The engine's job-thread slots a split looks at.
    static constexpr uint ENGINE_SLOTS = 8;

    // Hands a helper to each given job thread (null entries passed over, the
    // calling thread's own left out), no more helpers than parts after the
    // first. The function and its context must stay valid until Finish has
    // returned.
    JobSplit(uint parts, PartFunction function, void* context, CThreadManager* const* threads, uint threadCount);
    // Finishes the split.
    ~JobSplit();
    JobSplit(const JobSplit&) = delete;
    JobSplit& operator=(const JobSplit&) = delete;

    // Takes the next part and runs it on the calling thread, only when its
    // number is below limit; false when no part was run.
    bool RunNextBelow(uint limit);
    // Runs the parts nobody has taken yet, then waits for those the helpers
    // are running. Afterwards every part has run.
    void Finish();
    // How many helpers the job threads took.
    uint GetHelpers() const { return m_iHelpers; }

    // The engine's job threads (none without an engine); answers how many
    // slots it filled.
    static uint GetEngineThreads(CThreadManager* (&threads)[ENGINE_SLOTS]);
    // Runs every part over the engine's job threads: a split made and
    // finished at once.
    static void Run(uint parts, PartFunction function, void* context);

    struct Shared;

private:
    void Start(CThreadManager* const* threads, uint threadCount);

    Shared* m_pShared;
    uint m_iHelpers = 0;
    bool m_bFinished = false;
};

} // namespace qlr
