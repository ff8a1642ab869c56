// The strategic interface's least part: the command bar's slots and
// blocking cursor, the statistics screen's lists with their capacity, the
// pointer cursor's drag, the label list's dirty byte and the stage that
// gates management screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ZeveDed/Interface/CommandBar.h"
#include "ZeveDed/Interface/IslandLabelList.h"
#include "ZeveDed/Interface/PointerCursor.h"
#include "ZeveDed/Interface/StatisticsScreen.h"
#include "ZeveDed/Interface/StrategicInterface.h"
#include "support/log_capture.h"

TEST(InterfaceTest, CommandBarSlotsAndBlockingCursor)
{
    CommandBar bar;
    EXPECT_TRUE(bar.SelectButton(0, true));
    EXPECT_TRUE(bar.SelectButton(9, true));
    EXPECT_FALSE(bar.SelectButton(10, true));
    EXPECT_TRUE(bar.IsPressed(9));
    EXPECT_FALSE(bar.IsPressed(10));
    EXPECT_EQ(bar.CursorKind(4), 4);
    bar.SetBlocking(true);
    EXPECT_EQ(bar.CursorKind(4), CommandBar::BlockedCursor);
    bar.Reset();
    EXPECT_FALSE(bar.IsPressed(0));
    EXPECT_EQ(bar.CursorKind(4), 4);
    EXPECT_FALSE(bar.IsPointerOver(true));
}

TEST(InterfaceTest, StatisticsScreenListsHintsAndRefusesPastCapacity)
{
    StatisticsScreen screen;
    screen.OnLogEntryAdded(3, 2);
    EXPECT_EQ(screen.GetSelectedHint(), -1);
    screen.OnLogEntryAdded(4, StatisticsScreen::HintType);
    screen.OnLogEntryAdded(5, StatisticsScreen::HintType);
    EXPECT_EQ(screen.GetHints(), (std::vector<int>{4, 5}));
    EXPECT_EQ(screen.GetSelectedHint(), 0) << "the first row, once";
    EXPECT_EQ(screen.GetMessages(), (std::vector<int>{3}));

    LogCapture log;
    for (size_t i = screen.GetHints().size(); i < StatisticsScreen::MaxRows + 1; ++i)
        screen.OnLogEntryAdded(int(i), StatisticsScreen::HintType);
    EXPECT_EQ(screen.GetHints().size(), StatisticsScreen::MaxRows);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("!!! "), std::string::npos);

    int objective = 0;
    screen.AddObjective(&objective);
    screen.RefreshObjectives();
    EXPECT_EQ(screen.GetObjectiveCount(), 1u);
    EXPECT_EQ(screen.GetObjectiveRefreshes(), 2u);
    EXPECT_EQ(StatisticsScreen::FormatReadout(7), "007");
    EXPECT_EQ(StatisticsScreen::FormatReadout(100), "100");
    EXPECT_EQ(screen.GetHealthReadout(), "") << "nothing before the first readout";
    screen.SetUnitReadouts(42, 5);
    EXPECT_EQ(screen.GetHealthReadout(), "042");
    EXPECT_EQ(screen.GetEnergyReadout(), "005");
}

TEST(InterfaceTest, PointerCursorDragIsHeldToItsLimit)
{
    PointerCursor cursor;
    cursor.SetColor(5, 0xFF00FF00u);
    cursor.SetColor(PointerCursor::ColorCount, 1);
    EXPECT_EQ(cursor.GetColor(5), 0xFF00FF00u);
    cursor.SetGroundPoint({1, 1, 0});
    cursor.StartDrag(5.0f);
    cursor.SetGroundPoint({1, 21, 0});
    cursor.UpdateDrag();
    EXPECT_FLOAT_EQ(cursor.GetDragLength(), 5.0f);
    EXPECT_EQ(cursor.GetDragEnd(), qlr::Vector3(1, 6, 0));
    EXPECT_FALSE(cursor.EndDrag(false));
    EXPECT_FALSE(cursor.IsDragging());
}

TEST(InterfaceTest, LabelsAndStage)
{
    IslandLabelList labels;
    EXPECT_FALSE(labels.Update());
    labels.MarkDirty();
    EXPECT_TRUE(labels.Update());
    EXPECT_FALSE(labels.IsDirty());

    StrategicInterface ui;
    for (int stage : {0, 2}) {
        ui.SetStage(stage);
        EXPECT_TRUE(ui.AllowsManagementScreens()) << stage;
    }
    ui.SetStage(3);
    EXPECT_FALSE(ui.AllowsManagementScreens());
    ui.IslandSatellitesPlaced(4);
    EXPECT_EQ(ui.GetSatellitesIsland(), 4);
}
