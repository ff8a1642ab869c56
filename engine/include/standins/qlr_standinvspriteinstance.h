// Stand-in: an instance of a sprite, keeping the size (width, height) and
// the direction it is given. The resource manager's item factory
// "VSpriteInstance" makes it.
#pragma once

#include "world/qlr_vspriteinstance.h"

namespace qlr {

class QLR_API StandInVSpriteInstance : public VSpriteInstance {
public:
    StandInVSpriteInstance() = default;
    StandInVSpriteInstance(VObject* object, VObjectOwner* owner) : VSpriteInstance(object, owner) {}

    const Vector2& GetSize() const override { return m_Size; }
    void SetSize(const Vector2& size) override { m_Size = size; }
    const Vector3& GetDirection() const override { return m_Direction; }
    void SetDirection(const Vector3& direction) override { m_Direction = direction; }

private:
    Vector2 m_Size = Vector2(1.0f, 1.0f);
    Vector3 m_Direction = Vector3(0.0f, 0.0f, 1.0f);
};

} // namespace qlr
