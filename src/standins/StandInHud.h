// Stand-in: the heads-up display without widgets. It records the
// strategic display's mode, the main display's world and the dialog stops,
// and makes the time-warp stand-in.
#pragma once

#include "ZeveDed/Shell/Hud.h"

namespace gamestandins {

class StandInHud : public Hud {
public:
    void SetStrategicMode(int mode) override;
    void ShowMainWorld(qlr::BaseWorld* world) override;
    void StopDialog() override;
    TimeWarpController* CreateTimeWarp() override;
    // Kept, not recorded: it runs every frame.
    void ShowTelemetry(int items) override { m_telemetry = items; }
    int GetTelemetry() const { return m_telemetry; }

private:
    int m_telemetry = -1;
};

} // namespace gamestandins
