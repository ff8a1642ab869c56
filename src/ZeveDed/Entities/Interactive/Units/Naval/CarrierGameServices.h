// What the carrier's script natives, its assault and its save reader ask of
// the game beyond the entity root: the islands (their area identifiers,
// the island of an area, the game's current island and a side's, their
// owners, a side's stockpile island), the dock points of an island with
// the placing of a record at one, the AI objects a side may start by
// name, the script objects of the carrier's repair zones, and the two
// steps of a loaded carrier (its map object's link to it, and the game's
// list of entities finished after the load). The real parts implement
// it; Get answers the one chosen for the process.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

namespace game {

class EntityBasic;
class GameEntity;
class StrategyMapObject;
class UnitOwner;

class CarrierGameServices {
public:
    virtual ~CarrierGameServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static CarrierGameServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(CarrierGameServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(CarrierGameServices* services);

    // ---- islands
    // The island's area identifier (-1 for none or an object that is no
    // island).
    virtual int GetIslandArea(qlr::Instance* island) = 0;
    // The island of an area identifier (null: none).
    virtual qlr::Instance* GetIsland(int area) = 0;
    // The island the game has loaded, and a side's current island.
    virtual qlr::Instance* GetGameCurrentIsland() = 0;
    virtual qlr::Instance* GetCurrentIsland(const UnitOwner* owner) = 0;
    // The side the local player controls.
    virtual bool IsControlledPlayer(const UnitOwner* owner) = 0;
    // The island's owner is the side.
    virtual bool IsIslandOwnedBy(qlr::Instance* island, const UnitOwner* owner) = 0;
    // The island goes to the side (assault mode 1: taken by assault).
    virtual void AssignToPlayer(qlr::Instance* island, UnitOwner* owner, int mode) = 0;
    // The side's stockpile island (null: none).
    virtual qlr::Instance* GetStockpileIsland(const UnitOwner* owner) = 0;

    // ---- dock points
    // The island's dock point nearest to a strategic position, among those
    // of the side (null owner: among all); null when it has none.
    virtual qlr::Instance* FindDockPoint(qlr::Instance* island, const UnitOwner* owner,
                                         const qlr::Vector3& near) = 0;
    // The dock point's name (empty for none).
    virtual const char* GetDockPointName(qlr::Instance* dockPoint) = 0;
    // The record is placed at the dock point on the strategic map.
    virtual void PlaceAt(EntityBasic* record, qlr::Instance* dockPoint) = 0;

    // ---- the AI
    // Starts the AI object of that name for the side's AI; false when the
    // AI holds no object of the name.
    virtual bool StartAIObject(const UnitOwner* owner, const char* name) = 0;

    // ---- the repair zones
    // The script object of the carrier's first repair zone of the kind
    // (null: no repair system or no zone of the kind).
    virtual qlr::Instance* GetRepairZone(const GameEntity* carrier, int kind) = 0;

    // ---- a loaded carrier
    // The map object takes the entity as the unit it shows.
    virtual void LinkMapObject(StrategyMapObject* object, GameEntity* entity) = 0;
    // The entity joins the game's list of entities finished after the load
    // (once).
    virtual void FinishAfterLoad(GameEntity* entity) = 0;
};

} // namespace game
