#include "ZeveDed/FrontEnd/GameHudServices.h"

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Interface/StatisticsScreen.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "world/qlr_entity.h"

namespace frontend {

namespace {

CGame* HudGame()
{
    return dynamic_cast<CGame*>(GetGame());
}

VHPlayer* HudPlayer()
{
    CGame* game = HudGame();
    return game ? game->GetControlledPlayer() : nullptr;
}

} // namespace

bool GameHudServices::IsMapShown() const
{
    const CGame* game = HudGame();
    return game && game->IsMapShown();
}

int GameHudServices::GetLiveFeedState() const
{
    return m_ui.GetLiveFeedState();
}

UnitReadout* GameHudServices::GetControlledReadout()
{
    VHPlayer* player = HudPlayer();
    return player ? &player->GetReadout() : nullptr;
}

qlr::Entity* GameHudServices::GetCurrentUnit()
{
    VHPlayer* player = HudPlayer();
    return player ? player->GetCurrentUnit() : nullptr;
}

bool GameHudServices::GetCommandCursor(int& kind, unsigned& flags) const
{
    const VHPlayer* player = HudPlayer();
    if (!player)
        return false;
    const std::uint32_t mode = player->GetCursorMode();
    kind = player->GetCursorKind();
    flags = mode & 0x10000u;
    return true;
}

const char* GameHudServices::DescribeUnit(const qlr::Entity* unit) const
{
    const char* name = unit ? unit->GetName() : nullptr;
    return name && *name ? name : "an unnamed unit";
}

bool GameHudServices::IsAmmunitionInPercent() const
{
    // Readouts carry the percentage only for weapons that count in it.
    VHPlayer* player = HudPlayer();
    return player && player->GetReadout().GetWeaponFlag() != 0;
}

bool GameHudServices::IsCurrentCameraFree() const
{
    const CGame* game = HudGame();
    const auto* camera = game ? dynamic_cast<const game::ActionCamera*>(game->GetCurrentCamera()) : nullptr;
    return camera && camera->IsFreeCamera();
}

bool GameHudServices::GetCruiseMissileTime(float&) const
{
    return false;
}

HudServices::UpgradeState GameHudServices::GetUpgradeState() const
{
    UpgradeState state;
    const VHPlayer* player = HudPlayer();
    if (!player)
        return state;
    if (const game::EntityBasic* record = player->GetCurrentAssembly())
        state.unitKind = record->GetKind();
    if (const IslandModel* island = player->GetCurrentIsland())
        state.islandClass = island->GetClass();
    state.upgradeFlags = player->GetUpgradeFlags();
    return state;
}

void GameHudServices::ShowUnitReadouts(int health, int energy)
{
    if (StatisticsScreen* statistics = m_ui.GetStatisticsLists())
        statistics->SetUnitReadouts(health, energy);
}

bool GameHudServices::GetUnitState(const qlr::Entity* unit, UnitState& state) const
{
    return UnitStateOf(unit, state);
}

bool GameHudServices::UnitStateOf(const qlr::Entity* unit, UnitState& state)
{
    auto* entity = dynamic_cast<game::InteractiveEntity*>(const_cast<qlr::Entity*>(unit));
    if (!entity)
        return false;
    state = UnitState();
    state.health = entity->GetHealth();
    state.energy = entity->GetFuel();
    if (const auto* vehicle = dynamic_cast<const game::Vehicle*>(entity))
        state.energyThreshold = vehicle->GetFuelWarning();
    state.heading = entity->GetHeading();
    state.hasShield = entity->GetShield() != nullptr;
    if (const auto* roridu = dynamic_cast<const game::Roridu*>(entity))
        state.sightTint = roridu->GetAimReadiness();
    if (auto* asUnit = dynamic_cast<game::Unit*>(entity))
        state.sightOpacity = asUnit->GetExposure();
    return true;
}

bool GameHudServices::GetWeaponSlots(const qlr::Entity* unit, std::vector<WeaponSlot>& weapons) const
{
    const auto* entity = dynamic_cast<const game::InteractiveEntity*>(unit);
    const game::EquipmentRack* rack = entity ? entity->GetRack() : nullptr;
    if (!rack)
        return false;
    weapons.clear();
    for (game::Item* item : rack->GetItems()) {
        if (!item || !item->IsWeapon())
            continue;
        WeaponSlot weapon;
        weapon.slot = game::EquipmentRack::OrderOf(item);
        weapon.level = item->GetAmmoCapacity() > 0 ? item->GetAmmoFraction() : 1.0f;
        weapons.push_back(weapon);
    }
    return true;
}

int GameHudServices::GetCurrentIslandIndex() const
{
    CGame* game = HudGame();
    return game ? game->GetCurrentIslandNumber() : -1;
}

const char* GameHudServices::GetIslandName(int index) const
{
    CGame* game = HudGame();
    return game && index >= 0 ? game->GetIslandName(index) : nullptr;
}

namespace {

const game::CameraController* HudCamera()
{
    const CGame* game = HudGame();
    return game ? dynamic_cast<const game::CameraController*>(game->GetCurrentCamera()) : nullptr;
}

} // namespace

bool GameHudServices::GetAimView(AimView& view) const
{
    const game::CameraController* camera = HudCamera();
    if (!camera)
        return false;
    view.position = camera->GetCameraPosition();
    view.axis = camera->GetCameraAxis();
    const auto* action = dynamic_cast<const game::ActionCamera*>(camera);
    view.zoomRatio = action ? action->GetZoomRatio() : 0.0f;
    return true;
}

bool GameHudServices::ProjectToScreen(const qlr::Vector3& point, float& x, float& y) const
{
    const game::CameraController* camera = HudCamera();
    if (!camera)
        return false;
    const qlr::Vector3 screen = camera->ProjectPoint(point);
    x = screen.x;
    y = screen.y;
    return true;
}

qlr::Vector3 GameHudServices::GetHudPoint(const qlr::Entity* entity) const
{
    auto* target = dynamic_cast<game::GameEntity*>(const_cast<qlr::Entity*>(entity));
    return target ? target->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

bool GameHudServices::AllowsBalloonTip() const
{
    const CGame* game = HudGame();
    const StrategicView* view = game ? game->GetScreenInterface() : nullptr;
    return game && game->GetActionWorld() && m_ui.GetLiveFeedState() == 1 && game->IsMapShown() && view &&
           view->TargetAllowsBalloonTip();
}

void GameHudServices::GetPointer(float& x, float& y) const
{
    m_ui.GetPointerPosition(x, y);
}

int GameHudServices::GetPlayerCount() const
{
    const CGame* game = HudGame();
    return game ? static_cast<int>(game->GetPlayerCount()) : 0;
}

const char* GameHudServices::GetPlayerName(int index) const
{
    const CGame* game = HudGame();
    const VHPlayer* player = game && index >= 0 ? game->GetPlayer(unsigned(index)) : nullptr;
    return player ? player->GetNameText() : nullptr;
}

const PlayerScore* GameHudServices::GetPlayerScore(int index) const
{
    const CGame* game = HudGame();
    const VHPlayer* player = game && index >= 0 ? game->GetPlayer(unsigned(index)) : nullptr;
    return player ? &player->GetScore() : nullptr;
}

} // namespace frontend
