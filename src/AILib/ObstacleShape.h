// The base of the obstacle shapes the navigation graphs stamp: a kind and a
// value given at construction, the shape's bounding box, the agent it moves
// with (none for a fixed obstacle) and a flag byte: bit 0 active, bits 1
// and 3 set at construction, bit 2 clear (the upper bits are the kinds'
// own).
//
// IsClearFor is the clearance test the graph's free-point test asks every
// shape of the cells concerned: a shape never blocks its own agent, an
// inactive shape blocks nothing, and the sphere asked about is moved ahead
// by its radius along the direction its owner moves in when the owner is
// not nearly still, before the shape's own sphere test answers.
#pragma once

#include <cstdint>

#include "AILib/Pathfinding/NavShape.h"
#include "math/qlr_vector.h"

class ObstacleOwner;

class ObstacleShape : public NavShape {
public:
    static constexpr std::uint8_t kActive = 0x01;
    static constexpr std::uint8_t kFlag1 = 0x02;
    static constexpr std::uint8_t kFlag2 = 0x04;
    static constexpr std::uint8_t kFlag3 = 0x08;
    // A velocity component of at least this (in magnitude) moves the
    // sphere ahead.
    static constexpr float kMovingSpeed = 0.1f;

    ObstacleShape(int kind, float value);

    int GetKind() const { return m_kind; }
    float GetValue() const { return m_value; }
    std::uint8_t GetFlags() const { return m_flags; }
    bool IsActive() const { return (m_flags & kActive) != 0; }
    void SetActive(bool on) { SetFlag(kActive, on); }
    void SetFlag(std::uint8_t bit, bool on)
    {
        m_flags = static_cast<std::uint8_t>(on ? (m_flags | bit) : (m_flags & ~bit));
    }

    void SetBounds(const qlr::AAB& bounds) { m_bounds = bounds; }
    void GetBounds(qlr::AAB& out) const override { out = m_bounds; }

    void SetOwner(const ObstacleOwner* owner) { m_owner = owner; }
    const ObstacleOwner* GetOwner() const { return m_owner; }

    // The shape's own test: whether the sphere is clear of it for the agent
    // (null: any agent).
    virtual bool IsSphereClear(const qlr::Vector3& centre, float radius, const ObstacleOwner* agent) const = 0;

    static bool IsClearFor(const ObstacleShape& shape, const ObstacleOwner* agent, const qlr::Vector3& centre,
                           float radius);

private:
    int m_kind;
    float m_value;
    std::uint8_t m_flags = kActive | kFlag1 | kFlag3;
    qlr::AAB m_bounds = qlr::AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const ObstacleOwner* m_owner = nullptr;
};
