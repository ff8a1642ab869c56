// The heads-up display's radar pieces in a started game of the test world:
// the frame's layout brings the HUD's image sets and the telemetry arc
// under the radar ground, hits on the player's unit and its motion reach
// the damage indicator, a new game clears the marker overlay, a lock-on
// warning raises the frame's warning, the radar asks the AI what the
// player's units know and the current weapon what it reaches, and a saved
// game loaded under the HUD leaves the side holding only loaded units.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "AILib/Object.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Projectiles/ProjectileLauncher.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudScreen.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "ZeveDed/HUD/RadarArcWidget.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/GameHudMarkers.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "support/game_root_copy.h"
#include "support/game_start.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "widgets/qlr_imagewidget.h"
#include "support/save_writer.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "world/qlr_baseworld.h"

namespace {

class StartedGameRadar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(started.Create(data.root, "Test.ent -nosplash -nowaitres 1 -seed 7 -timeslice 16.667"))
            << started.Message();
        log.emplace();
        ASSERT_TRUE(started.RunStartupSequence());
        game = dynamic_cast<CGame*>(GetGame());
        ASSERT_NE(game, nullptr);
        Frames(10);
        ASSERT_NE(game->GetActionWorld(), nullptr);
        ui = dynamic_cast<frontend::UIManagerImpl*>(GetUIManager());
        ASSERT_NE(ui, nullptr);
        hud = ui->GetHud();
        ASSERT_NE(hud, nullptr);
        frame = hud->GetFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override { GetGameConstants() = GameConstants(); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            started.Api().UpdateStateMachine();
    }
    game::InteractiveEntity* CurrentUnit() const
    {
        return dynamic_cast<game::InteractiveEntity*>(game->GetCurrentUnit());
    }
    // The first unit with an AI of that side.
    game::InteractiveEntity* UnitOf(HudMarkerHost::Side side) const
    {
        const qlr::BaseWorld* world = game->GetActionWorld();
        for (qlr::Entity* e = world->GetNextEntity(nullptr, nullptr); e; e = world->GetNextEntity(e, nullptr)) {
            auto* unit = dynamic_cast<game::InteractiveEntity*>(e);
            if (unit && unit->GetAI() && GameHudMarkers::Get()->GetOwnerSide(unit) == side)
                return unit;
        }
        return nullptr;
    }
    game::InteractiveEntity* Opponent() const { return UnitOf(HudMarkerHost::SIDE_OTHER); }
    int Count(const std::string& part) const
    {
        int count = 0;
        for (const std::string& line : log->lines)
            count += line.find(part) != std::string::npos;
        return count;
    }

    GameRootCopy data;
    std::optional<LogCapture> log;
    InProcessGame started;
    CGame* game = nullptr;
    frontend::UIManagerImpl* ui = nullptr;
    HudScreen* hud = nullptr;
    HudFrame* frame = nullptr;
};

} // namespace

TEST_F(StartedGameRadar, TheFrameBringsItsImageSetsAndTheArcUnderTheRadarGround)
{
    qlr::IWidgetManager* widgets = ui->GetWidgetManager();
    ASSERT_NE(widgets, nullptr);
    EXPECT_NE(widgets->FindImageSet(qlr::CStr("vhgui_quellar")), nullptr);
    EXPECT_NE(widgets->FindImageSet(qlr::CStr("telradar")), nullptr);
    RadarArcWidget* arc = frame->GetRadarSet().GetArc();
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(frame->GetRadarGround(), nullptr);
    EXPECT_EQ(identity::SerialOf(arc->GetParent()), identity::SerialOf<qlr::Widget>(frame->GetRadarGround()));
    EXPECT_TRUE(arc->IsVisible());
    Frames(60);
    // The units' markers, the radar icons and the damage arrows found every
    // image they name.
    EXPECT_EQ(Count("LoadImageFile can't"), 0);
    EXPECT_EQ(frame->GetRadarSet().GetDamageIndicator().GetMarks().size(), HudDamageIndicator::MARK_COUNT);
}

TEST_F(StartedGameRadar, HitsAndMotionOfTheCurrentUnitReachTheDamageIndicator)
{
    game::InteractiveEntity* unit = CurrentUnit();
    ASSERT_NE(unit, nullptr);
    const HudDamageIndicator& damage = frame->GetRadarSet().GetDamageIndicator();
    auto live = [&]() {
        std::vector<float> angles;
        for (const HudDamageMark& mark : damage.GetMarks())
            if (mark.state != 0)
                angles.push_back(mark.angle);
        return angles;
    };
    ASSERT_TRUE(live().empty());
    // A hit along -x comes from bearing 90 + 0; a repair hit shows nothing.
    game::HitRecord hit;
    hit.point = unit->GetOrigin();
    hit.vector = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    hit.damage = 1.0f;
    hit.flags = game::HitRecord::RepairHit;
    unit->TakeHit(hit, 1.0f);
    EXPECT_TRUE(live().empty()) << "a repair hit";
    hit.flags = 0;
    unit->TakeHit(hit, 1.0f);
    EXPECT_EQ(live(), std::vector<float>{90.0f});
    // The unit's motion turns the arrows: its heading less 90.
    hud->SelectPanel(3);
    ASSERT_NE(hud->GetCurrentPanel(), nullptr);
    ui->SetHudMotion(qlr::Vector3(135.0f, 0.0f, 0.0f), 10.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(damage.GetHeading(), 45.0f);
}

TEST_F(StartedGameRadar, ANewGameClearsTheOverlayAndALockWarningRaisesTheFramesWarning)
{
    HudMarkerOverlay& overlay = frame->GetRadarSet().GetOverlay();
    game::InteractiveEntity* enemy = Opponent();
    ASSERT_NE(enemy, nullptr);
    auto* marker = dynamic_cast<HudTargetMarker*>(enemy->MakeRadarMarker());
    ASSERT_NE(marker, nullptr);
    overlay.AddEntry(0.5f, marker);
    ASSERT_FALSE(overlay.GetEntries().empty());
    hud->ResetForNewGame();
    EXPECT_TRUE(overlay.GetEntries().empty());
    EXPECT_TRUE(overlay.GetTransitions().empty());
    EXPECT_EQ(overlay.GetGroupCount(), 0u);

    EXPECT_FALSE(frame->IsAttackWarningOn());
    ui->ShowHudLockWarning();
    EXPECT_TRUE(frame->IsAttackWarningOn());
    EXPECT_FLOAT_EQ(frame->GetAttackWarningTimer(), 1.5f);
}

TEST_F(StartedGameRadar, TheRadarAsksTheAIWhatAUnitKnowsAndTheWeaponWhatItReaches)
{
    GameHudMarkers* markers = GameHudMarkers::Get();
    ASSERT_NE(markers, nullptr);
    // One of the player's units with an AI watches an enemy.
    game::InteractiveEntity* own = UnitOf(HudMarkerHost::SIDE_LOCAL);
    game::InteractiveEntity* enemy = Opponent();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(enemy, nullptr);
    tideai::TargetingComponent& targeting = own->GetAI()->GetAgentObject()->GetTargeting();
    targeting.ForgetEnemy(enemy->GetAI()->GetAgentObject());
    EXPECT_FALSE(markers->Tracks(own, enemy));
    targeting.AppendEnemy(enemy->GetAI()->GetAgentObject(), 0.0f);
    EXPECT_TRUE(markers->Tracks(own, enemy));
    EXPECT_FALSE(markers->Tracks(own, nullptr));
    EXPECT_FALSE(markers->Tracks(CurrentUnit(), enemy)) << "a unit without an AI knows nothing";

    // The player takes a unit that carries a launcher.
    EXPECT_FALSE(markers->IsWithinWeaponReach(enemy)) << "the flagship has no weapon of its own";
    game::InteractiveEntity* unit = nullptr;
    const qlr::BaseWorld* world = game->GetActionWorld();
    for (qlr::Entity* e = world->GetNextEntity(nullptr, nullptr); e && !unit; e = world->GetNextEntity(e, nullptr)) {
        auto* candidate = dynamic_cast<game::InteractiveEntity*>(e);
        if (candidate && markers->GetOwnerSide(candidate) == HudMarkerHost::SIDE_LOCAL &&
            dynamic_cast<const game::ProjectileLauncher*>(candidate->GetCurrentItem()))
            unit = candidate;
    }
    ASSERT_NE(unit, nullptr) << "the test world gives the player an armed unit";
    game->GetControlledPlayer()->SetCurrentUnit(unit);
    ASSERT_EQ(identity::SerialOf(markers->GetCurrentUnit()), unit->GetSerial());

    game::Item* item = unit->GetCurrentItem();
    const auto* launcher = dynamic_cast<const game::ProjectileLauncher*>(item);
    const auto* weapon = dynamic_cast<const qlr::Entity*>(item);
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(weapon, nullptr);
    const float reach = launcher->GetRange();
    ASSERT_GT(reach, 0.0f);
    const qlr::Vector3 from = weapon->GetOrigin();
    const qlr::Vector3 was = enemy->GetOrigin();
    for (const auto& [offset, within] : {std::pair{0.5f, true}, std::pair{0.99f, true}, std::pair{1.01f, false}}) {
        enemy->SetOrigin(from + qlr::Vector3(reach * offset, 0.0f, 0.0f));
        EXPECT_EQ(markers->IsWithinWeaponReach(enemy), within) << offset;
    }
    enemy->SetOrigin(was);
    EXPECT_FALSE(markers->IsWithinWeaponReach(nullptr));
}

TEST_F(StartedGameRadar, ASavedGameLoadsUnderTheDrawnHudAndTheArcComesBackAfterIt)
{
    Frames(5);
    const HudRadarServices::ArcState before = GameHudMarkers::Get()->GetArcState();
    ASSERT_TRUE(before.valid) << "the controlled side has its carrier and unit";
    SaveInfo record("Radar", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, "radar_check", false);
    ASSERT_TRUE(game->Save(record));
    // The arc reads nothing while the saved world loads; once it has, the
    // arc is drawn from the loaded entities again.
    ASSERT_TRUE(game->LoadGame("radar_check")) << game->GetMessageText();
    Frames(3);
    const HudRadarServices::ArcState after = GameHudMarkers::Get()->GetArcState();
    EXPECT_TRUE(after.valid);
    EXPECT_EQ(after.telemetryRange, before.telemetryRange);
}

TEST_F(StartedGameRadar, AReloadedGamesPlayerHoldsOnlyUnitsOfTheLoadedWorld)
{
    // The side's current unit, the one before it, its actor, the vehicle it
    // boarded and the unit capturing: all of the world the load tears down.
    VHPlayer* player = game->GetControlledPlayer();
    ASSERT_NE(player, nullptr);
    game::InteractiveEntity* own = UnitOf(HudMarkerHost::SIDE_LOCAL);
    game::InteractiveEntity* enemy = Opponent();
    qlr::Entity* carrier = player->GetCarrier();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(own->GetSerial(), carrier->GetSerial());
    player->SetCurrentUnit(carrier);
    SaveInfo record("Reload", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, "reload_refs", false);
    ASSERT_TRUE(game->Save(record));
    player->SetCurrentUnit(own);
    player->SetCurrentUnit(enemy);
    player->SetActor(own);
    player->SetBoardedVehicle(own);
    player->SetCapturingUnit(enemy);
    ASSERT_EQ(identity::SerialOf(player->GetPreviousObject()), own->GetSerial());

    ASSERT_TRUE(game->LoadGame("reload_refs")) << game->GetMessageText();
    Frames(3);
    // Each reference is none or an entity the loaded world holds: its
    // serial is read through the reference, which the sanitizer refuses for
    // a unit the load freed.
    const qlr::BaseWorld* world = game->GetActionWorld();
    ASSERT_NE(world, nullptr);
    std::set<unsigned> loaded;
    for (qlr::Entity* e = world->GetNextEntity(nullptr, nullptr); e; e = world->GetNextEntity(e, nullptr))
        loaded.insert(e->GetSerial());
    auto inWorld = [&loaded](const qlr::Entity* entity) { return !entity || loaded.count(entity->GetSerial()) > 0; };
    const struct {
        const char* what;
        const qlr::Entity* entity;
    } references[] = {{"current", player->GetCurrentUnit()},
                      {"previous", player->GetPreviousObject()},
                      {"actor", player->GetActor()},
                      {"boarded", player->GetBoardedVehicle()},
                      {"capturing", player->GetCapturingUnit()}};
    for (const auto& reference : references)
        EXPECT_TRUE(inWorld(reference.entity)) << reference.what;
    // The save held none of the others, and the unit before the current one
    // was the old world's: none of them is any unit of the loaded world.
    for (const auto& reference : references)
        if (reference.what != std::string("current"))
            EXPECT_EQ(reference.entity, nullptr) << reference.what;
    // The save's current unit is the loaded carrier.
    ASSERT_NE(player->GetCurrentUnit(), nullptr);
    EXPECT_EQ(identity::SerialOf(player->GetCurrentUnit()), identity::SerialOf(player->GetCarrier()));
    EXPECT_TRUE(GameHudMarkers::Get()->GetArcState().valid);
}
