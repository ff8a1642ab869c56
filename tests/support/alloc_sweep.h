// Allocation-failure sweeps: run an operation again and again, the k-th time
// with the heap refusing its k-th request (and every later request of that
// size in the run, the memory manager's retries among them, so the refusal
// reaches the caller), for k = 1, 2, ...
// until a run finishes before its k-th request. Every run must end with the
// unfailed run's result or with a reported failure, and must give back every
// block it took from the memory manager.
//
//     auto report = RunAllocationSweep([] () -> SweepOutcome {
//         TiXmlDocument doc;
//         if (!doc.Parse(text))
//             return SweepOutcome::Failed();
//         return SweepOutcome::Result(PrintToString(doc));
//     });
//     EXPECT_TRUE(report.ok) << report.problem;
//
// The operation creates everything it uses and destroys it before it returns.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/qlr_memory.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "plat_debug.h"
#include "plat_heap.h"

// What one run answered: a result text that must equal the unfailed run's,
// or a failure that the operation reported.
struct SweepOutcome {
    std::optional<std::string> result;
    static SweepOutcome Result(std::string text) { return SweepOutcome{std::move(text)}; }
    static SweepOutcome Failed() { return SweepOutcome{}; }
};

struct SweepReport {
    bool ok = true;
    int runs = 0;        // runs with a refusal (the unfailed run not counted)
    int failures = 0;    // of those, the runs that reported a failure
    std::string problem; // the first problem, when !ok
};

namespace sweep_detail {

struct Refusal {
    long target = 0; // the request to refuse, counted from 1; 0 refuses none
    long seen = 0;   // requests so far in this run
    bool refusing = false;
    size_t size = 0;  // the refused request's size: its retries ask the same
    bool hit = false; // the target was reached in this run
};

// The refused size stays refused for the rest of the run: the memory
// manager retries a refused request after its recovery step, and that step
// may allocate other sizes in between (the small-block allocator takes a
// fresh page when it flushes), so its retries cannot be told from later
// requests of the same size.
inline bool Hook(size_t size, void* user)
{
    auto* r = static_cast<Refusal*>(user);
    if (r->refusing)
        return size == r->size;
    if (++r->seen == r->target) {
        r->refusing = true;
        r->size = size;
        r->hit = true;
        return true;
    }
    return false;
}

// Keeps the out-of-memory reports of the refused runs off the test output.
inline void QuietSink(const char*, void*) {}

} // namespace sweep_detail

// Runs `operation` unfailed, then once per heap request it made, each time
// refusing that request. `limit` bounds the number of refused runs.
//
// What a first use sets up for good is no leak of the operation, and which
// first use a sweep meets depends on the tests that ran before it (the
// small-block allocator's tables of a size class, a static made on demand).
// So the unfailed run is repeated until a run keeps nothing and makes as
// many requests as the one before it, and a refused run that keeps memory
// is run once more with the same refusal: requests up to the refused one
// are the same again, and only memory the repeat keeps as well is a leak.
template <class Operation> SweepReport RunAllocationSweep(Operation operation, int limit = 200000)
{
    using namespace sweep_detail;
    SweepReport report;
    auto totals = [] {
        qlr::g_pSmallBlockAllocator->Flush();
        return std::make_pair(qlr::MemoryManager::GetTotalAllocations(), qlr::MemoryManager::GetTotalAllocated());
    };
    struct Run {
        bool hit = false;  // the refusal was reached
        long requests = 0; // requests made, up to the refused one
        SweepOutcome outcome;
        std::pair<int, int> kept; // blocks and bytes left behind
    };
    // One run refusing request k (0: none).
    auto run = [&](long k) {
        Refusal refusal;
        refusal.target = k;
        const auto before = totals();
        plat::SetHeapFaultHook(Hook, &refusal);
        Run r;
        r.outcome = operation();
        plat::SetHeapFaultHook(nullptr, nullptr);
        const auto after = totals();
        r.hit = refusal.hit;
        r.requests = refusal.seen;
        r.kept = {after.first - before.first, after.second - before.second};
        return r;
    };
    auto keeps = [](const Run& r) { return r.kept != std::make_pair(0, 0); };

    // What a refusal's recovery flushes, left by earlier work (the scratch
    // arrays of an earlier world pass, say), goes first: the first refusal
    // would give it back and count it against the operation.
    qlr::MemoryManager::Flush(0);
    //
    // A table keyed by addresses (the script context's live instances) may
    // rebuild itself in one run and not in the next, as the allocator hands
    // out other addresses each time: the count of requests then alternates
    // between a few values. It has settled once a run that keeps nothing
    // makes as many requests as some run before it; the refusals then go up
    // to the largest count seen.
    constexpr int kMaxUnfailedRuns = 8;
    Run expected;
    bool settled = false;
    std::vector<long> counts;
    long mostRequests = 0;
    for (int i = 0; i < kMaxUnfailedRuns && !settled; ++i) {
        expected = run(0);
        if (!expected.outcome.result) {
            report.ok = false;
            report.problem = "the operation fails without any refusal";
            return report;
        }
        settled = !keeps(expected) && std::find(counts.begin(), counts.end(), expected.requests) != counts.end();
        counts.push_back(expected.requests);
        mostRequests = std::max(mostRequests, expected.requests);
    }
    if (!settled) {
        report.ok = false;
        report.problem = "the unfailed run keeps memory";
        return report;
    }

    void* previousUser = nullptr;
    plat::DebugOutputSink previousSink = plat::SetDebugOutputSink(QuietSink, nullptr, &previousUser);
    for (long k = 1; k <= limit; ++k) {
        Run refused = run(k);
        if (refused.hit && keeps(refused))
            refused = run(k);
        if (!refused.hit) {
            // The run made fewer than k requests: past the largest count,
            // every request has been refused once.
            if (k > mostRequests)
                break;
            continue;
        }
        ++report.runs;
        if (!refused.outcome.result) {
            ++report.failures;
        } else if (*refused.outcome.result != *expected.outcome.result) {
            report.ok = false;
            report.problem = "refusing request " + std::to_string(k) + " changed the result: \"" +
                             *refused.outcome.result + "\" instead of \"" + *expected.outcome.result + "\"";
            break;
        }
        if (keeps(refused)) {
            report.ok = false;
            report.problem = "refusing request " + std::to_string(k) + " leaked " +
                             std::to_string(refused.kept.first) + " blocks, " + std::to_string(refused.kept.second) +
                             " bytes";
            break;
        }
    }
    plat::SetDebugOutputSink(previousSink, previousUser);
    return report;
}

// A reader's sweep as its test runs it: the sweep must find no problem and
// must see at least one refusal reported as a failure. Prints the counts
// under `what`.
template <class Operation> void ExpectCleanSweep(const std::string& what, Operation operation)
{
    // What earlier work left in the memory manager's flushable caches (the
    // world walks' scratch arrays, say) goes first: a refused request's
    // recovery flushes them, which would count as memory the run gave back.
    qlr::MemoryManager::Flush(100);
    const SweepReport report = RunAllocationSweep(operation);
    EXPECT_TRUE(report.ok) << what << ": " << report.problem;
    EXPECT_GT(report.failures, 0) << what;
    std::printf("[ sweep    ] %s: %d runs, %d reported failures\n", what.c_str(), report.runs, report.failures);
}

// One run of a reader's sweep over saved bytes: the bytes go into a memory
// buffer of the run's own (its requests are among those refused), and
// `read` reads them from a stream over it and answers what it read:
//
//     ExpectCleanSweep("save read", [&] {
//         return ReadFromMemory(bytes, [&](qlr::CMemoryInputStream& stream) -> SweepOutcome { ... });
//     });
template <class Read> SweepOutcome ReadFromMemory(const std::vector<qlr::uchar>& bytes, Read read)
{
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    return read(stream);
}
