// The aircraft's services until the player controller, the control input
// and the AI's flight pilots take them: the view targets set are noted in
// order, the control input is a field the owner fills (the game wraps it:
// the controls module's controller answers while one exists), the AI pilot of
// each AI object is a scripted record (the velocity and facing it reports,
// its motion target), and a grab action is
// planned on the AI object as the Rizir's grab action. A pilot whose record
// gives no velocity flies the AI object's orders: towards the point of a
// move order until it is reached, or onto the target of an attack, the one
// first in its plan. The zone an AI set-up asks for is the AI's repelling
// force field around the unit's AI object, kept here and listed with the
// AI manager (when there is one) until it is freed.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "AILib/AIForceField.h"
#include "ZeveDed/Entities/Interactive/Units/AircraftServices.h"

namespace game {

class StandInAircraftServices : public AircraftServices {
public:
    // The orders a pilot flies (a move and an attack) and the speed it
    // asks at most.
    static constexpr int KindMove = 1;
    static constexpr int KindAttack = 2;
    static constexpr float OrderSpeed = 640.0f;

    struct Pilot {
        qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 facing = qlr::Vector3(0.0f, 0.0f, 0.0f);
        bool motionTarget = false;
        // The handler's idle-hover flag (the negation of the switch).
        bool noIdleHover = false;
    };

    void SetViewTarget(GameEntity* unit, int type) override { viewTargets.push_back({unit, type}); }
    ControlInput GetControlInput(GameEntity*, bool) override { return input; }
    qlr::Vector3 GetDesiredVelocity(EntityAI* ai) override;
    qlr::Vector3 GetFacingDirection(EntityAI* ai) override { return PilotOf(ai).facing; }
    bool HasMotionTarget(EntityAI* ai) override { return PilotOf(ai).motionTarget; }
    void SetIdleHover(EntityAI* ai, bool on) override { PilotOf(ai).noIdleHover = !on; }
    void AddGrabAction(EntityAI* ai, GameEntity* cargo, bool first, bool second) override;
    // Null for no AI object.
    Handle RegisterZone(EntityAI* ai, float inner, float outer) override;
    void UnregisterZone(Handle zone) override;
    void RegisterAIUnit(GameEntity* unit) override { aiUnits.push_back(unit); }
    // Back to the state of a new process (the fields still held leave the
    // AI manager and go).
    void Reset();
    // The pilot of the AI object (of none for null).
    Pilot& PilotOf(const EntityAI* ai);

    std::vector<std::pair<GameEntity*, int>> viewTargets;
    ControlInput input;
    // By the AI object's serial (0: none).
    std::map<unsigned, Pilot> pilots;
    std::vector<std::unique_ptr<tideai::AIForceField>> zones;
    // Handles given back that this stand-in never made (or twice).
    unsigned strayReleases = 0;
    std::vector<GameEntity*> aiUnits;
};

} // namespace game
