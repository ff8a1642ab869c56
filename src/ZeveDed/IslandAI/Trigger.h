// An invisible volume of an island that watches who is in it: a box or an
// upright elliptic cylinder around the entity, optionally limited in height
// and cut off below its base. Every few hundred milliseconds of world time
// it finds the AI objects of the units inside that pass its filters and
// tells its script "OnEntered"(entity) and "OnLeft"(entity) for each unit
// that came or went, "OnFirstEntered"() once the volume is occupied and
// "OnLastLeft"() once it is empty again; an island tactic it is attached to
// hears of each unit too. A unit that dies inside leaves silently.
//
// Entity keys (after the way point base's): "Interior", "Type" (0 box,
// anything else the ellipse), "A" and "B" (the extents along the
// trigger's x and y axes), "Height" (0 or less: no upper limit),
// "TestFromBase", "Filter" (bits by AI object type), "PlayerFilter" and
// "TimeResolution" (0 to 3: 10, 200, 500 or 1000 ms between updates). The
// entity stands 800 above its authored coordinates (0 for an interior
// trigger), so its base is the authored height.
//
// Save record: sizeA, sizeB, height (floats), shape (uint32), active,
// rotated, testFromBase, interior (bools), filterMask, playerFilter
// (int32), the count of the objects inside (uint32) and an "AIOB"
// reference to each, then the game entity's record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/EntityTrigger.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/Entities/WayPointBase.h"
#include "ZeveDed/IslandAI/TriggerTactic.h"

class Object;

namespace qlr {
struct IVariable;
class Variable;
} // namespace qlr

namespace game {

class InteractiveEntity;

class Trigger : public WayPointBase, public EntityTrigger {
public:
    static constexpr float kBaseOffset = 800.0f;
    static constexpr float kDefaultSize = 640.0f;
    static constexpr int kDefaultFilter = 7;
    static constexpr int kDefaultTimeResolution = 2;
    static constexpr std::uint32_t kEventMask = 0x4000040;
    static constexpr std::uint32_t kEntityFlag = 0x200;

    Trigger(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Trigger() override;

    void InitFromSource(const qlr::EntitySource* source) override;
    // The removal step: the entities inside forget the trigger at once
    // (the entity itself goes later with the world's deleted entities).
    void OnDelete() override;

    // ---- the session's activation: the events on and off; a deactivated
    // trigger is also switched off until its script switches it on.
    void Activate() override;
    void Deactivate() override;

    // ---- engine events
    void EOnFrame(qlr::Entity*, int) override {}
    // The update once the period of the time resolution has passed.
    void EOnTick(qlr::Entity*, int) override;

    // ---- the save record
    using WayPointBase::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // After a saved game was read: the entities inside record the trigger
    // again.
    void AfterLoadLink() override;

    // ---- script natives
    void ActivateScript() { m_active = true; }
    void DeactivateScript() { m_active = false; }
    bool IsActive() { return m_active; }
    bool Inside(const qlr::Vector3& position);
    // (out GameEntity units[]) → the number written.
    void GetUnitsInside(qlr::IVariable** args, qlr::Variable* result);

    // ---- what the island AI asks
    void SetParentTactic(TriggerTactic* tactic);
    TriggerTactic* GetParentTactic() const { return m_parentTactic.Get(); }
    void RemoveObject(InteractiveEntity* entity) override;
    // The scan: the objects of the index cells under the trigger, filtered,
    // compared with the last scan, with the events that follow. Nothing
    // while switched off.
    void Update();

    // ---- state
    bool IsInterior() const { return m_interior; }
    bool IsRotated() const { return m_rotated; }
    int GetShape() const { return m_shape; }
    float GetSizeA() const { return m_sizeA; }
    float GetSizeB() const { return m_sizeB; }
    float GetHeight() const { return m_height; }
    bool TestsFromBase() const { return m_testFromBase; }
    int GetFilterMask() const { return m_filterMask; }
    int GetPlayerFilter() const { return m_playerFilter; }
    int GetTimeResolution() const { return m_timeResolution; }
    float GetLastUpdate() const { return m_lastUpdate; }
    float GetBaseOffset() const { return m_interior ? 0.0f : kBaseOffset; }
    // The update period of a time resolution (0 to 3), in milliseconds.
    static float PeriodOf(int timeResolution);
    // The entities of the objects inside, in the objects' serial order
    // (objects without entity left out).
    std::vector<InteractiveEntity*> GetEntitiesInside() const;
    std::size_t CountInside() const { return m_inside.size(); }

    // The filter bit of an AI object type; 0 for a type that never counts.
    static int FilterBitOf(int objectType);

private:
    // An object inside: its serial (the order of the set), the object, and
    // its entity, tracked so that an entity that went is never reached
    // through the object it owned.
    struct InsideEntry {
        std::uint32_t serial = 0;
        Object* object = nullptr;
        std::unique_ptr<TrackingRef<InteractiveEntity>> entity;
    };
    using InsideList = std::vector<InsideEntry>;

    void ReadTriggerKeys(const qlr::EntitySource* source);
    bool PassesPlayerFilter(InteractiveEntity& entity) const;
    // The object of an entry, or null once its entity or its listing with
    // the AI manager went.
    static Object* LiveObject(const InsideEntry& entry);
    static InsideList::iterator Find(InsideList& list, std::uint32_t serial);
    void Insert(Object* object, InteractiveEntity* entity);
    // The leave notifications of an entity: "OnLeft" (not while the world
    // goes), the tactic's, and the entity forgets the trigger.
    void NotifyLeft(InteractiveEntity* entity);
    // Every entity that recorded the trigger forgets it.
    void ForgetEntities();

    bool m_interior = false;
    TrackingRef<TriggerTactic> m_parentTactic;
    InsideList m_inside;
    bool m_rotated = false;
    bool m_active = true;
    int m_filterMask = kDefaultFilter;
    int m_playerFilter = 0;
    int m_timeResolution = kDefaultTimeResolution;
    float m_lastUpdate = 0.0f;
    int m_shape = 0;
    float m_sizeA = kDefaultSize;
    float m_sizeB = kDefaultSize;
    float m_height = 0.0f;
    bool m_testFromBase = false;
    // The saved inside list as read, taken once the whole record has.
    std::vector<Object*> m_savedInside;
};

} // namespace game
