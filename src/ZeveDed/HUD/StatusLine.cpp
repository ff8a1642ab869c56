#include "ZeveDed/HUD/StatusLine.h"

#include "ZeveDed/HUD/HudImage.h"

#include <string>

#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_uiwidget.h"
#include "widgets/qlr_widget.h"

StatusLine::StatusLine(qlr::IWidgetManager* widgets, qlr::Widget* line) : m_widgets(widgets), m_line(line)
{
    if (!m_line)
        return;
    const char* own = m_line->_GetName();
    const std::string name = own ? own : "";
    auto child = [&](const char* suffix) { return m_line->FindAnyWidget(qlr::CStr((name + suffix).c_str())); };
    m_text = qlr::TextWidget::SafeCast(child("Text"));
    m_bar = qlr::SimpleProgressBarWidget::SafeCast(child("Bar"));
    m_icon = qlr::ImageWidget::SafeCast(child("Icon"));
    if (m_bar)
        m_bar->SetMinMax(0.0f, 1.0f);
}

StatusLine::~StatusLine()
{
    if (!m_line)
        return;
    if (qlr::Widget* parent = m_line->GetParent())
        parent->RemoveChild(m_line);
    else if (m_widgets)
        m_widgets->RemoveChild(m_line);
    m_line->DestroyWithChildren();
}

void StatusLine::SetText(const char* text, int cacheA, int cacheB)
{
    if (!m_text)
        return;
    m_text->SetTextEx(text ? text : "", nullptr);
    m_cacheA = cacheA;
    m_cacheB = cacheB;
}

void StatusLine::SetProgress(float value)
{
    if (m_bar)
        m_bar->SetCurrent(value);
}

void StatusLine::SetIcon(const char* image)
{
    if (!m_icon)
        return;
    if (!image || !*image || !LoadHudImage(m_icon, 0, image))
        LoadHudImage(m_icon, 0, FAILED_ICON);
}

void StatusLine::SetStyle(qlr::WidgetStyle* style)
{
    if (!style)
        return;
    if (auto* widget = qlr::UIWidget::SafeCast(m_line))
        widget->SetStyle(style);
}

void StatusLine::SetColour(unsigned argb)
{
    if (m_line)
        m_line->SetColor(argb);
}
