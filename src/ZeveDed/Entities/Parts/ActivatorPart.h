// What a unit asks of a service activator part (a repair, refuelling or
// re-arming pad) it is bound to: the entity the part hands its binding to
// (its container), the part's service flags, and the user the part serves.
// The part classes implement it; an entity that does not is no activator.
// A bound unit holds the part through the part's reference anchor (every
// part carries one), which the part resets when it is deleted, so the unit
// is left unbound, never with a pointer to a part that is gone.
#pragma once

#include <cstdint>

namespace game {

class GameEntity;

class ActivatorPart {
public:
    // The service flags: what the part replenishes.
    static constexpr std::uint32_t Heals = 0x1;
    static constexpr std::uint32_t Refuels = 0x2;
    static constexpr std::uint32_t Rearms = 0x4;

    virtual ~ActivatorPart() = default;

    // The entity a unit binds instead of the part; null: the part itself.
    virtual GameEntity* GetActivatorOwner() = 0;
    virtual std::uint32_t GetServiceFlags() = 0;
    // A user is kept only while none is; null clears it.
    virtual void SetUser(GameEntity* user) = 0;
    virtual GameEntity* GetUser() = 0;

    // The activator face of an entity; null for any other entity.
    static ActivatorPart* Of(GameEntity* entity);
};

} // namespace game
