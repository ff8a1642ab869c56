// What owns a strategic map object: a naval unit record, or a unit entity,
// so that the map objects of both are handled alike. The owner answers the
// type of map object it takes, holds its map object and names the unit
// record it stands for.
#pragma once

namespace game {

class EntityBasic;
class StrategyMapObject;

class MapObjectOwner {
public:
    virtual ~MapObjectOwner() = default;
    virtual int GetMapObjectType() const = 0;
    virtual StrategyMapObject* GetMapObject() const = 0;
    // Takes the object (null: none) in place of the one held.
    virtual void SetMapObject(StrategyMapObject* object) = 0;
    virtual EntityBasic* GetOwnerRecord() = 0;
};

} // namespace game
