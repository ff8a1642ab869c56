// Vertex deforms: the source vertices copied into the drawn buffer, then
// moved along their normals by the material's deform functions.
#include "materials/qlr_vertexdeform.h"

#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

namespace {

enum : int {
    DEFORM_SCALE = 1, // "vcmod scale": along the normal by P0
    DEFORM_SIN = 2,   // "vcmod sin": a wave over the texture coordinates
    DEFORM_XYSIN = 3, // "vcmod xysin": a wave over the position's x and y
};

constexpr float TWO_PI = 6.2831855f;

// A parameter's value: its constant, or the script variable it names (a
// member is read from the given instance, when that instance's class has
// it; else the parameter reads 0).
float ParmValue(const Material::FuncParm* parm, const Instance* instance)
{
    if (!parm)
        return 0.0f;
    const Variable* ref = parm->ref;
    if (!ref)
        return parm->value;
    const IVariable* slot = nullptr;
    if (ref->memberIndex < 0) {
        slot = &ref->value;
    } else if (instance) {
        const Class* cls = instance->GetClass();
        const uint member = static_cast<uint>(ref->memberIndex);
        if (cls && member < cls->GetNumVariables() && cls->GetVariable(member) == ref)
            slot = instance->GetIVariable(member);
    }
    if (!slot)
        return 0.0f;
    return ref->kind == VT_INT ? static_cast<float>(slot->i) : slot->f;
}

// A normal as the card takes it: x, y and z as unsigned bytes over -1..1.
Vector3 CardNormal(const unsigned char* bytes)
{
    const float k = 1.0f / 127.5f;
    return Vector3(static_cast<float>(bytes[0]) * k - 1.0f, static_cast<float>(bytes[1]) * k - 1.0f,
                   static_cast<float>(bytes[2]) * k - 1.0f);
}

} // namespace

void ApplyVertexDeforms(const Material* material, const VertexDeformLayout& layout, uint count, const void* source,
                        void* destination, Instance* instance)
{
    if (!source || !destination || count == 0 || layout.stride == 0)
        return;
    std::memmove(destination, source, static_cast<size_t>(count) * layout.stride);
    if (!material)
        return;
    const uint stride = layout.stride;
    // Every field read or written must lie inside a vertex.
    const bool haveNormal = layout.normal + 4u <= stride && layout.position + 12u <= stride;
    const bool haveCoords = layout.attributes[0] + 4u <= stride;
    for (uint d = 0; d < material->GetNumDeformFuncs(); ++d) {
        const Material::CFunc* f = material->GetDeformFunc(d);
        if (!f || f->type < DEFORM_SCALE || f->type > DEFORM_XYSIN || !haveNormal)
            continue;
        if (f->type == DEFORM_SIN && !haveCoords)
            continue;
        float p[4];
        for (uint i = 0; i < 4; ++i)
            p[i] = ParmValue(f->parms[i], instance);
        auto* vertex = static_cast<unsigned char*>(destination);
        for (uint v = 0; v < count; ++v, vertex += stride) {
            float position[3];
            std::memcpy(position, vertex + layout.position, sizeof position);
            float amount = 0.0f;
            switch (f->type) {
            case DEFORM_SCALE:
                amount = p[0];
                break;
            case DEFORM_SIN: {
                short uv[2];
                std::memcpy(uv, vertex + layout.attributes[0], sizeof uv);
                const float u = static_cast<float>(uv[0]) / 1024.0f;
                const float w = static_cast<float>(uv[1]) / 1024.0f;
                amount = p[3] * std::sin(TWO_PI * p[1] * u + p[0]) * std::cos(TWO_PI * p[2] * w + p[0]);
                break;
            }
            default:
                amount = p[3] * std::sin(TWO_PI * p[1] * position[0] + p[0]) *
                         std::cos(TWO_PI * p[2] * position[1] + p[0]);
                break;
            }
            // No move leaves the bytes as they are (a -0 stays -0).
            if (amount == 0.0f)
                continue;
            const Vector3 n = CardNormal(vertex + layout.normal);
            position[0] += n.x * amount;
            position[1] += n.y * amount;
            position[2] += n.z * amount;
            std::memcpy(vertex + layout.position, position, sizeof position);
        }
    }
}

} // namespace qlr
