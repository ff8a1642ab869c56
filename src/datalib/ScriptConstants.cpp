#include "datalib/ScriptConstants.h"

#include <set>

#include "core/qlr_logseam.h"

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

template <class List>
void Collect(const List* list, const char* table, std::set<std::string>& seen, std::vector<ScriptConstant>& out)
{
    if (!list)
        return;
    auto add = [&](const auto& record) {
        if (!IsScriptIdentifier(record.Name)) {
            qlr::LogSeamF(2,
                          "!!! Template table %s: row ID %d: the name \"%s\" is no script identifier; not published",
                          table, record.ID, record.Name.c_str());
            return;
        }
        if (seen.insert(record.Name).second)
            out.push_back({record.Name, record.ID, table});
    };
    for (const auto* record : list->GetRecords())
        add(*record);
    if (list->Dummy)
        add(*list->Dummy);
}

} // namespace

bool IsScriptIdentifier(const std::string& name)
{
    if (name.empty() || !IsLetter(name[0]))
        return false;
    for (char c : name) {
        if (!IsLetter(c) && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

std::vector<ScriptConstant> CollectScriptConstants(const TemplateListSet& lists)
{
    std::vector<ScriptConstant> constants;
    std::set<std::string> seen;
    Collect(lists.GetItemList(), "Item", seen, constants);
    Collect(lists.GetEntityStyleList(), "EntityStyle", seen, constants);
    Collect(lists.GetBuildingTypeList(), "BuildingType", seen, constants);
    Collect(lists.GetBuildingUniPostList(), "BuildingUniPost", seen, constants);
    Collect(lists.GetMountPointList(), "MountPoint", seen, constants);
    Collect(lists.GetRepairZoneList(), "RepairZone", seen, constants);
    Collect(lists.GetIslandTypeList(), "IslandType", seen, constants);
    Collect(lists.GetIslandClimateList(), "IslandClimate", seen, constants);
    Collect(lists.GetMissionList(), "Mission", seen, constants);
    Collect(lists.GetShakeList(), "Shake", seen, constants);
    Collect(lists.GetCameraZoomList(), "CameraZoom", seen, constants);
    Collect(lists.GetProjectileTypeList(), "ProjectileType", seen, constants);
    return constants;
}
