// What an item asks of the entity that carries it, beyond the root's
// operations: the holder's skill, its AI object, whether the AI drives it,
// whether it is the local player's unit, the side that owns it, the point
// its sounds play at, whether it holds its weapons back, its radio
// announcements, whether it belongs to a carrier, the cargo it carries,
// and the events a shield raises on it. The interactive entities implement
// it; an item whose holder is no such entity takes the neutral answers of
// its own.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

namespace game {

class GameEntity;
class UnitOwner;

class ItemHolder {
public:
    // The holder's skill factor, 0 to 1.
    virtual float GetSkill() const = 0;
    // The holder's AI object; null while it has none.
    virtual qlr::Instance* GetHolderAI() = 0;
    // Whether the AI drives the holder (not its player).
    virtual bool IsDrivenByAI() = 0;
    // Whether the holder is the unit the local player controls.
    virtual bool IsLocalPlayerUnit() = 0;
    // The side that owns the holder; null for none.
    virtual UnitOwner* GetHolderOwner() = 0;
    // Where the holder's sounds play.
    virtual qlr::Vector3 GetHolderSoundCenter() = 0;
    // The holder's shield events: a hit took the charge from old to now;
    // a hit emptied the shield, with the recharges left; the shield is
    // full again.
    virtual void OnShieldHurt(float old, float now) = 0;
    virtual void OnShieldDown(float rechargesLeft) = 0;
    virtual void OnShieldRegenerated() = 0;
    // Whether the holder keeps its weapons from firing; none does unless
    // it says so.
    virtual bool AreWeaponsBlocked() { return false; }
    // The holder's radio announcement of a message (26 low ammunition, 28
    // none left); a holder without a radio says nothing.
    virtual void Announce(int /*message*/) {}
    // Whether the holder is a unit of a carrier.
    virtual bool IsCarrierUnit() const { return false; }
    // The entity the holder carries as cargo; none unless it lifts one.
    virtual GameEntity* GetHolderCargo() { return nullptr; }

protected:
    ~ItemHolder() = default;
};

} // namespace game
