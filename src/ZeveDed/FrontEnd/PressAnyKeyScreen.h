// The press-any-key screen (handler 23) that the UI manager shows over the
// credits once they may be left: its layout "gui/layouts/press_any_key.layout"
// with the text widget "AnyKeyToContinueText", loaded and shown as it is
// made. A layout that does not load leaves the screen without widgets. The
// screen made last is the program's press-any-key screen until it goes.
#pragma once

#include "ZeveDed/Shell/ScreenHandler.h"
#include "ZeveDed/StrategyMap/PulseTimer.h"

namespace qlr {
class IWidgetManager;
class Widget;
} // namespace qlr

class PressAnyKeyScreen : public ScreenHandler {
public:
    static constexpr int HandlerId = 23;
    static constexpr const char* Layout = "gui/layouts/press_any_key.layout";

    explicit PressAnyKeyScreen(qlr::IWidgetManager* widgets);
    ~PressAnyKeyScreen() override;
    PressAnyKeyScreen(const PressAnyKeyScreen&) = delete;
    PressAnyKeyScreen& operator=(const PressAnyKeyScreen&) = delete;

    bool IsBuilt() const override { return true; }
    qlr::Widget* GetText() const { return m_text; }
    const PulseTimer& GetPulse() const { return m_pulse; }

    // The program's press-any-key screen, or null.
    static PressAnyKeyScreen* GetCurrent();

private:
    qlr::IWidgetManager* m_widgets;
    qlr::Widget* m_text = nullptr;
    PulseTimer m_pulse;
};
