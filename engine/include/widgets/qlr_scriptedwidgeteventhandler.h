// The widget event handler that scripts write: the native part of the
// script class "ScriptedWidgetEventHandler". Each event calls the script
// method of the operation's name; a class that does not define it does not
// handle the event.
#pragma once
#include "script/qlr_instance.h"
#include "widgets/qlr_widgeteventhandler.h"

namespace qlr {

class QLR_API ScriptedWidgetEventHandler : public Instance, public WidgetEventHandler {
public:
    QLR_MEMORY_OPERATORS

    // The script methods the handler calls, by operation.
    enum Operation : uint {
        CALL_EVENT,
        CALL_CLICK,
        CALL_MODALRESULT,
        CALL_DOUBLECLICK,
        CALL_SELECT,
        CALL_FOCUS,
        CALL_FOCUSLOST,
        CALL_MOUSEENTER,
        CALL_MOUSELEAVE,
        CALL_MOUSEBUTTONDOWN,
        CALL_MOUSEBUTTONUP,
        CALL_KEYDOWN,
        CALL_KEYUP,
        CALL_KEYPRESS,
        CALL_CHANGE,
        NUM_CALLS,
    };
    static const char* const s_MethodNames[NUM_CALLS];

    explicit ScriptedWidgetEventHandler(const Class* cls) : Instance(cls) {}
    ScriptedWidgetEventHandler(const ScriptedWidgetEventHandler&) = default;
    ScriptedWidgetEventHandler& operator=(const ScriptedWidgetEventHandler&) = default;
    ~ScriptedWidgetEventHandler() override = default;

    // "OnEvent" first; when it does not answer, the operation of the type.
    bool OnEvent(const WidgetEvent& event) override;
    bool OnClick(const WidgetEventClick& e) override;
    bool OnModalResult(const WidgetEventModalResult& e) override;
    bool OnDoubleClick(const WidgetEventMouseDoubleClick& e) override;
    bool OnSelect(const WidgetEventSelect& e) override;
    bool OnFocus(const WidgetEventFocus& e) override;
    bool OnFocusLost(const WidgetEventFocusLost& e) override;
    bool OnMouseEnter(const WidgetEventMouseEnter& e) override;
    bool OnMouseLeave(const WidgetEventMouseLeave& e) override;
    bool OnMouseMove(const WidgetEventMouseMove&) override { return false; }
    bool OnMouseButtonDown(const WidgetEventMouseButtonDown& e) override;
    bool OnMouseButtonUp(const WidgetEventMouseButtonUp& e) override;
    bool OnKeyDown(const WidgetEventKeyDown& e) override;
    bool OnKeyUp(const WidgetEventKeyUp& e) override;
    bool OnKeyPress(const WidgetEventKeyPress& e) override;
    bool OnChange(const WidgetEventChange& e) override;

private:
    // The method's index in the handler's own script class; -1 when the
    // class (and its bases) lack it.
    int MethodIndex(Operation op) const;
    // Calls the method with the widget first; true when it answers non-zero.
    template <class... A> bool Call(Operation op, const WidgetEvent& event, A... args);
};

} // namespace qlr
