#include "particles/qlr_postprocesseffectdx9.h"

#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "world/qlr_postprocessmanagerbase.h"

namespace qlr {

bool PostProcessEffectDX9::IsLevelReached() const
{
    const PostProcessManagerBase* manager = GetManager();
    const long long level = manager ? manager->GetRenderSettings() : 0;
    return level >= m_iRequiredLevel;
}

bool PostProcessEffectDX9::HasMaterialClass(const Material* material, const char* className)
{
    const MaterialClass* cls = material ? material->GetMaterialClass() : nullptr;
    return cls && cls->HasType(CStr(className));
}

} // namespace qlr
