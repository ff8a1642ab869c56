// The sky dome renderer's lens flares: once a frame and camera it measures
// how much of the sun is visible (an occlusion query of the world), fades
// the flares toward that with the material's lenstimeup and lenstimedown,
// and submits the god-ray element and one element per textured flare with
// the lens flare material ("SkyDomeLensFlare").
#pragma once
#include "common/qlr_containers.h"
#include "environment/qlr_matlensflare.h"

namespace qlr {

class CameraParams;
class Material;
class OcclusionQuery;
class Pipeline;
class SkyDomePlanet;
class SkyDomeRenderer;
class VertexBuffer;

class QLR_API SkyDomeLensFlares {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint NUM_CAMERAS = 32;
    static constexpr uint NUM_ELEMENTS = 12;

    SkyDomeLensFlares(SkyDomeRenderer* renderer, Material* material);
    SkyDomeLensFlares(const SkyDomeLensFlares&) = delete;
    SkyDomeLensFlares& operator=(const SkyDomeLensFlares&) = delete;
    ~SkyDomeLensFlares();

    // References and loads a new material, unloading and releasing the held
    // one; nothing for none.
    void SetMaterial(Material* material);
    // The frame's elements for the pipeline's camera; nothing without a sun.
    void Render(Pipeline* pipeline, const CameraParams& camera, const SkyDomePlanet* sun);
    // Unloads and releases the material.
    void Release();

    // The flare strength after moving the camera's visibility one step
    // toward the square root of the visible fraction of the sun disc; the
    // expected pixel count -1 keeps the visibility.
    float UpdateVisibility(float step, uint camera, float expectedPixels, float zenith, float radius,
                           const Pipeline* pipeline);
    // The sun's disc on screen: the expected pixel count and the probe size.
    static void GetSunScreenSize(const SkyDomePlanet* sun, float farPlane, float viewportWidth,
                                 float viewportHeight, float* pixels, float* probe);

    Material* GetMaterial() const { return m_pMaterial; }
    VertexBuffer* GetQuad() const { return m_pQuad; }
    // The sun's occlusion query while it lives: the world destroys its
    // queries when it is cleaned up, and a query made later may take the
    // memory; the next frame then makes a new one.
    OcclusionQuery* GetQuery() const;
    float GetVisibility(uint camera) const { return camera < NUM_CAMERAS ? m_Visibility[camera] : 0.0f; }
    const LensFlareElement& GetElement(uint i) const { return m_Elements[i]; }
    uint GetElementCount() const { return m_Elements.Count(); }

private:
    void CreateQuad();
    void AddElement(Pipeline* pipeline, uint element);

    Material* m_pMaterial = nullptr;
    VertexBuffer* m_pQuad = nullptr;
    SkyDomeRenderer* m_pRenderer = nullptr;
    OcclusionQuery* m_pQuery = nullptr;
    uint m_iQuerySerial = 0;
    float m_Visibility[NUM_CAMERAS] = {};
    Array<LensFlareElement> m_Elements;
};

} // namespace qlr
