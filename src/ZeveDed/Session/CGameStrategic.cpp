// The strategic view: the switch between the strategic map and the action
// view, the map's frame with its markers and the cursor over the islands,
// and the map's press and click.
#include <cfloat>

#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/StrategyMap/Exquisite.h"
#include "ZeveDed/StrategyMap/MapZoom.h"
#include "ZeveDed/StrategyMap/StrategyWorld.h"
#include "datalib/generated/TemplateRecords.h"
#include "ZeveDed/StrategyMap/StrategyLink.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Session/CoursePlanner.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Session/StrategicEvaluation.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/GameView.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/PlayerController.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/PointerController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/StrategyMap/StrategyGrid.h"
#include "ZeveDed/StrategyMap/StrategyGridMesh.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_shapes.h"
#include "ZeveDed/Shell/PreloadInfo.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_entitymanager.h"

namespace {

// The environment's modes of the two views.
constexpr int kEnvironmentAction = EnvironmentManager::ModeAction;
constexpr int kEnvironmentMap = EnvironmentManager::ModeMap;

// A new instance of the bound class in the strategy world; null without
// the world, the game's script module or the class, or when the instance
// is not a T.
template <class T> T* NewStrategyWorldEntity(qlr::BaseWorld* world, qlr::Class* cls)
{
    qlr::ScriptModule* module = SaveGameReader::GameModule();
    if (!world || !module || !cls)
        return nullptr;
    CurrentWorldScope scope(world);
    qlr::Instance* made = module->New(cls, false, nullptr);
    auto* entity = dynamic_cast<T*>(made);
    if (!entity && made)
        made->Delete();
    return entity;
}

// A marker made in the strategy world from the ExquisiteDef row `definition`
// for the variant, shown.
game::Exquisite* MakeStrategicMarker(qlr::BaseWorld* world, int definition, int variant)
{
    auto* marker = NewStrategyWorldEntity<game::Exquisite>(world, boundclass::Exquisite);
    if (marker) {
        marker->InitFromDefinition(definition, variant);
        marker->SetShown(true);
    }
    return marker;
}

// The variant of a marker's symbol for the entity it stands for: 1 once it
// is destroyed, 2 for a carrier, 0 otherwise (and without an entity).
int MarkerVariantOf(game::InteractiveEntity* entity)
{
    if (!entity)
        return 0;
    if (entity->IsDead() || !entity->IsAlive())
        return 1;
    return dynamic_cast<game::Carrier*>(entity) ? 2 : 0;
}

} // namespace

void CGame::ShowBridge()
{
    m_bridgeShown = true;
    if (m_gameView)
        m_gameView->ShowBridge(true);
}

void CGame::HideBridge()
{
    m_bridgeShown = false;
    if (m_gameView)
        m_gameView->ShowBridge(false);
}

void CGame::ShowViewOverlay(bool show)
{
    if (m_gameView)
        m_gameView->ShowOverlay(show);
}

void CGame::EnterBridgeView()
{
    ShowViewOverlay(true);
    ShowBridge();
    if (Hud* hud = GetScreenHud())
        hud->ShowHUDMessage(-1);
}

void CGame::SetNoiseAlpha(unsigned alpha)
{
    if (m_gameView)
        m_gameView->SetNoiseAlpha(alpha > 255 ? 255 : alpha);
}

bool CGame::ShowMap()
{
    return m_mapShown || SwitchView();
}

bool CGame::ShowAction()
{
    return m_actionShown || SwitchView();
}

bool CGame::CanSwitchView() const
{
    if (m_controlledPlayer && m_controlledPlayer->GetCarrier())
        return true;
    const UIManager* ui = GetUIManager();
    return ui && ui->IsCursorMode();
}

bool CGame::SwitchView()
{
    UIManager* ui = GetUIManager();
    if (!CanSwitchView() || (ui && ui->IsOverlayScreenActive()) || m_mainMenuShown ||
        (ui && ui->IsMainMenuOpen()) || InCutscene() || IsTimeWarp())
        return false;
    // The map opens over the current unit: the camera goes to the unit's
    // point on the map (its action-world position carried onto the map),
    // not to its action-world coordinates.
    qlr::Entity* current = GetCurrentUnit();
    if (m_actionShown && IsControlModeFull() && current)
        if (game::StrategyCamera* camera = GetStrategyCamera())
            camera->MoveTo(Action2Strategy(current->IGetTranslation()), true);
    // The display's own state decides; without one, the session's flags.
    const int state = m_hud ? m_hud->GetStrategicDisplayState() : 0;
    const bool onMap = state == 1 || (state == 0 && m_mapShown);
    const bool onAction = state == 2 || (state == 0 && !m_mapShown);
    if (onMap) {
        if (!(m_hud && m_hud->BeginViewChange(false)))
            FinishSwitchToAction(true);
    } else if (onAction) {
        const bool animated = m_hud && m_hud->BeginViewChange(true);
        if (m_hud)
            m_hud->RefreshMapMode();
        if (animated)
            EnterBridgeView();
        else
            FinishSwitchToMap();
    }
    if (ui && ui->IsMenuShown())
        ui->CloseShownMenu();
    return true;
}

bool CGame::FinishSwitchToAction(bool selectCurrent)
{
    if (m_mapShown) {
        // The current camera first follows the controlled player's unit.
        if (m_playerController && GetCurrentUnit())
            m_playerController->ActivateCamera(GetCurrentUnit());
        LeaveMapView(false);
    }
    EnterActionView();
    // Taking control of the player's effective unit (selectCurrent) is the
    // units' own step; no unit offers it yet.
    (void)selectCurrent;
    CampaignEvents::OnSwitchToAction();
    qlr::LogSeamF(0, "View switched to the action view");
    return true;
}

void CGame::FinishSwitchToMap()
{
    if (m_actionShown)
        LeaveActionView();
    EnterMapView();
    CampaignEvents::OnSwitchToMap();
    qlr::LogSeamF(0, "View switched to the map");
}

void CGame::EnterMapView()
{
    ShowBridge();
    m_mapShown = true;
    m_actionShown = false;
    if (m_strategyWorld)
        m_strategyWorld->SetCurrent();
    if (m_hud)
        m_hud->HideWorldDisplay();
    ShowViewOverlay(true);
    if (m_hud)
        m_hud->ShowStrategicDisplay(true);
    if (m_strategicView)
        m_strategicView->ShowMap(true);
    m_subsystems.cameras.ActivateStrategyCamera();
    m_pointedMarker = nullptr;
    m_pointedUnit = nullptr;
    m_strategicRefresh = true;
    UpdateStrategic(true);
    m_pointedMarker = nullptr;
    m_pointedUnit = nullptr;
    m_strategicRefresh = true;
    if (m_playerController)
        m_playerController->SetViewTarget(PlayerController::ViewMap);
    if (StrategicView* labels = GetScreenInterface())
        labels->ShowIslandLabels(true);
    if (m_hud)
        m_hud->RefreshMapMode();
    if (EnvironmentManager* environment = GetEnvironmentManager())
        environment->SetMode(kEnvironmentMap);
}

void CGame::LeaveMapView(bool keepTimeWarp)
{
    if (m_mapShown)
        LogMapSummary();
    m_mapShown = false;
    HideBridge();
    if (StrategicView* labels = GetScreenInterface())
        labels->ShowIslandLabels(false);
    if (!keepTimeWarp && IsTimeWarp())
        TimeWarp(false, false);
    ShowViewOverlay(false);
    if (m_hud)
        m_hud->ShowStrategicDisplay(false);
    if (EnvironmentManager* environment = GetEnvironmentManager())
        environment->LeaveMode(kEnvironmentMap, 0);
    if (const UIManager* ui = GetUIManager())
        if (PointerController* pointer = ui->GetPointerController())
            pointer->Reset();
    if (m_gameView)
        m_gameView->m_pressTaken = 0;
}

void CGame::EnterActionView()
{
    m_actionShown = true;
    m_mapShown = false;
    if (m_actionWorld)
        m_actionWorld->SetCurrent();
    if (m_strategicView)
        m_strategicView->ShowMap(false);
    m_pointedMarker = nullptr;
    m_pointedUnit = nullptr;
    if (m_currentCamera && m_playerController && !(m_controlledPlayer && m_controlledPlayer->GetCurrentUnit()))
        m_playerController->ActivateCamera(m_currentCamera);
    EnvironmentManager* environment = GetEnvironmentManager();
    if (environment) {
        if (m_actionWorld)
            environment->SetUpActionPostProcess(m_actionWorld);
        if (!(m_cutscenes && m_cutscenes->HasCurrent() && m_cutscenes->GetCurrentWorld() == m_actionWorld))
            environment->SetMode(kEnvironmentAction);
    }
    if (m_hud)
        m_hud->RefreshMapMode();
}

void CGame::LeaveActionView()
{
    m_actionShown = false;
    if (EnvironmentManager* environment = GetEnvironmentManager())
        environment->LeaveMode(kEnvironmentAction, 1);
    if (Hud* hud = GetScreenHud())
        hud->ShowHUDMessage(-1);
    if (m_gameView)
        m_gameView->ShowMainMenu(false);
}

void CGame::UpdateStrategic(bool force)
{
    if (!m_islandPathGraph)
        return;
    if (m_mapEntityPointed) {
        const UIManager* ui = GetUIManager();
        CampaignEvents::OnStrategyMapEntityPointed(PointerController::StateOf(ui ? ui->GetPointerController() : nullptr),
                                                   m_pointedMarker ? m_pointedMarker->GetShownEntity() : nullptr);
        m_mapEntityPointed = false;
    }
    if (m_strategyWorld) {
        m_strategyWorld->SetCurrent();
        if (qlr::ShapeCollection* shapes = m_strategyWorld->GetShapeCollection())
            shapes->FlushShapes();
    }
    if (m_actionShown && !force) {
        if (m_hud && m_hud->GetStrategicDisplayState() == 3)
            RunStrategicViewUpdate();
        return;
    }
    if (m_strategicRefresh || m_mapShown)
        RunStrategicViewUpdate();
    if (m_mapShown) {
        UpdateIslandLinks();
        StepMapMarkers(m_strategyWorld ? float(m_strategyWorld->GetTimeSlice()) : 0.0f);
    }
    m_strategicRefresh = false;
    // The island importance: once a new game started, then again after
    // every interval of the action world's time.
    if (m_newGameStarted) {
        m_newGameStarted = false;
        RefillIslandImportance();
    } else if (m_actionWorld && m_actionWorld->GetTime() - m_lastImportanceRefill >= ImportanceRefillInterval) {
        RefillIslandImportance();
    }
    if (m_zoomChosen) {
        for (IslandModel* island : m_islands)
            island->ApplyMapFlags();
        m_zoomChosen = false;
    }
}

void CGame::RefillIslandImportance()
{
    m_strategicEvaluation->RefillIslandImportance(*m_islandImportance, m_islands,
                                                  std::vector<VHPlayer*>(m_players, m_players + m_playerCount));
    if (m_actionWorld)
        m_lastImportanceRefill = m_actionWorld->GetTime();
}

void CGame::UpdateIslandLinks()
{
    // Zoomed out, where no island can be selected, the lines are hidden.
    const game::StrategyCamera* camera = GetStrategyCamera();
    const bool hide = !(camera && camera->CanSelectIsland());
    for (game::StrategyLink* link : m_islandLinks) {
        link->UpdateVisibility(false, hide);
        link->UpdateGeometry(false, hide);
    }
}

bool CGame::CreateIslandLinkByIndex(int a, int b)
{
    IslandModel* first = GetIsland(a);
    IslandModel* second = GetIsland(b);
    if (!first || !second || first == second)
        return false;
    first->LinkTo(second);
    if (!m_strategyWorld || !boundclass::StrategyLink)
        return true;
    for (const game::StrategyLink* link : m_islandLinks)
        if (link->GetOther(first) == second)
            return true;
    auto* link = NewStrategyWorldEntity<game::StrategyLink>(m_strategyWorld, boundclass::StrategyLink);
    if (!link)
        return true;
    link->SetIslands(first, second);
    link->SetVisible(false);
    m_islandLinks.push_back(link);
    return true;
}

void CGame::ClearIslandLinks()
{
    for (IslandModel* island : m_islands)
        island->ClearLinks();
    DeleteIslandLinks();
}

void CGame::DeleteIslandLinks()
{
    std::vector<game::StrategyLink*> links;
    links.swap(m_islandLinks);
    for (game::StrategyLink* link : links)
        link->Delete();
}

void CGame::CreateStrategyGrid()
{
    auto* grid = NewStrategyWorldEntity<game::StrategyGrid>(m_strategyWorld, boundclass::StrategyGrid);
    if (!grid) {
        qlr::LogSeamF(3, "!!! Strategy map: no grid is made");
        return;
    }
    // The fine grid is made in the current world.
    CurrentWorldScope scope(m_strategyWorld);
    grid->Setup(game::StrategyGrid::MapSize, game::StrategyGrid::MapSize);
    const game::StrategyGrid* fine = grid->GetFineGrid();
    const unsigned major = grid->GetMesh() ? grid->GetMesh()->GetGeometryRecord().vertexCount : 0;
    const unsigned minor = fine && fine->GetMesh() ? fine->GetMesh()->GetGeometryRecord().vertexCount : 0;
    qlr::LogSeamF(0, "Strategy map: grid %u vertices (%u major, %u fine)", major + minor, major, minor);
}

namespace {

// The map object of the sea among the session's preloaded map objects, and
// where it lies: scaled 6 times, a little under the map's plane.
constexpr std::int32_t SeaObjectId = 0x17;
constexpr float SeaScale = 6.0f;
constexpr float SeaDepth = -32.0f;

} // namespace

void CGame::CreateStrategySea()
{
    DeleteStrategySea();
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    if (!m_strategyWorld || !manager)
        return;
    PreloadInfo* entry = GetSessionTables().FindPreloadComponent(SeaObjectId);
    qlr::VObjectResource* resource = entry ? entry->GetObject() : nullptr;
    qlr::VObject* object = qlr::VObject::SafeCast(resource);
    if (!object) {
        if (resource)
            resource->Release();
        qlr::LogSeamF(3, "!!! Strategy map: no sea: map object %d has no visual object", SeaObjectId);
        return;
    }
    CurrentWorldScope scope(m_strategyWorld);
    qlr::Entity* sea = manager->CreateEntity(m_strategyWorld, nullptr, qlr::CStr("NonInteractiveEntity"));
    if (!sea) {
        object->Release();
        qlr::LogSeamF(3, "!!! Strategy map: no sea: no entity is made");
        return;
    }
    sea->SetObject(object, nullptr);
    object->Release();
    qlr::Matrix43 frame;
    frame.SetMatrix33(qlr::Matrix33::FromAngles(0.0f, 0.0f, 0.0f, SeaScale));
    frame.m[3] = qlr::Vector3(0.0f, 0.0f, SeaDepth);
    sea->SetMatrix(frame);
    sea->Update();
    m_seaEntity = qlr::EntityRef(sea);
    qlr::LogSeamF(0, "Strategy map: sea %s at depth %.0f, scale %.1f", entry->GetName().c_str(), -SeaDepth,
                  SeaScale);
}

void CGame::DeleteStrategySea()
{
    if (qlr::Entity* sea = m_seaEntity.Get())
        sea->Delete();
    m_seaEntity = qlr::EntityRef();
}

void CGame::RunStrategicViewUpdate()
{
    UpdateMarkers(m_strategicRefresh || m_markerRefresh);
    qlr::Entity* current = GetCurrentUnit();
    if (m_currentCamera && current && m_actionWorld)
        m_currentCamera->SetOrigin(current->GetOrigin());
    m_subsystems.cameras.StepStrategyCamera();
    UpdateHover();
    if (m_strategyWorld) {
        m_strategyWorld->SetCurrent();
        m_strategyWorld->Play(m_timeSlice, m_strategyWorld->GetTime() + m_timeSlice);
    }
}

void CGame::UpdateMarkers(bool)
{
    // The island thresholds of the map camera's zoom (1 without the camera).
    const game::StrategyCamera* camera = GetStrategyCamera();
    const float zoom[3] = {camera ? camera->GetZoomLevel(game::StrategyCamera::IslandA) : 1.0f,
                           camera ? camera->GetZoomLevel(game::StrategyCamera::IslandB) : 1.0f,
                           camera ? camera->GetZoomLevel(game::StrategyCamera::IslandC) : 1.0f};
    const auto t = static_cast<float>(m_timeSlice);
    game::GameEntity* candidate = nullptr;
    float best = FLT_MAX;
    auto walk = [&](game::GameEntity* const* markers, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            game::GameEntity* marker = markers[i];
            marker->UpdateMarker(zoom, t);
            if (!marker->IsMarkerVisible() || !marker->IsMarkerPickable())
                continue;
            const qlr::Vector3 at = marker->GetOrigin();
            const float dx = at.x - m_cursorPos.x;
            const float dy = at.y - m_cursorPos.y;
            const float d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                candidate = marker;
            }
        }
    };
    walk(m_ownEntities, m_ownCount);
    walk(m_otherEntities, m_otherCount);
    for (game::GameEntity* marker : m_neutralEntities)
        marker->UpdateMarker(zoom, t);
    SetNoiseAlpha(MapNoiseAlpha);
    UpdateInterlaceLine(t);
    if (candidate && !candidate->MarkerHits(m_cursorPos))
        candidate = nullptr;
    if (!(m_mapShown && IsCursorOverMap()))
        candidate = nullptr;
    if (candidate != m_pointedMarker)
        SetPointedMarker(candidate);
    m_markerRefresh = false;
}

void CGame::SetPointedMarker(game::GameEntity* marker)
{
    if (m_pointedMarker)
        m_pointedMarker->ClearEventFlags(game::GameEntity::EventPointed);
    if (marker != m_pointedMarker)
        m_mapEntityPointed = true;
    m_pointedMarker = marker;
    if (marker && !(marker->GetEventFlags() & game::GameEntity::EventHoveredIsland))
        marker->SetEventFlags(game::GameEntity::EventPointed);
    game::GameEntity* shown = marker ? marker->GetShownEntity() : nullptr;
    m_pointedUnit = nullptr;
    if (!shown)
        return;
    // Only another player's entity is the pointed unit; the local
    // player's and those of no player are not.
    const game::UnitOwner* owner = FindPlayerByObject(shown->GetPlayer());
    if (owner && !owner->IsLocalOwner())
        m_pointedUnit = marker;
}

void CGame::UpdateHover()
{
    // The map point under the pointer, as the map camera shows it.
    const game::StrategyCamera* camera = GetStrategyCamera();
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    if (camera && m_gameView && m_gameView->GetMapPointer(x, y, width, height)) {
        qlr::Vector3 point;
        if (camera->CursorToMap(x, y, width, height, point))
            m_cursorPos = qlr::Vector3(point.x, point.y, 0.0f);
    }
    if (const UIManager* ui = GetUIManager())
        if (PointerController* pointer = ui->GetPointerController(); pointer && pointer->Follows())
            pointer->Follow();
    if (!m_islandPathGraph)
        return;
    IslandModel* hovered = nullptr;
    const int nearest = GetCoursePlanner().FindNearestIsland2D(qlr::Vector2(m_cursorPos.x, m_cursorPos.y));
    if (IslandModel* island = GetIsland(nearest); island && island->IsEnabledOnMap()) {
        m_hoveredIndex = nearest;
        const float scale = camera ? camera->GetZoomLevel(game::StrategyCamera::ScaleIslandSelection) : 1.0f;
        const float reach = island->GetAreaSize() * scale * 0.5f;
        const float dx = island->GetPosition().x - m_cursorPos.x;
        const float dy = island->GetPosition().y - m_cursorPos.y;
        if (dx * dx + dy * dy <= reach * reach)
            hovered = island;
    }
    if (hovered == m_hoveredIsland)
        return;
    if (hovered && hovered->GetMarker())
        hovered->GetMarker()->SetEventFlags(game::GameEntity::EventHoveredIsland);
    else if (!hovered && m_hoveredIsland && m_hoveredIsland->GetMarker())
        m_hoveredIsland->GetMarker()->ClearEventFlags(game::GameEntity::EventHoveredIsland);
    m_hoveredIsland = hovered;
}

bool CGame::HandleMapPress(bool)
{
    UIManager* ui = GetUIManager();
    if (ui && ui->IsOverlayScreenActive())
        return false;
    if (!m_pointedMarker) {
        if (PointerController* pointer = ui ? ui->GetPointerController() : nullptr)
            pointer->Press();
        return true;
    }
    OnMapClick();
    return false;
}

void CGame::HandleMapClick()
{
    UIManager* ui = GetUIManager();
    if (ui && (ui->IsOverlayScreenActive() || PointerController::TakesClick(ui->GetPointerController())))
        return;
    const IslandModel* nearest = GetIsland(FindNearestIsland2D(m_cursorPos.x, m_cursorPos.y));
    qlr::LogSeamF(0, "Map click at %.2f %.2f, nearest island %s", m_cursorPos.x, m_cursorPos.y,
                  nearest ? nearest->GetName().c_str() : "none");
    OnMapClick();
}

void CGame::ConsumeMapPress()
{
    if (!m_gameView || m_gameView->m_pressTaken <= 0)
        return;
    m_gameView->m_pressTaken = 0;
    HandleMapClick();
}

void CGame::SelectIsland(IslandModel* island)
{
    if (island == m_selectedIsland)
        return;
    m_selectedIsland = island;
    if (!island)
        return;
    if (StrategicView* information = GetScreenInterface())
        information->ShowIslandInformation();
}

void CGame::RegisterIsland(IslandModel* island)
{
    if (!island)
        return;
    AddIsland(island);
    island->RegisterIndex(GetNumIslands() - 1);
}

game::GameEntity* CGame::CreateUnitMarker(game::MarkerOwner* owner, int definition)
{
    if (owner && definition == -1)
        definition = owner->GetMarkerDefinition();
    if (definition == -1)
        return nullptr;
    if (game::GameEntity* held = owner ? owner->GetMarker() : nullptr) {
        if (auto* marker = dynamic_cast<game::Exquisite*>(held))
            marker->SetShown(true);
        return held;
    }
    auto* record = dynamic_cast<game::EntityBasic*>(owner);
    game::Exquisite* marker =
        MakeStrategicMarker(m_strategyWorld, definition, MarkerVariantOf(record ? record->GetEntity() : nullptr));
    if (!marker)
        return nullptr;
    if (owner)
        owner->BindMarker(marker, marker->m_markerOwner);
    if (record)
        marker->SetSource(*record);
    return marker;
}

void CGame::SyncUnitMarker(game::GameEntity* entity, int definition)
{
    auto* unit = dynamic_cast<game::InteractiveEntity*>(entity);
    if (!unit)
        return;
    auto* marker = dynamic_cast<game::GameEntity*>(unit->GetMarker());
    if (!marker && definition != -1 && !(unit->GetTraits() & 2u)) {
        if (game::Exquisite* made = MakeStrategicMarker(m_strategyWorld, definition, MarkerVariantOf(unit))) {
            made->SetOwner(unit);
            made->m_shownEntity = entity;
            unit->m_marker = made;
            marker = made;
            m_markerRefresh = true;
        }
    }
    if (!marker)
        return;
    const game::UnitOwner* owner = FindPlayerByObject(entity->GetPlayer());
    RegisterEntity(marker, const_cast<VHPlayer*>(dynamic_cast<const VHPlayer*>(owner)));
}

void CGame::StepMapMarkers(float dt)
{
    ++m_mapFramesShown;
    for (unsigned i = 0; i < GetPlayerCount(); ++i) {
        VHPlayer* player = GetPlayer(i);
        game::EntityBasic* record = player ? player->GetCarrierBasic() : nullptr;
        if (!record || !record->GetMapObject())
            continue;
        if (!record->GetMarker()) {
            int definition = record->GetMarkerDefinition();
            const CEntityStyleTemplate* style = record->GetEffectiveStyle();
            if (definition == -1 && style && style->ExquisiteDefRef && style->ExquisiteDefRef->ID != -1)
                definition = style->ExquisiteDefRef->ID;
            CreateUnitMarker(record, definition);
        }
        auto* marker = dynamic_cast<game::Exquisite*>(record->GetMarker());
        if (!marker)
            continue;
        marker->SetPosition3D(record->GetCenter());
        marker->Update(1.0f, 1.0f, 1.0f, strategymap::MapZoom::Value(marker->GetKind()), false);
        marker->FadeStep(dt);
    }
}

void CGame::LogMapSummary() const
{
    unsigned markers = 0, shown = 0, rings = 0;
    for (unsigned i = 0; i < GetPlayerCount(); ++i) {
        VHPlayer* player = GetPlayer(i);
        const game::EntityBasic* record = player ? player->GetCarrierBasic() : nullptr;
        const auto* marker = record ? dynamic_cast<const game::Exquisite*>(record->GetMarker()) : nullptr;
        if (!marker)
            continue;
        ++markers;
        shown += marker->IsShown() ? 1u : 0u;
        rings += (marker->GetUnitTelemetry() ? 1u : 0u) + (marker->GetIslandTelemetry() ? 1u : 0u) +
                 (marker->GetCarrierTelemetry() ? 1u : 0u);
    }
    const auto* world = dynamic_cast<const strategymap::StrategyWorld*>(m_strategyWorld);
    qlr::LogSeamF(0,
                  "Strategy map: shown %u frames: %d islands, %zu links, %u markers (%u shown), %u rings, "
                  "%llu draws recorded over %u frames drawn",
                  m_mapFramesShown, GetNumIslands(), m_islandLinks.size(), markers, shown, rings,
                  static_cast<unsigned long long>(world ? world->GetDrawsRecorded() : 0),
                  world ? world->GetFramesDrawn() : 0u);
}

void CGame::CollectCarriersAtCurrentIsland(std::vector<qlr::Entity*>& out) const
{
    for (unsigned i = 0; i < GetPlayerCount(); ++i) {
        const VHPlayer* player = GetPlayer(i);
        qlr::Entity* carrier = player ? player->GetCarrier() : nullptr;
        if (carrier && player->IsCarrierAtCurrentIsland())
            out.push_back(carrier);
    }
}
