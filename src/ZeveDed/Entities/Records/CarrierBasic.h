// The carrier's record (kind 1, list position 0): a naval record with the
// carrier's repair system, the island it was sent to, its last position,
// destination and engine vector, its radar and fuel ranges and the items
// installed on the carrier.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Entities/Records/RepairSystem.h"

namespace qlr {
class Instance;
}

namespace game {

class CarrierBasic : public NavalBasic {
public:
    // The game constant of the default radar range (read in world units)
    // and the strategic map's unit scale.
    static constexpr int DefaultRadarConstant = 4163;
    static constexpr float UnitScale = 0.01f;

    explicit CarrierBasic(int item = -1);
    ~CarrierBasic() override;

    // The record table.
    void ResetSail() override;
    int AddInstalledItem(int id) override;
    int AddInstalledItem(const CItemTemplate* item) override;
    void MountInstalledItems() override;
    bool TracksRadar() const override { return true; }
    void RequestRefresh() override { m_refresh = true; }

    // The ship's operations.
    // The health of the entity's first repair zone; 1.0 without an entity.
    float GetSailEfficiency() const override;
    // With an entity, its engine level becomes 0.
    void ResetEngineLevel() override;

    // The strategic step: the repair system's, the route following, the
    // path follower and the map object, the island it is at, the radar and
    // fuel ranges and, for the local player, the enemy carrier's coming
    // and going.
    void Process() override;
    // The naval stop; the engine vector goes too, and when forced the
    // pending legs, the strategy target and the destination.
    void Stop(bool force) override;
    // Sailing to the island it was sent to on the map (its follower holds
    // the path there).
    bool IsBusy() const override { return m_strategyTarget != -1 && IsCruising(); }
    // While the follower is active: the estimate over the path left.
    float GetRemainingTravelTime() const override;
    // The other side's carrier (the enemy's for the local player, else the
    // controlled player's), alive, within the enemy distance.
    bool IsEnemyNear() const override;
    // The ranges shown about the carrier on the map (map units), never
    // below the range floor: the radar's at once, the fuel's moving
    // towards the new value over the world's time slice. Nothing when the
    // value is the one held, unless forced.
    void SetRadarRange(float range, bool force);
    void SetFuelRange(float range, bool force);
    // The carrier reached its strategy target: the game's arrival handling
    // and event, then the target is cleared. A destination reached while
    // the other side's carrier is elsewhere only clears the destination and
    // the target.
    void ArriveAtIsland();
    // The local player's carrier coming to its island: the time warp
    // stopped, the interface and the view back, the campaign asked.
    void CheckIslandArrival(bool moving);
    // The carrier at its island's dock: within five island radii of its
    // place and not cruising.
    bool IsDockedAt(std::int32_t area) const;
    // The player may steer the carrier by hand: its unit is in the action
    // world.
    bool CanBeSteered() const { return GetEntity() && IsShown(); }

    // The record's own operations.
    // The repair system made through the game for this record, in place
    // of the one held; nothing without the game's maker.
    void CreateRepairSystem();
    RepairSystem* GetRepairSystem() const { return m_repairSystem.get(); }
    // The last position becomes the entity's, or 0,0,0 without one.
    void StoreLastPosition();
    // A new target asks for a new arrival prompt.
    void SetStrategyTarget(std::int32_t area)
    {
        m_strategyTarget = area;
        SetDockingPrompted(false);
    }
    std::int32_t GetStrategyTarget() const { return m_strategyTarget; }

    void WriteBlock(qlr::SerializeOutputAdapter& out) const override;
    bool ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context) override;

    std::int32_t GetSecondIsland() const { return m_secondIsland; }
    void SetSecondIsland(std::int32_t area) { m_secondIsland = area; }
    const qlr::Vector3& GetLastPosition() const { return m_lastPosition; }
    const qlr::Vector3& GetDestination() const { return m_destination; }
    void SetDestination(const qlr::Vector3& point) { m_destination = point; }
    // First engine throttle, turn value, second engine throttle.
    const qlr::Vector3& GetEngineVector() const { return m_engineVector; }
    void SetEngineVector(const qlr::Vector3& engines) { m_engineVector = engines; }
    float GetRadarRange() const { return m_radarRange; }
    float GetFuelRange() const { return m_fuelRange; }
    void SetFuelRangeValue(float range) { m_fuelRange = range; }
    bool IsRefreshRequested() const { return m_refresh; }
    void ClearRefresh() { m_refresh = false; }
    bool IsEnemyDetected() const { return m_enemyDetected; }
    void SetEnemyDetected(bool on) { m_enemyDetected = on; }
    // Ascending, each identifier once.
    const std::vector<std::int32_t>& GetInstalledItems() const { return m_installed; }

protected:
    float GetPathTolerance() const override;

private:
    // The other side's carrier record (null: none).
    EntityBasic* GetOtherCarrier() const;

    std::unique_ptr<RepairSystem> m_repairSystem;
    std::int32_t m_strategyTarget = -1;
    std::int32_t m_secondIsland = -1;
    qlr::Vector3 m_lastPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_destination = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_engineVector = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_radarRange = 0.0f;
    float m_fuelRange = 0.0f;
    bool m_refresh = false;
    bool m_enemyDetected = false;
    std::vector<std::int32_t> m_installed;
};

} // namespace game
