// The game's AI records with the clock and the pair factor a test sets,
// counting the records they make.
#pragma once

#include <memory>

#include "ZeveDed/AI/GameAIRecords.h"

class FixedAIRecords : public game::GameAIRecords {
public:
    std::unique_ptr<AIWeapon> MakeWeapon(qlr::Instance* aiObject, float cadence, int type) override
    {
        std::unique_ptr<AIWeapon> made = GameAIRecords::MakeWeapon(aiObject, cadence, type);
        weaponsMade += made ? 1u : 0u;
        return made;
    }
    std::unique_ptr<AIAttribute> MakeAttribute(qlr::Instance* aiObject, int kind) override
    {
        std::unique_ptr<AIAttribute> made = GameAIRecords::MakeAttribute(aiObject, kind);
        attributesMade += made ? 1u : 0u;
        return made;
    }
    float GetGameTime() const override { return gameTime; }
    // The given factor for two different objects that are both there.
    float GetPairFactor(qlr::Instance* first, qlr::Instance* second) override
    {
        if (!first || !second)
            return 0.0f;
        return first == second ? 1.0f : pairFactor;
    }

    // Milliseconds.
    float gameTime = 0.0f;
    float pairFactor = 0.0f;
    unsigned weaponsMade = 0;
    unsigned attributesMade = 0;
};
