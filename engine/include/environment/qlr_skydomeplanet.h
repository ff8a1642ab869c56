// A body drawn on the sky dome as a camera-facing textured quad: the sun,
// the moon and the further bodies a preset lists. It holds its place on
// the sky (azimuth, zenith angle, distance), its apparent size, its
// material and its intensities, and writes the record its material draws
// from. The sky dome renderer owns the planets (the sun is its first);
// all planets share one quad, which lives while a planet does.
#pragma once
#include "environment/qlr_skydomeplanetparams.h"
#include "world/qlr_skycurves.h"

namespace qlr {

class CameraParams;
class Material;
class Pipeline;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class SkyDomeRenderer;
class TiXmlElement;
class VertexBuffer;

class QLR_API SkyDomePlanet {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint QUAD_STRIDE = 20;
    static constexpr int SORT_KEY = 0x48000000;

    virtual ~SkyDomePlanet();
    // Copies every field and takes its own references to the material and
    // the shared quad.
    SkyDomePlanet(const SkyDomePlanet& other);
    // Takes only the other planet's place and angular size.
    SkyDomePlanet& operator=(const SkyDomePlanet& other);

    virtual void RenderPlanet(Pipeline* pipeline, const CameraParams& camera, int sortKey);
    virtual void Serialize(SerializeInputAdapter*) {}
    virtual void Serialize(SerializeOutputAdapter*) {}
    // Reads "Azimuth", "Zenith" and "Radius" (degrees); missing attributes
    // leave their fields.
    virtual bool LoadXML(const TiXmlElement* element);
    virtual float GetIntensity() const { return 1.0f; }
    virtual float GetAmbientIntensity() const { return GetIntensity() * m_fDARatio; }
    virtual float GetDirectIntensity() const { return GetIntensity() * (1.0f - m_fDARatio); }

    void SetPosition(float azimuth, float zenith, float distance);
    // References and loads the new material, then unloads and releases the
    // old one.
    void SetMaterial(Material* material);
    // The direct/ambient ratio from the renderer's turbidity.
    void ComputeDARatio();
    // Places the quad for the distance (the camera's far plane) and mode.
    void UpdateGeometry(float distance, bool planetMode);

    Material* GetMaterial() const { return m_pMaterial; }
    const Vector3& GetDirection() const { return m_Direction; }
    const Matrix34& GetModelMatrix() const { return m_Model; }
    SkyDomePlanetParams& GetParams() { return m_Params; }
    const SkyDomePlanetParams& GetParams() const { return m_Params; }
    const Vector3& GetAbsoluteTrans() const { return m_Params.worldPosition; }
    SkyDomeRenderer* GetRenderer() const { return m_pRenderer; }
    void SetRenderer(SkyDomeRenderer* renderer) { m_pRenderer = renderer; }
    void SetOpacity(float opacity) { m_Params.opacity = opacity; }
    void SetGlowOpacity(float opacity) { m_Params.glowOpacity = opacity; }
    void SetStaticParams(float angleSize) { m_Params.angleSize = angleSize; }
    void SetAmbientColor(const Vector3& color);
    void SetIntensityParams(float multiplier, float second)
    {
        m_fIntensityMul = multiplier;
        m_fIntensitySecond = second;
    }
    float GetDARatio() const { return m_fDARatio; }
    float GetEdgeSize(float d) const;
    float GetDistance(float d) const;

    // The quad all planets share, or null while no planet lives.
    static VertexBuffer* GetSharedQuad();
    static uint GetLivePlanets();

protected:
    friend class SkyDomeRenderer;
    SkyDomePlanet(float distance, SkyDomeRenderer* renderer, Material* material);
    void Init(float distance);

    Material* m_pMaterial = nullptr;
    mutable SkyUniformCurve m_IntensityCurve;
    float m_fDARatio = 0.0f;
    float m_fIntensity = 0.0f;
    float m_fIntensityMul = 1.0f;
    float m_fIntensitySecond = 0.0f;
    Vector3 m_Direction = Vector3(0.0f, 0.0f, 1.0f);
    float m_fEdge = 0.0f;
    float m_fDistanceFactor = 1.0f;
    Matrix34 m_Model = Matrix34(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    SkyDomeRenderer* m_pRenderer = nullptr;
    SkyDomePlanetParams m_Params;

private:
    static void AddQuadReference();
    static void ReleaseQuadReference();
};

} // namespace qlr
