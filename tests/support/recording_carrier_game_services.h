// The carrier's game services for tests: the islands are a table (each an
// object a test names, with its area, its owner and its dock points), the
// game's current island and each side's are set, the controlled side is
// the one set, the AI objects are names; the placings at dock points, the
// island assignments, the AI objects started, the map-object links and the
// entities finished after a load are noted in order.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"

namespace testsupport {

class RecordingCarrierGameServices : public game::CarrierGameServices {
public:
    int GetIslandArea(qlr::Instance* island) override
    {
        const Island* entry = Find(island);
        return entry ? entry->area : -1;
    }
    qlr::Instance* GetIsland(int area) override
    {
        for (const Island& entry : islands)
            if (area >= 0 && entry.area == area)
                return entry.object;
        return nullptr;
    }
    qlr::Instance* GetGameCurrentIsland() override { return gameIsland; }
    qlr::Instance* GetCurrentIsland(const game::UnitOwner* owner) override { return SideIslandOf(currentIslands, owner); }
    bool IsControlledPlayer(const game::UnitOwner* owner) override { return owner && owner == controlled; }
    bool IsIslandOwnedBy(qlr::Instance* island, const game::UnitOwner* owner) override
    {
        const Island* entry = Find(island);
        return entry && owner && entry->owner == owner;
    }
    void AssignToPlayer(qlr::Instance* island, game::UnitOwner* owner, int mode) override
    {
        assignments.push_back({island, owner, mode});
    }
    qlr::Instance* GetStockpileIsland(const game::UnitOwner* owner) override { return SideIslandOf(stockpiles, owner); }
    qlr::Instance* FindDockPoint(qlr::Instance* island, const game::UnitOwner* owner, const qlr::Vector3& near) override
    {
        const Island* entry = Find(island);
        if (!entry)
            return nullptr;
        const DockPointEntry* best = nullptr;
        float bestDistance = 0.0f;
        for (const DockPointEntry& point : entry->dockPoints) {
            if (owner && point.owner && point.owner != owner)
                continue;
            const float distance = (point.position - near).Length();
            if (!best || distance < bestDistance) {
                best = &point;
                bestDistance = distance;
            }
        }
        return best ? best->object : nullptr;
    }
    const char* GetDockPointName(qlr::Instance* dockPoint) override
    {
        for (const Island& entry : islands)
            for (const DockPointEntry& point : entry.dockPoints)
                if (dockPoint && point.object == dockPoint)
                    return point.name.c_str();
        return "";
    }
    void PlaceAt(game::EntityBasic* record, qlr::Instance* dockPoint) override { placings.push_back({record, dockPoint}); }
    bool StartAIObject(const game::UnitOwner* owner, const char* name) override
    {
        if (!name || std::find(aiObjects.begin(), aiObjects.end(), name) == aiObjects.end())
            return false;
        started.push_back({owner, name});
        return true;
    }
    qlr::Instance* GetRepairZone(const game::GameEntity* carrier, int kind) override
    {
        for (const Zone& zone : zones)
            if (carrier && zone.carrier == carrier->GetSerial() && zone.kind == kind)
                return zone.object;
        return nullptr;
    }
    void LinkMapObject(game::StrategyMapObject* object, game::GameEntity* entity) override
    {
        links.push_back({object, entity ? entity->GetSerial() : 0u});
    }
    void FinishAfterLoad(game::GameEntity* entity) override
    {
        if (entity && std::find(finished.begin(), finished.end(), entity->GetSerial()) == finished.end())
            finished.push_back(entity->GetSerial());
    }

    struct DockPointEntry {
        qlr::Instance* object = nullptr;
        std::string name;
        // The side the dock point serves (null: every side).
        const game::UnitOwner* owner = nullptr;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    struct Island {
        qlr::Instance* object = nullptr;
        int area = -1;
        const game::UnitOwner* owner = nullptr;
        std::vector<DockPointEntry> dockPoints;
    };
    std::vector<Island> islands;
    qlr::Instance* gameIsland = nullptr;
    struct SideIsland {
        const game::UnitOwner* owner;
        qlr::Instance* island;
    };
    // Each side's current island and stockpile island.
    std::vector<SideIsland> currentIslands;
    std::vector<SideIsland> stockpiles;
    const game::UnitOwner* controlled = nullptr;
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
        game::EntityBasic* record;
        qlr::Instance* dockPoint;
    };
    std::vector<Placing> placings;
    struct Assignment {
        qlr::Instance* island;
        game::UnitOwner* owner;
        int mode;
    };
    std::vector<Assignment> assignments;
    struct Started {
        const game::UnitOwner* owner;
        std::string name;
    };
    std::vector<Started> started;
    struct Link {
        game::StrategyMapObject* object;
        unsigned entity;
    };
    std::vector<Link> links;
    // The serials of the entities finished after the load, each once.
    std::vector<unsigned> finished;

private:
    const Island* Find(const qlr::Instance* island) const
    {
        for (const Island& entry : islands)
            if (island && entry.object == island)
                return &entry;
        return nullptr;
    }
    static qlr::Instance* SideIslandOf(const std::vector<SideIsland>& sides, const game::UnitOwner* owner)
    {
        for (const SideIsland& side : sides)
            if (owner && side.owner == owner)
                return side.island;
        return nullptr;
    }
};

} // namespace testsupport
