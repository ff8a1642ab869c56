#include "ZeveDed/Shell/HUDWidgetEventHandler.h"

#include "ZeveDed/Shell/UIManager.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetevent.h"

bool HUDWidgetEventHandler::OnEvent(const qlr::WidgetEvent& event)
{
    if (qlr::WidgetEventHandler* script = ScriptHandler()) {
        if (script->OnEvent(event))
            return true;
    }
    return qlr::WidgetEventHandler::OnEvent(event);
}

bool HUDWidgetEventHandler::OnClick(const qlr::WidgetEventClick& event)
{
    const qlr::ButtonWidget* button = qlr::ButtonWidget::SafeCast(event.m_pWidget);
    UIManager* ui = GetUIManager();
    if (button && button->GetName() == qlr::CStr("ButtonClose1") && ui && ui->IsMenuShown() &&
        !ui->IsMainMenuOpen()) {
        ui->CloseShownMenu();
        return true;
    }
    return qlr::WidgetEventHandler::OnClick(event);
}

void HUDWidgetEventHandler::Show(bool visible)
{
    if (visible)
        m_flags |= FLAG_VISIBLE;
    else
        m_flags &= static_cast<std::uint8_t>(~FLAG_VISIBLE);
}

qlr::Rect2D HUDWidgetEventHandler::GetScreenRect() const
{
    return m_root ? m_root->GetPhysicalRect() : qlr::Rect2D();
}
