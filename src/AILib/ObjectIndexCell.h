// A cell (leaf) of the object index and what lies in it: the waypoints, the
// route nodes,
// obstacle shapes that path queries test, the registered AI objects, the
// links of shapes to the navigation graphs they are stamped into, and the
// navigation shapes (height grids) filed there, and the serials of the
// sub-graph records whose bounds reach into it.
// Obstacles and objects are sets in the order of their serials. Every list
// is read and changed under the index's lock.
#pragma once

#include <cstdint>

#include "AILib/ObjectIndexNode.h"
#include "AILib/ObjectListEntry.h"
#include "AILib/ObstacleListEntry.h"
#include "AILib/Pathfinding/ShapeGraphLink.h"
#include "common/qlr_containers.h"

class NavShape;
class RouteNode;
class WPInst;

class ObjectIndexCell : public ObjectIndexNode {
public:
    ObjectIndexCell() : ObjectIndexNode(true) {}
    ~ObjectIndexCell() = default;
    ObjectIndexCell(const ObjectIndexCell&) = delete;
    ObjectIndexCell& operator=(const ObjectIndexCell&) = delete;

    qlr::Array<WPInst*>& GetWaypoints() { return m_waypoints; }
    const qlr::Array<WPInst*>& GetWaypoints() const { return m_waypoints; }
    qlr::Array<RouteNode*>& GetRouteNodes() { return m_routeNodes; }
    const qlr::Array<RouteNode*>& GetRouteNodes() const { return m_routeNodes; }
    qlr::Set<ObstacleListEntry>& GetObstacles() { return m_obstacles; }
    const qlr::Set<ObstacleListEntry>& GetObstacles() const { return m_obstacles; }
    qlr::Set<ObjectListEntry>& GetObjects() { return m_objects; }
    const qlr::Set<ObjectListEntry>& GetObjects() const { return m_objects; }
    qlr::Array<ShapeGraphLink>& GetGraphLinks() { return m_graphLinks; }
    const qlr::Array<ShapeGraphLink>& GetGraphLinks() const { return m_graphLinks; }
    qlr::Array<NavShape*>& GetNavShapes() { return m_navShapes; }
    const qlr::Array<NavShape*>& GetNavShapes() const { return m_navShapes; }
    qlr::Array<std::uint32_t>& GetSubGraphs() { return m_subGraphs; }
    const qlr::Array<std::uint32_t>& GetSubGraphs() const { return m_subGraphs; }

private:
    qlr::Array<WPInst*> m_waypoints;
    qlr::Array<RouteNode*> m_routeNodes;
    qlr::Set<ObstacleListEntry> m_obstacles;
    qlr::Set<ObjectListEntry> m_objects;
    qlr::Array<ShapeGraphLink> m_graphLinks;
    qlr::Array<NavShape*> m_navShapes;
    qlr::Array<std::uint32_t> m_subGraphs;
};
