// The table description's reader and checks: each mistake stops the
// generator with the file, line, table and column named; a description
// marked complete must hold the whole set.
#include <gtest/gtest.h>

#include "Description.h"

namespace {

using namespace datagen;

std::vector<std::string> Errors(const std::string& text, const ExpectedCounts& expected = ExpectedCounts())
{
    Description description;
    std::vector<std::string> errors;
    if (ParseDescription(text, "t.desc", description, errors))
        CheckDescription(description, expected, errors);
    return errors;
}

const char* const kTarget = "complete no\n"
                            "table Style\n"
                            "  name\n"
                            "  backlist EntityByDefaultStyle Entity\n"
                            "end\n";

struct ErrorCase {
    const char* what;
    std::string text;
    const char* error; // the first error, in full
};

TEST(TableDescriptionTest, MistakesNameFileLineTableAndColumn)
{
    const ErrorCase cases[] = {
        {"back-list missing", std::string(kTarget) + "table Entity\n  ref DefaultStyle Style EntityByStyle\nend\n",
         "t.desc:7: table Entity, column DefaultStyle: back-list EntityByStyle is missing: declare \"backlist "
         "EntityByStyle Entity\" in table Style"},
        {"back-list filled twice",
         std::string(kTarget) + "table Entity\n  ref DefaultStyle Style EntityByDefaultStyle\n"
                                "  ref OtherStyle Style EntityByDefaultStyle\nend\n",
         "t.desc:8: table Entity, column OtherStyle: back-list EntityByDefaultStyle should be named "
         "EntityByOtherStyle"},
        {"back-list of another table's records",
         "complete no\ntable Style\n  backlist EntityByDefaultStyle Style\nend\n"
         "table Entity\n  ref DefaultStyle Style EntityByDefaultStyle\nend\n",
         "t.desc:6: table Entity, column DefaultStyle: back-list Style.EntityByDefaultStyle holds Style records, "
         "not "
         "Entity"},
        {"unknown target", "complete no\ntable Entity\n  ref DefaultStyle Styles -\nend\n",
         "t.desc:3: table Entity, column DefaultStyle: refers to unknown table Styles"},
        {"column defined twice", "complete no\ntable Entity\n  int Land\n  float Land\nend\n",
         "t.desc:4: table Entity, column Land: member Land is already defined (line 3)"},
        {"column clashing with a reference pointer",
         "complete no\ntable Entity\n  ref Land Entity -\n  int LandRef\nend\n",
         "t.desc:4: table Entity, column LandRef: member LandRef is already defined (line 3)"},
        {"table described twice", "complete no\ntable Entity\nend\ntable Entity\nend\n",
         "t.desc:4: table Entity: the table is described twice (first at line 2)"},
        {"unknown keyword", "complete no\ntable Entity\n  integer Land\nend\n",
         "t.desc:3: table Entity: unknown keyword \"integer\""},
        {"wrong word count", "complete no\ntable Entity\n  ref Land EntityLand\nend\n",
         "t.desc:3: table Entity: expected \"ref <Column> <Table> <BackList or ->\""},
        {"not a name", "complete no\ntable Entity\n  int Land-Height\nend\n",
         "t.desc:3: table Entity, column Land-Height: \"Land-Height\" is not a name"},
        {"a digit-first column and its prefixed member",
         "complete no\ntable Shake\n  float 1stPower\n  float _1stPower\nend\n",
         "t.desc:4: table Shake, column _1stPower: member _1stPower is already defined (line 3)"},
        {"a table name starting with a digit", "complete no\ntable 3rdTable\nend\n",
         "t.desc:2: \"3rdTable\" is not a name"},
        {"a back-list name starting with a digit", "complete no\ntable Shake\n  backlist 1stList Shake\nend\n",
         "t.desc:3: table Shake: \"1stList\" is not a name"},
        {"block not closed", "complete no\ntable Entity\n  int Land\n",
         "t.desc:3: table Entity: block not closed with \"end\" at the end of the file"},
        {"statement outside a block", "complete no\nint Land\n",
         "t.desc:2: \"int\" outside a table block (expected \"table <Name>\")"},
        {"no complete marker", "table Entity\nend\n",
         "t.desc:1: missing \"complete yes|no\" before the first table"},
        {"name after the columns", "complete no\ntable Entity\n  int Land\n  name\nend\n",
         "t.desc:4: table Entity: \"name\" must come before the columns"},
        {"pair over a value column",
         "complete no\ntable A\n  backlist BViaAB B\nend\ntable B\n  backlist AViaAB A\nend\n"
         "table AB\n  ref A A -\n  int B\n  pair A BViaAB B AViaAB\nend\n",
         "t.desc:11: table AB, column B: a pair needs two reference columns of the table"},
        {"pair list named against the scheme",
         "complete no\ntable A\n  backlist Bs B\nend\ntable B\n  backlist AViaAB A\nend\n"
         "table AB\n  ref A A -\n  ref B B -\n  pair A Bs B AViaAB\nend\n",
         "t.desc:11: table AB, column A: back-list Bs should be named BViaAB"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors = Errors(c.text);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), c.error);
    }
}

TEST(TableDescriptionTest, FilledTwiceIsRefused)
{
    std::vector<std::string> errors =
        Errors("complete no\ntable A\n  backlist BViaAB B\nend\ntable B\n  backlist AViaAB A\nend\n"
               "table AB\n  ref A A -\n  ref B B -\n  pair A BViaAB B AViaAB\n  pair A BViaAB B AViaAB\nend\n");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "t.desc:12: table AB, column A: back-list A.BViaAB is filled twice (also at line 11)");
    EXPECT_EQ(errors[1], "t.desc:12: table AB, column B: back-list B.AViaAB is filled twice (also at line 11)");
}

// Two plain tables, one referring to the other, and an association table:
// 3 tables, 2 with a linking step, 2 with Name, 1 with TemplateId, 1
// association, 8 columns, 3 references, 5 back-lists of which 2 pair lists.
const char* const kSmallSet = "table A\n  name\n  templateid\n  backlist BByA B\n  backlist BViaAB B\n"
                              "  backlist ABByA AB\nend\n"
                              "table B\n  name\n  ref A A BByA\n  backlist AViaAB A\n  backlist ABByB AB\nend\n"
                              "table AB\n  ref A A ABByA\n  ref B B ABByB\n  pair A BViaAB B AViaAB\nend\n";

TEST(TableDescriptionTest, CompleteDescriptionsAreCounted)
{
    const ExpectedCounts fits{3, 2, 2, 1, 1, 8, 3, 5, 2};
    EXPECT_TRUE(Errors(std::string("complete yes\n") + kSmallSet, fits).empty());
    // Incomplete: the counts are not checked.
    EXPECT_TRUE(Errors(std::string("complete no\n") + kSmallSet).empty());

    struct CountCase {
        ExpectedCounts expected;
        const char* error;
    };
    auto with = [&](int ExpectedCounts::*count, int value) {
        ExpectedCounts expected = fits;
        expected.*count = value;
        return expected;
    };
    const CountCase cases[] = {
        {with(&ExpectedCounts::Tables, 88), "t.desc:1: a complete description has 88 tables, this one 3"},
        {with(&ExpectedCounts::LinkSteps, 52),
         "t.desc:1: a complete description has 52 tables with a linking step, this one 2"},
        {with(&ExpectedCounts::WithName, 83),
         "t.desc:1: a complete description has 83 tables with Name, this one 2"},
        {with(&ExpectedCounts::WithTemplateId, 70),
         "t.desc:1: a complete description has 70 tables with TemplateId, this one 1"},
        {with(&ExpectedCounts::Associations, 5),
         "t.desc:1: a complete description has 5 association tables, this one 1"},
        {with(&ExpectedCounts::Columns, 912), "t.desc:1: a complete description has 912 columns, this one 8"},
        {with(&ExpectedCounts::References, 181),
         "t.desc:1: a complete description has 181 reference columns, this one 3"},
        {with(&ExpectedCounts::BackLists, 191), "t.desc:1: a complete description has 191 back-lists, this one 5"},
        {with(&ExpectedCounts::PairLists, 10), "t.desc:1: a complete description has 10 pair lists, this one 2"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> errors = Errors(std::string("complete yes\n") + kSmallSet, c.expected);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
    }

    // Complete: no stub, every back-list filled, every reference filling one.
    std::vector<std::string> errors =
        Errors("complete yes\ntable A\n  stub\n  backlist BByA B\nend\ntable B\n  ref Other A -\nend\n",
               {2, 1, 0, 0, 0, 3, 1, 1, 0});
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "t.desc:2: table A: still a stub in a complete description");
    EXPECT_EQ(errors[1], "t.desc:4: table A: back-list BByA is filled by no reference");
    EXPECT_EQ(errors[2], "t.desc:7: table B, column Other: fills no back-list of A (in a complete description "
                         "every reference fills one)");
}

// Column names that are not C++ names: the query and the cache keep them,
// the member gets a prefix; a column may take a name that records would
// otherwise reserve.
TEST(TableDescriptionTest, ColumnNamesStartingWithADigit)
{
    Description description;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseDescription("complete no\ntable Shake\n  name\n  backlist ShakeBy1stNext Shake\n"
                                 "  float 1stPower\n  ref 1stNext Shake ShakeBy1stNext\n  bool IsDummy\nend\n",
                                 "t.desc", description, errors))
        << errors.front();
    ASSERT_TRUE(CheckDescription(description, ExpectedCounts(), errors)) << errors.front();
    const TableDesc& shake = description.Tables[0];
    EXPECT_EQ(shake.Columns[0].Member(), "_1stPower");
    EXPECT_EQ(shake.Columns[1].RefMember(), "_1stNextRef");
    EXPECT_EQ(shake.Columns[2].Member(), "IsDummy");
    EXPECT_EQ(SelectText(shake), "SELECT ID, Name, \"1stPower\", \"1stNext\", \"IsDummy\" FROM Shake;");

    std::vector<GeneratedFile> files = EmitDescription(description, EmitOptions());
    EXPECT_NE(files[0].Text.find("    float _1stPower = 0.0f;\n"), std::string::npos);
    EXPECT_NE(files[0].Text.find("    CShakeTemplate* _1stNextRef = nullptr;\n"), std::string::npos);
    EXPECT_NE(files[0].Text.find("    bool IsDummy = false;\n"), std::string::npos);
    EXPECT_NE(files[2].Text.find("\"1stPower\""), std::string::npos);
}

TEST(TableDescriptionTest, QueriesAndDdlFollowTheColumns)
{
    Description description;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseDescription("complete no\ntable Mix\n  name\n  ref Other Mix -\n  bool On\n  float F\n"
                                 "  string S\nend\ntable Bare\n  int Count\nend\n",
                                 "t.desc", description, errors));
    EXPECT_EQ(SelectText(description.Tables[0]), "SELECT ID, Name, \"Other\", \"On\", \"F\", \"S\" FROM Mix;");
    EXPECT_EQ(CreateText(description.Tables[0]),
              "CREATE TABLE Mix (ID INTEGER NOT NULL, Name VARCHAR(1024), \"Other\" INTEGER, \"On\" SMALLINT, "
              "\"F\" DOUBLE PRECISION, \"S\" VARCHAR(1024));");
    EXPECT_EQ(SelectText(description.Tables[1]), "SELECT ID, \"Count\" FROM Bare;");
}

} // namespace
