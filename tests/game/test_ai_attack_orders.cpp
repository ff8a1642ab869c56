// The AI's attack orders: each unit it drives that is free and armed is
// ordered onto the nearest enemy within its weapons' reach; and the fight's
// tally, whose summary follows the first shot by a fixed count of frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AILib/AIEventListener.h"
#include "AILib/Object.h"
#include "ZeveDed/Entities/FightTally.h"
#include "AILib/Object.h"
#include "ZeveDed/Shell/AICombatants.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/log_capture.h"

namespace {

// Units as the test sets them; enemies are the pairs of different sides
// (side 0 is nobody's enemy); orders are noted.
class TableCombatants : public AICombatants {
public:
    struct Unit {
        Combatant combatant;
        int side;
    };
    void Collect(std::vector<Combatant>& out) const override
    {
        for (const Unit& unit : units)
            out.push_back(unit.combatant);
    }
    bool AreEnemies(unsigned a, unsigned b) const override
    {
        const int sa = SideOf(a), sb = SideOf(b);
        return sa != 0 && sb != 0 && sa != sb;
    }
    void OrderAttack(unsigned attacker, unsigned target) override { orders.emplace_back(attacker, target); }

    int SideOf(unsigned id) const
    {
        for (const Unit& unit : units)
            if (unit.combatant.id == id)
                return unit.side;
        return 0;
    }
    std::vector<Unit> units;
    std::vector<std::pair<unsigned, unsigned>> orders;
};

// The lines of the capture that start with the text (after the level).
std::size_t Lines(const LogCapture& log, const std::string& text)
{
    std::size_t count = 0;
    for (const std::string& line : log.lines)
        if (line.compare(line.find(' ') + 1, text.size(), text) == 0)
            ++count;
    return count;
}

TableCombatants::Unit At(unsigned id, int side, float x, float reach, bool orderable = true, bool busy = false,
                         bool attackable = true)
{
    TableCombatants::Unit unit;
    unit.combatant.id = id;
    unit.combatant.position = qlr::Vector3(x, 0.0f, 0.0f);
    unit.combatant.reach = reach;
    unit.combatant.orderable = orderable;
    unit.combatant.busy = busy;
    unit.combatant.attackable = attackable;
    unit.side = side;
    return unit;
}

TEST(AIAttackOrders, EachFreeArmedUnitGoesForTheNearestEnemyInReach)
{
    using Order = std::pair<unsigned, unsigned>;
    const struct Case {
        const char* what;
        std::vector<TableCombatants::Unit> units;
        std::vector<Order> orders;
    } cases[] = {
        {"two enemies in reach order each other",
         {At(1, 1, 0.0f, 800.0f), At(2, 2, 640.0f, 800.0f)},
         {{1, 2}, {2, 1}}},
        {"the nearer of two enemies; a friend nearer still is left alone",
         {At(1, 1, 0.0f, 800.0f), At(2, 2, 700.0f, 0.0f), At(3, 2, 300.0f, 0.0f), At(4, 1, 100.0f, 0.0f)},
         {{1, 3}}},
        {"reach is inclusive, beyond it nothing",
         {At(1, 1, 0.0f, 640.0f), At(2, 2, 640.0f, 639.0f)},
         {{1, 2}}},
        {"equal distances: the first in the units' order",
         {At(1, 1, 0.0f, 800.0f), At(2, 2, 500.0f, 0.0f), At(3, 2, -500.0f, 0.0f)},
         {{1, 2}}},
        {"unarmed, busy or player-driven units get no order",
         {At(1, 1, 0.0f, 0.0f), At(2, 1, 10.0f, 800.0f, true, true), At(3, 1, 20.0f, 800.0f, false),
          At(4, 2, 100.0f, 0.0f)},
         {}},
        {"a wreck or an unattackable enemy is no target; side 0 is nobody's enemy",
         {At(1, 1, 0.0f, 800.0f), At(2, 2, 100.0f, 0.0f, false, false, false), At(3, 0, 200.0f, 0.0f),
          At(4, 2, 300.0f, 0.0f)},
         {{1, 4}}},
    };
    for (const Case& c : cases) {
        TableCombatants combatants;
        combatants.units = c.units;
        game::GameAIManager ai;
        EXPECT_EQ(ai.OrderAttacks(), 0u) << "without units it orders nothing";
        ai.SetCombatants(&combatants);
        EXPECT_EQ(ai.OrderAttacks(), c.orders.size()) << c.what;
        EXPECT_EQ(combatants.orders, c.orders) << c.what;
    }
}

TEST(AIAttackOrders, TheFrameStepGivesTheOrders)
{
    TableCombatants combatants;
    combatants.units = {At(1, 1, 0.0f, 800.0f), At(2, 2, 640.0f, 0.0f)};
    game::GameAIManager ai;
    ai.SetCombatants(&combatants);
    ai.Update();
    EXPECT_EQ(combatants.orders, (std::vector<std::pair<unsigned, unsigned>>{{1, 2}}));
    // Busy with it, the unit is ordered no more.
    combatants.units[0].combatant.busy = true;
    ai.Update();
    EXPECT_EQ(combatants.orders.size(), 1u);
}

// Notes the enemies spotted, as observer and enemy by their units' ids.
class SpottingListener : public AIEventListener {
public:
    void NotifyEnemySpotted(Object* observer, Object* enemy) override
    {
        spotted.emplace_back(ids.at(observer->GetSerial()), ids.at(enemy->GetSerial()));
    }
    void NotifyFirstEnemy(Object* observer, Object*) override { first.push_back(ids.at(observer->GetSerial())); }
    std::map<std::uint32_t, unsigned> ids;
    std::vector<std::pair<unsigned, unsigned>> spotted;
    std::vector<unsigned> first;
};

TEST(AIAttackOrders, UnitsTheAIDrivesSpotTheEnemiesInReachOnceWhileTheyStayThere)
{
    using Sight = std::pair<unsigned, unsigned>;
    game::GameAIManager ai;
    auto owned = std::make_unique<SpottingListener>();
    SpottingListener& listener = *owned;
    ai.SetEventListener(std::move(owned));
    TableCombatants combatants;
    ai.SetCombatants(&combatants);
    std::vector<std::unique_ptr<Object>> agents;
    // Unit 1 (reach 100) and unit 2 (busy, reach 50) of side 1; unit 3 of
    // side 2 at 40; unit 4 of side 2 at 90, which unit 2 does not reach;
    // unit 5 (not driven by the AI) of side 2 beside them; unit 6 of side
    // 1, a friend.
    combatants.units = {At(1, 1, 0.0f, 100.0f), At(2, 1, 0.0f, 50.0f, true, true), At(3, 2, 40.0f, 10.0f),
                        At(4, 2, 90.0f, 0.0f), At(5, 2, 20.0f, 500.0f, false), At(6, 1, 10.0f, 0.0f)};
    for (TableCombatants::Unit& unit : combatants.units) {
        agents.push_back(std::make_unique<Object>(qlr::Vector3(0.0f, 0.0f, 0.0f)));
        unit.combatant.agent = agents.back().get();
        listener.ids[agents.back()->GetSerial()] = unit.combatant.id;
    }
    ai.OrderAttacks();
    // In the units' order, busy or not; each observer's first enemy before
    // its first sighting. Unit 3 sees the friend of side 1 at 30 beyond its
    // reach of 10 and unit 1 at 40: neither.
    EXPECT_EQ(listener.spotted, (std::vector<Sight>{{1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 5}}));
    EXPECT_EQ(listener.first, (std::vector<unsigned>{1, 2}));
    listener.spotted.clear();
    listener.first.clear();
    // Seen again: nothing new.
    ai.OrderAttacks();
    EXPECT_TRUE(listener.spotted.empty());
    // Unit 3 falls (no longer attackable) and unit 4 moves out of unit 1's
    // reach: they leave its foes; when they are back they are spotted anew.
    combatants.units[2].combatant.attackable = false;
    combatants.units[3].combatant.position = qlr::Vector3(200.0f, 0.0f, 0.0f);
    ai.OrderAttacks();
    EXPECT_TRUE(listener.spotted.empty());
    EXPECT_EQ(agents[0]->GetFoes().size(), 1u);
    combatants.units[2].combatant.attackable = true;
    combatants.units[3].combatant.position = qlr::Vector3(90.0f, 0.0f, 0.0f);
    ai.OrderAttacks();
    EXPECT_EQ(listener.spotted, (std::vector<Sight>{{1, 3}, {1, 4}, {2, 3}}));
    EXPECT_TRUE(listener.first.empty()) << "their foe lists never emptied";
    for (auto& agent : agents)
        agent->Detach();
}

TEST(FightTally, CountsByProjectileClassAndSumsUpOnceAfterTheFramesFromTheFirstShot)
{
    game::FightTally tally;
    LogCapture log;
    for (unsigned frame = 0; frame < 10; ++frame)
        tally.OnFrame();
    EXPECT_EQ(tally.GetFrames(), 0u) << "no frame counts before the first shot";
    for (const char* shot : {"ProjectileRocket", "ProjectileBullet", "ProjectileBullet", "ProjectileLaser",
                             "ProjectileDecoy", "ProjectileTracer", ""})
        tally.CountShot(shot);
    tally.CountShot(nullptr);
    tally.CountAIShot();
    tally.CountAIShot();
    tally.CountHit(12.5f);
    tally.CountHit(2.25f);
    tally.CountKill();
    EXPECT_EQ(tally.GetShots("ProjectileBullet"), 2u);
    EXPECT_EQ(tally.GetShots("ProjectileTracer"), 3u) << "every other class counts as other";
    EXPECT_EQ(tally.GetShots(), 8u);
    for (unsigned frame = 1; frame < game::FightTally::SummaryFrames; ++frame)
        tally.OnFrame();
    EXPECT_FALSE(tally.IsSummaryWritten());
    EXPECT_EQ(Lines(log, "Fight:"), 0u);
    tally.OnFrame();
    tally.OnFrame();
    EXPECT_TRUE(tally.IsSummaryWritten());
    EXPECT_EQ(tally.GetFrames(), game::FightTally::SummaryFrames) << "the count stops with the summary";
    EXPECT_EQ(Lines(log, "Fight: 240 frames from the first shot: 8 shots (1 rocket, 2 bullet, 1 laser, 1 decoy, 3 "
                        "other), 2 hits for 14.75 hit points, 1 kills"),
              1u);
    EXPECT_EQ(Lines(log, "AI weapons: 2 shots"), 1u) << "the AI records' shots, told with the summary";
    tally.Reset();
    EXPECT_EQ(tally.GetShots(), 0u);
    EXPECT_EQ(tally.GetAIShots(), 0u);
    EXPECT_FALSE(tally.IsSummaryWritten());
}

} // namespace
