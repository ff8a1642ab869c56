// The live feed's answers from the running game: the time warp and the time
// scale, the game's end, the current unit's telemetry link (noise while the
// unit is beyond its carrier's telemetry range), the ends of the feed's
// animated view changes, which finish the session's switch to the map or
// the action view, and its clicks: one on the radar of the full-screen feed
// (the HUD frame shown, in pointer mode, inside the radar's circle) and the
// switch to the map it asks for.
#pragma once

#include "ZeveDed/HUD/LiveFeedHost.h"

namespace frontend {

class UIManagerImpl;

class GameLiveFeedHost : public LiveFeedHost {
public:
    explicit GameLiveFeedHost(const UIManagerImpl& ui) : m_ui(ui) {}

    bool IsTimeWarp() const override;
    float GetTimeScale() const override;
    bool IsGameOver() const override;
    float GetLinkNoise() const override;
    void EnterActionView(bool enterFlag) override;
    void EnterMapView() override;
    // The session has begun the switch already: nothing more to do.
    void BeginMapView() override {}
    bool IsRadarClick(int x, int y) const override;
    void OpenMapOnUnit() override;

private:
    const UIManagerImpl& m_ui;
};

} // namespace frontend
