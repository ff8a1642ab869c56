#include "core/qlr_jobsplit.h"

#include <atomic>

#include "core/qlr_services.h"
#include "core/qlr_threadmanager.h"
#include "plat_sync.h"

namespace qlr {

// What the caller and its helpers share. Each helper holds a reference, so a
// helper that begins after the split has finished still finds the counters
// (and takes no part); the function and its context are only touched for a
// part taken, and every part is taken before Finish returns.
struct JobSplit::Shared {
    QLR_MEMORY_OPERATORS

    Shared(uint count, PartFunction f, void* c) : parts(count), function(f), context(c) {}

    // Takes the next part when it is below limit and runs it.
    bool RunNext(uint limit)
    {
        uint part = next.load(std::memory_order_relaxed);
        do {
            if (part >= limit || part >= parts)
                return false;
        } while (!next.compare_exchange_weak(part, part + 1, std::memory_order_relaxed));
        function(context, part);
        if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts)
            done.notify_all();
        return true;
    }
    void Release()
    {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    std::atomic<uint> next{0};
    std::atomic<uint> done{0};
    std::atomic<uint> refs{1};
    const uint parts;
    const PartFunction function;
    void* const context;
};

namespace {

// Runs parts until none is left.
class JobSplitHelper : public CThreadJob {
public:
    explicit JobSplitHelper(JobSplit::Shared* shared) : m_pShared(shared) {}
    ~JobSplitHelper() override { m_pShared->Release(); }
    int Run() override
    {
        while (m_pShared->RunNext(m_pShared->parts)) {
        }
        return 0;
    }

private:
    JobSplit::Shared* m_pShared;
};

} // namespace

JobSplit::JobSplit(uint parts, PartFunction function, void* context, CThreadManager* const* threads,
                   uint threadCount)
    : m_pShared(new Shared(parts, function, context))
{
    Start(threads, threadCount);
}

uint JobSplit::GetEngineThreads(CThreadManager* (&threads)[ENGINE_SLOTS])
{
    EngineService* engine = GetEngineService();
    for (uint i = 0; i < ENGINE_SLOTS; ++i)
        threads[i] = engine ? engine->GetThreadManager(i) : nullptr;
    return engine ? ENGINE_SLOTS : 0;
}

JobSplit::~JobSplit()
{
    Finish();
    m_pShared->Release();
}

void JobSplit::Start(CThreadManager* const* threads, uint threadCount)
{
    const uint self = plat::GetCurrentThreadId();
    for (uint i = 0; i < threadCount && m_iHelpers + 1 < m_pShared->parts; ++i) {
        CThreadManager* thread = threads[i];
        if (!thread || !thread->IsRunning() || thread->GetThreadId() == self)
            continue;
        m_pShared->refs.fetch_add(1, std::memory_order_relaxed);
        auto* helper = new JobSplitHelper(m_pShared);
        if (thread->TrySubmit(helper) == CThreadManager::NO_TICKET) {
            delete helper; // drops the reference it took
            continue;
        }
        ++m_iHelpers;
    }
}

bool JobSplit::RunNextBelow(uint limit)
{
    return m_pShared->RunNext(limit);
}

void JobSplit::Finish()
{
    if (m_bFinished)
        return;
    while (m_pShared->RunNext(m_pShared->parts)) {
    }
    for (uint done = m_pShared->done.load(std::memory_order_acquire); done != m_pShared->parts;
         done = m_pShared->done.load(std::memory_order_acquire))
        m_pShared->done.wait(done, std::memory_order_acquire);
    m_bFinished = true;
}

void JobSplit::Run(uint parts, PartFunction function, void* context)
{
    CThreadManager* threads[ENGINE_SLOTS];
    const uint count = GetEngineThreads(threads);
    JobSplit split(parts, function, context, threads, count);
    split.Finish();
}

} // namespace qlr
