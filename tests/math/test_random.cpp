#include <gtest/gtest.h>

#include <cfenv>

#include "math/qlr_random.h"
#include "math/qlr_roundtoint.h"

using namespace qlr;

namespace {

// Puts the shared state back as the test found it, so tests stay independent.
class SharedRandom : public ::testing::Test {
protected:
    void SetUp() override { saved_ = GetRandomState(); }
    void TearDown() override { SetRandomState(saved_); }
    uint32_t saved_ = 0;
};

} // namespace

TEST_F(SharedRandom, DrawsFollowTheLinearCongruenceFromZero)
{
    SetRandomState(0);
    // 0 * 214013 + 2531011 = 2531011 -> 38; then 505908858 -> 7719; ...
    const int expected[] = {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285};
    for (int want : expected)
        EXPECT_EQ(NextRandom(), want);
    SetRandomState(0xFFFFFFFFu);
    const uint32_t next = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(NextRandom(), static_cast<int>((next >> 16) & 0x7FFF));
    EXPECT_EQ(GetRandomState(), next);
}

TEST_F(SharedRandom, TheUnitDrawSpansZeroToOneInclusive)
{
    SetRandomState(0);
    EXPECT_FLOAT_EQ(NextRandomUnit(), 38.0f / 32767.0f);
    // The state before 0x7FFF0000, whose draw is the largest.
    SetRandomState(0xF01BF641u);
    EXPECT_EQ(NextRandomUnit(), 1.0f);
    EXPECT_EQ(GetRandomState(), 0x7FFF0000u);
}

TEST(RoundToInt, HalvesGoToTheEvenNeighbour)
{
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const struct { float in; int out; } cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4999f, 2}, {-2.6f, -3}, {1e6f + 0.5f, 1000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}
