#include "ZeveDed/FrontEnd/CreditsMenu.h"

#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/CreditsScreen.h"
#include "ZeveDed/Shell/MusicPlayer.h"

CreditsMenu::CreditsMenu(MenuScreen* parent) : MenuScreen(parent, 5) {}

CreditsMenu::~CreditsMenu()
{
    Destroy();
    if (MusicPlayer* music = GetMusicPlayer())
        music->Play("music/menumusic", 0.0f, 300.0f, 4, true);
}

bool CreditsMenu::Create()
{
    frontend::UIManagerImpl* ui = UI();
    m_credits = std::make_unique<CreditsScreen>(ui ? ui->GetWidgetManager() : nullptr, "");
    return true;
}

void CreditsMenu::Destroy()
{
    MenuScreen::Destroy();
    m_credits.reset();
}

void CreditsMenu::Update(float timeSlice)
{
    if (!m_credits)
        return;
    m_credits->Update(timeSlice);
    if (m_credits->IsFinished()) {
        frontend::UIManagerImpl* ui = UI();
        // The main menu closes this menu: nothing of it is touched after.
        if (ui && ui->GetMainMenu())
            ui->GetMainMenu()->GoBack();
    }
}
