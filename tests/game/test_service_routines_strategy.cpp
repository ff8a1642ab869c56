// Small routines of the strategy layer that other parts call.
#include <gtest/gtest.h>

#include <cmath>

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
