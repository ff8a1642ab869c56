// The unit randomizer's services as the game answers them: slot buildings
// prepare the units of queued forces and spawn points spawn the units of a
// force at once (for the owner of the current island, lined up in the
// point's formation); the interactive entities take the equipment, skill
// and owner; the island defence's squad hears of its new members through
// the island buildings' services; the campaign gives the unit skill.
#pragma once

#include "ZeveDed/Entities/Records/UnitRandomizerServices.h"

class SessionUnitRandomizerServices : public game::UnitRandomizerServices {
public:
    bool PrepareUnit(game::GameEntity* spawner, int unitType) override;
    game::GameEntity* SpawnUnit(game::GameEntity* spawner, int unitType) override;
    UnitKind GetUnitKind(game::GameEntity* unit) override;
    float GetDefense(game::GameEntity* unit) override;
    void EquipItem(game::GameEntity* unit, int item) override;
    void EnableItems(game::GameEntity* unit) override;
    void SetSkill(game::GameEntity* unit, float skill) override;
    void GiveToIslandOwner(game::GameEntity* unit) override;
    void JoinSquad(qlr::Instance* squad, game::GameEntity* unit) override;
    float GetUnitSkill() override;
    float GetUnitSkillRange() override;
};
