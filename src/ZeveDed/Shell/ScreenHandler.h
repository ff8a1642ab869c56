// The base of every screen the UI manager holds: a widget event handler
// bound to a root widget, with the screen's kind number, a visible state
// bit, the fade-in elements that slide in as the screen shows, and a count
// of frames before the fades run. Each widget event is offered first to the
// script's widget event handler the UI manager keeps (the screen asks it
// through ScriptHandler), then dispatched by type.
#pragma once

#include <vector>

#include "widgets/qlr_widgeteventhandler.h"

namespace qlr {
class Widget;
}

class ScreenHandler : public qlr::WidgetEventHandler {
public:
    // A widget whose alpha grows from its start value at its speed (units
    // a second, scaled by four).
    struct FadeElement {
        qlr::Widget* widget = nullptr;
        float value = 0.0f;
        float speed = 1.0f;
    };

    explicit ScreenHandler(int kind) : m_kind(kind) {}
    ~ScreenHandler() override = default;

    bool OnEvent(const qlr::WidgetEvent& event) override;

    int GetKind() const { return m_kind; }
    qlr::Widget* GetRoot() const { return m_root; }
    // The state bit; the root widget follows in SetVisible.
    bool IsVisibleState() const { return m_visibleState; }
    virtual bool IsBuilt() const { return m_root != nullptr; }
    virtual void SetVisible(bool visible);
    // Frame count and fades.
    virtual void Update(float timeSlice);
    virtual void Reset() {}

    void ClearFades() { m_fades.clear(); }
    void AddFade(qlr::Widget* widget, float start, float speed);
    // Advances every fade element by the time and writes its alpha.
    void AdvanceFades(float timeSlice);
    const std::vector<FadeElement>& GetFades() const { return m_fades; }
    int GetFramesBeforeFades() const { return m_framesBeforeFades; }

protected:
    // Logs the screen (its root's name) as it comes up.
    void NoteShown() const;
    // The script's widget event handler, offered each event first; none
    // by default.
    virtual qlr::WidgetEventHandler* ScriptHandler() const { return nullptr; }

    int m_kind;
    qlr::Widget* m_root = nullptr;
    bool m_visibleState = false;
    std::vector<FadeElement> m_fades;
    int m_framesBeforeFades = 0;
};
