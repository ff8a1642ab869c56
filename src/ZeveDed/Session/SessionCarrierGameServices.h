// What the carrier's natives, its assault and its save reader ask of the
// game, answered by the running game object: the islands by their entity
// in the strategy world (area, owner, the game's current island and a
// side's, the stockpile island, the island handed to a side), the dock
// points of the loaded island (the DockPoint entities of the action world,
// the side's own and those of no side) with a record placed at one, the
// repair zones (a carrier's zones are its record's repair system: one
// without has none), a loaded carrier's map link and its step after the
// load. The AI of this game holds no objects by name, so no assault object
// starts. Without a game every question answers none.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"

class CGame;
class VHPlayer;

class SessionCarrierGameServices : public game::CarrierGameServices {
public:
    int GetIslandArea(qlr::Instance* island) override;
    qlr::Instance* GetIsland(int area) override;
    qlr::Instance* GetGameCurrentIsland() override;
    qlr::Instance* GetCurrentIsland(const game::UnitOwner* owner) override;
    bool IsControlledPlayer(const game::UnitOwner* owner) override;
    bool IsIslandOwnedBy(qlr::Instance* island, const game::UnitOwner* owner) override;
    void AssignToPlayer(qlr::Instance* island, game::UnitOwner* owner, int mode) override;
    qlr::Instance* GetStockpileIsland(const game::UnitOwner* owner) override;
    qlr::Instance* FindDockPoint(qlr::Instance* island, const game::UnitOwner* owner,
                                 const qlr::Vector3& near) override;
    const char* GetDockPointName(qlr::Instance* dockPoint) override;
    void PlaceAt(game::EntityBasic* record, qlr::Instance* dockPoint) override;
    bool StartAIObject(const game::UnitOwner* owner, const char* name) override;
    qlr::Instance* GetRepairZone(const game::GameEntity* carrier, int kind) override;
    void LinkMapObject(game::StrategyMapObject* object, game::GameEntity* entity) override;
    void FinishAfterLoad(game::GameEntity* entity) override;

private:
    static CGame* Game();
    static VHPlayer* PlayerOf(const game::UnitOwner* owner);
};
