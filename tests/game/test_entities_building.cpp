// The building: its construction through the five timed stages (the third
// on strategic time), capture and hack, the failures of TryCapture, the
// collapse along the template's timings, the save record and the wreck
// placed on a neutral island.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AILib/ArcSensor.h"
#include "AILib/Object.h"
#include "AILib/Player.h"
#include "AILib/PointHitZone.h"
#include "AILib/TargetingComponent.h"
#include "AILib/SensorTable.h"
#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "support/identity.h"
#include "interactive_bench.h"
#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
#include "island_game_record.h"
#include "support/chosen_for_test.h"
#include "standins/StandInBuildingServices.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "standins/StandInDamageParticleServices.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "standins/qlr_clipmodelstandin.h"

namespace building_test {

using interactive_test::InteractiveGame;

// The bench's game, which also notes what buildings tell it.
class BuildGame : public InteractiveGame {
public:
    void ReportBuildFailure(int code) override { gameFailures.push_back(code); }
    void RaiseCampaignEvent(const char* name, qlr::Instance*, qlr::Instance*) override
    {
        campaign.push_back(name);
    }
    void MarkStrategicMapDirty() override { ++mapRefreshes; }
    bool GetCurrentIslandType(int& type) override
    {
        type = islandType;
        return hasIslandType;
    }
    bool hasIslandType = false;
    int islandType = 0;
    std::vector<int> gameFailures;
    std::vector<std::string> campaign;
    unsigned mapRefreshes = 0;
};

struct Row {
    float buildSpeed = 2.0f;
    float dt1 = 1.0f, dt2 = 2.0f, dt3 = 1.0f;
    float dtws = 0.0f, dtwl = 2.0f;
    float dtax = 10.0f, dtay = 20.0f, dtaz = 0.0f;
    bool destroyedOnNeutral = false;
    // Damage rows of the building's type: one for the whole building (fire
    // row 31 below 25 %, smoke row 32 below 60 %), one for a hit zone.
    bool damageRows = false;
    // The whole building's fire row is of neither kind.
    bool fireOfNoKind = false;
};

class BuildingTest : public interactive_test::SidedInteractiveTest {
protected:
    std::string Script() const override
    {
        return "int Fails;\nint FailCode;\nint Built;\nint Hacks;\nint Raised;\n"
               "class TestBuilding extends Building\n{\n"
               "    void OnBuildFail(int code)\n    {\n        FailCode = code;\n        Fails = Fails + 1;\n    }\n"
               "    void OnBuilt()\n    {\n        Built = Built + 1;\n    }\n"
               "    void OnHack()\n    {\n        Hacks = Hacks + 1;\n    }\n"
               "    void OnBuildShieldRaised()\n    {\n        Raised = Raised + 1;\n    }\n}\n";
    }
    void SetUp() override
    {
        SidedInteractiveTest::SetUp();
        SetGame(&buildGame);
        buildGame.world = world;
        for (unsigned id = 0; id < 3; ++id)
            buildGame.players.push_back(std::make_unique<interactive_test::FakePlayer>(id * 10));
        for (std::size_t i = 0; i < buildGame.players.size(); ++i)
            buildGame.players[i]->object = reinterpret_cast<qlr::Instance*>(&sides[i]);
        UseRow(Row());
        SetBuildingServices(&services);
    }
    void TearDown() override
    {
        for (game::Building* b : made)
            b->Delete();
        made.clear();
        SetBuildingServices(nullptr);
        SetGame(nullptr);
        GetSessionTables().FreeSessionPreloads();
        SidedInteractiveTest::TearDown();
    }
    // The warnings of earlier rows are forgotten unless asked to keep them.
    // The rows of a building with one weapon on mount point 70: its
    // horizontal and vertical limits and its turn (degrees).
    void StoreTurretBuilding(float haMin, float haMax, float vaMin, float vaMax, float turn)
    {
        Store({{"Constant",
                {{4368, {{"FloatValue", 1.0f}}},
                 {4369, {{"FloatValue", 1.0f}}},
                 {4370, {{"FloatValue", 1.0f}}},
                 {4371, {{"FloatValue", 1.0f}}}}},
               {"Entity", {{617, {{"DefaultStyle", 21}}}}},
               {"EntityStyle", {{21, {{"Entity", 617}, {"BaseHP", 100.0f}, {"IDBuilding", 5}}}}},
               {"BuildingType", {{2, {}}}},
               {"Building", {{5, {{"BuildSpeed", 2.0f}, {"Type", 2}}}}},
               {"Weapon", {{40, {}}}},
               {"MountPoint",
                {{70, {{"HAMin", haMin}, {"HAMax", haMax}, {"VAMin", vaMin}, {"VAMax", vaMax}, {"AY", turn}}}}},
               {"EntityMountPoint", {{1, {{"Entity", 617}, {"MountPoint", 70}}}}},
               {"ItemMountPoint", {{1, {{"Item", 501}, {"MountPoint", 70}}}}},
               {"Item", {{501, {{"Weapon", 40}}}}}});
    }

    void UseRow(const Row& r, bool forgetWarnings = true)
    {
        if (forgetWarnings)
            game::Building::ForgetRowWarnings();
        Store({{"Constant",
                {{4368, {{"FloatValue", 1.0f}}},
                 {4369, {{"FloatValue", 1.0f}}},
                 {4370, {{"FloatValue", 1.0f}}},
                 {4371, {{"FloatValue", 1.0f}}}}},
               {"Entity", {{617, {{"DefaultStyle", 21}}}}},
               {"EntityStyle", {{21, {{"Entity", 617}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"IDBuilding", 5}}}}},
               {"BuildingType", {{1, {}}, {2, {}}}},
               {"Building",
                {{5,
                  {{"BuildSpeed", r.buildSpeed},
                   {"Type", 2},
                   {"DT1", r.dt1},
                   {"DT2", r.dt2},
                   {"DT3", r.dt3},
                   {"DTWS", r.dtws},
                   {"DTWL", r.dtwl},
                   {"DTAX", r.dtax},
                   {"DTAY", r.dtay},
                   {"DTAZ", r.dtaz},
                   {"DestroyedOnNeutral", r.destroyedOnNeutral ? 1.0f : 0.0f}}}}},
               {"Particles",
                {{31, {{"Fire", r.fireOfNoKind ? 0.0f : 1.0f}}}, {32, {{"Smoke", 1.0f}}}, {33, {{"Fire", 1.0f}}}}},
               {"Damage",
                r.damageRows ? Rows{{1,
                                     {{"EntityType", 617},
                                      {"FireParticle", 31},
                                      {"SmokeParticle", 32},
                                      {"DmgFire", 25.0f},
                                      {"DmgSmoke", 60.0f}}},
                                    {2, {{"EntityType", 617}, {"FireParticle", 33}, {"DmgFire", 90.0f}}}}
                             : Rows{}},
               {"HitZone", {{7, {{"Damage", 2}}}}}});
        // The damage rows reach the buildings as the session's damage
        // effects.
        GetSessionTables().PreloadSession(store.get());
    }
    qlr::Instance* Side(int i) { return reinterpret_cast<qlr::Instance*>(&sides[i]); }
    // A building of player 0 (the game's number 1) from entity keys.
    game::Building* Make(const std::string& keys = "")
    {
        qlr::EntityData* data =
            LoadEntities("$ent InteractiveEntity {\n coords \"100 200 50\"\n player \"0\"\n" + keys + "}\n");
        EXPECT_NE(data, nullptr) << LogText();
        auto* building = New<game::Building>("TestBuilding");
        EXPECT_NE(building, nullptr) << LogText();
        if (!building || !data)
            return nullptr;
        made.push_back(building);
        // Made without its source: placed as the class object would.
        building->SetOrigin(qlr::Vector3(100.0f, 200.0f, 50.0f));
        building->InitFromSource(data->GetEntity(0));
        return building;
    }
    // Frames of 0.1 s (strategic time warped by the factor) until the
    // building stands, at most limit frames; the seconds of each state.
    std::map<std::uint32_t, float> RunToStanding(game::Building* b, float warp, int limit = 20000)
    {
        std::map<std::uint32_t, float> seconds;
        for (int i = 0; i < limit && b->GetState() != game::Building::Standing; ++i) {
            seconds[b->GetState()] += 0.1f;
            b->Frame(0.1f, 0.1f * warp);
        }
        return seconds;
    }

    BuildGame buildGame;
    gamestandins::StandInBuildingServices services;
    std::vector<game::Building*> made;
};

TEST_F(BuildingTest, ARuinIsBuiltThroughFiveTimedStages)
{
    game::Building* ruin = Make(" spawn \"2\"\n");
    ASSERT_NE(ruin, nullptr);
    ASSERT_EQ(ruin->GetState(), game::Building::Ruin);
    EXPECT_TRUE(ruin->IsConstructionSite());
    EXPECT_NE(services.GetSite(), nullptr);
    game::IslandGameRecord island;
    ChosenForTest<game::IslandBuildingGame> chosen(island);
    ASSERT_TRUE(ruin->TryCapture(nullptr, Side(2), game::Building::BuildItem));
    EXPECT_EQ(ruin->GetState(), game::Building::Preparing);
    EXPECT_EQ(ruin->GetActionId(), game::Building::BuildItem);
    ASSERT_NE(services.GetShield(), nullptr);
    EXPECT_EQ(services.GetShield()->GetStoredLevel(), 255); // level 0
    std::vector<std::uint32_t> order;
    std::map<std::uint32_t, float> seconds;
    for (int i = 0; i < 5000 && ruin->GetState() != game::Building::Standing; ++i) {
        if (order.empty() || order.back() != ruin->GetState())
            order.push_back(ruin->GetState());
        seconds[ruin->GetState()] += 0.1f;
        ruin->Frame(0.1f, 0.1f);
        if (ruin->GetState() == game::Building::Growing) {
            EXPECT_EQ(services.GetShield()->GetStoredLevel(), 0); // level 1 while it grows
        }
    }
    order.push_back(ruin->GetState());
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 4, 5, 6, 7, 2}));
    const std::map<std::uint32_t, float> expected = {{3, 3.0f}, {4, 2.0f}, {5, 120.0f}, {6, 2.0f}, {7, 3.0f}};
    for (const auto& [state, duration] : expected)
        EXPECT_NEAR(seconds[state], duration, 0.25f) << "state " << state;
    EXPECT_EQ(IntOf("Built"), 1);
    EXPECT_EQ(IntOf("Raised"), 1);
    // Standing, it is offered once to the units that wait to capture it.
    EXPECT_EQ(island.offeredCaptures, (std::vector<game::GameEntity*>{ruin}));
    EXPECT_EQ(SideOf(ruin->GetPlayer()), 2);
    EXPECT_EQ(ruin->GetPendingOwner(), nullptr);
    EXPECT_EQ(ruin->GetActionId(), game::Building::NoAction);
    EXPECT_EQ(services.GetShield(), nullptr);
    EXPECT_EQ(services.GetSite(), nullptr);
    EXPECT_FLOAT_EQ(ruin->GetHealth(), 1.0f);
    // Standing: more frames change nothing and build nothing again.
    for (int i = 0; i < 50; ++i)
        ruin->Frame(0.1f, 0.1f);
    EXPECT_EQ(IntOf("Built"), 1);
    EXPECT_EQ(island.offeredCaptures.size(), 1u);
    EXPECT_EQ(ruin->GetState(), game::Building::Standing);
    // Built, it changes hands like any standing building.
    ruin->SetPlayer(Side(1));
    EXPECT_EQ(SideOf(ruin->GetPlayer()), 1);
}

TEST_F(BuildingTest, TimeWarpShortensOnlyTheStrategicStage)
{
    game::Building* ruin = Make(" spawn \"2\"\n");
    ASSERT_NE(ruin, nullptr);
    ASSERT_TRUE(ruin->TryCapture(nullptr, Side(2), game::Building::BuildItem));
    const std::map<std::uint32_t, float> seconds = RunToStanding(ruin, 4.0f);
    ASSERT_EQ(ruin->GetState(), game::Building::Standing);
    EXPECT_NEAR(seconds.at(5), 30.0f, 0.25f);
    EXPECT_NEAR(seconds.at(3), 3.0f, 0.25f);
    EXPECT_NEAR(seconds.at(4), 2.0f, 0.25f);
    EXPECT_NEAR(seconds.at(6), 2.0f, 0.25f);
    EXPECT_NEAR(seconds.at(7), 3.0f, 0.25f);
}

TEST_F(BuildingTest, ABuildSpeedOfNoDurationEndsTheStageWithOneWarning)
{
    Row row;
    row.buildSpeed = 0.0f;
    UseRow(row);
    LogCapture log;
    for (int n = 0; n < 2; ++n) {
        game::Building* ruin = Make(" spawn \"2\"\n");
        ASSERT_NE(ruin, nullptr);
        ASSERT_TRUE(ruin->TryCapture(nullptr, Side(2), game::Building::BuildItem));
        const std::map<std::uint32_t, float> seconds = RunToStanding(ruin, 1.0f);
        ASSERT_EQ(ruin->GetState(), game::Building::Standing);
        EXPECT_LE(seconds.at(5), 0.25f);
        EXPECT_TRUE(std::isfinite(ruin->GetHealth()));
    }
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.find("BuildSpeed") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// The warning given once per row comes again for the row of each new
// store: stores made in turn take up the memory of the ones before, and
// their rows that of earlier rows.
TEST_F(BuildingTest, TheRowOfANewStoreIsWarnedAboutAgain)
{
    Row row;
    row.buildSpeed = 0.0f;
    for (int round = 0; round < 4; ++round) {
        UseRow(row, false);
        LogCapture log;
        game::Building* ruin = Make(" spawn \"2\"\n");
        ASSERT_NE(ruin, nullptr);
        ASSERT_TRUE(ruin->TryCapture(nullptr, Side(2), game::Building::BuildItem));
        RunToStanding(ruin, 1.0f);
        int warnings = 0;
        for (const std::string& line : log.lines)
            warnings += line.find("BuildSpeed") != std::string::npos;
        EXPECT_EQ(warnings, 1) << round;
    }
}

TEST_F(BuildingTest, ACaptureByAnotherPlayerEndsInTheHack)
{
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(building->GetState(), game::Building::Standing);
    ASSERT_EQ(building->GetPlayer(), Side(1));
    auto capturer = InteractiveTest::Make(617, false);
    capturer->SetPlayer(Side(2));
    building->SetActivationTime(2.0f);
    ASSERT_TRUE(building->TryCapture(capturer.get(), nullptr, game::Building::CaptureItem));
    EXPECT_TRUE(building->IsActivationInProgress());
    ASSERT_EQ(services.captures.size(), 1u);
    EXPECT_EQ(SideOf(services.captures[0].first), 2);
    // While the capture runs the building is still its owner's; the
    // capturer is only its pending owner.
    building->Frame(0.1f, 0.1f);
    EXPECT_EQ(SideOf(building->GetPlayer()), 1);
    EXPECT_EQ(SideOf(building->GetPendingOwner()), 2);
    for (int i = 0; i < 24; ++i)
        building->Frame(0.1f, 0.1f);
    EXPECT_EQ(IntOf("Hacks"), 1);
    EXPECT_EQ(SideOf(building->GetPlayer()), 2);
    ASSERT_EQ(services.hackNotices.size(), 1u);
    EXPECT_EQ(SideOf(services.hackNotices[0].first), 2);
    EXPECT_EQ(building->GetActionId(), game::Building::NoAction);
    EXPECT_EQ(building->GetState(), game::Building::Standing);
    // Captured, it changes hands again like any standing building.
    building->SetPlayer(Side(1));
    EXPECT_EQ(SideOf(building->GetPlayer()), 1);
}

TEST_F(BuildingTest, AnActivationStartedByItsScriptRunsInItsFramesToTheEnd)
{
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(building->GetState(), game::Building::Standing);
    building->EnableComplex();
    building->UpdateActivity(false);
    ASSERT_EQ(building->GetFlags() & qlr::TFL_ACTIVE, 0u) << "an idle standing building runs no frames";
    building->SetActivationTime(0.5f);
    building->StartActivation(nullptr);
    EXPECT_NE(building->GetFlags() & qlr::TFL_ACTIVE, 0u);
    EXPECT_NE(building->GetEventMask() & qlr::EV_FRAME, 0u);
    ASSERT_EQ(buildGame.campaign.size(), 1u);
    EXPECT_EQ(buildGame.campaign[0], "OnAction4Building");
    for (int i = 0; i < 6; ++i)
        building->Frame(0.1f, 0.1f);
    EXPECT_FALSE(building->IsActivationInProgress());
    EXPECT_EQ(IntOf("Hacks"), 1) << "the finished use ends as the hack of the pending owner";
}

TEST_F(BuildingTest, TheMapTelemetryHudAndEffectsHearOfEachChange)
{
    using Notices = std::vector<std::string>;
    // Construction: the telemetry on the takeover and on completion, then
    // the map entity enabled and powered, and the widget once built.
    game::Building* ruin = Make(" spawn \"2\"\n");
    ASSERT_NE(ruin, nullptr);
    services.notices.clear();
    ASSERT_TRUE(ruin->TryCapture(nullptr, Side(2), game::Building::BuildItem));
    EXPECT_EQ(services.NoticesOf(ruin), Notices{"telemetry"});
    RunToStanding(ruin, 1.0f);
    ASSERT_EQ(ruin->GetState(), game::Building::Standing);
    EXPECT_EQ(services.NoticesOf(ruin), (Notices{"telemetry", "telemetry", "map on", "widget"}));

    // Capture: the telemetry on the takeover and on the activation's end,
    // the widget with the hack.
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    auto capturer = InteractiveTest::Make(617, false);
    capturer->SetPlayer(Side(2));
    building->SetActivationTime(1.0f);
    ASSERT_TRUE(building->TryCapture(capturer.get(), nullptr, game::Building::CaptureItem));
    for (int i = 0; i < 15; ++i)
        building->Frame(0.1f, 0.1f);
    ASSERT_EQ(IntOf("Hacks"), 1);
    EXPECT_EQ(services.NoticesOf(building), (Notices{"telemetry", "telemetry", "widget"}));

    // Destruction: the map entity goes, the telemetry shows it (the death
    // effects are the building's Perish row's, which it has none of here);
    // the collapse adds nothing, and a reset to a site hides the map entity
    // again.
    services.notices.clear();
    ASSERT_NE(building->GetOwner(), nullptr);
    const unsigned refreshes = building->GetOwner()->GetStyleRefreshCount();
    building->DestroyEntity();
    EXPECT_EQ(services.NoticesOf(building), (Notices{"map off", "telemetry"}));
    // The owner record is taken again from the style the building shows.
    EXPECT_EQ(building->GetOwner()->GetStyleRefreshCount(), refreshes + 1);
    ASSERT_NE(building->GetStyleInfo(), nullptr);
    EXPECT_EQ(building->GetOwner()->GetStyleId(), building->GetStyleInfo()->id);
    for (int i = 0; i < 50; ++i)
        building->Frame(0.1f, 0.1f);
    ASSERT_EQ(building->GetState(), game::Building::Ruin);
    EXPECT_EQ(services.NoticesOf(building).size(), 2u);
    ruin->ResetToSite();
    EXPECT_EQ(services.NoticesOf(ruin), Notices{"map off"});
}

TEST_F(BuildingTest, UseStartsCaptureOrConstruction)
{
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    auto user = InteractiveTest::Make(617, false);
    user->SetPlayer(Side(2));
    building->Use(user.get(), true);
    EXPECT_EQ(building->GetActionId(), game::Building::CaptureItem);
    EXPECT_TRUE(building->IsActivationInProgress());
    // Without the flag nothing starts.
    game::Building* other = Make();
    other->Use(user.get(), false);
    EXPECT_EQ(other->GetActionId(), game::Building::NoAction);
}

TEST_F(BuildingTest, FailuresAreReportedByTheirCodes)
{
    struct Case {
        const char* name;
        std::string keys;
        int before; // frames of construction run first
        int player;
        int action;
        bool ownerMayCapture;
        int code; // 0: success
    };
    const std::vector<Case> cases = {
        {"capture of a site", " spawn \"2\"\n", 0, 2, game::Building::CaptureItem, false, 3},
        {"construction of a standing one", "", 0, 2, game::Building::BuildItem, false, 4},
        {"capture by its owner", "", 0, 1, game::Building::CaptureItem, false, 7},
        {"capture by its owner allowed", "", 0, 1, game::Building::CaptureItem, true, 0},
        {"work on one under construction", " spawn \"2\"\n", 5, 2, game::Building::BuildItem, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Building* b = Make(c.keys);
        ASSERT_NE(b, nullptr);
        if (c.before) {
            ASSERT_TRUE(b->TryCapture(nullptr, Side(2), game::Building::BuildItem));
            for (int i = 0; i < c.before; ++i)
                b->Frame(0.1f, 0.1f);
        }
        if (c.ownerMayCapture)
            b->m_traits |= game::Building::OwnerMayCapture;
        Global("FailCode")->value.SetInt(0);
        buildGame.gameFailures.clear();
        const std::uint32_t state = b->GetState();
        const int action = b->GetActionId();
        const bool ok = b->TryCapture(nullptr, Side(c.player), c.action);
        EXPECT_EQ(ok, c.code == 0);
        EXPECT_EQ(IntOf("FailCode"), c.code);
        if (c.code) {
            EXPECT_EQ(buildGame.gameFailures, std::vector<int>{c.code});
            // A failure leaves the building as it was.
            EXPECT_EQ(b->GetState(), state);
            EXPECT_EQ(b->GetActionId(), action);
        }
    }
}

TEST_F(BuildingTest, ItemDeliveriesWithoutAPartFail)
{
    game::Building* standing = Make();
    game::Building* ruin = Make(" spawn \"2\"\n");
    ASSERT_TRUE(standing && ruin);
    EXPECT_FALSE(standing->CaptureWithItem(nullptr, Side(2), nullptr));
    EXPECT_EQ(IntOf("FailCode"), 1);
    EXPECT_FALSE(ruin->CaptureWithItem(nullptr, Side(2), nullptr));
    EXPECT_EQ(IntOf("FailCode"), 2);
}

TEST_F(BuildingTest, ACollapseWithoutSinkingTimeSinksAtOnceAndTilts)
{
    Row row;
    row.dt1 = 0.0f;
    row.dt2 = 0.0f;
    row.dt3 = 2.0f;
    row.dtwl = 0.0f;
    UseRow(row);
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    qlr::AAB box;
    box.min = qlr::Vector3(-50.0f, -50.0f, 0.0f);
    box.max = qlr::Vector3(50.0f, 50.0f, 300.0f);
    qlr::ClipModelStandIn model(box);
    building->SetObject(&model, "box");
    const float depth = std::fmax(2.0f * model.GetBoundingSphere(), 300.0f);
    building->DestroyEntity();
    ASSERT_EQ(building->GetState(), game::Building::Collapsing);
    building->Frame(0.1f, 0.1f);
    EXPECT_NEAR(building->GetOrigin().z, 50.0f - depth, 1e-2f);
    const qlr::Vector3 angles = building->GetAngles();
    EXPECT_NEAR(angles.x, 10.0f, 1e-2f); // heading + DTAX
    EXPECT_NEAR(angles.y, 20.0f, 1e-2f); // elevation + DTAY
    ASSERT_NE(services.GetSite(), nullptr);
    // The site model is fully up from the first frame.
    EXPECT_NEAR(services.GetSite()->GetOrigin().z, 50.0f, 1e-3f);
    for (int i = 0; i < 30; ++i)
        building->Frame(0.1f, 0.1f);
    EXPECT_EQ(building->GetState(), game::Building::Ruin);
    EXPECT_EQ(building->GetVObject(), nullptr);
    building->SetObject(nullptr, nullptr);
}

TEST_F(BuildingTest, ACollapseWithoutTimingsEndsAtOnceWithOneWarning)
{
    Row row;
    row.dt1 = 0.0f;
    row.dt2 = 0.0f;
    row.dt3 = 0.0f;
    UseRow(row);
    LogCapture log;
    for (int n = 0; n < 2; ++n) {
        game::Building* building = Make();
        ASSERT_NE(building, nullptr);
        building->DestroyEntity();
        for (int i = 0; i < 3 && building->GetState() == game::Building::Collapsing; ++i)
            building->Frame(0.1f, 0.1f);
        EXPECT_EQ(building->GetState(), game::Building::Ruin);
        const qlr::Vector3 at = building->GetOrigin();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        ASSERT_NE(services.GetSite(), nullptr);
        EXPECT_TRUE(std::isfinite(services.GetSite()->GetOrigin().z));
    }
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.find("DT1 + DT2 + DT3") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(BuildingTest, ACollapseRaisesTheSiteAlongItsTimings)
{
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    building->DestroyEntity();
    // DT1 1, DT2 2, DT3 1 (4 s): a frame shows the progress it starts with.
    // At t = 1 the sinking has not begun and the site model (DTWL 2 s,
    // 320 high) is half up.
    for (int i = 0; i < 11; ++i)
        building->Frame(0.1f, 0.1f);
    ASSERT_NE(services.GetSite(), nullptr);
    EXPECT_NEAR(services.GetSite()->GetOrigin().z, 50.0f - 160.0f, 0.5f);
    EXPECT_NEAR(building->GetAngles().x, 0.0f, 1e-3f);
    // At t = 2 the sink fraction is (1/2) cubed and the site model is up.
    for (int i = 0; i < 10; ++i)
        building->Frame(0.1f, 0.1f);
    EXPECT_NEAR(services.GetSite()->GetOrigin().z, 50.0f, 0.5f);
    EXPECT_NEAR(building->GetAngles().x, 10.0f / 8.0f, 0.05f);
    EXPECT_NEAR(building->GetAngles().y, 20.0f / 8.0f, 0.05f);
}

TEST_F(BuildingTest, ASaveDuringGrowthRestoresStateProgressAndShield)
{
    game::Building* ruin = Make(" spawn \"2\"\n");
    ASSERT_NE(ruin, nullptr);
    ASSERT_TRUE(ruin->TryCapture(nullptr, Side(2), game::Building::BuildItem));
    for (int i = 0; i < 200 && ruin->GetState() != game::Building::Growing; ++i)
        ruin->Frame(0.1f, 0.1f);
    for (int i = 0; i < 100; ++i)
        ruin->Frame(0.1f, 0.1f);
    ASSERT_EQ(ruin->GetState(), game::Building::Growing);
    const float progress = ruin->GetProgress();
    ASSERT_GT(progress, 0.0f);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { ruin->Serialize(out); }));
    game::Building* fresh = New<game::Building>("TestBuilding");
    ASSERT_NE(fresh, nullptr);
    made.push_back(fresh);
    const std::size_t shields = services.ShieldCount();
    buildGame.loading = true;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { fresh->Serialize(in); }));
    buildGame.loading = false;
    EXPECT_EQ(fresh->GetState(), game::Building::Growing);
    EXPECT_FLOAT_EQ(fresh->GetProgress(), progress);
    EXPECT_EQ(SideOf(fresh->GetPendingOwner()), 2);
    ASSERT_EQ(services.ShieldCount(), shields + 1);
    EXPECT_EQ(services.GetShield()->GetStoredLevel(), 0); // level 1
    EXPECT_EQ(fresh->GetSiteModel(), nullptr);
    // Written again and read into a third building, the record settles:
    // the same bytes.
    MemorySave again;
    ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { fresh->Serialize(out); }));
    game::Building* third = New<game::Building>("TestBuilding");
    ASSERT_NE(third, nullptr);
    made.push_back(third);
    ASSERT_TRUE(again.Load([&](qlr::SerializeInputAdapter& in) { third->Serialize(in); }));
    MemorySave settled;
    ASSERT_TRUE(settled.Save([&](qlr::SerializeOutputAdapter& out) { third->Serialize(out); }));
    EXPECT_EQ(settled.Bytes(), again.Bytes());
}

// A ruin read into a building made standing is shown as the ruin it was
// while its record is taken: no model's flags, no body switched on for its
// record, and the same bytes written again.
TEST_F(BuildingTest, ARuinReadIntoAStandingBuildingComesBackARuin)
{
    game::Building* ruin = Make(" spawn \"2\"\n");
    ASSERT_NE(ruin, nullptr);
    ASSERT_EQ(ruin->GetState(), game::Building::Ruin);
    const qlr::uint shown = qlr::TFL_VISIBLE | qlr::TFL_SOLID;
    ASSERT_EQ(ruin->GetFlags() & shown, 0u);
    ASSERT_NE(ruin->GetOwner(), nullptr);
    ASSERT_FALSE(ruin->GetOwner()->HasEntityFlag(game::EntityBasic::EntityPhysics));
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { ruin->Serialize(out); }));
    game::Building* fresh = New<game::Building>("TestBuilding");
    ASSERT_NE(fresh, nullptr);
    made.push_back(fresh);
    ASSERT_EQ(fresh->GetState(), game::Building::Standing);
    buildGame.loading = true;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { fresh->Serialize(in); }));
    buildGame.loading = false;
    EXPECT_EQ(fresh->GetState(), game::Building::Ruin);
    EXPECT_EQ(fresh->GetFlags() & shown, 0u);
    ASSERT_NE(fresh->GetOwner(), nullptr);
    EXPECT_FALSE(fresh->GetOwner()->HasEntityFlag(game::EntityBasic::EntityPhysics));
    MemorySave again;
    ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { fresh->Serialize(out); }));
    EXPECT_EQ(again.Bytes(), save.Bytes());
}

TEST_F(BuildingTest, ARecordOutOfRangeIsRefusedWhole)
{
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    struct Case {
        const char* name;
        std::uint8_t state;
        float progress;
    };
    for (const Case& c : {Case{"state 9", 9, 0.0f}, Case{"progress 2", 5, 2.0f}, Case{"progress nan", 5, NAN}}) {
        SCOPED_TRACE(c.name);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
            out.WriteUInt8(c.state);
            out.WriteUInt32(0);
            out.WriteUInt32(0);
            out.WriteFloat(c.progress);
        }));
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            building->Serialize(in);
            EXPECT_TRUE(in.HasReadError());
        }));
        EXPECT_EQ(building->GetState(), game::Building::Standing);
        EXPECT_EQ(building->GetProgress(), 0.0f);
    }
}

TEST_F(BuildingTest, DestroyedOnNeutralPlacesAWreckOnANeutralIsland)
{
    Row row;
    row.destroyedOnNeutral = true;
    UseRow(row);
    buildGame.hasIsland = true;
    buildGame.campaign.clear();
    struct Case {
        int islandOwner;
        std::uint32_t state;
    };
    for (const Case& c : {Case{0, game::Building::Ruin}, Case{1, game::Building::Standing}}) {
        SCOPED_TRACE(c.islandOwner);
        buildGame.islandOwner = buildGame.players[std::size_t(c.islandOwner)].get();
        game::Building* b = Make();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetState(), c.state);
    }
}

TEST_F(BuildingTest, HitsCountByTheirWeaponsBuildingFactor)
{
    using Weapon = game::HitRecord::Weapon;
    const Weapon plain{100, true, 0.5f};
    const Weapon blocked{100, false, 1.0f};
    const Weapon none{100, true, 0.0f};
    const Weapon breaker{6711, true, 0.0f};
    struct Case {
        const char* name;
        bool attacker;
        bool aimedHere; // the hit's target is the building itself
        const Weapon* weapon;
        int player; // -1 none
        bool standing;
        float factor; // of the plain damage
    };
    const std::vector<Case> cases = {
        {"no attacker, no weapon", false, true, nullptr, -1, true, 0.0f},
        {"attacker aiming elsewhere", true, false, nullptr, -1, true, 1.0f},
        {"attacker aiming here without an order", true, true, nullptr, -1, true, 0.0f},
        {"projectile not for buildings", true, false, &blocked, 2, true, 0.0f},
        {"active side: the weapon's factor", false, true, &plain, 2, true, 0.5f},
        {"active side without a factor", true, false, &none, 2, true, 0.0f},
        {"neutral side: the breaker counts whole", false, true, &breaker, 0, true, 1.0f},
        {"neutral side: other weapons do not", false, true, &none, 0, true, 0.0f},
        {"a ruin takes no hits", true, false, nullptr, -1, false, 0.0f},
    };
    auto attacker = InteractiveTest::Make(617, false);
    attacker->MakeEntityBasic(2);
    ASSERT_TRUE(attacker->IsFunctional());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Building* b = Make(c.standing ? "" : " spawn \"2\"\n");
        ASSERT_NE(b, nullptr);
        b->SetHealth(1.0f);
        game::HitRecord hit;
        hit.damage = 10.0f;
        hit.attacker = c.attacker ? attacker.get() : nullptr;
        hit.target = c.aimedHere ? static_cast<game::GameEntity*>(b) : attacker.get();
        hit.weapon = c.weapon;
        hit.player = c.player >= 0 ? static_cast<void*>(Side(c.player)) : nullptr;
        const float before = b->GetHealth();
        b->TakeHit(hit, 1.0f);
        EXPECT_NEAR(before - b->GetHealth(), 0.1f * c.factor, 1e-5f);
    }
}

TEST_F(BuildingTest, BuildRunsLaterAndOnlyOnASite)
{
    game::Building* ruin = Make(" spawn \"2\"\n");
    game::Building* standing = Make();
    ASSERT_TRUE(ruin && standing);
    ruin->Build(Side(2));
    standing->Build(Side(2));
    // Nothing happens inside the script call.
    EXPECT_EQ(ruin->GetState(), game::Building::Ruin);
    buildGame.deferred.Execute();
    EXPECT_EQ(ruin->GetState(), game::Building::Preparing);
    EXPECT_EQ(SideOf(ruin->GetPendingOwner()), 2);
    EXPECT_EQ(standing->GetState(), game::Building::Standing);
    EXPECT_EQ(standing->GetPendingOwner(), nullptr);
}

TEST_F(BuildingTest, DetectableDuringConstructionOnly)
{
    game::Building* ruin = Make(" spawn \"2\"\n");
    ASSERT_NE(ruin, nullptr);
    EXPECT_FALSE(ruin->IsDetectable());
    ASSERT_TRUE(ruin->TryCapture(nullptr, Side(2), game::Building::BuildItem));
    EXPECT_TRUE(ruin->IsDetectable());
    EXPECT_TRUE(ruin->IsStanding());
    EXPECT_EQ(ruin->GetBuildingType(), 2);
    EXPECT_EQ(ruin->GetTemplateListId(), 617);
}

// What the island memory reads of a building through its face, and what a
// return hands back: a destroyed building is a ruin again.
TEST_F(BuildingTest, TheIslandMemoryReadsAndRestoresABuilding)
{
    const struct {
        float buildSpeed;
        float minutes;
    } rows[] = {{10.0f, 10.0f}, {0.0f, 0.0f}, {-3.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& r : rows) {
        Row row;
        row.buildSpeed = r.buildSpeed;
        UseRow(row);
        game::Building* building = Make();
        ASSERT_NE(building, nullptr);
        auto* memorable = dynamic_cast<game::MemorableBuilding*>(static_cast<game::GameEntity*>(building));
        ASSERT_NE(memorable, nullptr) << "remembered as a building, not a plain entity";
        EXPECT_EQ(memorable->GetBuildingType(), 2);
        EXPECT_EQ(memorable->GetBuildingTemplateId(), 21);
        EXPECT_EQ(memorable->GetBuildingState(), int(game::Building::Standing));
        EXPECT_EQ(memorable->GetFullRepairMinutes(), r.minutes) << r.buildSpeed;
    }

    game::Building* kept = Make();
    game::Building* destroyed = Make();
    ASSERT_TRUE(kept && destroyed);
    kept->RestoreFromMemory(0.7f, true, false, 21);
    destroyed->RestoreFromMemory(0.3f, true, true, 21);
    EXPECT_EQ(kept->GetState(), game::Building::Standing);
    EXPECT_EQ(kept->GetTraits() & game::InteractiveEntity::Wreck, 0u);
    EXPECT_EQ(destroyed->GetState(), game::Building::Ruin);
    EXPECT_TRUE(destroyed->IsConstructionSite());
    EXPECT_NE(destroyed->GetTraits() & game::InteractiveEntity::Wreck, 0u);
}

// The island variant: a building whose row names an island type takes the
// style of the row with its island index made for the current island.
TEST_F(BuildingTest, TheStyleFollowsTheCurrentIslandsType)
{
    const auto store = [&](float islandType) {
        Store({{"Constant",
                {{4368, {{"FloatValue", 1.0f}}},
                 {4369, {{"FloatValue", 1.0f}}},
                 {4370, {{"FloatValue", 1.0f}}},
                 {4371, {{"FloatValue", 1.0f}}}}},
               {"Entity", {{617, {{"DefaultStyle", 21}}}}},
               {"EntityStyle",
                {{21, {{"Entity", 617}, {"BaseHP", 100.0f}, {"IDBuilding", 5}}},
                 {22, {{"Entity", 617}, {"BaseHP", 100.0f}, {"IDBuilding", 6}}}}},
               {"IslandType", {{3, {}}, {4, {}}, {5, {}}}},
               {"BuildingType", {{2, {}}}},
               {"Building",
                {{5, {{"BuildSpeed", 2.0f}, {"Type", 2}, {"IslandType", islandType}, {"IslandIndex", 1}}},
                 {6, {{"BuildSpeed", 2.0f}, {"Type", 2}, {"IslandType", 4}, {"IslandIndex", 1}}},
                 {7, {{"BuildSpeed", 2.0f}, {"Type", 2}, {"IslandType", 5}, {"IslandIndex", 1}}},
                 {8, {{"BuildSpeed", 2.0f}, {"Type", 2}, {"IslandType", 4}, {"IslandIndex", 2}}}}}});
    };
    const struct {
        float rowIslandType; // of the building's own row (0: none)
        bool island;
        int islandType;
        int expect;
        const char* what;
    } cases[] = {
        {3.0f, false, 4, 21, "no current island"},
        {3.0f, true, 4, 22, "the defence variant"},
        {3.0f, true, 5, -1, "a variant row without a style"},
        {3.0f, true, 9, 21, "no row for that type"},
        {0.0f, true, 4, 21, "a row without an island type"},
    };
    for (const auto& c : cases) {
        store(c.rowIslandType);
        buildGame.hasIslandType = c.island;
        buildGame.islandType = c.islandType;
        game::Building* building = Make();
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->SetEntityStyle(21), c.expect) << c.what;
    }
}

// Each turret takes its own target from its arc: the nearest live enemy its
// arc reported at the last sensing pass, at the zone the arc saw. A friend
// or an enemy outside the arc (even a nearer one) is not taken, and a turret
// whose arc reports no enemy lets go.
TEST_F(BuildingTest, EachTurretTakesItsOwnTargetFromItsArc)
{
    // Reports the objects the test lists as the building's search would.
    struct ListedSearch : tideai::AISensor {
        ListedSearch() : AISensor(nullptr) {}
        bool Collect(std::vector<Object*>& objects) override
        {
            Candidates() = list;
            objects.insert(objects.end(), list.begin(), list.end());
            return true;
        }
        std::vector<Object*> list;
    } search;
    StoreTurretBuilding(-45.0f, 45.0f, -30.0f, 60.0f, 90.0f);
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(building->CreateAI(false));
    auto* weapon = dynamic_cast<game::Weapon*>(building->Equip(0, 501, true));
    ASSERT_NE(weapon, nullptr) << "a row with a Weapon link equips as a weapon";
    ASSERT_EQ(services.controllers.size(), 1u);
    Object* own = building->GetAI()->GetAgentObject();
    auto* arc = dynamic_cast<tideai::ArcSensor*>(building->GetAI()->GetSensorTable().Find(services.controllers[0].first));
    ASSERT_NE(arc, nullptr);
    arc->SetSource(&search);
    std::vector<Object*> out;
    ASSERT_TRUE(arc->Collect(out)) << "places the arc where the building's AI object stands";

    Player blue("blue", 0, nullptr);
    Player red("red", 0, nullptr);
    own->SetPlayer(&blue);
    // The building outlives the test's sides and its search.
    struct Release {
        Object* own;
        tideai::ArcSensor* arc;
        ~Release()
        {
            own->SetPlayer(nullptr);
            arc->SetSource(nullptr);
        }
    } release{own, arc};
    // Units of a side with one zone each where the test puts them.
    const qlr::Vector3 mount = arc->GetWorldMount();
    const auto unitAt = [&](const qlr::Vector3& offset, Player& side) {
        auto unit = InteractiveTest::Make(617, false);
        EXPECT_TRUE(unit->CreateAI(false));
        Object* object = unit->GetAI()->GetAgentObject();
        object->SetPlayer(&side);
        tideai::TargetingComponent& targeting = object->GetTargeting();
        targeting.ClearHitZones();
        targeting.AddHitZone(std::make_unique<tideai::PointHitZone>(mount + offset, object, "zone"));
        targeting.SetDefaultHitZone(0);
        targeting.SetHealth(1.0f);
        return unit;
    };
    const qlr::Vector3 ahead(100.0f, 1500.0f, 0.0f);
    const qlr::Vector3 farther(-200.0f, 2500.0f, 100.0f);
    const qlr::Vector3 behind(0.0f, -300.0f, 0.0f);
    ASSERT_TRUE(arc->Covers(mount + ahead));
    ASSERT_TRUE(arc->Covers(mount + farther));
    ASSERT_FALSE(arc->Covers(mount + behind));
    auto near = unitAt(ahead, red);
    auto far = unitAt(farther, red);
    auto outside = unitAt(behind, red);
    auto mate = unitAt(qlr::Vector3(0.0f, 400.0f, 0.0f), blue);
    const auto objectOf = [](game::InteractiveEntity& unit) { return unit.GetAI()->GetAgentObject(); };
    const auto sense = [&] {
        std::vector<Object*> seen;
        ASSERT_TRUE(search.Collect(seen));
        ASSERT_TRUE(arc->Collect(seen));
    };

    search.list = {objectOf(*far), objectOf(*outside), objectOf(*mate), objectOf(*near)};
    sense();
    const unsigned before = game::FightTally::Current().GetArcTargets();
    building->Frame(0.1f, 0.1f);
    EXPECT_EQ(building->GetTurretTargetSerial(0), objectOf(*near)->GetSerial());
    EXPECT_EQ(identity::SerialOf(dynamic_cast<game::EntityAI*>(weapon->GetTarget())),
              identity::SerialOf(near->GetAI()));
    EXPECT_EQ(weapon->GetTargetPoint(), mount + ahead);
    EXPECT_EQ(game::FightTally::Current().GetArcTargets(), before + 1);
    // The same target the next frame is no new one.
    building->Frame(0.1f, 0.1f);
    EXPECT_EQ(game::FightTally::Current().GetArcTargets(), before + 1);

    // The near one dies: the turret takes the farther one at the next pass.
    objectOf(*near)->GetTargeting().SetHealth(0.0f);
    sense();
    building->Frame(0.1f, 0.1f);
    EXPECT_EQ(building->GetTurretTargetSerial(0), objectOf(*far)->GetSerial());
    EXPECT_EQ(weapon->GetTargetPoint(), mount + farther);
    EXPECT_EQ(game::FightTally::Current().GetArcTargets(), before + 2);

    // Only the friend and the enemy behind are left: the turret lets go.
    search.list = {objectOf(*outside), objectOf(*mate)};
    sense();
    building->Frame(0.1f, 0.1f);
    EXPECT_EQ(building->GetTurretTargetSerial(0), 0u);
    EXPECT_EQ(weapon->GetTarget(), nullptr);
    EXPECT_EQ(weapon->GetTargetPoint(), qlr::Vector3(0.0f, 0.0f, 0.0f));

    for (auto* unit : {near.get(), far.get(), outside.get(), mate.get()})
        objectOf(*unit)->SetPlayer(nullptr);
}

// A weapon's controller gets its mount's limits, and the weapon's arc goes
// into the AI object's sensor table under the controller's key, filtering
// the building's own search: its opening about the mount's turn, down to the
// mount's lower limit and up to its upper one.
TEST_F(BuildingTest, AWeaponFilesItsArcUnderItsControllersKey)
{
    StoreTurretBuilding(-60.0f, 60.0f, -10.0f, 45.0f, 90.0f);
    game::Building* building = Make();
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(building->CreateAI(false));
    auto* weapon = dynamic_cast<game::Weapon*>(building->Equip(0, 501, true));
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->GetMountPoint(), nullptr) << "the item sits on its mount point";
    ASSERT_EQ(services.controllers.size(), 1u);
    const WeaponMount& mount = services.controllers[0].second;
    EXPECT_EQ(mount.horizontalMin, -60.0f);
    EXPECT_EQ(mount.horizontalMax, 60.0f);
    EXPECT_EQ(mount.verticalMin, -10.0f);
    EXPECT_EQ(mount.verticalMax, 45.0f);

    tideai::SensorTable& table = building->GetAI()->GetSensorTable();
    auto* arc = dynamic_cast<tideai::ArcSensor*>(table.Find(services.controllers[0].first));
    ASSERT_NE(arc, nullptr);
    EXPECT_NE(dynamic_cast<game::UnitSightSensor*>(arc->GetSource()), nullptr);
    EXPECT_EQ(table.Find(services.controllers[0].first + 1), nullptr);
    EXPECT_NEAR(arc->GetAxis().y, 1.0f, 1e-6f) << "a turn of 90 faces the building's second axis";

    // Placed where its AI object stands, the arc covers these points from
    // its mount.
    struct NoSearch : tideai::AISensor {
        NoSearch() : AISensor(nullptr) {}
        bool Collect(std::vector<Object*>&) override { return true; }
    } none;
    tideai::AISensor* search = arc->GetSource();
    arc->SetSource(&none);
    std::vector<Object*> seen;
    ASSERT_TRUE(arc->Collect(seen));
    arc->SetSource(search);
    const struct {
        qlr::Vector3 offset;
        bool covered;
    } cases[] = {
        {{0.0f, 500.0f, 0.0f}, true},     {{400.0f, 500.0f, 0.0f}, true},  {{900.0f, 500.0f, 0.0f}, false},
        {{0.0f, -500.0f, 0.0f}, false},   {{0.0f, 500.0f, 300.0f}, true},  {{0.0f, 500.0f, 600.0f}, false},
        {{0.0f, 500.0f, -50.0f}, true},   {{0.0f, 500.0f, -200.0f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arc->Covers(arc->GetWorldMount() + c.offset), c.covered)
            << c.offset.x << " " << c.offset.y << " " << c.offset.z;
}

// A turret's arc and its aim agree about the mount's own turn: a point the
// arc covers is one the weapon turns to, and a point outside it stops the
// weapon at the limit on that side of the turn, out of its arc.
TEST_F(BuildingTest, ATurretAimsWithinItsLimitsAboutTheMountsTurn)
{
    struct NoSearch : tideai::AISensor {
        NoSearch() : AISensor(nullptr) {}
        bool Collect(std::vector<Object*>&) override { return true; }
    } none;
    const struct {
        float turn;
        float bearing; // from the mount, about the turn
        bool covered;
        float yaw; // the weapon's signed traverse, about the turn
    } cases[] = {
        {0.0f, 30.0f, true, 30.0f},     {0.0f, -40.0f, true, -40.0f},   {0.0f, 80.0f, false, 45.0f},
        {0.0f, -100.0f, false, -45.0f}, {90.0f, 30.0f, true, 30.0f},    {90.0f, -40.0f, true, -40.0f},
        {90.0f, 80.0f, false, 45.0f},   {90.0f, -100.0f, false, -45.0f}, {180.0f, 30.0f, true, 30.0f},
        {180.0f, -40.0f, true, -40.0f}, {180.0f, 80.0f, false, 45.0f},  {180.0f, -100.0f, false, -45.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "turn " << c.turn << ", bearing " << c.bearing);
        StoreTurretBuilding(-45.0f, 45.0f, -30.0f, 60.0f, c.turn);
        services.controllers.clear();
        game::Building* building = Make();
        ASSERT_NE(building, nullptr);
        ASSERT_TRUE(building->CreateAI(false));
        auto* weapon = dynamic_cast<game::Weapon*>(building->Equip(0, 501, true));
        ASSERT_NE(weapon, nullptr);
        ASSERT_EQ(services.controllers.size(), 1u);
        auto* arc = dynamic_cast<tideai::ArcSensor*>(building->GetAI()->GetSensorTable().Find(services.controllers[0].first));
        ASSERT_NE(arc, nullptr);
        tideai::AISensor* search = arc->GetSource();
        arc->SetSource(&none);
        std::vector<Object*> seen;
        ASSERT_TRUE(arc->Collect(seen));
        arc->SetSource(search);

        const float heading = building->GetHeading();
        const float radians = (heading + c.turn + c.bearing) * qlr::PI / 180.0f;
        const qlr::Vector3 point =
            weapon->GetOrigin() + qlr::Vector3(std::cos(radians), std::sin(radians), 0.0f) * 5000.0f;
        EXPECT_EQ(arc->Covers(point), c.covered);
        // As the building turns its turret each frame.
        weapon->AimAt(point, heading, 1.0f, false);
        EXPECT_NEAR(std::remainder(weapon->GetYaw() - (c.turn + c.yaw), 360.0f), 0.0f, 0.5f) << weapon->GetYaw();
        EXPECT_EQ(weapon->HasState(game::Weapon::WEAPON_OUT_OF_ARC), !c.covered);
    }
}

// A building of a type with damage rows, shown by a model without a
// skeleton (its anchors stand at its origin), and the recording particle
// services.
class BuildingParticleTest : public BuildingTest {
protected:
    static qlr::AAB ModelBox()
    {
        qlr::AAB box;
        box.min = qlr::Vector3(-50.0f, -50.0f, 0.0f);
        box.max = qlr::Vector3(50.0f, 50.0f, 300.0f);
        return box;
    }
    void SetUp() override
    {
        BuildingTest::SetUp();
        SetDamageParticleServices(&particles);
        Row row;
        row.damageRows = true;
        UseRow(row);
    }
    void TearDown() override
    {
        for (game::Building* b : made)
            b->SetObject(nullptr, nullptr);
        BuildingTest::TearDown();
        SetDamageParticleServices(nullptr);
    }
    game::Building* MakeModelled()
    {
        game::Building* b = Make();
        if (b) {
            b->SetObject(&model, "box");
            b->SetHealth(1.0f);
        }
        return b;
    }
    // The particle row the anchor plays; -1 while none plays.
    int Playing(const game::Building* b, std::size_t anchor) const
    {
        const auto& anchors = b->GetDamageParticleAnchors();
        qlr::Entity* particle = anchor < anchors.size() ? anchors[anchor]->GetParticle() : nullptr;
        return particle ? particles.RowOf(particle) : -1;
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(particles.log);
        return log;
    }

    qlr::ClipModelStandIn model{ModelBox()};
    gamestandins::StandInDamageParticleServices particles;
};

TEST_F(BuildingParticleTest, TheModelGivesOneAnchorPerDamageRowOfItsType)
{
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    const auto& anchors = b->GetDamageParticleAnchors();
    ASSERT_EQ(anchors.size(), 2u);
    const DamageParticleDefinition& whole = anchors[0]->GetDefinition();
    EXPECT_EQ(whole.listId, 617u);
    EXPECT_EQ(whole.id, 0u);
    EXPECT_EQ(whole.fireParticle, 31);
    EXPECT_EQ(whole.smokeParticle, 32);
    EXPECT_FLOAT_EQ(whole.fireThreshold, 0.25f);
    EXPECT_FLOAT_EQ(whole.smokeThreshold, 0.6f);
    EXPECT_EQ(whole.zone, -1);
    EXPECT_EQ(anchors[1]->GetDefinition().id, 1u);
    EXPECT_EQ(anchors[1]->GetDefinition().smokeParticle, -1);
    EXPECT_EQ(anchors[1]->GetDefinition().zone, 7);
    // The model has no node of the bone: the particle stands at the origin.
    EXPECT_EQ(anchors[0]->GetNodeIndex(), game::DamageParticleAnchor::NoIndex);
    // A second model keeps the anchors the first gave.
    qlr::ClipModelStandIn other(ModelBox());
    b->SetObject(&other, "other");
    ASSERT_EQ(b->GetDamageParticleAnchors().size(), 2u);
    EXPECT_EQ(b->GetDamageParticleAnchors()[0]->GetDefinition().listId, 617u);
    EXPECT_EQ(b->GetDamageParticleAnchors()[0]->GetDefinition().fireParticle, 31);
    EXPECT_EQ(b->GetDamageParticleAnchors()[1]->GetDefinition().zone, 7);
    b->SetObject(&model, "box");
}

TEST_F(BuildingParticleTest, ParticlesFollowTheHealthAsItFalls)
{
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->IsFlagSet(qlr::TFL_ACTIVE));
    const std::vector<std::string> startSmoke = {"spawn 32", "start 32 flags 8192"};
    const std::vector<std::string> startFire = {"spawn 31", "start 31 flags 8192"};
    struct Step {
        const char* name;
        float health;     // below the health now: a hurt; above: a repair
        bool playedOut;   // instead: the particle plays out and a frame runs
        int playing;      // the whole building's particle row, -1 none
        std::vector<std::string> log;
        // Per-frame active: from the first particle on until the next
        // activity update, which a particle that plays out does not run.
        bool active;
    };
    const std::vector<Step> steps = {
        {"above both thresholds", 0.7f, false, -1, {}, false},
        {"below the smoke threshold", 0.5f, false, 32, startSmoke, true},
        {"a further hurt keeps the smoke", 0.45f, false, 32, {}, true},
        {"below the fire threshold the fire takes the smoke's place", 0.2f, false, 31,
         {"finish 32", "spawn 31", "start 31 flags 8192"}, true},
        {"a further hurt keeps the fire", 0.15f, false, 31, {}, true},
        {"the fire plays out", 0.0f, true, -1, {"finish 31"}, true},
        {"burning with nothing playing", 0.1f, false, 31, startFire, true},
        {"a repair leaves the fire", 0.9f, false, 31, {}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.playedOut) {
            qlr::Entity* particle = b->GetDamageParticleAnchors()[0]->GetParticle();
            ASSERT_NE(particle, nullptr);
            particles.MarkFinished(particle);
            b->Frame(0.1f, 0.1f);
        } else if (step.health < b->GetHealth()) {
            b->Damage(b->GetHealth() - step.health, nullptr);
        } else {
            b->SetHealth(step.health);
        }
        EXPECT_EQ(Playing(b, 0), step.playing);
        // The hit zone's definition is not the whole building's: its low
        // fire threshold never starts it here.
        EXPECT_EQ(Playing(b, 1), -1);
        EXPECT_EQ(TakeLog(), step.log);
        EXPECT_EQ(b->HasDamageParticle(), step.playing != -1);
        EXPECT_EQ(b->IsFlagSet(qlr::TFL_ACTIVE), step.active);
    }
    // The destruction stops the fire.
    b->DestroyEntity();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"finish 31"});
    EXPECT_FALSE(b->HasDamageParticle());
    EXPECT_TRUE(particles.GetParticles().empty());
    // Put back to a site, a building's particles stop and the ruin rests.
    game::Building* other = MakeModelled();
    ASSERT_NE(other, nullptr);
    other->Damage(0.5f, nullptr);
    ASSERT_EQ(Playing(other, 0), 32);
    other->ResetToSite();
    EXPECT_FALSE(other->HasDamageParticle());
    EXPECT_FALSE(other->IsFlagSet(qlr::TFL_ACTIVE));
}

TEST_F(BuildingParticleTest, OnlyAStandingBuildingShowsDamage)
{
    game::Building* ruin = Make(" spawn \"2\"\n");
    ASSERT_NE(ruin, nullptr);
    ruin->SetObject(&model, "box");
    ASSERT_EQ(ruin->GetDamageParticleAnchors().size(), 2u);
    ASSERT_TRUE(ruin->TryCapture(nullptr, Side(2), game::Building::BuildItem));
    ruin->SetHealth(1.0f);
    ruin->Damage(0.9f, nullptr);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(ruin->HasDamageParticle());
}

TEST_F(BuildingParticleTest, AParticleOfNeitherKindIsWarnedAboutAndTakenForFire)
{
    Row row;
    row.damageRows = true;
    row.fireOfNoKind = true;
    UseRow(row);
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    b->Damage(0.8f, nullptr);
    ASSERT_EQ(Playing(b, 0), 31);
    TakeLog();
    LogCapture log;
    // Taken for fire: smoke does not replace it, and burning keeps it.
    b->SetHealth(0.5f);
    b->Damage(0.05f, nullptr);
    b->Damage(0.3f, nullptr);
    const std::string warning = "3 !!! Damage particle \"row\" has to be set either Fire or Smoke";
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), warning), 2);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(Playing(b, 0), 31);
}

TEST_F(BuildingParticleTest, AParticleTheWorldCannotAttachIsLetGoAtOnce)
{
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    particles.refuseAttach = true;
    b->Damage(0.5f, nullptr);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"spawn 32", "finish 32"}));
    EXPECT_FALSE(b->HasDamageParticle());
    EXPECT_FALSE(b->IsFlagSet(qlr::TFL_ACTIVE));
}

TEST_F(BuildingParticleTest, AParticleTheWorldFreedFirstIsNotTouchedAgain)
{
    // As when the world unloads its entities one by one: the particle goes
    // first, then the building stops what it still links.
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    b->Damage(0.5f, nullptr);
    qlr::Entity* particle = b->GetDamageParticleAnchors()[0]->GetParticle();
    ASSERT_NE(particle, nullptr);
    particle->Delete();
    world->FreeDeletedEntities();
    b->DestroyEntity();
    EXPECT_FALSE(b->HasDamageParticle());
    EXPECT_TRUE(particles.GetParticles().empty());
}

// A particle the world deleted leaves nothing to the next particle made
// (script entities are pooled: it comes in the same memory).
TEST_F(BuildingParticleTest, AParticleMadeAfterOneTheWorldFreedStartsAfresh)
{
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    b->Damage(0.5f, nullptr);
    qlr::Entity* particle = b->GetDamageParticleAnchors()[0]->GetParticle();
    ASSERT_NE(particle, nullptr);
    particles.MarkFinished(particle);
    particle->Delete();
    world->FreeDeletedEntities();
    game::Building* other = MakeModelled();
    ASSERT_NE(other, nullptr);
    other->Damage(0.5f, nullptr);
    qlr::Entity* next = other->GetDamageParticleAnchors()[0]->GetParticle();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(particles.HasFinished(next));
    other->Frame(0.1f, 0.1f);
    EXPECT_EQ(Playing(other, 0), 32) << "the new particle plays on";
}

// The building whose particle the world freed holds nothing of the particle
// made next in its memory for another building: it shows none, and its
// destruction leaves the other's particle playing.
TEST_F(BuildingParticleTest, ABuildingWhoseParticleTheWorldFreedLeavesTheNextOneAlone)
{
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    b->Damage(0.5f, nullptr);
    qlr::Entity* particle = b->GetDamageParticleAnchors()[0]->GetParticle();
    ASSERT_NE(particle, nullptr);
    particle->Delete();
    world->FreeDeletedEntities();
    game::Building* other = MakeModelled();
    ASSERT_NE(other, nullptr);
    other->Damage(0.5f, nullptr);
    qlr::Entity* next = other->GetDamageParticleAnchors()[0]->GetParticle();
    ASSERT_NE(next, nullptr);
    TakeLog();

    EXPECT_FALSE(b->HasDamageParticle());
    EXPECT_EQ(Playing(b, 0), -1);
    b->DestroyEntity();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(next->IsDeleted());
    EXPECT_EQ(Playing(other, 0), 32);
    EXPECT_EQ(particles.GetParticles().size(), 1u);
}

TEST_F(BuildingParticleTest, ARecordWithAnchorsReadsBackToTheSameBytes)
{
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { b->Serialize(out); }));
    // Read into buildings without a model, which have no anchors of their
    // own: the record's anchors are made.
    game::Building* fresh = New<game::Building>("TestBuilding");
    game::Building* third = New<game::Building>("TestBuilding");
    ASSERT_TRUE(fresh && third);
    made.push_back(fresh);
    made.push_back(third);
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        fresh->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    ASSERT_EQ(fresh->GetDamageParticleAnchors().size(), 2u);
    EXPECT_EQ(fresh->GetDamageParticleAnchors()[1]->GetDefinition().zone, 7);
    MemorySave again;
    ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { fresh->Serialize(out); }));
    ASSERT_TRUE(again.Load([&](qlr::SerializeInputAdapter& in) { third->Serialize(in); }));
    MemorySave settled;
    ASSERT_TRUE(settled.Save([&](qlr::SerializeOutputAdapter& out) { third->Serialize(out); }));
    EXPECT_EQ(settled.Bytes(), again.Bytes());
    EXPECT_EQ(save.Bytes().size(), again.Bytes().size());
}

TEST_F(BuildingParticleTest, ARecordWithBrokenAnchorsIsRefusedWhole)
{
    game::Building* b = MakeModelled();
    ASSERT_NE(b, nullptr);
    struct Case {
        const char* name;
        std::uint8_t count;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> anchors; // list, place
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"one anchor of the second definition", 1, {{617, 1}}, true},
        {"a count past the anchors written", 2, {{617, 0}}, false},
        {"a place past the type's definitions", 1, {{617, 2}}, false},
        {"a type without definitions", 1, {{618, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Building* target = MakeModelled();
        ASSERT_NE(target, nullptr);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
            out.WriteUInt8(game::Building::Growing);
            out.WriteUInt32(std::uint32_t(game::Building::BuildItem));
            out.WriteUInt32(0);
            out.WriteFloat(0.5f);
            out.WriteVector3(qlr::Vector3(0.0f, 0.0f, 0.0f));
            out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
            b->game::InteractiveEntity::Serialize(out);
            out.WriteUInt8(255);
            out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
            out.WriteBool(false);
            out.WriteUInt8(c.count);
            for (const auto& [list, place] : c.anchors) {
                out.WriteUInt32(list);
                out.WriteUInt32(place);
                out.WriteUInt32(game::DamageParticleAnchor::NoIndex);
                out.WriteUInt32(game::DamageParticleAnchor::NoIndex);
                out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
            }
        }));
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            target->Serialize(in);
            EXPECT_EQ(in.HasReadError(), !c.accepted);
        }));
        const auto& anchors = target->GetDamageParticleAnchors();
        if (c.accepted) {
            EXPECT_EQ(target->GetState(), game::Building::Growing);
            ASSERT_EQ(anchors.size(), 1u);
            EXPECT_EQ(anchors[0]->GetDefinition().id, 1u);
        } else {
            EXPECT_EQ(target->GetState(), game::Building::Standing);
            EXPECT_EQ(target->GetProgress(), 0.0f);
            EXPECT_EQ(anchors.size(), 2u);
        }
    }
}

} // namespace building_test
