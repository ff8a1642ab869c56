#include <gtest/gtest.h>

#include <cstdint>

#include "plat_time.h"

TEST(PlatCalendar, UtcCalendarOfKnownInstants)
{
    struct Case {
        int64_t seconds;
        plat::CalendarTime expected;
    } cases[] = {
        {0, {1970, 1, 4, 1, 0, 0, 0}},
        {1000000000, {2001, 9, 0, 9, 1, 46, 40}},
        {951782400, {2000, 2, 2, 29, 0, 0, 0}}, // a leap day
        {-1, {1969, 12, 3, 31, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        plat::CalendarTime got;
        ASSERT_TRUE(plat::ToCalendarTime(c.seconds, false, &got)) << c.seconds;
        const plat::CalendarTime& e = c.expected;
        EXPECT_EQ(got.year, e.year) << c.seconds;
        EXPECT_EQ(got.month, e.month) << c.seconds;
        EXPECT_EQ(got.dayOfWeek, e.dayOfWeek) << c.seconds;
        EXPECT_EQ(got.day, e.day) << c.seconds;
        EXPECT_EQ(got.hour, e.hour) << c.seconds;
        EXPECT_EQ(got.minute, e.minute) << c.seconds;
        EXPECT_EQ(got.second, e.second) << c.seconds;
    }
}

TEST(PlatCalendar, LocalCalendarTimesGoBackToTheirSeconds)
{
    for (int64_t seconds : {int64_t{0}, int64_t{1000000000}, int64_t{1700000000}}) {
        plat::CalendarTime local;
        ASSERT_TRUE(plat::ToCalendarTime(seconds, true, &local));
        local.dayOfWeek = 9; // not read
        int64_t back = 0;
        ASSERT_TRUE(plat::LocalCalendarToSeconds(local, &back));
        EXPECT_EQ(back, seconds);
    }
}

TEST(PlatCalendar, WallClockIsAfterTheYear2020)
{
    int64_t seconds = 0;
    uint32_t nanoseconds = 1000000000;
    plat::GetWallClock(&seconds, &nanoseconds);
    EXPECT_GT(seconds, 1577836800); // 2020-01-01
    EXPECT_LT(nanoseconds, 1000000000u);
}
