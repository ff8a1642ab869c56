// The game's owner registry: every entity booked under an owner identifier,
// moved on every owner change. The game world's islands and effects will
// own it; until then a stand-in keeps the bookings (ChooseOwnerRegistry).
#pragma once

class OwnerRegistry {
public:
    virtual ~OwnerRegistry() = default;
    // Moves the entity's booking from one owner to another.
    virtual void Move(const void* entity, int from, int to) = 0;
    // The owner the entity is booked under; -1 when it is not booked.
    virtual int OwnerOf(const void* entity) const = 0;
    // Drops the entity's booking.
    virtual void Forget(const void* entity) = 0;
};
