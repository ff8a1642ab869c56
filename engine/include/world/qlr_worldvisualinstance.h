// What the world asks of an instance of a visual object beyond
// VObjectInstance: the render-target texture a widget gives the instance's
// screen. Instances that show one implement it beside VObjectInstance (mesh
// model instances); the world finds it through Of, and an instance without
// it shows no texture.
#pragma once
#include "common/qlr_memoryallocator.h"

namespace qlr {

class VObjectInstance;
class Texture;
class RTTextureSource;

class QLR_API WorldVisualInstance {
public:
    // The face of an instance, or null for an instance without one.
    static WorldVisualInstance* Of(VObjectInstance* instance);

    virtual Texture* GetRTTexture() { return nullptr; }
    virtual void SetRTTexture(RTTextureSource*) {}

protected:
    WorldVisualInstance() = default;
    WorldVisualInstance(const WorldVisualInstance&) = default;
    WorldVisualInstance& operator=(const WorldVisualInstance&) = default;
    ~WorldVisualInstance() = default;
};

} // namespace qlr
