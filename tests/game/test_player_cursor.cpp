// The controlled player's cursor: the kinds its modes show, the mode its
// current object and assembly give, the nearest entity under it, the
// capture it starts and finishes, and the launch of the current assembly as
// the player starts to steer.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "linear_path_follower.h"
#include "selection_fixture.h"
#include "standins/qlr_clipmodelstandin.h"
#include "support/log_capture.h"
#include "world/qlr_world.h"
#include "support/registered_instances.h"

namespace {

using selection_test::SideRig;
using game::EntityBasic;

// A unit whose cursor answers the test sets: a capture place where it
// stands, a cursor of its own, and the capture it starts and completes.
class CursorUnit : public game::Unit {
public:
    CursorUnit() : game::Unit(nullptr, nullptr) {}
    bool CanCaptureHere() override { return capturePlace; }
    bool HasSpecialCursor() override { return special; }
    void StartCaptureAction(bool flag) override { log.push_back(std::string("start ") + (flag ? "1" : "0")); }
    bool CompleteCaptureAction(const qlr::Vector3& point, bool) override
    {
        log.push_back("complete at " + std::to_string(int(point.x)));
        return true;
    }
    void PerformDefaultAction() override { log.push_back("default action"); }
    bool capturePlace = false, special = false;
    std::vector<std::string> log;
};

void SetState(EntityBasic* record, std::uint32_t flags)
{
    record->ClearFlags(0xFFFFFFFFu);
    record->SetFlags(flags);
}

TEST(PlayerCursor, EachModeShowsItsKindWithTheCaptureKindsSwapped)
{
    const struct {
        std::uint32_t mode;
        int kind;
    } cases[] = {
        {0, 14},  {1, 1},  {2, 2},  {3, 3},   {4, 5},   {5, 4},           {6, 6},   {7, 7},
        {8, 8},   {9, 9},  {10, 10}, {11, 11}, {12, 14}, {0x10005, 4},    {0x104, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VHPlayer::CursorKindForMode(c.mode), c.kind) << "mode 0x" << std::hex << c.mode;
}

TEST(PlayerCursor, WithoutAHoverTargetTheCursorIsBlockedOnlyWithoutAUsableObject)
{
    SideRig rig;
    EXPECT_EQ(rig.player.GetCursorKind(), VHPlayer::CursorKindBlocked) << "no current object";
    rig.player.SetCurrentObject(rig.Unit(1), true);
    EXPECT_EQ(rig.player.GetCursorKind(), VHPlayer::CursorKindSight);
    rig.Unit(1)->AddTraits(game::InteractiveEntity::Wreck);
    EXPECT_EQ(rig.player.GetCursorKind(), VHPlayer::CursorKindBlocked) << "a wreck";
    rig.player.SetCursorMode(VHPlayer::CursorCaptureCentre | VHPlayer::CursorBlink);
    EXPECT_EQ(rig.player.GetCursorKind(), 4);
    rig.session.blocking = true;
    EXPECT_EQ(rig.player.GetCursorKind(), VHPlayer::CursorKindBlocked) << "the command bar blocks";
}

TEST(PlayerCursor, TheCurrentAssemblyGivesTheModeAndTheCursorFollowsItsChanges)
{
    const struct {
        const char* what;
        std::uint32_t flags;
        bool fullMode;
        std::uint32_t mode;
    } cases[] = {
        {"docked in its bay: launch", EntityBasic::Dummy, true, VHPlayer::CursorLaunch},
        {"out and launched: dock", EntityBasic::Active | EntityBasic::Launched, true, VHPlayer::CursorDock},
        {"out, but not the full control mode", EntityBasic::Active | EntityBasic::Launched, false,
         VHPlayer::CursorNothing},
        {"out and excluded", EntityBasic::Active | EntityBasic::Launched | EntityBasic::InBay, true,
         VHPlayer::CursorNothing},
        {"active, still launching", EntityBasic::Active | EntityBasic::Launching, true, VHPlayer::CursorNothing},
    };
    for (const auto& c : cases) {
        SideRig rig;
        rig.player.SetControlled(true);
        rig.player.SetCurrentObject(rig.Unit(2), true);
        rig.session.fullMode = c.fullMode;
        SetState(rig.player.GetAssembly(2), c.flags);
        rig.player.UpdateCursorMode();
        EXPECT_EQ(rig.player.GetCursorMode(), c.mode) << c.what;
        // The cursor is told only of a change of mode.
        EXPECT_EQ(rig.session.cursors.size(), c.mode == 0 ? 0u : 1u) << c.what;
        rig.player.UpdateCursorMode();
        ASSERT_EQ(rig.session.cursors.size(), c.mode == 0 ? 0u : 1u) << c.what;
        if (c.mode != 0)
            EXPECT_EQ(rig.session.cursors.back().first, VHPlayer::CursorKindForMode(c.mode)) << c.what;
    }
}

TEST(PlayerCursor, TheUnitsOwnPlaceAndCursorComeAfterTheAssembly)
{
    SideRig rig;
    CursorUnit unit;
    const RegisteredInstances registered{&unit};
    rig.player.GetAssembly(3)->Adopt(&unit);
    SetState(rig.player.GetAssembly(3), EntityBasic::Active | EntityBasic::Launching);
    rig.player.SetCurrentObject(&unit, true);

    unit.capturePlace = true;
    rig.player.UpdateCursorMode();
    EXPECT_EQ(rig.player.GetCursorMode(), VHPlayer::CursorCapture);
    ASSERT_EQ(rig.session.cursors.size(), 1u);
    EXPECT_EQ(rig.session.cursors.back(), std::make_pair(5, false)) << "mode 4 shows kind 5";
    // A cursor of the unit's own comes before its capture place.
    unit.special = true;
    rig.player.UpdateCursorMode();
    EXPECT_EQ(rig.player.GetCursorMode(), VHPlayer::CursorSpecial);
    unit.special = false;
    rig.player.UpdateCursorMode();
    EXPECT_EQ(rig.player.GetCursorMode(), VHPlayer::CursorCapture);

    // The action key starts the capture; its completion forgets the unit.
    rig.player.ExecuteCursorAction();
    EXPECT_EQ(rig.player.GetCapturingUnit(), &unit);
    EXPECT_TRUE(rig.player.FinishCapture(qlr::Vector3(12.0f, 0.0f, 0.0f), false));
    EXPECT_EQ(rig.player.GetCapturingUnit(), nullptr);
    EXPECT_FALSE(rig.player.FinishCapture(qlr::Vector3(12.0f, 0.0f, 0.0f), false)) << "nothing to finish";
    EXPECT_EQ(unit.log, (std::vector<std::string>{"start 0", "complete at 12"}));

    // A parked, docked or wrecked unit offers nothing.
    unit.AddTraits(game::InteractiveEntity::Wreck);
    rig.player.UpdateCursorMode();
    EXPECT_EQ(rig.player.GetCursorMode(), VHPlayer::CursorNothing);
    rig.player.GetAssembly(3)->Adopt(rig.Unit(3));
}

TEST(PlayerCursor, TheActionKeyDoesNothingWhileTheModeBlinksElseTheDefaultAction)
{
    SideRig rig;
    CursorUnit unit;
    const RegisteredInstances registered{&unit};
    rig.player.SetCurrentObject(&unit, true);
    rig.player.SetCursorMode(VHPlayer::CursorCaptureCentre | VHPlayer::CursorBlink);
    rig.player.ExecuteCursorAction();
    EXPECT_TRUE(unit.log.empty());
    rig.player.SetCursorMode(VHPlayer::CursorNothing);
    rig.player.ExecuteCursorAction();
    EXPECT_EQ(unit.log, (std::vector<std::string>{"default action"}));
}

TEST(PlayerCursor, SteeringLaunchesOnlyWithNoMenuOnTheActionView)
{
    const struct {
        const char* what;
        bool moving, steeringFree, map;
        bool reset;
    } cases[] = {
        {"steering", true, true, false, true},
        {"no movement", false, true, false, false},
        {"a menu is shown", true, false, false, false},
        {"on the map", true, true, true, false},
    };
    for (const auto& c : cases) {
        SideRig rig;
        rig.player.SetCurrentObject(rig.Unit(5), true);
        SetState(rig.player.GetAssembly(5), EntityBasic::Dummy);
        rig.session.moving = c.moving;
        rig.session.steeringFree = c.steeringFree;
        rig.session.map = c.map;
        rig.session.calls.clear();
        rig.player.CheckAssemblyAction();
        const bool reset = std::find(rig.session.calls.begin(), rig.session.calls.end(), "reset controller") !=
                           rig.session.calls.end();
        EXPECT_EQ(reset, c.reset) << c.what;
    }
}

TEST(PlayerCursor, AReturningAssemblyHoldsAndTheDirectionsComeBack)
{
    SideRig rig;
    rig.player.SetCurrentObject(rig.Unit(6), true);
    SetState(rig.player.GetAssembly(6), EntityBasic::Active | EntityBasic::Launched | VHPlayer::RecordReturning);
    rig.session.calls.clear();
    rig.player.ExecuteAssemblyAction();
    EXPECT_EQ(rig.session.calls, (std::vector<std::string>{"close context menu", "reapply directions"}));
}

TEST(PlayerCursor, SteeringTheCarrierTakesItOffItsRouteOnlyWithManualControlWhileItIsShown)
{
    const struct {
        const char* what;
        bool manual, shown;
        bool cruising; // after the step
    } cases[] = {
        {"manual control, shown: the player takes the helm", true, true, false},
        {"no manual control", false, true, true},
        {"not shown in the action world", true, false, true},
    };
    for (const auto& c : cases) {
        navaltest::LinearFollowers followers;
        SideRig rig;
        auto* record = dynamic_cast<game::CarrierBasic*>(rig.player.GetAssembly(0));
        ASSERT_NE(record, nullptr);
        // Shown before it holds its carrier: the state alone.
        if (c.shown)
            record->ShowEntity();
        game::Carrier carrier(nullptr, nullptr);
        record->Adopt(&carrier);
        rig.player.EnableCarrierManual(c.manual);
        ASSERT_NE(record->EnsurePathFollower(), nullptr);
        record->EnsurePathFollower()->Start();
        ASSERT_TRUE(record->IsCruising()) << c.what;
        rig.player.SetCurrentObject(&carrier, true);
        ASSERT_EQ(rig.player.GetCurrentAssembly(), record) << c.what;
        rig.player.ExecuteAssemblyAction();
        EXPECT_EQ(record->IsCruising(), c.cruising) << c.what;
        rig.player.SetCurrentObject(nullptr, true);
        record->Adopt(nullptr);
    }
}

TEST(PlayerCursor, TheNearestEntityWeighsAtMostSixteenCandidatesWithOneLine)
{
    VHPlayer player(1, "Me");
    auto* arena = new qlr::World();
    arena->Create(qlr::CStr("cursor"), qlr::AAB(-1024, -1024, -1024, 1024, 1024, 1024), qlr::Vector3(64, 64, 64),
                  0xFFFFFF, nullptr, 0, false);
    qlr::BaseWorld* previous = qlr::BaseWorld::Current();
    arena->SetCurrent();
    qlr::ClipModelStandIn box(qlr::AAB(-4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f));
    // Made in place: an entity's own allocation wants a script context.
    std::deque<game::GameEntity> placed;
    const auto place = [&](float x) {
        game::GameEntity* e = &placed.emplace_back(nullptr, nullptr);
        e->SetOrigin(qlr::Vector3(x, 0.0f, 0.0f));
        e->SetObject(&box, "box");
        e->SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
        e->Update();
        return e;
    };
    game::GameEntity* centre = place(0.0f);
    game::GameEntity* near = place(40.0f);
    place(600.0f);
    {
        LogCapture log;
        EXPECT_EQ(player.NearestEntity(centre), near) << "itself left out, the one outside too";
        EXPECT_TRUE(log.lines.empty());
    }
    for (int i = 0; i < 20; ++i)
        place(100.0f + 10.0f * float(i));
    {
        LogCapture log;
        qlr::Entity* found = player.NearestEntity(centre);
        EXPECT_NE(found, nullptr);
        EXPECT_NE(found, centre);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind("3 !!! ", 0), 0u) << log.lines[0];
    }
    for (game::GameEntity& e : placed) {
        e.SetObject(nullptr, nullptr);
        arena->RemoveEntity(&e);
    }
    placed.clear();
    if (previous)
        previous->SetCurrent();
    arena->Cleanup();
    arena->Release();
}

} // namespace
