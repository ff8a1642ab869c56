// The ordered motion modifiers of each kind of piloted unit: the shared
// steering (path and avoidance steering) and the unit's own pilots, in the
// order its motion planner applies them, so that a later pilot sees what
// the earlier ones wrote:
//
//   Roridu     PathSteering, RoriduYield, RoriduDrive
//   drone      CruiseAltitude, PathSteering, FlightLookAhead
//   Rizir      PathSteering, CruiseAltitude, FlightLookAhead, RizirApproach
//   character  PathSteering, AvoidanceSteering, CharacterFacing,
//              CharacterAnimation
//
// The drone and the Rizir plan with the aircraft variant of the motion
// controller, the others with the plain one; the unit makes the controller
// and the chain fills its planner.
#pragma once

#include <cstddef>
#include <span>

#include "AILib/PilotKind.h"

class MotionPlanner;
class Object;
class PilotMaker;

class PilotChain {
public:
    // The unit's modifiers in planning order.
    static std::span<const PilotKind> GetOrder(PilotedUnit unit);
    // Where the kind stands in the unit's chain (the planner's modifier
    // index once the chain is built); -1 when the chain lacks it.
    static int IndexOf(PilotedUnit unit, PilotKind kind);
    // Whether the unit plans with the aircraft motion controller.
    static bool UsesAircraftController(PilotedUnit unit);

    // Appends the unit's chain to the planner: the shared steering made
    // here for the object, every pilot by the maker. When the maker lacks
    // one of the unit's pilots nothing is appended and the answer is
    // false; a chain is never left half built.
    static bool Build(PilotedUnit unit, Object& object, PilotMaker& maker, MotionPlanner& planner);
};
