// A spot on an AI object's unit where it can be aimed at and hit (a turret,
// an engine, the centre of the hull). The owner's targeting component owns
// its zones and gives each its index there; damage taken through a zone is
// scaled by its damage factor. A zone is active from the start; only
// active zones are chosen by the targeting component.
#pragma once

#include <cstdint>
#include <string>

#include "math/qlr_vector.h"

class Object;

namespace tideai {

class HitZone {
public:
    HitZone(Object* owner, const char* name);
    virtual ~HitZone() = default;
    HitZone(const HitZone&) = delete;
    HitZone& operator=(const HitZone&) = delete;

    // The zone's position in the world.
    virtual void GetPosition(qlr::Vector3& out) = 0;
    // Straight (3-D) distance from the zone's position to the point.
    virtual float DistanceTo(const qlr::Vector3& point);
    // Whether a hit at the point falls into the zone; every point for a
    // zone without an extent.
    virtual bool Contains(const qlr::Vector3& point);

    // The owner's targeting takes the amount times the damage factor.
    void ApplyDamage(float amount, Object* attacker);

    Object* GetOwner() const { return m_owner; }
    const std::string& GetName() const { return m_name; }
    float GetDamageFactor() const { return m_damageFactor; }
    void SetDamageFactor(float factor) { m_damageFactor = factor; }
    std::int32_t GetIndex() const { return m_index; }
    void SetIndex(std::int32_t index) { m_index = index; }
    bool IsActive() const { return m_active != 0; }
    void SetActive(bool on) { m_active = on ? 1 : 0; }

private:
    Object* m_owner;
    std::string m_name;
    float m_damageFactor = 1.0f;
    std::int32_t m_index = -1;
    std::uint8_t m_active = 1;
};

} // namespace tideai
