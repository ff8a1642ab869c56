// Stand-in: the heads-up display without its own widgets. It records the
// strategic display's mode, the main display's world and the dialog stops,
// and makes the time-warp stand-in; the main display's world and whether it
// fills the screen go on to the UI manager's live feed.
#pragma once

#include <vector>

#include "ZeveDed/Shell/Hud.h"

namespace gamestandins {

class StandInHud : public Hud {
public:
    void SetStrategicMode(int mode) override;
    void ShowMainWorld(qlr::BaseWorld* world) override;
    void StopDialog() override;
    TimeWarpController* CreateTimeWarp() override;
    // The UI manager's heads-up display selects the panel of that id.
    void ShowHUDMessage(int id) override;
    // Kept, not recorded: it runs every frame.
    void ResetTelemetry() override
    {
        m_telemetry.clear();
        m_telemetryOpen = true;
    }
    void ShowTelemetry(const std::vector<int>& islands, int) override { m_telemetry = islands; }
    void EndTelemetry() override { m_telemetryOpen = false; }
    const std::vector<int>& GetTelemetry() const { return m_telemetry; }
    bool IsTelemetryOpen() const { return m_telemetryOpen; }
    void ShowPointsOfInterest(bool show) override { m_pointsOfInterest = show; }
    bool m_pointsOfInterest = false;
    bool IsStrategicDisplayBusy() const override { return m_strategicDisplayBusy; }
    bool m_strategicDisplayBusy = false;
    // The strategic display's state and its view changes, which end at
    // once unless m_animated.
    int GetStrategicDisplayState() const override { return m_displayState; }
    bool BeginViewChange(bool toMap) override;
    void ShowStrategicDisplay(bool show) override;
    int m_displayState = 0;
    bool m_animated = false;

private:
    std::vector<int> m_telemetry;
    bool m_telemetryOpen = false;
};

} // namespace gamestandins
