#include "ZeveDed/Control/ActionDispatcher.h"

#include <algorithm>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/ControllerContext.h"
#include "ZeveDed/Control/DispatchServices.h"
#include "ZeveDed/Control/PlayerController.h"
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
    switch (action) {
    case ActionLock:
        if (player)
            player->ToggleAnnouncedTarget();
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
    // The action view in front, with no menu over it and the command bar
    // closed.
    const bool freeActionView = !context.IsMainMenuOpen() && !context.IsMenuShown() &&
                                context.IsActionViewShown() && !context.IsCommandBarOpen();
    const bool assembly = player && player->TestCurrentAssembly();
    switch (action) {
    case ActionBtnX:
        if (pressed && freeActionView)
            Execute(controller, player, assembly ? NextAction : PrevAction, true);
        return;
    case ActionBtnY:
        if (controller.GetPadPreset() != 1 || !pressed)
            return;
        // Both sticks clicked in with Y: the god-mode chord of preset 1.
        if (controller.AreBothSticksClicked())
            Execute(controller, player, ActionGodMode, true);
        else if (freeActionView && !assembly)
            Execute(controller, player, PrevAction, true);
        return;
    case ActionPadUp:
        if (player)
            player->SetPadUpValue(pressed);
        return;
    case ActionBtnRight:
        if (services.IsModalDialogShown())
            return;
        if (pressed) {
            m_shoulderTime = 0.0f;
            m_shoulderHeld = true;
            services.SetContextMenu(true);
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
        return;
    }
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

} // namespace control
