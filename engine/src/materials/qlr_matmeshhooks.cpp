// The world's answers about mesh items and the pipeline to the decal,
// volumetric-light and occluder classes, and their value clamp.
#include "materials/qlr_matmeshhooks.h"

#include <cmath>
#include <cstdlib>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"

namespace qlr {

namespace {

MaterialMeshHooks s_MeshHooks;
MaterialWaterHooks s_WaterHooks;

// The i-th blank-separated number of a text, or `fallback`.
float NumberAt(const char* text, uint i, float fallback)
{
    if (!text)
        return fallback;
    const char* p = text;
    for (uint k = 0;; ++k) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p)
            return fallback;
        if (k == i)
            return v;
        p = end;
    }
}

float Repaired(float v, float def, const char* range)
{
    if (v != v)
        return def;
    return NumberAt(range, v > 0 ? 1 : 0, def);
}

} // namespace

void SetMaterialMeshHooks(const MaterialMeshHooks& hooks)
{
    s_MeshHooks = hooks;
}

const MaterialMeshHooks& GetMaterialMeshHooks()
{
    return s_MeshHooks;
}

void SetMaterialWaterHooks(const MaterialWaterHooks& hooks)
{
    s_WaterHooks = hooks;
}

const MaterialWaterHooks& GetMaterialWaterHooks()
{
    return s_WaterHooks;
}

uint GetMeshItemFlags(const IMesh* mesh)
{
    return mesh && s_MeshHooks.meshFlags ? s_MeshHooks.meshFlags(mesh) : 0;
}

void* GetMeshItemUserData(const IMesh* mesh)
{
    return mesh && s_MeshHooks.userData ? s_MeshHooks.userData(mesh) : nullptr;
}

bool ClampNonFiniteValues(const MaterialClass* cls, Material* material)
{
    bool changed = false;
    for (uint i = 0; i < cls->GetNumVariables(); ++i) {
        MaterialVar* slot = material->GetVariable(i);
        const MaterialVarDef* def = cls->GetVariableDef(i);
        if (!slot || slot->ref || !def || def->IsArray())
            continue; // unset, or bound to a script variable
        const DataVarType type = def->Type();
        if (type == DVT_FLOAT) {
            auto* s = static_cast<MaterialVarScalar*>(slot);
            if (!std::isfinite(s->value)) {
                s->value = Repaired(s->value, NumberAt(def->m_Default, 0, 0.0f), def->m_EditorParams);
                changed = true;
            }
        } else if (type == DVT_COLOR) {
            float* v = &static_cast<MaterialVarColor*>(slot)->value.r;
            for (uint k = 0; k < 4; ++k)
                if (!std::isfinite(v[k])) {
                    v[k] = Repaired(v[k], NumberAt(def->m_Default, k, 0.0f), nullptr);
                    changed = true;
                }
        }
    }
    return changed;
}

void LogClampedMaterial(const Material* material)
{
    LogSeamF(4, "Material '%s' has values out of their range; using limits",
             material && material->GetName() ? material->GetName() : "");
}

} // namespace qlr

namespace qlr {

namespace {
MaterialOceanHooks s_OceanHooks;
} // namespace

void SetMaterialOceanHooks(const MaterialOceanHooks& hooks)
{
    s_OceanHooks = hooks;
}

const MaterialOceanHooks& GetMaterialOceanHooks()
{
    return s_OceanHooks;
}

} // namespace qlr
