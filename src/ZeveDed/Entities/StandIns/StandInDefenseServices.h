// The defences' services until the session, the campaign script, the AI
// manager, the player controller and the input records take them: each
// answers from its field, and what is asked is noted in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"

namespace game {

class StandInDefenseServices : public DefenseServices {
public:
    struct DefenseSpawnCall {
        int type = 0;
        int level = 0;
        float skill = 0.0f;
    };

    qlr::Instance* GetCommandCenterOwner() override { return commandCenterOwner; }
    bool IsTransferringOwner() override { return transferringOwner; }
    // Without a campaign (hasCampaign false) nothing is asked; otherwise
    // the call is noted and answered with campaignStyle and campaignSkill.
    bool AskIslandDefenseSpawn(int type, int level, float& skill, int& style) override;
    float GetDifficultyFactor(bool localPlayer) override { return localPlayer ? localDifficulty : otherDifficulty; }
    float GetAIReactionConstant() override { return reactionConstant; }
    float GetNavalAIValue() override { return navalValue; }
    // Answers the next agent kind from 16 on.
    int RegisterMovementTuning(unsigned flags, int agentKind, float range, float navalValue) override;
    void RegisterAIUnit(GameEntity* unit) override { aiUnits.push_back(unit); }
    void SetViewTarget(GameEntity* unit, int kind) override { viewTargets.push_back({unit, kind}); }
    void SetHUDTarget(float heading, float pitch, float speed) override;
    bool TakeMouseDeltas(UnitOwner* owner, float& dx, float& dy) override;
    void UpdateNetObject(GameEntity* unit, short id) override { netUpdates.push_back({unit, id}); }

    // Back to the state of a new process.
    void Reset() { *this = StandInDefenseServices(); }

    qlr::Instance* commandCenterOwner = nullptr;
    bool transferringOwner = false;
    bool hasCampaign = false;
    int campaignStyle = 0;
    float campaignSkill = -1.0f;
    std::vector<DefenseSpawnCall> spawnCalls;
    float localDifficulty = 1.0f;
    float otherDifficulty = 1.0f;
    float reactionConstant = 1.0f;
    float navalValue = 1.0f;
    std::vector<std::string> tunings;
    int nextAgentKind = 16;
    std::vector<GameEntity*> aiUnits;
    std::vector<std::pair<GameEntity*, int>> viewTargets;
    struct HUDTarget {
        float heading = 0.0f;
        float pitch = 0.0f;
        float speed = 0.0f;
    };
    std::vector<HUDTarget> hudTargets;
    bool hasInput = false;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    std::vector<std::pair<GameEntity*, short>> netUpdates;
};

} // namespace game
