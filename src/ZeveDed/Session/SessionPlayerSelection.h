// What the players' choice of their current object and their target lock
// ask of the session (the face PlayerSelectionSession), and what the
// action dispatcher asks of it (the face DispatchServices): the views
// shown, the network side, the hand-over of direct control to the action
// camera, the unit-switch message, the command bar's slot buttons, the
// game events, the control mode, the developer setting. Installed while the
// game lives.
#pragma once

#include "ZeveDed/Control/DispatchServices.h"
#include "ZeveDed/Strategy/PlayerSelectionSession.h"

class CGame;

namespace control {
class PlayerController;
}

class SessionPlayerSelection : public PlayerSelectionSession, public control::DispatchServices {
public:
    explicit SessionPlayerSelection(CGame& game) : m_game(game) {}
    SessionPlayerSelection(const SessionPlayerSelection&) = delete;
    SessionPlayerSelection& operator=(const SessionPlayerSelection&) = delete;

    // Becomes the players' face and the controller's dispatcher's services.
    void Install(control::PlayerController* controller);
    void Withdraw();
    // An entity that goes is no longer what the dispatcher acts on.
    void ForgetEntity(const qlr::Entity* entity);

    // PlayerSelectionSession
    bool IsSelectionNetworkClient() override;
    void SendUnitSwitch(unsigned kind, qlr::Entity* unit, int player) override;
    bool IsSelectionMapShown() override;
    bool IsSelectionActionShown() override;
    bool IsSelectionWorldDestroying() override;
    void GiveDirectControl(qlr::Entity* entity) override;
    void RaiseCarrierUnitEvent(qlr::Entity* unit, const char* name) override;
    void RaiseGameEvent(const char* name) override;
    void MarkSlotButton(int slot) override;
    unsigned GetControlModeBits() override;
    bool IsFullControlMode() override;
    bool IsMultiselectHeld() override;
    // The HUD's command cursor; the command bar; the UI manager's menu; the
    // controller's movement, reset and held directions.
    void SetCursor(int kind, bool blink) override;
    bool IsCommandBarOpen() override;
    bool IsSteeringFree() override;
    bool ShowsMovement() override;
    void ResetController() override;
    void ReapplyDirections() override;
    void CloseContextMenu() override;

    // DispatchServices
    VHPlayer* GetDispatchPlayer() override;
    bool HasDirectControl() override;
    bool AllowsDeveloperActions() override;
    bool IsNetworkSession() override;
    void SwitchMapView(qlr::Entity* target) override;
    void SetContextMenu(bool on) override;
    // The game's steps the other actions call, as far as the game has them.
    bool IsGameOver() override;
    // The stop order for the current unit: the carrier stops sailing (with
    // manual control and roaming on), another unit stops and the carrier
    // order is cleared.
    void StopCurrentUnit() override;
    // The game's map click at the cursor's map point.
    void MapClick() override;
    void CloseMenu() override;
    void ToggleInGameMenu() override;
    bool IsTimeWarp() override;
    bool IsControlModeFull() override;
    bool CanOpenManagementScreen() override;
    bool IsManagementMenuShown(int menu, int tab) override;
    bool ManagementScreenAvailable(int action) override;
    void OpenManagementScreen(int menu, int tab, int button) override;
    // The tele-control's recall of the side's units.
    void DockUnits() override;
    // The UI manager's radial menu and the game's control-mode word.
    bool HasRadialMenu() override;
    unsigned GetControlModeWord() override;
    void ShowRadialMenu(bool open) override;

private:
    CGame& m_game;
    control::PlayerController* m_controller = nullptr;
};
