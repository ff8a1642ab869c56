// The nearest waypoint of the cells a query visits within a distance limit:
// any waypoint (mode 0), an unlocked one good for sniping at the threat
// (mode 1), or an unlocked one that gives cover from it (any other mode).
// Distances are straight, in three dimensions, and compared squared; a
// waypoint at the limit counts, and of two at the same distance the one
// visited later wins. The excluded waypoint (may be null) is never chosen.
#pragma once

#include "AILib/QueryVisitor.h"
#include "math/qlr_vector.h"

class ObjectIndex;
class WPInst;

class NearestWaypointSearch : public QueryVisitor {
public:
    static constexpr int kAnyWaypoint = 0;
    static constexpr int kSnipePoint = 1;
    static constexpr int kCoverPoint = 2;

    NearestWaypointSearch(const qlr::Vector3& centre, const qlr::Vector3& threat, int mode, float limitSquared,
                          const WPInst* excluded)
        : m_centre(centre), m_threat(threat), m_mode(mode), m_bestDistance(limitSquared), m_pExcluded(excluded)
    {
    }

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

    // The best waypoint so far (null: none) and its squared distance (the
    // limit while there is none).
    WPInst* GetResult() const { return m_pResult; }
    float GetBestDistance() const { return m_bestDistance; }

    // The AI's closest-point queries: a search over the box of half size
    // radius around the centre, the limit the square of the radius.
    static WPInst* Find(ObjectIndex& index, const qlr::Vector3& centre, const qlr::Vector3& threat, int mode,
                        float radius, const WPInst* excluded);

private:
    qlr::Vector3 m_centre;
    qlr::Vector3 m_threat;
    int m_mode;
    float m_bestDistance;
    WPInst* m_pResult = nullptr;
    const WPInst* m_pExcluded;
};
