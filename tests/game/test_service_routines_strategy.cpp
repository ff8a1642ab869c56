// Small routines of the strategy layer that other parts call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Entities/Parts/AnimatedPartCallback.h"
#include "ZeveDed/Entities/Records/FlagRecord.h"
#include "support/memory_save.h"

TEST(StrategyServiceRoutines, PadUpValueIsHalfWhilePressedAndPositiveZeroElse)
{
    VHPlayer player(1, "Me");
    EXPECT_EQ(player.GetPadUpValue(), 0.0f);
    for (bool pressed : {true, false, true, false}) {
        player.SetPadUpValue(pressed);
        EXPECT_EQ(player.GetPadUpValue(), pressed ? 0.5f : 0.0f) << pressed;
        EXPECT_FALSE(std::signbit(player.GetPadUpValue())) << pressed;
    }
}

namespace strategy_routines_test {
struct Tally {
    int total = 0;
    void Add(int a, int b) { total += a + b; }
};
} // namespace strategy_routines_test

TEST(StrategyServiceRoutines, AMemberCallbackReboundToNoObjectCallsNothing)
{
    strategy_routines_test::Tally tally, other;
    MemberCallback<strategy_routines_test::Tally, int, int> call(&tally, &strategy_routines_test::Tally::Add);
    call(1, 2);
    call.Clear();
    call(5, 5);
    call.Call(CallWords{});
    EXPECT_EQ(tally.total, 3);
    call.Assign(nullptr, &strategy_routines_test::Tally::Add);
    call(5, 5);
    call.Assign(&other, &strategy_routines_test::Tally::Add);
    call(4, 4);
    EXPECT_EQ(tally.total, 3);
    EXPECT_EQ(other.total, 8);
}

TEST(StrategyServiceRoutines, TheFlagRecordKeepsEveryBitThroughASave)
{
    for (std::uint32_t flags : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u}) {
        SCOPED_TRACE(flags);
        game::FlagRecord written;
        written.SetFlags(flags);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { written.Write(out); }));
        game::FlagRecord read;
        read.SetFlags(~flags);
        std::uint32_t answered = ~flags;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { answered = read.Read(in); }));
        EXPECT_EQ(answered, flags);
        EXPECT_EQ(read.GetFlags(), flags);
    }
}

namespace strategy_routines_test {
qlr::Matrix43 Turn(float angle, const qlr::Vector3& move)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return qlr::Matrix43(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f, move.x, move.y, move.z);
}
} // namespace strategy_routines_test

TEST(StrategyServiceRoutines, AnAnimatedPartsElementGoesThroughNodeThenBindThenElement)
{
    using strategy_routines_test::Turn;
    // Three turns and moves that do not commute, so any other order or a
    // bind transform read untransposed lands the points elsewhere.
    const qlr::Matrix43 node = Turn(0.5f, qlr::Vector3(0.0f, 5.0f, 1.0f));
    const qlr::Matrix43 bind = Turn(-1.2f, qlr::Vector3(-1.0f, 0.0f, 2.0f));
    const qlr::Matrix43 element = Turn(0.3f, qlr::Vector3(3.0f, -2.0f, 0.0f));

    qlr::Skeleton skeleton;
    skeleton.AllocHierarchy(3);
    ASSERT_EQ(skeleton.GetNumNodes(), 3u);
    skeleton.GetNodeInverse(2).Set(bind);
    qlr::MeshObjectAnimatedInstance instance(nullptr, nullptr, 3);
    ASSERT_EQ(instance.GetNumNodes(), 3u);
    instance.GetNodeTransform(2) = node;

    game::AnimatedPartCallback callback(instance, skeleton);
    qlr::AnimatorInterface& animator = callback;
    qlr::Matrix43 result(true);
    animator.Animate(result, 2, element);
    for (const qlr::Vector3& p : {qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1.0f, 2.0f, 3.0f),
                                  qlr::Vector3(-4.0f, 0.5f, 7.0f)}) {
        const qlr::Vector3 expected =
            element.TransformPoint(skeleton.GetNodeInverse(2).TransformPoint(node.TransformPoint(p)));
        const qlr::Vector3 got = result.TransformPoint(p);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-4f) << i;
    }

    // A node past the skeleton's leaves the element as it was.
    animator.Animate(result, 7, element);
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(result.m[r][i], element.m[r][i]);
}
