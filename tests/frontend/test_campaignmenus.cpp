#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/FrontEnd/ClassicCampaignMenu.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/NerithCampaignMenu.h"
#include "ZeveDed/FrontEnd/OpenCampaignJob.h"
#include "frontend_fixture.h"

namespace fronttest {

struct Campaigns : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        WriteLayout("mainmenu_full", Widget("WindowWidget", "Main",
                                            Widget("ButtonWidget", "SingleCampaign") +
                                                Widget("ButtonWidget", "ClassicCarrierCampaign")));
        const std::string buttons = Widget("TextWidget", "MenuLabel") + Widget("ButtonWidget", "NewContinueGame") +
                                    Widget("ButtonWidget", "NewContinueGame2") +
                                    Widget("ButtonWidget", "RestartGame") + Widget("ButtonWidget", "LoadGame") +
                                    Widget("ButtonWidget", "Exit");
        WriteLayout("classiccampaignmenu", Widget("WindowWidget", "Classic", buttons));
        WriteLayout("nerithcampaignmenu_full", Widget("WindowWidget", "Nerith", buttons));
        ResetOpenedCampaignType();
        Main()->SetVisible(true);
    }
    MainMenu* Main() { return ui->GetMainMenu(); }
    qlr::Widget* Button(MenuScreen* menu, const char* name) { return FindIn(menu->GetRoot(), name); }
};

TEST_F(Campaigns, TheCampaignOpensAfterTheFrameAsTheMainMenusChild)
{
    EXPECT_TRUE(Click(Main(), Button(Main(), "ClassicCarrierCampaign")));
    // Not inside the click: at the end of the UI manager's frame.
    EXPECT_EQ(Main()->GetChild(), nullptr);
    EXPECT_EQ(ui->GetDeferredCallCount(), 1u);
    ui->Update(0.01f);
    auto* classic = dynamic_cast<ClassicCampaignMenu*>(Main()->GetChild());
    ASSERT_NE(classic, nullptr);
    EXPECT_TRUE(classic->IsVisible());
    EXPECT_FALSE(Main()->IsVisible());
    EXPECT_EQ(GetOpenedCampaignType(), 2);
    EXPECT_TRUE(manager->GetRequestedFlags() & CGameManager::FLAG_CLASSIC);
    // Without a save to continue "RestartGame" is disabled, and so is
    // loading without saves.
    EXPECT_TRUE(Button(classic, "RestartGame")->IsFlagSet(qlr::WF_DISABLED));
    EXPECT_TRUE(Button(classic, "LoadGame")->IsFlagSet(qlr::WF_DISABLED));
    // Leaving it leaves the campaign and shows the main menu again.
    EXPECT_TRUE(Click(classic, Button(classic, "Exit")));
    EXPECT_EQ(Main()->GetChild(), nullptr);
    EXPECT_TRUE(Main()->IsVisible());
    EXPECT_FALSE(manager->GetRequestedFlags() & CGameManager::FLAG_CAMPAIGNS);
}

TEST_F(Campaigns, ContinuingLoadsTheLatestSaveAndRestartDeletesTheSaves)
{
    saves.saves = true;
    saves.latest = 7;
    OpenCampaignMenu(Main(), 1);
    auto* nerith = dynamic_cast<NerithCampaignMenu*>(Main()->GetChild());
    ASSERT_NE(nerith, nullptr);
    EXPECT_FALSE(Button(nerith, "NewContinueGame2")->IsVisible());
    EXPECT_FALSE(Button(nerith, "RestartGame")->IsFlagSet(qlr::WF_DISABLED));
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(Button(nerith, "NewContinueGame")));
    EXPECT_TRUE(Click(nerith, Button(nerith, "NewContinueGame")));
    EXPECT_EQ(saves.loads, 0);
    ui->Update(0.01f);
    EXPECT_EQ(saves.loads, 1);
    // Restart asks first (777); Yes deletes the saves and starts anew.
    EXPECT_TRUE(Click(nerith, Button(nerith, "RestartGame")));
    ModalDialog* dialog = ui->GetDialog();
    ASSERT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetRoot()->GetUserID(), 777u);
    EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), "bYes")));
    EXPECT_EQ(saves.deletes, 1);
    EXPECT_EQ(Main()->GetChild(), nullptr);
    EXPECT_TRUE(Main()->IsInGame());
}

TEST_F(Campaigns, ACampaignMenuThatGoesTakesItsPostedCallsAlong)
{
    OpenCampaignMenu(Main(), 1);
    MenuScreen* nerith = Main()->GetChild();
    ASSERT_NE(nerith, nullptr);
    EXPECT_TRUE(Click(nerith, Button(nerith, "NewContinueGame")));
    EXPECT_EQ(ui->GetDeferredCallCount(), 1u);
    // The menu is closed before the frame ends: its call does not run.
    EXPECT_TRUE(Click(nerith, Button(nerith, "Exit")));
    EXPECT_EQ(ui->GetDeferredCallCount(), 0u);
    ui->Update(0.01f);
    EXPECT_FALSE(Main()->IsInGame());
}

TEST_F(Campaigns, OpeningACampaignLoadsTheProfilesDataAndAppliesAProfileChange)
{
    manager->RequestProfile("Captain");
    EXPECT_FALSE(manager->IsProfileLoaded());
    OpenCampaignMenu(Main(), 2);
    EXPECT_EQ(GetOpenedCampaignType(), 2);
    EXPECT_EQ(manager->GetProfile(), "Captain");
    EXPECT_TRUE(manager->IsProfileLoaded());
    // A changed profile is applied without returning to the main menu, and
    // its data loads although the campaign is the same.
    manager->RequestProfile("Mate");
    OpenCampaignMenu(Main(), 2);
    EXPECT_EQ(manager->GetProfile(), "Mate");
    EXPECT_TRUE(manager->IsProfileLoaded());
    EXPECT_NE(Main()->GetChild(), nullptr);
}

} // namespace fronttest
