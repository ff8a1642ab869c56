// An obstacle shape that graphs stamp into their cells: its bounding box and
// a point test. Every shape carries a serial of its own, drawn when it is
// made (a copy draws a new one), by which graphs remember what they stamped
// for it; a serial is never given twice in a run.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class NavUnit;

class NavShape {
public:
    NavShape();
    NavShape(const NavShape&);
    NavShape& operator=(const NavShape&) { return *this; }
    virtual ~NavShape() = default;

    virtual void GetBounds(qlr::AAB& out) const = 0;
    // True when the point is clear of the shape for the unit (null: for
    // any unit).
    virtual bool IsPointClear(const qlr::Vector3& point, const NavUnit* unit) const = 0;

    std::uint32_t GetSerial() const { return m_serial; }

private:
    std::uint32_t m_serial;
};
