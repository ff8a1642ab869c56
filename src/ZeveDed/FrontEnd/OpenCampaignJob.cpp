#include "ZeveDed/FrontEnd/OpenCampaignJob.h"

#include "ZeveDed/FrontEnd/ClassicCampaignMenu.h"
#include "ZeveDed/FrontEnd/NerithCampaignMenu.h"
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
    MenuScreen* child = m_type == 1 ? static_cast<MenuScreen*>(new NerithCampaignMenu(m_menu))
                                    : static_cast<MenuScreen*>(new ClassicCampaignMenu(m_menu));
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
