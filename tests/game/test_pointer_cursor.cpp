// The pointer cursor: its target test for the current unit (the carrier
// against the AI's rating of the point, a Roridu through the navigation, a
// Rizir or drone anywhere, other units nowhere), its colour by kind and
// state, the blink and turn, the edge-scroll flips, the strategy-camera
// notice and the end of a drag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/flat_terrain.h"
#include "../world/plain_world.h"
#include "AILib/AIManager.h"
#include "AILib/Pathfinder.h"
#include "ZeveDed/AI/FlightNavigationSetUp.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Interface/PointerCursor.h"
#include "ZeveDed/Interface/PointerCursorHost.h"
#include "ZeveDed/Strategy/VHPlayer.h"

namespace pointercursortest {

using qlr::Vector3;

// The game as the cursor sees it: the map point is the action point moved
// by (10000, 0).
struct FakeHost : PointerCursorHost {
    Vector3 pointer{0.0f, 0.0f, 0.0f};
    bool cameraFlag = false;
    VHPlayer* player = nullptr;
    game::InteractiveEntity* unit = nullptr;
    game::InteractiveEntity* pointed = nullptr;
    float heading = 0.0f;
    const AIManager* ai = nullptr;
    bool takesDrag = true;
    std::vector<std::pair<Vector3, Vector3>> drags;

    Vector3 GetPointerPoint() override { return pointer; }
    bool GetStrategyCameraFlag() override { return cameraFlag; }
    VHPlayer* GetControlledPlayer() override { return player; }
    game::InteractiveEntity* GetCurrentUnit() override { return unit; }
    Vector3 Strategy2Action(const Vector3& map) override { return Vector3(map.x - 10000.0f, map.y, map.z + 5.0f); }
    game::InteractiveEntity* GetPointedEntity() override { return pointed; }
    float GetEdgeScrollHeading() override { return heading; }
    const AIManager* GetAI() override { return ai; }
    bool GiveDragOrder(const Vector3& start, const Vector3& end) override
    {
        drags.emplace_back(start, end);
        return takesDrag;
    }
};

class CarrierUnit : public game::Unit {
public:
    CarrierUnit() : game::Unit(nullptr, nullptr) {}
    bool IsCarrier() override { return true; }
};

class DroneUnit : public game::Unit {
public:
    DroneUnit() : game::Unit(nullptr, nullptr) {}
    bool IsDrone() override { return true; }
};

// A sea of 20000 x 10000 units with one island, 2048 units a side from
// (2000, 2000), flat at height 300.
class IslandWorld : public qlr::PlainWorld {
public:
    IslandWorld()
    {
        m_BoundBox = qlr::AAB(0.0f, 0.0f, -1000.0f, 20000.0f, 10000.0f, 5000.0f);
        if (qlr::Terrain* terrain = qlr_test::MakeFlatTerrain(this, Vector3(2000.0f, 2000.0f, 300.0f), 32, 32, 64.0f))
            m_Terrains.Insert(terrain);
    }
    ~IslandWorld() override
    {
        for (qlr::uint i = 0; i < m_Terrains.Count(); ++i)
            qlr::Terrain::Release(&m_Terrains[i]);
        m_Terrains.Clear();
    }
};

class PointerCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PointerCursorHost::Install(&host);
        for (unsigned i = 0; i < PointerCursor::ColorCount; ++i)
            cursor.SetColor(i, 0xFF000000u + i);
    }
    void TearDown() override { PointerCursorHost::Install(nullptr); }

    FakeHost host;
    PointerCursor cursor;
};

// The world AI over the island, its navigation shapes the terrain's height
// grid; the game's AI rates points on it for a carrier whose template agent
// sails up to height 100.
TEST_F(PointerCursorTest, TheCarrierTakesThePointsTheAIRatesWithinItsTemplatesLimit)
{
    IslandWorld world;
    ASSERT_EQ(world.GetTerrainsCount(), 1u);
    new tideai::AIManager(&world);
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ASSERT_TRUE(manager->Init());
    Pathfinder pathfinder;
    FlightNavigationSetUp navigation;
    ASSERT_TRUE(navigation.Build(&world, manager, &pathfinder));
    game::GameAIManager ai;
    ai.SetShipHeightLimit([] { return 100.0f; });
    EXPECT_FLOAT_EQ(ai.RatePoint(Vector3(8000.0f, 8000.0f, 0.0f), -3200.0f, nullptr), -3200.0f) << "open sea";
    EXPECT_GT(ai.RatePoint(Vector3(3000.0f, 3000.0f, 0.0f), -3200.0f, nullptr), 100.0f) << "the island";

    CarrierUnit carrier;
    carrier.CreateAI(static_cast<game::GameEntity*>(nullptr));
    host.unit = &carrier;
    host.ai = &ai;
    cursor.SetKind(4);
    const struct Case {
        const char* name;
        Vector3 map; // the action point is 10000 units west
        int state;
        unsigned color;
    } cases[] = {
        {"open sea", Vector3(18000.0f, 8000.0f, 0.0f), PointerCursor::StateValid, PointerCursor::ColorValid},
        {"the island", Vector3(13000.0f, 3000.0f, 0.0f), PointerCursor::StateInvalid, PointerCursor::ColorInvalid},
        {"the sea beside the island", Vector3(17000.0f, 3000.0f, 0.0f), PointerCursor::StateValid,
         PointerCursor::ColorValid},
    };
    for (const Case& c : cases) {
        host.pointer = c.map;
        cursor.Update(0.0f);
        EXPECT_EQ(cursor.GetState(), c.state) << c.name;
        EXPECT_EQ(cursor.IsTargetInRange(), c.state == PointerCursor::StateValid) << c.name;
        EXPECT_EQ(cursor.GetWidgetColor(), cursor.GetColor(c.color)) << c.name;
    }
    // Without its AI object, or without the game's AI, no point is in range.
    host.pointer = cases[0].map;
    host.ai = nullptr;
    cursor.Update(0.0f);
    EXPECT_EQ(cursor.GetState(), PointerCursor::StateInvalid) << "no AI to ask";
    host.ai = &ai;
    CarrierUnit bare;
    host.unit = &bare;
    cursor.Update(0.0f);
    EXPECT_EQ(cursor.GetState(), PointerCursor::StateInvalid) << "no AI object";

    host.unit = nullptr;
    navigation.Drop(&pathfinder);
    tideai::AIManager::DestroyInstance();
}

TEST_F(PointerCursorTest, ARoriduAsksTheNavigationForAReachablePointNearThePointer)
{
    game::GameAIManager ai;
    const AIManager::NavigationAgent context{1, 11.0f, 2.0f};
    const AIManager::NavigationAgent own{1, 250.0f, 4.0f};
    ai.SetDefaultAgent(1, context);
    host.ai = &ai;
    host.pointer = Vector3(10300.0f, 40.0f, 77.0f);
    cursor.SetKind(4);
    const struct Case {
        const char* name;
        bool withAI;
        bool ownAgent;
        bool withContext;
        Vector3 answer;
        float radius; // the query's; < 0: none asked
        int state;
    } cases[] = {
        {"without an AI object: radius 480", false, false, true, Vector3(1.0f, 0.0f, 0.0f), 480.0f, 4},
        {"with its AI: its agent's radius", true, true, true, Vector3(1.0f, 0.0f, 0.0f), 250.0f, 4},
        {"an AI but no agent kept: 480", true, false, true, Vector3(1.0f, 0.0f, 0.0f), 480.0f, 4},
        {"nothing reachable", false, false, true, Vector3(0.0009f, -0.0009f, 0.0005f), 480.0f, 5},
        {"no navigation context", false, false, false, Vector3(1.0f, 0.0f, 0.0f), -1.0f, 5},
    };
    for (const Case& c : cases) {
        game::Roridu roridu(nullptr, nullptr);
        if (c.withAI)
            roridu.CreateAI(static_cast<game::GameEntity*>(nullptr));
        if (c.ownAgent)
            ai.SetNavigationAgent(&roridu, own);
        game::GameAIManager bare;
        host.ai = c.withContext ? static_cast<const AIManager*>(&ai) : &bare;
        host.unit = &roridu;
        ai.TellNearestReachable(c.answer);
        ai.ClearReachQueries();
        cursor.Update(0.0f);
        EXPECT_EQ(cursor.GetState(), c.state) << c.name;
        EXPECT_EQ(cursor.GetWidgetColor(),
                  cursor.GetColor(c.state == 4 ? PointerCursor::ColorValid : PointerCursor::ColorInvalid))
            << c.name;
        if (c.radius < 0.0f) {
            EXPECT_TRUE(ai.GetReachQueries().empty()) << c.name;
        } else {
            ASSERT_EQ(ai.GetReachQueries().size(), 1u) << c.name;
            const auto& query = ai.GetReachQueries()[0];
            EXPECT_FLOAT_EQ(query.radius, c.radius) << c.name;
            EXPECT_FLOAT_EQ(query.depth, -1.0f) << c.name << ": no height limit";
            EXPECT_EQ(query.requestFlags, 0u) << c.name << ": the default request without flag 2";
            EXPECT_EQ(query.agent.radius, context.radius) << c.name << ": the context of agent 1";
            // The pointer's point in the action world, on the ground plane.
            EXPECT_FLOAT_EQ(query.position.x, 300.0f) << c.name;
            EXPECT_FLOAT_EQ(query.position.y, 40.0f) << c.name;
            EXPECT_FLOAT_EQ(query.position.z, 0.0f) << c.name;
        }
        host.unit = nullptr;
    }
}

TEST_F(PointerCursorTest, OtherUnitsByClassAndCarrier)
{
    game::Rizir rizir(nullptr, nullptr);
    DroneUnit drone;
    game::Unit plain(nullptr, nullptr);
    game::Unit ownCarrier(nullptr, nullptr);
    // A Rizir on the carrier's deck: its record has a slot.
    game::Rizir deckRizir(nullptr, nullptr);
    game::EntityBasic deckRecord(game::EntityBasic::KindRizir, -1);
    deckRecord.SetSlot(5);
    deckRecord.SetHealth(1.0f);
    deckRizir.SetOwner(&deckRecord);
    game::Unit dead(nullptr, nullptr);
    game::EntityBasic wreckRecord(game::EntityBasic::KindRizir, -1);
    wreckRecord.SetHealth(0.0f);
    dead.SetOwner(&wreckRecord);
    VHPlayer player{1, "Me"};
    cursor.SetKind(4);
    const struct Case {
        const char* name;
        game::InteractiveEntity* unit;
        bool playerCarrier;
        int state;
        unsigned color; // ~0u: white, no unit tested
    } cases[] = {
        {"no current unit", nullptr, true, 4, ~0u},
        {"a dead unit is not tested", &dead, true, 4, ~0u},
        {"a Rizir anywhere", &rizir, false, 4, PointerCursor::ColorValid},
        {"a drone anywhere", &drone, false, 4, PointerCursor::ColorValid},
        {"another class nowhere", &plain, false, 5, PointerCursor::ColorInvalid},
        {"a Rizir of the carrier's deck", &deckRizir, true, 4, PointerCursor::ColorValid},
        {"the side's carrier, not of the carrier's class", &ownCarrier, true, 5, PointerCursor::ColorInvalid},
        {"a Rizir of no carrier while the side has one", &rizir, true, 5, PointerCursor::ColorInvalid},
    };
    host.player = &player;
    for (const Case& c : cases) {
        player.SetCarrier(c.playerCarrier ? &ownCarrier : nullptr);
        host.unit = c.unit;
        cursor.Update(0.0f);
        EXPECT_EQ(cursor.GetState(), c.state) << c.name;
        EXPECT_EQ(cursor.GetWidgetColor(), c.color == ~0u ? 0xFFFFFFFFu : cursor.GetColor(c.color)) << c.name;
    }
    player.SetCarrier(nullptr);
    dead.SetOwner(nullptr);
    deckRizir.SetOwner(nullptr);
    host.unit = nullptr;
}

TEST_F(PointerCursorTest, TheKindChoosesTheColourAndKindFourTheTargetsOne)
{
    // No current unit: the target colour is white, the state valid.
    const struct Case {
        int kind;
        std::uint32_t color;
    } cases[] = {
        {0, 0xFF000000u}, {1, 0xFF000000u}, {2, 0xFF000001u},  {3, 0xFF000003u},  {4, 0xFFFFFFFFu},
        {5, 0xFF000002u}, {6, 0xFF000000u}, {9, 0xFF000005u},  {10, 0xFF000005u}, {11, 0xFF000005u},
        {12, 0xFF000005u}, {13, 0xFF000005u}, {14, 0xFF000001u}, {15, 0xFF000001u}, {16, 0xFF000005u},
        {17, 0xFF000000u},
    };
    for (const Case& c : cases) {
        cursor.SetKind(c.kind);
        cursor.Update(0.0f);
        EXPECT_EQ(cursor.GetWidgetColor(), c.color) << "kind " << c.kind;
        EXPECT_EQ(cursor.GetState(), PointerCursor::StateValid) << "kind " << c.kind;
    }
    // Kind 4 with a unit that takes no order shows the invalid colour.
    game::Unit plain(nullptr, nullptr);
    host.unit = &plain;
    cursor.SetKind(4);
    cursor.Update(0.0f);
    EXPECT_EQ(cursor.GetWidgetColor(), cursor.GetColor(PointerCursor::ColorInvalid));
    host.unit = nullptr;
}

TEST_F(PointerCursorTest, TheEdgeScrollArrowsFlipByTheHeading)
{
    const struct Case {
        int kind;
        float heading;
        bool flipH, flipV;
    } cases[] = {
        {7, 89.0f, false, false}, {7, 90.0f, true, false},  {7, 270.0f, true, false}, {7, -90.0f, true, false},
        {7, 271.0f, false, false}, {8, 44.0f, false, false}, {8, 45.0f, false, true},  {8, 134.0f, false, true},
        {8, 135.0f, false, false}, {8, 405.0f, false, true},
    };
    for (const Case& c : cases) {
        PointerCursor fresh;
        fresh.SetKind(c.kind);
        host.heading = c.heading;
        fresh.Update(0.0f);
        EXPECT_EQ(fresh.IsFlippedH(), c.flipH) << c.kind << " at " << c.heading;
        EXPECT_EQ(fresh.IsFlippedV(), c.flipV) << c.kind << " at " << c.heading;
        EXPECT_EQ(fresh.GetWidgetColor(), fresh.GetColor(PointerCursor::ColorNeutral));
    }
}

TEST_F(PointerCursorTest, KindsTwoToFiveBlinkAndTurnOthersHoldStill)
{
    cursor.SetKind(3);
    cursor.Update(0.5f);
    EXPECT_NEAR(cursor.GetBlinkLevel(), 0.83f, 1e-5f);
    EXPECT_NEAR(cursor.GetRotation(), 33.0f, 1e-4f);
    cursor.Update(0.5f);
    EXPECT_EQ(cursor.GetBlinkLevel(), 1.0f) << "held at 1";
    EXPECT_EQ(cursor.GetBlinkDirection(), -1.0f) << "and turns back";
    cursor.Update(0.5f);
    EXPECT_NEAR(cursor.GetBlinkLevel(), 0.17f, 1e-5f);
    cursor.Update(0.5f);
    EXPECT_EQ(cursor.GetBlinkLevel(), 0.0f);
    EXPECT_EQ(cursor.GetBlinkDirection(), 1.0f);
    cursor.Update(4.0f);
    EXPECT_NEAR(cursor.GetRotation(), std::fmod(33.0f * 4.0f + 264.0f, 360.0f), 1e-3f) << "wrapped";

    PointerCursor still;
    still.SetKind(6);
    still.Update(0.5f);
    EXPECT_EQ(still.GetBlinkLevel(), 0.0f);
    EXPECT_EQ(still.GetRotation(), 0.0f);
}

TEST_F(PointerCursorTest, TheWidgetIsToldOfTheStrategyCamerasFlagOnlyWhenItChanges)
{
    for (bool flag : {false, true, true, false, true}) {
        host.cameraFlag = flag;
        cursor.Update(0.0f);
        EXPECT_EQ(cursor.IsStrategyCamera(), flag);
    }
    EXPECT_EQ(cursor.GetStrategyCameraNotices(), 3);
    PointerCursorHost::Install(nullptr);
    cursor.Update(0.0f);
    EXPECT_FALSE(cursor.IsStrategyCamera()) << "no game: no strategy camera";
    EXPECT_EQ(cursor.GetStrategyCameraNotices(), 4);
}

TEST_F(PointerCursorTest, ADragBecomesTheDragOrderOnlyWhenCommittedMovedAndWithinItsLimit)
{
    const struct Case {
        const char* name;
        bool started;
        Vector3 end;
        bool commit;
        bool hostTakes;
        bool answer;
        bool ordered;
    } cases[] = {
        {"no drag under way", false, Vector3(3.0f, 0.0f, 0.0f), true, true, false, false},
        {"ended without commit (the map closed)", true, Vector3(3.0f, 0.0f, 0.0f), false, true, false, false},
        {"ended where it started", true, Vector3(1.0f, 1.0f, 0.0f), true, true, false, false},
        {"longer than its limit", true, Vector3(1.0f, 7.0f, 0.0f), true, true, false, false},
        {"within its limit", true, Vector3(1.0f, 5.0f, 0.0f), true, true, true, true},
        {"the player gives no order", true, Vector3(1.0f, 5.0f, 0.0f), true, false, false, true},
    };
    for (const Case& c : cases) {
        PointerCursor drag;
        host.drags.clear();
        host.takesDrag = c.hostTakes;
        host.pointer = Vector3(1.0f, 1.0f, 0.0f);
        drag.Follow();
        if (c.started)
            drag.StartDrag(5.0f);
        host.pointer = c.end;
        drag.Follow();
        EXPECT_EQ(drag.EndDrag(c.commit), c.answer) << c.name;
        EXPECT_FALSE(drag.IsDragging()) << c.name;
        ASSERT_EQ(host.drags.size(), c.ordered ? 1u : 0u) << c.name;
        if (c.ordered) {
            EXPECT_EQ(host.drags[0].first, Vector3(1.0f, 1.0f, 0.0f)) << c.name;
            EXPECT_EQ(host.drags[0].second, c.end) << c.name;
        }
    }
    // The map's click ends a drag with its order, the map's reset without.
    PointerCursor drag;
    host.takesDrag = true;
    host.drags.clear();
    host.pointer = Vector3(0.0f, 0.0f, 0.0f);
    drag.Follow();
    drag.StartDrag(0.0f);
    host.pointer = Vector3(50.0f, 0.0f, 0.0f);
    drag.Follow();
    drag.Press();
    EXPECT_TRUE(drag.Click()) << "no limit";
    EXPECT_FALSE(drag.IsPressed());
    drag.StartDrag(0.0f);
    host.pointer = Vector3(90.0f, 0.0f, 0.0f);
    drag.Follow();
    drag.Reset();
    EXPECT_FALSE(drag.IsDragging());
    EXPECT_EQ(host.drags.size(), 1u);
}

} // namespace pointercursortest
