// The ship log: newest entries on top, one background shade per minute of
// mission time and its stamp once per block (always on the topmost row in
// view), templates whose stamp parts are gone or of another kind, the cost
// of a wheel step on a log of 10,000 entries, and the session's messages
// reaching it through the statistics screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ZeveDed/Entities/MessageLogEntry.h"
#include "ZeveDed/GUI/ShipLogEntries.h"
#include "ZeveDed/GUI/ShipLogRow.h"
#include "ZeveDed/GUI/ShipLogEntryItem.h"
#include "ZeveDed/GUI/ShipLogWidget.h"
#include "ZeveDed/Interface/StatisticsScreen.h"
#include "ZeveDed/Session/CGame.h"
#include "list_widget_fixture.h"
#include "support/log_capture.h"
#include "widgets/qlr_richtextwidget.h"
#include "widgets/qlr_textwidget.h"

namespace shiplogtest {

using namespace listwidgets;

namespace {

class Log : public ShipLogEntries {
public:
    const MessageLogEntry* GetShipLogEntry(uint32_t index) const override
    {
        return index < entries.size() ? &entries[index] : nullptr;
    }
    uint32_t GetShipLogSerial() const override { return 0; }
    uint32_t Add(int day, int hour, int minute, const char* text = "Contact")
    {
        entries.emplace_back(uint8_t(day), uint8_t(hour), uint8_t(minute), text, nullptr, uint8_t(0));
        return uint32_t(entries.size() - 1);
    }
    std::vector<MessageLogEntry> entries;
};

inline std::string ShipLogRowTemplate(const std::string& time = "TextWidget", bool timeBack = true)
{
    const std::string stamp = "<widget class=\"" + time +
                              "\" name=\"ShipLogItemTime\"><property name=\"size\" value=\"60 10\"/>"
                              "<property name=\"font\" value=\"ui/text\"/></widget>";
    return RowTemplate("ShipLogItem", timeBack ? Part("Widget", "ShipLogItemTimeBack", stamp) : stamp);
}

struct ShipLog : ListFixture {
    void SetUp() override
    {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        static InstanceFactory<ShipLogWidget> factory("ShipLogWidget");
        manager->GetFactories().Register(factory);
        entries.entries.reserve(10000);
    }
    ShipLogWidget* List(float height, const std::string& row = ShipLogRowTemplate())
    {
        auto* list = MakeList<ShipLogWidget>("ShipLogWidget", height);
        list->SetEntries(&entries);
        SetTemplates(list, row, "ShipLogItem");
        return list;
    }
    // Per shown row: "S" or "-" for the shade, then the stamp or "." when
    // hidden.
    static std::string Shown(ShipLogWidget* list)
    {
        std::string out;
        for (uint r = 0; r < list->GetRowCount(); ++r) {
            auto* row = static_cast<ShipLogRow*>(list->GetRow(r));
            if (!row->root->IsVisible())
                break;
            const bool shaded = row->messageBack->GetColor() == ShipLogWidget::ShadedBack;
            EXPECT_EQ(row->timeBack->GetColor(), row->messageBack->GetColor());
            EXPECT_EQ(row->time->GetColor(), shaded ? ShipLogWidget::ShadedText : ShipLogWidget::PlainText);
            EXPECT_EQ(row->message->GetTextSegment(0)->colour & 0xFFFFFFu,
                      (shaded ? ShipLogWidget::ShadedText : ShipLogWidget::PlainText) & 0xFFFFFFu);
            out += shaded ? "S " : "- ";
            out += row->timeBack->IsVisible() ? texttest::Narrow(row->time->GetText()) : std::string(".");
            out += "|";
        }
        return out;
    }
    Log entries;
};

} // namespace

// Entries logged at the front: the first is shaded, one of the same minute
// keeps the shade and shows no stamp of its own, a new minute (or day)
// turns the shade.
TEST_F(ShipLog, EachMinuteIsOneBlockWithOneShadeAndOneStamp)
{
    ShipLogWidget* list = List(300);
    const struct {
        int day, hour, minute;
        const char* shown;
    } steps[] = {
        {1, 5, 7, "S 01: 05:07|"},
        {1, 5, 7, "S 01: 05:07|S .|"},
        {1, 5, 7, "S 01: 05:07|S .|S .|"},
        {1, 5, 8, "- 01: 05:08|S 01: 05:07|S .|S .|"},
        {2, 5, 7, "S 02: 05:07|- 01: 05:08|S 01: 05:07|S .|S .|"},
        {2, 5, 7, "S 02: 05:07|S .|- 01: 05:08|S 01: 05:07|S .|S .|"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(list->AddEntry(entries.Add(s.day, s.hour, s.minute), true), 0);
        EXPECT_EQ(Shown(list), s.shown) << s.day << " " << s.hour << ":" << s.minute;
    }
    EXPECT_EQ(list->AddEntry(99, true), -1) << "no such entry";
    EXPECT_EQ(list->GetNumItems(), 6u);
}

// Scrolled into a block, the topmost row in view shows the block's stamp
// though the row above it has the same minute.
TEST_F(ShipLog, TheTopmostRowInViewAlwaysShowsItsStamp)
{
    ShipLogWidget* list = List(40);
    for (int i = 0; i < 3; ++i)
        list->AddEntry(entries.Add(3, 12, 30), true);
    for (int i = 0; i < 3; ++i)
        list->AddEntry(entries.Add(3, 12, 31), true);
    EXPECT_EQ(Shown(list), "- 03: 12:31|- .|");
    list->SetPosition(1);
    EXPECT_EQ(Shown(list), "- 03: 12:31|- .|");
    list->SetPosition(2);
    EXPECT_EQ(Shown(list), "- 03: 12:31|S 03: 12:30|");
    list->SetPosition(4);
    EXPECT_EQ(Shown(list), "S 03: 12:30|S .|");
    // A long entry wraps: its row grows by its lines.
    list->AddEntry(entries.Add(3, 12, 32, "A long entry of the log that wraps"), true);
    list->SetPosition(0);
    EXPECT_EQ(Rows(list), "0@0:30 ") << "two lines of 180 pixels";
}

// Templates whose stamp is of another kind or whose stamp's background or
// message background is gone: rows still come, the parts missing are
// skipped (one line each), and no colour or stamp is written through them.
TEST_F(ShipLog, TemplatesWithoutTheStampPartsStillListTheEntries)
{
    const struct {
        const char* name;
        std::string row;
        std::vector<const char*> missing;
    } cases[] = {
        {"stamp retyped", ShipLogRowTemplate("ImageWidget"), {"ShipLogItemTime"}},
        {"stamp unwrapped", ShipLogRowTemplate("TextWidget", false), {"ShipLogItemTimeBack"}},
        {"no message background",
         "<widget class=\"Widget\" name=\"ShipLogItem\"><property name=\"size\" value=\"200 30\"/>"
         "<widget class=\"RichTextWidget\" name=\"ShipLogItemMessage\"><property name=\"position\" value=\"4 4\"/>"
         "<property name=\"size\" value=\"180 20\"/><property name=\"font\" value=\"ui/text\"/></widget></widget>",
         {"ShipLogItemMessageBack", "ShipLogItemTime", "ShipLogItemTimeBack"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        ShipLogWidget* list = List(100, c.row);
        for (int i = 0; i < 8; ++i)
            list->AddEntry(entries.Add(1, 0, i / 3), true);
        list->SetPosition(3);
        EXPECT_EQ(Rows(list), "3@0:20 4@20:20 5@40:20 6@60:20 7@80:20 ") << c.name;
        for (const char* part : c.missing) {
            int told = 0;
            for (const std::string& line : log.lines)
                told += line.find(std::string("'") + part + "'") != std::string::npos;
            EXPECT_EQ(told, 1) << c.name << ": " << part;
        }
        list->DestroyWithChildren();
    }
}

// On a log of 10,000 entries a wheel step lays out the rows in view and
// measures the items around them: what it does is counted against the rows
// shown, never against the length of the log.
TEST_F(ShipLog, AWheelStepOnALongLogWorksOnTheRowsInViewOnly)
{
    ShipLogWidget* list = List(100);
    for (int i = 0; i < 10000; ++i)
        list->AddEntry(entries.Add(1 + i / 1440, (i / 60) % 24, i % 60), true);
    ASSERT_EQ(list->GetNumItems(), 10000u);
    const uint shown = 5;
    list->SetPosition(5000);
    list->SetSelected(5000, 0);
    ASSERT_EQ(Rows(list), "5000@0:20 5001@20:20 5002@40:20 5003@60:20 5004@80:20 ");

    uint64_t mostHeights = 0, mostPlaced = 0, measured = 0;
    double slowest = 0.0;
    for (int step = 0; step < 20; ++step) {
        const FlexibleListboxWidget::LayoutCounts before = list->GetLayoutCounts();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Wheel(list, step < 10 ? -1 : 1));
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        const FlexibleListboxWidget::LayoutCounts& after = list->GetLayoutCounts();
        mostHeights = std::max(mostHeights, after.heights - before.heights);
        mostPlaced = std::max(mostPlaced, after.rowsPlaced - before.rowsPlaced);
        measured += after.textsMeasured - before.textsMeasured;
    }
    EXPECT_EQ(list->GetSelectedRow(), 5000);
    EXPECT_LE(mostPlaced, uint64_t(shown)) << "one layout pass of the rows in view";
    EXPECT_LE(mostHeights, uint64_t(8 * shown + 8)) << "heights of the rows around the view only";
    EXPECT_EQ(measured, 0u) << "no text is measured again";
    // The figure, for reading; nothing depends on it.
    std::printf("wheel step on a log of 10000 entries: slowest of 20 %.1f us\n", slowest);
}

// The session's messages reach the statistics screen's ship log: what was
// logged before the screen opened is listed as it opens, what is logged
// after joins the top as the screen catches up; hints go to the hint list,
// messages shown only (category -1) to none; the stamps are the campaign
// time's; a log emptied under the screen is listed again from its start.
TEST_F(ShipLog, TheSessionsMessagesReachTheStatisticsScreensShipLog)
{
    CGame game;
    const SessionMessageLog& log = game.GetMessageLog();
    // Day 1 at 05:07 (hours of 24).
    game.AdvanceClocks((24 + 5) * 3600.0f + 7 * 60.0f, 1.0f, 1.0f);
    game.AddMessage("#msg_radio %s", 2, 0, "Medusa", nullptr, nullptr, nullptr);
    game.AddLogEntry("#hint_dock", {}, 8);

    ShipLogWidget* list = MakeList<ShipLogWidget>("ShipLogWidget", 300);
    SetTemplates(list, ShipLogRowTemplate(), "ShipLogItem");
    StatisticsScreen lists;
    lists.AttachShipLog(list, log, log.GetCount());
    EXPECT_EQ(list->GetEntries(), &log);
    EXPECT_EQ(Shown(list), "S 01: 05:07|");
    EXPECT_EQ(lists.GetHints(), (std::vector<int>{1}));

    game.AdvanceClocks(60.0f, 1.0f, 1.0f);
    game.AddMessage("#msg_quiet", -1, 2, nullptr, nullptr, nullptr, nullptr);
    game.AddMessage("#msg_captured", 1, 0, nullptr, nullptr, nullptr, nullptr);
    game.AddMessage("#msg_lost", 2, 0, nullptr, nullptr, nullptr, nullptr);
    lists.CatchUp(log, log.GetCount());
    lists.CatchUp(log, log.GetCount());
    EXPECT_EQ(Shown(list), "- 01: 05:08|- .|S 01: 05:07|") << "each entry once";
    EXPECT_EQ(lists.GetMessages(), (std::vector<int>{0, 2, 3}));
    const auto* top = static_cast<const ShipLogEntryItem*>(list->GetItem(0));
    EXPECT_STREQ(top->GetEntry()->GetText(), "#msg_lost");
    const auto* oldest = static_cast<const ShipLogEntryItem*>(list->GetItem(2));
    ASSERT_EQ(oldest->GetEntry()->GetNumArgs(), 1u);
    EXPECT_STREQ(oldest->GetEntry()->GetArgs()[0], "Medusa");

    // The session ends under the open screen: its rows go, and the next
    // entry is listed as the log's first.
    ASSERT_TRUE(game.ClearSessionState());
    game.AddLogEntry("#msg_new_session", {}, 1);
    lists.CatchUp(log, log.GetCount());
    EXPECT_EQ(lists.GetEntriesListed(), 1u);
    EXPECT_EQ(lists.GetMessages(), (std::vector<int>{0}));
    EXPECT_TRUE(lists.GetHints().empty());
    ASSERT_EQ(list->GetNumItems(), 1u);
    EXPECT_STREQ(static_cast<const ShipLogEntryItem*>(list->GetItem(0))->GetEntry()->GetText(), "#msg_new_session");

    // Emptied and filled past the listed count between two frames: still
    // another log, whose first entry is now a message, not the old hint.
    game.AddLogEntry("#hint_dock", {}, 8);
    lists.CatchUp(log, log.GetCount());
    ASSERT_EQ(lists.GetHints(), (std::vector<int>{1}));
    ASSERT_TRUE(game.ClearSessionState());
    for (const char* text : {"#msg_a", "#msg_b", "#msg_c"})
        game.AddLogEntry(text, {}, 1);
    lists.CatchUp(log, log.GetCount());
    EXPECT_TRUE(lists.GetHints().empty());
    EXPECT_EQ(lists.GetMessages(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->GetNumItems(), 3u);
}

} // namespace shiplogtest
