#include <gtest/gtest.h>

#include <vector>

#include "common/qlr_array2d.h"
#include "common/qlr_strings.h"

using namespace qlr;

namespace {

// A grid whose item at (x, y) is 10 * y + x.
Array2D<int> Numbered(uint sx, uint sy)
{
    Array2D<int> g(sx, sy);
    for (int y = 0; y < static_cast<int>(sy); ++y)
        for (int x = 0; x < static_cast<int>(sx); ++x)
            g.SetItem(10 * y + x, x, y);
    return g;
}

} // namespace

TEST(Array2D, LayoutAndNeighbours)
{
    Array2D<int> g = Numbered(4, 3);
    EXPECT_EQ(g.GetItemsCount(), 12u);
    EXPECT_EQ(g.GetDataSize(), 48u);
    EXPECT_EQ(g.GetLinearIndex(1, 2), 9);
    EXPECT_EQ(g.GetItem(9), 21);
    EXPECT_EQ(g[2][1], 21);
    EXPECT_EQ(g(3, 1), 13);

    EXPECT_EQ(g.GetItemUp(1, 1), 21); // up is y + 1
    EXPECT_EQ(g.GetItemBottom(1, 1), 1);
    EXPECT_EQ(g.GetItemLeft(1, 1), 10);
    EXPECT_EQ(g.GetItemRight(1, 1), 12);
    EXPECT_EQ(g.GetItemUpLeft(1, 1), 20);
    EXPECT_EQ(g.GetItemUpRight(1, 1), 22);
    EXPECT_EQ(g.GetItemBottomLeft(1, 1), 0);
    EXPECT_EQ(g.GetItemBottomRight(1, 1), 2);

    // (x, y) -> up, bottom, left, right
    struct Case {
        int x, y;
        bool up, bottom, left, right;
    };
    const Case cases[] = {{0, 0, true, false, false, true},
                          {3, 2, false, true, true, false},
                          {1, 1, true, true, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(g.IsUp(c.y), c.up);
        EXPECT_EQ(g.IsBottom(c.y), c.bottom);
        EXPECT_EQ(g.IsLeft(c.x), c.left);
        EXPECT_EQ(g.IsRight(c.x), c.right);
        EXPECT_EQ(g.IsUpRight(c.x, c.y), c.up && c.right);
        EXPECT_EQ(g.IsBottomLeft(c.x, c.y), c.bottom && c.left);
    }
    EXPECT_TRUE(g.ValidIndex(3, 2));
    EXPECT_FALSE(g.ValidIndex(4, 0));
    EXPECT_FALSE(g.ValidIndex(0, -1));
    auto r = g.GetClampRectInt();
    EXPECT_EQ(r.x1, 3);
    EXPECT_EQ(r.y1, 2);
}

TEST(Array2D, ClampWrapAndNearest)
{
    Array2D<int> g = Numbered(5, 4); // periods 4 and 3
    // x in -> wrapped x
    const std::pair<int, int> wraps[] = {{4, 0}, {-1, 3}, {0, 0}, {3, 3}, {9, 1}, {-5, 3}, {-4, 0}};
    for (auto [in, out] : wraps) {
        int x = in, y = 0;
        g.WrapInt(x, y);
        EXPECT_EQ(x, out) << in;
    }
    EXPECT_EQ(g.GetItemWrap(-1, 3), 3); // y = 3 is the period: row 0
    EXPECT_EQ(g.GetItemClamp(-3, 9), 30);
    EXPECT_EQ(g.GetItemClamp(7, 1), 14);

    float fx = 6.0f, fy = -1.5f;
    g.WrapFloat(fx, fy);
    EXPECT_FLOAT_EQ(fx, 2.0f);
    EXPECT_FLOAT_EQ(fy, 1.5f);

    // Ties round to the even column.
    EXPECT_EQ(g.GetNearestInterp(0.5f, 0.0f), 0);
    EXPECT_EQ(g.GetNearestInterp(1.5f, 0.0f), 2);
    EXPECT_EQ(g.GetNearestInterp(2.6f, 1.4f), 13);
    EXPECT_EQ(g.GetNearestInterpClamp(-2.0f, 8.0f), 30);
    EXPECT_EQ(g.GetNearestInterpWrap(5.0f, 0.0f), 1);

    // A grid one item wide repeats its only column everywhere.
    Array2D<int> thin = Numbered(1, 3);
    int x = 5, y = 1;
    thin.WrapInt(x, y);
    EXPECT_EQ(x, 0);
    float tx = 7.5f, ty = 0.0f;
    thin.WrapFloat(tx, ty);
    EXPECT_EQ(tx, 0.0f);
}

TEST(Array2D, OwningAndBorrowedBlocks)
{
    int items[6] = {1, 2, 3, 4, 5, 6};
    Array2D<int> borrowed(items, 3, 2, false);
    EXPECT_TRUE(borrowed.IsStatic());
    EXPECT_EQ(borrowed.GetData(), items);
    EXPECT_FALSE(borrowed.SetSize(5, 5));
    EXPECT_EQ(borrowed.GetSizeX(), 3u);
    borrowed.Release();
    borrowed.Flush(100); // never frees the caller's block
    EXPECT_EQ(borrowed.GetData(), items);
    EXPECT_EQ(borrowed(2, 1), 6);

    Array2D<int> copied;
    EXPECT_FALSE(copied.SetData(items, 3, 2, true));
    EXPECT_FALSE(copied.IsStatic());
    EXPECT_NE(copied.GetData(), items);
    EXPECT_EQ(copied(2, 1), 6);
    EXPECT_TRUE(copied.SetSize(2, 2));
    EXPECT_EQ(copied.GetItemsCount(), 4u);

    Array2D<int> fromBorrowed(borrowed);
    EXPECT_FALSE(fromBorrowed.IsStatic());
    EXPECT_NE(fromBorrowed.GetData(), items);
    EXPECT_EQ(fromBorrowed(1, 1), 5);

    Array2D<int> assigned;
    assigned = borrowed;
    EXPECT_EQ(assigned.GetSizeY(), 2u);
    EXPECT_EQ(assigned(0, 1), 4);
    assigned.Zero();
    EXPECT_EQ(assigned(0, 1), 0);

    Array2D<int> flat(4, 0);
    EXPECT_FALSE(flat.IsEmpty()) << "only sizeX counts";
    EXPECT_EQ(flat.GetData(), nullptr);

    Array2D<int> g(3, 3);
    g.Flush(50);
    EXPECT_NE(g.GetData(), nullptr);
    g.Flush(100);
    EXPECT_EQ(g.GetData(), nullptr);
    EXPECT_TRUE(g.IsEmpty());
}

TEST(Array2D, CopyRect)
{
    Array2D<int> src = Numbered(5, 4);
    Array2D<int>::RectInt rect{1, 1, 3, 2}; // 3 by 2 items from (1, 1)

    Array2D<int> grown;
    grown.CopyRect(src, rect, 2, 1, COPYRECT_GROWTORECT);
    EXPECT_EQ(grown.GetSizeX(), 5u); // corner 2 + width 3
    EXPECT_EQ(grown.GetSizeY(), 3u); // corner 1 + height 2
    EXPECT_EQ(grown(2, 1), 11);
    EXPECT_EQ(grown(4, 2), 23);

    Array2D<int> exact;
    exact.CopyRect(src, rect, COPYRECT_GROWTORECT);
    EXPECT_EQ(exact.GetSizeX(), 3u);
    EXPECT_EQ(exact.GetSizeY(), 2u);
    EXPECT_EQ(exact(0, 0), 11);
    EXPECT_EQ(exact(2, 1), 23);

    Array2D<int> full;
    full.CopyRect(src, src.GetClampRectInt(), COPYRECT_GROWTOSOURCE);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(full(x, y), src(x, y));

    Array2D<int> kept = Numbered(4, 4);
    kept.CopyRect(src, rect, 0, 2, COPYRECT_KEEPSIZE);
    EXPECT_EQ(kept.GetSizeX(), 4u);
    EXPECT_EQ(kept(0, 2), 11);
    EXPECT_EQ(kept(3, 3), 33) << "outside the copied area";
}

TEST(Array2D, ItemsWithConstructors)
{
    using Str = BaseString<CStrTraits>;
    Array2D<Str> g(2, 2);
    g.SetItem("top right", 1, 1);
    Array2D<Str> copy(g);
    g.SetItem("changed", 1, 1);
    EXPECT_STREQ(copy(1, 1).cstr(), "top right");
    EXPECT_TRUE(copy(0, 0).IsEmpty());
    copy = g;
    EXPECT_STREQ(copy(1, 1).cstr(), "changed");
    copy.SetSize(3, 1); // contents are not kept
    EXPECT_TRUE(copy(2, 0).IsEmpty());
}
