#include "AILib/Pathfinding/NavShape.h"

#include <atomic>

namespace {

std::uint32_t DrawNavShapeSerial()
{
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

NavShape::NavShape() : m_serial(DrawNavShapeSerial()) {}

NavShape::NavShape(const NavShape&) : m_serial(DrawNavShapeSerial()) {}
