// What the live feed asks of the game: the time warp (and its state) and
// the time scale, the noise of the current unit's weak telemetry link, the
// ends of its animated view changes, the click that opens the controlled
// unit's place on the map, and the HUD frame's objective text.
#pragma once

namespace qlr {
class Widget;
}

class LiveFeedHost {
public:
    virtual ~LiveFeedHost() = default;
    virtual bool IsTimeWarp() const = 0;
    // The time warp's state word (0 without a time warp).
    virtual int GetTimeWarpState() const { return 0; }
    // Game seconds per real second (above 0).
    virtual float GetTimeScale() const = 0;
    virtual bool IsGameOver() const = 0;
    // 1 less the current unit's telemetry link quality (0..1); 0 without a
    // controlled player or unit.
    virtual float GetLinkNoise() const = 0;
    // The feed reached the whole screen (with its enter flag) or its corner.
    virtual void EnterActionView(bool enterFlag) = 0;
    virtual void EnterMapView() = 0;
    // The feed began shrinking towards the map.
    virtual void BeginMapView() = 0;
    // A click on the full-screen feed that lies on the radar.
    virtual bool IsRadarClick(int x, int y) const = 0;
    // The tele-control's "OnMap" with the controlled unit.
    virtual void OpenMapOnUnit() = 0;
    // The HUD frame's objective text ("CurrentObjective"), which shows the
    // objective while the feed fills the screen; null without one.
    virtual qlr::Widget* GetFrameObjectiveText() const { return nullptr; }
};
