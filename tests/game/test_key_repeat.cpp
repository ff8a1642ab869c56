// The auto-repeat of a held key: the press fires, the delay fires once,
// then every period, never twice in one frame; letting go starts over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Control/KeyRepeat.h"

namespace {

// The frames (from 0) on which a key held for `frames` frames of dt fires.
std::vector<int> FiringFrames(float dt, int frames, float delay, float period)
{
    control::KeyRepeat repeat;
    std::vector<int> fired;
    for (int i = 0; i < frames; ++i) {
        repeat.Update(true, dt, delay, period);
        if (repeat.Fired())
            fired.push_back(i);
    }
    return fired;
}

} // namespace

TEST(KeyRepeatTest, FiresOnThePressAfterTheDelayAndThenEveryPeriod)
{
    // 1/32 s frames: the delay of 0.5 s is 16 frames; a period of 0.1 s is
    // 3.2 frames, so the repeats come 3 or 4 frames apart.
    const float dt = 1.0f / 32.0f;
    const std::vector<int> fired = FiringFrames(dt, 48, 0.5f, 0.1f);
    ASSERT_GE(fired.size(), 3u);
    EXPECT_EQ(fired[0], 0) << "the press frame";
    EXPECT_EQ(fired[1], 16) << "once the key was held for the delay";
    for (size_t i = 2; i < fired.size(); ++i) {
        const int gap = fired[i] - fired[i - 1];
        EXPECT_TRUE(gap == 3 || gap == 4) << "repeat " << i << " came " << gap << " frames after the last";
    }
    // The 31 frames after the delay (0.97 s) hold nine periods.
    EXPECT_EQ(fired.size(), 2u + 9u);
}

TEST(KeyRepeatTest, ALongFrameFiresOnceAndAFrameEndingOnThePeriodStartsTheNextFromZero)
{
    struct Case {
        const char* what;
        std::vector<float> slices;
        std::string fired;
    };
    const std::vector<Case> cases = {
        // Press, delay, then a frame of four periods: one repeat, and less
        // than a period is kept (the next short frame does not fire).
        {"long frame", {0.0f, 0.5f, 0.5f, 0.0625f}, "1110"},
        // Frames of half a period: every second frame repeats, not every one.
        {"exact period", {0.0f, 0.5f, 0.0625f, 0.0625f, 0.0625f, 0.0625f, 0.0625f, 0.0625f}, "11010101"},
        // The delay is counted from the press; what passes it is not kept.
        {"delay", {0.0f, 0.375f, 0.25f, 0.0625f}, "1010"},
    };
    for (const Case& c : cases) {
        control::KeyRepeat repeat;
        std::string fired;
        for (float slice : c.slices) {
            repeat.Update(true, slice, 0.5f, 0.125f);
            fired += repeat.Fired() ? '1' : '0';
        }
        EXPECT_EQ(fired, c.fired) << c.what;
    }
}

TEST(KeyRepeatTest, LettingGoResetsIt)
{
    control::KeyRepeat repeat;
    repeat.Update(true, 0.0f, 0.5f, 0.1f);
    repeat.Update(true, 0.6f, 0.5f, 0.1f);
    EXPECT_EQ(repeat.GetPhase(), control::KeyRepeat::Repeating);
    repeat.Update(false, 0.01f, 0.5f, 0.1f);
    EXPECT_FALSE(repeat.Fired());
    EXPECT_EQ(repeat.GetPhase(), control::KeyRepeat::Idle);
    repeat.Update(true, 0.01f, 0.5f, 0.1f);
    EXPECT_TRUE(repeat.Fired()) << "the next press fires at once";
    EXPECT_EQ(repeat.GetPhase(), control::KeyRepeat::Waiting);
}
