// The vertex-lit surface classes: "GenericVertexlit" draws static and
// instanced geometry with per-pixel lighting in every pass, always through
// the instanced shaders (a single object is one instance); "Tree" is the
// same with the tree variants of the vertex shaders; "Generic2D" is the
// light form for flat geometry: no tangent frame, no shadows, no light or
// environment passes, one draw per object.
#pragma once
#include "materials/qlr_matgeneric.h"

namespace qlr {

class ISuperShader;
class Renderer;
class VertexShader;
enum ProfileType : uint;

// One super shader a class asks the material system for: its source, its
// profile, its options and its fixed defines (both null-terminated).
struct SuperShaderKey {
    const char* name;
    ProfileType profile;
    const char* const* options;
    const char* const* defines;
};

// Requests each shader of `keys` (replacing and releasing what `shaders`
// held) and compiles every permutation of it.
QLR_API void RequestSuperShaders(MaterialSystem* system, ISuperShader** shaders, const SuperShaderKey* keys,
                                 uint count);
// Releases the shaders and clears their slots.
QLR_API void ReleaseSuperShaders(ISuperShader** shaders, uint count);

// Draws `count` objects of one mesh with the instanced shaders in chunks of
// at most MatGeneric::MAX_INSTANCES: for each chunk the objects' world rows
// and instance information (zeros instead when `withInfo` is false) go to
// VS c32 on (four registers per object) in one upload, stream 0 takes the
// chunk size as its indexed-data frequency and one indexed draw follows.
// Both stream frequencies return to 1 at the end.
QLR_API void DrawInstanceChunks(MaterialSystem* system, IMesh* mesh, ModelContext** contexts, uint count,
                                bool withInfo);
// One draw of a mesh as a single instance through the instance stream.
QLR_API void DrawSingleInstance(MaterialSystem* system, VertexBuffer* instances, IMesh* mesh);
// The normal texture of a lit-surface material for this draw: its normal
// map while normal maps are on ("r_normal"), else the flat identity map
// (the compressed one with an "asmap").
QLR_API Texture* LitNormalTexture(const MaterialSystem* system, const Material* material, const Pipeline* pipeline);
// PS c2-c6 of the ambient passes of a lit-surface material: colour and
// ambient times the object's ambient light, emissive, and the specular
// terms (zeros without speculars). Non-finite products are sent as 0.
QLR_API void LitAmbientRows(const Material* material, const Pipeline* pipeline, const ModelContext* context,
                            float out[5][4]);

class QLR_API MatVertexLitPerpixDX9 : public MatGeneric {
public:
    enum Shader : uint {
        SS_AMBIENT_VS,
        SS_LIGHT_VS,
        SS_DEPTH_VS,
        SS_SHADOW_VS,
        SS_SHADOW_PS,
        SS_DEPTHWRITE_PS,
        SS_AMBIENT_PS,
        SS_LIGHT_PS,
        SS_ENV_PS,
        SS_ENV_VS,
        NUM_SHADERS
    };
    // Bit of the mesh format word: the mesh has a second UV set.
    static constexpr uint FORMAT_TC2 = 1u << 8;

    explicit MatVertexLitPerpixDX9(MaterialSystem* system);
    ~MatVertexLitPerpixDX9() override;
    MatVertexLitPerpixDX9(const MatVertexLitPerpixDX9&) = delete;
    MatVertexLitPerpixDX9& operator=(const MatVertexLitPerpixDX9&) = delete;

    const char* GetName() const override { return "GenericVertexlit"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(Pipeline* pipeline, PassType pass) override;
    void BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData) override;
    void SetModel(Pipeline* pipeline, PassType pass, ModelContext* context) override;
    void RenderPass(Pipeline* pipeline, PassType pass, Material* material, IMesh* mesh, void* passData) override;
    void BeginInstanced(Pipeline* pipeline, PassType pass, ModelContext* context, Material* material, IMesh* mesh,
                        void* passData) override;
    void RenderInstances(Pipeline* pipeline, PassType pass, IMesh* mesh, ModelContext** contexts,
                         uint count) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which] : nullptr; }

protected:
    // Requests the class's shader set (replacing and releasing an earlier
    // one) and compiles every permutation.
    void RequestShaders(const SuperShaderKey (&keys)[NUM_SHADERS]);
    // Binds the texture of a material variable to a sampler with the
    // variable's address mode.
    void BindMap(uint sampler, const Material* material, uint index, const Pipeline* pipeline) const;

    ISuperShader* m_Shaders[NUM_SHADERS] = {};

private:
    void ReleaseShaders();
};

class QLR_API MatTreeDX9 : public MatVertexLitPerpixDX9 {
public:
    explicit MatTreeDX9(MaterialSystem* system) : MatVertexLitPerpixDX9(system) {}

    const char* GetName() const override { return "Tree"; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    bool IsCompatible(const MaterialDescription& description) override;
};

class QLR_API MatVertexLitPerpix2DDX9 : public MatGeneric {
public:
    enum Shader : uint { SS_AMBIENT_VS, SS_DEPTH_VS, SS_DEPTHWRITE_PS, SS_AMBIENT_PS, NUM_SHADERS };

    explicit MatVertexLitPerpix2DDX9(MaterialSystem* system);
    ~MatVertexLitPerpix2DDX9() override;
    MatVertexLitPerpix2DDX9(const MatVertexLitPerpix2DDX9&) = delete;
    MatVertexLitPerpix2DDX9& operator=(const MatVertexLitPerpix2DDX9&) = delete;

    const char* GetName() const override { return "Generic2D"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
    int OnInit(TiXmlElement* settings) override;
    void OnMaterialFinalize(Material* material) override;
    void OnSet(Pipeline* pipeline, PassType pass) override;
    void BeginPass(Pipeline* pipeline, PassType pass, Material* material, void* passData) override;
    void SetModel(Pipeline* pipeline, PassType pass, ModelContext* context) override;
    void RenderPass(Pipeline* pipeline, PassType pass, Material* material, IMesh* mesh, void* passData) override;
    void BeginInstanced(Pipeline* pipeline, PassType pass, ModelContext* context, Material* material, IMesh* mesh,
                        void* passData) override;
    void RenderInstances(Pipeline* pipeline, PassType pass, IMesh* mesh, ModelContext** contexts,
                         uint count) override;
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which] : nullptr; }

private:
    void ReleaseShaders();

    ISuperShader* m_Shaders[NUM_SHADERS] = {};
};

} // namespace qlr
