// What characters ask of the game's parts beyond the units' services: the
// footstep sounds by surface name, the player controller's view target,
// the impact manager's water splash, the burning effect while a character
// stands on lava, the achievements' run-over notice and the local player's
// input. The real parts implement it; Get answers the one chosen
// for the process.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
}

namespace game {

class GameEntity;

class CharacterServices {
public:
    // The local player's input as the character reads it: the movement
    // axes (each the sum of its sources clamped to -1..1), the walk state,
    // the look input with the game's look sensitivity, and whether the game
    // is paused.
    struct PlayerInput {
        float forward = 0.0f;
        float strafe = 0.0f;
        bool walk = false;
        float lookX = 0.0f;
        float lookY = 0.0f;
        float sensitivity = 1.0f;
        bool paused = false;
    };

    virtual ~CharacterServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static CharacterServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(CharacterServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(CharacterServices* services);

    // Plays the footstep sound named after the surface from the unit's
    // sound set (flags 0x190000, the unit as position source).
    virtual void PlayFootstep(GameEntity* unit, const char* surfaceName) = 0;
    // The player controller's view target, by the unit's network kind.
    virtual void SetViewTarget(GameEntity* unit) = 0;
    // A water impact at a point on the water surface.
    virtual void SpawnWaterSplash(const qlr::Vector3& point) = 0;
    // The burning effect of a particle row on the unit (null: none made),
    // its update and its removal.
    virtual qlr::Entity* MakeBurnEffect(GameEntity* unit, int particleRow) = 0;
    virtual void UpdateBurnEffect(qlr::Entity* effect) = 0;
    virtual void RemoveBurnEffect(qlr::Entity* effect) = 0;
    // The local player ran over an enemy character.
    virtual void RaiseRoadKill() = 0;
    // The input of the unit's player; with takeLook the look input is
    // taken (the next call answers none until the player moves again).
    virtual PlayerInput GetPlayerInput(GameEntity* unit, bool takeLook) = 0;
    // The heads-up display shows the first-person view's angles (degrees).
    virtual void SetHUDAngles(float yaw, float pitch, float roll) = 0;
};

} // namespace game
