// What the covers and the cover search ask of the world and of the AI: the
// AI's world time, the template agent of an object type, the navigation
// graph whose nodes tell where an agent can stand, the ground height, the
// entities and the players' entities around a point, and the waypoints the
// object index files near it. The AI's own answer is AICoverWorld; tests
// give their own.
#pragma once

#include <utility>
#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class EntityIterator;
class ScriptModule;
} // namespace qlr

class NavGraph;
class NavUnit;
class WPInst;

class CoverWorld {
public:
    virtual ~CoverWorld() = default;

    // World time in milliseconds.
    virtual float GetCoverTime() const = 0;
    // The module whose class "Cover" the covers take (null: none).
    virtual qlr::ScriptModule* GetCoverModule() const = 0;
    // The template agent of the object type (null: none).
    virtual const NavUnit* FindCoverTemplate(int objectType) const = 0;
    // The first graph of level 0 of the path registry (null: none).
    virtual const NavGraph* GetCoverGraph() const = 0;
    // The height of the first terrain that reports one at (x, y).
    virtual bool GetCoverGroundHeight(float x, float y, float& z) const = 0;
    // Offers the world's entities whose boxes meet the box to the iterator;
    // false when the query failed.
    virtual bool QueryCoverEntities(const qlr::AAB& box, qlr::EntityIterator& iterator) = 0;
    // The players' main entities (with a visual object) whose boxes meet
    // the sphere, each with its squared distance to the centre.
    virtual void QueryPlayerEntitiesInSphere(const qlr::Vector3& centre, float radius,
                                             std::vector<std::pair<float, qlr::Entity*>>& out) = 0;
    // The waypoints filed in the object index's cells that the box's ground
    // rectangle meets; false when there is no index or the query failed.
    virtual bool CollectCoverWaypoints(const qlr::AAB& box, std::vector<WPInst*>& out) = 0;
};
