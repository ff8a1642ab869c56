#include "ZeveDed/Control/ActionDispatcher.h"

#include <algorithm>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/ControllerContext.h"
#include "ZeveDed/Control/DispatchServices.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"

namespace control {

namespace {

// A game with nothing shown and nothing to act on.
const ControllerContext& NoContext()
{
    static const ControllerContext none;
    return none;
}

DispatchServices& NoServices()
{
    static DispatchServices none;
    return none;
}

} // namespace

void ActionDispatcher::Update(PlayerController& controller, float dt)
{
    DispatchServices& services = m_services ? *m_services : NoServices();
    RuntimeBinding event;
    while (controller.PopLastEvent(event)) {
        if (!Passes(controller, event.action))
            continue;
        const bool pressed = (event.edge & RuntimeBinding::Pressed) != 0;
        Execute(controller, services.GetDispatchPlayer(), event.action, pressed);
    }
    if (m_shoulderHeld && m_shoulderTime < ShoulderTap)
        m_shoulderTime = std::min(m_shoulderTime + dt, ShoulderTap);
}

bool ActionDispatcher::Passes(const PlayerController& controller, int32_t action) const
{
    // A controller outside any game has nothing to filter by.
    if (!controller.GetContext())
        return true;
    const ControllerContext& context = *controller.GetContext();
    DispatchServices& services = m_services ? *m_services : NoServices();
    const bool shown = context.IsMapShown() || context.IsActionViewShown() ||
                       (context.IsMainMenuOpen() && services.IsMainMenuSubMenuSet()) || context.IsOverlayActive();
    if (!shown)
        return false;
    if (action == ActionCancel || action == ActionSkipCutscene || action == ActionBtnStart)
        return true;
    return !context.IsCutscenePlaying() && !services.IsScreenHandlerShown();
}

void ActionDispatcher::RecomputeViewTarget()
{
    DispatchServices& services = m_services ? *m_services : NoServices();
    const VHPlayer* player = services.GetDispatchPlayer();
    qlr::Entity* unit = player ? player->GetCurrentUnit() : nullptr;
    m_viewTarget = !unit || m_controlMode == 1 ? services.GetDirectEntity() : unit;
}

void ActionDispatcher::SetViewTarget(int mode)
{
    m_controlMode = mode;
    RecomputeViewTarget();
}

void ActionDispatcher::ForgetEntity(const qlr::Entity* entity)
{
    if (entity && m_viewTarget == entity)
        m_viewTarget = nullptr;
}

void ActionDispatcher::Execute(PlayerController& controller, VHPlayer* player, int32_t action, bool pressed)
{
    RecomputeViewTarget();
    DispatchServices& services = m_services ? *m_services : NoServices();
    if (action >= 1 && action <= 24) {
        PadButton(controller, player, action, pressed);
        return;
    }
    if (ExecuteControl(controller, player, action, pressed))
        return;
    switch (action) {
    case ActionLock:
        if (player)
            player->ToggleAnnouncedTarget();
        // The free camera's lock key also turns its view on.
        if (m_viewTarget && m_viewTarget == services.GetDirectEntity())
            if (auto* target = dynamic_cast<game::InteractiveEntity*>(m_viewTarget))
                target->NextWeapon();
        return;
    case MapAction:
        // Without the game's services the session switches the view itself.
        if (m_services)
            m_services->SwitchMapView(m_viewTarget);
        else if (GameSession* game = GetGame())
            game->SwitchView();
        return;
    case ActionUnitPrev:
    case ActionUnitNext:
        if (player && services.HasDirectControl())
            player->CycleUnit(action == ActionUnitNext ? 1 : -1);
        return;
    case NextAction:
    case PrevAction:
        if (pressed)
            NextOrPrevious(controller, action == NextAction);
        return;
    case ActionGodMode:
        ToggleGodMode(player);
        return;
    case ActionQuadMenu:
        QuadMenu(controller, pressed);
        return;
    default:
        break;
    }
    if (action >= ActionSelect1 && action <= ActionSelect0) {
        if (player)
            player->SelectAssembly(action - ActionSelect1, false);
    } else if (action >= ActionMultiselect2 && action <= ActionMultiselect9) {
        if (player)
            player->SelectAssembly(action - ActionMultiselect2 + 1, true);
    }
}

void ActionDispatcher::NextOrPrevious(PlayerController& controller, bool next)
{
    const ControllerContext& context = controller.GetContext() ? *controller.GetContext() : NoContext();
    if (context.IsMapShown()) {
        // "next" zooms in, "prev" out.
        controller.StepZoom(next ? -1.0f : 1.0f);
        return;
    }
    // The free camera (the directly controlled entity) flies faster or
    // slower.
    game::ActionCamera* camera = game::ActionCamera::GetCurrent();
    if (!camera || !camera->IsFreeCamera())
        return;
    if (next)
        camera->FlyFaster();
    else
        camera->FlySlower();
}

void ActionDispatcher::PadButton(PlayerController& controller, VHPlayer* player, int32_t action, bool pressed)
{
    DispatchServices& services = m_services ? *m_services : NoServices();
    const ControllerContext& context = controller.GetContext() ? *controller.GetContext() : NoContext();
    switch (action) {
    case ActionBtnY:
        // Both sticks clicked in with Y: the god-mode chord of preset 1.
        if (controller.GetPadPreset() == 1 && pressed && controller.AreBothSticksClicked()) {
            Execute(controller, player, ActionGodMode, true);
            return;
        }
        PadOther(controller, player, action, pressed);
        return;
    case ActionBtnRight:
        if (services.IsModalDialogShown())
            return;
        if (pressed) {
            m_shoulderTime = 0.0f;
            m_shoulderHeld = true;
            services.SetContextMenu(true);
            if (auto* unit = dynamic_cast<game::InteractiveEntity*>(player ? player->GetCurrentUnit() : nullptr))
                unit->ContextStep();
            return;
        }
        if (m_shoulderHeld && m_shoulderTime < ShoulderTap)
            Execute(controller, player, MapAction, false);
        else if (m_shoulderHeld && !context.IsMapShown() && !context.IsMenuShown())
            services.ContextMenuHideAttempt(player ? player->GetCurrentUnit() : nullptr);
        m_shoulderHeld = false;
        m_shoulderTime = 0.0f;
        return;
    default:
        PadOther(controller, player, action, pressed);
        return;
    }
}

void ActionDispatcher::QuadMenu(PlayerController& controller, bool pressed)
{
    // Over the action view or the map; a release always reaches the menu (it
    // closes it and gives the order), a press only with no menu shown and
    // the control mode's radial bit.
    const ControllerContext& context = controller.GetContext() ? *controller.GetContext() : NoContext();
    DispatchServices& services = m_services ? *m_services : NoServices();
    if (!context.IsActionViewShown() && !context.IsMapShown())
        return;
    if (pressed && (context.IsMenuShown() || !services.HasRadialMenu() || !(services.GetControlModeWord() & 0x80u)))
        return;
    services.ShowRadialMenu(pressed);
    controller.GetMapInput().Clear();
    controller.GetZoom().Clear();
}

void ActionDispatcher::ToggleGodMode(VHPlayer* player)
{
    // A developer's switch: never in a network session, never without the
    // developer setting; refused without a word.
    DispatchServices& services = m_services ? *m_services : NoServices();
    if (!player || !services.AllowsDeveloperActions() || services.IsNetworkSession())
        return;
    const bool on = !player->IsGodMode();
    player->SetGodMode(on);
    qlr::LogSeamF(0, "God Mode: %s", on ? "Enabled" : "Disabled");
}

namespace {

game::InteractiveEntity* AsInteractive(qlr::Entity* entity)
{
    return dynamic_cast<game::InteractiveEntity*>(entity);
}

bool IsCharacter(const qlr::Entity* entity)
{
    return dynamic_cast<const game::Character*>(entity) != nullptr;
}

// The management screens of the actions "s_equip" to "s_achievements": the
// menu, its tab (-1 none) and the command bar's button.
struct ManagementMenu {
    int menu, tab, button;
};
constexpr ManagementMenu kManagementMenus[] = {
    {0, -1, 0}, {2, -1, 0}, {3, -1, 2}, {1, -1, 1}, {4, 0, 3}, {4, 1, 3}, {4, 2, 3},
};

} // namespace

bool ActionDispatcher::ExecuteControl(PlayerController& controller, VHPlayer* player, int32_t action, bool pressed)
{
    DispatchServices& services = m_services ? *m_services : NoServices();
    const ControllerContext& context = controller.GetContext() ? *controller.GetContext() : NoContext();
    game::InteractiveEntity* target = AsInteractive(m_viewTarget);
    switch (action) {
    case ActionCancel:
        Cancel(controller);
        return true;
    case ActionFire:
        if (target && target->CanFire() && !context.IsCommandBarOpen() && !context.IsMainMenuOpen() &&
            context.IsActionViewShown())
            target->SetFireTrigger(pressed ? 1.0f : 0.0f, false);
        return true;
    case ActionUse:
        if (player && context.IsActionViewShown())
            player->ExecuteCursorAction();
        return true;
    case ActionStop:
        services.StopCurrentUnit();
        return true;
    case ActionFocusToggle:
        if (target)
            target->FocusToggle(pressed);
        return true;
    case ActionFocusAuto:
        if (target)
            target->FocusAuto(pressed);
        return true;
    case ActionCamera:
        if (target)
            target->SwitchCamera(1);
        return true;
    case ActionExecSuspend:
        if (game::InteractiveEntity* unit = AsInteractive(player ? player->GetCurrentUnit() : nullptr)) {
            if (unit->IsPlanSuspended())
                unit->PlanEnable();
            else
                unit->PlanSuspend();
        }
        return true;
    case ActionFunction:
        if (!pressed)
            services.NavalMapStep();
        return true;
    case ActionCrouch:
        if (context.IsActionViewShown() && target && !target->IsControlBlocked())
            target->SetCrouch(pressed ? 1.0f : 0.0f);
        return true;
    case ActionWingmanSelect:
    case ActionWingmanDeselect:
        if (player && services.IsControlModeFull())
            player->ToggleGroupByKind(action == ActionWingmanSelect);
        return true;
    case ActionSkipCutscene:
        SkipCutscene();
        return true;
    default:
        break;
    }
    if (action >= ActionEquip && action <= ActionDock) {
        ManagementScreen(controller, player, action);
        return true;
    }
    return false;
}

void ActionDispatcher::Cancel(PlayerController& controller)
{
    DispatchServices& services = m_services ? *m_services : NoServices();
    const ControllerContext& context = controller.GetContext() ? *controller.GetContext() : NoContext();
    if (!context.IsMainMenuOpen() && !context.IsOverlayActive() && services.IsScoreTableReady()) {
        services.HideScoreTable();
    } else if (controller.GetEscapeCloses()) {
        if (!context.IsCutscenePlaying())
            services.QuitToMenu();
        else if (services.CanSkipCutscene())
            services.SkipCutscene();
    } else if (context.IsOverlayActive()) {
        services.CloseOverlayScreen();
    } else if (context.IsMainMenuOpen()) {
        services.MainMenuBack();
    } else if (!services.IsGameOver()) {
        if (context.IsMenuShown())
            services.CloseMenu();
        else
            services.ToggleInGameMenu();
    }
}

void ActionDispatcher::SkipCutscene()
{
    DispatchServices& services = m_services ? *m_services : NoServices();
    if (services.HasPlayerEntity() && services.CanSkipCutscene())
        services.SkipCutscene();
    else if (!services.CloseMessagePanel())
        services.CloseWorldView();
}

void ActionDispatcher::ManagementScreen(PlayerController& controller, VHPlayer* player, int32_t action)
{
    (void)controller;
    DispatchServices& services = m_services ? *m_services : NoServices();
    if (!services.CanOpenManagementScreen())
        return;
    if (action == ActionDock) {
        // No screen: the units dock and the menu shown closes.
        if (!services.ManagementScreenAvailable(action))
            return;
        services.DockUnits();
        services.CloseMenu();
        return;
    }
    const ManagementMenu& screen = kManagementMenus[action - ActionEquip];
    if (services.IsManagementMenuShown(screen.menu, screen.tab)) {
        services.CloseMenu();
        return;
    }
    game::EntityBasic* record = player ? player->GetCurrentAssembly() : nullptr;
    if (!record || !services.ManagementScreenAvailable(action))
        return;
    if (record->GetSlot() != game::EntityBasic::NoSlot)
        player->SelectAssembly(0, false);
    // The command bar's pick is cleared before the screen opens.
    services.SetContextMenu(true);
    services.OpenManagementScreen(screen.menu, screen.tab, screen.button);
}

void ActionDispatcher::PadOther(PlayerController& controller, VHPlayer* player, int32_t action, bool pressed)
{
    DispatchServices& services = m_services ? *m_services : NoServices();
    const ControllerContext& context = controller.GetContext() ? *controller.GetContext() : NoContext();
    const bool menus = context.IsMainMenuOpen() || context.IsMenuShown();
    qlr::Entity* current = player ? player->GetCurrentUnit() : nullptr;
    const bool character = IsCharacter(current);
    const bool map = context.IsMapShown();
    const int preset = controller.GetPadPreset();
    const auto crouch = [&] {
        if (game::InteractiveEntity* unit = AsInteractive(current))
            unit->SetCrouch(pressed ? 1.0f : 0.0f);
    };
    switch (action) {
    case ActionBtnA:
        if (pressed && !menus && context.IsActionViewShown())
            Execute(controller, player, ActionUse, true);
        return;
    case ActionBtnX:
        if (pressed && !menus && context.IsActionViewShown() && !context.IsCommandBarOpen())
            Execute(controller, player, player && player->TestCurrentAssembly() ? NextAction : PrevAction, true);
        return;
    case ActionBtnY:
        if (preset == 2) {
            if (context.IsActionViewShown() && !menus) {
                if (character)
                    Execute(controller, player, ActionFocusAuto, pressed);
                else if (pressed)
                    Execute(controller, player, ActionFocusToggle, true);
            }
        } else if (pressed && context.IsActionViewShown() && !menus && !context.IsCommandBarOpen() &&
                   !(player && player->TestCurrentAssembly())) {
            Execute(controller, player, PrevAction, true);
        }
        return;
    case ActionPadUp:
        if (player)
            player->SetPadUpValue(pressed);
        return;
    case ActionBtnLeft:
        if (services.TimeWarpTakesButton())
            return;
        if (preset == 1) {
            if (character)
                controller.GetPlayerInputState().SetActionFlag(pressed);
            else
                Execute(controller, player, ActionQuadMenu, pressed);
        } else if (map) {
            if (pressed && !services.IsModalDialogShown())
                services.MapClick();
        } else {
            Execute(controller, player, ActionFire, pressed);
        }
        return;
    case ActionBtnStart:
        Execute(controller, player, ActionCancel, pressed);
        return;
    case ActionBtnBack:
        Execute(controller, player, ActionCamera, pressed);
        return;
    case ActionTriggerLeft:
        if (preset != 1 || menus)
            return;
        if (map && !services.IsTimeWarp()) {
            controller.SetMapModifier(pressed);
            if (!pressed)
                services.NavalMapStep();
        } else if (character) {
            Execute(controller, player, ActionFocusAuto, pressed);
        } else if (pressed) {
            Execute(controller, player, ActionFocusToggle, true);
        }
        return;
    case ActionTriggerRight:
        if (preset != 1 || menus)
            return;
        if (!map)
            Execute(controller, player, ActionFire, pressed);
        else if (pressed && !services.IsModalDialogShown())
            services.MapClick();
        return;
    case ActionStickLeft:
        if (menus)
            return;
        if (map) {
            if (!services.IsTimeWarp()) {
                controller.SetMapModifier(pressed);
                if (!pressed)
                    services.NavalMapStep();
            }
        } else if (game::InteractiveEntity* unit = AsInteractive(current); unit && unit->IsOfClass("Vehicle")) {
            unit->VehicleControl(pressed);
        }
        return;
    case ActionStickRight:
        if (menus)
            return;
        if (character && !map)
            crouch();
        else if (preset == 2)
            Execute(controller, player, ActionQuadMenu, pressed);
        return;
    default:
        return;
    }
}

void ActionDispatcher::MouseButtons(PlayerController& controller, uint32_t word)
{
    DispatchServices& services = m_services ? *m_services : NoServices();
    const ControllerContext& context = controller.GetContext() ? *controller.GetContext() : NoContext();
    VHPlayer* player = services.GetDispatchPlayer();
    const uint32_t pressed = word & ~m_mouseButtons;
    const uint32_t released = m_mouseButtons & ~word;
    const bool character = IsCharacter(player ? player->GetCurrentUnit() : nullptr);
    if (pressed & MouseLeft) {
        const bool overBar = context.IsCommandBarOpen() && !context.IsMenuShown() && !context.IsMapShown() &&
                             services.IsPointerOverCommandBar();
        if (!services.IsRadialMenuOpen() && !context.IsMainMenuOpen() && !overBar &&
            !(context.IsActionViewShown() && services.IsPointerInCircularDisplay()))
            services.PlayerClick();
    }
    if ((pressed & MouseRight) && context.IsActionViewShown() && !context.IsMenuShown() && character)
        Execute(controller, player, ActionFocusAuto, true);
    if (released & MouseLeft)
        services.ClickRelease();
    if ((released & MouseRight) && character)
        Execute(controller, player, ActionFocusAuto, false);
    m_mouseButtons = word;
}

} // namespace control
