// The rotation from three angles in degrees: identity at zero, the
// direction of an azimuth and zenith angle in the third row, a rotation
// about the first axis, orthonormal rows at any angles, and the fourth
// column left alone.
#include <gtest/gtest.h>

#include <cmath>

#include "math/qlr_matrixfromangles.h"

namespace {

TEST(MatrixFromAngles, IdentityDirectionsAndOrthonormalRows)
{
    qlr::Matrix34 m(0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9);
    qlr::MatrixFromAngles(m, 0.0f, 0.0f, 0.0f, 2.0f);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(m.m[r][k], r == k ? 2.0f : 0.0f, 1e-6f);
    EXPECT_EQ(m.m[0][3], 7.0f);
    EXPECT_EQ(m.m[2][3], 9.0f);

    // (0, zenith, azimuth): the third row points along the azimuth and
    // zenith angle.
    const float zenith = 30.0f, azimuth = 120.0f, d = 3.1415927f / 180.0f;
    qlr::MatrixFromAngles(m, 0.0f, zenith, azimuth, 1.0f);
    EXPECT_NEAR(m.m[2][0], std::cos(azimuth * d) * std::sin(zenith * d), 1e-6f);
    EXPECT_NEAR(m.m[2][1], std::sin(azimuth * d) * std::sin(zenith * d), 1e-6f);
    EXPECT_NEAR(m.m[2][2], std::cos(zenith * d), 1e-6f);

    // 90 degrees about the first axis turns y into z.
    qlr::MatrixFromAngles(m, 90.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(m.m[1][2], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[2][1], -1.0f, 1e-6f);

    for (const float a : {-170.0f, 13.0f, 95.0f})
        for (const float b : {-60.0f, 0.5f, 80.0f})
            for (const float c : {-33.0f, 200.0f}) {
                qlr::MatrixFromAngles(m, a, b, c, 1.0f);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        const float dot =
                            m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
                        EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5f) << a << " " << b << " " << c;
                    }
            }
}

} // namespace
