#include "AILib/Pathfinding/StampShape.h"

#include <atomic>

namespace {

std::uint32_t DrawStampShapeSerial()
{
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

StampShape::StampShape() : m_serial(DrawStampShapeSerial()) {}

StampShape::StampShape(const StampShape&) : m_serial(DrawStampShapeSerial()) {}

bool StampShape::IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to, const NavUnit* unit) const
{
    return IsPointClear(from, unit) && IsPointClear(to, unit);
}
