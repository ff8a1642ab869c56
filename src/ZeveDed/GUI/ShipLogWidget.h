// The ship log: one row per entry of the game's ship log, newest first, each
// with its message and a stamp of mission time ("02: 05:07" for day 2 at
// 05:07). Entries logged in the same minute share one background shade and
// show the stamp once, on the topmost row of the block in view.
#pragma once
#include <cstdint>

#include "ZeveDed/GUI/FlexibleListboxWidget.h"

class ShipLogEntries;

class ShipLogWidget : public FlexibleListboxWidget {
    QLR_TYPE_INFO(ShipLogWidget, FlexibleListboxWidget, 275)
public:
    static constexpr qlr::uint ShadedText = 0xffd3f3ffu;
    static constexpr qlr::uint ShadedBack = 0xb33c4f59u;
    static constexpr qlr::uint PlainText = 0xbfffffffu;
    static constexpr qlr::uint PlainBack = 0xb3262f32u;

    ShipLogWidget() = default;
    ~ShipLogWidget() override;

    // The log the items index into (not owned; set before the first entry).
    void SetEntries(const ShipLogEntries* entries) { m_entries = entries; }
    const ShipLogEntries* GetEntries() const { return m_entries; }

    // Adds the log's entry at that index, at the top when atFront is set
    // and the list holds entries; runs the layout pass. The answer is the
    // item's index, or -1 when the log has no such entry.
    int AddEntry(uint32_t entryIndex, bool atFront);

    FlexibleListboxRow* CreateRow() override;
    void UpdateRowColours() override;

private:
    const ShipLogEntries* m_entries = nullptr;
};
