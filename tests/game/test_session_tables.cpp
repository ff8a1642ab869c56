// The session's run-time tables from a template cache, and the game
// object's day clock over the constants of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/FrontEnd/GameTimeWarpHost.h"
#include "ZeveDed/HUD/TimeWarp.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/DbexWriter.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "common/qlr_memory.h"
#include "core/qlr_thread.h"
#include "support/flush_list.h"
#include "support/log_capture.h"
#include "template_cache.h"

namespace {

constexpr const char* kSessionTablesCacheId = "session-tables";

std::vector<uint8_t> Cache(const std::map<std::string, Rows>& tables)
{
    return TemplateCache(tables, kSessionTablesCacheId);
}

} // namespace

TEST(SessionTablesTest, DebrisPicksSpreadEvenlyAndASecondSessionKeepsOneEntryARow)
{
    const std::vector<uint8_t> cache =
        Cache({{"ObjectType", {{7, {}}, {8, {}}}},
               {"Debrises",
                {{1, {{"ObjectType", 7}}}, {2, {{"ObjectType", 7}}}, {3, {{"ObjectType", 7}, {"Remain", 2.5f}}},
                 {4, {{"ObjectType", 8}}}}}});
    LogCapture log;
    DataTemplateStore store("", cache.data(), cache.size(), kSessionTablesCacheId);
    ASSERT_EQ(store.Result, 0);
    SessionTables tables;
    tables.PreloadSession(&store);
    tables.PreloadSession(&store);
    EXPECT_EQ(tables.GetDebrisCount(), 4u);

    SetRandomSeed(12345);
    std::map<const DebrisInfo*, int> picks;
    for (int i = 0; i < 30000; ++i)
        ++picks[tables.PickDebris(7)];
    ASSERT_EQ(picks.size(), 3u);
    for (const auto& [info, count] : picks) {
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->objectTypeId, 7);
        EXPECT_NEAR(count, 10000, 1000);
    }
    EXPECT_EQ(tables.PickDebris(9), nullptr);

    EXPECT_EQ(tables.GetSurfaceName(18), nullptr);
    ASSERT_NE(tables.GetSurfaceName(0), nullptr);
    EXPECT_STREQ(tables.GetSurfaceName(0), "default");
    EXPECT_STREQ(tables.GetSurfaceName(17), "field");

    tables.FreeSessionPreloads();
    EXPECT_EQ(tables.GetDebrisCount(), 0u);
    EXPECT_EQ(tables.PickDebris(7), nullptr);
    EXPECT_STREQ(tables.GetSurfaceName(0), "default") << "the names stay";
}

TEST(SessionTablesTest, AFlushOfAnyLevelKeepsTheSessionsEntriesAndTheTablesLeaveTheListWhenGone)
{
    qlr::SetMainThread(); // the memory manager walks its flush list on the main thread only
    const std::vector<uint8_t> cache = Cache({{"ObjectType", {{7, {}}}},
                                              {"Animation", {{21, {}}, {22, {}}}},
                                              {"Component", {{95, {}}}},
                                              {"Debrises", {{1, {{"ObjectType", 7}}}, {2, {{"ObjectType", 7}}}}}});
    LogCapture log;
    DataTemplateStore store("", cache.data(), cache.size(), kSessionTablesCacheId);
    ASSERT_EQ(store.Result, 0);
    const unsigned listed = CountOnFlushList<SessionTables>();
    {
        SessionTables tables;
        EXPECT_EQ(CountOnFlushList<SessionTables>(), listed + 1);
        tables.PreloadSession(&store);
        for (unsigned level : {100u, 1u}) {
            qlr::MemoryManager::Flush(level);
            EXPECT_NE(tables.FindAnimationPreload(21), nullptr) << level;
            EXPECT_NE(tables.FindAnimationPreload(22), nullptr) << level;
            EXPECT_NE(tables.FindPreloadInfo(95), nullptr) << level;
            EXPECT_EQ(tables.GetDebrisCount(), 2u) << level;
            EXPECT_NE(tables.PickDebris(7), nullptr) << level;
            EXPECT_STREQ(tables.GetSurfaceName(17), "field") << level;
        }
    }
    // Gone from the list with the tables: this flush must not reach them.
    EXPECT_EQ(CountOnFlushList<SessionTables>(), listed);
    qlr::MemoryManager::Flush(100);
}

TEST(SessionTablesTest, DayClockReadsItsConstantsAndRefusesADayWithoutHours)
{
    struct Case {
        float hoursPerDay, startHour;
        bool present;
        float hours, dayTime;
        bool logged;
    };
    const Case cases[] = {
        {20.0f, 5.0f, true, 20.0f, 86400.0f / 4, false},
        {0.0f, 5.0f, true, 24.0f, 5 * 3600.0f, true},
        {-3.0f, 6.0f, true, 24.0f, 6 * 3600.0f, true},
        {0.0f, 0.0f, false, 24.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        std::map<std::string, Rows> rows;
        if (c.present)
            rows["Constant"] = {{CGame::ConstHoursPerDay, {{"FloatValue", c.hoursPerDay}}},
                                {CGame::ConstStartHour, {{"FloatValue", c.startHour}}}};
        const std::vector<uint8_t> cache = Cache(rows);
        LogCapture log;
        DataTemplateStore store("", cache.data(), cache.size(), kSessionTablesCacheId);
        ASSERT_EQ(store.Result, 0);
        GetGameConstants().Load(&store);
        CGame game;
        GetGameConstants() = GameConstants();
        EXPECT_EQ(game.GetHoursPerDay(), c.hours) << c.hoursPerDay;
        EXPECT_FLOAT_EQ(game.GetDayTime(), c.dayTime) << c.hoursPerDay;
        const bool logged = std::find(log.lines.begin(), log.lines.end(),
                                      "3 Game constant 5680 (hours per day) is missing or not positive; using 24") !=
                            log.lines.end();
        EXPECT_EQ(logged, c.logged) << c.hoursPerDay;
    }
}

TEST(SessionTablesTest, ConstantsTakeTheirTransformsAndKeepDefaultsWithoutData)
{
    GameConstants constants;
    EXPECT_EQ(constants.Get(3247), 1700.0f);
    EXPECT_EQ(constants.Get(3859), 1.5f);
    EXPECT_EQ(constants.Get(5680), 0.0f);
    EXPECT_EQ(constants.Get(99999, -1.0f), -1.0f) << "an ID the game does not read";
    constants.Load(nullptr);
    EXPECT_EQ(constants.Get(3247), 1700.0f);

    const std::vector<uint8_t> cache = Cache({{"Constant",
                                               {{10988, {{"FloatValue", 2.0f}}},
                                                {12710, {{"FloatValue", 2.0f}}},
                                                {14024, {{"FloatValue", 2.0f}}},
                                                {135, {{"FloatValue", 9.5f}, {"IntValue", 7}}},
                                                {3246, {{"FloatValue", 8.0f}}}}}});
    LogCapture log;
    DataTemplateStore store("", cache.data(), cache.size(), kSessionTablesCacheId);
    ASSERT_EQ(store.Result, 0);
    constants.Load(&store);
    EXPECT_FLOAT_EQ(constants.Get(10988), 640.0f); // x32, unit scale, ms
    EXPECT_FLOAT_EQ(constants.Get(12710), 64.0f);  // x32
    EXPECT_FLOAT_EQ(constants.Get(14024), 0.64f);  // x32, unit scale
    EXPECT_EQ(constants.Get(135), 7.0f);           // its integer
    EXPECT_EQ(constants.Get(3246), 8.0f);
    EXPECT_EQ(constants.Get(3247), 0.0f) << "an absent row reads the dummy row";
}

TEST(SessionTablesTest, FrameworkEndFreesTheSessionTables)
{
    {
        Framework framework{nullptr};
        GetSessionTables().SetDebris(1, DebrisInfo{7, 0, 1.0f});
        ASSERT_EQ(GetSessionTables().GetDebrisCount(), 1u);
    }
    EXPECT_EQ(GetSessionTables().GetDebrisCount(), 0u);
}

TEST(SessionTablesTest, TimeWarpRunsTheGameAtTheConstantsFactor)
{
    CGame game;
    EXPECT_FALSE(game.TimeWarp(true, false)) << "no controller";
    EXPECT_EQ(game.GetGameSpeed(), 1.0f);

    const std::vector<uint8_t> cache = Cache({{"Constant", {{3246, {{"FloatValue", 8.0f}}}}}});
    LogCapture log;
    DataTemplateStore store("", cache.data(), cache.size(), kSessionTablesCacheId);
    ASSERT_EQ(store.Result, 0);
    GetGameConstants().Load(&store);
    TimeWarp warp(std::make_unique<frontend::GameTimeWarpHost>());
    game.SetTimeWarpController(&warp);
    EXPECT_FALSE(game.IsTimeWarp());
    ASSERT_TRUE(game.TimeWarp(true, false));
    EXPECT_EQ(game.GetGameSpeed(), 8.0f);
    EXPECT_TRUE(game.IsTimeWarp());
    const float before = game.GetDayTime();
    game.AdvanceClocks(10.0f, 2.0f, game.GetGameSpeed());
    EXPECT_FLOAT_EQ(game.GetDayTime() - before, 160.0f);

    // A timed stop counts down at full speed, then comes down over its
    // ramp.
    ASSERT_TRUE(game.TimeWarp(false, true));
    warp.Advance(3.0f);
    EXPECT_EQ(game.GetGameSpeed(), 8.0f);
    warp.Advance(0.075f);
    EXPECT_FLOAT_EQ(game.GetGameSpeed(), 4.5f);
    warp.Advance(0.075f);
    EXPECT_FALSE(game.IsTimeWarp());
    GetGameConstants() = GameConstants();
}

TEST(SessionTablesTest, TheUnitTemplateTableNamesTheScriptClassOfEachStylesEntity)
{
    // Every text column of this cache reads "row": the entity rows' names
    // are the class names.
    const std::vector<uint8_t> cache = Cache({{"Entity", {{5, {}}}},
                                              {"EntityStyle", {{11, {{"Entity", 5}}}, {12, {{"Entity", 6}}}, {13, {}}}}});
    DataTemplateStore store("", cache.data(), cache.size(), kSessionTablesCacheId);
    ASSERT_EQ(store.Result, 0);
    game::GameAIManager ai;
    ai.SetUnitClassName(99, "Stale");
    // Styles naming no entity row, or one the table lacks, make no unit;
    // the rows before are dropped.
    EXPECT_EQ(ai.ReadUnitTemplates(&store), 1u);
    ASSERT_NE(ai.GetUnitClassName(11), nullptr);
    EXPECT_STREQ(ai.GetUnitClassName(11), "row");
    EXPECT_FALSE(ai.GetUnitTemplate(11)->highlight);
    EXPECT_EQ(ai.GetUnitTemplate(11)->slotKind, 0);
    for (int id : {12, 13, 99, -1})
        EXPECT_EQ(ai.GetUnitTemplate(id), nullptr) << id;
    EXPECT_EQ(ai.ReadUnitTemplates(nullptr), 0u);
    EXPECT_EQ(ai.GetUnitTemplate(11), nullptr);
}

TEST(SessionTablesTest, AnItemsEntitySortIsNamedUnlessTheItemOrTheSortIsADummy)
{
    const std::vector<uint8_t> cache = Cache(
        {{"ItemSort", {{3, {}}}}, {"Item", {{1001, {{"EntitySort", 3}}}, {1002, {{"EntitySort", 9}}}, {1003, {}}}}});
    CGame game;
    EXPECT_EQ(game.GetEntitySortForItem(1001), nullptr) << "no static data";
    DataTemplateStore store("", cache.data(), cache.size(), kSessionTablesCacheId);
    ASSERT_EQ(store.Result, 0);
    ASSERT_NE(game.GetEntitySortForItem(1001), nullptr);
    EXPECT_STREQ(game.GetEntitySortForItem(1001), "row");
    for (int item : {1002, 1003, 77, -1})
        EXPECT_EQ(game.GetEntitySortForItem(item), nullptr) << item;
}
