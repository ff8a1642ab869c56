#include "ZeveDed/FrontEnd/GameDialogPlayerHost.h"

#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/UIManager.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetmanager.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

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

std::string GameDialogPlayerHost::GetEntityName(const qlr::Entity* entity) const
{
    const char* name = entity ? entity->GetName() : nullptr;
    return name ? name : "";
}

qlr::Entity* GameDialogPlayerHost::FindEntity(const std::string& name, bool inStrategyWorld) const
{
    const CGame* game = dynamic_cast<CGame*>(GetGame());
    qlr::BaseWorld* world = !game ? nullptr : inStrategyWorld ? game->GetStrategyWorld() : game->GetActionWorld();
    return world && !name.empty() ? world->FindNamedEntity(qlr::CStr(name.c_str())) : nullptr;
}

bool GameDialogPlayerHost::IsInStrategyWorld(const qlr::Entity* entity) const
{
    const CGame* game = dynamic_cast<CGame*>(GetGame());
    const qlr::BaseWorld* strategy = game ? game->GetStrategyWorld() : nullptr;
    return entity && strategy && entity->GetWorld() == strategy;
}

qlr::RichTextWidget::TagTranslator* GameDialogPlayerHost::GetTagTranslator() const
{
    const UIManager* ui = GetUIManager();
    return ui ? ui->GetRichTextTagTranslator() : nullptr;
}

game::LipsyncPlayer* GameDialogPlayerHost::GetSpeech(qlr::Entity* speaker) const
{
    auto* character = dynamic_cast<game::Character*>(speaker);
    return character ? &character->GetSpeech() : nullptr;
}

} // namespace frontend
