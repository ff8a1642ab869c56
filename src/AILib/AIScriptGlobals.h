// The AI script's global functions that the AI library answers itself, over
// the AI manager's object index (AIManager::GetInstance):
//
// - the sphere queries "QueryUnitsBySphere"(centre, radius, out Object
//   array, out int count) and "QueryUnitsBySphereEx"(centre, radius, Player,
//   includeEnemies, includeOthers, movingOnly, out Object array, out int
//   count), in the engine's argument-array form since they need the
//   declared size of the array: the living objects (relative health above
//   0) within the radius of the centre, measured in x and y only, in the
//   order of the index's cells and of each cell's objects; the first n
//   entries of an array declared with n are cleared first, and true comes as
//   soon as the array is full or once every cell is walked. An array
//   declared with no elements leaves the result and the array as they were;
//   no index (or a query that fails) answers false. With a player, and not
//   both include flags, an enemy of the player passes only with
//   includeEnemies and any other object only with includeOthers; movingOnly
//   drops objects of movement class 0.
// - the waypoint searches "FindClosestWayPoint"(centre, radius, excluded) ->
//   the nearest waypoint's position (the zero vector for none), any waypoint
//   in the box of the radius, locked or not; "FindClosestCoverPoint" and
//   "FindClosestSnipePoint"(centre, radius, threat Object, excluded) -> the
//   nearest unlocked waypoint within the radius (x, y and z) that gives
//   cover from the threat's position or is good for sniping at it, or null.
//   Of two at the same distance the later one in the walk wins.
// - the cover search "FindClosestCover"(Object agent, point, radius, Object
//   threat, out int slot, Cover previous) -> Cover, in the argument-array
//   form: the AI manager's cover (AIManager::FindCover) for the agent near
//   the point against the threat's position, never the previous cover;
//   null without agent, threat or cover. The slot is written only when a
//   cover is found.
// - the height query "GetHeight"(point) -> the highest surface the AI
//   manager's navigation shapes give at the point, every shape asked and no
//   unit asking; 0 when none is higher (over the open sea) or there is no
//   manager.
//
// A script value that is not the AI's own object (nor player, nor waypoint)
// counts as none. Main thread only: the sphere queries' cell lists are
// process-wide and not reentrant.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
class Variable;
struct IVariable;
} // namespace qlr

class WPInst;

class AIScriptGlobals {
public:
    // The radius beyond which the waypoint search of any waypoint starts:
    // the largest float.
    static constexpr float kAnyWaypointStart = 3.4028235e38f;

    static void QueryUnitsBySphere(qlr::IVariable** args, qlr::Variable* result);
    static void QueryUnitsBySphereEx(qlr::IVariable** args, qlr::Variable* result);
    static float GetHeight(const qlr::Vector3& point);
    static qlr::Vector3 FindClosestWayPoint(const qlr::Vector3& centre, float radius, qlr::Instance* excluded);
    static WPInst* FindClosestCoverPoint(const qlr::Vector3& centre, float radius, qlr::Instance* threat,
                                         qlr::Instance* excluded);
    static void FindClosestCover(qlr::IVariable** args, qlr::Variable* result);
    static WPInst* FindClosestSnipePoint(const qlr::Vector3& centre, float radius, qlr::Instance* threat,
                                         qlr::Instance* excluded);
};
