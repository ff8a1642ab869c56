#include "ZeveDed/Shell/CreditsTextLine.h"

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"

qlr::Widget* CreditsTextLine::CreateWidget(qlr::IWidgetManager* widgets, qlr::Widget* parent, int screenWidth)
{
    const qlr::Rect2D rect{0.0f, 0.0f, static_cast<float>(GetWidth(screenWidth)), static_cast<float>(m_height)};
    qlr::Widget* widget = widgets->CreateWidget(qlr::WIDGETTYPE_TEXTWIDGET, parent, rect, 0x24000du, m_colour, 0);
    if (auto* text = qlr::TextWidget::SafeCast(widget)) {
        text->SetFont(m_font);
        text->SetText(m_text.c_str());
    }
    m_widget = widget;
    return widget;
}
