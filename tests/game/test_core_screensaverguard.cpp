// The screen-saver guard over the desktop's power settings: what it reads
// and zeroes as the game starts, what it writes back as it ends, and that a
// timeout it could not read is never overwritten.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ZeveDed/Core/ScreenSaverGuard.h"
#include "plat_power_recorder.h"

namespace {

using PowerCall = plat::RecordingPowerSettings::Call;

// A desktop that cannot tell its power-off timeout.
class PowerOffUnknown : public plat::RecordingPowerSettings {
public:
    bool Read(unsigned action, uint32_t& value) override
    {
        if (action == plat::POWER_GET_POWEROFF_TIMEOUT)
            return false;
        return RecordingPowerSettings::Read(action, value);
    }
};

} // namespace

TEST(ScreenSaverGuardRun, ZeroesTheThreeTimeoutsForTheSessionAndRestoresThem)
{
    plat::RecordingPowerSettings desktop;
    desktop.SetValue(plat::POWER_GET_LOWPOWER_TIMEOUT, 300);
    desktop.SetValue(plat::POWER_GET_POWEROFF_TIMEOUT, 600);
    desktop.SetValue(plat::POWER_GET_SCREENSAVE_TIMEOUT, 900);
    {
        const ScreenSaverGuard guard(desktop);
        const std::vector<PowerCall> start = {
            {false, 79, 300, false}, {true, 81, 0, false}, {false, 80, 600, false},
            {true, 82, 0, false},    {false, 14, 900, false}, {true, 15, 0, false},
        };
        EXPECT_EQ(desktop.GetCalls(), start);
        for (unsigned action : {79u, 80u, 14u}) {
            EXPECT_EQ(desktop.GetValue(action), 0u) << action;
            EXPECT_NE(desktop.GetSavedValue(action), 0u) << "the user's profile keeps its value: " << action;
        }
        desktop.ClearCalls();
    }
    const std::vector<PowerCall> end = {{true, 81, 300, false}, {true, 82, 600, false}, {true, 15, 900, false}};
    EXPECT_EQ(desktop.GetCalls(), end);
    EXPECT_EQ(desktop.GetValue(plat::POWER_GET_LOWPOWER_TIMEOUT), 300u);
    EXPECT_EQ(desktop.GetValue(plat::POWER_GET_POWEROFF_TIMEOUT), 600u);
    EXPECT_EQ(desktop.GetValue(plat::POWER_GET_SCREENSAVE_TIMEOUT), 900u);
}

TEST(ScreenSaverGuardRun, ATimeoutThatCannotBeReadIsLeftAlone)
{
    PowerOffUnknown desktop;
    desktop.SetValue(plat::POWER_GET_LOWPOWER_TIMEOUT, 120);
    desktop.SetValue(plat::POWER_GET_POWEROFF_TIMEOUT, 1800);
    desktop.SetValue(plat::POWER_GET_SCREENSAVE_TIMEOUT, 240);
    {
        const ScreenSaverGuard guard(desktop);
        EXPECT_TRUE(guard.WasRead(0));
        EXPECT_FALSE(guard.WasRead(1));
        EXPECT_TRUE(guard.WasRead(2));
        EXPECT_EQ(desktop.GetValue(plat::POWER_GET_POWEROFF_TIMEOUT), 1800u);
        EXPECT_EQ(desktop.GetValue(plat::POWER_GET_LOWPOWER_TIMEOUT), 0u);
    }
    for (const PowerCall& call : desktop.GetCalls())
        EXPECT_NE(call.action, unsigned(plat::POWER_SET_POWEROFF_TIMEOUT)) << "never written";
    EXPECT_EQ(desktop.GetValue(plat::POWER_GET_LOWPOWER_TIMEOUT), 120u);
    EXPECT_EQ(desktop.GetValue(plat::POWER_GET_POWEROFF_TIMEOUT), 1800u);
    EXPECT_EQ(desktop.GetValue(plat::POWER_GET_SCREENSAVE_TIMEOUT), 240u);
}

TEST(ScreenSaverGuardRun, TheSettingsInUseAreTheHeadlessRecorderUnlessChosen)
{
    plat::RecordingPowerSettings& headless = plat::GetHeadlessPowerSettings();
    headless.ClearCalls();
    { const ScreenSaverGuard guard; }
    EXPECT_EQ(headless.GetCalls().size(), 9u) << "three reads, three zeroes, three restores";

    plat::RecordingPowerSettings chosen;
    chosen.SetValue(plat::POWER_GET_SCREENSAVE_TIMEOUT, 42);
    plat::SetPowerSettings(&chosen);
    headless.ClearCalls();
    {
        const ScreenSaverGuard guard;
        EXPECT_EQ(guard.GetSaved(2), 42u);
        EXPECT_EQ(chosen.GetValue(plat::POWER_GET_SCREENSAVE_TIMEOUT), 0u);
    }
    EXPECT_EQ(chosen.GetValue(plat::POWER_GET_SCREENSAVE_TIMEOUT), 42u);
    EXPECT_EQ(chosen.GetCalls().size(), 9u);
    EXPECT_TRUE(headless.GetCalls().empty());
    plat::SetPowerSettings(nullptr);
    { const ScreenSaverGuard guard; }
    EXPECT_EQ(headless.GetCalls().size(), 9u);

    // Actions outside the three timeouts read and write nothing.
    uint32_t value = 77;
    EXPECT_FALSE(chosen.Read(81, value));
    EXPECT_EQ(value, 77u);
    EXPECT_FALSE(chosen.Write(79, 5, false));
    EXPECT_FALSE(chosen.Read(3, value));
    EXPECT_EQ(chosen.GetValue(plat::POWER_GET_LOWPOWER_TIMEOUT), 0u);
}
