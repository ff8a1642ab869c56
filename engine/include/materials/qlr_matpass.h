// What the surface classes read of the pipeline's world while they draw:
// its fog, the shadow textures of the pass, the ambient light of an object
// and the light of a light pass. The world installs these; every entry may
// be null (the answer is then "none": no fog, no texture, no light).
#pragma once
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class ModelContext;
class Pipeline;
class Texture;

// The world fog as the shaders take it.
struct MaterialFogParams {
    Vector4 color;    // fog colour, w its bias (alpha)
    Vector4 back;     // back colour, w unused
    Vector4 lerp;     // linear scale, offset, fall-off, 0
    Vector4 mainDir;  // main direction
};

// A light handed to a pass.
struct MaterialLightParams {
    uint type = 0; // 1 ambient, 2 point, 3 spot, 4 directional
    Vector3 position = Vector3(0, 0, 0);
    float radius = 0.0f;
    Vector3 direction = Vector3(0, 0, 0);
    float cone = 0.0f; // cosine of the cone angle
    FColor diffuse = {0, 0, 0, 0};
    FColor specular = {0, 0, 0, 0};
};

enum MaterialPassTexture : uint {
    MPT_SHADOWMAP = 0,
    MPT_SHADOWROT = 1,
    MPT_OMNISHADOWMAP = 2,
    MPT_OMNISHADOWROT = 3,
};

struct MaterialPassHooks {
    // False when the pipeline has no world.
    bool (*fog)(const Pipeline* pipeline, MaterialFogParams* out) = nullptr;
    // The height fog at that height.
    float (*heightFog)(const Pipeline* pipeline, float height) = nullptr;
    Texture* (*passTexture)(const Pipeline* pipeline, MaterialPassTexture which) = nullptr;
    // The direction of the object's ambient-light record.
    Vector3 (*ambientDirection)(const Pipeline* pipeline, const ModelContext* context) = nullptr;
    // The light a light or omni-shadow pass hands over; false for none.
    bool (*light)(const void* passData, MaterialLightParams* out) = nullptr;
};
QLR_API void SetMaterialPassHooks(const MaterialPassHooks& hooks);
QLR_API const MaterialPassHooks& GetMaterialPassHooks();

} // namespace qlr
