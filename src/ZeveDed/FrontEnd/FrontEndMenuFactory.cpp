#include "ZeveDed/FrontEnd/FrontEndMenuFactory.h"

#include "ZeveDed/FrontEnd/ClassicCampaignMenu.h"
#include "ZeveDed/FrontEnd/CreditsMenu.h"
#include "ZeveDed/FrontEnd/GameOverMenu.h"
#include "ZeveDed/FrontEnd/LoadSaveMenu.h"
#include "ZeveDed/FrontEnd/MultiplayerLobbyMenu.h"
#include "ZeveDed/FrontEnd/NerithCampaignMenu.h"
#include "ZeveDed/FrontEnd/ProfilesMenu.h"
#include "ZeveDed/FrontEnd/StrategyGameSetupMenu.h"
#include "ZeveDed/FrontEnd/UIOptionsPanel.h"

MenuScreen* FrontEndMenuFactory::MakeMenu(MenuScreen::SubMenu which, MenuScreen* parent)
{
    switch (which) {
    case MenuScreen::StrategySetup:
        return new StrategyGameSetupMenu(parent);
    case MenuScreen::MultiplayerLobby:
        return new MultiplayerLobbyMenu(parent);
    case MenuScreen::Credits:
        return new CreditsMenu(parent);
    case MenuScreen::GameOver:
        return new GameOverMenu(parent);
    case MenuScreen::Profiles:
        return new ProfilesMenu(parent);
    case MenuScreen::Options:
        return new UIOptionsPanel(parent);
    case MenuScreen::LoadGame:
        return new LoadSaveMenu(parent, false);
    case MenuScreen::SaveGame:
        return new LoadSaveMenu(parent, true);
    case MenuScreen::NerithCampaign:
        return new NerithCampaignMenu(parent);
    case MenuScreen::ClassicCampaign:
        return new ClassicCampaignMenu(parent);
    }
    return nullptr;
}
