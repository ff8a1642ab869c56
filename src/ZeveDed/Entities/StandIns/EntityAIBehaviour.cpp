#include "ZeveDed/Entities/StandIns/EntityAIBehaviour.h"

#include "AILib/AIManager.h"

namespace game {

tideai::AIBehaviorFace* EntityAIBehaviour::FindOrRegister(const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (tideai::AIBehaviorFace* found = tideai::AIManager::FindBehavior(name.c_str()))
        return found;
    auto* made = new EntityAIBehaviour(name);
    if (!tideai::AIManager::RegisterBehavior(made)) {
        delete made;
        return nullptr;
    }
    // Made after the registry: it goes before the registry does at the
    // process's end, and takes the behaviours with it.
    static const struct Clearer {
        ~Clearer() { tideai::AIManager::ClearBehaviors(); }
    } clearer;
    (void)clearer;
    return made;
}

} // namespace game
