// A field around an AI object that pushes other AI objects away from it
// (repels) or pulls them towards it. Inside the inner radius the force has
// the base strength of 1; from the inner to the outer radius it falls
// from ai_baseForce (2) to 0; beyond the outer radius there is none. An
// object feels the force at the point of its circle (its navigation
// radius) that faces the field's owner.
//
// A field whose outer radius is not above its inner radius would divide
// by zero; it is refused as it is made (with a warning) and gives no
// force. The owner is not owned and outlives the field.
#pragma once

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

class Object;

namespace tideai {

class AIForceField {
public:
    static constexpr const char* kBaseForceName = "ai_baseForce";
    static constexpr float ai_baseForce = 2.0f;

    AIForceField(const qlr::Matrix43& transform, Object* owner, float inner, float outer, bool repels);
    virtual ~AIForceField() = default;
    AIForceField(const AIForceField&) = delete;
    AIForceField& operator=(const AIForceField&) = delete;

    // The force the object feels (zero for none, or a refused field).
    virtual void GetForceOnObject(qlr::Vector3& out, const Object& object) const;
    virtual void GetForceAtPoint(qlr::Vector3& out, const qlr::Vector3& point) const;

    // False for a field refused as it was made.
    bool IsValid() const { return m_valid; }
    Object* GetOwner() const { return m_owner; }
    bool Repels() const { return m_repels; }
    float GetInnerRadius() const { return m_inner; }
    float GetOuterRadius() const { return m_outer; }
    const qlr::Matrix43& GetTransform() const { return m_transform; }

private:
    qlr::Matrix43 m_transform;
    Object* m_owner;
    bool m_repels;
    float m_inner;
    float m_outer;
    bool m_valid;
};

} // namespace tideai
