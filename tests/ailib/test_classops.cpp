// The AI classes' small operations: the timing rings, the flush rules of
// the scratch lists, the ground-plane box tests of the navigation shapes,
// the debugger's view of an AI instance and the instance handle's hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "AILib/AABBHelpers.h"
#include "AILib/AIInstanceWatch.h"
#include "AILib/AIScriptClass.h"
#include "AILib/ScratchListFlusher.h"
#include "AILib/ScriptInstanceHandle.h"
#include "AILib/TimedValueRing.h"
#include "AILib/TimingRing.h"
#include "common/qlr_containers.h"
#include "common/qlr_memory.h"
#include "core/qlr_thread.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"

TEST(TimingRing, AveragesItsLastSamplesOverAllSlots)
{
    TimingRing<4> four;
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
        four.Push(v);
    // 5 took the place of 1.
    EXPECT_FLOAT_EQ(four.Average(), 3.5f);

    TimingRing<25> long_ring;
    long_ring.Push(50.0f);
    EXPECT_FLOAT_EQ(long_ring.Average(), 2.0f) << "slots not written yet count as 0";
    for (int i = 0; i < 25; ++i)
        long_ring.Push(8.0f);
    EXPECT_FLOAT_EQ(long_ring.Average(), 8.0f) << "the 25th push after the first replaced it";
}

TEST(TimedValueRing, GetsFromTheOldestToTheNewest)
{
    TimedValueRing ring;
    for (int i = 1; i <= 10; ++i)
        ring.Push({float(i), float(10 * i)});
    EXPECT_EQ(ring.Size(), 8u);
    EXPECT_FLOAT_EQ(ring.Get(0).time, 3.0f) << "the third pair pushed is the oldest left";
    EXPECT_FLOAT_EQ(ring.Get(0).value, 30.0f);
    EXPECT_FLOAT_EQ(ring.Get(7).time, 10.0f);
    EXPECT_FLOAT_EQ(ring.Get(8).time, 3.0f) << "indices wrap";
}

namespace {

struct FlushCase {
    const char* name;
    bool sorted;
    unsigned count;
    unsigned capacity;
    unsigned level;
    unsigned capacityAfter;
    unsigned countAfter;
};

// A list of ints (4 bytes each) with exactly that count and capacity.
template <class List> void Fill(List& list, unsigned count, unsigned capacity)
{
    ASSERT_TRUE(list.SetCapacity(capacity));
    for (unsigned i = 0; i < count; ++i)
        list.Insert(int(i));
    ASSERT_EQ(list.Count(), count);
    ASSERT_EQ(list.Capacity(), capacity);
}

} // namespace

TEST(ScratchListFlusher, FreesAtLevel100AndShrinksByTheListsRules)
{
    const FlushCase cases[] = {
        {"array at level 50 shrinks to its count", false, 3, 64, 50, 3, 3},
        {"array at level 100 is freed", false, 3, 64, 100, 0, 0},
        {"empty array with storage is freed at level 50", false, 0, 64, 50, 0, 0},
        {"empty array with storage is freed at level 0", false, 0, 64, 0, 0, 0},
        {"array at level 0 keeps exactly 256 spare bytes", false, 3, 67, 0, 67, 3},
        {"array at level 0 with more than 256 spare bytes shrinks", false, 3, 68, 0, 3, 3},
        {"array without spare slots stays", false, 5, 5, 50, 5, 5},
        {"set at level 0 shrinks whatever its spare room", true, 3, 5, 0, 3, 3},
        {"set at level 50 shrinks", true, 3, 64, 50, 3, 3},
        {"set at level 100 is freed", true, 3, 64, 100, 0, 0},
        {"empty set with storage is freed", true, 0, 8, 0, 0, 0},
    };
    for (const FlushCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sorted) {
            qlr::Set<int> list;
            Fill(list, c.count, c.capacity);
            ScratchListFlusher<qlr::Set<int>> flusher(list);
            flusher.Flush(c.level);
            EXPECT_EQ(list.Capacity(), c.capacityAfter);
            ASSERT_EQ(list.Count(), c.countAfter);
            for (unsigned i = 0; i < c.countAfter; ++i)
                EXPECT_EQ(list[i], int(i)) << "a shrink keeps the entries";
        } else {
            qlr::Array<int> list;
            Fill(list, c.count, c.capacity);
            ScratchListFlusher<qlr::Array<int>> flusher(list);
            flusher.Flush(c.level);
            EXPECT_EQ(list.Capacity(), c.capacityAfter);
            ASSERT_EQ(list.Count(), c.countAfter);
            for (unsigned i = 0; i < c.countAfter; ++i)
                EXPECT_EQ(list[i], int(i)) << "a shrink keeps the entries";
        }
    }
}

TEST(ScratchListFlusher, TheMemoryManagersFlushReachesTheListWhileTheFlusherLives)
{
    qlr::Array<int> list;
    ASSERT_TRUE(list.SetCapacity(32));
    list.Insert(1);
    // The manager flushes its flushable objects on the main thread.
    qlr::SetMainThread();
    {
        ScratchListFlusher<qlr::Array<int>> flusher(list);
        qlr::MemoryManager::Flush(100);
        EXPECT_EQ(list.Capacity(), 0u);
        EXPECT_EQ(list.Count(), 0u);
    }
    // Unregistered: the list keeps what it grows to.
    ASSERT_TRUE(list.SetCapacity(32));
    qlr::MemoryManager::Flush(100);
    EXPECT_EQ(list.Capacity(), 32u);
}

TEST(AABBHelpers, SegmentTouchesBoxOnTheGroundPlane)
{
    const qlr::Vector2 lo(0.0f, 0.0f);
    const qlr::Vector2 hi(10.0f, 10.0f);
    const struct {
        const char* name;
        qlr::Vector2 a, b;
        bool touches;
    } cases[] = {
        {"one end inside", {5.0f, 5.0f}, {50.0f, 50.0f}, true},
        {"both ends inside", {1.0f, 1.0f}, {2.0f, 2.0f}, true},
        {"passing above on the same side", {-5.0f, 12.0f}, {15.0f, 14.0f}, false},
        {"crossing straight through", {-5.0f, 5.0f}, {15.0f, 5.0f}, true},
        {"cutting across a corner", {-2.0f, 7.0f}, {4.0f, 13.0f}, true},
        {"outside on different sides, missing the corner", {-2.0f, 9.0f}, {2.0f, 13.0f}, false},
        {"touching an edge", {-5.0f, 10.0f}, {15.0f, 10.0f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aabb::SegmentTouchesBox(c.a, c.b, lo, hi), c.touches);
        EXPECT_EQ(aabb::SegmentTouchesBox(c.b, c.a, lo, hi), c.touches) << "either direction";
    }
}

TEST(AABBHelpers, AllAbsLessThanTestsBothComponentsStrictly)
{
    EXPECT_TRUE(aabb::AllAbsLessThan(qlr::Vector2(-0.5f, 0.5f), 1.0f));
    EXPECT_FALSE(aabb::AllAbsLessThan(qlr::Vector2(0.5f, -1.0f), 1.0f));
    EXPECT_FALSE(aabb::AllAbsLessThan(qlr::Vector2(-2.0f, 0.0f), 1.0f));
}

TEST(AIInstanceWatch, ShowsTheClassNameAndTheRecordsWords)
{
    AIInstanceWatch watch;
    const std::int32_t record[5] = {0, 7, 1, 2, 3};
    EXPECT_STREQ(watch.GetValue(record), "id:7 op1:1 op2:2 pri:3");
    const std::int32_t negative[5] = {99, -1, 0, 40, -5};
    EXPECT_STREQ(watch.GetValue(negative), "id:-1 op1:0 op2:40 pri:-5");

    qlr::Class tactic(nullptr, "Tactic", 0, nullptr);
    qlr::Instance instance(&tactic);
    EXPECT_STREQ(watch.GetTypeName(&instance), "Tactic");
    qlr::Instance classless;
    EXPECT_STREQ(watch.GetTypeName(&classless), "");
    EXPECT_STREQ(watch.GetTypeName(nullptr), "");
}

TEST(ScriptInstanceHandle, HashesTheClassName)
{
    qlr::Class cls(nullptr, "Tactic", 0, nullptr);
    qlr::Instance instance(&cls);
    unsigned expected = 0;
    for (const char* c = "Tactic"; *c; ++c)
        expected = expected * 37u + static_cast<unsigned>(static_cast<signed char>(*c));
    const ScriptInstanceHandle handle(&instance);
    ASSERT_NE(handle.Get(), nullptr);
    ASSERT_NE(handle.Get()->GetClass(), nullptr);
    EXPECT_STREQ(handle.Get()->GetClass()->GetName(), "Tactic");
    EXPECT_EQ(handle.GetClassHash(), expected);
    EXPECT_EQ(ScriptInstanceHandle(nullptr).GetClassHash(), 0u);
    EXPECT_EQ(ScriptInstanceHandle().Get(), nullptr);
}

TEST(AIScriptClass, ADerivedScriptClassKeepsTheKindAndTheNativeSize)
{
    AIScriptClass tactic(nullptr, "TacticBase", 96, nullptr);
    std::unique_ptr<qlr::Class> derived(tactic.NewInheritedClass(nullptr, "Tactic"));
    ASSERT_NE(derived, nullptr);
    EXPECT_NE(dynamic_cast<AIScriptClass*>(derived.get()), nullptr) << "the same kind of class object";
    EXPECT_EQ(derived->GetNativeSize(), tactic.GetNativeSize());
    EXPECT_GE(derived->GetNativeSize(), 96u);
    EXPECT_STREQ(derived->GetName(), "Tactic");
    ASSERT_NE(derived->GetSuper(), nullptr);
    EXPECT_STREQ(derived->GetSuper()->GetName(), "TacticBase");
    // And again one level down.
    std::unique_ptr<qlr::Class> further(derived->NewInheritedClass(nullptr, "IslandTactic"));
    ASSERT_NE(further, nullptr);
    EXPECT_NE(dynamic_cast<AIScriptClass*>(further.get()), nullptr);
    EXPECT_EQ(further->GetNativeSize(), tactic.GetNativeSize());
}
