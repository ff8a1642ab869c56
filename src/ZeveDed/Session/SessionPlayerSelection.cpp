#include "ZeveDed/Session/SessionPlayerSelection.h"

#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/HudPanels.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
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
