// What the dialog player asks of the game: the widget manager its
// subtitles live in, whether the "subtitles" setting is on, the worlds a
// speaker is looked up in (the current world and the strategy world), the
// game's next dialog serial, and the tag translator of the render-view
// subtitle's rich text.
#pragma once

#include "widgets/qlr_richtextwidget.h"

namespace qlr {
class BaseWorld;
class IWidgetManager;
} // namespace qlr

class DialogPlayerHost {
public:
    virtual ~DialogPlayerHost() = default;
    virtual qlr::IWidgetManager* GetWidgets() const = 0;
    virtual bool AreSubtitlesOn() const = 0;
    virtual qlr::BaseWorld* GetCurrentWorld() const = 0;
    virtual qlr::BaseWorld* GetStrategyWorld() const = 0;
    // Each call counts on and answers the new serial.
    virtual int NextDialogSerial() = 0;
    virtual qlr::RichTextWidget::TagTranslator* GetTagTranslator() const = 0;
};
