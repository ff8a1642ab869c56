// Stand-ins for the sky and ocean subsystem, carrying only what the world
// manager asks of it: sky presets read from the "Weather" file (names only),
// a sky dome renderer that records how presets are applied to it, and an
// ocean renderer. The real subsystem replaces them.
#pragma once
#include <string>
#include <vector>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "materials/qlr_oceanmat.h"
#include "world/qlr_worldrenderers.h"

namespace qlr {

class IndexBuffer;
struct MeshItem;
class Texture;
class VertexBuffer;

enum : uint {
    TYPEID_OCEANRENDERER = 200003,
    TYPEID_SKYDOMERENDERER = 200004,
};

// Stand-in: one sky preset, by name.
struct QLR_API AtmosphereSetting {
    BaseString<CStrTraits> name;
};

// Stand-in: the list of sky presets. The first is the default preset.
class QLR_API SkyPresetManager {
public:
    QLR_MEMORY_OPERATORS
    static constexpr const char* DEFAULT_PRESET = "default weather";
    enum LoadState : int { LOAD_OK = 0, LOAD_FAILED = 1, LOAD_REPORTED = 2 };

    // Reads the presets of a "Weather" file: each "WeatherEffect" with a
    // "Name" replaces the preset of that name or is appended. Without
    // append the list first becomes the default preset alone. False when
    // the document cannot be read (the list is then left as it was).
    bool Load(CStr fileName, bool append);
    void AddDefaultPreset();
    // The index of the preset with that name, compared without case, or -1.
    int FindPresetI(CStr name) const;
    void Clear() { m_Presets.clear(); }

    uint GetNumPresets() const { return static_cast<uint>(m_Presets.size()); }
    const AtmosphereSetting& GetPreset(uint i) const { return m_Presets[i]; }
    const char* GetFileName() const { return m_FileName.cstr(); }
    void ClearFileName() { m_FileName = nullptr; }
    int GetLoadState() const { return m_iLoadState; }
    void SetLoadState(int state) { m_iLoadState = state; }

private:
    std::vector<AtmosphereSetting> m_Presets;
    BaseString<CStrTraits> m_FileName;
    int m_iLoadState = LOAD_OK;
};

// Stand-in: the sky dome renderer; it records each application of presets
// as "presets" (its own re-read) or "preset:<name>:<day>:<blend1>:<blend2>",
// each planet reload as "planets", and each preset set through SetPreset as
// "set:" followed by the preset names and the numbers, ':' between them.
// It keeps the own-planets switch, a planet table and the star observer
// as they were set.
class QLR_API SkyDomeRenderer : public SkyRenderer {
    QLR_TYPE_INFO(SkyDomeRenderer, SkyRenderer, TYPEID_SKYDOMERENDERER)
public:
    static constexpr uint MAX_PLANETS = 8;
    struct Planet {
        float azimuth = 0.0f;   // radians
        float elevation = 0.0f; // radians
    };

    SkyDomeRenderer() = default;
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override {}
    const Vector3& GetSunDirection() const override { return m_SunDirection; }
    void OnPresetsChange() override { calls.push_back("presets"); }
    void OnPresetsChange(float day, float blend1, float blend2, const AtmosphereSetting* preset, bool);
    void ReloadPresetPlanets() { calls.push_back("planets"); }

    // The preset of that name among the world manager's presets; false
    // when there is none.
    bool SetPreset(CStr name, bool immediately);
    void SetPreset(const AtmosphereSetting* preset, float a, float b);
    void SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2, float a, float b, float c, float d);
    void SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2, const AtmosphereSetting* p3, float a,
                   float b, float c, float d, float e, float f, float g);

    // The light and fog the sky hands the world each outermost pass.
    FColor GetFinalAmbientColor() const { return ambient; }
    FColor GetFinalDiffuseColor() const { return diffuse; }
    FColor GetFinalSpecularColor() const { return specular; }
    const Vector3& GetSkyLightDirection() const { return lightDirection; }
    float GetSkyLightIntensity() const { return lightIntensity; }
    FColor GetFogColor() override { return fogColor; }
    FColor GetFogBackColor() const { return fogBackColor; }
    float GetFogLinearScale() const { return fogParams[0]; }
    float GetFogLinearOffset() const { return fogParams[1]; }
    float GetFogValue() const { return fogParams[2]; }
    float GetFogFallOff() const { return fogParams[3]; }
    float GetFogDensity() const { return fogParams[4]; }
    float GetFogBias() const { return fogParams[5]; }
    void SetSunDirection(const Vector3& d) { m_SunDirection = d; }
    FColor ambient{0.2f, 0.2f, 0.2f, 1.0f};
    FColor diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    FColor specular{1.0f, 1.0f, 1.0f, 1.0f};
    Vector3 lightDirection = Vector3(0.0f, 0.0f, 1.0f);
    float lightIntensity = 1.0f;
    FColor fogColor{0.3f, 0.3f, 0.4f, 1.0f};
    FColor fogBackColor{0.3f, 0.3f, 0.4f, 1.0f};
    // Linear scale, linear offset, value, fall-off, density, bias.
    float fogParams[6] = {0.0001f, 0.0f, -1.0f, 0.001f, 0.001f, 0.0f};
    // What the water classes read of the sky: a colour and its scale, the
    // light intensity above, and the lightning light, whose first byte is
    // set while a flash is lit and whose sixth word is the factor the
    // flash multiplies the direct light by.
    struct LightningLight {
        uchar active = 0;
        float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float lightFactor = 1.0f;
    };
    const FColor& GetColor() const { return color; }
    float GetColorScale() const { return colorScale; }
    const LightningLight& GetLightningLight() const { return lightning; }
    FColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float colorScale = 1.0f;
    LightningLight lightning;

    uchar m_bUseOwnPlanets = 0;
    uint m_iNumPlanets = 0;
    Planet m_Planets[MAX_PLANETS];
    float m_ObserverPosition[2] = {0.0f, 0.0f}; // latitude, longitude
    uint m_ObserverTime[7] = {};                // year, month, day, hour, minute, second, and one more word
    std::vector<std::string> calls;

private:
    Vector3 m_SunDirection = Vector3(0.0f, 0.0f, -1.0f);
};

// Stand-in: the wave simulation; its height map is the render target the
// simulation fills (here: what the owner hands it; null without).
class QLR_API TessendorfSimulation {
public:
    QLR_MEMORY_OPERATORS
    Texture* GetHeightMap() const { return m_pHeightMap; }
    void SetHeightMap(Texture* map) { m_pHeightMap = map; }

private:
    Texture* m_pHeightMap = nullptr;
};

// Stand-in: the ocean renderer. Each frame it rebuilds its frame record
// from the view and files the sea's grid (a strip of 2D vertices it is
// handed) with its material; under water it files the underwater quad.
class QLR_API OceanRenderer : public WaterSurfaceRenderer {
    QLR_TYPE_INFO(OceanRenderer, WaterSurfaceRenderer, TYPEID_OCEANRENDERER)
public:
    ~OceanRenderer() override;
    void Render(Pipeline* pipeline, const CameraParams&, const ViewFrustum&, RenderType) override;

    // The sea's material is the renderer's own (SetMaterial).
    TessendorfSimulation* GetSimulation() { return &m_Simulation; }
    // The terrain nearest the view (null: none is near); the stand-in
    // answers the one it was given.
    Terrain* FindClosestTerrain() const { return m_pClosestTerrain; }
    void SetClosestTerrain(Terrain* terrain) { m_pClosestTerrain = terrain; }
    // The grid: an indexed strip of 2D vertices (stride 8); not owned.
    void SetGrid(VertexBuffer* vertices, IndexBuffer* indices, uint vertexCount, uint primitiveCount);
    const OceanFrameRecord& GetFrameRecord() const { return m_Frame; }
    // Rebuilds the frame record from the material system's view.
    void UpdateFrameRecord();
    // Files the underwater quad of `material` unless the near plane lies
    // wholly above the water; answers whether it did.
    bool RenderUnderWaterWorld(Pipeline* pipeline, Material* material);

    // ---- Decals and the underwater view
    // One water decal as the decal shader reads it: two four-float
    // registers.
    struct DecalInstance {
        float registers[2][4];
    };
    static constexpr uint DECAL_STRIDE = 12;
    static constexpr uint DECAL_VERTICES = 6;
    static constexpr uint DECAL_PRIMITIVES = 2;
    // Mesh flags of a decal mesh that may show the real reflection, and of
    // one that may not.
    static constexpr uint DECAL_REAL_REFLECTION = 0x800000;
    static constexpr uint DECAL_ENVIRONMENT = 0x400000;

    // Makes the internal material "__UnderWaterInternal" of the class
    // "OceanMatUnderwater" and finalises it; false, with a level-4 line,
    // when the material system, the class or the material is missing.
    bool InitRenderer();
    Material* GetUnderWaterMaterial() const { return m_pUnderWater; }
    // The buffers the decal meshes draw from and the decals of the frame.
    void SetDecalBuffers(VertexBuffer* vertices, IndexBuffer* indices)
    {
        m_pDecalVertices = vertices;
        m_pDecalIndices = indices;
    }
    void AddDecal(const DecalInstance& decal) { m_Decals.push_back(decal); }
    void ClearDecals() { m_Decals.clear(); }
    // Files the decals as one triangle list of `material` into the ambient
    // set (the decal records as its user data); null when there is nothing
    // to file.
    MeshItem* RenderAllInstances(Pipeline* pipeline, Material* material, bool realReflection);

private:
    TessendorfSimulation m_Simulation;
    OceanFrameRecord m_Frame;
    Terrain* m_pClosestTerrain = nullptr;
    VertexBuffer* m_pGridVertices = nullptr;
    IndexBuffer* m_pGridIndices = nullptr;
    uint m_iGridVertices = 0;
    uint m_iGridPrimitives = 0;
    // The underwater quad: four vertices holding the floats 0, 2, 1, 3.
    VertexBuffer* m_pUnderwaterQuad = nullptr;
    Material* m_pUnderWater = nullptr;
    VertexBuffer* m_pDecalVertices = nullptr;
    IndexBuffer* m_pDecalIndices = nullptr;
    std::vector<DecalInstance> m_Decals;
};

} // namespace qlr
