// The characters' services with the player's input answered by the local
// player's controller: the movement axes, the walk state and the look
// input of the records of the character's player. The pause and the look
// sensitivity, and everything else, come from the services it wraps.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"

namespace control {
class PlayerController;
}

namespace game {

class ControllerCharacterServices : public CharacterServices {
public:
    // The controller is looked up at each call when none is given (the
    // controls module's, while one exists).
    explicit ControllerCharacterServices(CharacterServices& rest, control::PlayerController* controller = nullptr)
        : m_rest(rest), m_controller(controller)
    {
    }
    CharacterServices& GetRest() const { return m_rest; }

    PlayerInput GetPlayerInput(GameEntity* unit, bool takeLook) override;

    void PlayFootstep(GameEntity* unit, const char* surfaceName) override { m_rest.PlayFootstep(unit, surfaceName); }
    void SetViewTarget(GameEntity* unit) override { m_rest.SetViewTarget(unit); }
    void SpawnWaterSplash(const qlr::Vector3& point) override { m_rest.SpawnWaterSplash(point); }
    qlr::Entity* MakeBurnEffect(GameEntity* unit, int particleRow) override
    {
        return m_rest.MakeBurnEffect(unit, particleRow);
    }
    void UpdateBurnEffect(qlr::Entity* effect) override { m_rest.UpdateBurnEffect(effect); }
    void RemoveBurnEffect(qlr::Entity* effect) override { m_rest.RemoveBurnEffect(effect); }
    void RaiseRoadKill() override { m_rest.RaiseRoadKill(); }
    void SetHUDAngles(float yaw, float pitch, float roll) override { m_rest.SetHUDAngles(yaw, pitch, roll); }

private:
    CharacterServices& m_rest;
    control::PlayerController* m_controller;
};

} // namespace game
