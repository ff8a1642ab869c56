#include "ZeveDed/Session/GameHudMarkers.h"

#include <algorithm>

#include "AILib/Object.h"
#include "AILib/TargetingComponent.h"
#include "ZeveDed/Control/CameraController.h"
#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/EntityMarkerMaker.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Projectiles/ProjectileLauncher.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "datalib/generated/TemplateRecords.h"
#include "shell/qlr_log.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "world/qlr_baseworld.h"

namespace {

GameHudMarkers* g_hudMarkers = nullptr;

CGame* MarkerGame()
{
    return dynamic_cast<CGame*>(GetGame());
}

const game::InteractiveEntity* Interactive(const qlr::Entity* entity)
{
    return dynamic_cast<const game::InteractiveEntity*>(entity);
}

const game::CameraController* MarkerCamera()
{
    const CGame* game = MarkerGame();
    return game ? dynamic_cast<const game::CameraController*>(game->GetCurrentCamera()) : nullptr;
}

// The player that owns the entity, or null.
const VHPlayer* OwnerOf(const qlr::Entity* entity)
{
    CGame* game = MarkerGame();
    const auto* unit = Interactive(entity);
    if (!game || !unit)
        return nullptr;
    return dynamic_cast<const VHPlayer*>(
        game->FindPlayerByObject(const_cast<game::InteractiveEntity*>(unit)->GetPlayer()));
}

} // namespace

GameHudMarkers* GameHudMarkers::Get()
{
    return g_hudMarkers;
}

void GameHudMarkers::Choose(GameHudMarkers* markers)
{
    g_hudMarkers = markers;
    game::EntityMarkerMaker::Install(markers ? &markers->m_maker : nullptr);
}

void GameHudMarkers::Step(float timeSlice)
{
    m_timeSlice = timeSlice;
    CGame* game = MarkerGame();
    HudFrame* frame = HudFrame::GetCurrent();
    VHPlayer* local = game ? game->GetControlledPlayer() : nullptr;
    if (!game || !frame || !local || !game->IsWorldActive())
        return;
    HudRadarSet& radar = frame->GetRadarSet();
    if (!radar.GetRadar())
        radar.SetContext(this, this, this);
    m_markers.clear();
    m_playerEntities.clear();
    // Every interactive entity of the action world carries a marker; the
    // player's own are the ones it sights with.
    const qlr::BaseWorld* world = game->GetActionWorld();
    for (qlr::Entity* e = world ? world->GetNextEntity(nullptr, nullptr) : nullptr; e;
         e = world->GetNextEntity(e, nullptr)) {
        auto* entity = dynamic_cast<game::InteractiveEntity*>(e);
        if (!entity)
            continue;
        if (OwnerOf(entity) == local)
            m_playerEntities.push_back(entity);
        if (auto* marker = dynamic_cast<HudTargetMarker*>(entity->MakeRadarMarker()))
            m_markers.push_back(marker);
    }
    radar.GetRadar()->Step(m_markers, m_playerEntities, radar.GetOverlay());
    if (m_steps++ % LOG_EVERY == 0) {
        const Radar::Counts& counts = radar.GetRadar()->GetCounts();
        qlr::LogF(2, "HUD markers: %zu sighted, %zu shown, %zu grouped", counts.sighted, counts.inRange,
                  radar.GetOverlay().GetGroupCount());
        qlr::LogF(2, "HUD radar: %zu icons on the radar", radar.GetIcons().GetActive().size());
    }
}

HudMarkerHost::Side GameHudMarkers::GetOwnerSide(const qlr::Entity* entity) const
{
    const VHPlayer* owner = OwnerOf(entity);
    const CGame* game = MarkerGame();
    if (!owner || !game)
        return SIDE_NONE;
    if (owner == game->GetControlledPlayer())
        return SIDE_LOCAL;
    if (owner == game->GetPlayer(0))
        return SIDE_NEUTRAL;
    return SIDE_OTHER;
}

bool GameHudMarkers::IsStatic(const qlr::Entity* entity) const
{
    return dynamic_cast<const game::Building*>(entity) != nullptr;
}

qlr::Vector3 GameHudMarkers::GetHudPoint(const qlr::Entity* entity) const
{
    return entity ? entity->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::IWidgetManager* GameHudMarkers::GetWidgets()
{
    // Images only go under a HUD frame.
    if (!HudFrame::GetCurrent())
        return nullptr;
    return dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
}

qlr::Widget* GameHudMarkers::GetMarkerParent()
{
    HudFrame* frame = HudFrame::GetCurrent();
    return frame ? frame->GetRootWidget() : nullptr;
}

void GameHudMarkers::SetRadarIcon(qlr::Entity* entity, bool shown)
{
    HudFrame* frame = HudFrame::GetCurrent();
    if (!frame || !entity)
        return;
    HudRadarIcons& icons = frame->GetRadarSet().GetIcons();
    if (shown) {
        if (!icons.Find(entity))
            icons.Add(entity);
    } else if (HudRadarIcon* icon = icons.Find(entity)) {
        icons.Remove(icon);
    }
}

bool GameHudMarkers::HasRadarIcon(const qlr::Entity* entity) const
{
    HudFrame* frame = HudFrame::GetCurrent();
    return frame && frame->GetRadarSet().GetIcons().Find(entity) != nullptr;
}

bool GameHudMarkers::IsActive() const
{
    const CGame* game = MarkerGame();
    return game && game->GetControlledPlayer() && !game->IsGameOver();
}

bool GameHudMarkers::IsMapShown() const
{
    const CGame* game = MarkerGame();
    return game && game->IsMapShown();
}

qlr::Entity* GameHudMarkers::GetCurrentUnit() const
{
    const CGame* game = MarkerGame();
    const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
    return player ? player->GetCurrentUnit() : nullptr;
}

qlr::Entity* GameHudMarkers::GetControlledEntity() const
{
    CGame* game = MarkerGame();
    return game ? game->GetControlledEntity() : nullptr;
}

qlr::Vector3 GameHudMarkers::GetPosition(const qlr::Entity* entity) const
{
    return entity ? entity->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

HudRadarServices::Bounds GameHudMarkers::GetBounds(const qlr::Entity* entity) const
{
    Bounds bounds;
    bounds.min = bounds.max = GetPosition(entity);
    return bounds;
}

float GameHudMarkers::GetHeading(const qlr::Entity* entity) const
{
    const auto* unit = dynamic_cast<const game::GameEntity*>(entity);
    return unit ? unit->GetHeading() : 0.0f;
}

float GameHudMarkers::GetRadarRange(const qlr::Entity* entity) const
{
    auto* unit = const_cast<game::InteractiveEntity*>(Interactive(entity));
    if (!unit)
        return 0.0f;
    if (const float own = unit->GetTelemetryRange(); own > 0.0f)
        return own;
    // Units whose template gives no range see as far as their side's
    // carrier's radar reaches.
    const VHPlayer* player = OwnerOf(unit);
    const auto* carrier = player ? dynamic_cast<const game::InteractiveEntity*>(player->GetCarrier()) : nullptr;
    const auto* record = carrier ? dynamic_cast<const game::CarrierBasic*>(carrier->GetOwner()) : nullptr;
    return record ? record->GetRadarRange() / game::CarrierBasic::UnitScale : 0.0f;
}

float GameHudMarkers::GetHealth(const qlr::Entity* entity) const
{
    auto* unit = const_cast<game::InteractiveEntity*>(Interactive(entity));
    return unit ? unit->GetHealth() : 0.0f;
}

bool GameHudMarkers::HasAI(const qlr::Entity* entity) const
{
    const auto* unit = Interactive(entity);
    return unit && unit->GetAI() != nullptr;
}

bool GameHudMarkers::Tracks(const qlr::Entity* watcher, const qlr::Entity* entity) const
{
    const auto* from = Interactive(watcher);
    const auto* of = Interactive(entity);
    const game::EntityAI* ai = from ? from->GetAI() : nullptr;
    const game::EntityAI* seen = of ? of->GetAI() : nullptr;
    if (!ai || !seen)
        return false;
    // Known are the objects the watcher's sensors last showed it, friend or
    // enemy.
    const tideai::TargetingComponent& targeting = ai->GetAgentObject()->GetTargeting();
    const Object* object = seen->GetAgentObject();
    if (targeting.IsKnownEnemy(object))
        return true;
    const auto& friends = targeting.GetFriends();
    return std::any_of(friends.begin(), friends.end(),
                       [object](const tideai::TargetingComponent::Sighting& s) { return s.object.Get() == object; });
}

bool GameHudMarkers::IsHostile(const qlr::Entity* watcher, const qlr::Entity* entity) const
{
    const VHPlayer* a = OwnerOf(watcher);
    const VHPlayer* b = OwnerOf(entity);
    const CGame* game = MarkerGame();
    return a && b && a != b && game && a != game->GetPlayer(0) && b != game->GetPlayer(0);
}

int GameHudMarkers::GetOwnerId(const qlr::Entity* entity) const
{
    const VHPlayer* owner = OwnerOf(entity);
    return owner ? static_cast<int>(owner->GetIndex()) : -1;
}

bool GameHudMarkers::IsActiveOpponent(const qlr::Entity* entity) const
{
    return GetOwnerSide(entity) == SIDE_OTHER;
}

int GameHudMarkers::GetBuildingState(const qlr::Entity* entity) const
{
    const auto* building = dynamic_cast<const game::Building*>(entity);
    return building ? static_cast<int>(building->GetState()) : -1;
}

bool GameHudMarkers::IsHiddenFromRadar(const qlr::Entity* entity) const
{
    const auto* unit = Interactive(entity);
    return unit && (unit->GetTraits() & 2u);
}

void GameHudMarkers::OnSighted(qlr::Entity* entity)
{
    if (auto* unit = dynamic_cast<game::InteractiveEntity*>(entity))
        unit->Discover();
}

bool GameHudMarkers::HasHudMarker(const qlr::Entity* entity) const
{
    const auto* unit = Interactive(entity);
    return unit && unit->GetRadarMarker() != nullptr;
}

bool GameHudMarkers::IsCarrierUnit(const qlr::Entity* entity) const
{
    const auto* unit = Interactive(entity);
    return unit && unit->IsCarrierUnit();
}

bool GameHudMarkers::IsNavalVehicle(const qlr::Entity* entity) const
{
    return dynamic_cast<const game::NavalVehicle*>(entity) != nullptr;
}

bool GameHudMarkers::IsCharacter(const qlr::Entity* entity) const
{
    return dynamic_cast<const game::Character*>(entity) != nullptr;
}

bool GameHudMarkers::IsRizir(const qlr::Entity* entity) const
{
    return dynamic_cast<const game::Rizir*>(entity) != nullptr;
}

int GameHudMarkers::GetCarrierSlot(const qlr::Entity* entity) const
{
    const auto* unit = Interactive(entity);
    const game::EntityBasic* record = unit ? unit->GetOwner() : nullptr;
    return record ? record->GetSlotIndex() : -1;
}

std::string GameHudMarkers::GetRadarImage(const qlr::Entity* entity) const
{
    const auto* unit = Interactive(entity);
    const game::EntityStyleInfo* style = unit ? unit->GetStyleInfo() : nullptr;
    const CExquisiteDefTemplate* def = style ? style->exquisiteDef : nullptr;
    return def ? def->RadarImage : std::string();
}

qlr::Entity* GameHudMarkers::GetLockCandidate() const
{
    const CGame* game = MarkerGame();
    const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
    return player ? player->GetLockCandidate() : nullptr;
}

qlr::Entity* GameHudMarkers::GetLockTarget(bool& complete) const
{
    const CGame* game = MarkerGame();
    const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
    complete = player && player->GetLockPhase() == 2;
    return player ? player->GetLockedTarget() : nullptr;
}

bool GameHudMarkers::IsWithinWeaponReach(const qlr::Entity* entity) const
{
    const auto* unit = Interactive(GetCurrentUnit());
    game::Item* item = unit && entity ? unit->GetCurrentItem() : nullptr;
    // Only launchers report a reach, measured from the weapon itself.
    const auto* launcher = dynamic_cast<const game::ProjectileLauncher*>(item);
    const auto* weapon = dynamic_cast<const qlr::Entity*>(item);
    const float reach = launcher ? launcher->GetRange() : 0.0f;
    if (!weapon || !(reach > 0.0f))
        return false;
    return qlr::Vector3::DistanceSq(entity->GetOrigin(), weapon->GetOrigin()) <= reach * reach;
}

HudRadarServices::ArcState GameHudMarkers::GetArcState() const
{
    ArcState state;
    CGame* game = MarkerGame();
    // The widget draws on the loading screen too: the side holds its units
    // with their serials, so that none of a world that went is read.
    if (!game)
        return state;
    const VHPlayer* player = game->GetControlledPlayer();
    const qlr::Entity* carrier = player ? player->GetCarrier() : nullptr;
    const qlr::Entity* controlled = GetControlledEntity();
    // The control mode's two strategic bits: Rizir and Roridu control.
    if (!carrier || !controlled || !(game->GetControlMode() & 6))
        return state;
    const qlr::Entity* current = GetCurrentUnit();
    const qlr::Vector3 at = controlled->GetOrigin(), base = carrier->GetOrigin();
    state.valid = true;
    state.centre = qlr::Vector2(at.x, at.y);
    state.heading = GetHeading(controlled) * (3.14159265358979f / 180.0f);
    state.radarRange = GetRadarRange(current ? current : controlled);
    state.carrier = qlr::Vector2(base.x, base.y);
    state.telemetryRange = player->GetCarrierTelemetryRange();
    state.playerColour = player->GetColor(0);
    return state;
}

bool GameHudMarkers::HasCamera() const
{
    return MarkerCamera() != nullptr;
}

qlr::Vector3 GameHudMarkers::ProjectPoint(const qlr::Vector3& point) const
{
    const game::CameraController* camera = MarkerCamera();
    return camera ? camera->ProjectPoint(point) : qlr::Vector3(0.0f, 0.0f, 2.0f);
}

qlr::Vector3 GameHudMarkers::GetCameraPosition() const
{
    const game::CameraController* camera = MarkerCamera();
    return camera ? camera->GetCameraPosition() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 GameHudMarkers::GetCameraAxis() const
{
    const game::CameraController* camera = MarkerCamera();
    return camera ? camera->GetCameraAxis() : qlr::Vector3(0.0f, 1.0f, 0.0f);
}

float GameHudMarkers::GetScreenWidth() const
{
    const qlr::WidgetManager* widgets = qlr::g_pWidgetManager;
    return widgets ? static_cast<float>(widgets->GetWidth()) : 1280.0f;
}

float GameHudMarkers::GetScreenHeight() const
{
    const qlr::WidgetManager* widgets = qlr::g_pWidgetManager;
    return widgets ? static_cast<float>(widgets->GetHeight()) : 720.0f;
}

float GameHudMarkers::HUnscale(float x) const
{
    const auto* widgets = dynamic_cast<const qlr::IWidgetManager*>(qlr::g_pWidgetManager);
    return widgets ? widgets->HUnscale(x) : x;
}

float GameHudMarkers::VUnscale(float y) const
{
    const auto* widgets = dynamic_cast<const qlr::IWidgetManager*>(qlr::g_pWidgetManager);
    return widgets ? widgets->VUnscale(y) : y;
}

float GameHudMarkers::GetWorkspaceWidth() const
{
    return HUnscale(GetScreenWidth());
}
