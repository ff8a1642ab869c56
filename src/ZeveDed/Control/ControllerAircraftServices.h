// The aircraft's services with the player's controls answered by the local
// player's controller from the records of the aircraft's player: the
// throttle, vertical and strafe axes, the reverse and afterburner requests
// and the look record's yaw and pitch. Everything else comes from the
// services it wraps.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"

namespace control {
class PlayerController;
}

namespace game {

class ControllerAircraftServices : public AircraftServices {
public:
    // The controller is looked up at each call when none is given (the
    // controls module's, while one exists).
    explicit ControllerAircraftServices(AircraftServices& rest, control::PlayerController* controller = nullptr)
        : m_rest(rest), m_controller(controller)
    {
    }
    AircraftServices& GetRest() const { return m_rest; }

    ControlInput GetControlInput(GameEntity* unit, bool takeLook) override;

    void SetViewTarget(GameEntity* unit, int type) override { m_rest.SetViewTarget(unit, type); }
    qlr::Vector3 GetDesiredVelocity(EntityAI* ai) override { return m_rest.GetDesiredVelocity(ai); }
    qlr::Vector3 GetFacingDirection(EntityAI* ai) override { return m_rest.GetFacingDirection(ai); }
    bool HasMotionTarget(EntityAI* ai) override { return m_rest.HasMotionTarget(ai); }
    void SetIdleHover(EntityAI* ai, bool on) override { m_rest.SetIdleHover(ai, on); }
    void AddGrabAction(EntityAI* ai, GameEntity* cargo, bool first, bool second) override
    {
        m_rest.AddGrabAction(ai, cargo, first, second);
    }
    Handle RegisterZone(EntityAI* ai, float inner, float outer) override
    {
        return m_rest.RegisterZone(ai, inner, outer);
    }
    void UnregisterZone(Handle zone) override { m_rest.UnregisterZone(zone); }
    void RegisterAIUnit(GameEntity* unit) override { m_rest.RegisterAIUnit(unit); }

private:
    AircraftServices& m_rest;
    control::PlayerController* m_controller;
};

} // namespace game
