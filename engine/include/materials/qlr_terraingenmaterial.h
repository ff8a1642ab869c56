// "TerrainMaterial": the material class terrains are drawn with. It
// declares the variables of the terrain's layer materials and finishes
// each of them, makes the special materials the terrain is drawn through
// (the supertexture, debug and five detail materials and
// "terrain/default_material"), loads every terrain shader, and sets the
// constants, textures and states of each terrain mesh the pipeline hands
// it: depth passes with the depth shaders; colour passes first the whole
// tile with the supertexture material, then near blocks with a detail
// material blending up to five layers; light passes additively; the debug
// material lays the terrain's debug overlays over it. It also keeps the
// shaders, declaration and full-target vertex buffer the terrain's shadow
// map is computed with.
//
// It reads the terrain through TerrainDrawSource (the drawn object's
// terrain, as the host answers it) and the descriptor word of each mesh
// (TerrainDetailRenderDesc, the mesh's user record).
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"
#include "materials/qlr_terraindetailrenderdesc.h"
#include "materials/qlr_terraindrawsource.h"

namespace qlr {

class ISuperShader;
class PixelShader;
class VertexShader;

// The constants of one light of the light pass: position and reciprocal
// range (1 for a light without range); spot direction and 1 / (1 - cone
// cosine); colour and the spot bias -cone / (1 - cone); and the three rows
// of a projected texture's matrix.
struct TerrLightParams {
    float position[4];
    float spot[4];
    float color[4];
    float projection[3][4];
};

class QLR_API TerrainGenMaterial : public MaterialClass {
public:
    static constexpr uint TERRAIN_RENDER_MAX_LEVEL = 3;
    static constexpr uint NUM_DETAIL_MATERIALS = 5;
    static constexpr uint NUM_STATS = 13;
    static constexpr uint NO_TILE = 0xFFFFFFFFu;
    static constexpr uint NO_LEVEL = 0xFFFFFFFFu;
    // Material flags: specular, supertexture, and the two every terrain
    // material carries.
    static constexpr uint FLAG_SPECULAR = 0x8000;
    static constexpr uint FLAG_SUPERTEXTURE = 0x20000;
    static constexpr uint FLAGS_TERRAIN = 0x50000;
    // "projection" values.
    static constexpr int PROJECTION_VERTICAL = -12;
    static constexpr int PROJECTION_BASIC = -13;

    explicit TerrainGenMaterial(MaterialSystem* system);
    TerrainGenMaterial(const TerrainGenMaterial& other);
    TerrainGenMaterial& operator=(const TerrainGenMaterial& other);
    ~TerrainGenMaterial() override;

    const char* GetName() const override { return "TerrainMaterial"; }
    bool IsAbstract() const override { return true; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnReloadShaders() override {}
    bool OnChangeSettings(TiXmlElement* settings) override;
    void OnMaterialDelete(Material*) override {}
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* light) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh, void* light) override;
    bool IsCompatible(const MaterialDescription& description) override;
    // Zeroes the statistics.
    void BeginFrame() override;

    // The statistics as one line; the buffer is answered.
    char* GetStatString(char* buffer, size_t size) const;
    float* GetStats() { return m_Stats.floats; }
    uint* GetStatCounters() { return m_Stats.counters; }

    // Height texture, scales and translation of the terrain; the detail
    // fade in the colour passes; the texture constants follow the view's
    // texture detail.
    void SetGlobalTerrainParams(const MaterialHost* host, PassType pass, TerrainDrawSource* terrain);
    // Samplers and constants of the terrain's enabled overlays, and the
    // debug shaders for their number; false without an enabled overlay.
    bool PrepareDebugLayer(TerrainDrawSource* terrain);
    // The shadow map's full-target strip, filled anew after a device reset;
    // null when it cannot be made.
    VertexBuffer* GetTerrainShadowVB();

    VertexShader* GetTerrainShadowVS() const { return m_ShadowVS.Get(); }
    PixelShader* GetTerrainShadowPS() const { return m_ShadowPS.Get(); }
    PixelShader* GetTerrainShadowPSBlur() const { return m_ShadowPSBlur.Get(); }
    // The renderer's vertex declaration handle (0 for none).
    uint GetTerrainShadowVD() const { return m_iShadowVD; }
    uint GetRenderSettingLevel() const { return m_iRenderSettingLevel; }
    // The special materials belong to the material system's registry,
    // which keeps them until it shuts down (after which the class goes too).
    Material* GetSuperTextureMaterial() const { return m_pSuperTextureMaterial; }
    Material* GetDebugMaterial() const { return m_pDebugMaterial; }
    Material* GetDefaultMaterial() const { return m_pDefaultMaterial; }
    // The detail material of that index; null past the five.
    Material* GetDetailMaterial(uint index) const
    {
        return index < NUM_DETAIL_MATERIALS ? m_pDetailMaterials[index] : nullptr;
    }
    // The tile whose textures are set (NO_TILE for none).
    uint GetCurrentTile() const { return m_iCurrentTile; }
    // While set, the light pass draws nothing.
    void SetLightsOff(bool off) { m_bLightsOff = off; }
    bool GetLightsOff() const { return m_bLightsOff; }
    // The vertex declarations of float and of 16-bit positions.
    uint GetDeclaration(bool shortPositions) const { return shortPositions ? m_iShortDecl : m_iFloatDecl; }
    ISuperShader* GetDetailPixelShader() const { return m_DetailPS.Get(); }
    ISuperShader* GetLitDetailPixelShader() const { return m_LitDetailPS.Get(); }

    static uint MV_SPECULAR_POWER, MV_SPECULAR_EXP, MV_SPECULAR_BIAS, MV_SPECULAR_SCALE, MV_TEX_PROJECTION,
        MV_TEX_SCALE_U, MV_TEX_SCALE_V, MV_PARALLAX_SCALE, MV_DIFFUSE_MAP, MV_NORMAL_MAP, MV_ED_SUPERTEXTURE_MAP,
        MV_ED_NORMAL_MAP, MV_ED_NORMAL_WEIGHT, MV_GRASS_MAT, MV_SHADOW_POWER, MV_DEBUG_COLOR, MV_ED_HEIGHT_OFFSET,
        MV_ED_SCALE_ST, MV_ED_SCALE_NT, MV_ED_GEN_SUPERTEXTURE, MV_PARAM1, MV_PARAM2, MV_LAYERS;

    // The specular exponent of a specular power (limited to 0 ... 1):
    // linear through (0, 2), (1/3, 12), (2/3, 50) and (1, 400).
    static float SpecularExponent(float power);

protected:
    // The existing material of that name, else a new one of this class
    // with the layers value, finalised; null (with a line) when the class
    // refuses it. The registry holds the material.
    Material* CreateUniqueMaterial(const char* name, int layers);
    // The detail pixel shaders of every level (all) or of the current one.
    void LoadSettingShaders(bool all);
    void InitTerrainShadow();
    void SetTileTextures(TerrainDrawSource* terrain, uint tile, bool withLayer);
    void SetDetailGlobalParams(TerrainDrawSource* terrain, TerrainDetailRenderDesc desc);
    void SetDetailPassParams(const MaterialHost* host, const TerrainDrawBlock& block, uint layers);
    // One light's constants into params[slot].
    static void SetLightParams(TerrLightParams* params, const MaterialLightParams& light,
                               const MaterialLightExtras& extras, uint slot, bool projected, bool spot);
    // Uploads the constants of `count` lights.
    void SetShaderConstants(const TerrLightParams* params, uint count, bool projected, bool spot);
    // VS c56: the tile's origin in quads.
    void SetTileOrigin(uint tile);

    Material* m_pSuperTextureMaterial = nullptr;
    Material* m_pDebugMaterial = nullptr;
    Material* m_pDetailMaterials[NUM_DETAIL_MATERIALS] = {};
    Material* m_pDefaultMaterial = nullptr;

    SharedRef<PixelShader> m_SuperPS;
    SharedRef<PixelShader> m_ColorPS;
    SharedRef<ISuperShader> m_DepthPS;
    SharedRef<ISuperShader> m_DetailPS;
    SharedRef<ISuperShader> m_DetailDebugPS;
    SharedRef<ISuperShader> m_DebugPS;
    SharedRef<ISuperShader> m_LitDetailPS;
    SharedRef<ISuperShader> m_SimpleLightsPS;
    SharedRef<ISuperShader> m_DebugVS;
    SharedRef<ISuperShader> m_DetailVS;
    SharedRef<ISuperShader> m_LitDetailVS;
    SharedRef<ISuperShader> m_SimpleLightsVS;
    SharedRef<VertexShader> m_SuperVS;
    SharedRef<VertexShader> m_TerrainShadowVS;
    SharedRef<VertexShader> m_DepthVS;

    uint m_iCurrentTile = NO_TILE;
    uint m_iFloatDecl = 0;
    uint m_iShortDecl = 0;
    uint m_iRenderSettingLevel = NO_LEVEL;

    SharedRef<VertexShader> m_ShadowVS;
    SharedRef<PixelShader> m_ShadowPS;
    SharedRef<PixelShader> m_ShadowPSBlur;
    uint m_iShadowVD = 0;
    SharedRef<VertexBuffer> m_ShadowVB;
    uint m_iShadowVBGeneration = 0xFFFFFFFFu;

    // Two times, then the counters the drawing code keeps.
    struct Stats {
        float floats[2];
        uint counters[NUM_STATS - 2];
    } m_Stats = {};
    bool m_bLightsOff = false;

    // What the current draw reads of its terrain (SetModel).
    TerrainDrawSource* m_pTerrain = nullptr;
    TerrainDrawRecord m_Record;
};

// The "terraindetail" text as a level: its decimal integer (leading blanks
// and a sign allowed, what follows ignored; text without a number reads as
// 0), limited to 0 ... 3; a value outside, also one too large for any
// integer type, sets `repaired` so that the limited value is written back.
QLR_API int ParseTerrainDetail(const char* text, bool* repaired);

} // namespace qlr
