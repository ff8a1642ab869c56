// A receiver of widget events: OnEvent dispatches a record by its type
// number to the operation for that kind; each answers true when it handled
// the event. The base operations handle nothing.
#pragma once
#include "widgets/qlr_widgetevent.h"

namespace qlr {

class QLR_API WidgetEventHandler {
public:
    QLR_MEMORY_OPERATORS
    WidgetEventHandler() = default;
    // A copy is on no widget.
    WidgetEventHandler(const WidgetEventHandler&) {}
    WidgetEventHandler& operator=(const WidgetEventHandler&) { return *this; }
    // A handler that has been set on a widget is taken off every widget
    // that still holds it, however it goes.
    virtual ~WidgetEventHandler();

    virtual bool OnEvent(const WidgetEvent& event);
    virtual bool OnClick(const WidgetEventClick&) { return false; }
    virtual bool OnModalResult(const WidgetEventModalResult&) { return false; }
    virtual bool OnDoubleClick(const WidgetEventMouseDoubleClick&) { return false; }
    virtual bool OnSelect(const WidgetEventSelect&) { return false; }
    virtual bool OnFocus(const WidgetEventFocus&) { return false; }
    virtual bool OnFocusLost(const WidgetEventFocusLost&) { return false; }
    virtual bool OnMouseEnter(const WidgetEventMouseEnter&) { return false; }
    virtual bool OnMouseLeave(const WidgetEventMouseLeave&) { return false; }
    virtual bool OnMouseMove(const WidgetEventMouseMove&) { return false; }
    virtual bool OnMouseButtonDown(const WidgetEventMouseButtonDown&) { return false; }
    virtual bool OnMouseButtonUp(const WidgetEventMouseButtonUp&) { return false; }
    virtual bool OnMouseWheel(const WidgetEventMouseWheel&) { return false; }
    virtual bool OnKeyDown(const WidgetEventKeyDown&) { return false; }
    virtual bool OnKeyUp(const WidgetEventKeyUp&) { return false; }
    virtual bool OnKeyPress(const WidgetEventKeyPress&) { return false; }
    virtual bool OnChange(const WidgetEventChange&) { return false; }
    virtual bool OnController(const WidgetEventController&) { return false; }
    // Around the drawing of a widget whose outside handler this is.
    virtual void BeforeRender(Widget*) {}
    virtual void AfterRender(Widget*) {}

private:
    friend class Widget;
    bool m_bOnWidgets = false; // set on a widget at least once
};

} // namespace qlr
