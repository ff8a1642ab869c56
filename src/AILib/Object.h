// An AI object as the object index and its registry see it: a moving unit
// with a serial of its own (drawn when it is made),
// its position under its own lock, the extent of its box around that
// position, its health (alive above 0), the point at which it was last filed
// in the index and the box it is filed with, the stamp that segment traces leave on it, and a segment
// test of its own.
//
// The position is written by the main thread and read by the navigation
// worker: both go through the object's lock. The filed point and box and the
// stamp change only under the object index's lock.
#pragma once

#include <cstdint>

#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/SegmentHit.h"
#include "core/qlr_thread.h"
#include "math/qlr_vector.h"

class Object : public NavUnit {
public:
    // Further than this (straight, in three dimensions) from its filed point
    // an object is filed again.
    static constexpr float kRefileDistance = 8.0f;

    explicit Object(const qlr::Vector3& extent);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override = default;

    std::uint32_t GetSerial() const { return m_serial; }

    void GetPositionLocked(qlr::Vector3& out) const;
    void SetPositionLocked(const qlr::Vector3& position);
    // Half the size of the object's box on each axis.
    const qlr::Vector3& GetExtent() const { return m_extent; }

    float GetHealth() const { return m_health; }
    void SetHealth(float health) { m_health = health; }
    bool IsAlive() const { return m_health > 0.0f; }

    // The box the object was last filed with: the cells that hold it. It
    // stays while the filed point moves within the cell that holds it.
    const qlr::AAB& GetFiledBox() const { return m_filedBox; }
    // Its box around its current position, for filing.
    qlr::AAB GetBoxLocked() const;
    void SetFiledBox(const qlr::AAB& box) { m_filedBox = box; }
    const qlr::Vector3& GetFiledPoint() const { return m_filedPoint; }
    void SetFiledPoint(const qlr::Vector3& point) { m_filedPoint = point; }
    // The filed point becomes the current position (the agent's reset).
    void ResetFiledPoint();
    bool HasMovedFromFiledPoint() const;

    std::uint32_t GetStamp() const { return m_stamp; }
    void SetStamp(std::uint32_t stamp) { m_stamp = stamp; }

    // Traces the segment against the object: true with the hit filled in
    // (fraction below 1) when the segment meets it.
    virtual bool TraceSegment(const qlr::Vector3& from, const qlr::Vector3& to, SegmentHit& hit) const = 0;

private:
    std::uint32_t m_serial;
    mutable qlr::CMutex m_lock;
    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_extent;
    float m_health = 1.0f;
    qlr::Vector3 m_filedPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::AAB m_filedBox = qlr::AAB(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    std::uint32_t m_stamp = 0;
};
