// The drawing side the lit surface classes share on top of "Generic": the
// ten super shaders of a lit class, the per-pass sampler filters, the
// textures a surface material binds per pass, the material and light
// constants of the ambient and light passes, the per-object constants, the
// one-instance draw and the instanced draw in chunks of at most 54 objects.
#pragma once
#include "materials/qlr_materialclass.h"
#include "materials/qlr_matgeneric.h"
#include "materials/qlr_matobject.h"
#include "materials/qlr_matpass.h"

namespace qlr {

class ISuperShader;
class Renderer;
class Texture;

// The shader set of a lit class, in this order.
struct QLR_API LitShaderSet {
    enum : uint {
        AMBIENT_VS,
        LIGHT_VS,
        DEPTH_VS,
        SHADOW_VS,
        SHADOW_PS,
        DEPTHWRITE_PS,
        AMBIENT_PS,
        LIGHT_PS,
        ENV_PS,
        ENV_VS,
        COUNT
    };
    ISuperShader* shaders[COUNT] = {};
    // The ambient pixel shader has the OVERLAY option (its fourth).
    bool ambientOverlay = true;

    LitShaderSet() = default;
    LitShaderSet(const LitShaderSet&) = delete;
    LitShaderSet& operator=(const LitShaderSet&) = delete;
    ~LitShaderSet() { Release(); }

    // Fetches one shader from the material system into its slot (an earlier
    // one is released) and compiles every permutation of it.
    void Build(MaterialSystem* system, uint slot, const char* name, const char* const* options,
               const char* const* defines);
    void Release();
    ISuperShader* operator[](uint slot) const { return slot < COUNT ? shaders[slot] : nullptr; }
};

// A mesh's material uses two texture-coordinate sets (bit 8 of the clone's
// mesh format).
QLR_API bool HasSecondUVSet(const Material* material);

// The normal texture of a surface: the normal map while normal maps are
// on, else the system's flat one (the compressed form for an "asmap"
// material when `dxtForAsmap`).
QLR_API Texture* SurfaceNormalTexture(const MaterialSystem* system, const Material* material, bool dxtForAsmap,
                                      const Pipeline* pipeline);

// Binds the texture of a material variable to a sampler with the
// variable's address mode.
QLR_API void BindMaterialTexture(Renderer* renderer, uint sampler, const Material* material, uint index,
                                 const Pipeline* pipeline, const void* passTexture = nullptr);

// The lit classes' part of OnSet after the generic one: stream 1 unbound,
// then the sampler filters of the pass.
QLR_API void LitOnSet(MaterialSystem* system, PassType pass);

// Ambient material constants PS c2-c6 (and c7 when `c7` is given) staged
// from register 2 and uploaded as one block.
QLR_API void SendAmbientSurfaceConstants(const MatGeneric* cls, const Pipeline* pipeline, const Material* material,
                                         const float* c7 = nullptr);

// A light pass's material and light constants: PS c5 and c6 (zeros without
// specular), VS c11/c12 through the generic helper, PS c2, for a spot PS
// c11 and c12, for a projected texture sampler 4 and PS c13-c15. Answers
// LTYPE (0 point, 1 spot, 2 directional) and whether the light projects a
// texture and has a shadow set.
struct LitLightOptions {
    int type = 0;
    bool projected = false;
    bool shadowed = false;
};
QLR_API LitLightOptions SendLightSurfaceConstants(const MatGeneric* cls, const Pipeline* pipeline,
                                                  const Material* material, const void* light);

// PS c7 = reflectiontint x k (k = the reflection, or 1 for one taken from
// the normal map's alpha); PS c10 = the fresnel four times when above 0.
// Answers whether fresnel is above 0.
QLR_API bool SendEnvironmentSurfaceConstants(Renderer* renderer, const Material* material);

// The lit classes' per-material pass set-up after the generic step (the
// vertex-lit form, which the skinned classes share). Answers 1.
QLR_API uint LitBeginPass(MatGeneric* cls, const LitShaderSet& set, Pipeline* pipeline, PassType pass,
                          Material* material, void* passData);

// VS c32-c34 = the object's world matrix rows, VS c35 = its instance
// information when `instanceInfo`.
QLR_API void SendObjectConstants(Renderer* renderer, const ModelContext* context, bool instanceInfo);

// Stream 0 = the mesh's vertices at its offset and stride, the indices.
QLR_API void BindMeshStreams(Renderer* renderer, const IMesh* mesh);
// Draws the mesh once, indexed when it has indices.
QLR_API void DrawMesh(Renderer* renderer, const IMesh* mesh);
// One object drawn as one instance of the instanced shaders: the mesh's
// streams, stream 1 = the instance indices, both frequencies set for one
// instance, the draw, then both frequencies back to 1.
QLR_API void DrawSingleInstance(MaterialSystem* system, const MatGeneric* cls, const IMesh* mesh);
// The streams of an instanced batch: the mesh's, and stream 1 = the
// instance indices at instance frequency 1.
QLR_API void BindInstancedStreams(Renderer* renderer, const MatGeneric* cls, const IMesh* mesh);

// The last float of an object's block, given its instance information w.
using InstanceLastFloat = float (*)(const ModelContext* context, float w, const void* user);
// Draws the objects in chunks of at most MAX_INSTANCES: each chunk's 16
// floats per object from VS c32 in one upload, stream 0 at indexed-data
// frequency x the chunk's size, one indexed draw. Both frequencies go back
// to 1 afterwards.
QLR_API void DrawInstanceChunks(MaterialSystem* system, const IMesh* mesh, ModelContext** contexts, uint count,
                                InstanceLastFloat last = nullptr, const void* user = nullptr);

} // namespace qlr
