// The firing arc of one weapon group: from a mount point along an axis
// (both in the owner's frame), half a horizontal opening to each side and
// given angles below and above the axis (radians). It filters its source's
// candidates: an enemy (or any object, while it tests all) is reported when
// one of its hit zones lies in the arc, with the list of those zones; any
// other object is reported untested, with its default zone.
#pragma once

#include <functional>
#include <vector>

#include "AILib/AISensor.h"
#include "math/qlr_vector.h"

namespace tideai {

class TargetingComponent;

class ArcSensor : public AISensor {
public:
    ArcSensor(Object* owner, const qlr::Vector3& mount, const qlr::Vector3& axis, float halfAngle, float depression,
              float elevation);

    // False (nothing reported) without a source.
    bool Collect(std::vector<Object*>& objects) override;
    // Whether the point lies in the arc as the last Collect placed it.
    bool Covers(const qlr::Vector3& point) const override;
    // The target's zones in the arc when the last Collect reported it;
    // always -1, so that the caller uses the list.
    int GetTargetZones(const Object* target, std::vector<int>& zones) const override;

    // The direction of the arc's centre in the owner's frame; an arc that
    // turns on its owner (a soldier's view with the head) is set anew before
    // each Collect.
    const qlr::Vector3& GetAxis() const { return m_axis; }
    void SetAxis(const qlr::Vector3& axis) { m_axis = axis; }
    const qlr::Vector3& GetWorldMount() const { return m_worldMount; }
    const qlr::Vector3& GetWorldAxis() const { return m_worldAxis; }

    // A weapon's pick among the last report: the live object hostile to the
    // given targeting that the caller accepts, nearest to the mount at the
    // first of its zones in the arc (an equal distance keeps the one
    // reported first). False when none qualifies.
    struct Pick {
        Object* object = nullptr;
        int zone = -1;
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    bool PickNearestHostile(const TargetingComponent& targeting, const std::function<bool(const Object&)>& accept,
                            Pick& pick) const;

private:
    // The object goes into the reports (once); its zone list is answered.
    std::vector<int>& Report(Object* object, std::vector<Object*>& objects);

    qlr::Vector3 m_mount;
    qlr::Vector3 m_axis;
    float m_halfAngle;
    float m_depression;
    float m_elevation;
    qlr::Vector3 m_worldMount = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_worldAxis = qlr::Vector3(1.0f, 0.0f, 0.0f);
    std::vector<std::vector<int>> m_zoneLists;
};

} // namespace tideai
