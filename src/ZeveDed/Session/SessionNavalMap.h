// What the naval records ask of the game on the strategic map, as the game
// object answers it: its islands by area (their spawn scale from their
// template rows), their dock points and regions, the sides' stockpiles,
// the naval path planner of the carrier orders, the time warp, the game
// events, the arrivals of the carrier and the barque with its cargo, the
// campaign's acceptance, the view, the environment's visibility range and
// the world's time slice.
// Installed for the game object's lifetime.
#pragma once

#include "ZeveDed/Entities/Records/NavalMapSession.h"

class CGame;
class VHPlayer;

class SessionNavalMap : public game::NavalMapSession {
public:
    explicit SessionNavalMap(CGame& game);
    ~SessionNavalMap() override;
    SessionNavalMap(const SessionNavalMap&) = delete;
    SessionNavalMap& operator=(const SessionNavalMap&) = delete;

    bool GetIsland(int area, Island& island) override;
    // The island's dock points keep no heading of their own: 0.
    bool FindNearestDockPoint(int area, const qlr::Vector3& from, DockPoint& dock) override;
    int FindIslandAt(int startArea, const qlr::Vector3& point) override;
    int GetStockpileIsland(const game::UnitOwner* owner) override;
    // The carrier orders' planner for the naval unit the record sails as;
    // false for a record that sails as none.
    bool PlanNavalPath(game::NavalBasic& record, const qlr::Vector3& target, bool append, bool issue) override;
    int GetPlayerCount() override;
    bool IsGameState1() override;
    TimeWarp GetTimeWarp() override;
    void StopTimeWarp(bool arrival) override;
    void RaiseGameEvent(const char* name) override;
    // Logged ("Naval: ..." lines) and raised to the game scripts as the
    // event "carrierarrived".
    void OnCarrierArrived(game::CarrierBasic& carrier, const qlr::Vector3& position, int island) override;
    bool AcceptCarrierArrival(int currentIsland, int island) override;
    // Logged; an accepted arrival centres the map on the island.
    void ShowArrival(int area, bool accepted, bool stopping, unsigned viewFlags) override;
    // The local player's barque unloads for its time and the radio says so
    // (message 53).
    void OnBarqueArrived(game::BarqueBasic& barque) override;
    // The barque's cargo goes whole into its side's carrier storage and the
    // campaign hears of the barque at the carrier; at the stockpile the
    // barque takes the stockpile storage aboard. Both logged.
    void UnloadBarque(game::BarqueBasic& barque) override;
    void LoadBarque(game::BarqueBasic& barque) override;
    // The environment's range for the record's side (false without a side
    // or an environment manager, or where its weather sets none).
    bool GetVisibilityRange(const game::UnitOwner* owner, const qlr::Vector3& at, float& range) override;
    float GetWorldTimeSlice() override;

private:
    VHPlayer* FindPlayer(const game::UnitOwner* owner) const;

    CGame& m_game;
};
