// A unit's owner record as far as the game is built: the entity it owns,
// the side it is bound to, its slot among that side's assemblies, its kind
// and item, its state bits, upgrade flags and health, the mirror of the
// carrier record, a per-frame step, its marker on the strategic map, and a
// saved record of its own (kind, item, state bits, upgrade flags, health)
// with no length in front. It is
// the scripts' "EntityBasic" object (EntityBasicClass) once it is handed to
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/MarkerOwner.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"
#include "core/qlr_handleserial.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
class SerializeReadRun;
} // namespace qlr

class NavalUnit;

namespace game {

class InteractiveEntity;
class UnitOwner;

class EntityBasic : public qlr::Instance, public MarkerOwner {
public:
    static constexpr unsigned NoSlot = 255;
    // The unit kinds.
    static constexpr int KindCarrier = 1;
    static constexpr int KindBarque = 2;
    static constexpr int KindRizir = 3;
    static constexpr int KindRoridu = 4;
    // State bits.
    static constexpr std::uint32_t FlagActive = 0x2;
    static constexpr std::uint32_t FlagDestroyed = 0x4;
    static constexpr std::uint32_t FlagDummy = 0x200;
    // A record with any of these cannot be deployed.
    static constexpr std::uint32_t NotDeployable = 0xE00E;
    // Deployment finished (either bit), and deployment asked for.
    static constexpr std::uint32_t FullyDeployed = 0x8 | 0x400;
    static constexpr std::uint32_t DeployRequested = 0x20000;
    // The state bits a naval record (carrier, barque, mirror) starts with.
    static constexpr std::uint32_t NavalStart = 0x40C;

    // What a saved record holds; read whole before it is taken.
    struct Saved {
        int kind = 0;
        int item = -1;
        std::uint32_t flags = 0;
        std::uint32_t upgradeFlags = 0;
        float health = 1.0f;
    };

    // The word the interactive entity drives beside the state bits: 4 the
    // highlight, 64 physics on, 128 AI enabled, 256 removed, 0x10000000
    // handed over to another player.
    static constexpr std::uint32_t EntityHighlight = 0x4;
    static constexpr std::uint32_t EntityPhysics = 0x40;
    static constexpr std::uint32_t EntityAIEnabled = 0x80;
    static constexpr std::uint32_t EntityRemoved = 0x100;
    static constexpr std::uint32_t EntityTransferred = 0x10000000;
    // Kinds given by the template list beside the four naval and unit ones.
    static constexpr int KindCharacter = 6;

    // The record of an entity of its own (outside storage), as saved with
    // the entity: kind, item, state bits, upgrade flags, health, fuel,
    // style, the entity's flag word and the inner state word.
    struct Own {
        Saved saved;
        float fuel = 1.0f;
        int styleId = -1;
        std::uint32_t entityFlags = 0;
        std::uint32_t stateWord = 0;
    };

    // Every member has its initial value here: a record made with () is not
    // cleared first.
    EntityBasic() {}
    EntityBasic(int kind, int item);
    // A record that goes first leaves its entity without one.
    ~EntityBasic() override;
    EntityBasic(const EntityBasic&) = delete;
    EntityBasic& operator=(const EntityBasic&) = delete;

    // Takes the entity as its own; the entity names the record as its owner.
    void Adopt(InteractiveEntity* entity);
    InteractiveEntity* GetEntity() const { return m_entity; }
    // The naval unit a carrier or barque record sails as (null: none).
    void SetNavalUnit(NavalUnit* unit) { m_naval = unit; }
    NavalUnit* GetNavalUnit() const { return m_naval; }
    void BindPlayer(UnitOwner* player) { m_player = player; }
    UnitOwner* GetPlayer() const { return m_player; }

    void SetSlot(unsigned slot) { m_slot = slot; }
    unsigned GetSlot() const { return m_slot; }
    // A number no other record of the run has (never 0).
    unsigned GetSerial() const { return m_serial.Get(); }
    int GetKind() const { return m_kind; }
    int GetItem() const { return m_item; }
    bool IsDummy() const { return (m_flags & FlagDummy) != 0; }
    bool IsActive() const { return (m_flags & FlagActive) != 0; }
    bool IsDestroyed() const { return (m_flags & FlagDestroyed) != 0; }
    bool IsDeployable() const { return (m_flags & NotDeployable) == 0; }
    bool IsFullyDeployed() const { return (m_flags & FullyDeployed) != 0; }
    // Asks for deployment; the request alone does not block it.
    void RequestDeploy() { m_flags |= DeployRequested; }
    bool WantsEntityActive() const { return m_wantsActive; }
    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t bits) { m_flags |= bits; }
    void ClearFlags(std::uint32_t bits) { m_flags &= ~bits; }

    void AddUpgradeFlags(std::uint32_t bits) { m_upgradeFlags |= bits; }
    void RemoveUpgradeFlags(std::uint32_t bits) { m_upgradeFlags &= ~bits; }
    std::uint32_t GetUpgradeFlags() const { return m_upgradeFlags; }

    // Clamped to 0..1.
    void SetHealth(float health);
    float GetHealth() const { return m_health; }
    // Destroyed: the destroyed bit is set and the health is 0.
    void MarkDestroyed();
    // Back from destruction: the destroyed bit is cleared, full health.
    void Revive();

    // The carrier mirror answers true and names the record it mirrors.
    virtual bool IsMirror() const { return false; }
    virtual EntityBasic* GetMirrored() const { return nullptr; }
    // Whether the record outlives its entity's deletion.
    virtual bool SurvivesEntity() const { return false; }

    // The per-frame step: counted.
    void Update(float) { ++m_updates; }
    unsigned GetUpdateCount() const { return m_updates; }

    // Fuel (0..1), the style the record was made for, the template list,
    // the interactive entity's flag word and the inner state word (bit 2
    // set and bit 4 cleared when an entity makes the record, bit 8: has a
    // strategic centre).
    void SetFuel(float fuel);
    float GetFuel() const { return m_fuel; }
    // The fuel a full tank holds (fuel units); the fuel amount is the
    // fraction times it.
    void SetFuelCapacity(float capacity) { m_fuelCapacity = capacity; }
    float GetFuelCapacity() const { return m_fuelCapacity; }
    float GetFuelAmount() const { return m_fuel * m_fuelCapacity; }
    void SetStyleId(int id) { m_styleId = id; }
    int GetStyleId() const { return m_styleId; }
    // The record taken again from the style its entity now shows (a
    // building's collapse); counted.
    void RefreshFromStyle(int styleId)
    {
        m_styleId = styleId;
        ++m_styleRefreshes;
    }
    unsigned GetStyleRefreshCount() const { return m_styleRefreshes; }
    void SetTemplateList(int list) { m_templateList = list; }
    int GetTemplateList() const { return m_templateList; }
    void SetKind(int kind) { m_kind = kind; }
    std::uint32_t m_entityFlags = 0;
    std::uint32_t m_stateWord = 0;
    bool HasEntityFlag(std::uint32_t bit) const { return (m_entityFlags & bit) != 0; }
    void SetEntityFlag(std::uint32_t bit, bool on) { m_entityFlags = on ? (m_entityFlags | bit) : (m_entityFlags & ~bit); }
    // The entity leaves: the record no longer names it.
    void Unbind() { m_entity = nullptr; }
    // The equipment templates the record holds, and its armour template.
    std::vector<int> m_equipment;
    int m_armour = -1;
    void AddEquipment(int templateId) { m_equipment.push_back(templateId); }
    // Forgets one entry of that template; false when it holds none.
    bool RemoveEquipment(int templateId);

    // What the units use of the record until its own accounting lands: the
    // travelled distance it counts (only when it counts distance), whether
    // it takes part in the telemetry check, whether it returns to its
    // carrier, the unit's path line on the strategic map (map points, a
    // colour, highlighted or plain, deleted when emptied by the unit, and
    // how often it was refreshed), its map marker's position and the
    // destruction notice.
    struct PathLine {
        std::vector<qlr::Vector3> points;
        std::uint32_t colour = 0xFFFFFFFFu;
        unsigned refreshes = 0;
    };
    bool m_countsDistance = false;
    float m_travelled = 0.0f;
    bool m_inTelemetry = false;
    bool m_returning = false;
    bool m_pathHighlighted = false;
    bool m_hasMarker = false;
    qlr::Vector3 m_markerPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    unsigned m_destroyedNotices = 0;
    PathLine* GetPathLine() const { return m_pathLine.get(); }
    PathLine& MakePathLine()
    {
        if (!m_pathLine)
            m_pathLine = std::make_unique<PathLine>();
        return *m_pathLine;
    }
    void DeletePathLine() { m_pathLine.reset(); }
    void RefreshPathLine()
    {
        if (m_pathLine)
            ++m_pathLine->refreshes;
    }

    // The record's place on the strategic map: its heading (degrees, kept
    // in [0, 360)), its centre, and the map object it is linked to, whose
    // handle says whether the record is placed (null: none).
    struct MapObject {
        bool handle = false;
        bool HasHandle() const { return handle; }
    };
    float m_mapHeading = 0.0f;
    qlr::Vector3 m_center = qlr::Vector3(0.0f, 0.0f, 0.0f);
    MapObject* m_linkedObject = nullptr;
    const qlr::Vector3& GetCenter() const { return m_center; }
    MapObject* GetLinkedObject() const { return m_linkedObject; }
    // The unit's strategy object: its course on the map as its moves
    // through the navigation make it (a naval unit sails the course of its
    // naval unit instead).
    StrategyObject& GetCourse() { return m_course; }
    const StrategyObject& GetCourse() const { return m_course; }
    // The area number of the island a naval record is at (-1: none).
    int m_island = -1;
    int GetIsland() const { return m_island; }
    void SetIsland(int area) { m_island = area; }
    // The record's marker on the strategic map: the kind it shows (-1:
    // none) and the island it is made for (the record's island).
    void SetMarkerKind(int kind) { m_markerKind = kind; }
    int GetMarkerKind() const override { return m_markerKind; }
    int GetMarkerIsland() const override { return m_island; }
    int m_markerKind = -1;

    // The bays' calls: a deployment starts and ends, a docking starts (the
    // bay flag 0x200 and 0x6000 set, 0x400 cleared) and ends; the bay flag.
    // Each is counted.
    static constexpr std::uint32_t FlagInBay = 0x200;
    void OnDeployStart() { ++m_bayCalls.deployStarts; }
    void OnDeployed() { ++m_bayCalls.deployed; }
    void OnDockStart()
    {
        ++m_bayCalls.dockStarts;
        SetBayFlag(true);
        m_flags = (m_flags | 0x6000u) & ~0x400u;
    }
    void OnDocked() { ++m_bayCalls.docked; }
    void SetBayFlag(bool on) { on ? SetFlags(FlagInBay) : ClearFlags(FlagInBay); }
    bool IsRoridu() const { return m_kind == KindRoridu; }
    bool IsRizir() const { return m_kind == KindRizir; }
    struct BayCalls {
        unsigned deployStarts = 0;
        unsigned deployed = 0;
        unsigned dockStarts = 0;
        unsigned docked = 0;
    };
    BayCalls m_bayCalls;

    // What the scripts see of the record: the slot (-1 outside storage),
    // the centre while the record is on the map (origin otherwise), the
    // owner's script object, whether the entity's script class is a
    // turret, the template ids of the items the entity holds (0 past the
    // end or without an entity) and their count, and the generic clear,
    // which leaves the equipment as it is.
    int GetSlotScript() const { return m_slot == NoSlot ? -1 : static_cast<int>(m_slot); }
    qlr::Vector3 GetCenterScript() const { return m_linkedObject ? m_center : qlr::Vector3(0.0f, 0.0f, 0.0f); }
    qlr::Instance* GetPlayerScript() const;
    bool IsTurret() const;
    int GetEquipmentScript(int index) const;
    int GetEquipmentCountScript() const;
    void ClearAllEquipmentGeneric() {}
    // Passes both values to the launch-at-once of the bay that holds the
    // entity; nothing without an entity or a bay.
    void InstantDeploy(const qlr::Vector3& point, float heading);

    void WriteOwn(qlr::SerializeOutputAdapter& out) const;
    // False for a kind above 6, health or fuel outside 0..1, or a short
    // record.
    static bool ReadOwn(qlr::SerializeInputAdapter& in, Own& own);
    static bool ReadOwn(qlr::SerializeReadRun& in, Own& own);
    void TakeOwn(const Own& own);

    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads one record; false when the kind is not one of the four.
    static bool Read(qlr::SerializeInputAdapter& in, Saved& saved);
    // Takes a record read before; a record of another kind is refused.
    bool Take(const Saved& saved);
    Saved GetSaved() const { return Saved{m_kind, m_item, m_flags, m_upgradeFlags, m_health}; }

    std::uint32_t m_flags = 0;
    bool m_wantsActive = true;
    // What the carrier's drive reads and writes: the second trait word
    // (0x400 a static hull, 0x10000000 no drive), the engine vector (first
    // throttle, turn value, second throttle), the shown state (1 shown)
    // and whether the record's course moves it.
    std::uint32_t m_flags2 = 0x40;
    qlr::Vector3 m_engineVector = qlr::Vector3(0.0f, 0.0f, 0.0f);
    int m_shownState = 1;
    bool IsShown() const { return m_shownState == 1; }
    bool IsCruising() const { return m_course.HasOrder(); }

protected:
    InteractiveEntity* m_entity = nullptr;

private:
    qlr::HandleSerial m_serial;
    UnitOwner* m_player = nullptr;
    NavalUnit* m_naval = nullptr;
    unsigned m_slot = NoSlot;
    int m_kind = 0;
    int m_item = -1;
    std::uint32_t m_upgradeFlags = 0;
    float m_health = 1.0f;
    float m_fuel = 1.0f;
    float m_fuelCapacity = 1.0f;
    int m_styleId = -1;
    int m_templateList = -1;
    unsigned m_styleRefreshes = 0;
    unsigned m_updates = 0;
    std::unique_ptr<PathLine> m_pathLine;
    StrategyObject m_course;
};

// The second carrier record: it copies the carrier record's state bits and
// entity whenever it is told about it.
class CarrierMirror : public EntityBasic {
public:
    CarrierMirror() : EntityBasic(KindCarrier, -1) {}
    bool IsMirror() const override { return true; }
    EntityBasic* GetMirrored() const override { return m_mirrored; }
    void Mirror(EntityBasic* carrier);

private:
    EntityBasic* m_mirrored = nullptr;
};

} // namespace game
