// The request of an aim channel: what the unit is to aim at this update,
// an object (its hit zone picked by proximity), an object's chosen hit zone,
// or a plain point; beside it the combat behaviour the script sets and
// reads.
#pragma once

#include "AILib/UnitAI/ChannelOwnerRef.h"
#include "AILib/UnitAI/ControlInput.h"
#include "math/qlr_vector.h"

class AimTarget : public ControlInput {
public:
    static constexpr int kModeObject = 0;
    static constexpr int kModeHitZone = 1;
    static constexpr int kModePoint = 2;
    static constexpr int kNoHitZone = -1;
    // A point whose every component is smaller than this is no point.
    static constexpr float kEmptyPoint = 0.001f;

    AimTarget() { Reset(); }

    // Mode 0, no object, no hit zone, zero point, combat behaviour -1.
    void Reset() override;
    // Mode 0: no object; mode 1: no hit zone; mode 2: no point.
    bool IsEmpty() const override;

    void SetObject(ChannelOwner* object);
    void SetObjectHitZone(ChannelOwner* object, int zone);
    void SetPoint(const qlr::Vector3& p);

    int GetMode() const { return m_mode; }
    ChannelOwner* GetTargetObject() const { return m_targetObject.Get(); }
    int GetHitZone() const { return m_hitZone; }
    const qlr::Vector3& GetPoint() const { return m_point; }
    void SetCombatBehaviour(int behaviour) { m_combatBehaviour = behaviour; }
    int GetCombatBehaviour() const { return m_combatBehaviour; }

private:
    int m_mode = kModeObject;
    ChannelOwnerRef m_targetObject;
    int m_hitZone = kNoHitZone;
    qlr::Vector3 m_point{0.0f, 0.0f, 0.0f};
    int m_combatBehaviour = -1;
};
