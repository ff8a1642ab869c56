// What the group orders of a player ask of its units: the unit's order
// dispatcher (kind 1 a move to the point, 3 an attack on the target, 7 the
// Roridu's special action on it, 8 an order on an entity picked on the
// map; with the target or none, the queue and report flags, the point and
// the member's index), whether the unit has an AI, has an order and holds,
// holding and continuing, assisting another unit and going back to its
// carrier, whether it reports itself ready, and the building a Roridu waits
// to capture. The units implement it; Get answers the one chosen for the
// process (null: none, and the orders reach nobody).
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
} // namespace qlr

namespace game {
class GameEntity;
class InteractiveEntity;
} // namespace game

class UnitOrders {
public:
    static constexpr int Move = 1;
    static constexpr int Attack = 3;
    static constexpr int Special = 7;
    static constexpr int MapPick = 8;

    virtual ~UnitOrders() = default;

    static UnitOrders* Get();
    static void Choose(UnitOrders* orders);

    virtual void Dispatch(game::InteractiveEntity* unit, int kind, qlr::Entity* target, bool queue, bool report,
                          const qlr::Vector3& point, int index) = 0;
    virtual bool HasAI(game::InteractiveEntity* unit) const = 0;
    virtual bool HasOrder(game::InteractiveEntity* unit) const = 0;
    virtual bool IsHolding(game::InteractiveEntity* unit) const = 0;
    virtual void Hold(game::InteractiveEntity* unit) = 0;
    virtual void Continue(game::InteractiveEntity* unit) = 0;
    virtual void Assist(game::InteractiveEntity* unit, game::InteractiveEntity* leader) = 0;
    virtual void SendToCarrier(game::InteractiveEntity* unit, bool flag) = 0;
    // The ground's height under the point (aircraft take their map orders
    // above it).
    virtual float GroundHeight(const qlr::Vector3& point) const = 0;
    // Ready for an emergency order: its AI has nothing left to do.
    virtual bool IsReady(game::InteractiveEntity* unit) const = 0;
    // The unit takes the building as the one it waits to capture: 0 when
    // it does, a negative answer when it refuses.
    virtual int TakeCaptureTarget(game::InteractiveEntity* unit, game::GameEntity* building) = 0;
    // When the building is the one the unit waits for, the unit starts
    // capturing it; whether it started.
    virtual bool StartCapture(game::InteractiveEntity* unit, game::GameEntity* building) = 0;
};
