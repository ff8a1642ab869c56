// A height grid that moves with a unit: its box and cells lie in the frame
// of the AI object it follows, and every query is brought into that frame
// first (the object's matrix read under the object's lock), x and y moved
// into the frame while z keeps its height. It is asked by every query of the
// registry; the unit it follows never stands on it.
#pragma once

#include "AILib/Pathfinding/HeightGrid.h"

class Object;

class AttachedHeightGrid : public HeightGrid {
public:
    // follows: the object the grid moves with (not owned; whoever registers
    // the grid removes it before the object goes).
    AttachedHeightGrid(Object* follows, const qlr::AAB& localBox, float cellSize, float heightScale);

    void StampEntity(qlr::Entity* entity, bool raise) override;
    bool GetHeight(const qlr::Vector3& point, float& height, const NavUnit* asker) const override;
    void IntersectSegment(SegmentHit& hit, const qlr::Vector3& from, const qlr::Vector3& to) const override;
    bool IsGlobal() const override { return true; }

    const Object* GetFollowed() const { return m_follows; }

private:
    qlr::Vector3 ToLocal(const qlr::Vector3& point) const;

    Object* m_follows;
};
