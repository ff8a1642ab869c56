#include "AILib/Pathfinding/StampShapeLease.h"

#include <utility>

StampShapeLease::StampShapeLease(const StampShape& shape, std::shared_ptr<const qlr::CMutex> guard)
    : StampShape(shape, SameSerial{}), m_guard(std::move(guard)), m_shape(&shape)
{
    Hold outer(m_guard.get());
    Hold inner(&m_lock);
    CopyLocked();
}

void StampShapeLease::CopyLocked()
{
    m_shape->GetBounds(m_bounds);
    m_ownerSerial = m_shape->GetOwnerSerial();
    m_affectsClusters = m_shape->AffectsClusters();
}

void StampShapeLease::Withdraw()
{
    Hold outer(m_guard.get());
    Hold inner(&m_lock);
    if (!m_shape)
        return;
    CopyLocked();
    m_shape = nullptr;
}

void StampShapeLease::Abandon()
{
    Hold outer(m_guard.get());
    Hold inner(&m_lock);
    m_shape = nullptr;
}

void StampShapeLease::Refresh()
{
    Hold outer(m_guard.get());
    Hold inner(&m_lock);
    if (m_shape)
        CopyLocked();
}

bool StampShapeLease::IsPresent() const
{
    Hold inner(&m_lock);
    return m_shape != nullptr;
}

void StampShapeLease::GetBounds(qlr::AAB& out) const
{
    Hold outer(m_guard.get());
    Hold inner(&m_lock);
    if (m_shape)
        m_shape->GetBounds(out);
    else
        out = m_bounds;
}

bool StampShapeLease::IsPointClear(const qlr::Vector3& point, const NavUnit* unit) const
{
    Hold outer(m_guard.get());
    Hold inner(&m_lock);
    return !m_shape || m_shape->IsPointClear(point, unit);
}

bool StampShapeLease::IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to, const NavUnit* unit) const
{
    Hold outer(m_guard.get());
    Hold inner(&m_lock);
    return !m_shape || m_shape->IsSegmentClear(from, to, unit);
}

std::uint32_t StampShapeLease::GetOwnerSerial() const
{
    Hold inner(&m_lock);
    return m_ownerSerial;
}

bool StampShapeLease::AffectsClusters() const
{
    Hold inner(&m_lock);
    return m_affectsClusters;
}
