#include "ZeveDed/Shell/CreditsImageLine.h"

#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"

qlr::Widget* CreditsImageLine::CreateWidget(qlr::IWidgetManager* widgets, qlr::Widget* parent, int screenWidth)
{
    const qlr::Rect2D rect{0.0f, 0.0f, static_cast<float>(GetWidth(screenWidth)), static_cast<float>(m_height)};
    qlr::Widget* widget =
        widgets->CreateWidget(qlr::WIDGETTYPE_IMAGEWIDGET, parent, rect, 0x54000du, 0xffffffffu, 0);
    if (auto* image = qlr::ImageWidget::SafeCast(widget))
        image->LoadImageFile(0, qlr::CStr(m_file.c_str()), true);
    m_widget = widget;
    return widget;
}
