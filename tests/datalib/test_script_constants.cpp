// The record names published to the scripts: only identifiers, the first
// value of a repeated name, every other name logged and skipped.
#include <gtest/gtest.h>

#include <string>

#include "FullSchemaFixture.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/ScriptConstants.h"
#include "datalib_fixtures.h"

namespace {

// Column 2 (Name) of the fixture's table rows, in file order.
void SetNames(fullschema::Fixture& fixture, const char* table, const std::vector<std::string>& names)
{
    auto& rows = fixture.Get(table).Rows;
    for (std::size_t i = 0; i < names.size() && i < rows.size(); ++i)
        rows[i][1] = names[i];
}

} // namespace

TEST(ScriptConstantsTest, IdentifiersOnly)
{
    struct Case {
        const char* Name;
        bool Identifier;
    } cases[] = {
        {"ITEM_CANNON", true}, {"_x9", true},     {"a", true},
        {"", false},           {"9lives", false}, {"two words", false},
        {"x;y", false},        {"x=1", false},    {"\xc3\xa9t\xc3\xa9", false},
        {"a-b", false},        {"tab\t", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsScriptIdentifier(c.Name), c.Identifier) << c.Name;
}

TEST(ScriptConstantsTest, BadNamesAreLoggedAndSkippedRepeatsKeepTheirFirstValue)
{
    fullschema::Fixture fixture = fullschema::Build();
    // Item: real row, dummy, real row (file order).
    SetNames(fixture, "Item", {"ITEM_GUN", "ITEM_NONE", "x = 1; Quit()"});
    SetNames(fixture, "Shake", {"ITEM_GUN", "SHAKE_NONE", "SHAKE_BIG"});
    std::vector<uint8_t> cache = fullschema::WriteCache(fixture);

    datalibtest::LogCapture log;
    DataTemplateStore store("", cache.data(), cache.size(), datalibtest::kIdentifier);
    ASSERT_EQ(store.Result, 0);
    std::vector<ScriptConstant> constants = CollectScriptConstants(store);

    auto find = [&](const std::string& name) -> const ScriptConstant* {
        for (const ScriptConstant& constant : constants) {
            if (constant.Name == name)
                return &constant;
        }
        return nullptr;
    };
    const auto& items = fixture.Get("Item").Rows;
    ASSERT_NE(find("ITEM_GUN"), nullptr);
    EXPECT_EQ(find("ITEM_GUN")->Value, std::get<int32_t>(items[0][0]));
    EXPECT_STREQ(find("ITEM_GUN")->Table, "Item");
    ASSERT_NE(find("ITEM_NONE"), nullptr);
    EXPECT_EQ(find("ITEM_NONE")->Value, -1);
    EXPECT_NE(find("SHAKE_BIG"), nullptr);
    EXPECT_EQ(find("x = 1; Quit()"), nullptr);
    EXPECT_TRUE(log.Contains("Template table Item")) << "the bad name is logged with its table";
    EXPECT_TRUE(log.Contains("x = 1; Quit()"));
    for (const ScriptConstant& constant : constants)
        EXPECT_TRUE(IsScriptIdentifier(constant.Name)) << constant.Name;
    // The fixture's own names of the other tables are identifiers: all there.
    EXPECT_NE(find("ProjectileType_" + std::to_string(std::get<int32_t>(fixture.Get("ProjectileType").Rows[0][0]))),
              nullptr);
}
