// The units' services until the radio, heads-up display, impact manager,
// action camera, strategic map, environment manager and preloaded
// resources take them: what the units ask is noted in order (the heads-up
// display's calls also reach the UI manager's HUD), the camera
// advances the shake entries by the world's time slice, the map answers
// from its fields (map units are world units times 0.01), the effect
// settings come from a table by visual object, and each bone particle is
// a numbered record that lives from its start to its stop.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"

namespace game {

class StandInUnitServices : public UnitServices {
public:
    struct Effect {
        int particle = 0;
        int decal = 0;
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };

    void SayRadio(int message, int slot) override { radio.push_back({message, slot}); }
    // Noted, and the heads-up display selects the panel of that id.
    void ShowHUDMessage(int id) override;
    // The heads-up display writes the weapon again.
    void ShowHUDItem(int weaponId) override;
    // Noted, and the heads-up display takes the unit.
    void SetHUDUnit(GameEntity* unit) override;
    void ShowUnitLost() override { ++unitLostScreens; }
    void PlayImpactEffect(int particle, int decal, const qlr::Vector3& point) override
    {
        effects.push_back({particle, decal, point});
    }
    void MakeDestructionEffect(GameEntity* unit, bool deathSounds, bool ragdoll) override;
    // Each entry advances by the world's time slice; it stops once its
    // time has run.
    void TakeShakes(const std::vector<ShakeEntry*>& shakes, bool playerControlled) override;
    void ResetShakeState() override { ++shakeResets; }
    bool GetFreeLookOffsets(float& heading, float& pitch) override
    {
        heading = freeLookHeading;
        pitch = freeLookPitch;
        return hasCamera;
    }
    void ShowDeathView(GameEntity* unit) override { deathViews.push_back(unit); }
    bool IsMapShown() override { return mapShown; }
    qlr::Vector3 ActionToStrategy(const qlr::Vector3& world) override { return world * MapScale; }
    qlr::Vector3 StrategyToAction(const qlr::Vector3& map) override { return map * (1.0f / MapScale); }
    float GetMapZoomRatio() override { return zoomRatio; }
    bool ShowsPlanPaths() override { return planPaths; }
    void ShowPlanAction(GameEntity* unit, const UnitAction* action) override { shownActions.push_back({unit, action}); }
    GameEntity* PickTarget(const qlr::Matrix43&, GameEntity* self) override { return pick == self ? nullptr : pick; }
    void ReportArmourChange(GameEntity* unit, UnitOwner* side) override { armourReports.push_back({unit, side}); }
    bool GetFirstEffectSetting(const qlr::VObject* object, BoneEffectSetting& setting) override;
    bool FindEffectSetting(std::uint32_t key, std::uint32_t index, BoneEffectSetting& setting) override;

    // Back to the state of a new process.
    void Reset() { *this = StandInUnitServices(); }

    static constexpr float MapScale = 0.01f;
    std::vector<std::pair<int, int>> radio;
    std::vector<int> hudMessages;
    GameEntity* hudUnit = nullptr;
    int unitLostScreens = 0;
    std::vector<Effect> effects;
    std::vector<std::string> destructions;
    unsigned shakeHandovers = 0;
    bool lastShakeControlled = false;
    int shakeResets = 0;
    bool hasCamera = false;
    float freeLookHeading = 0.0f;
    float freeLookPitch = 0.0f;
    bool mapShown = false;
    float zoomRatio = 1.0f;
    bool planPaths = false;
    std::vector<std::pair<GameEntity*, const UnitAction*>> shownActions;
    GameEntity* pick = nullptr;
    std::vector<GameEntity*> deathViews;
    std::vector<std::pair<GameEntity*, UnitOwner*>> armourReports;
    // The first effect setting of each visual object that has one; a
    // setting is found again by its preload key and index among these.
    // By the object's handle serial.
    std::map<unsigned, BoneEffectSetting> effectSettings;
};

} // namespace game
