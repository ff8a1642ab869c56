// An entity's instance of a sprite: its half sizes (width, height), which
// start as the sprite's and which the sprite materials read through the
// pipeline, the direction sent to the shader, and an extra value that saves
// keep. Its world box is the cube of its larger half size around the
// entity's position.
#pragma once

#include "math/qlr_vector.h"
#include "resources/qlr_vobject.h"

namespace qlr {

class QLR_API VSpriteInstance : public VObjectInstance {
    QLR_TYPE_INFO(VSpriteInstance, VObjectInstance, TYPEID_VSPRITEINSTANCE)
public:
    VSpriteInstance() = default;
    VSpriteInstance(VObject* object, VObjectOwner* owner) : VObjectInstance(object, owner) {}

    const Vector2& GetSize() const { return m_Size; }
    // The half sizes, as they stand.
    void SetSize(float x, float y) { m_Size = Vector2(x, y); }
    void SetSize(const Vector2& size) { m_Size = size; }
    const Vector3& GetDirection() const { return m_Direction; }
    void SetDirection(const Vector3& direction) { m_Direction = direction; }
    float GetExtraValue() const { return m_fExtraValue; }
    void SetExtraValue(float value) { m_fExtraValue = value; }

    // The cube of half side max(size.x, size.y) around the matrix's
    // translation; the rotation does not count.
    AAB ComputeWorldBoundBox(const Matrix43& matrix, uint flags) override;
    using VObjectInstance::ComputeWorldBoundBox;

    // The instance's base values, then the extra value.
    void Serialize(SerializeOutputAdapter& out) override;
    void Serialize(SerializeInputAdapter& in) override;

private:
    float m_fExtraValue = 0.0f;
    Vector2 m_Size = Vector2(0.0f, 0.0f);
    Vector3 m_Direction = Vector3(0.0f, 0.0f, 1.0f);
};

} // namespace qlr
