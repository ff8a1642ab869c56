// What the island memory reads of a building and hands back to it when
// its island is entered again: its type (1 the command centre), template,
// state and full repair time, and its return at a health fraction with
// its regeneration and destroyed flags and its template. The building
// class implements it; an entity without it is remembered as a plain
// entity.
#pragma once

namespace game {

class MemorableBuilding {
public:
    virtual ~MemorableBuilding() = default;
    virtual int GetBuildingType() const = 0;
    virtual int GetBuildingTemplateId() const = 0;
    virtual int GetBuildingState() const = 0;
    // Minutes, from the building's style.
    virtual float GetFullRepairMinutes() const = 0;
    virtual void RestoreFromMemory(float fraction, bool regenerating, bool destroyed, int templateId) = 0;
};

} // namespace game
