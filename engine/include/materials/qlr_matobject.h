// What the lit surface classes read of the object being drawn and of the
// light of a light pass beyond what the pass hooks give: the object's world
// matrix, instance information, flags and crossfade weight, the bone
// matrices of one of its meshes, the colours of its ambient light and the
// projected texture and shadow state of a light. The world installs these;
// every entry may be null (identity matrix, zeros, no bones, black light,
// no texture). The script context hands over its switch for normal maps.
#pragma once
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class ModelContext;
class Pipeline;
class Texture;
class Variable;
struct IMesh;

// The colours of an object's ambient-light record.
struct MaterialAmbientColors {
    FColor diffuse = {0, 0, 0, 0};
    FColor ambient = {0, 0, 0, 0};
    FColor specular = {0, 0, 0, 0};
};

// What a light pass needs of its light beyond its parameters.
struct MaterialLightExtras {
    Texture* projected = nullptr; // the light's projected texture, or null
    float projection[3][4] = {};  // its projection (three rows)
    bool shadowed = false;        // the light's shadow set is not empty
};

// Object flags the surface classes read: the object receives the sun's
// shadow; it crossfades between levels of detail (either direction).
constexpr uint MATERIAL_OBJECT_SHADOWRECEIVER = 0x1;
constexpr uint MATERIAL_OBJECT_CROSSFADE1 = 0x2;
constexpr uint MATERIAL_OBJECT_CROSSFADE2 = 0x4;

struct MaterialObjectHooks {
    // The object's world matrix as three rows.
    void (*worldRows)(const ModelContext* context, float out[3][4]) = nullptr;
    Vector4 (*instanceInfo)(const ModelContext* context) = nullptr;
    uint (*flags)(const ModelContext* context) = nullptr;
    float (*crossfade)(const ModelContext* context) = nullptr;
    // The bone matrices of a mesh of the object (three rows of four floats
    // each), `count` of them, or null when the pipeline's pool does not
    // hold them all.
    const float* (*bones)(const Pipeline* pipeline, const ModelContext* context, const IMesh* mesh,
                          uint count) = nullptr;
    bool (*ambientColors)(const Pipeline* pipeline, const ModelContext* context,
                          MaterialAmbientColors* out) = nullptr;
    bool (*lightExtras)(const Pipeline* pipeline, const void* passData, MaterialLightExtras* out) = nullptr;
};
QLR_API void SetMaterialObjectHooks(const MaterialObjectHooks& hooks);
QLR_API const MaterialObjectHooks& GetMaterialObjectHooks();

// The script's integer "r_normal": 0 draws identity normal maps in place of
// the materials' own. Null (the default) keeps normal maps on.
QLR_API void SetNormalMapsSwitch(const Variable* variable);
QLR_API const Variable* GetNormalMapsSwitch();
QLR_API bool NormalMapsEnabled();

// The three world rows and the instance information of an object (identity
// and zeros without hooks or object; values that are no finite number are
// sent as 0).
QLR_API void GetMaterialObjectRows(const ModelContext* context, float out[4][4]);

} // namespace qlr
