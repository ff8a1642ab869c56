#include "standins/StandInBuildingServices.h"

#include <algorithm>

namespace gamestandins {

StandInBuildingServices::Site::Site(StandInBuildingServices* owner, const qlr::Matrix43& rest)
    : m_owner(owner), m_origin(rest.m[3]), m_height(owner->siteHeight), m_radius(owner->siteRadius)
{
    m_owner->m_sites.push_back(this);
}

StandInBuildingServices::Site::~Site()
{
    auto& sites = m_owner->m_sites;
    sites.erase(std::remove(sites.begin(), sites.end(), this), sites.end());
}

StandInBuildingServices::Shield::Shield(StandInBuildingServices* owner, float level) : m_owner(owner)
{
    SetLevel(level);
    m_owner->m_shields.push_back(this);
}

StandInBuildingServices::Shield::~Shield()
{
    auto& shields = m_owner->m_shields;
    shields.erase(std::remove(shields.begin(), shields.end(), this), shields.end());
}

void StandInBuildingServices::Shield::SetLevel(float level)
{
    const float clamped = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    m_variable = int((1.0f - clamped) * 255.0f);
}

std::unique_ptr<SiteModel> StandInBuildingServices::CreateSiteModel(qlr::Entity*, const qlr::Matrix43& rest)
{
    return std::make_unique<Site>(this, rest);
}

std::unique_ptr<ConstructionShieldModel> StandInBuildingServices::CreateShield(qlr::Entity*, const qlr::Matrix43&,
                                                                               float level)
{
    return std::make_unique<Shield>(this, level);
}

bool StandInBuildingServices::RegisterPathObject(qlr::Entity*, const char* name, const qlr::Matrix43&)
{
    const std::string text = name ? name : "";
    if (std::find(refusedPaths.begin(), refusedPaths.end(), text) != refusedPaths.end())
        return false;
    paths.push_back(text);
    return true;
}

void StandInBuildingServices::AddObstacle(qlr::Entity*, const qlr::Vector3&, const qlr::Vector3&,
                                          const qlr::Matrix43&)
{
    ++obstacles;
}

void StandInBuildingServices::ReleaseAIObject(qlr::Entity*)
{
    ++releases;
}

void StandInBuildingServices::AddWeaponController(qlr::Entity*, int key, const WeaponMount& mount)
{
    controllers.push_back({key, mount});
}

void StandInBuildingServices::RecordCapture(qlr::Instance* player, qlr::Instance* unit, qlr::Entity*)
{
    captures.push_back({player, unit});
}

void StandInBuildingServices::TellCapturers(qlr::Instance* player, qlr::Entity* building)
{
    hackNotices.push_back({player, building});
}

void StandInBuildingServices::OnBuilding(int buildingType, int actionId, qlr::Instance* player)
{
    built.push_back({buildingType, actionId, player});
}

std::vector<std::string> StandInBuildingServices::NoticesOf(const qlr::Entity* building) const
{
    std::vector<std::string> out;
    for (const Notice& notice : notices)
        if (notice.building == building)
            out.push_back(notice.what);
    return out;
}

BuildingServices* MakeBuildingServices()
{
    return new StandInBuildingServices();
}

} // namespace gamestandins
