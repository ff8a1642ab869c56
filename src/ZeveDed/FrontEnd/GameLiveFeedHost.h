// The live feed's answers from the running game: the time warp and the time
// scale, the game's end, the current unit's telemetry link (noise while the
// unit is beyond its carrier's telemetry range), the ends of the feed's
// animated view changes, which finish the session's switch to the map or
// the action view, and its clicks: one on the radar of the full-screen feed
// (the HUD frame shown, in pointer mode, inside the radar's circle) and the
// switch to the map it asks for. For the feed's status panel it describes
// the controlled player's current assembly: its slot, the effective
// record's health and energy (its fuel) and its unit's equipment, the
// carrier's energy, the mission time with the game's day length, the
// barque under way and the production's resources. The carrier's arrival
// time, its defences and the current objective are not kept by the game
// yet: they show as none.
#pragma once

#include "ZeveDed/HUD/LiveFeedHost.h"
#include "ZeveDed/HUD/LiveFeedStatus.h"

namespace frontend {

class UIManagerImpl;

class GameLiveFeedHost : public LiveFeedHost, public LiveFeedStatus {
public:
    explicit GameLiveFeedHost(const UIManagerImpl& ui) : m_ui(ui) {}

    bool IsTimeWarp() const override;
    int GetTimeWarpState() const override;
    float GetTimeScale() const override;
    bool IsGameOver() const override;
    float GetLinkNoise() const override;
    void EnterActionView(bool enterFlag) override;
    void EnterMapView() override;
    // The session has begun the switch already: nothing more to do.
    void BeginMapView() override {}
    bool IsRadarClick(int x, int y) const override;
    void OpenMapOnUnit() override;
    qlr::Widget* GetFrameObjectiveText() const override;
    void DescribeSubject(LiveFeedSubject& subject) const override;

private:
    const UIManagerImpl& m_ui;
};

} // namespace frontend
