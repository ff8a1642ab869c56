// The run's closing list of its errors: each text of level 4 and up once,
// with its count, in the order the texts first came; one line a message
// whatever line ends it holds, and a last line for the texts beyond the
// list's room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Shell/ErrorSummary.h"

TEST(ErrorSummary, ListsEachErrorOnceWithItsCountInTheOrderTheyCame)
{
    ErrorSummary summary;
    summary.Note(3, "Cannot spawn template 2006: no unit class");
    summary.Note(4, "Missing string ID = menu_back");
    summary.Note(5, "Cannot load scripts\n (Please check the data)\n");
    summary.Note(4, "Missing string ID = menu_back\n");
    summary.Note(0, "LOADING MAP: \"worlds/Test.ent\"");
    EXPECT_EQ(summary.Lines(), (std::vector<std::string>{"level 4 x2: Missing string ID = menu_back",
                                                         "level 4 x1: Cannot load scripts  (Please check the data)"}));
    for (size_t i = 0; i < ErrorSummary::MaxTexts + 3; ++i)
        summary.Note(4, ("Entity " + std::to_string(i) + " has no physics geometry").c_str());
    const std::vector<std::string> lines = summary.Lines();
    ASSERT_EQ(lines.size(), ErrorSummary::MaxTexts + 1);
    EXPECT_EQ(lines[ErrorSummary::MaxTexts - 1], "level 4 x1: Entity 61 has no physics geometry");
    EXPECT_EQ(lines.back(), "level 4 x5: (messages beyond the first 64 texts)");
    summary.Clear();
    EXPECT_TRUE(summary.Lines().empty());
}
