#include "widgets/qlr_widgeteventhandler.h"

#include "widgets/qlr_iwidgetmanager.h"

namespace qlr {

WidgetEventHandler::~WidgetEventHandler()
{
    if (m_bOnWidgets)
        IWidgetManager::ForgetHandler(this);
}

bool WidgetEventHandler::OnEvent(const WidgetEvent& event)
{
    switch (event.GetTypeID()) {
    case WidgetEventSelect::TYPE_ID:
        return OnSelect(static_cast<const WidgetEventSelect&>(event));
    case WidgetEventFocus::TYPE_ID:
        return OnFocus(static_cast<const WidgetEventFocus&>(event));
    case WidgetEventFocusLost::TYPE_ID:
        return OnFocusLost(static_cast<const WidgetEventFocusLost&>(event));
    case WidgetEventMouseEnter::TYPE_ID:
        return OnMouseEnter(static_cast<const WidgetEventMouseEnter&>(event));
    case WidgetEventMouseLeave::TYPE_ID:
        return OnMouseLeave(static_cast<const WidgetEventMouseLeave&>(event));
    case WidgetEventMouseMove::TYPE_ID:
        return OnMouseMove(static_cast<const WidgetEventMouseMove&>(event));
    case WidgetEventMouseButtonDown::TYPE_ID:
        return OnMouseButtonDown(static_cast<const WidgetEventMouseButtonDown&>(event));
    case WidgetEventMouseButtonUp::TYPE_ID:
        return OnMouseButtonUp(static_cast<const WidgetEventMouseButtonUp&>(event));
    case WidgetEventMouseWheel::TYPE_ID:
        return OnMouseWheel(static_cast<const WidgetEventMouseWheel&>(event));
    case WidgetEventMouseDoubleClick::TYPE_ID:
        return OnDoubleClick(static_cast<const WidgetEventMouseDoubleClick&>(event));
    case WidgetEventClick::TYPE_ID:
        return OnClick(static_cast<const WidgetEventClick&>(event));
    case WidgetEventKeyDown::TYPE_ID:
        return OnKeyDown(static_cast<const WidgetEventKeyDown&>(event));
    case WidgetEventKeyUp::TYPE_ID:
        return OnKeyUp(static_cast<const WidgetEventKeyUp&>(event));
    case WidgetEventKeyPress::TYPE_ID:
        return OnKeyPress(static_cast<const WidgetEventKeyPress&>(event));
    case WidgetEventChange::TYPE_ID:
        return OnChange(static_cast<const WidgetEventChange&>(event));
    case WidgetEventModalResult::TYPE_ID:
        return OnModalResult(static_cast<const WidgetEventModalResult&>(event));
    case WidgetEventController::TYPE_ID:
        return OnController(static_cast<const WidgetEventController&>(event));
    default:
        return false;
    }
}

} // namespace qlr
