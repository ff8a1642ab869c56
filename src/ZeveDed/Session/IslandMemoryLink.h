// The game object's side of the island memory: the session's islands and
// entities, the AI objects, the parameter table and building templates,
// and the campaign's and world's custom-data calls, as the memory asks for
// them. The repair rate is the one the scripts gave the island's entity;
// the island builds a building again (a command centre gives the island to
// its builder) and hands it back when its world is entered; the force
// groups are the game's island forces, the named objects the game's.
#pragma once

#include "ZeveDed/Entities/IslandMemoryWorld.h"

class CGame;

class IslandMemoryLink : public game::IslandMemoryWorld {
public:
    explicit IslandMemoryLink(CGame& game) : m_game(game) {}

    int GetCurrentIsland() override;
    float GetRepairRateMultiplier(int island) override;
    float GetGameParameter(int row) override;
    bool GetCommandCenterBuildMinutes(float& minutes) override;
    float GetGlobalForceMultiplier() override;
    std::vector<ForceGroup> GetForceGroups() override;
    std::vector<AIObject> GetAIObjects() override;
    bool DescribeEntity(game::GameEntity* entity, game::MemoryEntityView& view) override;
    game::GameEntity* FindEntity(std::uint32_t id) override;
    game::GameEntity* GetCommandCenter() override;
    void DeactivateUnit(game::GameEntity* unit) override;
    void RestoreEntity(game::GameEntity* entity, const game::RememberedEntity& record, float fraction) override;
    void RebuildBuilding(int island, const game::RememberedEntity& record) override;
    std::vector<game::RememberedEntity> TakeRebuiltBuildings() override;
    void ApplyNamedRecovery(const std::string& name, float first, float second) override;
    void RunCustomData(const char* method) override;

private:
    CGame& m_game;
};
