// An instance of a sprite as the sprite materials place its quad: its size
// (width, height) and its direction. The particle subsystem's sprite
// instance implements it; until that subsystem exists the resource manager
// makes the stand-in's.
#pragma once

#include "math/qlr_vector.h"
#include "resources/qlr_vobject.h"

namespace qlr {

class QLR_API VSpriteInstance : public VObjectInstance {
    QLR_TYPE_INFO(VSpriteInstance, VObjectInstance, TYPEID_VSPRITEINSTANCE)
public:
    VSpriteInstance() = default;
    VSpriteInstance(VObject* object, VObjectOwner* owner) : VObjectInstance(object, owner) {}

    virtual const Vector2& GetSize() const = 0;
    virtual void SetSize(const Vector2& size) = 0;
    virtual const Vector3& GetDirection() const = 0;
    virtual void SetDirection(const Vector3& direction) = 0;
};

} // namespace qlr
