#include "ZeveDed/FrontEnd/CampaignMenuText.h"

#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_textwidget.h"

void SetMenuText(qlr::Widget* widget, const char* text)
{
    if (auto* button = qlr::ButtonWidget::SafeCast(widget))
        button->SetText(qlr::CStr(text));
    else if (auto* label = qlr::TextWidget::SafeCast(widget))
        label->SetText(text);
}
