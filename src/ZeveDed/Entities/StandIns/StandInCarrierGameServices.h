// The carrier's game services until the strategy layer's islands, dock
// points and AI objects, the repair system's zones and the session's load
// take them: the islands are a table (each an object a test names, with
// its area, its owner and its dock points), the game's current island and
// each side's are set, the controlled side is the one set, the AI objects
// are names; the placings at dock points, the island assignments, the AI
// objects started, the map-object links and the entities finished after a
// load are noted in order. The table is empty in the game: no island is
// known, and every question answers none.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"

namespace game {

class StandInCarrierGameServices : public CarrierGameServices {
public:
    int GetIslandArea(qlr::Instance* island) override;
    qlr::Instance* GetIsland(int area) override;
    qlr::Instance* GetGameCurrentIsland() override { return gameIsland; }
    qlr::Instance* GetCurrentIsland(const UnitOwner* owner) override;
    bool IsControlledPlayer(const UnitOwner* owner) override { return owner && owner == controlled; }
    bool IsIslandOwnedBy(qlr::Instance* island, const UnitOwner* owner) override;
    void AssignToPlayer(qlr::Instance* island, UnitOwner* owner, int mode) override;
    qlr::Instance* GetStockpileIsland(const UnitOwner* owner) override;
    qlr::Instance* FindDockPoint(qlr::Instance* island, const UnitOwner* owner, const qlr::Vector3& near) override;
    const char* GetDockPointName(qlr::Instance* dockPoint) override;
    void PlaceAt(EntityBasic* record, qlr::Instance* dockPoint) override;
    bool StartAIObject(const UnitOwner* owner, const char* name) override;
    qlr::Instance* GetRepairZone(const GameEntity* carrier, int kind) override;
    void LinkMapObject(StrategyMapObject* object, GameEntity* entity) override;
    void FinishAfterLoad(GameEntity* entity) override;

    // Back to the first state.
    void Reset();

    struct DockPointEntry {
        qlr::Instance* object = nullptr;
        std::string name;
        // The side the dock point serves (null: every side).
        const UnitOwner* owner = nullptr;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    struct Island {
        qlr::Instance* object = nullptr;
        int area = -1;
        const UnitOwner* owner = nullptr;
        std::vector<DockPointEntry> dockPoints;
    };
    std::vector<Island> islands;
    qlr::Instance* gameIsland = nullptr;
    struct SideIsland {
        const UnitOwner* owner;
        qlr::Instance* island;
    };
    // Each side's current island and stockpile island.
    std::vector<SideIsland> currentIslands;
    std::vector<SideIsland> stockpiles;
    const UnitOwner* controlled = nullptr;
    // The AI objects there are, by name.
    std::vector<std::string> aiObjects;
    struct Zone {
        unsigned carrier;
        int kind;
        qlr::Instance* object;
    };
    // The repair zones' objects, by the carrier's serial and the kind.
    std::vector<Zone> zones;

    // What happened, in order.
    struct Placing {
        EntityBasic* record;
        qlr::Instance* dockPoint;
    };
    std::vector<Placing> placings;
    struct Assignment {
        qlr::Instance* island;
        UnitOwner* owner;
        int mode;
    };
    std::vector<Assignment> assignments;
    struct Started {
        const UnitOwner* owner;
        std::string name;
    };
    std::vector<Started> started;
    struct Link {
        StrategyMapObject* object;
        unsigned entity;
    };
    std::vector<Link> links;
    // The serials of the entities finished after the load, each once.
    std::vector<unsigned> finished;

private:
    const Island* Find(const qlr::Instance* island) const;
};

} // namespace game
