// The game's owner registry: every entity booked under an owner identifier,
// moved on every owner change. The game world's islands and effects will
// own it; until then a stand-in keeps the bookings (MakeOwnerRegistry).
// An entity is booked by its serial, a number no other entity of the run
// carries (never by its address: an entity made later in the memory of one
// that went is not booked).
#pragma once

class OwnerRegistry {
public:
    virtual ~OwnerRegistry() = default;
    // Moves the entity's booking from one owner to another.
    virtual void Move(unsigned entity, int from, int to) = 0;
    // The owner the entity is booked under; -1 when it is not booked.
    virtual int OwnerOf(unsigned entity) const = 0;
    // Drops the entity's booking.
    virtual void Forget(unsigned entity) = 0;
};
