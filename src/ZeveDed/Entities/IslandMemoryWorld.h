// What the island memory asks of the game: the current island and the
// repair rate of the others, the game parameters and the command centre's
// build time, the AI's island forces and objects, what the memory keeps of
// an entity and how it puts an entity back, the island's rebuilds and
// named recoveries, and the scripts' custom-data calls. The game object
// implements it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZeveDed/Entities/IslandForces.h"

namespace game {

class GameEntity;
struct RememberedEntity;

// What the memory reads of an interactive entity.
struct MemoryEntityView {
    std::uint32_t id = 0xFFFFFFFFu;
    // 0 to 1.
    float health = 1.0f;
    // The full repair time in minutes; 0 for entities that are not buildings.
    float repairMinutes = 0.0f;
    // -1 for entities that are not buildings (1 the command centre).
    int buildingType = -1;
    int templateId = -1;
    // The owner player's identifier; 255 for none.
    std::uint8_t owner = 255;
    bool regenerating = false;
    bool destroyed = false;
    bool carrier = false;
    bool unit = false;
    // The force the entity adds to its group: defence plus attack power.
    float defense = 0.0f;
    int attackPower = 0;
};

class IslandMemoryWorld {
public:
    using ForceGroup = IslandForces::Group;
    struct AIObject {
        int type = 0;
        GameEntity* entity = nullptr;
    };

    virtual ~IslandMemoryWorld() = default;

    // The current island's area number; -1 without one.
    virtual int GetCurrentIsland() = 0;
    virtual float GetRepairRateMultiplier(int island) = 0;
    // A row of the game's parameter table; 0 without it.
    virtual float GetGameParameter(int row) = 0;
    // The build time in minutes of the first building template, not the
    // dummy, of type 1 (command centre); false without one.
    virtual bool GetCommandCenterBuildMinutes(float& minutes) = 0;
    // The campaign's global force multiplier.
    virtual float GetGlobalForceMultiplier() = 0;
    // The AI's force groups of the current island, and its objects.
    virtual std::vector<ForceGroup> GetForceGroups() = 0;
    virtual std::vector<AIObject> GetAIObjects() = 0;
    // False for an entity that is not interactive.
    virtual bool DescribeEntity(GameEntity* entity, MemoryEntityView& view) = 0;
    // The loaded world's entity with the identifier; null without one.
    virtual GameEntity* FindEntity(std::uint32_t id) = 0;
    virtual GameEntity* GetCommandCenter() = 0;
    // A destroyed unit stays out of the world it returns to.
    virtual void DeactivateUnit(GameEntity* unit) = 0;
    // Brings the entity back at the health fraction: full health, then the
    // damage that leaves it there; a building also takes the record's
    // flags, template and owner.
    virtual void RestoreEntity(GameEntity* entity, const RememberedEntity& record, float fraction) = 0;
    // The island builds the remembered building again.
    virtual void RebuildBuilding(int island, const RememberedEntity& record) = 0;
    // The current island's buildings built again while it was away; the
    // island forgets them.
    virtual std::vector<RememberedEntity> TakeRebuiltBuildings() = 0;
    // The current island's named object, when it exists, takes the levels.
    virtual void ApplyNamedRecovery(const std::string& name, float first, float second) = 0;
    // The campaign's script method of that name, then the world entity's.
    virtual void RunCustomData(const char* method) = 0;
};

} // namespace game
