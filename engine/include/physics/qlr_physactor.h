// A small helper a game object keeps beside its physics controller: it holds
// a target matrix and, from the owner's simulate event, places the owner
// entity there. It also keeps configuration vectors and a joint slot for the
// caller; it makes no constraint itself.
#pragma once
#include "physics/qlr_bulletjoint.h"

namespace qlr {

class QLR_API PhysActorController {
public:
    QLR_SMALLBLOCK_OPERATORS

    static constexpr uint NUM_VECTORS = 8;

    // The controller is not owned.
    PhysActorController(PhysicsController* controller, const Matrix43& target, const Vector3& v0, const Vector3& v1,
                        const Vector3& v2, const Vector3& v3, const Vector3& v4, const Vector3& v5,
                        const Vector3& v6, const Vector3& v7, uint flags);
    PhysActorController(const PhysActorController&) = default;
    PhysActorController& operator=(const PhysActorController&) = default;
    // Clears the joint slot; the controller is left alone.
    ~PhysActorController();

    void SetTargetMatrix(const Matrix43& m) { m_Target = m; }
    const Matrix43& GetTargetMatrix() const { return m_Target; }
    // No constraint is made either way.
    void Enable(bool on);
    // Puts the owner entity at the target matrix; the world and the step
    // are not used.
    void OnSimulate(PhysicsWorld* world, float step);

    PhysicsController* GetController() const { return m_pController; }
    const BulletPhysicsJoint& GetJoint() const { return m_Joint; }
    const Vector3& GetVector(uint i) const { return m_Vectors[i]; }
    uint GetFlags() const { return m_iFlags; }

private:
    void CreateConstraints();
    void DestroyConstraints() {}

    Matrix43 m_Target;
    Vector3 m_Vectors[NUM_VECTORS];
    PhysicsController* m_pController;
    BulletPhysicsJoint m_Joint;
    uint m_iFlags;
};

} // namespace qlr
