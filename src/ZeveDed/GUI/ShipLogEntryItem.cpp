#include "ZeveDed/GUI/ShipLogEntryItem.h"

#include "ZeveDed/Entities/MessageLogEntry.h"
#include "ZeveDed/GUI/ShipLogEntries.h"

const MessageLogEntry* ShipLogEntryItem::GetEntry() const
{
    return m_entries ? m_entries->GetShipLogEntry(m_entryIndex) : nullptr;
}

void ShipLogEntryItem::GetText(qlr::String& text) const
{
    const MessageLogEntry* entry = GetEntry();
    text = entry ? entry->GetText() : "";
}

const char* const* ShipLogEntryItem::GetParams(ParamScratch& scratch) const
{
    scratch.clear();
    const MessageLogEntry* entry = GetEntry();
    return entry ? entry->GetArgs() : nullptr;
}
