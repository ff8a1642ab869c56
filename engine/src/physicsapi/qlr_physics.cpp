// The shared parts of the physics interfaces.
#include "physicsapi/qlr_physics.h"

namespace qlr {

const Vector3 PhysicsController::s_Zero(0.0f, 0.0f, 0.0f);

PhysicsMaterial::PhysicsMaterial(CStr name) : m_Name(name.Static()) {}

} // namespace qlr
