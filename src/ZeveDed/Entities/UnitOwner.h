// What the units and their records know of the side that owns them: the
// record of its carrier, which a carrier entity without an owner record of
// its own takes.
#pragma once

namespace game {

class EntityBasic;

class UnitOwner {
public:
    virtual ~UnitOwner() = default;
    // The side's carrier record; null for a side without one.
    virtual EntityBasic* GetCarrierBasic() = 0;
};

} // namespace game
