// What the heads-up display asks of the game: whether the strategic map is
// shown, the live feed's state, the controlled player's unit readout and
// current unit, the current camera's free flag, the player's cruise missile
// and what the upgrade indicator reads of the player, its unit and its
// island; what the status panel and the camera cursors read of a unit, its
// weapons and the island the player is at; and the current camera as the
// aim cursor projects through it. The game answers through its own object;
// null services stand for no game, and every step that needs one then does
// nothing.
#pragma once

#include <vector>

#include "math/qlr_vector.h"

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

    // What the panel and the cursors read of a unit.
    struct UnitState {
        // Health and energy 0..1; the energy at and below which the unit
        // warns (its template's percentage x 0.01).
        float health = 1.0f;
        float energy = 1.0f;
        float energyThreshold = 0.0f;
        // Degrees: the angle of the first row of the unit's matrix.
        float heading = 0.0f;
        bool hasShield = false;
        // The camera sight's tint (0 white .. 1 red) and opacity, 0..1.
        float sightTint = 0.0f;
        float sightOpacity = 1.0f;
    };
    // A weapon of a unit's equipment: its slot number (-1 without one) and
    // its level 0..1.
    struct WeaponSlot {
        int slot = -1;
        float level = 1.0f;
    };
    // The current camera as the aim cursor sees it.
    struct AimView {
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        qlr::Vector3 axis{0.0f, 1.0f, 0.0f};
        // 0 unzoomed .. 1 fully zoomed.
        float zoomRatio = 0.0f;
    };

    virtual ~HudServices() = default;
    virtual bool IsMapShown() const = 0;
    // 1 small, 2 full, 3 shrinking, 4 growing; 0 without a live feed.
    virtual int GetLiveFeedState() const = 0;
    // The controlled player's readout; null without a controlled player.
    virtual UnitReadout* GetControlledReadout() = 0;
    // The controlled player's current unit; null without one.
    virtual qlr::Entity* GetCurrentUnit() = 0;
    // The camera cursor kind the controlled player's command mode shows,
    // with its blink flags; false without a controlled player (and where
    // no player object answers).
    virtual bool GetCommandCursor(int& /*kind*/, unsigned& /*flags*/) const { return false; }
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
    // The strategic interface's unit display takes the controlled unit's
    // health and energy percentages as the status panel shows them.
    virtual void ShowUnitReadouts(int health, int energy) = 0;

    // False when the entity is no unit the game knows.
    virtual bool GetUnitState(const qlr::Entity* unit, UnitState& state) const = 0;
    // The weapons among the unit's equipment in its order; false when the
    // unit has no equipment list.
    virtual bool GetWeaponSlots(const qlr::Entity* unit, std::vector<WeaponSlot>& weapons) const = 0;
    // The index of the island the player is at (-1 none) and the name of
    // the game's island of an index (null when there is none).
    virtual int GetCurrentIslandIndex() const = 0;
    virtual const char* GetIslandName(int index) const = 0;
    // False without a current camera.
    virtual bool GetAimView(AimView& view) const = 0;
    // The point in screen pixels through the current camera; false without
    // one.
    virtual bool ProjectToScreen(const qlr::Vector3& point, float& x, float& y) const = 0;
    // Where the HUD draws an entity's marker and aims at it.
    virtual qlr::Vector3 GetHudPoint(const qlr::Entity* entity) const = 0;
};
