#include "ZeveDed/GUI/FlexibleListboxRow.h"

#include <string>

#include "ZeveDed/Shell/UIManager.h"
#include "widgets/qlr_richtextwidget.h"
#include "widgets/qlr_widget.h"

FlexibleListboxRow::FlexibleListboxRow(qlr::Widget* rowRoot, const char* templateName)
    : root(rowRoot), rootSerial(rowRoot ? rowRoot->GetSerial() : 0)
{
    if (!root)
        return;
    const std::string prefix = templateName ? templateName : "";
    // A part of another kind than the row needs counts as missing.
    message = qlr::RichTextWidget::SafeCast(root->FindAnyWidget(qlr::CStr((prefix + "Message").c_str())));
    messageBack = root->FindAnyWidget(qlr::CStr((prefix + "MessageBack").c_str()));
    if (message)
        if (UIManager* ui = GetUIManager())
            message->SetTagTranslator(ui->GetRichTextTagTranslator());
}
