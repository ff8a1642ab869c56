#include "world/qlr_decalmaterials.h"

namespace qlr {

namespace {

DecalMaterials* g_pCurrentDecalMaterials = nullptr;

} // namespace

DecalMaterials* DecalMaterials::GetCurrent()
{
    return g_pCurrentDecalMaterials;
}

void DecalMaterials::SetCurrent(DecalMaterials* answerer)
{
    g_pCurrentDecalMaterials = answerer;
}

DecalMaterialInfo DecalMaterials::Read(const Material* material)
{
    return g_pCurrentDecalMaterials ? g_pCurrentDecalMaterials->Get(material) : DecalMaterialInfo();
}

} // namespace qlr
