// "OceanMat": the open sea, drawn as one projected grid. The ocean renderer
// keeps a fixed grid of 2D vertices; the vertex shader casts a ray from the
// camera through each of them, meets the water plane and displaces the
// point by the wave simulation's height map. Each material of the class is
// one look of the sea: wave spectrum, normal and foam layers, colours of
// deep and shallow water, reflection, refraction, caustics, the coast
// against the terrain and the light under water. Two quality levels of
// shaders, chosen by "oceandetail" of the "render" settings.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialterrain.h"
#include "materials/qlr_sharedref.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

class ISuperShader;
class PixelShader;

// The ocean renderer's record of one frame: the user data of the sea's
// grid mesh and of the underwater quad.
struct OceanRenderData {
    const MaterialTerrain* closestTerrain = nullptr; // null when no terrain is near
    Texture* heightMapVS = nullptr;    // the simulation's wave height map
    Texture* heightMapPS = nullptr;    // the same texture
    Material* material = nullptr;      // the ocean material
    Matrix44 inverseCamera;
    Matrix44 camera; // the view's inverse without translation, at the eye height
    Matrix44 inverseProjection;
    float forward[3] = {0.0f, 0.0f, 0.0f};
};

class QLR_API OceanMat : public MaterialClass {
public:
    static constexpr int OCEAN_RENDER_MAX_LEVEL = 1;
    static const Vector3 NDCoordsFar[4];
    static const Vector3 NDCoordsNear[4];

    // What the projected grid is worked out from.
    struct GridInput {
        Vector4 eye = Vector4(0, 0, 0, 1);
        Matrix44 view;
        Matrix44 projection;
        float aspect = 1.0f;
        float farPlane = 1000.0f;
        float depthRange = 1000.0f;
        bool stereo = false;
        float minDistHeight = 1.0f;
        float maxDistHeight = 1000.0f;
    };
    // The camera, the projector and the grid's registers of one draw.
    struct GridFrame {
        Matrix44 camera, inverseCamera;       // C and its inverse
        Matrix44 projector, inverseProjector; // C' and its inverse
        Matrix44 inverseProjection;           // PI
        bool rebuilt = false;                 // C' differs from C
        Vector4 rays[4];                      // corner rays (c75-c78)
        float margin = 0.0f;                  // the displacement margin
        float topProjector = -1.0f;           // y_p
        float topCamera = -1.0f;              // y_c
        bool visible = false;
        float c92[4][4];  // PI transposed
        float c96[4][4];  // C transposed
        float c100[4];    // the far plane
        float c101[4];    // the grid turned with the roll
        float c102[4];    // extent, margin and the horizon line
        float c104[4];    // the wave-height fade with distance
    };

    explicit OceanMat(MaterialSystem* system);

    const char* GetName() const override { return "OceanMat"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnReloadShaders() override {}
    bool OnChangeSettings(TiXmlElement* settings) override;
    void OnMaterialLoaded(Material*) override {}
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost*, PassType, Material*, void*) override { return 1; }
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override
    {
        MaterialClass::SetModel(host, pass, context);
    }
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void* data) override;
    bool IsCompatible(const MaterialDescription& description) override;

    // BeginPass draws in one pass.
    static uint GetNumPasses() { return 1; }

    // For each point: transformed as a point by b, then as a vector by a,
    // scaled; w = 0.
    static void UnprojectPoints(const Matrix44& a, const Matrix44& b, const Vector3 in[4], Vector4 out[4],
                                float scale);
    // The highest screen y at which the plane z = 0 meets the frustum of
    // camera b (view a, projection p, inverse projection pi); -1 when it
    // does not.
    static float WaterPlaneTopEdge(const Matrix44& a, const Matrix44& b, const Matrix44& p, const Matrix44& pi);
    static GridFrame ComputeGrid(const GridInput& in);

    void EnableDebugCoastShaders(bool enable) { m_bDebugCoast = enable; }
    uint GetRenderSettingLevel() const { return m_iRenderSettingLevel; }
    ISuperShader* GetVertexSuperShader() const { return m_pVS; }
    ISuperShader* GetPixelSuperShader() const { return m_pPS; }
    PixelShader* GetDepthDebugShader() const { return m_pDepthPS; }
    Texture* GetOceanCubeTexture() const { return m_pCubeTexture; }
    uint GetDeclaration() const { return m_iDeclaration; }

    static uint MV_DETAIL_TEX, MV_STAT_NORMAL_MAP, MV_DETAIL_TEX_RES, MV_ROTATE, MV_SMALL_NORMAL, MV_LARGE_NORMAL,
        MV_STAT_NORMAL, MV_SUN_NORMALMUL, MV_SUN_GLOBNORMAL, MV_SHININESSR, MV_SUN_INFLUENCE, MV_REFLECTION_TINT,
        MV_REFLECTION_AMMOUNT, MV_REALREFLECTION_AMMOUNT, MV_OCEAN_CAUSTIC_MAP, MV_OCEAN_CAUSTIC, MV_OCEAN_WET,
        MV_FRESNEL, MV_TERRAIN_DISOLVE, MV_DEPTH_COLOR_COAST, MV_DEPTH_COLOR_DEEP, MV_DEEP_TEXTURE,
        MV_DEEP_NOISE_RATIO, MV_DEEP_NOISE_SCALE, MV_REFRACT_OFFSET, MV_REFRACT_SCALE, MV_TERRAIN_BLEND,
        MV_HEIGHT_MAXDEPTH, MV_LOCAL_LIGHT, MV_LOCAL_LIGHT_FFT, MV_GLOBAL_LIGHT, MV_CHROMATIC, MV_FOAM_TEXTURE,
        MV_FOAM_SCALE, MV_FOAM_NORMOFFS, MV_FOAM_SHARPNESS, MV_FOAM_BLEND, MV_FOAM_TEXSCALE, MV_FOAM_COASTPOWER,
        MV_FOAM_SPEED, MV_FFT_FOAM_DISSOLVE, MV_FFT_FOAM_POWER, MV_FFT_CFOAM_DISSOLVE, MV_COLOR_FOAM,
        MV_COLOR_FOAMCOAST, MV_SHADOW_POWER, MV_OCEAN_AMPLITUDE, MV_OCEAN_GRAVITY, MV_OCEAN_PERPWAVES01,
        MV_OCEAN_PERPWAVESPOWER01, MV_OCEAN_PATCHSIZE, MV_OCEAN_SMALLWAVELENGTH, MV_OCEAN_WIND, MV_OCEAN_WINDANGLE,
        MV_OCEAN_TIMEMUL, MV_OCEAN_GAUSS_SIGMA, MV_OCEAN_GAUSS_INSTANCE, MV_OCEAN_CHOPPY_SCALE, MV_USER_HEIGHTMAP,
        MV_OCEAN_USER_HEIGHT, MV_SMALL_BUMP_SPEED, MV_OCEAN_HEIGHT_SCALE, MV_OCEAN_HEIGHT_OFFS,
        MV_OCEAN_WAVEUV_SCALE, MV_GRID_MIN_DIST_HEIGHT, MV_GRID_MAX_DIST_HEIGHT, MV_UW_DEPTH_COLOR_METER,
        MV_UW_DEPTH_COLOR_LUM, MV_SMALL_WAVE_TEMP, MV_LAST_TIME_TEMP, MV_ENVIRONMENT_MAP;

private:
    void LoadSettingShaders(bool all);
    void CreateCubeTexture();

    SharedRef<ISuperShader> m_pVS;
    SharedRef<ISuperShader> m_pPS;
    SharedRef<PixelShader> m_pDepthPS;
    bool m_bDebugCoast = false;
    uint m_iDeclaration = 0;
    SharedRef<Texture> m_pCubeTexture;
    uint m_iRenderSettingLevel = 0xFFFFFFFFu;
};

// The "oceandetail" text as a level, read as its leading decimal integer
// (text without one reads as 0). A number outside 0..1, also one too large
// for any integer type, is level 1 and `repaired` asks to write "1" back.
QLR_API int ParseOceanDetail(const char* text, bool* repaired);
// The level of the "oceandetail" value of the settings' "render" element,
// which the water classes share: the element is made when missing, a
// missing value is written as "1", and a value out of range is level 1
// and written back as "1". Without settings the level is 1.
QLR_API int ReadOceanDetailLevel(TiXmlElement* settings);

} // namespace qlr
