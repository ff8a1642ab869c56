// An obstacle of the game's AI navigation: an entity's box in the plane
// (its height left aside), stamped into the island's grid. A point is clear
// of it outside the box, for every unit.
#pragma once

#include "AILib/Pathfinding/StampShape.h"
#include "math/qlr_vector.h"

namespace game {

class NavObstacleBox : public StampShape {
public:
    explicit NavObstacleBox(const qlr::AAB& box) : m_box(box) {}

    void GetBounds(qlr::AAB& out) const override { out = m_box; }
    bool IsPointClear(const qlr::Vector3& point, const NavUnit* unit) const override;

private:
    qlr::AAB m_box;
};

} // namespace game
