#include "environment/qlr_skymaterialvalues.h"

#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"

namespace qlr {

namespace {

// The index of the set variable of that name, or -1.
int SkyVariableIndex(const Material* material, const char* name)
{
    const MaterialClass* cls = material ? material->GetMaterialClass() : nullptr;
    if (!cls)
        return -1;
    const uint index = cls->GetVariableIndex(CStr(name));
    if (index == 0xFFFFFFFFu || !material->IsVariableSet(index))
        return -1;
    return static_cast<int>(index);
}

} // namespace

int SkyMaterialInteger(const Material* material, const char* name, int def)
{
    const int index = SkyVariableIndex(material, name);
    return index < 0 ? def : material->GetInteger(static_cast<uint>(index));
}

float SkyMaterialScalar(const Material* material, const char* name, float def)
{
    const int index = SkyVariableIndex(material, name);
    return index < 0 ? def : material->GetScalar(static_cast<uint>(index));
}

bool SkyMaterialBoolean(const Material* material, const char* name, bool def)
{
    const int index = SkyVariableIndex(material, name);
    return index < 0 ? def : material->GetBoolean(static_cast<uint>(index));
}

bool SkyMaterialHasTexture(const Material* material, const char* name)
{
    const int index = SkyVariableIndex(material, name);
    return index >= 0 && material->GetTexture(static_cast<uint>(index)) != nullptr;
}

} // namespace qlr
