#include "ZeveDed/AI/GameAIConstants.h"

#include <cmath>
#include <iterator>

#include "ZeveDed/Shell/GameConstants.h"

namespace game {

GameAIConstants::GameAIConstants() : m_constants(&GetGameConstants()) {}

float GameAIConstants::GetFloat(int kind)
{
    if (kind < 0 || kind >= int(std::size(kFloatRows)))
        return 0.0f;
    return m_constants->Get(kFloatRows[kind]);
}

std::int32_t GameAIConstants::GetInt(int kind)
{
    const int index = kind - int(std::size(kFloatRows));
    if (index < 0 || index >= int(std::size(kIntRows)))
        return 0;
    // The preload keeps the rows' integers as floats.
    const float value = m_constants->Get(kIntRows[index]);
    return std::isfinite(value) ? std::int32_t(std::lround(value)) : 0;
}

} // namespace game
