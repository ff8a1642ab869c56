// The defences' services as the game object answers them: the owner of its
// command centre and the campaign's choice of an island defence's style
// ("OnIslandDefenseSpawn", its skill passed back in the third parameter).
// What the AI manager, the player controller and the input records will
// answer is asked of the services it was made with until those parts land.
#pragma once

#include <memory>

#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"

class CGame;

class SessionDefenseServices : public game::DefenseServices {
public:
    // rest answers what is not the game object's own.
    SessionDefenseServices(CGame& game, std::unique_ptr<game::DefenseServices> rest);
    ~SessionDefenseServices() override;

    qlr::Instance* GetCommandCenterOwner() override;
    bool AskIslandDefenseSpawn(int type, int level, float& skill, int& style) override;

    bool IsTransferringOwner() override { return m_rest->IsTransferringOwner(); }
    float GetDifficultyFactor(bool localPlayer) override { return m_rest->GetDifficultyFactor(localPlayer); }
    float GetAIReactionConstant() override { return m_rest->GetAIReactionConstant(); }
    float GetNavalAIValue() override { return m_rest->GetNavalAIValue(); }
    int RegisterMovementTuning(unsigned flags, int agentKind, float range, float navalValue) override
    {
        return m_rest->RegisterMovementTuning(flags, agentKind, range, navalValue);
    }
    void RegisterAIUnit(game::GameEntity* unit) override { m_rest->RegisterAIUnit(unit); }
    void SetViewTarget(game::GameEntity* unit, int kind) override { m_rest->SetViewTarget(unit, kind); }
    void SetHUDTarget(float heading, float pitch, float speed) override { m_rest->SetHUDTarget(heading, pitch, speed); }
    bool TakeMouseDeltas(game::UnitOwner* owner, float& dx, float& dy) override
    {
        return m_rest->TakeMouseDeltas(owner, dx, dy);
    }
    void UpdateNetObject(game::GameEntity* unit, short id) override { m_rest->UpdateNetObject(unit, id); }

private:
    CGame& m_game;
    std::unique_ptr<game::DefenseServices> m_rest;
};
