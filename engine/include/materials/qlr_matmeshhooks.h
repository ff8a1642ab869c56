// What the decal, volumetric-light, occluder, refraction, sprite, water and
// particle classes read of the mesh items and the pipeline beyond the pass
// and object hooks: a mesh item's flags word and user record, the
// pipeline's depth texture, its distance, render type, camera matrix and
// target size, and the world records the items carry (a world decal's
// fade, an occluder's box and placement, a particle batch's emitter). The
// world installs these; every entry may be null (the answer is then
// "none": no flags, no record, no texture, a distance of 0). Also the clamp
// the special classes apply to material values that are not finite numbers.
#pragma once
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class Material;
class MaterialClass;
class ModelContext;
class Pipeline;
class Texture;
struct IMesh;

// What the water pool reads of the sky dome: the light intensity it keeps
// and, while a lightning flash is lit, the flash's light factor.
struct MaterialSkyLight {
    float intensity = 1.0f;
    bool flash = false;
    float flashFactor = 1.0f;
};

// What the water pool reads of the terrain it lies on: the height texture,
// the vertices on a side as a float, and the terrain's box.
struct MaterialTerrainInfo {
    Texture* heightTexture = nullptr;
    float width = 0.0f;
    AAB box = AAB(0, 0, 0, 0, 0, 0);
};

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
    // The width and height of the pipeline's target; false when unknown.
    bool (*targetSize)(const Pipeline* pipeline, float* width, float* height) = nullptr;

    // The water pool: the pipeline's frame counter, its world's elapsed
    // time (seconds), the world's wind power and direction, the sky dome's
    // light (false when the world's sky is no sky dome), the direction of
    // the frame's sun record and a terrain's height texture, width and box
    // (false for no terrain).
    uint (*frameCount)(const Pipeline* pipeline) = nullptr;
    double (*elapsedTime)(const Pipeline* pipeline) = nullptr;
    bool (*wind)(const Pipeline* pipeline, float* power, Vector3* direction) = nullptr;
    bool (*skyLight)(const Pipeline* pipeline, MaterialSkyLight* out) = nullptr;
    bool (*sunDirection)(const Pipeline* pipeline, Vector3* out) = nullptr;
    bool (*terrain)(const void* terrain, MaterialTerrainInfo* out) = nullptr;
    // The width and height of the sprite an object shows; false when the
    // object is no sprite (the sprite classes then draw the unit quad).
    bool (*spriteSize)(const ModelContext* context, Vector2* out) = nullptr;
    // A particle batch's emitter definition: the parameter texture it
    // names in the current particle system's table (null when there is
    // none) and its three shader values.
    bool (*particleEmitter)(const void* record, Texture** parameters, float values[3]) = nullptr;
    // The camera matrix of the pipeline's frame.
    bool (*cameraMatrix)(const Pipeline* pipeline, Matrix43* out) = nullptr;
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
    // The sun's lighting record of the pipeline's frame.
    bool (*sun)(const Pipeline* pipeline, MaterialSun* out) = nullptr;
    // The sky dome's colour times its scale; false without a sky dome.
    bool (*skyDomeColor)(const Pipeline* pipeline, FColor* out) = nullptr;
    bool (*worldBox)(const Pipeline* pipeline, AAB* out) = nullptr;
    // The pipeline's "reflections" level and its reflection target.
    uint (*reflections)(const Pipeline* pipeline) = nullptr;
    Texture* (*reflectionTarget)(const Pipeline* pipeline) = nullptr;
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

namespace qlr {

class Terrain;

// What the ocean classes read of the pipeline and its world each draw.
struct MaterialOceanWorld {
    // The pipeline's target size, its "reflections" level, reflection
    // render target and 32x32 noise texture.
    uint targetWidth = 0;
    uint targetHeight = 0;
    uint reflections = 0;
    Texture* reflectionTarget = nullptr;
    Texture* noise = nullptr;
    // The sun of the pipeline's lighting record.
    Vector3 sunDirection = Vector3(0.0f, 0.0f, -1.0f);
    FColor sunDiffuse = {0, 0, 0, 0};
    FColor sunSpecular = {0, 0, 0, 0};
    FColor sunAmbient = {0, 0, 0, 0};
    // The world's accumulated update time (seconds), and the running time
    // of its water surface renderer when it has one.
    double updateTime = 0.0;
    bool hasWaterSurface = false;
    double waterTickCount = 0.0;
    AAB worldBox = AAB(0, 0, 0, 0, 0, 0);
    // Near and far distance of the world's current camera.
    float cameraNear = 1.0f;
    float cameraFar = 1000.0f;
    // The sky dome, when the world's sky is one: a colour and its scale,
    // a light intensity, and the lightning flash with its light factor.
    bool hasSkyDome = false;
    FColor skyColor = {0, 0, 0, 0};
    float skyColorScale = 1.0f;
    float skyLightIntensity = 1.0f;
    bool lightning = false;
    float lightningFactor = 1.0f;
};

// A terrain near the sea as the ocean reads it.
struct MaterialOceanTerrain {
    Texture* heightTexture = nullptr;
    AAB box = AAB(0, 0, 0, 0, 0, 0);
    uint width = 0;  // vertices along x
    uint height = 0; // vertices along y
    float translationZ = 0.0f;
};

struct MaterialOceanHooks {
    // False without a pipeline or a world.
    bool (*world)(const Pipeline* pipeline, MaterialOceanWorld* out) = nullptr;
    // False when the terrain has no height texture to offer.
    bool (*terrain)(const Terrain* terrain, MaterialOceanTerrain* out) = nullptr;
};
QLR_API void SetMaterialOceanHooks(const MaterialOceanHooks& hooks);
QLR_API const MaterialOceanHooks& GetMaterialOceanHooks();

} // namespace qlr
