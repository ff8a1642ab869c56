// The orders of the strategic map: a carrier sent to a position or an
// island, its naval moves planned round the islands, docking, its path
// turned into waypoints, and the moves and orders of the other units the
// map gives them. One belongs to each session (its parts), and works on
// the session's islands, players and pointer.
#pragma once

#include "math/qlr_vector.h"

class CGame;
class NavalUnit;
class StrategyObject;
class VHPlayer;

namespace game {
class EntityBasic;
class GameEntity;
} // namespace game

class SessionCarrierOrders {
public:
    explicit SessionCarrierOrders(CGame& game) : m_game(game) {}
    SessionCarrierOrders(const SessionCarrierOrders&) = delete;
    SessionCarrierOrders& operator=(const SessionCarrierOrders&) = delete;

    // A player's carrier sails as the naval unit of its carrier record. To
    // a position: with heading -1 straight there, else past it along the
    // heading (two legs 10 before and after it). To an island: to its free
    // dock point nearest to the carrier ("carriernofreedockpoint" without
    // one).
    bool SendCarrierToPosition(VHPlayer* player, const qlr::Vector3& position, float heading);
    bool SendCarrierToIsland(VHPlayer* player, int island);
    // In a campaign the campaign script may refuse the island first.
    bool SendControlledCarrierToIsland(int island);
    // Plans a naval move to the map point: a dock approach, an open-sea run
    // round the islands in the way, or a local move inside the current
    // island's circle. Without append the path starts again at the unit;
    // then the order is carried out (CommandUnit). False when no island is
    // near the target, the unit or the session, or no route exists.
    bool PathProcessNaval(NavalUnit* unit, const qlr::Vector2& target, bool append, bool issue);
    // A unit that does not sail moves through the action world's
    // navigation: the append flag counts only for a unit of the local
    // player; unless appending its course starts again. The AI's nearest
    // point that the unit's agent reaches (kind 1 near a pointed
    // interactive unit: a radius grown by twice that unit's visual sphere,
    // no depth limit) joins the course, and the unit takes the order; no
    // reachable point adds nothing. Without the AI, its graph or an agent
    // the map point itself joins. Answers true for a unit.
    bool MoveUnitTo(game::EntityBasic* unit, const qlr::Vector2& position, bool append);
    // The order of a clicked unit. While the pointer controller rests
    // (states 0 and 5) only the carrier takes one. The carrier: over the
    // network only the event "carriernetwork" (and the order is cleared);
    // else, while it holds an order, its waypoints are built from its path.
    // Another unit: with a pointed unit of another player, boarding or
    // docking at it, else its attack; with a pointed marker, the units to
    // the controlled player's carrier (control mode full), else boarding or
    // docking at the marker's unit; else, in the pointer's move mode, a
    // move to the position (appended unless replace), and a carrier's unit
    // raises its "waypoint" event. The controlled player gives the orders.
    void CommandUnit(game::GameEntity* unit, const qlr::Vector3& position, bool replace, bool issue);
    void CommandCarrier(NavalUnit* unit, bool issue);
    int BuildCarrierWaypoints(NavalUnit* unit, bool routed);
    // Appends the rim approach from the point to the island's free dock
    // point nearest to it, which becomes the unit's dock position.
    void DockNearbyIsland(NavalUnit* unit, StrategyObject& path, const qlr::Vector2& point, int island);
    // With clearDisplay the current unit's carrier order state goes; with
    // clearFlag the carrier-order-given flag.
    void ClearCarrierOrder(bool clearFlag, bool clearDisplay);
    bool IsCarrierOrderGiven() const { return m_carrierOrderGiven; }
    // A route kind of a naval order beside the planner's: a local move
    // inside the current island's circle.
    static constexpr int RouteLocal = 5;

private:
    // A local move of the carrier: the target when the action world's
    // navigation lets the carrier reach it, else "carriernoautosail" for
    // the local side's carrier.
    void AddLocalMove(NavalUnit* unit, const qlr::Vector2& target);
    // A point beside the dock point that the navigation reaches from it,
    // tried along the island's outward axis and beside it; the point
    // itself when none is.
    qlr::Vector2 FindReachablePoint(const qlr::Vector2& point, const qlr::Vector2& centre) const;

    CGame& m_game;
    bool m_carrierOrderGiven = false;
};
