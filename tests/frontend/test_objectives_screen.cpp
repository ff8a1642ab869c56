// Objectives reach the statistics screen's list through the UI manager
// while that screen (menu 4) is the menu shown: a new one joins the list,
// a completed or failed one refreshes it; with another menu or none
// nothing is told, and the list goes with the screen.
#include "ZeveDed/Interface/StatisticsScreen.h"
#include "ZeveDed/Strategy/Objective.h"
#include "frontend_fixture.h"

TEST_F(FrontEnd, ObjectivesAddedAndChangedWhileTheStatisticsScreenShowsReachItsList)
{
    EXPECT_EQ(ui->GetStatisticsLists(), nullptr);
    Objective early(nullptr, "Early", "#early", 0, false, 1, nullptr);
    early.SetStatus(1);
    ASSERT_NE(ui->ShowMenu(StatisticsScreen::MenuId), nullptr);
    StatisticsScreen* lists = ui->GetStatisticsLists();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->GetObjectiveCount(), 0u) << "made before the screen showed";

    Objective harbour(nullptr, "Harbour", "#harbour", 0, false, 2, nullptr);
    Objective tower(nullptr, "Tower", "#tower", 0, true, 3, nullptr);
    harbour.SetStatus(1);
    tower.SetStatus(1);
    EXPECT_EQ(lists->GetObjectiveCount(), 2u);
    const unsigned refreshes = lists->GetObjectiveRefreshes();
    harbour.SetStatus(2);
    tower.SetStatus(3);
    EXPECT_EQ(lists->GetObjectiveRefreshes(), refreshes + 2);
    // Other changes tell the screen nothing.
    early.SetStatus(0);
    early.SetStatus(2);
    harbour.SetStatus(1);
    EXPECT_EQ(lists->GetObjectiveCount(), 2u);
    EXPECT_EQ(lists->GetObjectiveRefreshes(), refreshes + 2);
    // An objective that goes while the screen shows leaves its list.
    {
        Objective brief(nullptr, "Brief", "#brief", 0, false, 5, nullptr);
        brief.SetStatus(1);
        EXPECT_EQ(lists->GetObjectiveCount(), 3u);
    }
    EXPECT_EQ(lists->GetObjectiveCount(), 2u);

    // Another menu: the list went with the statistics screen, and nothing
    // is told.
    ASSERT_NE(ui->ShowMenu(2), nullptr);
    EXPECT_EQ(ui->GetStatisticsLists(), nullptr);
    Objective hidden(nullptr, "Hidden", "#hidden", 0, false, 4, nullptr);
    hidden.SetStatus(1);
    harbour.SetStatus(3);
    ui->CloseMenu(false, false);
    hidden.SetStatus(2);
    EXPECT_EQ(ui->GetStatisticsLists(), nullptr);
    // Shown again, it starts a list of its own.
    ASSERT_NE(ui->ShowMenu(StatisticsScreen::MenuId), nullptr);
    ASSERT_NE(ui->GetStatisticsLists(), nullptr);
    EXPECT_EQ(ui->GetStatisticsLists()->GetObjectiveCount(), 0u);
    ui->CloseMenu(false, false);
}
