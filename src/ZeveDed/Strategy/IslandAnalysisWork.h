// The scratch storage of the island network analysis: the lists and marks
// of its walks, the maps of the role assignment and the candidates of the
// stockpile choice. One for the program, made on first use and reused by
// every run; registered with the memory manager, whose full flush (level
// 100) gives the storage back. Nothing keeps a pointer into it between
// runs: a run sizes what it uses before it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZeveDed/Strategy/IslandRoleMap.h"
#include "common/qlr_refcount.h"

class IslandAnalysisWork : public qlr::FlushableObject {
public:
    static IslandAnalysisWork& Get();

    void Flush(qlr::uint level) override;
    // Sizes the marks for `islands` islands; every mark starts clear.
    void Prepare(size_t islands);
    // A fresh stamp for a new set of marks (clears the marks when the
    // stamps wrap).
    std::uint32_t NextStamp();

    // Reach of the last root walked with the enabled test, for the run
    // `reachRun`; its islands in the order walked, and their marks.
    int reachRoot = -1;
    std::uint64_t reachRun = 0;
    std::uint32_t reachStamp = 0;
    std::vector<int> reach;
    std::vector<std::uint32_t> reachMarks;
    // The network of the last player walked, for the run `netRun`.
    int netPlayer = -1;
    std::uint64_t netRun = 0;
    std::uint32_t netStamp = 0;
    std::vector<std::uint32_t> netMarks;
    // The other walks.
    std::vector<int> walk;
    std::vector<std::uint32_t> walkMarks;

    IslandRoleMap a, b, c, d;
    struct Candidate {
        int island;
        float score;
    };
    std::vector<Candidate> candidates;

private:
    IslandAnalysisWork() = default;
    std::uint32_t m_stamp = 0;
};
