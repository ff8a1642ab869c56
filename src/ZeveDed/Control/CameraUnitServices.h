// The units' services with the action camera's part answered by the game's
// action camera: a unit's shakes, the reset of the shake state, the
// free-look offsets and the death view. Everything else, and the camera's
// part while no action camera is alive, goes to the services it wraps.
#pragma once

#include <vector>

#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"

namespace game {

class CameraUnitServices : public UnitServices {
public:
    explicit CameraUnitServices(UnitServices& rest) : m_rest(rest) {}
    // The services it wraps.
    UnitServices& GetRest() const { return m_rest; }

    void TakeShakes(const std::vector<ShakeEntry*>& shakes, bool playerControlled) override;
    void ResetShakeState() override;
    bool GetFreeLookOffsets(float& heading, float& pitch) override;
    void ShowDeathView(GameEntity* unit) override;

    void SayRadio(int message, int slot) override { m_rest.SayRadio(message, slot); }
    void ShowHUDMessage(int id) override { m_rest.ShowHUDMessage(id); }
    void ShowHUDItem(int weaponId) override { m_rest.ShowHUDItem(weaponId); }
    void SetHUDUnit(GameEntity* unit) override { m_rest.SetHUDUnit(unit); }
    void ShowUnitLost() override { m_rest.ShowUnitLost(); }
    void PlayImpactEffect(int particle, int decal, const qlr::Vector3& point) override
    {
        m_rest.PlayImpactEffect(particle, decal, point);
    }
    void MakeDestructionEffect(GameEntity* unit, bool deathSounds, bool ragdoll) override
    {
        m_rest.MakeDestructionEffect(unit, deathSounds, ragdoll);
    }
    bool IsMapShown() override { return m_rest.IsMapShown(); }
    qlr::Vector3 ActionToStrategy(const qlr::Vector3& world) override { return m_rest.ActionToStrategy(world); }
    qlr::Vector3 StrategyToAction(const qlr::Vector3& map) override { return m_rest.StrategyToAction(map); }
    float GetMapZoomRatio() override { return m_rest.GetMapZoomRatio(); }
    bool ShowsPlanPaths() override { return m_rest.ShowsPlanPaths(); }
    void ShowPlanAction(GameEntity* unit, const UnitAction* action) override { m_rest.ShowPlanAction(unit, action); }
    GameEntity* PickTarget(const qlr::Matrix43& aim, GameEntity* self) override
    {
        return m_rest.PickTarget(aim, self);
    }
    void ReportArmourChange(GameEntity* unit, UnitOwner* side) override { m_rest.ReportArmourChange(unit, side); }
    bool GetFirstEffectSetting(const qlr::VObject* object, BoneEffectSetting& setting) override
    {
        return m_rest.GetFirstEffectSetting(object, setting);
    }
    bool FindEffectSetting(std::uint32_t key, std::uint32_t index, BoneEffectSetting& setting) override
    {
        return m_rest.FindEffectSetting(key, index, setting);
    }

private:
    UnitServices& m_rest;
};

} // namespace game
