// "GenericSprite" and "Sprite": camera-facing and oriented sprites. Every
// sprite is the same unit quad, drawn from the class's own vertex and index
// buffers and placed, scaled and turned in the vertex shader from four
// registers per object. The generic class owns the geometry, the pass
// set-up, alpha test with a soft edge, soft fading against scene depth,
// blending, fog and the instanced draws (54 sprites a draw); "Sprite" adds
// a colour texture, optional lighting and its shader picks.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_sharedref.h"

namespace qlr {

class ISuperShader;
class PixelShader;
class Renderer;

class QLR_API MatGenericSprite : public MaterialClass {
public:
    static constexpr uint MAX_INSTANCES = 54;
    // The sprite mode whose quads are projected: it never receives shadows.
    static constexpr int MODE_PROJECTION = 4;
    enum : uint {
        FLAG_ZWRITE = 1u << 17,
        FLAG_ZENABLE = 1u << 18,
        FLAG_ALPHATEST = 1u << 19,
        FLAG_INSTANCED = 1u << 21,
    };
    // The description flags a sprite mesh may not carry.
    static constexpr uint INCOMPATIBLE = 0x7C;

    explicit MatGenericSprite(MaterialSystem* system);

    const char* GetName() const override { return "GenericSprite"; }
    bool IsAbstract() const override { return true; }
    bool HasType(CStr type) const override;
    int CompareMaterials(const Material* a, const Material* b) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;
    void SetModel(const MaterialHost* host, PassType pass, DrawnObject* context) override;
    void RenderPass(const MaterialHost* host, PassType pass, Material* material, IMesh* mesh,
                    void* passData) override;
    void BeginInstanced(const MaterialHost* host, PassType pass, DrawnObject* context, Material* material,
                        IMesh* mesh, void* passData) override;
    void RenderInstances(const MaterialHost* host, PassType pass, IMesh* mesh, DrawnObject** contexts,
                         uint count) override;
    bool IsCompatible(uint) const override { return false; }
    bool IsCompatible(const MaterialDescription& description) override;
    uint GetMaxInstances() override { return MAX_INSTANCES; }

    // Makes the instance-index buffer anew and writes its 54 entries.
    void CreateInstanceBuffer();
    // Makes and fills the quad's vertex and index buffers where missing.
    void CreateBuffers();
    // The soft fade against the depth texture: binds it to sampler 1 and
    // writes PS c11 unless "softdistance" is 0; answers whether the soft
    // shaders are wanted (a positive distance).
    bool SetSoft(const MaterialHost* host, const Material* material);
    // The generic pass set-up; false only without a renderer or material.
    // A soft alpha-test edge wider than 255 is taken as 255.
    bool BeginGenericPass(const MaterialHost* host, Material* material);

    // The four registers of one object (world rows scaled by the sprite's
    // size, then its direction), as SetModel sends them from VS c32.
    static void ObjectRows(const MaterialHost* host, const DrawnObject* context, float out[4][4]);
    // PS c12 of a soft alpha test: alphatest and alphasofttest both above 0
    // and the edge at most 255 wide.
    static void SoftAlphaRow(int alphaTest, int alphaSoftTest, float out[4]);

    int GetAlphaReference() const { return m_iAlphaRef; }
    bool DirtiesAfterDraw() const { return m_bDirtyAfterDraw; }
    uint GetDeclaration() const { return m_iDeclaration; }
    VertexBuffer* GetQuadVertices() const { return m_pQuadVB; }
    IndexBuffer* GetQuadIndices() const { return m_pQuadIB; }
    VertexBuffer* GetInstanceIndices() const { return m_pInstanceVB; }
    PixelShader* GetColorPS() const { return m_pColorPS; }
    ISuperShader* GetVertexShaders() const { return m_pVS; }
    ISuperShader* GetPixelShaders() const { return m_pPS; }

    static uint MV_SPRITE_MODE, MV_COLOR, MV_EMISSIVE, MV_ALPHA_BIAS, MV_ALPHA_TEST, MV_ALPHA_SOFTTEST, MV_BLEND_MODE,
        MV_ZENABLE, MV_ZWRITE, MV_SOFT_DIST, MV_SOFT_BIAS;

    // "spritemode": none, up, ground, user, projection.
    static const ParmEnum* const* SpriteModes();
    // "blendmode": "none" (0, no blending), then the five blend words.
    static const ParmEnum* const* BlendModes();

protected:
    // Asks for a super shader, replacing and releasing what `slot` held,
    // and compiles all its permutations.
    void RequestShader(SharedRef<ISuperShader>& slot, const char* name, bool vertex, const char* const* options,
                       const char* const* defines);
    // All three buffers exist and the alpha reference lets the material draw.
    bool CanDraw() const;

    int m_iAlphaRef = 0;
    uint m_iDeclaration = 0;
    SharedRef<VertexBuffer> m_pInstanceVB;
    SharedRef<VertexBuffer> m_pQuadVB;
    SharedRef<IndexBuffer> m_pQuadIB;
    SharedRef<PixelShader> m_pColorPS;
    SharedRef<ISuperShader> m_pVS;
    SharedRef<ISuperShader> m_pPS;
    bool m_bDirtyAfterDraw = true;

private:
    void BindQuad(Renderer* r) const;
};

class QLR_API MatSprite : public MatGenericSprite {
public:
    explicit MatSprite(MaterialSystem* system);

    const char* GetName() const override { return "Sprite"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(const MaterialHost* host, PassType pass) override;
    uint BeginPass(const MaterialHost* host, PassType pass, Material* material, void* passData) override;

    static uint MV_DIFFUSE_MAP, MV_LIGHT;
};

} // namespace qlr
