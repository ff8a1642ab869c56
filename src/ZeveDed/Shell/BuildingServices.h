// What a building asks of the parts of the game around it that are not its
// own: the game world's construction-site model and construction shield,
// the AI's navigation shapes and weapon controllers, the players' capture
// and hack records, the strategic map's entity and telemetry, the HUD's
// widget state, the impact effects, and the island the building stands on. The game's
// set-up chooses the one the buildings reach (SetBuildingServices).
#pragma once

#include <memory>

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Instance;
} // namespace qlr

// The model that shows a construction site: it stands at the building's rest
// pose and may be moved up and down.
class SiteModel {
public:
    virtual ~SiteModel() = default;
    virtual qlr::Vector3 GetOrigin() const = 0;
    virtual void SetOrigin(const qlr::Vector3& origin) = 0;
    // The bounds of its object in its own frame.
    virtual float GetBoxHeight() const = 0;
    virtual float GetBoxTop() const = 0;
    virtual float GetRadius() const = 0;
};

// The shield shown around a building under construction; its level runs
// from 0 (down) to 1 (up).
class ConstructionShieldModel {
public:
    virtual ~ConstructionShieldModel() = default;
    virtual void SetLevel(float level) = 0;
};

// Where a building's turret weapon sits: its mount's horizontal and vertical
// limits (degrees), its position in the building's frame and the reaction
// time the building's AI set-up chose.
struct WeaponMount {
    float horizontalMin = 0.0f;
    float horizontalMax = 0.0f;
    float verticalMin = 0.0f;
    float verticalMax = 0.0f;
    qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float reaction = 0.0f;
};

class BuildingServices {
public:
    virtual ~BuildingServices() = default;

    // ---- the game world's entities
    // The site model of the building at its rest pose; null when none can
    // be made.
    virtual std::unique_ptr<SiteModel> CreateSiteModel(qlr::Entity* building, const qlr::Matrix43& rest) = 0;
    virtual std::unique_ptr<ConstructionShieldModel> CreateShield(qlr::Entity* building, const qlr::Matrix43& rest,
                                                                  float level) = 0;

    // ---- the AI's navigation shapes and controllers
    // A path object made from the building's path mesh, registered under the
    // name; false when it cannot be registered.
    virtual bool RegisterPathObject(qlr::Entity* building, const char* name, const qlr::Matrix43& matrix) = 0;
    // The obstacle shape of the box (in the building's frame) at the matrix.
    virtual void AddObstacle(qlr::Entity* building, const qlr::Vector3& mins, const qlr::Vector3& maxs,
                             const qlr::Matrix43& matrix) = 0;
    // Every shape and controller the AI keeps for the building goes.
    virtual void ReleaseAIObject(qlr::Entity* building) = 0;
    virtual void AddWeaponController(qlr::Entity* building, int key, const WeaponMount& mount) = 0;

    // ---- the players' records
    // The player notes the pair (unit, building) it captures with.
    virtual void RecordCapture(qlr::Instance* player, qlr::Instance* unit, qlr::Entity* building) = 0;
    // Every capturer the player recorded for the building is told it was
    // hacked.
    virtual void TellCapturers(qlr::Instance* player, qlr::Entity* building) = 0;

    // ---- the strategic map, the telemetry, the HUD and the impact effects
    // The strategic-map entity of the building's record is enabled and
    // powered (a building that stands again).
    virtual void EnableMapEntity(qlr::Entity* building) = 0;
    // The strategic-map entity of the building's record leaves the game's
    // lists and is hidden (a building destroyed or back to a site).
    virtual void HideMapEntity(qlr::Entity* building) = 0;
    // The strategic telemetry object, when there is one, shows the
    // building's new state.
    virtual void RefreshTelemetry(qlr::Entity* building) = 0;
    // The widget state of the building's record is refreshed.
    virtual void RefreshWidget(qlr::Entity* building) = 0;

    // ---- the current island
    // A building of the type was built or taken with the action item for
    // the player.
    virtual void OnBuilding(int buildingType, int actionId, qlr::Instance* player) = 0;
    virtual void ReapplyIslandState() = 0;
    // A building of the type was destroyed.
    virtual void OnBuildingDestroyed(int buildingType) = 0;
};

// The one the buildings reach; null while none is chosen.
inline BuildingServices*& ChosenBuildingServices()
{
    static BuildingServices* chosen = nullptr;
    return chosen;
}
inline BuildingServices* GetBuildingServices()
{
    return ChosenBuildingServices();
}
inline void SetBuildingServices(BuildingServices* services)
{
    ChosenBuildingServices() = services;
}
