// The AI object that carries weapon records, as they see it: the list of
// its weapons a record joins when it is made and leaves when its weapon
// lets it go, the reference a record holds on it while the record lives,
// its reaction delay, and the object itself as the scripts see it. An
// owner that goes before its records tells each of them (OnOwnerGone).
#pragma once

namespace qlr {
class Instance;
}

class AIWeapon;

class AIWeaponOwner {
public:
    virtual void AddWeapon(AIWeapon* weapon) = 0;
    // Nothing for a record that is not listed.
    virtual void RemoveWeapon(AIWeapon* weapon) = 0;
    virtual void AddWeaponReference() = 0;
    virtual void ReleaseWeaponReference() = 0;
    // Milliseconds of game time.
    virtual float GetReactionDelay() const = 0;
    // The owner as the scripts' object; null while it cannot be handed out.
    virtual qlr::Instance* GetScriptObject() = 0;

protected:
    ~AIWeaponOwner() = default;
};
