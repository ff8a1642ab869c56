// What the heads-up display asks of the game: whether the strategic map is
// shown, the live feed's state, the controlled player's unit readout and
// current unit, the current camera's free flag, the player's cruise missile
// and what the upgrade indicator reads of the player, its unit and its
// island. The game answers through its own object; null services stand
// for no game, and every step that needs one then does nothing.
#pragma once

namespace qlr {
class Entity;
}

class UnitReadout;

class HudServices {
public:
    // Unit kinds as the player's records know them.
    enum : int { UNIT_NONE = -1, UNIT_RIZIR = 3, UNIT_RORIDU = 4 };

    // The controlled unit and its island as the upgrade indicator reads
    // them.
    struct UpgradeState {
        int unitKind = UNIT_NONE;
        // The unit is parked (a Rizir in state 1, a Roridu in state 2) or
        // carries trait flag 2: no upgrade is offered.
        bool unavailable = false;
        // The class of the island the player is at; 0 without one.
        int islandClass = 0;
        unsigned upgradeFlags = 0;
    };

    virtual ~HudServices() = default;
    virtual bool IsMapShown() const = 0;
    // 1 small, 2 full, 3 shrinking, 4 growing; 0 without a live feed.
    virtual int GetLiveFeedState() const = 0;
    // The controlled player's readout; null without a controlled player.
    virtual UnitReadout* GetControlledReadout() = 0;
    // The controlled player's current unit; null without one.
    virtual qlr::Entity* GetCurrentUnit() = 0;
    // A name of the unit for the log.
    virtual const char* DescribeUnit(const qlr::Entity* unit) const = 0;
    // The controlled unit has a current weapon, which counts its
    // ammunition in percent.
    virtual bool IsAmmunitionInPercent() const = 0;
    // The current camera is a free camera; false without a game or camera.
    virtual bool IsCurrentCameraFree() const = 0;
    // False when the player has no cruise missile; else the seconds of
    // flight left (0 while it does not fly).
    virtual bool GetCruiseMissileTime(float& seconds) const = 0;
    virtual UpgradeState GetUpgradeState() const = 0;
};
