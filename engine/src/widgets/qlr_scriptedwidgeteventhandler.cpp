#include "widgets/qlr_scriptedwidgeteventhandler.h"

#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptvariable.h"
#include "widgets/qlr_scriptedwidgeteventhandlerclass.h"
#include "widgets/qlr_widget.h"

namespace qlr {

const char* const ScriptedWidgetEventHandler::s_MethodNames[NUM_CALLS] = {
    "OnEvent",      "OnClick",        "OnModalResult",     "OnDoubleClick",   "OnSelect",
    "OnFocus",      "OnFocusLost",    "OnMouseEnter",      "OnMouseLeave",    "OnMouseButtonDown",
    "OnMouseButtonUp", "OnKeyDown",   "OnKeyUp",           "OnKeyPress",      "OnChange",
};

int ScriptedWidgetEventHandler::MethodIndex(Operation op) const
{
    const Class* cls = GetClass();
    if (!cls)
        return -1;
    // The index belongs to the handler's own class: a class asked first
    // says nothing of another.
    if (const auto* handlerClass = dynamic_cast<const ScriptedWidgetEventHandlerClass*>(cls))
        return handlerClass->GetHandlerMethod(op);
    return cls->GetMethodIndex(s_MethodNames[op]);
}

template <class... A> bool ScriptedWidgetEventHandler::Call(Operation op, const WidgetEvent& event, A... args)
{
    const int index = MethodIndex(op);
    if (index < 0)
        return false;
    Instance* widget = event.m_pWidget;
    const Variable* result = CallMethod(static_cast<unsigned>(index), widget, args...);
    return result && result->value.GetInt() != 0;
}

bool ScriptedWidgetEventHandler::OnEvent(const WidgetEvent& event)
{
    const int index = MethodIndex(CALL_EVENT);
    if (index >= 0) {
        Instance* widget = event.m_pWidget;
        const Variable* result =
            CallMethod(static_cast<unsigned>(index), static_cast<int>(event.GetTypeID()), widget, 0, 0);
        if (result && result->value.GetInt() != 0)
            return true;
    }
    return WidgetEventHandler::OnEvent(event);
}

bool ScriptedWidgetEventHandler::OnClick(const WidgetEventClick& e)
{
    return Call(CALL_CLICK, e, e.m_iX, e.m_iY, e.m_iButton);
}

bool ScriptedWidgetEventHandler::OnModalResult(const WidgetEventModalResult& e)
{
    return Call(CALL_MODALRESULT, e, e.m_Words[0], e.m_Words[1], e.m_Words[2], e.m_Words[3]);
}

bool ScriptedWidgetEventHandler::OnDoubleClick(const WidgetEventMouseDoubleClick& e)
{
    return Call(CALL_DOUBLECLICK, e, e.m_iX, e.m_iY, e.m_iButton);
}

bool ScriptedWidgetEventHandler::OnSelect(const WidgetEventSelect& e)
{
    return Call(CALL_SELECT, e, e.m_iX, e.m_iY);
}

bool ScriptedWidgetEventHandler::OnFocus(const WidgetEventFocus& e)
{
    return Call(CALL_FOCUS, e, e.m_iX, e.m_iY);
}

bool ScriptedWidgetEventHandler::OnFocusLost(const WidgetEventFocusLost& e)
{
    return Call(CALL_FOCUSLOST, e, e.m_iX, e.m_iY);
}

bool ScriptedWidgetEventHandler::OnMouseEnter(const WidgetEventMouseEnter& e)
{
    return Call(CALL_MOUSEENTER, e, e.m_iX, e.m_iY);
}

bool ScriptedWidgetEventHandler::OnMouseLeave(const WidgetEventMouseLeave& e)
{
    return Call(CALL_MOUSELEAVE, e, e.m_iX, e.m_iY);
}

bool ScriptedWidgetEventHandler::OnMouseButtonDown(const WidgetEventMouseButtonDown& e)
{
    return Call(CALL_MOUSEBUTTONDOWN, e, e.m_iX, e.m_iY, e.m_iButton);
}

bool ScriptedWidgetEventHandler::OnMouseButtonUp(const WidgetEventMouseButtonUp& e)
{
    return Call(CALL_MOUSEBUTTONUP, e, e.m_iX, e.m_iY, e.m_iButton);
}

bool ScriptedWidgetEventHandler::OnKeyDown(const WidgetEventKeyDown& e)
{
    return Call(CALL_KEYDOWN, e, e.m_iX, e.m_iY);
}

bool ScriptedWidgetEventHandler::OnKeyUp(const WidgetEventKeyUp& e)
{
    return Call(CALL_KEYUP, e, e.m_iX, e.m_iY);
}

bool ScriptedWidgetEventHandler::OnKeyPress(const WidgetEventKeyPress& e)
{
    return Call(CALL_KEYPRESS, e, e.m_iX, e.m_iY);
}

bool ScriptedWidgetEventHandler::OnChange(const WidgetEventChange& e)
{
    return Call(CALL_CHANGE, e, e.m_iX, e.m_iY);
}

} // namespace qlr
