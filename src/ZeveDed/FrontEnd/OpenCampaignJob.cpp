#include "ZeveDed/FrontEnd/OpenCampaignJob.h"

#include "ZeveDed/FrontEnd/MenuScreen.h"
#include "ZeveDed/Shell/GameManager.h"

namespace {

int g_openedType = -1;

} // namespace

int GetOpenedCampaignType()
{
    return g_openedType;
}

void ResetOpenedCampaignType()
{
    g_openedType = -1;
}

void OpenCampaignJob::BuildMenu()
{
    m_menu->SetVisible(false);
    const MenuScreen::MenuMaker make = m_menu->GetMenuMaker();
    MenuScreen* child =
        make ? make(m_type == 1 ? MenuScreen::NerithCampaign : MenuScreen::ClassicCampaign, m_menu) : nullptr;
    if (!child)
        return;
    m_menu->AdoptChild(child);
    child->Create();
    child->OnOpened();
}

void OpenCampaignMenu(MenuScreen* menu, int type)
{
    if (!menu)
        return;
    CGameManager* manager = GetGameManager();
    if (manager)
        manager->ApplyProfileChange(false);
    menu->CloseChild();
    if (type != g_openedType || (manager && !manager->IsProfileLoaded())) {
        if (manager)
            manager->LoadProfileData();
        g_openedType = type;
    }
    OpenCampaignJob job(menu, type);
    job.BuildMenu();
    RunBusyJob(job, nullptr);
    if (MenuScreen* child = menu->GetChild())
        child->SetVisible(true);
}
