// The heads-up display's questions answered from the running game: the
// strategic map, the UI manager's live feed, the controlled player with its
// readout, current unit and upgrades, and the current camera.
#pragma once

#include "ZeveDed/HUD/HudServices.h"

namespace frontend {

class UIManagerImpl;

class GameHudServices : public HudServices {
public:
    explicit GameHudServices(const UIManagerImpl& ui) : m_ui(ui) {}

    bool IsMapShown() const override;
    int GetLiveFeedState() const override;
    UnitReadout* GetControlledReadout() override;
    qlr::Entity* GetCurrentUnit() override;
    const char* DescribeUnit(const qlr::Entity* unit) const override;
    bool IsAmmunitionInPercent() const override;
    bool IsCurrentCameraFree() const override;
    // No side registers a cruise missile yet.
    bool GetCruiseMissileTime(float& seconds) const override;
    UpgradeState GetUpgradeState() const override;

private:
    const UIManagerImpl& m_ui;
};

} // namespace frontend
