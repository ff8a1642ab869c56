#include "ZeveDed/FrontEnd/GameCutsceneViewHost.h"

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetmanager.h"

namespace frontend {

qlr::IWidgetManager* GameCutsceneViewHost::GetWidgets() const
{
    return dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
}

bool GameCutsceneViewHost::AreSubtitlesOn() const
{
    const Framework* framework = GetFramework();
    return framework && framework->m_misc.subtitles;
}

float GameCutsceneViewHost::GetWarpedTimeSlice() const
{
    CGame* game = dynamic_cast<CGame*>(GetGame());
    return game ? static_cast<float>(game->GetWorldTimeSlice()) * game->GetGameSpeed() : 0.0f;
}

} // namespace frontend
