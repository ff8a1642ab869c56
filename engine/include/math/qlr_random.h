// The engine's one shared random generator. Every engine part that draws a
// random number (particles, weather, water decals, stars, post effects) takes
// it from this single state, so their sequences interleave: a draw anywhere
// changes the later draws everywhere. The state is zero when the library
// loads and is never seeded by the engine itself. It is an atomic word, so
// the particle job thread may draw beside the main thread; their draws then
// interleave.
#pragma once
#include <cstdint>

#include "qlr_api.h"

namespace qlr {

// state = state * 214013 + 2531011 (32-bit wrap); answers (state >> 16) & 32767.
QLR_API int NextRandom();

// NextRandom() scaled by 1/32767 in single precision: a value in [0, 1].
QLR_API float NextRandomUnit();

// The raw state, for tests and for saving a replayable sequence.
QLR_API uint32_t GetRandomState();
QLR_API void SetRandomState(uint32_t state);

// The same generator over a state of the caller's own, for sequences that
// must repeat whatever else draws (each starts from its own seed).
inline int NextRandom(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

} // namespace qlr
