// The grid the terrain keeps its blocks in, as the terrain uses it: heights
// wrap with period size - 1 (sizes 1, 2 and 33, as for one vertex, one quad
// and one block a side), and nearest sampling rounds ties to even.
#include <gtest/gtest.h>

#include "common/qlr_array2d.h"

using namespace qlr;

TEST(TerrainGridTest, WrapHasPeriodSizeMinusOne)
{
    struct Case {
        uint size;
        int in;
        int out;
        float fin;
        float fout;
    } cases[] = {
        {33, 32, 0, 32.0f, 0.0f},
        {33, -1, 31, -0.5f, 31.5f},
        {33, 65, 1, 64.25f, 0.25f},
        {33, -33, 31, 3.5f, 3.5f},
        {2, 5, 0, 2.75f, 0.75f},
        {2, -3, 0, -0.25f, 0.75f},
        // One element has no period: everything is that element.
        {1, 0, 0, 0.0f, 0.0f},
        {1, 7, 0, 5.5f, 0.0f},
        {1, -4, 0, -2.5f, 0.0f},
    };
    for (const Case& c : cases) {
        Array2D<int> a(c.size, c.size);
        int x = c.in, y = c.in;
        a.WrapInt(x, y);
        EXPECT_EQ(x, c.out) << "size " << c.size << " x " << c.in;
        EXPECT_EQ(y, c.out) << "size " << c.size << " y " << c.in;
        float fx = c.fin, fy = c.fin;
        a.WrapFloat(fx, fy);
        EXPECT_FLOAT_EQ(fx, c.fout) << "size " << c.size << " x " << c.fin;
        EXPECT_FLOAT_EQ(fy, c.fout) << "size " << c.size << " y " << c.fin;
    }
}

TEST(TerrainGridTest, NearestSamplingRoundsTiesToEven)
{
    Array2D<int> a(5, 2);
    for (int i = 0; i < 10; ++i)
        a.SetItem(i, i);
    const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {2.49f, 2}, {2.51f, 3}};
    for (auto [x, out] : cases)
        EXPECT_EQ(a.GetNearestInterp(x, 0.0f), out) << x;
    EXPECT_EQ(a.GetNearestInterp(0.0f, 0.5f), 0);
}
