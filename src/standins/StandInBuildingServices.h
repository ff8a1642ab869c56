// Stand-in: what buildings ask of the game world, the AI, the players, the
// strategic map, the telemetry, the HUD, the impact effects and the island,
// recorded. The site model is a record with a box of the height the
// test gives it; the shield keeps its level in its script variable 1 as the
// game world's shield does, int((1 - level) x 255). The AI's controllers
// answer the targets the test sets.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Shell/BuildingServices.h"

namespace gamestandins {

class StandInBuildingServices : public BuildingServices {
public:
    class Site : public SiteModel {
    public:
        Site(StandInBuildingServices* owner, const qlr::Matrix43& rest);
        ~Site() override;
        qlr::Vector3 GetOrigin() const override { return m_origin; }
        void SetOrigin(const qlr::Vector3& origin) override { m_origin = origin; }
        float GetBoxHeight() const override { return m_height; }
        float GetBoxTop() const override { return m_height; }
        float GetRadius() const override { return m_radius; }

    private:
        StandInBuildingServices* m_owner;
        qlr::Vector3 m_origin;
        float m_height;
        float m_radius;
    };
    class Shield : public ConstructionShieldModel {
    public:
        Shield(StandInBuildingServices* owner, float level);
        ~Shield() override;
        void SetLevel(float level) override;
        // The shield's script variable 1.
        int GetStoredLevel() const { return m_variable; }

    private:
        StandInBuildingServices* m_owner;
        int m_variable = 0;
    };

    std::unique_ptr<SiteModel> CreateSiteModel(qlr::Entity* building, const qlr::Matrix43& rest) override;
    std::unique_ptr<ConstructionShieldModel> CreateShield(qlr::Entity* building, const qlr::Matrix43& rest,
                                                          float level) override;
    bool RegisterPathObject(qlr::Entity* building, const char* name, const qlr::Matrix43& matrix) override;
    void AddObstacle(qlr::Entity* building, const qlr::Vector3& mins, const qlr::Vector3& maxs,
                     const qlr::Matrix43& matrix) override;
    void ReleaseAIObject(qlr::Entity* building) override;
    void AddWeaponController(qlr::Entity* building, int key, const WeaponMount& mount) override;
    void RecordCapture(qlr::Instance* player, qlr::Instance* unit, qlr::Entity* building) override;
    void TellCapturers(qlr::Instance* player, qlr::Entity* building) override;
    void OnBuilding(int buildingType, int actionId, qlr::Instance* player) override;
    void EnableMapEntity(qlr::Entity* building) override { Note("map on", building); }
    void HideMapEntity(qlr::Entity* building) override { Note("map off", building); }
    void RefreshTelemetry(qlr::Entity* building) override { Note("telemetry", building); }
    void RefreshWidget(qlr::Entity* building) override { Note("widget", building); }
    void ReapplyIslandState() override { ++islandReapplies; }
    void OnBuildingDestroyed(int buildingType) override { destroyedTypes.push_back(buildingType); }

    // The models alive now.
    Site* GetSite() const { return m_sites.empty() ? nullptr : m_sites.back(); }
    Shield* GetShield() const { return m_shields.empty() ? nullptr : m_shields.back(); }
    std::size_t SiteCount() const { return m_sites.size(); }
    std::size_t ShieldCount() const { return m_shields.size(); }

    // What the test sets: the site model's box height and radius, the names
    // that cannot be registered, and the targets of the controllers.
    float siteHeight = 320.0f;
    float siteRadius = 200.0f;
    std::vector<std::string> refusedPaths;

    std::vector<std::string> paths;
    unsigned obstacles = 0;
    unsigned releases = 0;
    std::vector<std::pair<int, WeaponMount>> controllers;
    std::vector<std::pair<qlr::Instance*, qlr::Instance*>> captures;
    std::vector<std::pair<qlr::Instance*, qlr::Entity*>> hackNotices;
    struct Built {
        int type;
        int actionId;
        qlr::Instance* player;
    };
    std::vector<Built> built;
    unsigned islandReapplies = 0;
    // What the map, telemetry and HUD calls asked, in order:
    // "map on", "map off", "telemetry", "widget".
    struct Notice {
        std::string what;
        qlr::Entity* building;
    };
    std::vector<Notice> notices;
    // The notices for the building, in order.
    std::vector<std::string> NoticesOf(const qlr::Entity* building) const;
    std::vector<int> destroyedTypes;

private:
    void Note(const char* what, qlr::Entity* building) { notices.push_back({what, building}); }
    std::vector<Site*> m_sites;
    std::vector<Shield*> m_shields;
};

BuildingServices* MakeBuildingServices();

} // namespace gamestandins
