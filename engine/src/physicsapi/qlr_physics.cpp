// The shared parts of the physics interfaces.
#include "physicsapi/qlr_physics.h"

#include "core/qlr_services.h"

namespace qlr {

const Vector3 PhysicsController::s_Zero(0.0f, 0.0f, 0.0f);

PhysicsMaterial::PhysicsMaterial(CStr name) : m_Name(name.Static()) {}

PhysicsManager* PhysicsManager::GetEngineManager()
{
    EngineService* engine = GetEngineService();
    Module* module = engine ? engine->GetPhysicsManager() : nullptr;
    return module && module->HasType(MODULE_PHYSICSMANAGER) ? static_cast<PhysicsManager*>(module) : nullptr;
}

} // namespace qlr
