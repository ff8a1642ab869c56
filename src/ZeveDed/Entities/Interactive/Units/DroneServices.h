// What the drone asks of the game's parts beyond the aircraft's services:
// the AI object's wanted direction of motion, the unit controller and the
// sensor its AI set-up makes, the AI filter it owns, the heads-up display's
// autopilot message and telemetry, the post-process material of the
// controlled camera, and the carrier that keeps the drone in its list. The
// real parts implement it; Get answers the one chosen for the process.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class EntityAI;
class GameEntity;

class DroneServices {
public:
    // What the drone's AI set-up hands on: handles it keeps and gives back.
    using Handle = void*;

    virtual ~DroneServices() = default;
    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static DroneServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(DroneServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(DroneServices* services);

    // The AI object's wanted direction of motion (a world vector).
    virtual qlr::Vector3 GetMotionDirection(EntityAI* ai) = 0;
    // The unit controller of the AI object with its two movement
    // parameters (speed, turn rate).
    virtual void CreateUnitController(EntityAI* ai, float speed, float turnRate) = 0;
    // The AI filter of that kind, owned by the drone until FreeFilter.
    virtual Handle CreateFilter(EntityAI* ai, int kind) = 0;
    virtual void FreeFilter(Handle filter) = 0;
    // The sensor entry of that range, entered first in the AI object's
    // sensor list (the AI object keeps it).
    virtual Handle CreateSensor(EntityAI* ai, float range) = 0;

    // The heads-up display's autopilot message of the world's settings.
    virtual void ShowAutoPilotMessage(GameEntity* drone) = 0;
    // The heads-up display's telemetry: warning height, heading, height.
    virtual void SetHUDTelemetry(GameEntity* drone, float warningHeight, float heading, float height) = 0;
    // The post-process material of the game's controlled camera entity.
    virtual void SetCameraPostProcess(const char* material, float weight) = 0;
    // The carrier of the AI handler's player drops the drone from its list.
    virtual void DropFromCarrier(GameEntity* drone, EntityAI* ai) = 0;
};

} // namespace game
