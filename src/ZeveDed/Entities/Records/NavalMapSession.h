// What the naval unit records ask of the game while they move on the
// strategic map: the islands by area (place, radius, spawn scale, nearest
// dock point, the island whose region holds a point), a side's stockpile
// island, the naval path planner, the number of players, the game state,
// the time warp, the game events, the carrier's and the barque's arrival
// handling, the campaign's acceptance of an arrival, the interface and
// the view on arrival, the visibility range, and the world's time slice.
// The game object installs its own for its lifetime; without one the
// records plan nothing and raise nothing.
#pragma once

#include "math/qlr_vector.h"

namespace game {

class BarqueBasic;
class CarrierBasic;
class NavalBasic;
class UnitOwner;

class NavalMapSession {
public:
    virtual ~NavalMapSession() = default;

    // The session installed (null: none). Null takes it back.
    static NavalMapSession* Get();
    static void Install(NavalMapSession* session);

    struct Island {
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float radius = 0.0f;
        // The island template's SpawnScale.
        float spawnScale = 1.0f;
    };
    struct DockPoint {
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float heading = 0.0f;
    };
    struct TimeWarp {
        // Faster than normal and engaged.
        bool running = false;
        // Its state is 3 or 4: it is coming to an end.
        bool stopping = false;
        // The island's area it is aimed at (-1: none).
        int target = -1;
    };

    // False for an area no island has.
    virtual bool GetIsland(int area, Island& island) = 0;
    // The island's dock point nearest to a point; false when it has none.
    virtual bool FindNearestDockPoint(int area, const qlr::Vector3& from, DockPoint& dock) = 0;
    // The area of the island whose region holds the point (the search
    // starts at an island); -1 when none.
    virtual int FindIslandAt(int startArea, const qlr::Vector3& point) = 0;
    // The area of a side's stockpile island; -1 without one.
    virtual int GetStockpileIsland(const UnitOwner* owner) = 0;
    // Plans a naval path for a record to a strategic position.
    virtual bool PlanNavalPath(NavalBasic& record, const qlr::Vector3& target, bool append, bool issue) = 0;
    virtual int GetPlayerCount() = 0;
    // The game is in its state 1.
    virtual bool IsGameState1() = 0;
    virtual TimeWarp GetTimeWarp() = 0;
    // Stops the running time warp; with arrival its arrival flag is set first.
    virtual void StopTimeWarp(bool arrival) = 0;
    // A game event to the game scripts ("carrierenemydetected", ...).
    virtual void RaiseGameEvent(const char* name) = 0;
    // The game's carrier-arrival handling (owner, path line, map position,
    // island), then its arrival event for the record (flags 1, 1).
    virtual void OnCarrierArrived(CarrierBasic& carrier, const qlr::Vector3& position, int island) = 0;
    // The campaign's "OnCarrierReachedDestination" (current island, the
    // record's island): whether the arrival is accepted; true outside a
    // campaign.
    virtual bool AcceptCarrierArrival(int currentIsland, int island) = 0;
    // The local player's carrier came to an island: the interface goes
    // back to the map (stopping: the time warp is coming to an end), the
    // island is marked, and an accepted arrival moves the strategic view
    // to the island with the view flags.
    virtual void ShowArrival(int area, bool accepted, bool stopping, unsigned viewFlags) = 0;
    // The barque reached the carrier (the local player's starts unloading
    // and its radio message plays), was unloaded into the carrier storage
    // (the campaign hears of it), and loads at the stockpile.
    virtual void OnBarqueArrived(BarqueBasic& barque) = 0;
    virtual void UnloadBarque(BarqueBasic& barque) = 0;
    virtual void LoadBarque(BarqueBasic& barque) = 0;
    // The environment's visibility range for a side at a world position;
    // false without one.
    virtual bool GetVisibilityRange(const UnitOwner* owner, const qlr::Vector3& at, float& range) = 0;
    // The world's time slice (seconds).
    virtual float GetWorldTimeSlice() = 0;
};

} // namespace game
