// The actor helper: a target matrix put on the owner entity each step.
#include "physics/qlr_physactor.h"

#include "world/qlr_entity.h"

namespace qlr {

PhysActorController::PhysActorController(PhysicsController* controller, const Matrix43& target, const Vector3& v0,
                                         const Vector3& v1, const Vector3& v2, const Vector3& v3, const Vector3& v4,
                                         const Vector3& v5, const Vector3& v6, const Vector3& v7, uint flags)
    : m_Target(target), m_Vectors{v0, v1, v2, v3, v4, v5, v6, v7}, m_pController(controller), m_iFlags(flags)
{
    if ((flags & 2) && m_pController)
        CreateConstraints();
}

PhysActorController::~PhysActorController()
{
    m_Joint = BulletPhysicsJoint();
}

void PhysActorController::Enable(bool on)
{
    if (on)
        CreateConstraints();
    else
        DestroyConstraints();
}

void PhysActorController::CreateConstraints()
{
    // The owner is where a constraint would attach; none is made.
    if (m_pController)
        (void)m_pController->GetOwner();
}

void PhysActorController::OnSimulate(PhysicsWorld*, float)
{
    if (!m_pController)
        return;
    (void)m_pController->GetWorldTransform();
    if (Entity* owner = Entity::From(m_pController->GetOwner()))
        owner->SetMatrix(m_Target);
}

} // namespace qlr
