// What a save's reader hands a plan as it reads the plan's record: the
// AI object and the actions its references name. The reader made those
// objects; it vouches for them, and gives each action up once, to the one
// plan that takes it (a second claim answers null).
#pragma once

#include <memory>

#include "AILib/UnitAI/ActionPlanResolver.h"

class Object;
class UnitAction;

class AIPlanResolver : public virtual ActionPlanResolver {
public:
    // The AI object the reference ("AIOB") names; null for none.
    virtual Object* ResolveAIObject(void* reference) = 0;
    // The action the reference ("AIGL") names, now the caller's; null when
    // the reader made no such action or gave it up already.
    virtual std::unique_ptr<UnitAction> TakeUnitAction(void* reference) = 0;
    // An action taken back by a plan whose record failed: the reader owns
    // it again (the save's other blocks may still refer to it).
    virtual void ReturnUnitAction(std::unique_ptr<UnitAction> action) = 0;

protected:
    ~AIPlanResolver() = default;
};
