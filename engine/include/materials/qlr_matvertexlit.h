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
// held) and compiles every permutation of it. A key without a name leaves
// its slot empty.
QLR_API void RequestSuperShaders(MaterialSystem* system, SharedRef<ISuperShader>* shaders, const SuperShaderKey* keys,
                                 uint count);

// The last float of an object's four registers in an instanced draw, given
// what the object's instance information holds there.
using InstanceLastFloat = float (*)(const MaterialHost* host, const DrawnObject* context, float w, const void* user);

// Draws `count` objects of one mesh with the instanced shaders in chunks of
// at most MatGeneric::MAX_INSTANCES: for each chunk the objects' world rows
// and instance information (zeros instead when `withInfo` is false; its
// last float from `last` when given) go to VS c32 on (four registers per
// object) in one upload, stream 0 takes the chunk size as its indexed-data
// frequency and one indexed draw follows. Instancing needs indices: a mesh
// without them draws object by object. Both stream frequencies return to 1
// at the end.
QLR_API void DrawInstanceChunks(MaterialSystem* system, const MaterialHost* host, IMesh* mesh,
                                DrawnObject** contexts, uint count, bool withInfo, InstanceLastFloat last = nullptr,
                                const void* user = nullptr);
// Binds a mesh's vertices to stream 0, the instance buffer to stream 1 and
// the mesh's indices, ready for DrawInstanceChunks. Instancing needs
// indices: for a mesh without them stream 1 keeps frequency 1 and the
// objects are drawn one by one.
QLR_API void BindInstanceStreams(Renderer* renderer, const IMesh* mesh, VertexBuffer* instances);
// One draw of a mesh as a single instance through the instance stream (a
// mesh without indices draws plainly: instancing needs indices).
QLR_API void DrawSingleInstance(MaterialSystem* system, VertexBuffer* instances, IMesh* mesh);
// One draw of a mesh from the streams and indices already bound (indexed
// when it has indices).
QLR_API void DrawPlainMesh(Renderer* renderer, const IMesh* mesh);
// The normal texture of a lit-surface material for this draw: its normal
// map while normal maps are on ("r_normal"), else the flat identity map
// (the compressed one with an "asmap" when `dxtForAsmap`).
QLR_API Texture* LitNormalTexture(const MaterialSystem* system, const Material* material, const MaterialHost* host,
                                  bool dxtForAsmap = true);
// PS c2-c6 of the ambient passes of a lit-surface material: colour and
// ambient times the object's ambient light, emissive, and the specular
// terms (zeros without speculars). Non-finite products are sent as 0.
QLR_API void LitAmbientRows(const Material* material, const MaterialHost* host, const DrawnObject* context,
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
    MatVertexLitPerpixDX9(const MatVertexLitPerpixDX9&) = delete;
    MatVertexLitPerpixDX9& operator=(const MatVertexLitPerpixDX9&) = delete;

    const char* GetName() const override { return "GenericVertexlit"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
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
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which].Get() : nullptr; }

    // What a light pass sent for its light: the LTYPE option (0 point, 1
    // spot, 2 directional), a projected texture (CLUP) and a filled shadow
    // set.
    struct LightOptions {
        int type = 0;
        bool projected = false;
        bool shadowed = false;
    };

protected:
    // Requests the class's shader set (replacing and releasing an earlier
    // one) and compiles every permutation.
    void RequestShaders(const SuperShaderKey (&keys)[NUM_SHADERS]);
    // The generic set-up, then (with a renderer) the layouts (skinned or
    // not) and the shader set. Answers 4 when the generic set-up fails.
    int InitLit(TiXmlElement* settings, const SuperShaderKey (&keys)[NUM_SHADERS], bool skinned);
    // A light pass's material and light constants: PS c5/c6 (zeros without
    // speculars), VS c11/c12, PS c2 = colour x light, for a spot PS c11 and
    // c12, for a projected texture sampler 4 and PS c13-c15.
    LightOptions SendLightConstants(const MaterialHost* host, const Material* material, const void* passData);
    // PS c7 = reflectiontint x the reflection (1 when it is taken from the
    // normal map's alpha), PS c10 = the fresnel when above 0. Answers
    // whether it is.
    bool SendEnvironmentConstants(const Material* material);
    // An unset "diffusemap" becomes the white texture.
    void GiveWhiteDiffuse(Material* material) const;

    SharedRef<ISuperShader> m_Shaders[NUM_SHADERS];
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
    MatVertexLitPerpix2DDX9(const MatVertexLitPerpix2DDX9&) = delete;
    MatVertexLitPerpix2DDX9& operator=(const MatVertexLitPerpix2DDX9&) = delete;

    const char* GetName() const override { return "Generic2D"; }
    bool IsAbstract() const override { return false; }
    bool HasType(CStr type) const override;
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
    using MatGeneric::IsCompatible;
    bool IsCompatible(const MaterialDescription& description) override;

    ISuperShader* GetShader(uint which) const { return which < NUM_SHADERS ? m_Shaders[which].Get() : nullptr; }

private:
    SharedRef<ISuperShader> m_Shaders[NUM_SHADERS];
};

} // namespace qlr
