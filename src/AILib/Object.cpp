#include "AILib/Object.h"

#include <atomic>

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
