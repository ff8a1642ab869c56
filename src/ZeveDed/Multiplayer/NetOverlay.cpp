#include "ZeveDed/Multiplayer/NetOverlay.h"

#include "math/qlr_rect2d.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widgetalignment.h"

namespace {

constexpr float LineLeft = 8.0f;
constexpr float LineTop = 8.0f;
constexpr float LineWidth = 480.0f;
constexpr float LineHeight = 20.0f;
constexpr unsigned Visible = 1;
constexpr unsigned White = 0xffffffffu;

qlr::IWidgetManager* Widgets()
{
    return dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
}

} // namespace

NetOverlay::~NetOverlay()
{
    for (unsigned i = 0; i < Lines; ++i)
        if (qlr::TextWidget* line = GetWidget(i))
            line->DestroyWithChildren();
}

qlr::TextWidget* NetOverlay::GetWidget(unsigned line) const
{
    // A widget that went with its manager (or one the manager no longer
    // holds) is not touched.
    const qlr::IWidgetManager* widgets = Widgets();
    return line < Lines ? static_cast<qlr::TextWidget*>(m_lines[line].Get(widgets)) : nullptr;
}

void NetOverlay::SetText(unsigned line, const char* text)
{
    if (line >= Lines)
        return;
    m_texts[line] = text ? text : "";
    qlr::TextWidget* widget = GetWidget(line);
    qlr::IWidgetManager* widgets = Widgets();
    if (!widget && widgets) {
        const float top = LineTop + LineHeight * float(line);
        widget = qlr::TextWidget::SafeCast(widgets->CreateWidget(qlr::WIDGETTYPE_TEXTWIDGET, nullptr,
                                                                 qlr::Rect2D{LineLeft, top, LineWidth, LineHeight},
                                                                 Visible, White, 0));
        m_lines[line] = widget;
    }
    if (widget)
        widget->SetText(m_texts[line].c_str());
}
