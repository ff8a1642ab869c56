// The game's random numbers, all drawn from the one generator of the game's
// core (Core/Helpers: seed := seed * 214013 + 2531011, seed 0 until seeded),
// so that every draw of the game, whichever name it uses, advances the same
// sequence.
#pragma once

#include <cstdint>

#include "ZeveDed/Core/Helpers.h"

// 1 / (32767 + 0.0001): maps a draw to [0, 1], 32767 giving exactly 1.
inline constexpr float kRandomScale = static_cast<float>(1.0 / (32767.0 + 0.0001));

// The next draw, 0 to 32767.
inline int NextRandom()
{
    return RandomValue();
}

inline void SeedRandom(std::uint32_t value)
{
    SetRandomSeed(value);
}

// A draw scaled to [0, 1].
float RandomUnit();
// A draw scaled to [0, max].
float RandomFloat(float max);
// A draw scaled to [-1, 1].
float RandomSignedUnit();
// A draw scaled to [-a, a].
float RandomSigned(float a);
