#include <gtest/gtest.h>

#include <string>

#include "files/qlr_stringtable.h"
#include "support/log_capture.h"
#include "widgets/qlr_iwidgetmanager.h"

namespace {

using namespace qlr;

std::u16string Wide(const WString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.cstr()), s.Length());
}

struct Translate : ::testing::Test {
    Translate()
    {
        table = CreateStringTable(false);
        const int root = table->AddContainer("root", -1);
        table->AddString(root, "Greeting", u"Hello <b/>%1!", nullptr);
        table->AddString(root, "Tagged", u"A <b/>B <open", nullptr);
        table->AddString(root, "Count", u"%2 of %1", nullptr);
        manager = new IWidgetManager(table, 1280, 720);
    }
    ~Translate() override
    {
        delete manager;
        table->Release();
    }
    std::u16string Run(const char* text, std::initializer_list<const char*> values)
    {
        std::vector<const char*> list(values);
        list.push_back(nullptr);
        WString out;
        manager->TranslateString(out, text, values.size() ? list.data() : nullptr);
        return Wide(out);
    }
    StringTable* table;
    IWidgetManager* manager;
};

TEST_F(Translate, PlaceholdersIdentifiersAndMarkup)
{
    struct Case {
        const char* text;
        std::initializer_list<const char*> values;
        std::u16string expected;
    } cases[] = {
        {"%2 of %1", {"3", "5"}, u"5 of 3"},
        {"a%3b%", {"x"}, u"ab%"}, // a placeholder beyond the values disappears
        {"100%x", {}, u"100%x"},
        {"#Greeting", {"Ann"}, u"Hello Ann!"},
        {"#Greeting", {}, u"Hello %1!"}, // only given values replace
        {"#Tagged", {}, u"A B <open"},
        {"[#Count]", {"3", "5"}, u"[5 of 3]"},
        {"\xe9", {}, u"\u00e9"},
    };
    LogCapture capture;
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.text, c.values), c.expected) << c.text;
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(Translate, AMissingIdentifierIsShownAndLoggedOnce)
{
    LogCapture capture;
    EXPECT_EQ(Run("#NOSUCH!", {}), u"#NOSUCH!");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0], "4 Missing string ID = NOSUCH");
}

TEST_F(Translate, ValuesAreInsertedLiterally)
{
    // A player's name holding placeholders or identifiers neither expands
    // nor recurses.
    LogCapture capture;
    EXPECT_EQ(Run("%1", {"%1"}), u"%1");
    EXPECT_EQ(Run("%1 and %2", {"%2", "#Greeting"}), u"%2 and #Greeting");
    EXPECT_EQ(Run("#Greeting", {"%1%1"}), u"Hello %1%1!");
    EXPECT_TRUE(capture.lines.empty());
}

} // namespace
