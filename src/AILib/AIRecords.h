// What the game asks of the AI library for the records its weapons and
// items keep: a weapon record and a perceivable attribute made for an AI
// object, the AI's game time, and the pair factor of two AI objects. The
// game's set-up chooses the one in use; without one no record is made.
#pragma once

#include <memory>

#include "AILib/AIAttribute.h"
#include "AILib/AIWeapon.h"

namespace qlr {
class Instance;
}

class AIRecords {
public:
    virtual ~AIRecords() = default;

    // The one in use; null while none is chosen.
    static AIRecords* Get() { return Chosen(); }
    // The game's set-up (ChooseGameParts); tests choose their own.
    static void Choose(AIRecords* records) { Chosen() = records; }

    // A weapon record of the AI object, listed among its weapons: its
    // cadence (milliseconds between shots) and item type. Null when the
    // AI object takes none.
    virtual std::unique_ptr<AIWeapon> MakeWeapon(qlr::Instance* aiObject, float cadence, int type) = 0;
    // An attribute of the kind for the AI object; null when it takes none.
    virtual std::unique_ptr<AIAttribute> MakeAttribute(qlr::Instance* aiObject, int kind) = 0;
    // The AI's game time in milliseconds.
    virtual float GetGameTime() const = 0;
    // 0 to 1: 1 for the same object, 0 when either is missing or not alive.
    virtual float GetPairFactor(qlr::Instance* first, qlr::Instance* second) = 0;

private:
    static AIRecords*& Chosen()
    {
        static AIRecords* chosen = nullptr;
        return chosen;
    }
};
