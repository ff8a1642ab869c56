// A side's threat maps read on other threads while the main thread stamps
// into them: every read sees a whole value, one from before a change or
// after it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "AILib/Pathfinding/ThreatMapSet.h"
#include "support/threat_fixture.h"

namespace {

TEST(ThreatMapThreads, ReadersSeeOnlyValuesTheStampsLeave)
{
    ThreatMapSet set;
    set.AddMap(threatfixture::MapOver(0, 0, 1000, 1000, 100.0f));
    const threatfixture::FixedThreatUnit unit(qlr::Vector3(500, 500, 0), 40.0f, 6.0f);
    std::atomic<bool> done{false};
    std::atomic<int> odd{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back([&] {
            do {
                const float threat = set.GetThreatAt(qlr::Vector3(500, 500, 0));
                if (threat != 0.0f && threat != 3.0f)
                    ++odd;
                ++reads;
            } while (!done.load());
        });
    for (int i = 0; i < 2000; ++i) {
        set.StampUnit(unit, unit.position, unit.range, 0.0f, true);
        set.StampUnit(unit, unit.position, unit.range, 0.0f, false);
    }
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(odd.load(), 0);
    EXPECT_GE(reads.load(), 2);
    EXPECT_EQ(set.GetThreatAt(qlr::Vector3(500, 500, 0)), 0.0f);
}

} // namespace
