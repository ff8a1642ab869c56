// The AI library's records of the game's weapons and items: the AI's weapon
// record of an AI object that carries weapons (the AI scripts' "AIWeapon"
// once they are compiled), the perceivable attributes of an AI object (the
// noises of shots and impacts), the AI's game time and the pair factor of
// two AI objects.
#pragma once

#include "AILib/AIRecords.h"

namespace game {

class GameAIRecords : public AIRecords {
public:
    std::unique_ptr<AIWeapon> MakeWeapon(qlr::Instance* aiObject, float cadence, int type) override;
    std::unique_ptr<AIAttribute> MakeAttribute(qlr::Instance* aiObject, int kind) override;
    // The time of the session's game world (milliseconds), which the AI
    // runs in; without one, the clock of the AI's world; 0 without either.
    float GetGameTime() const override;
    // 1 for the same live object; 0 when either is missing or not alive,
    // and for two different objects, of which the AI keeps no closer
    // measure.
    float GetPairFactor(qlr::Instance* first, qlr::Instance* second) override;
};

} // namespace game
