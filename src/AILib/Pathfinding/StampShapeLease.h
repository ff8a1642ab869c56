// What a queued obstacle job holds of a shape that belongs to someone else:
// a stand-in that answers for the shape under its serial (so that what a
// graph records for one is the other's record) for as long as the shape is
// there. Its owner withdraws it before the shape goes; from then on it
// answers from what it copied at the withdrawal (the shape's bounds, its
// owner's serial and its cluster flag), is clear everywhere and no longer
// present, so that a stamp still queued does nothing while a removal still
// finds the record it names. Every call into the shape holds the guard
// (null: none), the lock its owner holds while the shape changes; the
// withdrawal holds it too, so a call never meets a shape that is going.
#pragma once

#include <cstdint>
#include <memory>

#include "AILib/Pathfinding/StampShape.h"
#include "core/qlr_thread.h"

class StampShapeLease : public StampShape {
public:
    StampShapeLease(const StampShape& shape, std::shared_ptr<const qlr::CMutex> guard);
    StampShapeLease(const StampShapeLease&) = delete;
    StampShapeLease& operator=(const StampShapeLease&) = delete;

    // The shape goes: the lease copies what it answers from now on and lets
    // go of it. A second withdrawal does nothing.
    void Withdraw();
    // The same without reading the shape again: the copies made when the
    // lease was made or last refreshed stand (for an owner that goes
    // without knowing whether the shape is still there).
    void Abandon();
    // Copies the shape's owner serial and cluster flag again (they are
    // copied when the lease is made), for a shape whose owner or flags
    // changed since.
    void Refresh();

    bool IsPresent() const override;
    void GetBounds(qlr::AAB& out) const override;
    bool IsPointClear(const qlr::Vector3& point, const NavUnit* unit) const override;
    bool IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to, const NavUnit* unit) const override;
    std::uint32_t GetOwnerSerial() const override;
    bool AffectsClusters() const override;

private:
    // Holds a lock for one call.
    class Hold {
    public:
        explicit Hold(const qlr::CMutex* guard) : m_guard(guard)
        {
            if (m_guard)
                m_guard->Lock();
        }
        ~Hold()
        {
            if (m_guard)
                m_guard->Unlock();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const qlr::CMutex* m_guard;
    };

    void CopyLocked();

    const std::shared_ptr<const qlr::CMutex> m_guard;
    // The shape until the withdrawal, and the copies; all under m_lock,
    // taken after the guard.
    qlr::CMutex m_lock;
    const StampShape* m_shape;
    qlr::AAB m_bounds = qlr::AAB(1.0f, 1.0f, 1.0f, -1.0f, -1.0f, -1.0f);
    std::uint32_t m_ownerSerial = 0;
    bool m_affectsClusters = false;
};
