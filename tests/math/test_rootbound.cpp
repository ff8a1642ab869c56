#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "math/qlr_rootbound.h"

using namespace qlr;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float Up(float v, int steps)
{
    for (int i = 0; i < steps; ++i)
        v = std::nextafter(v, kInf);
    for (int i = 0; i > steps; --i)
        v = std::nextafter(v, -kInf);
    return v;
}

// The squared test agrees with the rooted one for squares at and around the
// bound, at both ends of the range and for the odd values; thresholds from
// denormals to beyond the root of the largest float.
TEST(RootBound, AgreesWithTheRootedTest)
{
    const std::vector<float> thresholds = {
        std::numeric_limits<float>::denorm_min(),
        1.0e-30f,
        std::numeric_limits<float>::min(),
        1.0e-6f,
        0.002f,
        0.005f,
        0.0049999998f,
        0.1f,
        1.0f,
        1.0000001f,
        3.0f,
        12345.678f,
        1.0e19f,
        std::sqrt(std::numeric_limits<float>::max()),
        2.0e19f,
        std::numeric_limits<float>::max(),
        kInf,
        0.0f,
        -0.0f,
        -1.0f,
        -kInf,
        kNaN,
    };
    for (float t : thresholds) {
        const float bound = RootBound(t);
        std::vector<float> squares = {0.0f, std::numeric_limits<float>::denorm_min(), 1.0f,
                                      std::numeric_limits<float>::max(), kInf, kNaN};
        if (std::isfinite(t))
            squares.push_back(t * t);
        // Squares are never negative: the steps below a tiny bound stop at 0.
        for (int step = -3; step <= 3; ++step)
            if (bound > 0.0f && std::isfinite(bound) && Up(bound, step) >= 0.0f)
                squares.push_back(Up(bound, step));
        for (float s : squares)
            EXPECT_EQ(t > std::sqrt(s), s < bound) << "threshold " << t << " square " << s << " bound " << bound;
    }
}

// Over many thresholds in [1e-4, 1e4) the bound is the exact edge: its root
// reaches the threshold and the float below it does not.
TEST(RootBound, IsTheLeastSquareThatReaches)
{
    uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        const float t = 1.0e-4f * std::pow(10.0f, 8.0f * float(state >> 8) / float(1u << 24));
        const float bound = RootBound(t);
        ASSERT_GE(std::sqrt(bound), t) << t;
        ASSERT_LT(std::sqrt(std::nextafter(bound, 0.0f)), t) << t;
    }
}

} // namespace
