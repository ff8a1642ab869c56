#include "standins/qlr_standindecalmaterials.h"

#include <utility>
#include <vector>

namespace qlr {

namespace {

std::vector<std::pair<const Material*, DecalMaterialInfo>>& MaterialTable()
{
    static auto* s_pTable = new std::vector<std::pair<const Material*, DecalMaterialInfo>>();
    return *s_pTable;
}

StandInDecalMaterials g_Answerer;

// Decals read their materials' fields here.
[[maybe_unused]] const bool g_bChosen = [] {
    DecalMaterials::SetCurrent(&g_Answerer);
    return true;
}();

} // namespace

void StandInDecalMaterials::Set(const Material* material, const DecalMaterialInfo& info)
{
    for (auto& entry : MaterialTable()) {
        if (entry.first == material) {
            entry.second = info;
            return;
        }
    }
    MaterialTable().emplace_back(material, info);
}

DecalMaterialInfo StandInDecalMaterials::Get(const Material* material) const
{
    for (const auto& entry : MaterialTable())
        if (entry.first == material)
            return entry.second;
    return DecalMaterialInfo();
}

void StandInDecalMaterials::Clear()
{
    MaterialTable().clear();
}

} // namespace qlr
