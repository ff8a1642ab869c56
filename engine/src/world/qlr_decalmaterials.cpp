#include "world/qlr_decalmaterials.h"

namespace qlr {

namespace {

DecalMaterials* g_pCurrent = nullptr;

} // namespace

DecalMaterials* DecalMaterials::GetCurrent()
{
    return g_pCurrent;
}

void DecalMaterials::SetCurrent(DecalMaterials* answerer)
{
    g_pCurrent = answerer;
}

DecalMaterialInfo DecalMaterials::Read(const Material* material)
{
    return g_pCurrent ? g_pCurrent->Get(material) : DecalMaterialInfo();
}

} // namespace qlr
