// What a unit gives its pilot chain: the pilots of its own kinds (the
// chain makes the shared steering modifiers itself). A unit class
// implements it for the pilots its chain lists; each pilot it makes is
// bound to the unit's object and to whatever game services the pilot
// reads.
#pragma once

#include <memory>

#include "AILib/PilotKind.h"

class MotionModifier;
class Object;

class PilotMaker {
public:
    virtual ~PilotMaker() = default;

    // The unit's pilot of the kind for its object; null when the unit has
    // none of that kind.
    virtual std::unique_ptr<MotionModifier> MakePilot(PilotKind kind, Object& object) = 0;
};
