// The game's constants as the AI reads them, from the values the data's
// preload read into the game's constants: floats of kinds 0 to 3, integers
// of kinds 4 to 6 (note that kind 4 is row 11402 and kind 5 row 11401);
// any other kind reads 0.
#pragma once

#include "AILib/AIConstantsProvider.h"

class GameConstants;

namespace game {

class GameAIConstants : public AIConstantsProvider {
public:
    // Over the process's constants.
    GameAIConstants();
    // Over these (not owned; they outlive the provider).
    explicit GameAIConstants(const GameConstants& constants) : m_constants(&constants) {}

    float GetFloat(int kind) override;
    std::int32_t GetInt(int kind) override;

    // The constant rows by kind.
    static constexpr int kFloatRows[] = {11398, 11399, 13814, 11400};
    static constexpr int kIntRows[] = {11402, 11401, 11806};

private:
    const GameConstants* m_constants;
};

} // namespace game
