// What an island knows of the side that owns it: where its mined resources
// go each frame.
#pragma once

class IslandOwner {
public:
    virtual ~IslandOwner() = default;
    // Adds resources mined on one of the owner's islands to the owner's
    // production.
    virtual void AddMinedResources(float amount) = 0;
};
