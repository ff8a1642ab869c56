#include "AILib/Object.h"

#include <atomic>

#include "world/qlr_baseworld.h"

namespace {

std::uint32_t DrawObjectSerial()
{
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

Object::Object(const qlr::Vector3& extent) : m_serial(DrawObjectSerial()), m_extent(extent) {}

void Object::GetPositionLocked(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_position;
    m_lock.Unlock();
}

void Object::SetPositionLocked(const qlr::Vector3& position)
{
    m_lock.Lock();
    m_position = position;
    m_lock.Unlock();
}

void Object::TransformLocked(qlr::Matrix33& axes, qlr::Vector3& position) const
{
    m_lock.Lock();
    axes = m_axes;
    position = m_position;
    m_lock.Unlock();
}

void Object::SetTransformLocked(const qlr::Matrix33& axes, const qlr::Vector3& position)
{
    m_lock.Lock();
    m_axes = axes;
    m_position = position;
    m_lock.Unlock();
}

void Object::GetDirectionLocked(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_axes[0];
    m_lock.Unlock();
}

void Object::GetSteeringOrigin(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_steeringOrigin;
    m_lock.Unlock();
}

void Object::SetSteeringOriginLocked(const qlr::Vector3& origin)
{
    m_lock.Lock();
    m_steeringOrigin = origin;
    m_lock.Unlock();
}

float Object::GetTimeSlice() const
{
    return m_world ? static_cast<float>(m_world->GetTimeSlice()) : 0.0f;
}

qlr::AAB Object::GetBoxLocked() const
{
    qlr::Vector3 position;
    GetPositionLocked(position);
    return qlr::AAB(position - m_extent, position + m_extent);
}

void Object::ResetFiledPoint()
{
    GetPositionLocked(m_filedPoint);
}

bool Object::HasMovedFromFiledPoint() const
{
    qlr::Vector3 position;
    GetPositionLocked(position);
    const qlr::Vector3 d = position - m_filedPoint;
    return d.x * d.x + d.y * d.y + d.z * d.z > kRefileDistance * kRefileDistance;
}
