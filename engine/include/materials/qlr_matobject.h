// What the vertex-lit surface classes read of the object being drawn and of
// the light of a light pass beyond what the pass hooks give: the object's
// world matrix, instance information and flags, the colours of its ambient
// light and the projected texture and shadow state of a light. The world
// installs these; every entry may be null (identity matrix, zeros, no
// texture). The script context hands over its switch for normal maps.
#pragma once
#include "math/qlr_vector.h"
#include "qlr_api.h"

namespace qlr {

class ModelContext;
class Pipeline;
class Texture;
class Variable;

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

// Object flag: the object receives the sun's shadow.
constexpr uint MATERIAL_OBJECT_SHADOWRECEIVER = 0x1;

struct MaterialObjectHooks {
    // The object's world matrix as three rows.
    void (*worldRows)(const ModelContext* context, float out[3][4]) = nullptr;
    Vector4 (*instanceInfo)(const ModelContext* context) = nullptr;
    uint (*flags)(const ModelContext* context) = nullptr;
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
// and zeros without hooks or object).
QLR_API void GetMaterialObjectRows(const ModelContext* context, float out[4][4]);

} // namespace qlr
