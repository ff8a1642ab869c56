// The session's message log in a save: entries come back with their texts,
// arguments, types and stamps, in order; a count the save cannot hold or an
// entry broken off is refused and leaves the log empty; a stamp past day
// 255 keeps 255 rather than wrapping; a session that ends empties the log.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "support/memory_save.h"

namespace {

std::string Describe(const SessionMessageLog& log)
{
    std::string out;
    for (uint32_t i = 0; i < log.GetCount(); ++i) {
        const MessageLogEntry* entry = log.GetShipLogEntry(i);
        out += std::string(entry->GetText());
        for (unsigned a = 0; a < entry->GetNumArgs(); ++a)
            out += std::string(",") + entry->GetArgs()[a];
        out += " t" + std::to_string(entry->GetFlags()) + " " + std::to_string(entry->GetTime(0)) + ":" +
               std::to_string(entry->GetTime(1)) + ":" + std::to_string(entry->GetTime(2)) + "|";
    }
    return out;
}

TEST(SessionMessageLog, ASavedLogComesBackWholeAndInOrder)
{
    MemorySave save;
    CGame game;
    SessionMessageLog log(game);
    game.AdvanceClocks((3 * 24 + 4) * 3600.0f + 5 * 60.0f, 1.0f, 1.0f);
    EXPECT_EQ(log.Add("#msg_captured %s %s", {"Medusa", "Kraken"}, 1), 0);
    EXPECT_EQ(log.Add("#hint_dock", {}, 8), 1);
    game.AdvanceClocks(61.0f * 60.0f, 1.0f, 1.0f);
    EXPECT_EQ(log.Add("#msg_lost %s", {"Kraken", "", "Skipped"}, 2), 2);
    const std::string saved = Describe(log);
    EXPECT_EQ(saved, "#msg_captured %s %s,Medusa,Kraken t1 3:4:5|#hint_dock t8 3:4:5|#msg_lost %s,Kraken t2 3:5:6|");
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { log.Write(out); }));

    SessionMessageLog loaded(game);
    loaded.Add("#old", {}, 3);
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = loaded.Read(in); }));
    EXPECT_TRUE(read);
    EXPECT_EQ(Describe(loaded), saved) << "the log is replaced, not added to";
}

TEST(SessionMessageLog, ACountTooLargeOrABrokenEntryIsRefusedWhole)
{
    CGame game;
    const struct {
        const char* name;
        std::function<void(qlr::SerializeOutputAdapter&)> write;
    } cases[] = {
        {"count beyond the bytes", [](qlr::SerializeOutputAdapter& out) { out.WriteUInt32(0x40000000u); }},
        {"second entry cut short",
         [](qlr::SerializeOutputAdapter& out) {
             out.WriteUInt32(2);
             MessageLogEntry(1, 2, 3, "#one", nullptr, 1).Write(out);
             out.WriteString("#two");
         }},
    };
    for (const auto& c : cases) {
        MemorySave save;
        ASSERT_TRUE(save.Save(c.write)) << c.name;
        SessionMessageLog log(game);
        log.Add("#kept before", {}, 1);
        bool read = true;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = log.Read(in); })) << c.name;
        EXPECT_FALSE(read) << c.name;
        EXPECT_EQ(log.GetCount(), 0u) << c.name;
    }
}

TEST(SessionMessageLog, AStampPastDay255Keeps255AndASessionEndEmptiesTheLog)
{
    CGame game;
    game.AdvanceClocks(300.0f * 24.0f * 3600.0f, 1.0f, 1.0f);
    game.AddLogEntry("#late", {}, 1);
    ASSERT_EQ(game.GetMessageLog().GetCount(), 1u);
    EXPECT_EQ(game.GetMessageLog().GetShipLogEntry(0)->GetTime(0), 255);
    EXPECT_EQ(game.GetMessageLog().GetShipLogEntry(1), nullptr);
    EXPECT_TRUE(game.ClearSessionState());
    EXPECT_EQ(game.GetMessageLog().GetCount(), 0u);
}

} // namespace
