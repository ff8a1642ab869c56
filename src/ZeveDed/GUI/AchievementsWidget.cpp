#include "ZeveDed/GUI/AchievementsWidget.h"

#include "ZeveDed/GUI/AchievementEntryItem.h"
#include "ZeveDed/GUI/AchievementsRow.h"
#include "ZeveDed/Shell/VHAchievements.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_richtextwidget.h"

AchievementsWidget::~AchievementsWidget() = default;

FlexibleListboxRow* AchievementsWidget::CreateRow()
{
    qlr::Widget* root = CreateRowWidgets();
    if (!root)
        return nullptr;
    auto* row = new AchievementsRow(root, GetTemplateName());
    CheckRowParts(*row);
    if (!row->icon)
        NoteMissingPart("Icon");
    return row;
}

qlr::uint AchievementsWidget::AddAchievement(const AchievementState* achievement, bool atFront)
{
    auto* item = new AchievementEntryItem(achievement);
    const qlr::uint index = atFront && !IsEmpty() ? InsertItem(item, 0) : AddItem(item);
    UpdateLayout();
    return index;
}

void AchievementsWidget::UpdateRowColours()
{
    for (qlr::uint r = 0; r < GetRowCount(); ++r) {
        auto* row = static_cast<AchievementsRow*>(GetRow(r));
        if (!row->root->IsVisible())
            break;
        const auto* item = static_cast<const AchievementEntryItem*>(GetItem(static_cast<qlr::uint>(row->itemIndex)));
        const AchievementState* achievement = item ? item->GetAchievement() : nullptr;
        if (!achievement)
            continue;
        if (row->icon)
            row->icon->LoadImageFile(0, qlr::CStr(achievement->definition.icon.c_str()), false);
        const qlr::uint colour = achievement->achieved ? EarnedColour : UnearnedColour;
        for (qlr::Widget* part : {static_cast<qlr::Widget*>(row->message), row->messageBack,
                                  static_cast<qlr::Widget*>(row->icon), row->iconBack})
            if (part)
                part->SetColor(colour);
    }
}
