// What a threat map asks of the AI around it: the armed units of a side
// (by serial, so that a unit gone between two rebuild steps is simply not
// found), a unit by its serial, and the ground height under a cell. The AI
// manager answers it.
#pragma once

#include <cstdint>
#include <vector>

class ThreatUnit;

class ThreatMapWorld {
public:
    // Appends the serials of the side's active units whose firepower is
    // above 0; the side is the id its maps were made with.
    virtual void GatherThreatUnits(std::uint32_t side, std::vector<std::uint32_t>& serials) const = 0;
    // The unit of that serial, or null once it is gone.
    virtual const ThreatUnit* FindThreatUnit(std::uint32_t serial) const = 0;
    // The height of the first terrain that has one at (x, y); false where
    // none has.
    virtual bool GetGroundHeight(float x, float y, float& z) const = 0;

protected:
    ~ThreatMapWorld() = default;
};
