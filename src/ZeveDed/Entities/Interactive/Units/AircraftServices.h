// What aircraft ask of the game's parts beyond the units' services: the
// player controller's view target, the player's control input (the input
// record's axes and afterburner request, the mouse record's yaw and pitch),
// the AI pilot of an AI object (the velocity it wants, the direction it
// faces, whether it has a motion target, the handler's idle-hover switch and
// the grab action it is given), the AI framework's object a Rizir's AI
// set-up makes and owns (its zone record registered with the AI manager).
// The real parts implement it; Get answers the one chosen for the process.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class EntityAI;
class GameEntity;

class AircraftServices {
public:
    // The player's controls for the unit this frame: the throttle axis
    // (-1..1) with its reverse flag, the vertical and strafe axes, the
    // afterburner request, and the mouse record's yaw and pitch values.
    struct ControlInput {
        float throttle = 0.0f;
        bool reverse = false;
        float vertical = 0.0f;
        float strafe = 0.0f;
        bool afterburner = false;
        float yaw = 0.0f;
        float pitch = 0.0f;
    };

    virtual ~AircraftServices() = default;
    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static AircraftServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(AircraftServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(AircraftServices* services);

    // The player controller follows the unit with a view of that type.
    virtual void SetViewTarget(GameEntity* unit, int type) = 0;
    // The controls of the unit's player; with takeLook the mouse record's
    // yaw and pitch are taken (the next call answers none until the player
    // moves again).
    virtual ControlInput GetControlInput(GameEntity* unit, bool takeLook) = 0;

    // The AI pilot of the object (never null when asked).
    virtual qlr::Vector3 GetDesiredVelocity(EntityAI* ai) = 0;
    // The third vector of the object's first movement component.
    virtual qlr::Vector3 GetFacingDirection(EntityAI* ai) = 0;
    virtual bool HasMotionTarget(EntityAI* ai) = 0;
    // The handler keeps the negation of the switch.
    virtual void SetIdleHover(EntityAI* ai, bool on) = 0;
    // A grab action at the cargo added to the object's plan.
    virtual void AddGrabAction(EntityAI* ai, GameEntity* cargo, bool first, bool second) = 0;

    // The AI set-up's object the unit owns until its AI goes: the zone
    // record with its two radii, registered with the AI manager (and
    // forgotten by it before it is freed).
    using Handle = void*;
    virtual Handle RegisterZone(EntityAI* ai, float inner, float outer) = 0;
    virtual void UnregisterZone(Handle zone) = 0;
    // The game's register of AI units hears of the unit.
    virtual void RegisterAIUnit(GameEntity* unit) = 0;
};

} // namespace game
