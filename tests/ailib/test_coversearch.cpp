// The cover search: its cache's expiry and removal, the choice among the
// candidates, the gathering of covers from the world around the searched
// point, and the agent sizes that decide which entities are worth it.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/AIScriptGlobals.h"
#include "AILib/BoxCover.h"
#include "AILib/CoverCache.h"
#include "AILib/CoverSearch.h"
#include "AILib/PointCover.h"
#include "AILib/WaypointCover.h"
#include "ailib/cover_fixture.h"
#include "script/qlr_scriptvariable.h"
#include "support/identity.h"

using namespace covertest;

namespace {

// Whether found is the expected cover: a last-use time written into the
// expected one is read in found. The time is put back after.
bool IsSameCover(const Cover* found, Cover* expected)
{
    if (!found || !expected)
        return false;
    const float kept = expected->GetLastUsed();
    expected->SetLastUsed(found->GetLastUsed() == 7.0f ? 11.0f : 7.0f);
    const bool same = found->GetLastUsed() == expected->GetLastUsed();
    expected->SetLastUsed(kept);
    return same;
}

// A cover with one slot at a fixed place, for any agent.
class FixedCover : public Cover {
public:
    FixedCover(CoverWorld& world, const Vector3& at) : Cover(world), m_at(at) {}
    int GetSlotCount() const override { return 2; }
    bool IsFull() const override { return GetLockedSlots() > 1; }
    int FindSlot(const Object&, const Vector3&, Vector3& out, int) override
    {
        if (!IsEnabled())
            return -1;
        out = m_at;
        return 1;
    }
    void GetSlotPosition(Vector3& out, int, const Vector3&) const override { out = m_at; }
    void GetPosition(Vector3& out, const Vector3&) const override { out = m_at; }
    bool Prepare(const AgentSizes&) override { return true; }
    std::uint32_t GetLocker(int) const override { return 0; }
    void SetLocker(int, std::uint32_t) override {}

private:
    Vector3 m_at;
};

class CoverCacheTest : public CoverContextTest {
protected:
    FixedCover* AddFixed(const Vector3& at, const qlr::Entity* entity = nullptr)
    {
        auto cover = std::make_unique<FixedCover>(world, at);
        FixedCover* added = cover.get();
        cache.Add(entity, std::move(cover));
        return added;
    }
    TestCoverWorld world;
    CoverCache cache{world};
};

} // namespace

TEST_F(CoverCacheTest, ExpiryDropsCoversUnusedForMoreThanTwentySeconds)
{
    struct Row {
        const char* name;
        float age;
        bool locked, disabled, kept;
    };
    const Row rows[] = {
        {"used 20000 ms ago", 20000.0f, false, false, true},
        {"used 20001 ms ago", 20001.0f, false, false, false},
        {"locked, 20001 ms", 20001.0f, true, false, true},
        {"disabled", 0.0f, false, true, false},
        {"disabled and locked", 0.0f, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoverCache rowCache(world);
        world.time = 1000.0f;
        auto made = std::make_unique<FixedCover>(world, Vector3(0.0f, 0.0f, 0.0f));
        FixedCover* cover = made.get();
        rowCache.Add(nullptr, std::move(made));
        if (row.locked)
            cover->LockSlot(0, nullptr);
        if (row.disabled)
            cover->Disable();
        world.time = 1000.0f + row.age;
        rowCache.Expire();
        ASSERT_EQ(rowCache.GetIndexCoverCount(), row.kept ? 1u : 0u);
        // A locked cover counts as used now.
        if (row.locked)
            EXPECT_FLOAT_EQ(cover->GetLastUsed(), world.time);
    }
}

TEST_F(CoverCacheTest, RemovingAnEntityWithALockedSlotOnlyDisablesItsCover)
{
    WorldEntity hut(Vector3(0.0f, 0.0f, 0.0f), AAB(-100.0f, -100.0f, 0.0f, 100.0f, 100.0f, 100.0f));
    WorldEntity shed(Vector3(500.0f, 0.0f, 0.0f), AAB(-100.0f, -100.0f, 0.0f, 100.0f, 100.0f, 100.0f));
    FixedCover* held = AddFixed(Vector3(0.0f, 0.0f, 0.0f), hut.get());
    AddFixed(Vector3(500.0f, 0.0f, 0.0f), shed.get());
    EXPECT_FALSE(cache.IsNewEntity(hut.get()));
    held->LockSlot(1, nullptr);
    EXPECT_EQ(cache.RemoveEntity(hut.get()), 1);
    EXPECT_EQ(cache.RemoveEntity(shed.get()), 0);
    EXPECT_EQ(cache.RemoveEntity(shed.get()), -1);
    EXPECT_TRUE(cache.IsNewEntity(shed.get()));
    ASSERT_EQ(cache.GetEntityCoverCount(), 1u);
    EXPECT_FALSE(held->IsEnabled());
    // A disabled cover is no candidate.
    Agent agent(2);
    EXPECT_EQ(cache.FindBest(Vector3(0.0f, 0.0f, 0.0f), *agent, Vector3(900.0f, 0.0f, 0.0f), 1000.0f, nullptr,
                             nullptr),
              nullptr);
    cache.Expire();
    EXPECT_EQ(cache.GetEntityCoverCount(), 1u);
    held->UnlockSlot(1);
    cache.Expire();
    EXPECT_EQ(cache.GetEntityCoverCount(), 0u);
    // An entity marked as giving no cover is never new again.
    cache.MarkNoCover(shed.get());
    EXPECT_FALSE(cache.IsNewEntity(shed.get()));
}

// Search point at the origin, threat at (10, 0): a slot at x scores
// 20 x - 100. The agent stands at (20, 0): a slot straight west of the
// threat lies beyond it; one far to the side does not.
TEST_F(CoverCacheTest, TheBestScoredSlotThatDoesNotLieBeyondTheThreatWins)
{
    const Vector3 point(0.0f, 0.0f, 0.0f);
    const Vector3 threat(10.0f, 0.0f, 0.0f);
    struct Row {
        const char* name;
        Vector3 best, second; // scores -50 and -10
        bool expectSecond;
    };
    const Row rows[] = {
        {"the -50 one beyond the threat", Vector3(2.5f, 0.0f, 0.0f), Vector3(4.5f, 100.0f, 0.0f), true},
        {"both beyond: the best score", Vector3(2.5f, 0.0f, 0.0f), Vector3(4.5f, 0.0f, 0.0f), false},
        {"neither beyond", Vector3(2.5f, 100.0f, 0.0f), Vector3(4.5f, 100.0f, 0.0f), false},
    };
    Agent agent(2, Vector3(20.0f, 0.0f, 0.0f));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoverCache rowCache(world);
        auto second = std::make_unique<FixedCover>(world, row.second);
        auto best = std::make_unique<FixedCover>(world, row.best);
        Cover* secondCover = second.get();
        Cover* bestCover = best.get();
        // The later-scored one first: the order is the score's.
        rowCache.Add(nullptr, std::move(second));
        rowCache.Add(nullptr, std::move(best));
        int slot = -1;
        Cover* found = rowCache.FindBest(point, *agent, threat, 200.0f, nullptr, &slot);
        EXPECT_TRUE(IsSameCover(found, row.expectSecond ? secondCover : bestCover));
        EXPECT_EQ(slot, 1);
    }
    // Measured from the search point (an agent without entity) the slots
    // lie west of the threat, not beyond it: the best score wins.
    CoverCache plain(world);
    auto best = std::make_unique<FixedCover>(world, Vector3(2.5f, 0.0f, 0.0f));
    Cover* bestCover = best.get();
    plain.Add(nullptr, std::make_unique<FixedCover>(world, Vector3(4.5f, 100.0f, 0.0f)));
    plain.Add(nullptr, std::move(best));
    Agent unplaced(2);
    EXPECT_TRUE(IsSameCover(plain.FindBest(point, *unplaced, threat, 200.0f, nullptr, nullptr), bestCover));
}

TEST_F(CoverCacheTest, ThePreviousCoverAndCoversOutOfReachAreNeverChosen)
{
    Agent agent(2);
    const Vector3 threat(1000.0f, 0.0f, 0.0f);
    FixedCover* nearer = AddFixed(Vector3(-50.0f, 0.0f, 0.0f));
    FixedCover* farther = AddFixed(Vector3(-150.0f, 0.0f, 0.0f));
    AddFixed(Vector3(-400.0f, 0.0f, 0.0f)); // beyond the radius
    const Vector3 point(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(IsSameCover(cache.FindBest(point, agent.object[0], threat, 200.0f, nullptr, nullptr), farther));
    EXPECT_TRUE(IsSameCover(cache.FindBest(point, *agent, threat, 200.0f, farther, nullptr), nearer));
    int slot = 7;
    farther->Disable();
    EXPECT_EQ(cache.FindBest(point, *agent, threat, 200.0f, nearer, &slot), nullptr);
    EXPECT_EQ(slot, 7);
    // Looked at: the candidates' last used time is the search's.
    world.time = 5000.0f;
    cache.FindBest(point, *agent, threat, 200.0f, nullptr, nullptr);
    EXPECT_FLOAT_EQ(nearer->GetLastUsed(), 5000.0f);
}

namespace {

// A search over a world of trees, buildings, players and waypoints, with an
// open graph and the two agent kinds.
class CoverSearchTest : public CoverContextTest {
protected:
    void SetUp() override
    {
        CoverContextTest::SetUp();
        auto owned = std::make_unique<TestCoverWorld>();
        world = owned.get();
        world->graph = &graph;
        world->templates[2] = &*infantryTemplate;
        world->templates[3] = &*vehicleTemplate;
        search = std::make_unique<CoverSearch>(std::move(owned));
        auto made = std::make_unique<KindCollector>(*world);
        collector = made.get();
        search->SetCollector(std::move(made));
        search->RegisterAgentSize(2, kInfantry);
        search->RegisterAgentSize(3, kVehicle);
    }
    void TearDown() override
    {
        search.reset();
        things.clear();
        CoverContextTest::TearDown();
    }
    qlr::Entity* Tree(const Vector3& at)
    {
        things.push_back(std::make_unique<WorldEntity>(at, AAB(-10.0f, -10.0f, 0.0f, 10.0f, 10.0f, 300.0f)));
        collector->kinds[things.back()->get()->GetSerial()] = 1;
        world->entities.push_back(things.back()->get());
        return things.back()->get();
    }
    qlr::Entity* Building(const Vector3& at, float half, float height)
    {
        things.push_back(std::make_unique<WorldEntity>(at, AAB(-half, -half, 0.0f, half, half, height)));
        collector->kinds[things.back()->get()->GetSerial()] = 2;
        world->entities.push_back(things.back()->get());
        return things.back()->get();
    }

    OpenGraph graph;
    Agent infantryTemplate{2};
    Agent vehicleTemplate{3};
    TestCoverWorld* world = nullptr;
    KindCollector* collector = nullptr;
    std::vector<std::unique_ptr<WorldEntity>> things;
    std::unique_ptr<CoverSearch> search;
};

} // namespace

TEST_F(CoverSearchTest, ASecondSearchAtTheSamePlaceIsAnsweredFromTheCache)
{
    Tree(Vector3(300.0f, 0.0f, 0.0f));
    Agent agent(2);
    const Vector3 threat(2000.0f, 0.0f, 0.0f);
    int slot = -1;
    Cover* first = search->FindCover(threat, false, Vector3(0.0f, 0.0f, 0.0f), *agent, 1000.0f, nullptr, &slot);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(world->entityQueries, 1);
    EXPECT_EQ(world->waypointQueries, 1);
    // The world was asked over the radius and 512 up and down.
    EXPECT_FLOAT_EQ(world->lastBox.min.x, -1000.0f);
    EXPECT_FLOAT_EQ(world->lastBox.max.z, 512.0f);
    Vector3 at;
    first->GetSlotPosition(at, slot, threat);
    EXPECT_FLOAT_EQ(at.x, 300.0f - PointCover::kBehind);
    Cover* again = search->FindCover(threat, false, Vector3(0.0f, 0.0f, 0.0f), *agent, 1000.0f, nullptr, nullptr);
    EXPECT_TRUE(IsSameCover(again, first));
    EXPECT_EQ(world->entityQueries, 1);
    // Asked to leave it, the search gathers again but finds no other.
    EXPECT_EQ(search->FindCover(threat, false, Vector3(0.0f, 0.0f, 0.0f), *agent, 1000.0f, first, nullptr), nullptr);
    EXPECT_EQ(world->entityQueries, 2);
    EXPECT_EQ(search->GetCache().GetEntityCoverCount(), 1u);
}

TEST_F(CoverSearchTest, TheSmallestAgentSetsTheBoxCoverThresholds)
{
    struct Row {
        const char* name;
        std::vector<std::pair<int, AAB>> sizes;
        float minSize, minHeight;
    };
    const AAB cube(0.0f, 0.0f, 0.0f, 64.0f, 64.0f, 64.0f);
    const AAB flat(0.0f, 0.0f, 0.0f, 256.0f, 256.0f, 96.0f);
    const Row rows[] = {
        {"cube first", {{2, cube}, {3, flat}}, 27648.0f, 64.0f},
        {"cube second", {{3, flat}, {2, cube}}, 27648.0f, 64.0f},
        {"flat alone", {{3, flat}}, 2.25f * (256.0f * 256.0f * 2.0f + 96.0f * 96.0f), 96.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CoverSearch sized(std::make_unique<TestCoverWorld>());
        EXPECT_FLOAT_EQ(sized.GetSmallestAgent().max.x, FLT_MAX);
        auto made = std::make_unique<CoverCollector>(sized.GetWorld());
        CoverCollector* used = made.get();
        sized.SetCollector(std::move(made));
        for (const auto& [type, box] : row.sizes)
            sized.RegisterAgentSize(type, box);
        Agent agent(2);
        sized.FindCover(Vector3(0.0f, 0.0f, 0.0f), false, Vector3(0.0f, 0.0f, 0.0f), *agent, 100.0f, nullptr, nullptr);
        EXPECT_FLOAT_EQ(used->GetFilter().GetMinSize(), row.minSize);
        EXPECT_FLOAT_EQ(used->GetFilter().GetMinHeight(), row.minHeight);
        EXPECT_EQ(sized.GetAgentSizes().size(), row.sizes.size());
    }
}

TEST_F(CoverSearchTest, AGatheringTakesAtMostFourTreesAndEveryLargeBuilding)
{
    for (int i = 0; i < 6; ++i)
        Tree(Vector3(100.0f + 50.0f * static_cast<float>(i), 500.0f, 0.0f));
    qlr::Entity* hall = Building(Vector3(-400.0f, 0.0f, 0.0f), 150.0f, 200.0f);
    // Too small a box for the infantry's 1.5 footprint diagonals.
    qlr::Entity* crate = Building(Vector3(400.0f, -400.0f, 0.0f), 20.0f, 100.0f);
    // Tall enough only without ground.
    qlr::Entity* slab = Building(Vector3(0.0f, -400.0f, 0.0f), 150.0f, 60.0f);
    world->ground = 0.0f;
    Agent agent(2);
    search->FindCover(Vector3(0.0f, 0.0f, 5000.0f), false, Vector3(0.0f, 0.0f, 0.0f), *agent, 2000.0f, nullptr,
                      nullptr);
    EXPECT_EQ(collector->GetCount(), 6);
    EXPECT_EQ(collector->GetPointList().size(), 4u);
    ASSERT_EQ(collector->GetBoxList().size(), 1u);
    EXPECT_EQ(identity::SerialOf(collector->GetBoxList()[0].second), identity::SerialOf(hall));
    auto* box = dynamic_cast<BoxCover*>(search->GetCache().GetEntityCover(hall));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetUpAxis(), 0);
    EXPECT_TRUE(search->GetCache().IsNewEntity(crate));
    EXPECT_TRUE(search->GetCache().IsNewEntity(slab));
    EXPECT_EQ(search->GetCache().GetEntityCoverCount(), 5u);
}

TEST_F(CoverSearchTest, BuildingsWithoutSlotsAreNotTriedAgain)
{
    // Every node around the hall blocked: it gives no slot.
    qlr::Entity* hall = Building(Vector3(0.0f, 0.0f, 0.0f), 150.0f, 200.0f);
    graph.blocked = {{Vector3(0.0f, 0.0f, 0.0f), 1000.0f}};
    Agent agent(2);
    const Vector3 threat(-2000.0f, 0.0f, 0.0f);
    EXPECT_EQ(search->FindCover(threat, false, Vector3(0.0f, 0.0f, 0.0f), *agent, 1000.0f, nullptr, nullptr), nullptr);
    EXPECT_FALSE(search->GetCache().IsNewEntity(hall));
    EXPECT_EQ(search->GetCache().GetEntityCoverCount(), 0u);
    const size_t asked = graph.asked.size();
    graph.blocked.clear();
    EXPECT_EQ(search->FindCover(threat, false, Vector3(0.0f, 0.0f, 0.0f), *agent, 1000.0f, nullptr, nullptr), nullptr);
    EXPECT_EQ(graph.asked.size(), asked);
}

TEST_F(CoverSearchTest, APlayersEntityGivesBoxCoverBehindIt)
{
    // A player's vehicle between the agent and the threat, with nodes only
    // on its east side; the search finds the slot there, away from the
    // threat.
    navtest::PointGraph east({Vector3(210.0f, -75.0f, 0.0f), Vector3(210.0f, 75.0f, 0.0f)});
    world->graph = &east;
    things.push_back(std::make_unique<WorldEntity>(Vector3(0.0f, 0.0f, 0.0f),
                                                   AAB(-150.0f, -150.0f, 0.0f, 150.0f, 150.0f, 200.0f)));
    qlr::Entity* vehicle = things.back()->get();
    world->players.push_back(vehicle);
    Agent agent(2, Vector3(500.0f, 0.0f, 0.0f));
    const Vector3 threat(-2000.0f, 0.0f, 0.0f);
    int slot = -1;
    Cover* cover = search->FindCover(threat, false, Vector3(400.0f, 0.0f, 0.0f), *agent, 1000.0f, nullptr, &slot);
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(IsSameCover(cover, search->GetCache().GetEntityCover(vehicle)));
    Vector3 at;
    cover->GetSlotPosition(at, slot, threat);
    EXPECT_FLOAT_EQ(at.x, 210.0f);
    EXPECT_EQ(slot, BoxCover::SlotIndex(1, 0, 0));
    // The vehicle goes: so does its cover.
    EXPECT_EQ(search->RemoveEntity(vehicle), 0);
    EXPECT_EQ(search->RemoveEntity(vehicle), -1);
}

TEST_F(CoverSearchTest, CoveringWaypointsGiveOneCoverEach)
{
    WPInst covering, plain, sniping;
    covering.Init(Vector3(100.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 180.0f, 0.0f, 0x9u);
    plain.Init(Vector3(-100.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 180.0f, 0.0f, 0x1u);
    sniping.Init(Vector3(0.0f, 100.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 180.0f, 0.0f, 0xAu);
    world->waypoints = {&covering, &plain, &sniping};
    Agent agent(2);
    const Vector3 threat(2000.0f, 0.0f, 0.0f);
    int slot = -1;
    Cover* cover = search->FindCover(threat, false, Vector3(0.0f, 0.0f, 0.0f), *agent, 1000.0f, nullptr, &slot);
    ASSERT_NE(cover, nullptr);
    const WPInst& held = dynamic_cast<WaypointCover&>(*cover).GetWaypoint();
    EXPECT_EQ(held.GetFlags(), 0x9u) << "the covering waypoint's cover";
    EXPECT_EQ(held.GetPosition(), covering.GetPosition());
    ASSERT_EQ(search->GetCache().GetIndexCoverCount(), 1u);
    // Gathering again (the cover excluded) adds no second cover for it.
    EXPECT_EQ(search->FindCover(threat, false, Vector3(0.0f, 0.0f, 0.0f), *agent, 1000.0f, cover, nullptr), nullptr);
    EXPECT_EQ(world->waypointQueries, 2);
    EXPECT_EQ(search->GetCache().GetIndexCoverCount(), 1u);
}

TEST_F(CoverSearchTest, AFailedWorldQueryGathersNoEntities)
{
    Tree(Vector3(300.0f, 0.0f, 0.0f));
    world->queryFails = true;
    Agent agent(2);
    EXPECT_EQ(search->FindCover(Vector3(2000.0f, 0.0f, 0.0f), false, Vector3(0.0f, 0.0f, 0.0f), *agent, 1000.0f,
                                nullptr, nullptr),
              nullptr);
    EXPECT_EQ(search->GetCache().GetEntityCoverCount(), 0u);
}

TEST_F(CoverSearchTest, TheScriptsSearchWritesTheSlotOnlyWhenItFindsACover)
{
    Tree(Vector3(300.0f, 0.0f, 0.0f));
    tideai::AIManager manager(nullptr);
    manager.SetCoverSearch(std::move(search));
    Agent agent(2);
    Agent threat(2, Vector3(2000.0f, 0.0f, 0.0f));
    Vector3 point(0.0f, 0.0f, 0.0f);
    qlr::IVariable values[6];
    qlr::IVariable* args[6];
    for (int i = 0; i < 6; ++i)
        args[i] = &values[i];
    const auto call = [&](qlr::Instance* who, float radius, qlr::Instance* from, qlr::Instance* previous) {
        values[0].SetPtr(who);
        values[1].SetPtr(&point);
        values[2].SetFloat(radius);
        values[3].SetPtr(from);
        values[4].SetInt(-7);
        values[5].SetPtr(previous);
        qlr::Variable result{};
        result.value.SetPtr(&point);
        AIScriptGlobals::FindClosestCover(args, &result);
        return static_cast<qlr::Instance*>(result.value.p);
    };
    qlr::Instance* found = call(agent.object, 1000.0f, threat.object, nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(Cover::FromInstance(found), nullptr);
    EXPECT_EQ(values[4].i, 0);
    struct Row {
        const char* name;
        qlr::Instance* agent;
        float radius;
        qlr::Instance* threat;
    };
    const Row rows[] = {
        {"nothing within the radius", agent.object, 10.0f, threat.object},
        {"no agent", nullptr, 1000.0f, threat.object},
        {"no threat", agent.object, 1000.0f, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(call(row.agent, row.radius, row.threat, nullptr), nullptr);
        EXPECT_EQ(values[4].i, -7);
    }
    // The cover found, as the previous one, is passed over.
    EXPECT_EQ(call(agent.object, 1000.0f, threat.object, found), nullptr);
    manager.SetCoverSearch(nullptr);
}
