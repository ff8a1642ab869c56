// The pointer shape the session's views choose, the cursor over the map,
// the map click's action and the display's resize.
#include <utility>

#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/NavalUnit.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/MapOrderQueries.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/GameView.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Shell/PointerController.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "world/qlr_baseworld.h"

namespace {

// The trait bit of a unit that takes no orders from the pointer.
constexpr std::uint32_t kNoCommand = 2;
// A route with this many points takes no more with the modifier.
constexpr size_t kMaxRoutePoints = 120;
// The pointer indices.
constexpr int kPointerNone = 18;
constexpr int kPointerNeutral = 1;
constexpr int kPointerNoEntity = 2;
constexpr int kPointerAttack = 3;
constexpr int kPointerRefused = 5;
constexpr int kPointerBuildingThird = 10;
constexpr int kPointerFirstSlot = 14;
constexpr int kPointerPair = 15;
// A building's target tests in the order they are asked, with the shapes
// they give.
constexpr std::pair<int, int> kBuildingTargetShapes[] = {{2, 9}, {3, kPointerBuildingThird}, {1, 16}};

// The shape the flag word of a building's attached object gives: 11 for
// bit 2, 12 for bit 1, 13 for bit 0; 0 for none of them.
int AttachedObjectShape(game::MapOrderQueries& queries, game::GameEntity* building)
{
    std::uint32_t flags = 0;
    if (!queries.GetAttachedObjectFlags(building, flags))
        return 0;
    if (flags & 4)
        return 11;
    if (flags & 2)
        return 12;
    return (flags & 1) ? 13 : 0;
}

game::InteractiveEntity* AsInteractive(qlr::Entity* entity)
{
    return dynamic_cast<game::InteractiveEntity*>(entity);
}

NavalUnit* NavalOf(game::InteractiveEntity* unit)
{
    game::EntityBasic* record = unit ? unit->GetOwner() : nullptr;
    return record ? record->GetNavalUnit() : nullptr;
}

} // namespace

bool CGame::IsCursorOverMap() const
{
    if (!m_mapShown)
        return false;
    const UIManager* ui = GetUIManager();
    if (ui && ui->GetMenuPointerShape() == kPointerNone)
        return true;
    return m_gameView && m_gameView->IsMapUnderPointer();
}

bool CGame::IsPointedUnitOwn() const
{
    if (!m_pointedMarker || (m_controlMode & 1))
        return false;
    game::GameEntity* entity = m_pointedMarker->GetShownEntity();
    if (!entity || !entity->IsInteractive() || entity == GetCurrentUnit())
        return false;
    const game::UnitOwner* owner = const_cast<CGame*>(this)->FindPlayerByObject(entity->GetPlayer());
    return owner && owner->IsLocalOwner();
}

int CGame::GetPointerShape()
{
    UIManager* ui = GetUIManager();
    const int menuShape = ui ? ui->GetMenuPointerShape() : 0;
    if (InCutscene() || m_autoSaveDelay != 0 || (GetScreenHud() && GetScreenHud()->IsRadialMenuActive()))
        return kPointerNone;
    if (m_actionShown)
        return GetScreenInterface() && GetScreenInterface()->IsCommandBarOpen() ? menuShape : kPointerNone;
    if (m_mapShown && !IsCursorOverMap())
        return menuShape;
    const InputManager* input = GetInputManager();
    if (input) {
        const int switched[3] = {7, 8, 6};
        for (int i = 0; i < 3; ++i)
            if (input->GetPointerSwitch(i))
                return switched[i];
    }
    const bool pointerFlag = !input || input->GetPointerFlag();
    game::MapOrderQueries& queries = GetMapOrderQueries();
    game::InteractiveEntity* current = AsInteractive(GetCurrentUnit());
    const bool currentRefused = current && (current->GetTraits() & kNoCommand);
    game::GameEntity* pointed = m_pointedUnit ? m_pointedUnit->GetShownEntity() : nullptr;
    if (pointed && current) {
        const game::UnitOwner* owner = FindPlayerByObject(pointed->GetPlayer());
        if (!(owner && owner->IsLocalOwner())) {
            if (currentRefused)
                return kPointerRefused;
            if (pointed->IsBuilding()) {
                for (const auto& [test, shape] : kBuildingTargetShapes)
                    if (queries.BuildingTargetTest(pointed, current, test))
                        return shape;
                if (const int shape = AttachedObjectShape(queries, pointed))
                    return shape;
                if (owner && owner == GetPlayer(0))
                    return kPointerNeutral;
            }
            return current->IsNotOwnedBy(pointed->GetPlayer()) ? kPointerAttack : kPointerRefused;
        }
    }
    if (m_pointedMarker) {
        game::GameEntity* entity = m_pointedMarker->GetShownEntity();
        if (!entity)
            return kPointerNoEntity;
        if (entity->IsBuilding()) {
            if (currentRefused)
                return kPointerRefused;
            if (const int shape = AttachedObjectShape(queries, entity))
                return shape;
            return current && queries.BuildingTargetTest(entity, current, 3) ? kPointerBuildingThird
                                                                              : kPointerRefused;
        }
        if (!entity->IsUnit())
            return kPointerNoEntity;
        if (!queries.PassesPointerTest(entity))
            return kPointerRefused;
        if (!pointerFlag)
            return kPointerNoEntity;
        if (!current || currentRefused)
            return kPointerRefused;
        const game::EntityBasic* own = current->GetOwner();
        if (current->IsCarrierUnit() && current != entity && own && own->GetKind() != game::EntityBasic::KindCarrier) {
            auto* other = AsInteractive(entity);
            if (queries.RecordsPair(own, other ? other->GetOwner() : nullptr))
                return kPointerPair;
            if (other && other->GetCarrierIndex() == 0 && IsControlModeFull())
                return kPointerFirstSlot;
        }
        return kPointerRefused;
    }
    if (current) {
        if (current->IsBuilding())
            return kPointerNeutral;
        return currentRefused ? kPointerRefused : PointerController::IndexOf(ui ? ui->GetPointerController() : nullptr);
    }
    return m_subsystems.carrierOrders.IsCarrierOrderGiven() && pointerFlag ? kPointerNeutral : menuShape;
}

void CGame::OnMapClick()
{
    const UIManager* ui = GetUIManager();
    const InputManager* input = GetInputManager();
    const bool modifier = input && input->IsModifierHeld();
    const int pointerState = PointerController::StateOf(ui ? ui->GetPointerController() : nullptr);
    game::InteractiveEntity* current = AsInteractive(GetCurrentUnit());
    if (IsPointedUnitOwn()) {
        m_subsystems.carrierOrders.ClearCarrierOrder(true, false);
        if (current && current->GetMarker() == m_pointedMarker)
            return;
        if (pointerState == 0 || pointerState == 5)
            return;
        auto* unit = AsInteractive(m_pointedMarker->GetShownEntity());
        auto* player = unit ? dynamic_cast<VHPlayer*>(FindPlayerByObject(unit->GetPlayer())) : nullptr;
        if (!player)
            return;
        if (m_strategyWorld)
            m_strategyWorld->SetCurrent();
        if (modifier && unit->IsCarrierUnit() && unit != player->GetCurrentUnit()) {
            if (current && GetMapOrderQueries().IsBusy(current))
                return;
            player->AddToGroup(unit);
        }
        else
            player->SetCurrentUnit(unit);
        return;
    }
    const game::StrategyCamera* camera = GetStrategyCamera();
    const bool islandSelection = camera && camera->CanSelectIsland();
    if (m_hoveredIsland && islandSelection) {
        if (m_hoveredIsland != m_selectedIsland && IsControlModeFull())
            SelectIsland(m_hoveredIsland);
        return;
    }
    // The current unit's order to the cursor's map point.
    game::MapOrderQueries& queries = GetMapOrderQueries();
    if (!current || (!current->GetMarker() && !current->IsCarrierUnit()) || !current->IsUnit() ||
        (current->GetTraits() & kNoCommand) || queries.IsBusy(current))
        return;
    NavalUnit* naval = NavalOf(current);
    game::EntityBasic* record = current->GetOwner();
    const bool carrierRecord = record && record->GetKind() == game::EntityBasic::KindCarrier;
    if (!carrierRecord && !islandSelection) {
        // Beyond the current island and beyond the carrier's telemetry.
        const qlr::Vector3 centre = m_currentIsland ? m_currentIsland->GetPosition() : qlr::Vector3(0.0f, 0.0f, 0.0f);
        const float radius = m_currentIsland ? m_currentIsland->GetRadius() : 0.0f;
        const float ix = m_cursorPos.x - centre.x, iy = m_cursorPos.y - centre.y;
        const qlr::Vector3 at = Action2Strategy(current->GetOrigin());
        const float ux = m_cursorPos.x - at.x, uy = m_cursorPos.y - at.y;
        auto* carrier = m_controlledPlayer ? AsInteractive(m_controlledPlayer->GetCarrier()) : nullptr;
        const float range = carrier ? carrier->GetTelemetryRange() : 0.0f;
        if (ix * ix + iy * iy > radius * radius && ux * ux + uy * uy > range * range)
            return;
    }
    if (current->IsCarrierUnit() && IsTimeWarp()) {
        OnGameEvent("timewarpcoursefailed");
        return;
    }
    // The unit's route: a naval unit's course, else its record's.
    const StrategyObject* route = naval ? &naval->GetStrategyObject() : (record ? &record->GetCourse() : nullptr);
    if (modifier && route && route->GetPointCount() > kMaxRoutePoints)
        return;
    if (m_strategyWorld)
        m_strategyWorld->SetCurrent();
    auto* movable = dynamic_cast<game::Unit*>(current);
    if (movable && !movable->CanMove())
        return;
    if (pointerState == 4) {
        // A unit that sails plans its course round the islands; the others
        // move through the navigation graph.
        if (!queries.AcceptsTarget(current, m_cursorPos))
            return;
        const qlr::Vector2 target(m_cursorPos.x, m_cursorPos.y);
        if (naval)
            m_subsystems.carrierOrders.PathProcessNaval(naval, target, modifier, true);
        else if (record)
            m_subsystems.carrierOrders.MoveUnitTo(record, target, modifier);
        return;
    }
    if (!(m_pointedMarker && m_pointedMarker->GetShownEntity() == current))
        m_subsystems.carrierOrders.CommandUnit(current, qlr::Vector3(0.0f, 0.0f, 0.0f), false, true);
}

void CGame::OnResize(unsigned width, unsigned height)
{
    if (m_cutscenes && m_cutscenes->HasCurrent())
        m_cutscenes->ResizeCurrent(width, height);
    if (m_actionWorld && !m_actionWorld->IsEditMode())
        if (StrategicView* bars = GetScreenInterface())
            bars->RelayoutBars();
}
