// How a unit steers around one kind of other object: the other's type
// (its AI object's type), a word the units leave 0, the time ahead (AI
// seconds of closest approach) within which the pilots react, and three
// flag bits: 0 avoid such objects while they move, 1 avoid them while they
// stand, 2 never yield to them.
#pragma once

#include <cstdint>

struct CollisionSteeringEntry {
    static constexpr std::uint8_t kAvoidMoving = 0x01;
    static constexpr std::uint8_t kAvoidStanding = 0x02;
    static constexpr std::uint8_t kIgnore = 0x04;

    std::int32_t type = 0;
    std::int32_t word = 0;
    float time = 1.0f;
    std::uint8_t flags = kAvoidStanding;

    bool Has(std::uint8_t bit) const { return (flags & bit) != 0; }

    // An entry that reacts within the time, avoiding moving and standing
    // objects of the type as the flags say.
    static CollisionSteeringEntry Timed(std::int32_t type, float time, bool avoidMoving, bool avoidStanding)
    {
        CollisionSteeringEntry entry;
        entry.type = type;
        entry.time = time;
        entry.flags = static_cast<std::uint8_t>((avoidMoving ? kAvoidMoving : 0) | (avoidStanding ? kAvoidStanding : 0));
        return entry;
    }
    // An entry for a type never yielded to.
    static CollisionSteeringEntry Ignored(std::int32_t type)
    {
        CollisionSteeringEntry entry;
        entry.type = type;
        entry.time = 0.0f;
        entry.flags = kIgnore;
        return entry;
    }
};
