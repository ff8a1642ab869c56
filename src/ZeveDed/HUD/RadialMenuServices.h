// What the radial command menu asks of the game: the controlled player's
// followers and what they can do, the attack target, the tele-control's
// orders for the current unit, the HUD's order marker, the followers'
// highlight, the game events of the orders and the unit numbers it lists.
#pragma once

#include <vector>

class RadialMenuServices {
public:
    virtual ~RadialMenuServices() = default;
    // Chooses the attack target (the locked target, else one the player
    // record offers); whether there is one.
    virtual bool ChooseAttackTarget() = 0;
    virtual bool AreFollowersHolding() const = 0;
    virtual bool CanFollowersTakeOrders() const = 0;
    virtual bool CanFollowersDock() const = 0;
    virtual bool CanFollowersUndock() const = 0;
    virtual bool IsActionViewShown() const = 0;
    // The tele-control's tests for the current unit.
    virtual bool CanAssist() const = 0;
    virtual bool CanHold() const = 0;
    virtual bool CanContinue() const = 0;
    virtual bool CanEmergency() const = 0;
    virtual bool HasCurrentUnit() const = 0;
    // The tele-control's order (its number) previewed or given: on the
    // current unit, on the attack target for 2, on no unit for 3 and 4.
    virtual void TeleOrder(int order, bool commit) = 0;
    // The order marker "DST" at the move destination, or cleared.
    virtual void PlaceMoveMarker() = 0;
    virtual void ClearOrderMarker() = 0;
    virtual void ClearHighlight() = 0;
    virtual void RaiseGameEvent(const char* name) = 0;
    virtual void RefreshSelection() = 0;
    // The player's unit records in order: each one's number (slot + 1)
    // when it passes the record test, else 0; and the effective unit's
    // number.
    virtual std::vector<int> GetFollowerNumbers() const = 0;
    virtual int GetEffectiveUnitNumber() const = 0;
};
