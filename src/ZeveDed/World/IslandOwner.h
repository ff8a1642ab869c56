// What an island knows of the side that owns it: where its mined resources
// go each frame, the side's script object that the scripts see as the
// island's player, the side's colours and whether this machine plays it.
#pragma once

#include <cstdint>

namespace qlr {
class Instance;
}

class IslandOwner {
public:
    virtual ~IslandOwner() = default;
    // Adds resources mined on one of the owner's islands to the owner's
    // production.
    virtual void AddMinedResources(float amount) = 0;
    // Null for a side without one.
    virtual qlr::Instance* GetOwnerObject() const { return nullptr; }
    // The side's colour of a slot (0 to 2), 0xAARRGGBB; opaque grey for a
    // side without colours.
    virtual std::uint32_t GetSideColor(unsigned) const { return 0xFF7F7F7Fu; }
    // Whether this machine's player plays the side.
    virtual bool IsControlledSide() const { return false; }
};
