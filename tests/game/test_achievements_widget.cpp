// The achievements list: earned achievements at full white and the others
// at alpha 0x4f (text, background, icon and its background), every row two
// lines high, the icon of each, the front flag, and templates without the
// optional icon background or without the icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/GUI/AchievementsRow.h"
#include "ZeveDed/GUI/AchievementsWidget.h"
#include "ZeveDed/Shell/VHAchievements.h"
#include "list_widget_fixture.h"
#include "support/log_capture.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_richtextwidget.h"

namespace achievelisttest {

using namespace listwidgets;

namespace {

AchievementState Achievement(const char* title, const char* icon, bool achieved)
{
    AchievementState state;
    state.definition.title = title;
    state.definition.icon = std::string("set:vhgui_quellar image:") + icon;
    state.achieved = achieved;
    return state;
}

struct AchievementsList : ListFixture {
    void SetUp() override
    {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        static InstanceFactory<AchievementsWidget> factory("AchievementsWidget");
        manager->GetFactories().Register(factory);
        WriteImageSet({"Medal", "Star"});
    }
    AchievementsWidget* List(const std::string& extra = Part("ImageWidget", "AchievementsItemIcon") +
                                                        Part("Widget", "AchievementsItemIconBack"))
    {
        auto* list = MakeList<AchievementsWidget>("AchievementsWidget", 200);
        SetTemplates(list, RowTemplate("AchievementsItem", extra), "AchievementsItem");
        return list;
    }
    static std::string Titles(const AchievementsWidget* list)
    {
        std::string out;
        for (uint i = 0; i < list->GetNumItems(); ++i) {
            qlr::String text;
            list->GetItem(i)->GetText(text);
            out += std::string(i ? " " : "") + text.cstr();
        }
        return out;
    }
};

} // namespace

// Earned: every part at 0xffffffff; not earned: 0x4fffffff; each row shows
// its achievement's icon.
TEST_F(AchievementsList, UnearnedAchievementsAreDrawnFaded)
{
    const AchievementState earned = Achievement("First blood", "Medal", true);
    const AchievementState open = Achievement("Admiral", "Star", false);
    AchievementsWidget* list = List();
    list->AddAchievement(&earned, false);
    list->AddAchievement(&open, false);
    const struct {
        uint row;
        uint colour;
        const char* icon;
    } rows[] = {{0, 0xffffffffu, "Medal"}, {1, 0x4fffffffu, "Star"}};
    for (const auto& r : rows) {
        auto* row = static_cast<AchievementsRow*>(list->GetRow(r.row));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->root->IsVisible());
        for (Widget* part : {static_cast<Widget*>(row->message), row->messageBack, static_cast<Widget*>(row->icon),
                             row->iconBack})
            EXPECT_EQ(part->GetColor(), r.colour) << r.row << " " << part->GetName().cstr();
        ASSERT_NE(row->icon->GetImageDef(0), nullptr);
        EXPECT_STREQ(row->icon->GetImageDef(0)->name, r.icon);
    }
}

// Two lines a row, however long or short the title.
TEST_F(AchievementsList, EveryRowIsTwoLinesHigh)
{
    const AchievementState shortTitle = Achievement("A", "Medal", true);
    const AchievementState longTitle =
        Achievement("A title far too long for one line, or two, or even three lines of the row", "Star", false);
    AchievementsWidget* list = List();
    list->AddAchievement(&shortTitle, false);
    list->AddAchievement(&longTitle, false);
    list->AddAchievement(&shortTitle, false);
    EXPECT_EQ(Rows(list), "0@0:30 1@30:30 2@60:30 ");
    EXPECT_EQ(list->GetVirtualCanvasHeight(), 90.0f);
}

// The front flag puts an achievement on top unless the list is empty,
// where it is simply the first.
TEST_F(AchievementsList, TheFrontFlagOnAnEmptyListAppends)
{
    const AchievementState one = Achievement("one", "Medal", true), two = Achievement("two", "Medal", true),
                           three = Achievement("three", "Star", false);
    AchievementsWidget* list = List();
    EXPECT_EQ(list->AddAchievement(&one, true), 0u);
    EXPECT_EQ(list->AddAchievement(&two, false), 1u);
    EXPECT_EQ(list->AddAchievement(&three, true), 0u);
    EXPECT_EQ(Titles(list), "three one two");
    EXPECT_EQ(Rows(list), "0@0:30 1@30:30 2@60:30 ");
}

// The icon's background is optional and goes unmentioned; a missing icon
// is logged once and the rows still take their colours.
TEST_F(AchievementsList, RowsWithoutTheIconOrItsBackgroundStillShow)
{
    const AchievementState open = Achievement("Admiral", "Star", false);
    const struct {
        const char* name;
        std::string extra;
        bool iconLogged;
    } cases[] = {
        {"no icon background", Part("ImageWidget", "AchievementsItemIcon"), false},
        {"icon retyped", Part("Widget", "AchievementsItemIcon"), true},
    };
    for (const auto& c : cases) {
        LogCapture log;
        AchievementsWidget* list = List(c.extra);
        for (int i = 0; i < 3; ++i)
            list->AddAchievement(&open, false);
        EXPECT_EQ(Rows(list), "0@0:30 1@30:30 2@60:30 ") << c.name;
        EXPECT_EQ(list->GetRow(2)->message->GetColor(), 0x4fffffffu) << c.name;
        int iconLines = 0, backLines = 0;
        for (const std::string& line : log.lines) {
            iconLines += line.find("'AchievementsItemIcon'") != std::string::npos;
            backLines += line.find("'AchievementsItemIconBack'") != std::string::npos;
        }
        EXPECT_EQ(iconLines, c.iconLogged ? 1 : 0) << c.name;
        EXPECT_EQ(backLines, 0) << c.name;
        list->DestroyWithChildren();
    }
}

} // namespace achievelisttest
