// What the lit surface classes read of the drawn object and of a light
// beyond what every class needs: the object's per-instance constants and
// flags, its crossfade weight and bone matrices, the colours of its ambient
// light record, a light's projected texture and shadow set, and whether
// normal maps are on. The world (and the script context for the normal-map
// switch) install these; every entry may be null, and the answer is then
// "none" (identity object, no bones, black light, normal maps on).
#pragma once
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class ModelContext;
class Pipeline;
class Texture;
struct IMesh;

// The three colours of an object's ambient light record.
struct MaterialAmbientParams {
    FColor diffuse = {0, 0, 0, 0};
    FColor ambient = {0, 0, 0, 0};
    FColor specular = {0, 0, 0, 0};
};

// What a light pass needs of its light besides its parameters.
struct MaterialLightExtras {
    Texture* projected = nullptr; // the light's projected texture, or null
    float projection[3][4] = {};  // the light's projection (three rows)
    bool shadowed = false;        // the shadow set of the light's slot is not empty
};

// Object flag bits the surface classes read.
enum : uint {
    MOF_SHADOWRECEIVER = 0x1,
    MOF_CROSSFADE1 = 0x2,
    MOF_CROSSFADE2 = 0x4,
};

struct MaterialObjectHooks {
    // The object's 16 per-instance floats: its world matrix as three rows
    // of four, then its instance information.
    void (*constants)(const ModelContext* context, float out[16]) = nullptr;
    uint (*flags)(const ModelContext* context) = nullptr;
    float (*crossfade)(const ModelContext* context) = nullptr;
    // The bone matrices of a mesh of the object (three rows of four floats
    // each), `count` of them, or null when the pipeline's pool does not
    // hold them all.
    const float* (*bones)(const Pipeline* pipeline, const ModelContext* context, const IMesh* mesh, uint count) =
        nullptr;
    bool (*ambient)(const Pipeline* pipeline, const ModelContext* context, MaterialAmbientParams* out) = nullptr;
    bool (*lightExtras)(const Pipeline* pipeline, const void* light, MaterialLightExtras* out) = nullptr;
    // The script switch "r_normal": false draws with flat normal textures.
    bool (*normalMaps)() = nullptr;
};
QLR_API void SetMaterialObjectHooks(const MaterialObjectHooks& hooks);
QLR_API const MaterialObjectHooks& GetMaterialObjectHooks();
// The normal-map switch alone (the script context owns it).
QLR_API void SetMaterialNormalMapSwitch(bool (*normalMaps)());

} // namespace qlr
