#include "ZeveDed/FrontEnd/GameDialogPlayerHost.h"

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/UIManager.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetmanager.h"

namespace frontend {

qlr::IWidgetManager* GameDialogPlayerHost::GetWidgets() const
{
    return dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
}

bool GameDialogPlayerHost::AreSubtitlesOn() const
{
    const Framework* framework = GetFramework();
    return framework && framework->m_misc.subtitles;
}

qlr::BaseWorld* GameDialogPlayerHost::GetCurrentWorld() const
{
    const CGame* game = dynamic_cast<CGame*>(GetGame());
    return game ? game->GetActionWorld() : nullptr;
}

qlr::BaseWorld* GameDialogPlayerHost::GetStrategyWorld() const
{
    const CGame* game = dynamic_cast<CGame*>(GetGame());
    return game ? game->GetStrategyWorld() : nullptr;
}

qlr::RichTextWidget::TagTranslator* GameDialogPlayerHost::GetTagTranslator() const
{
    const UIManager* ui = GetUIManager();
    return ui ? ui->GetRichTextTagTranslator() : nullptr;
}

} // namespace frontend
