// An AI patrol route (script class "RouteInst"), made from a route entity
// and the chain of route points its "NextPoint" names lead through: open
// (its ends lead nowhere) or a ring (the last node leads back to the
// first). It keeps the route's settings: the unit filter, whether it is
// walked back and forth (ping-pong) and how many units it takes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/NamedAIScriptInstance.h"
#include "AILib/RouteCursor.h"
#include "AILib/RouteNode.h"

class AIMapPoints;
class AIRoutePoint;

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

class RouteInst : public NamedAIScriptInstance {
public:
    // A route of the scripts' own, without a name or nodes.
    RouteInst();
    RouteInst(qlr::ScriptModule* module, const char* name);
    ~RouteInst() override;

    // The route that starts at the point: its settings, then a node per
    // point along the chain of next names, which ends at an empty name or
    // one the points do not know (open), or at the first point's name (a
    // ring). A name met before that is not the first point's ends the chain
    // there as an open route, told in the log. Null for a point that does
    // not start a route.
    static std::unique_ptr<RouteInst> Build(qlr::ScriptModule* module, const AIRoutePoint& start,
                                            const AIMapPoints& points);

    RouteNode* GetFirstNode() const { return m_nodes.empty() ? nullptr : m_nodes.front().get(); }
    RouteNode* GetLastNode() const { return m_nodes.empty() ? nullptr : m_nodes.back().get(); }
    // The number of nodes.
    int GetLength() const { return static_cast<int>(m_nodes.size()); }
    const std::string& GetName() const { return m_name; }
    const char* GetNameText() const { return m_name.c_str(); }
    int GetCapacity() const { return m_capacity; }
    int GetUnitFilter() const { return m_unitFilter; }
    bool IsPingPong() const { return m_pingPong; }
    // Whether the last node leads back to the first.
    bool IsRing() const;
    void SetCapacity(int capacity) { m_capacity = capacity; }
    void SetUnitFilter(int filter) { m_unitFilter = filter; }
    void SetPingPong(bool pingPong) { m_pingPong = pingPong; }

    // The node at that place in the chain (0 the first); null for an index
    // outside it.
    RouteNode* GetNode(int index) const;
    // The node's place in the chain; -1 for a node that is not this route's
    // (or none).
    int IndexOf(const RouteNode* node) const;

    // One step of a unit following the route. The cursor's node counts as
    // reached within ten arrival radii of the unit's position (x-y), but
    // while the unit heads almost straight at it (and still will after the
    // displacement of this step) only within one radius, half of it with
    // precise arrival. A node reached hands the cursor to the next node in
    // its direction (the AI's sink hears that the node was passed); at an
    // open end a back-and-forth route turns round, any other route leaves
    // the cursor on no node. The target is the cursor's node's position;
    // without a node it is the zero vector and the answer is false.
    bool Advance(const qlr::Vector3& position, const qlr::Vector3& heading, const qlr::Vector3& displacement,
                 RouteCursor& cursor, qlr::Vector3& target) const;

    // A node after the last one.
    RouteNode* AddNode(const char* name, const qlr::Vector3& position);
    // The last node leads to the first and the first back to the last.
    void CloseRing();

    // Name (string), ping-pong (bool), capacity, unit filter (i32), ring
    // (bool), node count (i32), then per node its name (string), position
    // (vector) and utility (bool). Reading replaces the nodes; it stops at
    // the first value the stream cannot give.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

private:
    qlr::ScriptModule* m_module = nullptr;
    bool m_pingPong = false;
    int m_capacity = 1;
    int m_unitFilter = 0;
    std::string m_name;
    std::vector<std::unique_ptr<RouteNode>> m_nodes;
};
