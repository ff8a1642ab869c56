// What the player's choice of its current object, its cursor and its target
// lock ask of the game object: the view shown and the network side, the
// entity the game controls directly and the hand-over of direct control
// (which the action camera and the HUD follow), the unit-switch message of
// a network client, the live feed, the map's highlights, the carrier-unit
// events and game events, the command bar's slot buttons, the control mode
// and its selection rules, the UI manager's menu, the multiselect key, the
// HUD's target marker and the auto-aim strength. Every answer defaults to a
// game that shows nothing and does nothing; the game object implements it.
#pragma once

namespace qlr {
class Entity;
} // namespace qlr

class PlayerSelectionSession {
public:
    virtual ~PlayerSelectionSession() = default;

    // The face the game installed; null without one.
    static PlayerSelectionSession* Get();
    static void Install(PlayerSelectionSession* session);

    virtual bool IsSelectionNetworkClient() { return false; }
    // The unit-switch message to the server: kind 1 (the unit chosen) or 2
    // (none chosen), the unit, the player.
    virtual void SendUnitSwitch(unsigned, qlr::Entity*, int) {}
    virtual bool IsSelectionMapShown() { return false; }
    virtual bool IsSelectionActionShown() { return false; }
    virtual bool IsSelectionWorldDestroying() { return false; }
    // The entity the game controls directly (null: none), and the entity
    // that takes direct control of the action view.
    virtual qlr::Entity* GetDirectEntity() { return nullptr; }
    virtual void GiveDirectControl(qlr::Entity*) {}
    // The directly controlled entity leaves the carrier it sits on.
    virtual void DetachDirectEntity() {}
    virtual void ResetLiveFeed() {}
    virtual void StartLiveFeedBurst() {}
    virtual void ClearMapHighlights() {}
    virtual void RaiseCarrierUnitEvent(qlr::Entity*, const char*) {}
    virtual void RaiseGameEvent(const char*) {}
    // The command bar marks one slot button pressed (0 to 9) and releases
    // the others.
    virtual void MarkSlotButton(int) {}
    // The game's own choice of a current object when the player has none.
    virtual void MakeDefaultSelection() {}
    virtual bool IsSelectionForbidden() { return false; }
    // The game's control-mode word (0x2 Rizir units allowed, 0x4 Roridu
    // units allowed) and whether it is the full mode.
    virtual unsigned GetControlModeBits() { return 0x6; }
    virtual bool IsFullControlMode() { return true; }
    virtual bool IsMultiselectHeld() { return false; }
    // Closes the menu shown unless it stays open when a slot is chosen.
    virtual void CloseMenuOnSelect() {}
    // The HUD's target waypoint marker on the entity (null: cleared).
    virtual void SetTargetMarker(const char*, qlr::Entity*) {}
    virtual float GetAutoAimStrength() { return 1.0f; }

    // ---- the cursor and the launch of the current assembly
    // The UI manager's cursor: its kind and its blink flag.
    virtual void SetCursor(int, bool) {}
    // The command bar blocks the cursor; the command bar is open.
    virtual bool IsCommandBarBlocking() { return false; }
    virtual bool IsCommandBarOpen() { return false; }
    // The game's three debug flags, bits 0 to 2.
    virtual unsigned GetDebugFlags() { return 0; }
    // The UI manager is there and shows no menu.
    virtual bool IsSteeringFree() { return false; }
    // The player's input record shows movement (a direction key or the
    // stick).
    virtual bool ShowsMovement() { return false; }
    // The player controller is reset; the held direction keys are pressed
    // again; the tele-control's context menu closes.
    virtual void ResetController() {}
    virtual void ReapplyDirections() {}
    virtual void CloseContextMenu() {}
};
