// A unit's object on the strategic map as its record sees it: made for a
// type and a telemetry icon, told the record that owns it, and saved with
// that record as a block of its own. The strategy layer's map objects
// implement it.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class GameEntity;
class MapObjectOwner;

class StrategyMapObject {
public:
    virtual ~StrategyMapObject() = default;
    virtual void Init(int type, int icon) = 0;
    virtual int GetType() const = 0;
    virtual void SetOwnerRecord(MapObjectOwner* owner) = 0;
    virtual MapObjectOwner* GetOwnerRecord() const = 0;
    // Its place on the map, its flag word and the flags added to it.
    virtual qlr::Vector3 GetPosition() const = 0;
    virtual std::uint32_t GetFlags() const = 0;
    virtual void AddFlags(std::uint32_t flags) = 0;
    virtual void RemoveFlags(std::uint32_t flags) = 0;
    // Moves it to a place (nothing when it is there already), and its
    // heading (degrees).
    virtual void SetPosition(const qlr::Vector3& position) = 0;
    virtual float GetHeading() const = 0;
    virtual void SetHeading(float degrees) = 0;
    // The two circles a carrier shows about itself: its radar range and
    // the range its fuel carries it (map units).
    virtual void SetRadarCircle(float radius) = 0;
    virtual void SetRangeCircle(float radius) = 0;
    // The telemetry it shows (a value, a statistics entry and an icon); it
    // is switched on and shown.
    virtual void SetTelemetry(float value, int statistic, int icon) = 0;
    virtual void SwitchOn() = 0;
    // The unit it shows from now on (a loaded carrier's entity).
    virtual void LinkEntity(GameEntity* entity) = 0;
    virtual void Write(qlr::SerializeOutputAdapter& out) const = 0;
    // False when the block is cut short or carries a value that is no
    // number; the object is then unchanged.
    virtual bool Read(qlr::SerializeInputAdapter& in) = 0;
};

} // namespace game
