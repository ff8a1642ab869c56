// The emitter parameters of particle effects as the scripts name them
// ("EP_" constants); 20 is unused.
#pragma once

#include "common/qlr_strings.h"

namespace qlr {

enum EmitorParm : uint {
    EP_CONEANGLE = 1,
    EP_EMITOFFSET = 2,
    EP_VELOCITY = 3,
    EP_VELOCITY_RND = 4,
    EP_AVELOCITY = 5,
    EP_SIZE = 6,
    EP_STRETCH = 7,
    EP_RANDOM_ANGLE = 8,
    EP_RANDOM_ROT = 9,
    EP_AIR_RESISTANCE = 10,
    EP_AIR_RESISTANCE_RND = 11,
    EP_GRAVITY_SCALE = 12,
    EP_GRAVITY_SCALE_RND = 13,
    EP_BIRTH_RATE = 14,
    EP_BIRTH_RATE_RND = 15,
    EP_LIFETIME = 16,
    EP_LIFETIME_RND = 17,
    EP_LIFETIME_BY_ANIM = 18,
    EP_ANIM_ONCE = 19,
    EP_EFFECT_TIME = 21,
    EP_REPEAT = 22,
    EP_CURRENT_TIME = 23,
    EP_ACTIVE_PARTICLES = 24,
    EP_SORT = 25,
    EP_COUNT = 26, // one past the last the scripts name
    // Taken by the effects and their instances, without a script name.
    EP_WIND = 26,
    EP_SPRING = 27
};

// Parameters whose script value is a vector: the value word holds the
// address of three floats. Every other parameter is the word itself.
inline bool IsVectorEmitorParm(uint parm)
{
    return parm == EP_CONEANGLE || parm == EP_EMITOFFSET;
}

} // namespace qlr
