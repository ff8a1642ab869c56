// What the naval unit records ask of the strategy layer and the game: the
// strategic map objects (made for an owner, released, registered under a
// player). The real parts implement it; the game's set-up chooses the one
// for the process.
#pragma once

namespace game {

class MapObjectOwner;
class StrategyMapObject;
class UnitOwner;

class NavalRecordServices {
public:
    virtual ~NavalRecordServices() = default;

    // The services chosen (null: none; the records then make nothing).
    static NavalRecordServices* Get();
    static void Choose(NavalRecordServices* services);

    // The owner's map object of a type (-1: the type the owner answers):
    // the one it holds, or a new one initialised with the type and the
    // icon and handed to the owner's SetMapObject.
    virtual StrategyMapObject* CreateMapObject(MapObjectOwner& owner, int type, int icon) = 0;
    // A map object the owner no longer holds.
    virtual void ReleaseMapObject(StrategyMapObject* object) = 0;
    // The map object enters the game's lists under the player (null: none),
    // or leaves them (it lives on).
    virtual void RegisterMapObject(StrategyMapObject* object, UnitOwner* player) = 0;
    virtual void UnlistMapObject(StrategyMapObject* object) = 0;
};

} // namespace game
