// The sheets of the sky dome between the colour dome and the viewer (night
// sky, static clouds, dynamic clouds). A layer knows the dome geometry and
// its renderer, picks its range of the geometry by its texture-coordinate
// kind, advances with the sky's time steps (milliseconds), fills a block of
// per-draw values and submits one item a frame with the sky material.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class Pipeline;
class SkyDomeGeometry;
class SkyDomeRenderer;
struct MeshItem;

struct SkyDomeLayerParams {
    float opacity = 1.0f;
};

// Which range of the dome geometry a layer draws.
enum SKY_TEXCOORD : uint {
    SKY_TEXCOORD_SPHERE = 0, // the textured sphere
    SKY_TEXCOORD_PLANAR = 1, // the sphere with plane-projected coordinates
    SKY_TEXCOORD_DOME = 2,   // as planar; the dynamic clouds take the half sphere
};

class QLR_API SkyDomeLayer {
public:
    QLR_MEMORY_OPERATORS
    // A layer at or below this opacity is not drawn.
    static constexpr float MIN_OPACITY = 0.005f;

    SkyDomeLayer(const SkyDomeGeometry* geometry, SkyDomeRenderer* renderer, SKY_TEXCOORD kind);
    SkyDomeLayer(const SkyDomeLayer&) = default;
    // Takes only the other layer's parameters.
    SkyDomeLayer& operator=(const SkyDomeLayer& other)
    {
        m_Params = other.m_Params;
        return *this;
    }
    virtual ~SkyDomeLayer() = default;

    void SetParameters(const SkyDomeLayerParams* params)
    {
        if (params)
            m_Params = *params;
    }
    SkyDomeLayerParams& GetParameters() { return m_Params; }
    const SkyDomeLayerParams& GetParameters() const { return m_Params; }
    // opacity += (to's opacity - opacity) * t.
    void InterpolateLinear(float t, const SkyDomeLayer& to);
    bool IsVisible() const { return m_Params.opacity > MIN_OPACITY; }

    // Sphere mode off draws only the upper half of a full-sphere range.
    void SetSphereMode(bool on) { m_bSphereMode = on; }
    bool GetSphereMode() const { return m_bSphereMode; }
    void SetZTranslation(float z) { m_fZTranslation = z; }
    float GetZTranslation() const { return m_fZTranslation; }
    SKY_TEXCOORD GetGeometryType() const { return m_Kind; }
    float GetVisibility() const { return m_fVisibility; }
    float GetTime() const { return m_fTime; }
    SkyDomeRenderer* GetRenderer() const { return m_pRenderer; }

    // Submits the layer's item with the sort value given.
    virtual void Render(Pipeline*, int) {}
    // Adds the step (milliseconds) to the layer's time.
    virtual void Update(float step) { m_fTime += step; }

protected:
    // Fills the layer's value block for the pipeline's pass.
    virtual void SetShaderParams(Pipeline*) {}
    // The night-sky and static-cloud item: a triangle list over the range
    // of the layer's kind (halved without sphere mode) with the value block
    // and the sky item kind; nothing when the sky material has no texture
    // for the variable named, or the layer is not visible.
    void RenderRange(Pipeline* pipeline, int sortValue, const char* textureVariable, uint kindFlag, void* block);
    // Begins an item of the renderer's sky material, or null.
    MeshItem* BeginItem(Pipeline* pipeline, int sortValue) const;

    const SkyDomeGeometry* m_pGeometry;
    bool m_bSphereMode = true;
    SKY_TEXCOORD m_Kind;
    SkyDomeRenderer* m_pRenderer;
    float m_fVisibility = 0.0f;
    float m_fTime = 0.0f;
    float m_fZTranslation = 0.0f;
    SkyDomeLayerParams m_Params;
};

} // namespace qlr
