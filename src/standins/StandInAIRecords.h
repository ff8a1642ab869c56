// Stand-in: the AI library's records of weapons and their noises (the AI
// library is not built yet). It makes the AI's weapon records (for the
// AI object when it carries weapons) and the AI's attributes for the AI
// object the instance stands for, counts what it made, and answers the game time and the pair
// factor it is given (0 while one of the two AI objects is missing). Told
// to follow the game, its game time is the time of the session's game world
// (0 without one), as the AI's clock will be.
#pragma once

#include "AILib/AIRecords.h"

namespace gamestandins {

class StandInAIRecords : public AIRecords {
public:
    std::unique_ptr<AIWeapon> MakeWeapon(qlr::Instance* aiObject, float cadence, int type) override;
    std::unique_ptr<AIAttribute> MakeAttribute(qlr::Instance* aiObject, int kind) override;
    float GetGameTime() const override;
    float GetPairFactor(qlr::Instance* first, qlr::Instance* second) override;

    // Milliseconds.
    float gameTime = 0.0f;
    bool followGame = false;
    // The factor of two different objects that are both there.
    float pairFactor = 0.0f;
    unsigned weaponsMade = 0;
    unsigned attributesMade = 0;
};

} // namespace gamestandins
