// A material a visual object's skin names, as the skin holds it: reference
// counted, loaded while a shown instance uses the skin, and telling which
// instance flags (VObjectInstanceFlags, resources/qlr_vobject.h) it asks
// for. The material system's materials (materials/qlr_material.h) are the
// one implementation.
#pragma once
#include "common/qlr_refcount.h"

namespace qlr {

class QLR_API SkinMaterial : public RefCountObject {
public:
    // Both answer the material's new load count.
    virtual int Load() = 0;
    virtual int Unload() = 0;
    // The instance flags an instance showing the material takes.
    virtual uint GetInstanceFlags() const = 0;
};

} // namespace qlr
