// The heads-up display's questions answered from the running game: the
// strategic map, the UI manager's live feed, the controlled player with its
// readout, current unit and upgrades, and the current camera.
#pragma once

#include <cstdint>

#include "ZeveDed/HUD/BalloonHost.h"
#include "ZeveDed/HUD/HudServices.h"
#include "ZeveDed/HUD/ScorePlayers.h"

namespace frontend {

class UIManagerImpl;

class GameHudServices : public HudServices, public BalloonHost, public ScorePlayers {
public:
    // The balloon tip shows over the strategic map of a game world while
    // the live feed lies in its corner and the strategic camera's target
    // allows one; the pointer is the UI manager's.
    bool AllowsBalloonTip() const override;
    void GetPointer(float& x, float& y) const override;
    // The game's players for the score table.
    int GetPlayerCount() const override;
    const char* GetPlayerName(int index) const override;
    const PlayerScore* GetPlayerScore(int index) const override;
    explicit GameHudServices(const UIManagerImpl& ui) : m_ui(ui) {}

    bool IsMapShown() const override;
    int GetLiveFeedState() const override;
    UnitReadout* GetControlledReadout() override;
    qlr::Entity* GetCurrentUnit() override;
    bool GetCommandCursor(int& kind, unsigned& flags) const override;
    const char* DescribeUnit(const qlr::Entity* unit) const override;
    bool IsAmmunitionInPercent() const override;
    bool IsCurrentCameraFree() const override;
    // No side registers a cruise missile yet.
    bool GetCruiseMissileTime(float& seconds) const override;
    UpgradeState GetUpgradeState() const override;
    // The statistics screen's unit display, while it is the menu shown.
    void ShowUnitReadouts(int health, int energy) override;
    bool GetUnitState(const qlr::Entity* unit, UnitState& state) const override;
    // What the panel and the cursors read of an interactive entity: its
    // health, its fuel as its energy with its vehicle row's fuel warning as
    // the threshold (0 for other entities), its heading and shield; the
    // sight tints towards red as a Roridu's aim readiness rises (0 for
    // other units) and shows as much as the unit is out of its bay (its
    // exposure; 1 for entities that are no unit). False for other entities.
    static bool UnitStateOf(const qlr::Entity* unit, UnitState& state);
    // A weapon's slot is its Item row's Order; its level the ammunition's
    // fill (1 for a weapon without a magazine).
    bool GetWeaponSlots(const qlr::Entity* unit, std::vector<WeaponSlot>& weapons) const override;
    int GetCurrentIslandIndex() const override;
    const char* GetIslandName(int index) const override;
    bool GetAimView(AimView& view) const override;
    bool ProjectToScreen(const qlr::Vector3& point, float& x, float& y) const override;
    qlr::Vector3 GetHudPoint(const qlr::Entity* entity) const override;

private:
    const UIManagerImpl& m_ui;
};

} // namespace frontend
