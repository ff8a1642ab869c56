// What a naval unit record asks of its ship entity beyond the interactive
// entity: the engine level, the two sail angles, the health of one of its
// repair zones and the speed of its naval template (and the row itself).
// The naval vehicles implement it.
#pragma once

struct CNavalVehicleTemplate;

namespace game {

class NavalRecordHost {
public:
    virtual ~NavalRecordHost() = default;
    virtual void SetEngineLevel(float level) = 0;
    virtual void GetSailAngles(float& a, float& b) const = 0;
    virtual void SetSailAngles(float a, float b) = 0;
    // 0..1; 1.0 for a zone the ship does not have.
    virtual float GetRepairZoneHealth(int index) const = 0;
    // The speed of the ship's naval template row; 0 without one.
    virtual float GetTemplateSpeed() const = 0;
    // The ship's NavalVehicle row; null without one.
    virtual const CNavalVehicleTemplate* GetNavalRow() const { return nullptr; }
};

} // namespace game
