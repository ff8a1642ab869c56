// A naval unit as the carrier orders drive it on the strategic map: its
// centre there, the island whose number it holds, its strategy object (the
// path it sails), whether it flies, its side, the dock position it is bound
// for, whether it holds an order state, and its waypoint list.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/NavalWaypoints.h"
#include "math/qlr_vector.h"

class StrategyObject;

namespace game {
class UnitOwner;
}

class NavalUnit : public NavalWaypoints {
public:
    virtual qlr::Vector2 GetMapCentre() const = 0;
    // The number of the island the unit is at; -1 for none.
    virtual int GetIslandNumber() const = 0;
    virtual StrategyObject& GetStrategyObject() = 0;
    virtual game::UnitOwner* GetOwnerPlayer() const = 0;
    virtual bool IsFlying() const { return false; }
    // The unit records the island it is bound for.
    virtual void SetDestinationIsland(int island) = 0;
    virtual void SetDockPosition(const qlr::Vector3& position) = 0;
    // The path changed; the unit takes it up.
    virtual void OnPathChanged() = 0;
    // An order state exists (the order shown for the unit); releasing it
    // clears the order display.
    virtual bool HasOrderState() const = 0;
    virtual void ReleaseOrderState() = 0;
};
