// The dialog player's answers from the game: the engine's widget manager,
// the framework's "subtitles" setting, the game's action world (its
// current world) and strategy world, the UI manager's rich-text tag
// translator, and the dialog serial, counted here for the game's one
// dialog player.
#pragma once

#include "ZeveDed/HUD/DialogPlayerHost.h"

namespace frontend {

class GameDialogPlayerHost : public DialogPlayerHost {
public:
    qlr::IWidgetManager* GetWidgets() const override;
    bool AreSubtitlesOn() const override;
    qlr::BaseWorld* GetCurrentWorld() const override;
    qlr::BaseWorld* GetStrategyWorld() const override;
    int NextDialogSerial() override { return ++m_serial; }
    qlr::RichTextWidget::TagTranslator* GetTagTranslator() const override;

private:
    int m_serial = 0;
};

} // namespace frontend
