// The unit as far as the game is built: its two angle values, the boost
// the scripts start, its group, and, standing in for its own versions, the
// owner, AI, plan and dock state.
#pragma once

#include <cstdint>

#include "ZeveDed/Core/AngleValue.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

namespace game {

class GroupEntity;

class Unit : public InteractiveEntity {
public:
    Unit(const qlr::Class* cls, const qlr::EntitySource* source) : InteractiveEntity(cls, source) {}

    // The two angles, normalised into [0, 360) as they are set.
    void SetAngle(float degrees) { m_angle = AngleValue(degrees); }
    void SetSecondAngle(float degrees) { m_secondAngle = AngleValue(degrees); }
    float GetAngle() const { return m_angle.Get(); }
    float GetSecondAngle() const { return m_secondAngle.Get(); }

    // The boost: Forsage starts it for a positive amount and stops it
    // otherwise.
    virtual void Boost(bool on) { m_boosting = on; }
    void Forsage(float amount) { Boost(amount > 0.0f); }
    float GetRemainingForsage() { return m_remainingForsage; }
    GroupEntity* GetGroup() { return m_group; }

    bool IsUnit() override { return true; }

    // Its own versions of the interactive entity's operations (state only).
    void SetPlayer(qlr::Instance* player) override { m_player = player; }
    void EnableAI() override { m_aiEnabled = true; }
    void DisableAI() override { m_aiEnabled = false; }
    void PlanSuspend() override { m_planSuspended = true; }
    void PlanEnable() override { m_planSuspended = false; }
    void PlanClear() override { m_hasPlan = false; }
    bool HasPlan() override { return m_hasPlan; }
    bool IsPlanSuspended() override { return m_planSuspended; }
    void ProcessDock() override { m_docked = true; }
    void ProcessUndock() override { m_docked = false; }
    bool IsDocked() override { return m_docked; }
    bool IsDocking() override { return m_docking; }
    void AutoPilot(bool on) override { m_autoPilot = on; }

    // Small accessors of the unit.
    bool IsBoosting() const { return m_boosting; }
    int GetCounter(int which) const { return which ? m_counters[1] : m_counters[0]; }
    void SetSetting(int value) { m_setting = value; }
    int GetSetting() const { return m_setting; }
    bool FlagBit0() const { return (m_unitFlags & 1u) != 0; }

    AngleValue m_angle;
    AngleValue m_secondAngle;
    float m_remainingForsage = 0.0f;
    GroupEntity* m_group = nullptr;
    int m_counters[2] = {0, 0};
    int m_setting = 0;
    std::uint32_t m_unitFlags = 0;
    bool m_boosting = false;
    bool m_aiEnabled = true;
    bool m_planSuspended = false;
    bool m_hasPlan = false;
    bool m_docked = false;
    bool m_docking = false;
    bool m_autoPilot = false;
};

} // namespace game
