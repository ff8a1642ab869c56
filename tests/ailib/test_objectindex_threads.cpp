// The object index shared with the navigation worker: a worker traces
// segments and collects cells while the main thread moves, refiles,
// removes and adds the AI objects. Afterwards every registered object is
// held by exactly the cells its filed box meets, and no cell holds one
// that was removed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "AILib/CellCollector.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/ObjectRegistry.h"
#include "AILib/SegmentTrace.h"
#include "index_fixture.h"

namespace {

using indexfixture::BoxObject;
using qlr::AAB;
using qlr::Vector3;

constexpr float kThreadWorld = 64000.0f;
constexpr int kObjectsPerSide = 8;
constexpr int kRefileRounds = 400;
constexpr int kWorkerPasses = 200;

bool CellHolds(const ObjectIndexCell& cell, const Object& object)
{
    return cell.GetObjects().Find(ObjectListEntry{object.GetSerial(), nullptr}) >= 0;
}

TEST(ObjectIndexThreads, WorkerQueriesWhileTheMainThreadRefilesObjects)
{
    ObjectIndex index;
    index.Build(AAB(0, 0, 0, kThreadWorld, kThreadWorld, 0), {}, ObjectIndex::kWorldCellSize, ObjectIndex::kRefinementCellSize);
    ObjectRegistry registry(index);
    std::vector<std::unique_ptr<BoxObject>> objects;
    for (int i = 0; i < kObjectsPerSide * kObjectsPerSide; ++i) {
        const Vector3 at(4000.0f + 7000.0f * static_cast<float>(i % kObjectsPerSide), 4000.0f + 7000.0f * static_cast<float>(i / kObjectsPerSide),
                         0.0f);
        objects.push_back(std::make_unique<BoxObject>(at, Vector3(300, 300, 300)));
        registry.Add(objects.back().get());
    }

    std::atomic<int> hits{0};
    std::thread worker([&] {
        for (int pass = 0; pass < kWorkerPasses; ++pass) {
            for (int row = 0; row < kObjectsPerSide; ++row) {
                const float y = 4000.0f + 7000.0f * static_cast<float>(row);
                const Vector3 from(0, y, 0), to(kThreadWorld, y, 0);
                SegmentHit best;
                SegmentTrace trace(&best, ObjectIndex::DrawStamp(), from, to);
                index.Query(AAB::FromSegment(from, to, 0.0f), &trace);
                hits.fetch_add(best.IsHit() ? 1 : 0);
            }
            CellCollector cells;
            index.Query(AAB(0, 0, 0, kThreadWorld, kThreadWorld, 0), &cells);
        }
    });

    for (int round = 0; round < kRefileRounds; ++round) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            BoxObject& object = *objects[i];
            Vector3 at;
            object.GetPositionLocked(at);
            // Eastwards in steps of 150 units, back to the start after 20.
            at.x += (round % 20 == 19) ? -19 * 150.0f : 150.0f;
            object.SetPositionLocked(at);
        }
        registry.RefileMoved();
        BoxObject& turn = *objects[static_cast<std::size_t>(round) % objects.size()];
        registry.Remove(&turn);
        if (round % 3 != 0)
            registry.Add(&turn);
    }
    worker.join();
    EXPECT_GT(hits.load(), 0);

    CellCollector all;
    index.Query(AAB(0, 0, 0, kThreadWorld, kThreadWorld, 0), &all);
    int registered = 0;
    for (const auto& object : objects) {
        CellCollector filed;
        index.Query(object->GetFiledBox(), &filed);
        bool inRegistry = false;
        for (int i = 0; i < filed.GetResultCount(); ++i)
            inRegistry = inRegistry || CellHolds(*filed.GetResult(i), *object);
        registered += inRegistry ? 1 : 0;
        int holding = 0;
        for (int i = 0; i < all.GetResultCount(); ++i)
            holding += CellHolds(*all.GetResult(i), *object) ? 1 : 0;
        EXPECT_EQ(holding, inRegistry ? filed.GetResultCount() : 0);
    }
    EXPECT_EQ(registered, registry.GetCount());
    for (const auto& object : objects)
        registry.Remove(object.get());
}

} // namespace
