// The animation controller of a unit: the base the character's controller
// derives from. It holds only the unit it animates; the operations a unit
// calls every frame are left to the derived class, the rest answer neutral
// values.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace qlr {
class Animset;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

namespace game {

class UnitAnimOwner;

class UnitAnimController {
public:
    explicit UnitAnimController(UnitAnimOwner* owner) : m_owner(owner) {}
    virtual ~UnitAnimController() = default;
    UnitAnimController(const UnitAnimController&) = delete;
    UnitAnimController& operator=(const UnitAnimController&) = delete;

    // Aims the upper body at a world point; the first, second and fourth
    // arguments are for controllers that need them.
    virtual void UpdateAim(const void* first, const void* second, std::uint32_t flags, float fourth,
                           const qlr::Vector3& target, float maxPitch) = 0;
    virtual void UpdateMovement(const qlr::Vector3& direction, float speed, float pitch, std::uint32_t flags,
                                float maxPitch, bool armed) = 0;
    virtual void SetCombatMode(bool on) = 0;
    virtual void Notify(int event) = 0;
    virtual void PlayGesture(int gesture) = 0;
    virtual void PlayHitReaction(const qlr::Vector3& hitDirection, float ignored, int boneIndex) = 0;
    virtual void WriteState(qlr::PacketSerializeOutputAdapter&) {}
    virtual void ReadState(qlr::PacketSerializeInputAdapter&) {}
    virtual float GetLeanAngle() const = 0;
    virtual bool IsAimReady() const = 0;
    virtual int GetBaseSlot() const { return 2; }
    virtual int GetOverrideSlot() const { return 0; }
    virtual qlr::Animset* GetAnimset() const { return nullptr; }
    virtual void Reset() {}

    UnitAnimOwner* GetOwner() const { return m_owner; }

protected:
    UnitAnimOwner* m_owner; // not owned
};

} // namespace game
