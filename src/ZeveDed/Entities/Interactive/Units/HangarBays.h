// The bays of one owner (the carrier, a hangar part or a slot building's
// hangar): built from the EntityContent rows of the owner's content id, one
// bay per row, each in front of the door that carries the row's id. The set
// owns its bays; it holds its doors and the units in its bays but owns
// neither. The owner calls Update every simulation tick; the set posts the
// bays' events to the owner once per tick.
#pragma once

#include <memory>
#include <vector>

#include "ZeveDed/Entities/Parts/HangarBaySet.h"
#include "math/qlr_vector.h"

struct CEntityContentTemplate;

namespace qlr {
class Instance;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

class Door2;
class GameEntity;
class HangarBay;
class InteractiveEntity;

class HangarBays : public HangarBaySet {
public:
    // Bays past this index are never answered by GetBay.
    static constexpr int MaxBayIndex = 8;
    // The most bays a set holds.
    static constexpr int MaxSlots = MaxBayIndex + 1;
    // The height a lift bay's raised launch point is above its anchor.
    static constexpr float LiftRaise = 512.0f;
    // The height above its owner of the point an owner answers for a
    // disabled bay.
    static constexpr float DisabledBayRaise = 1600.0f;

    HangarBays(bool isCarrier, GameEntity* owner);
    // Frees the bays without touching the doors.
    ~HangarBays() override;
    HangarBays(const HangarBays&) = delete;
    HangarBays& operator=(const HangarBays&) = delete;

    // The owner's set as the units' bays (null when it has none).
    static HangarBays* Of(GameEntity& owner);

    // Stores the content id and makes one bay per EntityContent row of it
    // (rows of an unknown Item make none), replacing the bays there were.
    void BuildFromTemplates(int contentId) override;
    // Takes the bay at the next place and answers its index; -1 (the bay
    // dropped) when the set is full.
    int AddSlot(std::unique_ptr<HangarBay> bay);
    // The door is moved by the set's owner from now on.
    void AddDoor(Door2* door) override;
    Door2* FindDoorByContentId(int id) const;
    Door2* FindDoorByDoorId(int id) const;

    // Every bay's step, then the events of the tick.
    void Update(float heading, float dt) override;
    // -1 answers for bay 0.
    bool IsBayEnabled(int i) const override;
    bool IsWorking() const override;
    // Bays 0 to 8; none beyond.
    HangarBay* GetBay(int i) const;
    int GetBayCount() const { return int(m_bays.size()); }

    // Requests: ignored out of range.
    void SetRequestedItem(int i, int item);
    int GetRequestedItem(int i) const;
    bool IsReadyToProduce(int i) const override;
    // The bay is between its deploy opening and its deploy end.
    bool IsDeploying(int i) const override;
    // The game's unit of the bay's requested item, deploying from the bay.
    GameEntity* SpawnInto(int i, GameEntity& producer, qlr::Instance* player) override;
    // The item is requested and the bay emptied for it.
    void RequestDeploy(int i, int item) override;
    void RequestEmpty(int i);
    // Keeps the set working until the unit docks; not while the bay is
    // opening for a deployment.
    void AnnounceDock(int i) override;

    void BeginDeploy(int i, InteractiveEntity* unit);
    // -1 means bay 0. Refuses (false) a unit whose record is marked
    // 0x4000 without 0x80000; otherwise the record's path line goes and the
    // bay starts docking.
    bool BeginDock(int i, InteractiveEntity* unit);
    // Puts the unit straight into the held state and hides it.
    void PlaceDocked(int i, InteractiveEntity* unit);
    void EmptyBay(int i);
    // Units still in bays are destroyed.
    void EmptyAll();

    // The door anchor of bay i, raised by 512 for a lift bay when asked;
    // zero for -1 or out of range.
    qlr::Vector3 GetLaunchPoint(int i, bool raised) const override;
    qlr::Vector3 GetApproachPoint(int i) const override;
    // The heading of door i; 0 without doors.
    float GetDoorHeading(int i) const override;
    float GetSpeedLimit(int i) const;
    float GetHighSpeed(int i) const;
    // The largest DeploySpeedLimit of every bay but the first.
    float GetMaxSpeedLimit() const;

    void SetDoorTimeFactor(Door2* door, float factor);
    void SetPlayer(qlr::Instance* player) override;
    void SetDoorsPhysicsActive(bool on);
    void UpdateDoors();
    // Moves the doors on by the time slice (their owner's tick).
    void AdvanceDoors(float dt) override;
    void SetActive(bool on);
    void SetSolid(bool on);

    // The set's record: its fields, door references, then the bays'
    // records. Reading rebuilds the bays from the templates; a record whose
    // bay count or kinds differ from the rebuilt set is refused (false,
    // the adapter's error set, the owner named in the log).
    void Write(qlr::SerializeOutputAdapter& out) const override;
    bool Read(qlr::SerializeInputAdapter& in) override;
    // Forgets the doors, empties and frees every bay.
    void Destroy() override;

    // The events raised by the bays this tick, once each, in the fixed
    // order, through the owner's "OnGameEvent".
    void PostEvents();

    bool IsCarrier() const { return m_isCarrier; }
    int GetContentId() const override { return m_contentId; }
    GameEntity* GetOwner() const { return m_owner; }
    const std::vector<Door2*>& GetDoors() const override { return m_doors; }

private:
    // The rows of the content id, in table order.
    static std::vector<const CEntityContentTemplate*> RowsOf(int contentId);
    std::unique_ptr<HangarBay> MakeBay(const CEntityContentTemplate* row);
    // Bay i, or none for any index outside the bays.
    HangarBay* At(int i) const;

    bool m_isCarrier = false;
    int m_contentId = -1;
    GameEntity* m_owner = nullptr;
    std::vector<Door2*> m_doors;
    std::vector<std::unique_ptr<HangarBay>> m_bays;
};

} // namespace game
