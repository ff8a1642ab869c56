// What an island knows of the side that owns it: where its mined resources
// go each frame, and the side's script object that the scripts see as the
// island's player.
#pragma once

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
};
