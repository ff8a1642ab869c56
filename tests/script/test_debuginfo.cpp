#include <gtest/gtest.h>

#include "script/qlr_debuginfo.h"

using namespace qlr;

namespace {

TEST(DebugInfo, FileNamesAreStoredOnce)
{
    DebugInfo info;
    EXPECT_EQ(info.AddDebugLine("a.c", 1, 0), 0);
    EXPECT_EQ(info.AddDebugLine("a.c", 2, 8), 1);
    EXPECT_EQ(info.AddDebugLine("b.c", 1, 16), 2);
    EXPECT_EQ(info.AddDebugLine("a.c", 3, 24), 3);
    EXPECT_EQ(info.AddDebugLine("b.c", 2, 32), 4);
    EXPECT_EQ(info.GetNumFiles(), 2u);
    EXPECT_EQ(info.GetLine(3).file, 0);
    EXPECT_EQ(info.GetLine(4).file, 1);
    // Lines keep their low 16 bits.
    EXPECT_EQ(info.AddDebugLine("b.c", 70000, 40), 5);
    EXPECT_EQ(info.GetLine(5).line, 70000 - 65536);

    DebugInfo copy(info);
    EXPECT_EQ(copy.GetNumLines(), 6u);
    EXPECT_STREQ(copy.GetFileName(1), "b.c");
}

TEST(DebugInfo, OffsetsMapToTheCoveringEntry)
{
    DebugInfo info;
    info.AddDebugLine("main.c", 10, 100);
    info.AddDebugLine("main.c", 11, 120);
    info.AddDebugLine("util.c", 3, 160);
    struct Case {
        uint offset;
        int entry;
    };
    const Case cases[] = {{100, 0}, {119, 0}, {120, 1}, {159, 1}, {160, 2}, {5000, 2}, {99, 2}, {0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(info.GetLineByOffset(c.offset), c.entry) << c.offset;
    EXPECT_EQ(info.GetExactLineByOffset(120), 1);
    EXPECT_EQ(info.GetExactLineByOffset(121), -1);

    const char* file = nullptr;
    uint line = 0;
    EXPECT_TRUE(info.GetLineInfoByOffset(140, &file, &line));
    EXPECT_STREQ(file, "main.c");
    EXPECT_EQ(line, 11u);
    EXPECT_TRUE(info.GetLineInfoByOffset(9999, nullptr, &line));
    EXPECT_EQ(line, 3u);

    // An index past the table leaves the outputs alone.
    file = "kept";
    line = 77;
    EXPECT_FALSE(info.GetLineInfo(3, &file, &line));
    EXPECT_FALSE(info.GetLineInfo(-1, &file, &line));
    EXPECT_STREQ(file, "kept");
    EXPECT_EQ(line, 77u);

    DebugInfo empty;
    EXPECT_EQ(empty.GetLineByOffset(0), -1);
    EXPECT_EQ(empty.GetExactLineByOffset(0), -1);
    EXPECT_FALSE(empty.GetLineInfoByOffset(0, &file, &line));
    EXPECT_STREQ(file, "kept");
}

} // namespace
