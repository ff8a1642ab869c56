// The heads-up display as the session drives it: the strategic display's
// mode, the world its main display shows, the dialog player and the
// time-warp object it makes. The session makes it through the game's parts
// and owns it.
#pragma once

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
    // The telemetry of the frame: how many items passed.
    virtual void ShowTelemetry(int items) = 0;
};
