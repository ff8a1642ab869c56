// The AI's record of one weapon its AI object carries: the cadence and
// the item type it was made with, the ammunition and ranges the weapon
// gives it, the game time of its last counted shot, its fire and automatic
// fire flags, the spread the weapon last computed, and the reaction delay
// of the AI object that owns it. Made through AIRecords for an AI object,
// which lists it among its weapons; deleted by the weapon that made it.
#pragma once

#include "math/qlr_matrix.h"

class AIWeaponInterface;

class AIWeapon {
public:
    virtual ~AIWeapon() = default;

    // The weapon behind the record and the weapon's world matrix (not
    // owned; null clears).
    virtual void SetWeaponInterface(AIWeaponInterface* weapon) = 0;
    virtual void SetWeaponMatrix(const qlr::Matrix43* matrix) = 0;
    // Both remaining counts become 0.
    virtual void SetAmmo(int ammoType, int magazine, int backup) = 0;
    virtual void SetRanges(float minimum, float optimal, float maximum) = 0;
    // Both remaining counts back to their capacities.
    virtual void Refill() = 0;
    // Game time in milliseconds.
    virtual float GetLastShotTime() const = 0;
    virtual bool IsFireEnabled() const = 0;
    virtual bool IsAutoFireEnabled() const = 0;
    virtual void SetSpread(float spread) = 0;
    virtual float GetSpread() const = 0;
    // The owner's reaction delay in milliseconds.
    virtual float GetReactionDelay() const = 0;
    // Leaves the owner's weapon list (before the record is deleted).
    virtual void RemoveFromOwner() = 0;
    // A shot of the weapon at the game time (ms): one round less in the
    // magazine, the last shot then; without automatic fire the fire flag
    // clears.
    virtual void OnShot(float gameTime) = 0;
    // The rounds the weapon has left.
    virtual void SetRemainingMagazine(int rounds) = 0;
    virtual int GetRemainingMagazine() const = 0;
};
