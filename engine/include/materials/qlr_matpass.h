// What the surface classes read of the pipeline's world while they draw:
// its fog, the shadow textures of the pass and the ambient light of an
// object. The world installs these; every entry may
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
};
QLR_API void SetMaterialPassHooks(const MaterialPassHooks& hooks);
QLR_API const MaterialPassHooks& GetMaterialPassHooks();

} // namespace qlr
