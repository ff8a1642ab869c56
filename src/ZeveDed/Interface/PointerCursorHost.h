// What the pointer cursor asks of the game: the pointer's point on the
// strategic map and the flag of the strategy camera, the controlled player
// and its current unit, the conversion of a map point into the action
// world, the entity the pointer points at, the edge-scroll heading of the
// controller, the AI that rates and reaches points, and the player's order
// for a drag. The game object installs its own for its lifetime; without
// one the cursor sees no unit and its state stays the valid one.
#pragma once

#include "math/qlr_vector.h"

class AIManager;
class VHPlayer;

namespace game {
class InteractiveEntity;
} // namespace game

class PointerCursorHost {
public:
    virtual ~PointerCursorHost() = default;

    // The host installed (null: none).
    static PointerCursorHost* Get();
    static void Install(PointerCursorHost* host);

    // The game's pointer position on the strategic map.
    virtual qlr::Vector3 GetPointerPoint() = 0;
    // The strategy camera's flag (its island-selection level); false
    // without a strategy camera.
    virtual bool GetStrategyCameraFlag() = 0;
    virtual VHPlayer* GetControlledPlayer() = 0;
    // The controlled player's current unit, when it is an interactive
    // entity.
    virtual game::InteractiveEntity* GetCurrentUnit() = 0;
    virtual qlr::Vector3 Strategy2Action(const qlr::Vector3& map) = 0;
    // The interactive entity that the pointed unit or marker shows; null
    // when it points at none.
    virtual game::InteractiveEntity* GetPointedEntity() = 0;
    // The heading of the controller's edge scroll, in degrees.
    virtual float GetEdgeScrollHeading() = 0;
    virtual const AIManager* GetAI() = 0;
    // The controlled player's order for a drag from start to end on the
    // map; true when it became an order.
    virtual bool GiveDragOrder(const qlr::Vector3& start, const qlr::Vector3& end) = 0;
};
