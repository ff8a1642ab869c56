// The common base of the engine's post-process effects (type 7001): the
// post-process quality level an effect needs before it draws, and the cache
// of its full-screen quad in the pipeline's ring of dynamic vertex buffers,
// which the screen-pass steps rewrite only when the ring may have
// overwritten it.
#pragma once

#include "world/qlr_postprocesseffect.h"

namespace qlr {

class VertexBuffer;

class QLR_API PostProcessEffectDX9 : public PostProcessEffect {
    QLR_TYPE_INFO(PostProcessEffectDX9, PostProcessEffect, TYPEID_POSTPROCESSEFFECTDX9)
public:
    // Where the effect's four quad vertices were last written.
    struct ScreenQuad {
        int startVertex = -1;      // byte offset / 16
        uint byteOffset = 0;       // in the buffer
        int generation = -1;       // the buffer's generation then
        VertexBuffer* buffer = nullptr;
    };

    explicit PostProcessEffectDX9(int requiredLevel) : m_iRequiredLevel(requiredLevel) {}

    bool IsValid() const override { return true; }

    int GetRequiredLevel() const { return m_iRequiredLevel; }
    // The quality level of the effect's manager reaches the required one (an
    // effect in no manager's set has level 0).
    bool IsLevelReached() const;
    // The level reached and the material of the effect's own class.
    bool CanRender(const Material* material) const { return IsLevelReached() && IsMaterialCompatible(material); }

    ScreenQuad& GetScreenQuad() { return m_Quad; }
    const ScreenQuad& GetScreenQuad() const { return m_Quad; }

protected:
    // The material has a class that answers to `className`.
    static bool HasMaterialClass(const Material* material, const char* className);

private:
    int m_iRequiredLevel;
    ScreenQuad m_Quad;
};

} // namespace qlr
