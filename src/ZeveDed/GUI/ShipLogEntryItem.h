// One row of the ship log: the index of its entry in the game's ship log,
// the entry's background shade and its measured line count.
#pragma once
#include <cstdint>

#include "ZeveDed/GUI/FlexibleListboxItem.h"

class ShipLogEntries;
class MessageLogEntry;

class ShipLogEntryItem : public FlexibleListboxItem {
public:
    ShipLogEntryItem(const ShipLogEntries* entries, uint32_t entryIndex, bool shaded, uint8_t lineCount)
        : FlexibleListboxItem(lineCount), m_entries(entries), m_entryIndex(entryIndex), m_shaded(shaded)
    {
    }

    // The entry's text; empty when the entry is gone.
    void GetText(qlr::String& text) const override;
    // Empties scratch and answers the entry's own parameters.
    const char* const* GetParams(ParamScratch& scratch) const override;

    const MessageLogEntry* GetEntry() const;
    uint32_t GetEntryIndex() const { return m_entryIndex; }
    bool IsShaded() const { return m_shaded; }

private:
    const ShipLogEntries* m_entries;
    uint32_t m_entryIndex;
    bool m_shaded;
};
