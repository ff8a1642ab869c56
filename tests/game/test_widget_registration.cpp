// The game's widget kinds as layouts meet them: the widget each class name
// makes with its type and class numbers, the class objects' type protocol,
// their property tables, states and images exactly as layouts and styles
// name them, one factory per kind for the run, and the list box base that
// no layout can name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/GUI/AchievementsWidgetClass.h"
#include "ZeveDed/GUI/FlexibleListboxWidgetClass.h"
#include "ZeveDed/GUI/GameConsoleWidgetClass.h"
#include "ZeveDed/GUI/HUDGroupWidgetClass.h"
#include "ZeveDed/GUI/ObjectiveTreeWidgetClass.h"
#include "ZeveDed/GUI/ShipLogWidgetClass.h"
#include "ZeveDed/GUI/TextScrollWidgetClass.h"
#include "core/qlr_typeids.h"
#include "game_widget_fixture.h"

namespace {

using namespace gamewidgettest;

using WidgetRegistration = GameWidgetFixture;

TEST_F(WidgetRegistration, EachClassNameMakesItsWidget)
{
    struct Case {
        const char* layoutClass;
        const char* widgetName;
        qlr::uint widgetType;
        qlr::uint classType;
        const char* className;
    } cases[] = {
        {"TextScrollWidget", "TextScrollWidget", 272, 3026, "TextScrollWidgetClass"},
        {"GameConsoleWidget", "GameConsoleWidget", 273, 3011, "GameConsoleWidgetClass"},
        {"ShipLogWidget", "ShipLogWidget", 275, 3021, "ShipLogWidgetClass"},
        {"AchievementsWidget", "AchievementsWidget", 276, 3021, "AchievementsWidgetClass"},
        {"ObjectiveTreeWidget", "ObjectiveTreeWidget", 277, 3021, "ObjectiveTreeWidgetClass"},
        {"HUDGroupWidget", "HUDGroupWidget", 278, 3032, "HUDGroupWidgetClass"},
    };
    for (const Case& c : cases) {
        Widget* made = Create(std::string("<widget class=\"") + c.layoutClass + "\" name=\"w\"/>");
        ASSERT_NE(made, nullptr) << c.layoutClass;
        EXPECT_TRUE(loadErrors.errors.empty()) << c.layoutClass;
        EXPECT_STREQ(made->GetTypeName(), c.widgetName);
        EXPECT_EQ(made->GetTypeID(), c.widgetType);
        EXPECT_TRUE(made->HasType(qlr::WIDGETTYPE_WIDGET)) << c.layoutClass;
        EXPECT_EQ(made->GetClassTypeID(), c.classType) << c.layoutClass;
        ASSERT_NE(made->GetClass(), nullptr);
        EXPECT_STREQ(made->GetClass()->GetTypeName(), c.className);
        root->DestroyWithChildren();
        root = nullptr;
        source->Release();
        source = nullptr;
    }
}

TEST_F(WidgetRegistration, TheListBaseIsNoClassALayoutCanName)
{
    resource_fixture::TakeLog();
    EXPECT_EQ(Create("<widget class=\"FlexibleListboxWidget\" name=\"list\"/>"), nullptr);
    const std::vector<std::string> log = resource_fixture::TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("cannot create class 'FlexibleListboxWidget'"), std::string::npos) << log[0];
    EXPECT_EQ(loadErrors.errors, std::vector<std::string>{"1 FlexibleListboxWidget"});
    EXPECT_EQ(manager->FindWidgetClass(CStr("FlexibleListboxWidget")), nullptr);
}

TEST_F(WidgetRegistration, ClassObjectsAnswerForTheirOwnNumberAndTheirBases)
{
    TextScrollWidgetClass ticker;
    GameConsoleWidgetClass console;
    FlexibleListboxWidgetClass list;
    ShipLogWidgetClass shipLog;
    AchievementsWidgetClass achievements;
    ObjectiveTreeWidgetClass tree;
    HUDGroupWidgetClass group;
    struct Case {
        const qlr::BaseItem* cls;
        const char* name;
        qlr::uint id;
        std::vector<qlr::uint> also;
        std::vector<qlr::uint> not_;
    } cases[] = {
        {&ticker, "TextScrollWidgetClass", 3026, {3000}, {3011, 3027}},
        {&console, "GameConsoleWidgetClass", 3027, {3011, 3000}, {3026, 3032}},
        {&list, "FlexibleListboxWidgetClass", 3028, {3021, 3011, 3000}, {3029}},
        {&shipLog, "ShipLogWidgetClass", 3029, {3028, 3021, 3011, 3000}, {3030, 3031}},
        {&achievements, "AchievementsWidgetClass", 3030, {3028, 3021}, {3029, 3031}},
        {&tree, "ObjectiveTreeWidgetClass", 3031, {3028, 3021}, {3029, 3030}},
        {&group, "HUDGroupWidgetClass", 3032, {3011, 3000}, {3027}},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.cls->GetTypeName(), c.name);
        EXPECT_EQ(c.cls->GetTypeID(), c.id) << c.name;
        EXPECT_TRUE(c.cls->HasType(c.id)) << c.name;
        for (qlr::uint id : c.also)
            EXPECT_TRUE(c.cls->HasType(id)) << c.name << " " << id;
        for (qlr::uint id : c.not_)
            EXPECT_FALSE(c.cls->HasType(id)) << c.name << " " << id;
    }
}

// The properties a class adds beyond those of its engine base, as
// "name|type|default|editor|range|label".
std::vector<std::string> OwnProperties(const qlr::BaseClass& cls, const qlr::BaseClass& base)
{
    std::vector<std::string> out;
    auto text = [](const char* s) { return std::string(s ? s : "-"); };
    for (qlr::uint i = base.GetNumVariables(); i < cls.GetNumVariables(); ++i) {
        const qlr::BaseVariableDef& def = cls.GetVariableDef(i);
        out.push_back(text(def.m_Name) + "|" + std::to_string(def.Type()) + "|" + text(def.m_Default) + "|" +
                      text(def.m_Editor) + "|" + text(def.m_EditorParams) + "|" + text(def.m_Label));
        EXPECT_EQ(def.m_pEnums, nullptr) << def.m_Name;
    }
    return out;
}

TEST_F(WidgetRegistration, PropertyTablesCarryTheNamesLayoutsUse)
{
    using Lines = std::vector<std::string>;
    const Lines console = {"dock lines|8|3|editbox|0 100 1|num dock lines",
                           "scroll speed|8|900|editbox|0 100 1|scroll speed"};
    const Lines list = {"itemspacer|8|0|editbox|0 100 1|space betwen items",
                        "itemoffsetleft|8|0|editbox|0 100 1|offset from left side"};
    Lines ticker = console;
    ticker.push_back("text|11||localeeditbox|-|Text");
    ticker.push_back("font|11||font|-|Font");
    Lines tree = list;
    tree.push_back("childoffset|8|0|editbox|0 100 1|child item offset to parent");

    const qlr::WidgetClass widgetBase;
    const qlr::UIWidgetClass uiBase;
    const qlr::BaseListboxWidgetClass listBase;
    EXPECT_EQ(OwnProperties(TextScrollWidgetClass(), widgetBase), ticker);
    EXPECT_EQ(OwnProperties(GameConsoleWidgetClass(), uiBase), console);
    EXPECT_EQ(OwnProperties(HUDGroupWidgetClass(), uiBase), Lines{});
    EXPECT_EQ(OwnProperties(FlexibleListboxWidgetClass(), listBase), list);
    EXPECT_EQ(OwnProperties(ShipLogWidgetClass(), listBase), list);
    EXPECT_EQ(OwnProperties(AchievementsWidgetClass(), listBase), list);
    EXPECT_EQ(OwnProperties(ObjectiveTreeWidgetClass(), listBase), tree);
    // The positions the widgets read by.
    const ObjectiveTreeWidgetClass made;
    EXPECT_EQ(made.GetVariableIndex("itemspacer"), int(FlexibleListboxWidgetClass::ITEMSPACER));
    EXPECT_EQ(made.GetVariableIndex("itemoffsetleft"), int(FlexibleListboxWidgetClass::ITEMOFFSETLEFT));
    EXPECT_EQ(made.GetVariableIndex("childoffset"), int(ObjectiveTreeWidgetClass::CHILDOFFSET));
}

TEST_F(WidgetRegistration, StatesAndImagesKeepTheirOrder)
{
    const HUDGroupWidgetClass group;
    EXPECT_EQ(group.GetNumStates(), 1u);
    EXPECT_EQ(group.StateIndex(CStr("Normal")), 0u);
    const char* const corners[] = {"LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    EXPECT_EQ(group.GetNumItems(), 4u);
    for (qlr::uint i = 0; i < 4; ++i)
        EXPECT_EQ(group.ImageIndex(CStr(corners[i])), i) << corners[i];

    const GameConsoleWidgetClass console;
    EXPECT_EQ(console.GetNumStates(), 2u);
    EXPECT_EQ(console.StateIndex(CStr("Disabled")), 1u);
    const char* const pieces[] = {"LeftTop",       "Top",          "RightTop",        "Right",
                                  "RightBottom",   "Bottom",       "LeftBottom",      "Left",
                                  "Center",        "TitleLeftTop", "TitleTop",        "TitleRightTop",
                                  "TitleRight",    "TitleRightBottom", "TitleBottom", "TitleLeftBottom",
                                  "TitleLeft",     "TitleCenter"};
    EXPECT_EQ(console.GetNumItems(), 18u);
    for (qlr::uint i = 0; i < 18; ++i)
        EXPECT_EQ(console.ImageIndex(CStr(pieces[i])), i) << pieces[i];
}

TEST_F(WidgetRegistration, OneFactoryPerKindForTheRun)
{
    // The fixture registered the kinds once; a second registration with the
    // same manager, or a second manager's, finds the factories made.
    const qlr::uint factories = manager->GetFactories().GetNumFactories();
    const qlr::uint classes = manager->GetNumWidgetClasses();
    EXPECT_EQ(GameWidgetClasses::Register(manager), kGameWidgetKinds);
    EXPECT_EQ(manager->GetFactories().GetNumFactories(), factories);
    EXPECT_EQ(manager->GetNumWidgetClasses(), classes);
    qlr::IWidgetManager other(nullptr, 640, 480);
    EXPECT_EQ(GameWidgetClasses::Register(&other), kGameWidgetKinds);
    qlr::ClassFactoryCollection& mine = manager->GetFactories();
    for (qlr::uint i = 0; i < other.GetFactories().GetNumFactories(); ++i) {
        qlr::ItemFactory* factory = other.GetFactories().GetFactory(i);
        if (factory->GetTypeID() < 272 || factory->GetTypeID() > 278)
            continue;
        // Registering it again here adds nothing: the collection holds it.
        mine.Register(*factory);
        EXPECT_EQ(mine.GetNumFactories(), factories) << factory->GetTypeName();
    }
    EXPECT_EQ(GameWidgetClasses::HUDGroupWidgetFactory().GetTypeID(), 278u);
    EXPECT_STREQ(GameWidgetClasses::TextScrollWidgetFactory().GetTypeName(), "TextScrollWidget");
    EXPECT_EQ(GameWidgetClasses::GameConsoleWidgetFactory().GetTypeID(), 273u);
    EXPECT_STREQ(GameWidgetClasses::ShipLogWidgetFactory().GetTypeName(), "ShipLogWidget");
    EXPECT_EQ(GameWidgetClasses::AchievementsWidgetFactory().GetTypeID(), 276u);
    EXPECT_EQ(GameWidgetClasses::ObjectiveTreeWidgetFactory().GetTypeID(), 277u);
}

} // namespace
