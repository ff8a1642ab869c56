// An obstacle shape that graphs stamp into their cells: its bounding box and
// a point test. Every shape carries a serial of its own, drawn when it is
// made (a copy draws a new one), by which graphs remember what they stamped
// for it; a serial is never given twice in a run.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class NavUnit;

class StampShape {
public:
    StampShape();
    StampShape(const StampShape&);
    StampShape& operator=(const StampShape&) { return *this; }
    virtual ~StampShape() = default;

    virtual void GetBounds(qlr::AAB& out) const = 0;
    // True when the point is clear of the shape for the unit (null: for
    // any unit).
    virtual bool IsPointClear(const qlr::Vector3& point, const NavUnit* unit) const = 0;
    // True when the segment is clear of the shape for the unit (null: for
    // any unit). A shape that knows only points answers by its point test
    // at both ends.
    virtual bool IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to, const NavUnit* unit) const;

    std::uint32_t GetSerial() const { return m_serial; }

    // The NavUnit serial of the unit the shape belongs to; 0: none.
    virtual std::uint32_t GetOwnerSerial() const { return 0; }
    // Whether a change of the shape also rebuilds the cluster entrances of
    // the graphs it stands on.
    virtual bool AffectsClusters() const { return false; }
    virtual bool IsBlocking() const { return true; }
    // Tells the shape that the graphs switched its blocking.
    virtual void SetBlocking(bool) {}
    // False once the shape that a stand-in answers for has gone: a queued
    // stamp of it then does nothing (its removal still runs).
    virtual bool IsPresent() const { return true; }

protected:
    // A stand-in that answers for another shape under that shape's serial
    // (StampShapeLease).
    struct SameSerial {};
    StampShape(const StampShape& shape, SameSerial) : m_serial(shape.m_serial) {}

private:
    std::uint32_t m_serial;
};
