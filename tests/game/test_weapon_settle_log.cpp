// The holders' settle line of their weapons: when the angles count as
// settled, and that each weapon is told once, after a whole second in a row.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZeveDed/Entities/Items/WeaponSettleLog.h"

namespace {

using game::WeaponSettleLog;

TEST(WeaponSettleLog, AnglesAreWithinHalfADegreeTheShorterWayRound)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float yaw, pitch, wantedYaw, wantedPitch;
        bool within;
    } cases[] = {
        {10.0f, -5.0f, 10.0f, -5.0f, true},
        {10.4f, -5.0f, 10.0f, -5.0f, true},
        {10.6f, -5.0f, 10.0f, -5.0f, false},  // the traverse off
        {10.0f, -5.6f, 10.0f, -5.0f, false},  // the elevation off
        {10.0f, -4.6f, 10.0f, -5.0f, true},
        {179.8f, 0.0f, -179.9f, 0.0f, true},  // across the half turn
        {-179.8f, 0.0f, 179.0f, 0.0f, false}, // 1.2 across it
        {359.9f, 0.0f, 0.2f, 0.0f, true},     // across the full turn
        {nan, 0.0f, 0.0f, 0.0f, false},
        {0.0f, 0.0f, 0.0f, nan, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeaponSettleLog::IsWithin(c.yaw, c.pitch, c.wantedYaw, c.wantedPitch), c.within)
            << c.yaw << " " << c.pitch << " against " << c.wantedYaw << " " << c.wantedPitch;
}

TEST(WeaponSettleLog, AWeaponIsToldOnceAfterASecondWithinInARow)
{
    WeaponSettleLog log;
    // Frames of a quarter second: three within, one out (the time starts
    // again), then four within tell it on the fourth.
    const struct {
        bool within;
        bool told;
    } frames[] = {{true, false}, {true, false}, {true, false}, {false, false}, {true, false},
                  {true, false}, {true, false}, {true, true},  {true, false}, {false, false},
                  {true, false}, {true, false}, {true, false}, {true, false}, {true, false}};
    int frame = 0;
    for (const auto& f : frames) {
        EXPECT_EQ(log.Step(7, f.within, 0.25f), f.told) << "frame " << frame;
        ++frame;
    }
}

TEST(WeaponSettleLog, WeaponsAreTimedApartAndBadTimeStepsStartTheTimeAgain)
{
    WeaponSettleLog log;
    EXPECT_FALSE(log.Step(1, true, 0.6f));
    EXPECT_FALSE(log.Step(2, true, 0.9f));
    // Weapon 2's time is its own: weapon 1 is told at 1.2 s.
    EXPECT_TRUE(log.Step(1, true, 0.6f));
    // A step that is not a number is no time within; a negative one adds
    // nothing.
    EXPECT_FALSE(log.Step(2, true, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(log.Step(2, true, 0.5f));
    EXPECT_FALSE(log.Step(2, true, -5.0f));
    EXPECT_TRUE(log.Step(2, true, 0.5f));
    EXPECT_FALSE(log.Step(1, true, 5.0f)) << "told once";
}

} // namespace
