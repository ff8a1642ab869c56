// What the dialog player asks of the game: the widget manager its
// subtitles live in, whether the "subtitles" setting is on, a speaker's
// name and the speaker of a name (in the game's current world or in its
// strategy world), whether an entity lives in the strategy world, the
// game's next dialog serial, the tag translator of the render-view
// subtitle's rich text, and the lip-sync player of a speaker that is a
// character (none for any other entity).
#pragma once

#include <string>

#include "widgets/qlr_richtextwidget.h"

namespace qlr {
class Entity;
class IWidgetManager;
} // namespace qlr

namespace game {
class LipsyncPlayer;
}

class DialogPlayerHost {
public:
    virtual ~DialogPlayerHost() = default;
    virtual qlr::IWidgetManager* GetWidgets() const = 0;
    virtual bool AreSubtitlesOn() const = 0;
    // Empty for an entity without a name.
    virtual std::string GetEntityName(const qlr::Entity* entity) const = 0;
    // None for an empty name or a missing world.
    virtual qlr::Entity* FindEntity(const std::string& name, bool inStrategyWorld) const = 0;
    virtual bool IsInStrategyWorld(const qlr::Entity* entity) const = 0;
    // Each call counts on and answers the new serial.
    virtual int NextDialogSerial() = 0;
    virtual qlr::RichTextWidget::TagTranslator* GetTagTranslator() const = 0;
    virtual game::LipsyncPlayer* GetSpeech(qlr::Entity* speaker) const = 0;
};
