// Whether a unit sees (or can shoot at) another object: lines traced from
// an eye or muzzle point to the other object's hit zones, the nearest zone
// first, then the default one, then the rest in order. A line is clear
// when the trace answers true and its measure stays below the visibility
// limit; the visibility is then 1 - measure / limit (not below 0). One
// tester serves every unit of a class; it keeps nothing between tests.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class Object;

namespace tideai {

class LineOfSightWorld;

class LineOfSightTester {
public:
    // Trace flags: with the caller's flag bit 0, and without.
    static constexpr std::uint32_t kShotFlags = 0x1050;
    static constexpr std::uint32_t kSightFlags = 0x1250;
    static constexpr std::uint32_t kTraceOption = 0x80000;

    // The world is not owned and outlives the tester; limit is the game's
    // visibility limit.
    LineOfSightTester(LineOfSightWorld* world, float limit) : m_world(world), m_limit(limit) {}
    virtual ~LineOfSightTester() = default;
    LineOfSightTester(const LineOfSightTester&) = delete;
    LineOfSightTester& operator=(const LineOfSightTester&) = delete;

    // How well the viewer's sight point sees the target (0: not at all);
    // the zone seen goes into `zone` (when given) on success.
    virtual float TestObject(Object* target, Object* viewer, std::int32_t* zone, int flags);
    // The same from a point; without a target (or a target without hit
    // zones) the point itself is traced.
    virtual float TestPoint(const qlr::Vector3& targetPoint, const qlr::Vector3& fromPoint, Object* target,
                            Object* shooter, int flags);

    float GetLimit() const { return m_limit; }

private:
    // One line; true when clear, with its measure in `value`.
    bool Attempt(const qlr::Vector3& from, const qlr::Vector3& to, const Object* first, const Object* second,
                 int flags, float& value) const;
    // The nearest zone of the target from the point, then its default, then
    // the others, until a line is clear; the zone's index or -1.
    int TraceZones(Object* target, const qlr::Vector3& from, const Object* first, int flags, float& value) const;
    float Visibility(float value) const;

    LineOfSightWorld* m_world;
    float m_limit;
};

} // namespace tideai
