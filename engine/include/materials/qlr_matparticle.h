// The particle classes: the particle system files one mesh record per
// batch whose vertex buffer holds one record per particle, and these
// classes expand each record on the GPU. "Particle" holds the variables and
// what every kind shares (tiles of the texture atlas, the fade near the
// camera, lighting, fog and soft edges against the scene depth) and draws
// nothing itself; "ParticleSprite" draws one instanced camera-facing quad
// per particle, "ParticleStreak" an instanced strip of three quads, and
// "ParticlePoint" hardware point sprites. Particles never write depth and
// draw only in the two ambient passes.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class IndexBuffer;
class ISuperShader;
class PixelShader;
class Renderer;
class VertexBuffer;

class QLR_API MatParticle : public MaterialClass {
public:
    enum Shader : uint { SS_VS, SS_PS, NUM_SHADERS };
    enum : uint {
        FLAG_ZWRITE = 1u << 17,
        FLAG_ZENABLE = 1u << 18,
        FLAG_ALPHATEST = 1u << 19,
        FLAG_INSTANCED = 1u << 21,
    };
    // Camera-blend distances beyond this many units are taken as this
    // many: past it a float no longer tells d from d + 1, and the fade's
    // span would vanish.
    static constexpr float MAX_CAMERA_BLEND = 1000000.0f;

    explicit MatParticle(MaterialSystem* system);

    const char* GetName() const override { return "Particle"; }
    bool IsAbstract() const override { return true; }
    bool HasType(CStr type) const override;
    int CompareMaterials(const Material* a, const Material* b) const override;
    int OnInit(TiXmlElement* settings) override;
    bool TouchTextures(Material* material) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void RenderPass(const MaterialHost*, PassType, Material*, IMesh*, void*) override {}
    bool IsCompatible(uint flags) const override { return (flags & 0x70u) != 0; }
    bool IsCompatible(const MaterialDescription&) override { return false; }
    void GetTilesCount(const Material* material, uint& u, uint& v) override;

    uint GetDeclaration() const { return m_iDeclaration; }
    PixelShader* GetColorPS() const { return m_pColorPS; }
    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which].Get() : nullptr; }

    // VS c38 for the tile counts (counts below 1 count as 1).
    static void TileRow(int tileU, int tileV, float out[4]);
    // VS c41 for the near plane and the camera blends: the fade runs from
    // 0 at blend0 beyond the near plane to 1 at blend1, over at least one
    // unit; then 1 - lightscale and 256.
    static void CameraFadeRow(float nearPlane, float blend0, float blend1, float lightScale, float out[4]);
    // The order of the blend words when materials are sorted.
    static int BlendPriority(uint word);
    // "colormodulate", "additive_alphamodulate", "alphablend": the first
    // three of the shared blend words.
    static const ParmEnum* const* BlendModes();

    static uint MV_DIFFUSE_MAP, MV_COLOR, MV_AMBIENT, MV_EMISSIVE, MV_NORMAL_MAP, MV_HEIGHT_MAP, MV_ALPHA_TEST,
        MV_BLEND_MODE, MV_ZENABLE, MV_TILE_U, MV_TILE_V, MV_SOFTNESS, MV_DEPTH_SCALE, MV_CAMERA_BLEND0,
        MV_CAMERA_BLEND1, MV_LIGHT_SCALE, MV_NORMAL_LIGHT_SCALE, MV_CENTERX, MV_CENTERY, MV_SCALEX, MV_SCALEY;

protected:
    // Gets "ps_color" (all kinds) and requests the kind's two families.
    void InitShaders(const char* const* vsOptions, const char* const* vsDefines, const char* const* psOptions,
                     const char* const* psDefines);
    // The kind's vertex declaration (replacing the earlier one).
    void SetDeclaration(uint handle) { m_iDeclaration = handle; }
    // The ambient shader choices every kind shares.
    struct AmbientOptions {
        int shadow, soft, nrm, modulate;
    };
    AmbientOptions GetAmbientOptions(const MaterialHost* host, const Material* material) const;
    // The batch's emitter: vertex sampler 0 and VS c40.
    void SetEmitter(Renderer* r, const MaterialHost* host, const IMesh* mesh) const;
    // The instance count a batch record carries, limited to the records its
    // buffer holds from the instance stream offset.
    static uint InstanceCount(const IMesh* mesh);

    uint m_iDeclaration = 0;
    SharedRef<PixelShader> m_pColorPS;
    SharedRef<ISuperShader> m_Shaders[NUM_SHADERS];
};

class QLR_API MatParticleSprite : public MatParticle {
public:
    static constexpr uint QUAD_VERTICES = 4, QUAD_INDICES = 6;

    explicit MatParticleSprite(MaterialSystem* system) : MatParticle(system) {}

    const char* GetName() const override { return "ParticleSprite"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    using MatParticle::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    VertexBuffer* GetQuadVB() const { return m_pQuadVB; }
    IndexBuffer* GetQuadIB() const { return m_pQuadIB; }

protected:
    // Makes a write-only corner buffer of `count` corners (corner i holds
    // the two shorts i, i) and an index buffer of the indices.
    void MakeCorners(uint count, const ushort* indices, uint numIndices, SharedRef<VertexBuffer>& vb,
                     SharedRef<IndexBuffer>& ib) const;
    // Draws the batch's instances over the corner buffers.
    void DrawInstanced(const MaterialHost* host, PassType pass, const IMesh* mesh, VertexBuffer* corners,
                       IndexBuffer* indices, uint numCorners, uint numIndices);

    SharedRef<VertexBuffer> m_pQuadVB;
    SharedRef<IndexBuffer> m_pQuadIB;
};

class QLR_API MatParticleStreak : public MatParticleSprite {
public:
    static constexpr uint STRIP_VERTICES = 8, STRIP_INDICES = 18;

    explicit MatParticleStreak(MaterialSystem* system) : MatParticleSprite(system) {}

    const char* GetName() const override { return "ParticleStreak"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    using MatParticle::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    VertexBuffer* GetStripVB() const { return m_pStripVB; }
    IndexBuffer* GetStripIB() const { return m_pStripIB; }

private:
    SharedRef<VertexBuffer> m_pStripVB;
    SharedRef<IndexBuffer> m_pStripIB;
};

class QLR_API MatParticlePoint : public MatParticle {
public:
    static constexpr float MAX_POINT_SIZE = 1024.0f;

    explicit MatParticlePoint(MaterialSystem* system) : MatParticle(system) {}

    const char* GetName() const override { return "ParticlePoint"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    using MatParticle::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;
};

} // namespace qlr
