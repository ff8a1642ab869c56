// The base of the naval unit records (the carrier's and the barque's):
// what a ship needs on the strategic map while its entity may not exist —
// heading, island, shown state, route entries, path and pending legs, the
// path follower, the two sail angles of its entity — and the map-object
// owner interface through which the strategic map treats the record like a
// unit entity.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Records/MapObjectOwner.h"
#include "ZeveDed/Entities/Records/PathFollower.h"
#include "ZeveDed/Entities/Records/VehicleBasic.h"
#include "math/qlr_vector.h"

class NavUnit;

namespace qlr {
class Vector2;
}

namespace game {

class NavalMapHost;
class NavalRecordHost;

class NavalBasic : public VehicleBasic, public MapObjectOwner {
public:
    // The map-object type of a ship record.
    static constexpr int NavalMapObjectType = 11;
    // The shown state: not decided yet, shown, hidden.
    static constexpr std::int32_t ShownUndecided = 0;
    static constexpr std::int32_t ShownOn = 1;
    static constexpr std::int32_t ShownOff = 2;
    // The path state: idle, legs to be searched, legs to be sailed straight.
    static constexpr std::int32_t PathIdle = 0;
    static constexpr std::int32_t PathSearch = 1;
    static constexpr std::int32_t PathStraight = 2;
    // The sail angles at rest (degrees).
    static constexpr float RestSailA = 180.0f;
    static constexpr float RestSailB = 0.0f;
    // What a shown carrier's entity takes and a hidden one gives back: its
    // event mask bits, and its entity flags (solid and active).
    static constexpr std::uint32_t ShownEventMask = 0x4000040;
    static constexpr std::uint32_t ShownEntityFlags = 0x202;
    // The strategic map's unit scale (map units per world unit) and the
    // world scale (its inverse).
    static constexpr float UnitScale = 0.01f;
    static constexpr float WorldScale = 100.0f;
    // How far from its island a ship is placed (times the island's spawn
    // scale).
    static constexpr float SpawnDistance = 960.0f;
    // The map object's flags: following a path, placed by a spawn, and the
    // placement beside the island.
    static constexpr std::uint32_t MapFollowing = 64;
    static constexpr std::uint32_t MapSpawned = 16;
    static constexpr std::uint32_t MapPlaced = 0x90;
    // How far ahead of the ship its path line is refreshed.
    static constexpr float PathLineReach = 48.0f;
    // The shortest segment a ship's path line keeps at the map's base zoom
    // (map units): the game's map scale.
    static constexpr float PathLineScale = UnitScale;

    // Route entry kinds, by the leg their point becomes and what is left
    // of the entry once it is handled: searched and removed, straight and
    // removed, searched and kept as straight, straight and kept as
    // searched, searched and kept as searched. The last three end a pass
    // of ProcessRoute.
    static constexpr std::int32_t RouteSearch = 0;
    static constexpr std::int32_t RouteStraight = 1;
    static constexpr std::int32_t RouteSearchThenStraight = 2;
    static constexpr std::int32_t RouteStraightThenSearch = 3;
    static constexpr std::int32_t RouteSearchKept = 4;
    static constexpr std::int32_t MaxRouteKind = RouteSearchKept;
    // No search runs.
    static constexpr std::int32_t NoPathRequest = -1;

    struct RouteEntry {
        qlr::Vector3 position;
        std::int32_t kind = 0;
    };

    ~NavalBasic() override;

    // The map-object owner interface.
    int GetMapObjectType() const override { return NavalMapObjectType; }
    StrategyMapObject* GetMapObject() const override { return EntityBasic::GetMapObject(); }
    // A different object held before is released through the game; the new
    // one is told its owner and registered under the record's owner.
    void SetMapObject(StrategyMapObject* object) override;
    EntityBasic* GetOwnerRecord() override { return this; }
    MapObjectOwner& GetMapObjectOwner() override { return *this; }
    using EntityBasic::ForgetMapObject;

    // Operations of the record table the ship records answer.
    bool IsShown() const override { return m_shown == ShownOn; }
    bool IsNaval() const override { return true; }
    PathFollower* GetPathFollower() const override { return m_follower.get(); }
    bool IsCruising() const override { return m_follower && m_follower->IsMoving(); }
    // Reads the two sail angles back from the entity.
    void StoreSail() override;
    // The owner's step of its unit list: the record's own step, the route
    // following, then the entity shown or hidden as the record's state
    // says it should be.
    void Process() override;

    // The ship's own operations.
    // Shows or hides the entity as the shown state says it should be; a
    // forced call applies it even when the state is already that.
    virtual void UpdateShown(bool force);
    virtual void ShowEntity();
    virtual void HideEntity();
    virtual float GetSailEfficiency() const { return 1.0f; }
    virtual void ResetEngineLevel() {}
    virtual float GetRemainingTravelTime() const { return 0.0f; }
    virtual bool IsEnemyNear() const { return false; }

    // The strategic movement.
    // The island (area) the ship belongs to or heads for; the shown state
    // is then re-evaluated.
    void SetTargetIsland(std::int32_t area);
    void AddRouteEntry(const qlr::Vector3& position, std::int32_t kind);
    void RemoveRouteEntry(std::size_t index);
    void SetRouteEntryKind(std::size_t index, std::int32_t kind);
    void ClearRouteEntries() { m_route.clear(); }
    // While cruising (or forced): route, path, path state, follower and
    // path line cleared.
    void Stop(bool force) override;
    // The naval path planned to 75 units before the owner's carrier on the
    // side of its island; to an island's dock point nearest to the ship
    // (nothing for an island without one); to the owner's stockpile island.
    virtual void SendToCarrier();
    virtual void SendToIsland(std::int32_t area);
    virtual void SendToStockpile();
    // Strategic seconds over a distance (map units) at the ship's template
    // speed; 0 without an entity or speed. To a point: over the distance
    // from the centre.
    float EstimateTravelTime(float distance) const;
    virtual float EstimateTravelTimeTo(const qlr::Vector2& point) const;
    // Unless a network host runs: the follower starts with the value and
    // the map object follows.
    void StartPath(float value);
    // The follower's own estimate; 0 without a follower.
    float GetPathTime() const;
    // At a dock point: the map object there with its heading; an entity is
    // placed there too, its sails reset.
    void PlaceAt(const qlr::Vector3& position, float heading);
    bool IsNearPath(const qlr::Vector2& point) const override;
    // The owner's share of a half turn (radians), and the offset of that
    // angle at a scale.
    float GetSpawnAngle() const;
    static qlr::Vector2 GetSpawnOffset(float angle, float scale);

    // The save block: the naval fields, then the vehicle block, then the
    // path follower's. A block cut short or carrying a value that is no
    // number leaves the naval fields as they were and logs one line.
    void WriteBlock(qlr::SerializeOutputAdapter& out) const override;
    bool ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context) override;

    // The heading (the record's map heading) kept within [0, 360); the
    // island is the record's.
    float GetMapHeading() const { return m_mapHeading; }
    void SetMapHeading(float degrees);
    bool IsKeptHidden() const { return m_keepHidden; }
    void SetKeptHidden(bool on) { m_keepHidden = on; }
    bool IsDockingPrompted() const { return m_dockingPrompted; }
    void SetDockingPrompted(bool on) { m_dockingPrompted = on; }
    float GetSailA() const { return m_sailA; }
    float GetSailB() const { return m_sailB; }
    void SetSailAngles(float a, float b)
    {
        m_sailA = a;
        m_sailB = b;
    }
    std::int32_t GetShownState() const { return m_shown; }
    std::vector<RouteEntry>& GetRouteEntries() { return m_route; }
    const std::vector<RouteEntry>& GetRouteEntries() const { return m_route; }
    std::vector<qlr::Vector3>& GetPath() { return m_path; }
    const std::vector<qlr::Vector3>& GetPath() const { return m_path; }
    std::vector<qlr::Vector3>& GetPendingLegs() { return m_pendingLegs; }
    std::int32_t GetPathState() const { return m_pathState; }
    void SetPathState(std::int32_t state) { m_pathState = state; }
    float GetBestDistance() const { return m_bestDistance; }
    void SetBestDistance(float distance) { m_bestDistance = distance; }
    std::int32_t GetPathRequest() const { return m_pathRequest; }
    void SetPathRequest(std::int32_t id) { m_pathRequest = id; }
    float GetTimeStamp(int i) const { return m_timeStamps[i & 1]; }
    void SetTimeStamp(int i, float t) { m_timeStamps[i & 1] = t; }
    // The path follower, made through the game when there is none; null
    // without the game's services.
    PathFollower* EnsurePathFollower();

    // ---- The route: entries given on the map, turned into legs that are
    // sailed straight or searched on the navigation graph, and the path
    // that the follower sails (NavalBasicRoute.cpp). The route holds map
    // positions; the path, the pending legs and the searches hold
    // action-world positions (the follower and the path line get them as
    // map positions). Without the game's route services both are one.
    //
    // Appends route entries from the last entry's point (the record's
    // centre for an empty route) to point. With search set the segment is
    // refined on the navigation graph and every refined point after the
    // first becomes an entry of the kind; a point equal to the start, or a
    // segment the graph cannot refine, gives the one entry (point, kind).
    void AddWaypoint(const qlr::Vector3& point, std::int32_t kind, bool search);
    const std::vector<RouteEntry>& GetRoute() const { return m_route; }
    bool HasPendingLegs() const { return !m_pendingLegs.empty(); }
    // Turns the route's entries from the front into pending legs as their
    // kinds say and starts them: searched legs through UpdatePathSearch,
    // straight legs sailed at once. A search still running is cancelled
    // first. False for an empty route.
    bool ProcessRoute();
    // Polls the running search (it runs on the navigation worker; this
    // never waits for it) and, once it has finished or none runs, takes
    // its points and requests the next leg; a search that found no path
    // is answered like a request refused. Nothing without pending legs.
    void UpdatePathSearch();
    // Hands path and route to the path follower and rebuilds the path
    // line; false (the follower idle, the path emptied) with fewer than
    // two points to sail.
    bool StartFollowing();
    // The path ends at the route's front, kept for a search of the route
    // after it (a straight run that stops where the search begins): the
    // follower sails to the front only.
    bool WaitsAtRouteFront() const;
    // The follower came to the route's front kept for a search: the front
    // is passed (it takes the centre) and the route after it processed.
    // False, and nothing done, for a route with nothing waiting.
    bool ContinueRouteFromFront();
    // The path line: the path's points, then the route entries'.
    void BuildRoutePath();
    // Append to the path or the pending legs unless the point equals the
    // list's last; insert at the path's front unless it equals its first.
    void AddPathPoint(const qlr::Vector3& point);
    void AddPendingLeg(const qlr::Vector3& point);
    void InsertPathPointFront(const qlr::Vector3& point);
    // The ship's own navigation agent for searches; null (the default):
    // the agent all ships share.
    virtual NavUnit* GetNavigationAgent() const { return nullptr; }

protected:
    NavalBasic(int kind, int item);

    // The ship entity's naval face; null without an entity or for an
    // entity that is no ship.
    NavalRecordHost* GetHost() const;
    NavalMapHost* GetMapHost() const;
    // The route following of the strategic step: path points and route
    // entries passed are taken off, the route processed on.
    void FollowRoute();
    // Advances the follower by a strategic step while it is active; the map
    // object takes the record's heading and the follower's place, and the
    // follower's end takes the sails in.
    void AdvanceFollower(float dt);
    // The map object follows the entity (its heading, and its place).
    void FollowEntity();
    // The tolerance of the path line's proximity test (map units).
    virtual float GetPathTolerance() const;
    // The record's map position (its map object's, else its centre).
    qlr::Vector3 GetMapPosition() const;
    // The record's centre and its map object move to a map position.
    void MoveOnMap(const qlr::Vector3& position);
    // The naval spawn around the common one: a record without an island
    // takes the game's current island; the matrix turns to the record's
    // heading; a ship that is not cruising is placed beside its island
    // (placed anew, turned towards the island, when it was destroyed or
    // had no map object); then it is active and no longer destroyed.
    InteractiveEntity* SpawnNaval(const qlr::Matrix43& at, bool a, bool b, bool c, bool d);
    // Logs the ship's name and its map position.
    void LogCenter() const;
    // The record's map object of its type, made through the game when
    // missing; null without the game's services.
    StrategyMapObject* EnsureMapObject();
    // The map object's block (made first when missing: a record saved
    // before its map object was made saves a new one).
    void WriteMapObject(qlr::SerializeOutputAdapter& out) const;
    bool ReadMapObject(qlr::SerializeInputAdapter& in);

private:
    // Stops a running search and forgets its id.
    void CancelPathSearch();
    // No way between two legs: the game hears "aipathnotfound", the path
    // and the pending legs are dropped (the route stays).
    void NoPathFound();

    std::unique_ptr<PathFollower> m_follower;
    bool m_keepHidden = false;
    bool m_dockingPrompted = false;
    float m_sailA = RestSailA;
    float m_sailB = RestSailB;
    std::int32_t m_shown = ShownUndecided;
    std::vector<RouteEntry> m_route;
    std::vector<qlr::Vector3> m_path;
    std::vector<qlr::Vector3> m_pendingLegs;
    std::int32_t m_pathState = PathIdle;
    float m_bestDistance = -1.0f;
    std::int32_t m_pathRequest = -1;
    float m_timeStamps[2] = {0.0f, 0.0f};
};

} // namespace game
