// The strategic map's message console as the UI manager keeps it: made with
// the HUD's screens from the shipped "message2.layout", it takes the
// messages the session's HUD shows on screen and drops them when cleared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ZeveDed/GUI/GameConsoleWidget.h"
#include "ZeveDed/GUI/GameWidgetClasses.h"
#include "ZeveDed/HUD/GameHud.h"
#include "ZeveDed/Interface/MessageConsole.h"
#include "ZeveDed/Shell/HudPanels.h"
#include "frontend_fixture.h"

namespace {

TEST_F(FrontEnd, TheMessageConsoleTakesTheMessagesTheHudShows)
{
    const std::filesystem::path shipped = std::filesystem::path(TIDEGAME_DATA_DIR) / "gui/layouts/message2.layout";
    std::ifstream in(shipped, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    fsfix::Write(root / "data/gui/layouts/message2.layout", text.str());
    ASSERT_GT(GameWidgetClasses::Register(widgets), 0);

    ui->CreateHUDScreens();
    MessageConsole* console = ui->GetMessageConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(console->GetConsole(), nullptr) << "the layout's console widget";
    EXPECT_FALSE(console->IsShown());

    GameHud hud(nullptr);
    hud.ShowMessage("#msg_first_world", {"Archipelago"}, 2);
    EXPECT_EQ(console->GetQueued(), 1u);
    console->Update(0.1f);
    EXPECT_EQ(console->GetQueued(), 0u);
    EXPECT_FALSE(console->GetConsole()->IsEmpty());
    EXPECT_TRUE(console->IsShown());

    hud.ShowMessage("#msg_later", {}, 2);
    hud.ClearMessageConsole();
    EXPECT_EQ(console->GetQueued(), 0u);
    EXPECT_TRUE(console->GetConsole()->IsEmpty());
    EXPECT_FALSE(console->IsShown());
}

} // namespace
