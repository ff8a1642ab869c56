#include "ZeveDed/Session/SessionPlayerSelection.h"

#include "ZeveDed/AI/UnitMovement.h"
#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/HudPanels.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHTeleControl.h"
#include "script/qlr_instance.h"

void SessionPlayerSelection::Install(control::PlayerController* controller)
{
    m_controller = controller;
    PlayerSelectionSession::Install(this);
    if (m_controller && m_controller->GetDispatcher())
        m_controller->GetDispatcher()->SetServices(this);
}

void SessionPlayerSelection::Withdraw()
{
    if (PlayerSelectionSession::Get() == this)
        PlayerSelectionSession::Install(nullptr);
    if (m_controller && m_controller->GetDispatcher() && m_controller->GetDispatcher()->GetServices() == this)
        m_controller->GetDispatcher()->SetServices(nullptr);
    m_controller = nullptr;
}

void SessionPlayerSelection::ForgetEntity(const qlr::Entity* entity)
{
    if (m_controller && m_controller->GetDispatcher())
        m_controller->GetDispatcher()->ForgetEntity(entity);
}

bool SessionPlayerSelection::IsSelectionNetworkClient()
{
    return m_game.IsClient();
}

void SessionPlayerSelection::SendUnitSwitch(unsigned kind, qlr::Entity* unit, int player)
{
    m_game.SendUnitSwitchRPC(kind, dynamic_cast<game::GameEntity*>(unit), unsigned(player));
}

bool SessionPlayerSelection::IsSelectionMapShown()
{
    return m_game.IsMapShown();
}

bool SessionPlayerSelection::IsSelectionActionShown()
{
    return m_game.IsActionShown();
}

bool SessionPlayerSelection::IsSelectionWorldDestroying()
{
    return m_game.IsDestroyingWorld();
}

void SessionPlayerSelection::GiveDirectControl(qlr::Entity* entity)
{
    // The action camera takes the entity as its subject.
    if (m_controller)
        m_controller->ActivateCamera(entity);
}

void SessionPlayerSelection::RaiseCarrierUnitEvent(qlr::Entity* unit, const char* name)
{
    // A load puts the saved selection back: the player chose nothing.
    if (m_game.IsLoadingGame())
        return;
    m_game.OnCarrierUnitEvent(dynamic_cast<qlr::Instance*>(unit), name);
}

void SessionPlayerSelection::RaiseGameEvent(const char* name)
{
    m_game.OnGameEvent(name);
}

void SessionPlayerSelection::MarkSlotButton(int slot)
{
    if (StrategicView* view = m_game.GetScreenInterface())
        view->SelectCommandBarButton(unsigned(slot));
}

unsigned SessionPlayerSelection::GetControlModeBits()
{
    return unsigned(m_game.GetControlMode());
}

bool SessionPlayerSelection::IsFullControlMode()
{
    return m_game.IsControlModeFull();
}

bool SessionPlayerSelection::IsMultiselectHeld()
{
    return m_controller && m_controller->IsMultiselectHeld();
}

void SessionPlayerSelection::SetCursor(int kind, bool blink)
{
    if (UIManager* ui = GetUIManager())
        ui->SetHudCursor(kind, blink ? VHPlayer::CursorBlink : 0u);
}

bool SessionPlayerSelection::IsCommandBarOpen()
{
    const StrategicView* view = m_game.GetScreenInterface();
    return view && view->IsCommandBarOpen();
}

bool SessionPlayerSelection::IsSteeringFree()
{
    const UIManager* ui = GetUIManager();
    return ui && !ui->IsMenuShown();
}

bool SessionPlayerSelection::ShowsMovement()
{
    if (!m_controller)
        return false;
    const auto& state = m_controller->GetPlayerInputState();
    return (state.GetButtons() & 0x3000Fu) != 0 || state.GetStickInUse();
}

void SessionPlayerSelection::ResetController()
{
    if (m_controller)
        m_controller->Reset(false);
}

void SessionPlayerSelection::ReapplyDirections()
{
    if (m_controller)
        m_controller->ReapplyDirections();
}

void SessionPlayerSelection::CloseContextMenu()
{
    if (StrategicView* view = m_game.GetScreenInterface())
        view->SetContextMenu(false);
}

VHPlayer* SessionPlayerSelection::GetDispatchPlayer()
{
    return m_game.GetControlledPlayer();
}

bool SessionPlayerSelection::HasDirectControl()
{
    return m_game.HasDirectControl();
}

bool SessionPlayerSelection::AllowsDeveloperActions()
{
    const Framework* framework = GetFramework();
    return framework && framework->AllowsDeveloperActions();
}

bool SessionPlayerSelection::IsNetworkSession()
{
    return m_game.HasNetHost();
}

void SessionPlayerSelection::SwitchMapView(qlr::Entity*)
{
    m_game.SwitchView();
}

bool SessionPlayerSelection::HasRadialMenu()
{
    const UIManager* ui = GetUIManager();
    const HudPanels* panels = ui ? ui->GetHudPanels() : nullptr;
    return panels && panels->HasRadialMenu();
}

unsigned SessionPlayerSelection::GetControlModeWord()
{
    return unsigned(m_game.GetControlMode());
}

void SessionPlayerSelection::ShowRadialMenu(bool open)
{
    const UIManager* ui = GetUIManager();
    if (HudPanels* panels = ui ? ui->GetHudPanels() : nullptr)
        panels->ShowRadialMenu(open);
}

void SessionPlayerSelection::SetContextMenu(bool on)
{
    if (StrategicView* view = m_game.GetScreenInterface())
        view->SetContextMenu(on);
}

bool SessionPlayerSelection::IsGameOver()
{
    return m_game.IsGameOver();
}

void SessionPlayerSelection::StopCurrentUnit()
{
    VHPlayer* player = m_game.GetControlledPlayer();
    auto* unit = dynamic_cast<game::InteractiveEntity*>(player ? player->GetCurrentUnit() : nullptr);
    if (!unit)
        return;
    const game::EntityBasic* record = unit->GetOwner();
    if (record && record->GetKind() == game::EntityBasic::KindCarrier) {
        game::EntityBasic* carrier = player->GetCarrierBasic();
        if (carrier && player->IsCarrierManual() && player->IsCarrierRoamingEnabled())
            carrier->Stop(false);
        return;
    }
    game::UnitMovement::StopMovement(*unit);
    m_game.GetSubsystems().carrierOrders.ClearCarrierOrder(true, true);
}

void SessionPlayerSelection::MapClick()
{
    m_game.OnMapClick();
}

void SessionPlayerSelection::CloseMenu()
{
    if (UIManager* ui = GetUIManager())
        ui->CloseShownMenu();
}

void SessionPlayerSelection::ToggleInGameMenu()
{
    m_game.ToggleInGameMenu();
}

bool SessionPlayerSelection::IsTimeWarp()
{
    return m_game.IsTimeWarp();
}

bool SessionPlayerSelection::IsControlModeFull()
{
    return m_game.IsControlModeFull();
}

bool SessionPlayerSelection::CanOpenManagementScreen()
{
    const UIManager* ui = GetUIManager();
    return ui && !m_game.InCutscene() && !ui->IsOverlayScreenActive() && m_game.GetScreenInterface();
}

bool SessionPlayerSelection::IsManagementMenuShown(int menu, int)
{
    const UIManager* ui = GetUIManager();
    return ui && ui->IsMenuShown() && ui->GetCurrentMenuId() == menu;
}

bool SessionPlayerSelection::ManagementScreenAvailable(int action)
{
    const VHPlayer* player = m_game.GetControlledPlayer();
    if (!player)
        return false;
    switch (action) {
    case control::ActionDispatcher::ActionEquip: {
        const auto* unit = dynamic_cast<const game::InteractiveEntity*>(player->GetCurrentUnit());
        return unit && unit->IsCarrierUnit() && (unit->IsOfClass("Rizir") || unit->IsOfClass("Roridu"));
    }
    case control::ActionDispatcher::ActionProduction:
        return player->GetProduction() != nullptr;
    case control::ActionDispatcher::ActionSupplies:
        return player->GetStockpile() != nullptr;
    case control::ActionDispatcher::ActionRepair:
        return m_game.IsRepairScreenEnabled();
    case control::ActionDispatcher::ActionDock: {
        // A deck Rizir or Roridu out of its bay, not a wreck.
        auto* unit = dynamic_cast<game::InteractiveEntity*>(player->GetCurrentUnit());
        return unit && unit->IsCarrierUnit() && (dynamic_cast<game::Rizir*>(unit) || dynamic_cast<game::Roridu*>(unit)) &&
               !(unit->GetTraits() & game::InteractiveEntity::Wreck) && !unit->IsDocked();
    }
    default:
        // The log's flag is not kept here.
        return false;
    }
}

void SessionPlayerSelection::DockUnits()
{
    if (VHTeleControl* tele = VHTeleControl::From(GetTeleControl()))
        tele->Order(VHTeleControl::OrderRecall, true);
}

void SessionPlayerSelection::OpenManagementScreen(int menu, int, int button)
{
    if (StrategicView* view = m_game.GetScreenInterface())
        view->SelectCommandBarButton(unsigned(button));
    if (UIManager* ui = GetUIManager())
        ui->ShowMenuOfKind(menu);
}
