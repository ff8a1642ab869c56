#include "ZeveDed/GUI/ShipLogWidget.h"

#include <algorithm>
#include <cstdio>

#include "ZeveDed/Entities/MessageLogEntry.h"
#include "ZeveDed/GUI/ShipLogEntries.h"
#include "ZeveDed/GUI/ShipLogEntryItem.h"
#include "ZeveDed/GUI/ShipLogRow.h"
#include "widgets/qlr_richtextwidget.h"
#include "widgets/qlr_textwidget.h"

namespace {

// Day, hour and minute of mission time.
struct ShipLogStamp {
    int day = 255, hour = 255, minute = 255;
    bool operator==(const ShipLogStamp&) const = default;
};

ShipLogStamp ShipLogStampOf(const MessageLogEntry& entry)
{
    return ShipLogStamp{entry.GetTime(0), entry.GetTime(1), entry.GetTime(2)};
}

} // namespace

ShipLogWidget::~ShipLogWidget() = default;

FlexibleListboxRow* ShipLogWidget::CreateRow()
{
    qlr::Widget* root = CreateRowWidgets();
    if (!root)
        return nullptr;
    auto* row = new ShipLogRow(root, GetTemplateName());
    CheckRowParts(*row);
    if (!row->time)
        NoteMissingPart("Time");
    if (!row->timeBack)
        NoteMissingPart("TimeBack");
    return row;
}

int ShipLogWidget::AddEntry(uint32_t entryIndex, bool atFront)
{
    const MessageLogEntry* entry = m_entries ? m_entries->GetShipLogEntry(entryIndex) : nullptr;
    if (!entry)
        return -1;
    bool shaded = true;
    if (!IsEmpty()) {
        const auto* top = static_cast<const ShipLogEntryItem*>(GetItem(0));
        const MessageLogEntry* topEntry = top->GetEntry();
        shaded = top->IsShaded();
        if (!topEntry || !(ShipLogStampOf(*topEntry) == ShipLogStampOf(*entry)))
            shaded = !shaded;
    }
    const qlr::uint lines = std::min<qlr::uint>(MeasureLineCount(entry->GetText(), entry->GetArgs()), 255u);
    auto* item = new ShipLogEntryItem(m_entries, entryIndex, shaded, static_cast<uint8_t>(lines));
    const qlr::uint index = atFront && !IsEmpty() ? InsertItem(item, 0) : AddItem(item);
    UpdateLayout();
    return static_cast<int>(index);
}

void ShipLogWidget::UpdateRowColours()
{
    ShipLogStamp previous;
    for (qlr::uint r = 0; r < GetRowCount(); ++r) {
        auto* row = static_cast<ShipLogRow*>(GetRow(r));
        if (!row->root->IsVisible())
            break;
        const auto* item = static_cast<const ShipLogEntryItem*>(GetItem(static_cast<qlr::uint>(row->itemIndex)));
        const MessageLogEntry* entry = item ? item->GetEntry() : nullptr;
        if (!entry)
            continue;
        const bool shaded = item->IsShaded();
        const qlr::uint text = shaded ? ShadedText : PlainText;
        const qlr::uint back = shaded ? ShadedBack : PlainBack;
        if (row->message)
            row->message->SetTextColor(text);
        if (row->time)
            row->time->SetColor(text);
        if (row->messageBack)
            row->messageBack->SetColor(back);
        if (row->timeBack)
            row->timeBack->SetColor(back);
        const ShipLogStamp stamp = ShipLogStampOf(*entry);
        // The stamp's holder, or the stamp itself where it sits on the row
        // directly: hiding the row's root would hide the whole entry.
        qlr::Widget* holder = row->time ? row->time->GetParent() : nullptr;
        if (holder == row->root)
            holder = row->time;
        if (holder) {
            // The stamp shows once per block of the same minute.
            if (stamp == previous) {
                holder->Show(false);
            } else {
                char shown[32];
                std::snprintf(shown, sizeof shown, "%02d: %02d:%02d", stamp.day, stamp.hour, stamp.minute);
                row->time->SetTextEx(shown, nullptr);
                holder->Show(true);
            }
        }
        previous = stamp;
    }
}
