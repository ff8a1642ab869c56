// The world AI's threat maps in a started game of the test world: every side
// with an AI side has its set of one grid over the island's terrain, the
// units' AI objects carry their side, and a flying unit's path over the
// height-map graph goes round an area another side threatens once its
// request weighs threats; the units give their objects their firepower and
// keep their hit zones in their objects' targeting.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/Pathfinder.h"
#include "AILib/Player.h"
#include "AILib/AIPositionProvider.h"
#include "AILib/HitZone.h"
#include "AILib/TargetingComponent.h"
#include "AILib/Pathfinding/HeightMapGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "AILib/Pathfinding/PathSearchAI.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/ThreatMap.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/Pathfinding/ThreatUnit.h"
#include "ZeveDed/AI/AIThreatMapSetUp.h"
#include "ZeveDed/Entities/Interactive/Units/Aircraft.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/game_root_copy.h"
#include "support/game_start.h"
#include "support/log_capture.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"

namespace {

// A gun that stands still: its threat is half its firepower near it,
// falling off to nothing at its reach.
class StillGun : public ThreatUnit {
public:
    StillGun(const qlr::Vector3& at, float reach) : m_at(at), m_reach(reach) {}
    void GetThreatPosition(qlr::Vector3& out) const override { out = m_at; }
    float GetThreatRange() const override { return m_reach; }
    float GetThreatFirepower() const override { return 20.0f; }
    bool IsThreatAlive() const override { return true; }
    std::uint32_t GetThreatSerial() const override { return 0x7FFFFFF0u; }

private:
    qlr::Vector3 m_at;
    float m_reach;
};

// The serial of the object's side; 0 for none.
unsigned SerialOf(const Object* object)
{
    const auto* side = dynamic_cast<const Player*>(object->GetPlayer());
    return side ? side->GetSerial() : 0u;
}

class WorldThreatMaps : public ::testing::Test {
protected:
    // The game started on the test world with its navigation built.
    bool Start()
    {
        if (!game.Create(data.root, "Test.ent -nosplash -campaign none -nowaitres 1"))
            return false;
        log.emplace();
        if (!game.RunStartupSequence())
            return false;
        auto* ai = dynamic_cast<game::GameAIManager*>(GetAIManager());
        for (int pass = 0; ai && !ai->IsNavigationBuilt() && pass < 4; ++pass)
            game.Api().UpdateStateMachine();
        // The world's units join its AI as they are activated.
        for (int pass = 0; pass < 8; ++pass)
            game.Api().UpdateStateMachine();
        return ai && ai->IsNavigationBuilt();
    }
    // The game's sides that have an AI side, in the game's order.
    static std::vector<const Player*> Sides()
    {
        std::vector<const Player*> sides;
        if (const auto* session = dynamic_cast<const CGame*>(GetGame()))
            for (unsigned i = 0; i < session->GetPlayerCount(); ++i)
                if (const VHPlayer* player = session->GetPlayer(i); player && player->GetAIPlayer())
                    sides.push_back(player->GetAIPlayer());
        return sides;
    }

    GameRootCopy data;
    InProcessGame game;
    std::optional<LogCapture> log;
};

TEST_F(WorldThreatMaps, EverySideHasOneGridOverTheIslandAndItsUnitsCarryTheirSide)
{
    ASSERT_TRUE(Start()) << game.Message();
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    const qlr::Terrain* terrain = manager->GetWorld()->GetTerrain(0);
    ASSERT_NE(terrain, nullptr);
    const qlr::AAB& island = terrain->GetBoundingBox();
    const std::vector<const Player*> sides = Sides();
    ASSERT_GE(sides.size(), 2u);
    for (const Player* side : sides) {
        const ThreatMapSet* set = manager->GetThreatMap(side);
        ASSERT_NE(set, nullptr) << side->GetName();
        ASSERT_EQ(set->GetStaticMaps().size(), 1u) << side->GetName();
        EXPECT_TRUE(set->GetMovingMaps().empty());
        const ThreatMap& map = *set->GetStaticMaps().front();
        EXPECT_EQ(map.GetCellSize(), 2048.0f);
        EXPECT_EQ(map.GetSide(), side->GetSideId());
        // Grown by 6400 and snapped outward to the cells.
        EXPECT_LE(map.GetBounds().min.x, island.min.x - 6400.0f);
        EXPECT_LE(map.GetBounds().min.y, island.min.y - 6400.0f);
        EXPECT_GE(map.GetBounds().max.x, island.max.x + 6400.0f);
        EXPECT_GE(map.GetBounds().max.y, island.max.y + 6400.0f);
        EXPECT_LT(map.GetBounds().min.x, island.min.x - 6400.0f + 2048.0f);
        EXPECT_GT(map.GetBounds().max.x, island.max.x + 6400.0f - 2048.0f);
        EXPECT_TRUE(std::any_of(log->lines.begin(), log->lines.end(), [&](const std::string& line) {
            return line.rfind("0 AI threat maps: side \"" + std::string(side->GetName()) + "\" has a map of ", 0) ==
                   0;
        })) << side->GetName();
    }
    // A second set-up keeps the sets the sides have.
    EXPECT_EQ(AIThreatMapSetUp::Build(*manager, *manager->GetWorld(), sides), 0);
    EXPECT_EQ(manager->GetThreatMap(sides[0])->GetStaticMaps().size(), 1u);

    // The units' objects carry the AI side of their owner.
    int withSide = 0;
    for (const Object* object : manager->GetDynamicObjects()) {
        auto* unit = dynamic_cast<game::InteractiveEntity*>(object->GetEntity());
        if (!unit)
            continue;
        // The side of the unit's record, else the one its script object names.
        const game::UnitOwner* owner = unit->GetOwner() ? unit->GetOwner()->GetPlayer() : nullptr;
        if (!owner && unit->GetPlayer() && game::InteractiveSession::Get())
            owner = game::InteractiveSession::Get()->FindPlayerByObject(unit->GetPlayer());
        if (!owner)
            continue;
        const Player* side = owner->GetAIPlayer();
        EXPECT_EQ(SerialOf(object), side ? side->GetSerial() : 0u) << (unit->GetName() ? unit->GetName() : "");
        withSide += side ? 1 : 0;
    }
    EXPECT_GT(withSide, 0) << "no unit of a side joined the world's AI";
    EXPECT_NE(PathSearchAI::Get(), nullptr);
}

TEST_F(WorldThreatMaps, AFlyingUnitsPathGoesRoundTheOtherSidesThreat)
{
    ASSERT_TRUE(Start()) << game.Message();
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    auto* ai = dynamic_cast<game::GameAIManager*>(GetAIManager());
    ASSERT_NE(ai, nullptr);
    const NavGraphRegistry* flight = ai->GetFlightGraphs();
    ASSERT_NE(flight, nullptr);
    auto* graph = dynamic_cast<HeightMapGraph*>(flight->GetGraph(0, 0));
    ASSERT_NE(graph, nullptr);

    // An aircraft of a side, and a set of another side.
    Object* flyer = nullptr;
    for (Object* object : manager->GetDynamicObjects())
        if (dynamic_cast<const game::Aircraft*>(object->GetEntity()) && object->GetPlayer()) {
            flyer = object;
            break;
        }
    ASSERT_NE(flyer, nullptr) << "no aircraft of a side joined the world's AI";
    ThreatMapSet* enemy = nullptr;
    for (const Player* side : Sides())
        if (side->GetSerial() != SerialOf(flyer))
            enemy = manager->GetThreatMap(side);
    ASSERT_NE(enemy, nullptr);
    ThreatMap& map = *enemy->GetStaticMaps().front();

    // Across the island's middle, past a gun of the other side there.
    const qlr::AAB& island = manager->GetWorld()->GetTerrain(0)->GetBoundingBox();
    const qlr::Vector3 centre((island.min.x + island.max.x) * 0.5f, (island.min.y + island.max.y) * 0.5f, 0.0f);
    const qlr::Vector3 west = centre - qlr::Vector3(6000.0f, 0.0f, 0.0f);
    const qlr::Vector3 east = centre + qlr::Vector3(6000.0f, 0.0f, 0.0f);
    const StillGun gun(centre, 2500.0f);
    map.Stamp(gun, centre, gun.GetThreatRange(), true);
    ASSERT_GT(enemy->GetThreatAt(centre), 1.0f);

    MoveRequest plain;
    MoveRequest wary;
    wary.threatWeight = 1.0f;
    const int start = graph->FindNode(west, 0.0f, -1.0f, flyer, false, true, plain);
    const int goal = graph->FindNode(east, 0.0f, -1.0f, flyer, false, true, plain);
    ASSERT_GE(start, 0);
    ASSERT_GE(goal, 0);
    EXPECT_FALSE(graph->CanWalkStraight(west, east, flyer, wary)) << "the straight line crosses the threat";
    EXPECT_TRUE(graph->CanWalkStraight(west, east, flyer, plain));

    // The most threat of the gun a search's path meets (the world's own
    // armed units weigh in their sides' maps as well).
    const auto worst = [&](const MoveRequest& request) {
        std::vector<NodeRef> nodes;
        if (!Pathfinder::SearchNow(graph, start, goal, flyer, nodes, request))
            return -1.0f;
        float most = 0.0f;
        for (const NodeRef& node : nodes) {
            qlr::Vector3 at;
            graph->GetNodePosition(at, node.nodeId);
            most = std::max(most, ThreatMap::UnitThreat(gun, at, centre));
        }
        return most;
    };
    EXPECT_GT(worst(plain), 1.0f) << "without a threat weight the path goes straight through";
    const float met = worst(wary);
    EXPECT_GE(met, 0.0f) << "no path";
    EXPECT_LT(met, 1.0f) << "the weighed path keeps out of the threat";
    map.Stamp(gun, centre, gun.GetThreatRange(), false);
}

TEST_F(WorldThreatMaps, TheIslandsGraphHoldsAStraightMoveUnderAThreatLimitOutOfTheThreat)
{
    ASSERT_TRUE(Start()) << game.Message();
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    auto* ai = dynamic_cast<game::GameAIManager*>(GetAIManager());
    ASSERT_TRUE(manager && ai && ai->GetNavGraphs());
    const auto* graph = dynamic_cast<const QuadTreeGraph*>(ai->GetNavGraphs()->GetGraph(0, 0));
    ASSERT_NE(graph, nullptr);
    Object* unit = nullptr;
    for (Object* object : manager->GetDynamicObjects())
        if (object->GetPlayer()) {
            unit = object;
            break;
        }
    ASSERT_NE(unit, nullptr);
    ThreatMapSet* enemy = nullptr;
    for (const Player* side : Sides())
        if (side->GetSerial() != SerialOf(unit))
            enemy = manager->GetThreatMap(side);
    ASSERT_NE(enemy, nullptr);

    // Along the row of the gap in the island's ridge.
    qlr::Vector3 west, east;
    graph->GetNodePosition(west, graph->NodeOfCell(10, 29));
    graph->GetNodePosition(east, graph->NodeOfCell(40, 29));
    MoveRequest plain;
    MoveRequest wary;
    wary.threatWeight = 1.0f;
    ASSERT_TRUE(graph->CanWalkStraight(west, east, false, unit, plain));
    EXPECT_TRUE(graph->CanWalkStraight(west, east, false, unit, wary)) << "nothing threatens the island yet";
    const qlr::Vector3 middle = (west + east) * 0.5f;
    ThreatMap& map = *enemy->GetStaticMaps().front();
    const StillGun gun(middle, 2500.0f);
    map.Stamp(gun, middle, gun.GetThreatRange(), true);
    EXPECT_FALSE(graph->CanWalkStraight(west, east, false, unit, wary));
    EXPECT_TRUE(graph->CanWalkStraight(west, east, false, unit, plain)) << "no limit, no threat";
    map.Stamp(gun, middle, gun.GetThreatRange(), false);
}

// A side renamed gets a new AI side object; its threat maps stay under the
// side's id, with what was stamped into them.
TEST_F(WorldThreatMaps, ARenamedSidesObjectsAndMapsGoToTheSideThatFollowsIt)
{
    ASSERT_TRUE(Start()) << game.Message();
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    auto* session = dynamic_cast<CGame*>(GetGame());
    ASSERT_NE(session, nullptr);
    // The side of the most units.
    VHPlayer* renamed = nullptr;
    std::size_t most = 0;
    for (unsigned i = 0; i < session->GetPlayerCount(); ++i) {
        VHPlayer* player = session->GetPlayer(i);
        const unsigned serial = player && player->GetAIPlayer() ? player->GetAIPlayer()->GetSerial() : 0u;
        const auto count = static_cast<std::size_t>(
            std::count_if(manager->GetDynamicObjects().begin(), manager->GetDynamicObjects().end(),
                          [&](const Object* object) { return serial && SerialOf(object) == serial; }));
        if (count > most) {
            most = count;
            renamed = player;
        }
    }
    ASSERT_NE(renamed, nullptr) << "no side has units in the world's AI";
    const unsigned before = renamed->GetAIPlayer()->GetSerial();
    const std::uint32_t sideId = renamed->GetAIPlayer()->GetSideId();
    ThreatMapSet* kept = manager->GetThreatMap(renamed->GetAIPlayer());
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetStaticMaps().size(), 1u);
    ThreatMap& stamped = *kept->GetStaticMaps().front();
    const qlr::Vector3 at = stamped.CellCentre(0);
    const float threatBefore = kept->GetThreatAt(at);
    const StillGun gun(at, 2500.0f);
    stamped.Stamp(gun, at, gun.GetThreatRange(), true);
    const float threatStamped = kept->GetThreatAt(at);
    ASSERT_GT(threatStamped, threatBefore);
    std::vector<const ThreatMapSet*> sets;
    manager->CollectThreatMaps(static_cast<const qlr::Instance*>(nullptr), sets);
    const std::size_t setCount = sets.size();

    renamed->SetName("Renamed");
    const Player* side = renamed->GetAIPlayer();
    ASSERT_NE(side, nullptr);
    EXPECT_NE(side->GetSerial(), before);
    EXPECT_STREQ(side->GetName(), "Renamed");
    std::size_t following = 0;
    for (const Object* object : manager->GetDynamicObjects()) {
        EXPECT_NE(SerialOf(object), before) << "an object kept the side that went";
        following += SerialOf(object) == side->GetSerial() ? 1 : 0;
    }
    EXPECT_EQ(following, most);
    EXPECT_EQ(side->GetSideId(), sideId);
    const ThreatMapSet* set = manager->GetThreatMap(side);
    ASSERT_NE(set, nullptr) << "the side that follows has no threat maps";
    ASSERT_EQ(set->GetStaticMaps().size(), 1u);
    EXPECT_EQ(set->GetStaticMaps().front()->GetSide(), sideId);
    EXPECT_FLOAT_EQ(set->GetThreatAt(at), threatStamped) << "the side's map was made anew";
    sets.clear();
    manager->CollectThreatMaps(static_cast<const qlr::Instance*>(nullptr), sets);
    EXPECT_EQ(sets.size(), setCount) << "the old side's set did not go";
}

} // namespace

TEST_F(WorldThreatMaps, UnitsGiveTheirFirepowerAndTakeHitsInTheirTargetingsZones)
{
    ASSERT_TRUE(Start()) << game.Message();
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    Object* object = nullptr;
    game::InteractiveEntity* unit = nullptr;
    int centred = 0;
    for (Object* listed : manager->GetDynamicObjects()) {
        auto* entity = dynamic_cast<game::InteractiveEntity*>(listed->GetEntity());
        if (!entity)
            continue;
        const char* name = entity->GetName() ? entity->GetName() : "";
        // The object's points stay the entity's translation.
        ASSERT_NE(listed->GetPositionProvider(), nullptr) << name;
        qlr::Matrix43 matrix;
        entity->GetMatrix(matrix);
        EXPECT_LT((listed->GetPositionProvider()->GetPosition() - matrix[3]).Length(), 0.05f) << name;
        EXPECT_FLOAT_EQ(listed->GetTargeting().GetFirepower(), float(entity->GetAttackPower())) << name;
        // A unit without zone nodes in its model is hit at its centre: the
        // zone stands where the centre is in the world while the unit stands
        // upright (the zone keeps its place in the unit's frame, so it tilts
        // with a body on a slope).
        const tideai::HitZone* first = listed->GetTargeting().GetHitZone(0);
        if (first && first->GetName().empty() && matrix[2].z > 0.9999f) {
            listed->RefreshSnapshot();
            qlr::Vector3 at;
            listed->GetTargeting().GetHitZone(0)->GetPosition(at);
            EXPECT_LT((at - entity->GetCenter()).Length(), 0.5f) << name;
            ++centred;
        }
        if (!unit && entity->GetAI() && entity->GetAI()->GetAgentObject() == listed) {
            unit = entity;
            object = listed;
        }
    }
    ASSERT_NE(unit, nullptr);
    EXPECT_GT(centred, 0) << "no unit has its centre zone";

    // Zones in the unit's frame: the centre (the default), the nose and a
    // tail that is switched off.
    game::EntityAI* ai = unit->GetAI();
    ai->ClearZones();
    game::EntityAI::HitZone centre;
    centre.name = "hitzone_centre";
    game::EntityAI::HitZone nose;
    nose.point = qlr::Vector3(400.0f, 0.0f, 0.0f);
    nose.name = "hitzone_nose";
    game::EntityAI::HitZone tail;
    tail.point = qlr::Vector3(-400.0f, 0.0f, 0.0f);
    tail.name = "hitzone_tail";
    tail.enabled = false;
    EXPECT_EQ(ai->AddZone(centre), 0);
    EXPECT_EQ(ai->AddZone(nose), 1);
    EXPECT_EQ(ai->AddZone(tail), 2);
    object->RefreshSnapshot();
    const tideai::TargetingComponent& targeting = object->GetTargeting();
    ASSERT_EQ(targeting.GetHitZoneCount(), 3);
    EXPECT_EQ(targeting.GetDefaultHitZone(), 0);
    EXPECT_EQ(targeting.GetHitZone(1)->GetName(), "hitzone_nose");

    qlr::Matrix43 frame;
    unit->GetMatrix(frame);
    qlr::Vector3 noseAt;
    targeting.GetHitZone(1)->GetPosition(noseAt);
    EXPECT_LT((noseAt - frame.TransformPoint(nose.point)).Length(), 0.05f) << "the zone stands where the unit is";

    struct Case {
        const char* what;
        qlr::Vector3 local;
        int zone;
    };
    const Case cases[] = {
        {"by the nose", qlr::Vector3(390.0f, 20.0f, 0.0f), 1},
        {"at the centre", qlr::Vector3(30.0f, 0.0f, 0.0f), 0},
        {"by the switched-off tail", qlr::Vector3(-390.0f, 0.0f, 0.0f), 0},
        {"out of every reach", qlr::Vector3(3000.0f, 0.0f, 0.0f), 0},
    };
    for (const Case& c : cases) {
        const qlr::Vector3 world = frame.TransformPoint(c.local);
        EXPECT_EQ(ai->FindZone(unit->CoordToLocal(world)), c.zone) << c.what;
        EXPECT_EQ(targeting.FindHitZoneAt(world), c.zone) << c.what;
    }
    EXPECT_TRUE(ai->IsZoneActive(1));
    EXPECT_FALSE(ai->IsZoneActive(2));
    EXPECT_FALSE(ai->IsZoneActive(3));
    ai->BookZoneDamage(1, 0.25f);
    ai->BookZoneDamage(3, 1.0f);
    EXPECT_FLOAT_EQ(ai->GetZoneBooked(1), 0.25f);
    EXPECT_FLOAT_EQ(ai->GetZoneBooked(3), 0.0f);
    ai->ClearZones();
    EXPECT_EQ(targeting.GetHitZoneCount(), 0);
    EXPECT_EQ(ai->FindZone(qlr::Vector3(0.0f, 0.0f, 0.0f)), -1);
    EXPECT_FLOAT_EQ(ai->GetZoneBooked(1), 0.0f);
}
