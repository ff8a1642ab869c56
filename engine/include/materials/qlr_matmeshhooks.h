// What the decal, volumetric-light and occluder classes read of the mesh
// items and the pipeline beyond the pass and object hooks: a mesh item's
// flags word and user record, the pipeline's depth texture, its distance
// and render type, and the world records the items carry (a world decal's
// fade, an occluder's box and placement). The world installs these; every
// entry may be null (the answer is then "none": no flags, no record, no
// texture, a distance of 0). Also the clamp the special classes apply to
// material values that are not finite numbers.
#pragma once
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class Material;
class MaterialClass;
class Pipeline;
class Texture;
struct IMesh;

struct MaterialMeshHooks {
    // The flags word and user record of the mesh item behind the record.
    uint (*meshFlags)(const IMesh* mesh) = nullptr;
    void* (*userData)(const IMesh* mesh) = nullptr;
    // The depth-texture distance of the pipeline (of the engine's pipeline
    // for a null one); false when there is none.
    bool (*depthTextureDistance)(const Pipeline* pipeline, uint* out) = nullptr;
    // The pipeline's depth texture, or null.
    Texture* (*depthTexture)(const Pipeline* pipeline) = nullptr;
    // The render type of the pipeline's frame (0 without one).
    uint (*renderType)(const Pipeline* pipeline) = nullptr;
    // A world decal's fade parameter and its own remaining life time.
    bool (*decalFade)(const void* decal, float* fade, float* lifeTime) = nullptr;
    // A world occluder's box (in its own frame) and placement.
    bool (*occluder)(const void* record, AAB* box, Matrix43* placement) = nullptr;
};
QLR_API void SetMaterialMeshHooks(const MaterialMeshHooks& hooks);
QLR_API const MaterialMeshHooks& GetMaterialMeshHooks();

// The answers of the hooks, with the "none" answers without them.
QLR_API uint GetMeshItemFlags(const IMesh* mesh);
QLR_API void* GetMeshItemUserData(const IMesh* mesh);

// What the water classes read of the pipeline's world, its sea and its
// sky. The world installs these; every entry may be null (the answer is
// then "none": no sea, no sun, no sky dome, no reflection, time 0).
struct MaterialSea {
    bool hasWater = false; // the world has a water surface renderer
    bool isOcean = false;  // and it is an ocean renderer
    double tickCount = 0.0;            // the water surface's running time
    Material* oceanMaterial = nullptr; // the ocean's material
    Texture* heightMap = nullptr;      // its wave simulation's height map
};
struct MaterialSun {
    Vector3 direction = Vector3(0, 0, -1);
    FColor diffuse = {0, 0, 0, 0};
    FColor ambient = {0, 0, 0, 0};
    float intensity = 0.0f;
};
struct MaterialWaterHooks {
    // False when the pipeline has no world.
    bool (*sea)(const Pipeline* pipeline, MaterialSea* out) = nullptr;
    // The sum of the world's time steps (each capped at 0.1 s).
    double (*updateTime)(const Pipeline* pipeline) = nullptr;
    // The sun's lighting record of the pipeline's frame.
    bool (*sun)(const Pipeline* pipeline, MaterialSun* out) = nullptr;
    // The sky dome's colour times its scale; false without a sky dome.
    bool (*skyDomeColor)(const Pipeline* pipeline, FColor* out) = nullptr;
    bool (*worldBox)(const Pipeline* pipeline, AAB* out) = nullptr;
    // The pipeline's "reflections" level and its reflection target.
    uint (*reflections)(const Pipeline* pipeline) = nullptr;
    Texture* (*reflectionTarget)(const Pipeline* pipeline) = nullptr;
    // The pipeline's target width and height; false without a pipeline.
    bool (*targetSize)(const Pipeline* pipeline, float* width, float* height) = nullptr;
};
QLR_API void SetMaterialWaterHooks(const MaterialWaterHooks& hooks);
QLR_API const MaterialWaterHooks& GetMaterialWaterHooks();

// The render type of a wireframe view.
constexpr uint MATERIAL_RENDERTYPE_WIREFRAME = 101;

// Replaces the float and colour values of the material's own (not
// script-bound) variables that are no finite numbers: a NaN by the
// declared default, an infinity by the end of the declared range on its
// side (the default without a range). Answers whether anything changed.
QLR_API bool ClampNonFiniteValues(const MaterialClass* cls, Material* material);
// The one level-4 line of a finalisation that had to clamp values of the
// material (non-finite ones, or ranges that give non-finite constants).
QLR_API void LogClampedMaterial(const Material* material);

} // namespace qlr
