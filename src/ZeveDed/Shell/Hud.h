// The heads-up display as the session drives it: the strategic display's
// mode, the world its main display shows, the dialog player and the
// time-warp object it makes, its frame's panels, the messages, hints and
// balloon tips, the score board and the black screen. The session makes it
// through the game's parts and owns it.
#pragma once

#include <string>
#include <vector>

namespace qlr {
class BaseWorld;
}

class TimeWarpController;

class Hud {
public:
    virtual ~Hud() = default;
    // 1 the map shown, 2 the action view shown.
    virtual void SetStrategicMode(int mode) = 0;
    // The world of the main display; null detaches it.
    virtual void ShowMainWorld(qlr::BaseWorld* world) = 0;
    virtual void StopDialog() = 0;
    // A new time-warp object, owned by the caller.
    virtual TimeWarpController* CreateTimeWarp() = 0;
    // The telemetry of a frame: reset, the islands that passed (by their
    // numbers in the session, ascending, no duplicates) with the controlled
    // player's number, then closed.
    virtual void ResetTelemetry() = 0;
    virtual void ShowTelemetry(const std::vector<int>& islands, int player) = 0;
    virtual void EndTelemetry() = 0;
    // The points of interest shown or hidden.
    virtual void ShowPointsOfInterest(bool) {}
    // The strategic display is changing between the map and the action
    // view.
    virtual bool IsStrategicDisplayBusy() const { return false; }
    // The strategic display's state: 1 it shows the map, 2 the action
    // view, 3 it is changing between them (0 neither).
    virtual int GetStrategicDisplayState() const { return 0; }
    // Its animated change towards the map (true) or the action view. True
    // when the change ends later through the session's FinishSwitchToMap
    // or FinishSwitchToAction; false when the display has no animation
    // and the session finishes the switch at once.
    virtual bool BeginViewChange(bool) { return false; }
    // The display shown or hidden, the world display hidden, and the map
    // mode refreshed after a view switch.
    virtual void ShowStrategicDisplay(bool) {}
    virtual void HideWorldDisplay() {}
    virtual void RefreshMapMode() {}

    // The frame: reset as a world is left, and the panel set of an id
    // selected (-1 hides the unit's panels). The radial menu active.
    virtual void ResetHUD() {}
    virtual void ShowHUDMessage(int) {}
    virtual bool IsRadialMenuActive() const { return false; }
    // The cached world view let go, the message console cleared, a pending
    // subtitle stopped, and the multiplayer statistics shown.
    virtual void ReleaseWorldView() {}
    virtual void ClearMessageConsole() {}
    virtual void StopSubtitle() {}
    virtual void ShowMultiplayerStats() {}
    // Messages and hints: a message shown on screen with its flags (its
    // arguments fill the text's "%s" places).
    virtual void ShowMessage(const char*, const std::vector<std::string>&, unsigned) {}
    // The hint window's hint: its text, picture ("" none), display time in
    // seconds (-1 until hidden), text width (negative: the layout's) and up
    // to four arguments, shown; the hint's number, 0 without a hint window.
    virtual int ShowHint(const char*, const char*, float, float, const std::vector<std::string>&) { return 0; }
    // The balloon tip's text with up to four arguments (an empty text hides
    // it); whether there is a balloon tip to take it.
    virtual bool SetBalloonTipText(const char*, const std::vector<std::string>&) { return false; }
    // The hint of that number shown (-1: any hint), the hint hidden at once, the black screen, and the
    // score board forced on or off.
    virtual bool IsHintVisible(int) const { return false; }
    virtual void HideHint() {}
    virtual void ShowBlackScreen(int) {}
    virtual void ForceScoreBoard(bool) {}
};
