// Small routines of the strategy layer that other parts call.
#include <gtest/gtest.h>

#include <cmath>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Strategy/VHPlayer.h"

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
