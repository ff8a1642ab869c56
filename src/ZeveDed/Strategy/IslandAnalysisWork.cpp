#include "ZeveDed/Strategy/IslandAnalysisWork.h"

#include <algorithm>

#include "common/qlr_memory.h"

IslandAnalysisWork& IslandAnalysisWork::Get()
{
    static IslandAnalysisWork* s_work = [] {
        auto* work = new IslandAnalysisWork();
        qlr::MemoryManager::RegisterFlushableObject(work);
        return work;
    }();
    return *s_work;
}

void IslandAnalysisWork::Flush(qlr::uint level)
{
    if (level < 100)
        return;
    reachRoot = -1;
    netPlayer = -1;
    std::vector<int>().swap(reach);
    std::vector<std::uint32_t>().swap(reachMarks);
    std::vector<std::uint32_t>().swap(netMarks);
    std::vector<int>().swap(walk);
    std::vector<std::uint32_t>().swap(walkMarks);
    a.Release();
    b.Release();
    c.Release();
    d.Release();
    std::vector<Candidate>().swap(candidates);
}

void IslandAnalysisWork::Prepare(size_t islands)
{
    if (reachMarks.size() != islands || netMarks.size() != islands || walkMarks.size() != islands) {
        reachMarks.assign(islands, 0);
        netMarks.assign(islands, 0);
        walkMarks.assign(islands, 0);
        reachRoot = -1;
        netPlayer = -1;
    }
}

std::uint32_t IslandAnalysisWork::NextStamp()
{
    if (++m_stamp == 0) {
        std::fill(reachMarks.begin(), reachMarks.end(), 0u);
        std::fill(netMarks.begin(), netMarks.end(), 0u);
        std::fill(walkMarks.begin(), walkMarks.end(), 0u);
        reachRoot = -1;
        netPlayer = -1;
        m_stamp = 1;
    }
    return m_stamp;
}
