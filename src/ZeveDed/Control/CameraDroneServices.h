// The drone's services with the post-process material of the controlled
// camera answered by the game's action camera (its smart-gamma material,
// blended by the weight). Everything else, and the post-process while no
// action camera is alive, goes to the services it wraps.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/DroneServices.h"

namespace game {

class CameraDroneServices : public DroneServices {
public:
    explicit CameraDroneServices(DroneServices& rest) : m_rest(rest) {}
    // The services it wraps.
    DroneServices& GetRest() const { return m_rest; }

    void SetCameraPostProcess(const char* material, float weight) override;

    qlr::Vector3 GetMotionDirection(EntityAI* ai) override { return m_rest.GetMotionDirection(ai); }
    void CreateUnitController(EntityAI* ai, float speed, float turnRate) override
    {
        m_rest.CreateUnitController(ai, speed, turnRate);
    }
    Handle CreateFilter(EntityAI* ai, int kind) override { return m_rest.CreateFilter(ai, kind); }
    void FreeFilter(Handle filter) override { m_rest.FreeFilter(filter); }
    Handle CreateSensor(EntityAI* ai, float range) override { return m_rest.CreateSensor(ai, range); }
    void ShowAutoPilotMessage(GameEntity* drone) override { m_rest.ShowAutoPilotMessage(drone); }
    void SetHUDTelemetry(GameEntity* drone, float warningHeight, float heading, float height) override
    {
        m_rest.SetHUDTelemetry(drone, warningHeight, heading, height);
    }
    void DropFromCarrier(GameEntity* drone, EntityAI* ai) override { m_rest.DropFromCarrier(drone, ai); }

private:
    DroneServices& m_rest;
};

} // namespace game
