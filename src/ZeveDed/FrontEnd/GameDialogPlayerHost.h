// The dialog player's answers from the game: the engine's widget manager,
// the framework's "subtitles" setting, the entities' names in the game's
// action world (its current world) and strategy world, the UI manager's rich-text tag
// translator, a character's lip-sync player, and the dialog serial, counted here for the game's one
// dialog player.
#pragma once

#include "ZeveDed/HUD/DialogPlayerHost.h"

namespace frontend {

class GameDialogPlayerHost : public DialogPlayerHost {
public:
    qlr::IWidgetManager* GetWidgets() const override;
    bool AreSubtitlesOn() const override;
    std::string GetEntityName(const qlr::Entity* entity) const override;
    qlr::Entity* FindEntity(const std::string& name, bool inStrategyWorld) const override;
    bool IsInStrategyWorld(const qlr::Entity* entity) const override;
    int NextDialogSerial() override { return ++m_serial; }
    qlr::RichTextWidget::TagTranslator* GetTagTranslator() const override;
    // A character's own.
    game::LipsyncPlayer* GetSpeech(qlr::Entity* speaker) const override;

private:
    int m_serial = 0;
};

} // namespace frontend
