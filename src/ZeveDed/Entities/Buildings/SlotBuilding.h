// A garage, dock or factory of an island. Its bays belong to the hangar
// part attached to it: it deploys units through them (each newly deployed
// unit is sent on a random nearby route of the island's AI), takes units
// in, keeps the units it services and tells its script of every deployment
// and docking.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"

namespace game {

class Hangar;

class SlotBuilding : public Building {
public:
    static constexpr int TemplateList = 13337;
    // Routes whose first point lies within this horizontal distance of the
    // first unit that needs one serve the building's deployments.
    static constexpr float RouteReach = 640.0f;
    // The radio message of a refused dock request.
    static constexpr int RadioDockRefused = 66;
    // The unit message that carries a client's dock request.
    static constexpr unsigned DockRequestMessage = 7;
    // The record flag of a disabled unit, and the highlight flag.
    static constexpr std::uint32_t RecordDisabled = 0x10000000;
    static constexpr std::uint32_t RecordHighlight = 0x4;

    SlotBuilding(const qlr::Class* cls, const qlr::EntitySource* source);
    ~SlotBuilding() override;

    // ---- the building's operations
    using GameEntity::Serialize;
    // The building record, the deploy mark, the random-route flag, the
    // hangar and the serviced units.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    void SetPlayer(qlr::Instance* player) override;
    void OnComplexEnabled() override;
    void OnComplexDisabled(bool flag) override;
    HangarBays* GetHangarBays() override;
    void OnBayUnitDeployed(GameEntity* unit) override;
    void OnBayUnitDocked(GameEntity* unit) override;
    void DestroyEntity() override;
    bool RequestDock(GameEntity* unit) override;
    int GetTemplateListId() override { return TemplateList; }
    void OnHacked(qlr::Instance* player, bool notify) override;
    void OnBuilt(qlr::Instance* player, bool notify) override;
    bool CanBeCapturedBy(GameEntity* unit) override;
    bool CanBeHackedBy(GameEntity*) override { return false; }

    // ---- the slot building's own operations
    void AddHangar(Hangar* hangar);
    void RemoveHangar() { m_hangar = nullptr; }
    Hangar* GetHangar() const { return m_hangar; }
    // The hangar deploys a unit of the item through the bay; the unit that
    // leaves carries the mark.
    void DeployMarked(int bay, int item, std::uint8_t mark);
    // The deployment of the unit is over: the production, the parent, the
    // unit's stance and the script's "OnDeploy".
    void FinishDeploy(GameEntity* unit, std::uint8_t mark);
    void RemoveServicedUnit(GameEntity* unit) override;
    // The unit randomizer's order: the production takes the unit type and
    // is ready, and its refresh deploys the unit through the hangar; the
    // next unit whose deployment finishes is reported to the randomizer as
    // built.
    void PrepareUnit(int unitType);
    int GetPreparedUnit() const { return m_preparedUnit; }
    bool IsPreparedUnitReady() const { return m_preparedReady != 0; }
    void SetParent(GameEntity* parent) { m_parent = parent; }
    // The hangar's tick with the time slice, then every pending unit whose
    // plan ran out finishes its deployment.
    void TickHangar(float slice);
    void FinishEndedDeploys();

    // ---- the scripts' methods
    void Deploy(int bay, int item);
    void Dock(int bay, GameEntity* unit);
    bool IsEnabled(int bay);
    bool IsWorking();
    // Units of the current island's owner are disabled, defect or are
    // wrecked at random.
    void CauseMayhem();

    // ---- what tests and the game read
    std::uint8_t GetDeployMark() const { return m_deployMark; }
    bool HasRandomRoute() const { return m_randomRoute; }
    std::vector<InteractiveEntity*> GetServicedUnits() const;
    std::vector<InteractiveEntity*> GetPendingDeploys() const;
    const std::vector<std::string>& GetRouteCandidates() const { return m_routeCandidates; }

protected:
    // The slot building's fields after the building's, read and taken with
    // the whole record.
    bool ReadRecordTail(qlr::SerializeInputAdapter& in) override;
    void TakeRecordTail() override;

private:
    // The slot building's fields of a save record as read.
    struct SavedSlot {
        bool mark = false;
        bool randomRoute = false;
        void* hangar = nullptr;
        std::vector<void*> units;
    };
    SavedSlot m_savedSlot;
    struct Pending;
    void AddServicedUnit(InteractiveEntity* unit);
    bool TakeServicedUnit(GameEntity* unit);
    bool TakePendingDeploy(GameEntity* unit);
    void Prune();
    bool IsOwnerLocallyPlayed();

    std::uint8_t m_deployMark = 0;
    int m_preparedUnit = -1;
    std::uint8_t m_preparedReady = 0;
    bool m_randomRoute = true;
    Hangar* m_hangar = nullptr;
    GameEntity* m_parent = nullptr;
    // Tracking references: a unit that is deleted leaves the lists.
    std::vector<std::unique_ptr<TrackingRef<InteractiveEntity>>> m_servicedUnits;
    std::vector<std::unique_ptr<Pending>> m_pendingDeploys;
    std::vector<std::string> m_routeCandidates;
};

} // namespace game
