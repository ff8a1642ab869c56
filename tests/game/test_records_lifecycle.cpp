// The life of a unit record and the carrier's deploy orders: the state bits
// of spawning, launching, docking, respawning, destruction and
// resurrection, maintenance in storage, fuel, the radar rings, the queued
// deploy orders of the carrier with their refusals, and the request to
// leave a bay on a network client.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/EquipmentStorage.h"
#include "ZeveDed/Entities/Records/RizirBasic.h"
#include "ZeveDed/Entities/Records/RoriduBasic.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "ZeveDed/Entities/Records/UnitRecordSession.h"
#include "ZeveDed/Entities/EntityMarker.h"
#include "ZeveDed/HUD/HudTargetMarkerMaker.h"
#include "ZeveDed/Entities/StandIns/StandInStrategyMapObject.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/RepairSystem.h"
#include "carrier_bench.h"
#include "counted_storage.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateBase.h"
#include "map_object_identity.h"
#include "math/qlr_matrix.h"
#include "support/identity.h"
#include "support/log_capture.h"

namespace {

using game::EntityBasic;
using map_object_test::IsSameMapObject;

// Whether a map object's owner is the entity's own link: an object handed
// to the entity's link is the one that owner then holds. The entity's
// object and that object's owner are put back after.
bool IsEntityLink(game::MapObjectOwner* found, game::InteractiveEntity& entity)
{
    if (!found)
        return false;
    game::MapObjectOwner& link = entity.GetMapObjectOwner();
    game::StrategyMapObject* kept = link.GetMapObject();
    game::MapObjectOwner* keptOwner = kept ? kept->GetOwnerRecord() : nullptr;
    game::StandInStrategyMapObject probe;
    link.SetMapObject(&probe);
    const bool seen = IsSameMapObject(found->GetMapObject(), &probe);
    link.SetMapObject(kept);
    if (kept)
        kept->SetOwnerRecord(keptOwner);
    return seen;
}

// The Roridu's template (1) shows style 13: a tank of 100 for the local
// player and 50 for others, charged every 32 time units (FuelUpdate 1) at a
// consumption that burns 2 fuel units per 32 time units.
constexpr int RoriduStyle = 13;
constexpr int SpareRoriduItem = 7001;
constexpr int CarrierContent = 900;
constexpr float Consumption = 200000.0f;

// What the game object answers the records: the units it spawns (made by
// the test), the radio, the client's requests and the campaign's event.
class RecordingRecordSession : public game::UnitRecordSession {
public:
    struct Spawn {
        bool exact;
        unsigned flags;
        unsigned traits;
    };
    game::InteractiveEntity* SpawnUnit(EntityBasic& record, const qlr::Matrix43&, bool exact, unsigned flags,
                                       unsigned traits) override
    {
        spawns.push_back({exact, flags, traits});
        game::InteractiveEntity* unit = make ? make() : nullptr;
        if (unit)
            record.Adopt(unit);
        return unit;
    }
    bool IsLoadingGame() override { return loading; }
    bool IsClient() override { return client; }
    bool IsTimeWarp() override { return warp; }
    void SendUnitSwitch(game::GameEntity* unit) override { switches.push_back(unit); }
    void QueueRadio(int message) override { radio.push_back(message); }
    void RaiseAssemblyResurrect(EntityBasic& record) override { resurrected.push_back(&record); }
    bool GetIslandCircle(qlr::Instance* island, const qlr::Vector3&, qlr::Vector3& centre, float& radius) override
    {
        if (!hasIsland || (island && island != islandObject))
            return false;
        centre = islandCentre;
        radius = islandRadius;
        return true;
    }

    std::function<game::InteractiveEntity*()> make;
    std::vector<Spawn> spawns;
    bool loading = false, client = false, warp = false;
    std::vector<game::GameEntity*> switches;
    std::vector<int> radio;
    std::vector<EntityBasic*> resurrected;
    bool hasIsland = false;
    qlr::Instance* islandObject = nullptr;
    qlr::Vector3 islandCentre = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float islandRadius = 0.0f;
};

using SpareStorage = storage_test::CountedStorage;

// A carrier whose speed the test sets.
class PacedCarrier : public carrier_test::BenchCarrier {
public:
    float GetSpeed() override { return speed; }
    float speed = 0.0f;
};

class RecordLifecycleTest : public carrier_test::CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        auto tables = CarrierTables();
        tables["Entity"][1]["DefaultStyle"] = float(RoriduStyle);
        tables["EntityStyle"][RoriduStyle] = {{"Entity", 1.0f},         {"BaseFuel", 100.0f},
                                              {"PlayerFuel", 50.0f},     {"FuelConsumption", Consumption},
                                              {"FuelUpdate", 1.0f}};
        tables["Vehicle"][50]["TRangeWarning1"] = 5.0f;
        tables["Vehicle"][50]["TRangeWarning2"] = 2.0f;
        tables["Item"][SpareRoriduItem] = {};
        tables["Item"][3212] = {};
        tables["Item"][3213] = {};
        tables["Content"][CarrierContent] = {};
        // Bay 0 a lift (limit 20), bay 1 a ramp (limit 30).
        auto bay = [](int item, float order, float limit) {
            return std::map<std::string, float>{{"Item", float(item)},  {"Content", float(CarrierContent)},
                                                {"Order", order},       {"DeploySpeedLimit", limit},
                                                {"DoorSpeed", 1.0f},    {"IdleOnDock", 2.0f},
                                                {"IdleOnDeploy", 1.0f}, {"CarrierSlot", -1.0f}};
        };
        tables["EntityContent"][1] = bay(3212, 0.0f, 20.0f);
        tables["EntityContent"][2] = bay(3213, 1.0f, 30.0f);
        Store(tables);
        lifeTables = tables;
        session.make = [this]() -> game::InteractiveEntity* {
            units.push_back(MakeUnit());
            return units.back().get();
        };
        game::UnitRecordSession::Install(&session);
        me = game.players[1].get();
        me->maintenance = true;
        me->carrierUnits = true;
        me->equipmentStorage = &spares;
    }
    void TearDown() override
    {
        game::UnitRecordSession::Install(nullptr);
        me->storage.clear();
        units.clear();
        carrier.reset();
        CarrierTest::TearDown();
    }
    // A Roridu record of the slot in player 1's storage, with its template.
    EntityBasic& Stored(unsigned slot, int kind = EntityBasic::KindRoridu)
    {
        std::unique_ptr<EntityBasic> record;
        if (kind == EntityBasic::KindRizir)
            record = std::make_unique<game::RizirBasic>();
        else
            record = std::make_unique<game::RoriduBasic>();
        record->SetSlot(slot);
        record->BindPlayer(me);
        record->SetDescriptorByKind();
        record->SetFuelCapacity(100.0f);
        EntityBasic& made = *record;
        me->storage[slot] = std::move(record);
        return made;
    }
    // The record with a unit of its own.
    game::InteractiveEntity* GiveUnit(EntityBasic& record)
    {
        units.push_back(MakeUnit());
        record.Adopt(units.back().get());
        return units.back().get();
    }
    // Player 1's carrier with its two bays, each behind its door.
    PacedCarrier* Carrier()
    {
        if (carrier)
            return carrier.get();
        carrier = MakeCarrier<PacedCarrier>();
        game::HangarBays* bays = carrier->MakeBays();
        for (int id : {1, 2}) {
            auto* door = New<game::Door2>("Door2");
            door->SetEntityContentId(id);
            bays->AddDoor(door);
        }
        bays->BuildFromTemplates(CarrierContent);
        EXPECT_EQ(bays->GetBayCount(), 2) << LogText();
        return carrier.get();
    }
    game::HangarBays* Bays() { return game::HangarBays::Of(*Carrier()); }
    game::HangarBay* Bay(int index) { return Bays()->GetBay(index); }
    static const CItemTemplate* ItemRow(int id)
    {
        return DataTemplateStore::GetInstance()->GetItemList()->Get(id);
    }
    std::vector<int> UnitRadio() const
    {
        std::vector<int> messages;
        for (const auto& said : Services().radio)
            messages.push_back(said.first);
        return messages;
    }

    std::map<std::string, Rows> lifeTables;
    RecordingRecordSession session;
    SpareStorage spares;
    interactive_test::FakePlayer* me = nullptr;
    std::vector<std::unique_ptr<unit_test::BenchUnit>> units;
    std::unique_ptr<PacedCarrier> carrier;
};

constexpr std::uint32_t MaintenanceBits = EntityBasic::Repairing | EntityBasic::Refuelling | EntityBasic::Rearming;

TEST_F(RecordLifecycleTest, SpawningSetsTheStateOfWhereTheUnitStands)
{
    struct Case {
        const char* what;
        int kind;
        bool a, b, c, d;
        std::uint32_t flags;
        unsigned spawnFlags;
        bool mapObject;
    };
    const Case cases[] = {
        {"into its bay", EntityBasic::KindRoridu, true, false, true, false, EntityBasic::Parked | EntityBasic::Dummy,
         0x80000000u, false},
        {"beside the carrier", EntityBasic::KindRoridu, false, true, false, true,
         EntityBasic::Active | EntityBasic::Parked, 0x80000600u, true},
        {"the carrier kind", EntityBasic::KindCarrier, false, false, false, false, EntityBasic::Active, 0x80000000u,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.spawns.clear();
        EntityBasic record(c.kind, -1);
        record.SetSlot(2);
        record.BindPlayer(me);
        record.m_flags = EntityBasic::Destroyed;
        game::InteractiveEntity* unit = record.SpawnEntity(qlr::Matrix43(true), c.a, c.b, c.c, c.d);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(identity::SerialOf(record.GetEntity()), identity::SerialOf(unit));
        EXPECT_EQ(record.GetFlags(), c.flags) << "Destroyed goes; the place's bits come";
        EXPECT_EQ(record.GetFlags2() & 0x40u, c.a ? 0u : 0x40u);
        ASSERT_EQ(session.spawns.size(), 1u);
        EXPECT_EQ(session.spawns[0].exact, c.a);
        EXPECT_EQ(session.spawns[0].flags, c.spawnFlags);
        EXPECT_EQ(session.spawns[0].traits, 8u);
        EXPECT_EQ(record.GetMapObject() != nullptr, c.mapObject);
        if (c.mapObject) {
            ASSERT_FALSE(navalRecords.GetRegistrations().empty());
            EXPECT_EQ(identity::SerialOf(navalRecords.GetRegistrations().back().player), identity::SerialOf(me))
                << "filed under its owner";
        }
        record.ReleaseMapObjectNow();
        record.DetachEntity();
    }

    // Refused by the game: nothing is bound.
    session.make = nullptr;
    EntityBasic refused(EntityBasic::KindRoridu, -1);
    EXPECT_EQ(refused.SpawnEntity(qlr::Matrix43(true), false, false, false, false), nullptr);
    EXPECT_EQ(refused.GetEntity(), nullptr);
}

TEST_F(RecordLifecycleTest, LaunchAndDockMoveTheStateBitsInTurn)
{
    for (bool maintenance : {true, false}) {
        SCOPED_TRACE(maintenance);
        me->maintenance = maintenance;
        EntityBasic& record = Stored(1);
        GiveUnit(record);
        record.m_flags = EntityBasic::Parked | EntityBasic::Dummy | EntityBasic::Restored | MaintenanceBits;
        record.SetFuel(0.5f);
        record.SetHealth(0.5f);
        const std::uint32_t docked = EntityBasic::Dummy | (maintenance ? EntityBasic::Refuelling | EntityBasic::Repairing : 0u);
        const struct Step {
            const char* what;
            void (EntityBasic::*call)();
            std::uint32_t flags;
            bool mapObject;
        } steps[] = {
            {"launch starts", &EntityBasic::OnLaunchStarted,
             EntityBasic::Dummy | EntityBasic::Restored | EntityBasic::InBay | EntityBasic::Launching, false},
            {"launched", &EntityBasic::OnLaunched, EntityBasic::Active | EntityBasic::Launched, true},
            {"dock starts", &EntityBasic::OnDockStarted,
             EntityBasic::Active | EntityBasic::Dummy | EntityBasic::InBay | EntityBasic::Docking, true},
            {"docked", &EntityBasic::OnDocked, docked, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            (record.*step.call)();
            EXPECT_EQ(record.GetFlags(), step.flags);
            EXPECT_EQ(record.GetMapObject() != nullptr, step.mapObject);
            EXPECT_EQ(record.GetFuelClock(), 0.0f);
        }
        EXPECT_EQ(record.GetHealth(), 0.5f) << "docking repairs nothing itself";
        ASSERT_FALSE(game.registered.empty());
        EXPECT_EQ(identity::SerialOf(game.registered.back()), identity::SerialOf(record.GetEntity()))
            << "the game follows the launched unit again";
        EXPECT_EQ(navalRecords.GetLiveMapObjects(), 0u) << "the docked unit's map object is gone";
        me->storage.clear();
    }
}

TEST_F(RecordLifecycleTest, MaintenanceStartsOnlyWhereAndWhenItMay)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        float fuel;
        bool maintenance;
        bool force;
        bool refuelAnswer;
        std::uint32_t refuelSets;
        bool repairAnswer;
        bool rearmAnswer;
    };
    const Case cases[] = {
        {"a full tank in storage", 0u, 1.0f, true, false, true, 0u, true, true},
        {"a full tank in the world", EntityBasic::Active, 1.0f, true, false, true, 0u, false, false},
        {"half a tank in storage", 0u, 0.5f, true, false, true, EntityBasic::Refuelling, true, true},
        {"half a tank in the world", EntityBasic::Active, 0.5f, true, false, false, 0u, false, false},
        {"forced in the world", EntityBasic::Active, 0.5f, true, true, true, EntityBasic::Refuelling, false, false},
        {"maintenance off", 0u, 0.5f, false, true, true, 0u, false, false},
        {"destroyed", EntityBasic::Destroyed, 0.5f, true, false, false, 0u, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me->maintenance = c.maintenance;
        EntityBasic& record = Stored(2);
        record.m_flags = c.flags;
        record.SetFuel(c.fuel);
        record.SetHealth(0.5f);
        EXPECT_EQ(record.StartRefuel(c.force), c.refuelAnswer);
        EXPECT_EQ(record.GetFlags() & MaintenanceBits, c.refuelSets);
        EXPECT_EQ(record.StartRepair(), c.repairAnswer);
        EXPECT_EQ(record.StartRearm(), c.rearmAnswer);
        const std::uint32_t later = c.repairAnswer ? EntityBasic::Repairing | EntityBasic::Rearming : 0u;
        EXPECT_EQ(record.GetFlags() & MaintenanceBits, c.refuelSets | later);
    }
    // Health already full: repair answers true and sets nothing.
    me->maintenance = true;
    EntityBasic& whole = Stored(3);
    EXPECT_TRUE(whole.StartRepair());
    EXPECT_EQ(whole.GetFlags() & EntityBasic::Repairing, 0u);
}

TEST_F(RecordLifecycleTest, ReviveMakesAUnitWholeAndRefuelsIt)
{
    EntityBasic& record = Stored(1);
    record.m_flags = EntityBasic::Destroyed;
    record.SetHealth(0.0f);
    record.SetFuel(0.25f);
    record.Revive();
    EXPECT_EQ(record.GetFlags(), EntityBasic::Refuelling);
    EXPECT_EQ(record.GetHealth(), 1.0f);
}

TEST_F(RecordLifecycleTest, RespawnPutsAUnitBesideTheCarrierOrIntoItsBay)
{
    Carrier()->SetOrigin(qlr::Vector3(1000.0f, 2000.0f, 0.0f));
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::uint32_t after;
        bool exact;
        bool inBay;
    };
    const Case cases[] = {
        {"destroyed out in the world", EntityBasic::Destroyed | EntityBasic::Launched | EntityBasic::NoResurrect,
         EntityBasic::Active | EntityBasic::Parked, false, false},
        {"destroyed in storage", EntityBasic::Destroyed | EntityBasic::NoResurrect | EntityBasic::Active,
         EntityBasic::Parked | EntityBasic::Dummy, true, true},
        {"whole in storage", 0u, EntityBasic::Parked | EntityBasic::Dummy, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.spawns.clear();
        game.carrierEvents.clear();
        EntityBasic& record = Stored(1);
        record.m_flags = c.flags;
        record.SetHealth(c.flags & EntityBasic::Destroyed ? 0.0f : 0.75f);
        record.Respawn();
        ASSERT_EQ(session.spawns.size(), 1u);
        EXPECT_EQ(session.spawns[0].exact, c.exact);
        EXPECT_EQ(record.GetFlags() & ~MaintenanceBits, c.after);
        EXPECT_EQ(record.GetHealth(), c.flags & EntityBasic::Destroyed ? 1.0f : 0.75f);
        ASSERT_NE(record.GetEntity(), nullptr);
        if (c.inBay) {
            EXPECT_EQ(identity::SerialOf(Bay(1)->GetUnit()), identity::SerialOf(record.GetEntity()));
            EXPECT_EQ(game.carrierEvents, std::vector<std::string>{"created"});
        } else {
            EXPECT_NEAR(record.GetEntity()->GetOrigin().x, 1000.0f, 1e-3f) << "at the carrier and its offset";
            EXPECT_NEAR(record.GetEntity()->GetOrigin().y, 2000.0f, 1e-3f);
            EXPECT_TRUE(game.carrierEvents.empty());
        }
        Bay(1)->Empty(false);
        record.ReleaseMapObjectNow();
        record.DetachEntity();
    }

    // Without the owner's carrier nothing happens.
    game.players[2]->storage[1] = std::make_unique<game::RoriduBasic>();
    EntityBasic& lonely = *game.players[2]->storage[1];
    lonely.BindPlayer(game.players[2].get());
    lonely.m_flags = EntityBasic::Destroyed;
    session.spawns.clear();
    lonely.Respawn();
    EXPECT_TRUE(session.spawns.empty());
    EXPECT_TRUE(lonely.IsDestroyed());
    game.players[2]->storage.clear();
}

TEST_F(RecordLifecycleTest, ADestroyedUnitIsResurrectedFromASpareInTheStorage)
{
    Carrier();
    EntityBasic& record = Stored(1);
    record.SetResurrectItem(ItemRow(SpareRoriduItem));
    ASSERT_EQ(record.GetResurrectItemId(), SpareRoriduItem);
    record.m_flags = EntityBasic::Destroyed | EntityBasic::NoResurrect;
    spares.counts[SpareRoriduItem] = 2;

    // Marked not to be resurrected: Process leaves it.
    record.Process();
    EXPECT_TRUE(record.IsDestroyed());
    EXPECT_EQ(spares.counts[SpareRoriduItem], 2u);
    // Unmarked, the frame takes a spare and respawns it into its bay.
    record.ClearFlags(EntityBasic::NoResurrect);
    record.Process();
    EXPECT_FALSE(record.IsDestroyed());
    EXPECT_EQ(record.GetFlags() & ~MaintenanceBits, EntityBasic::Parked | EntityBasic::Dummy);
    EXPECT_EQ(spares.counts[SpareRoriduItem], 1u);
    EXPECT_TRUE(session.resurrected.empty()) << "the frame's resurrection is not announced";

    // Asked with the announcement, the campaign hears of it.
    record.DetachEntity();
    Bay(1)->Empty(false);
    record.m_flags = EntityBasic::Destroyed;
    EXPECT_TRUE(record.TryResurrectFromStorage(true));
    EXPECT_EQ(identity::SerialsOf(session.resurrected), identity::SerialsOf(std::vector<EntityBasic*>{&record}));
    EXPECT_EQ(spares.counts[SpareRoriduItem], 0u);

    // No spare left, another item, or not destroyed: refused.
    record.DetachEntity();
    Bay(1)->Empty(false);
    record.m_flags = EntityBasic::Destroyed;
    EXPECT_FALSE(record.TryResurrectFromStorage(true));
    spares.counts[SpareRoriduItem] = 1;
    EXPECT_FALSE(record.TryRessurect(SpareRoriduItem + 1));
    record.m_flags = 0;
    EXPECT_FALSE(record.TryRessurect(SpareRoriduItem));

    // Without a carrier it is said and the unit stays destroyed.
    record.m_flags = EntityBasic::Destroyed;
    game.players[1]->carrier->DetachEntity();
    LogCapture log;
    EXPECT_FALSE(record.TryRessurect(SpareRoriduItem));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "3 !!! TryRessurect() Attempt to create unit on carrier which does not exist! ");
    EXPECT_TRUE(record.IsDestroyed());
}

TEST_F(RecordLifecycleTest, DestroyRunsLaterAndOnceHoweverOftenItIsAsked)
{
    Carrier();
    EntityBasic& record = Stored(1);
    game::InteractiveEntity* unit = GiveUnit(record);
    Bays()->PlaceDocked(1, unit);
    record.m_flags = EntityBasic::Active | EntityBasic::Launched | EntityBasic::Parked;
    record.CreateMapObject(-1);
    record.GetEquip().equipped[0] = 501;
    record.GetEquip().itemClass[0] = 3;
    record.SetStyleId(99);
    ASSERT_NE(record.GetMapObject(), nullptr);

    record.Destroy();
    record.Destroy();
    EXPECT_EQ(game.deferred.GetCallCount(), 1u) << "the second is dropped while the first is pending";
    EXPECT_EQ(record.GetFlags(), EntityBasic::Active | EntityBasic::Launched | EntityBasic::Parked)
        << "nothing happens before the queue runs";
    game.deferred.Execute();
    EXPECT_EQ(record.GetFlags(), EntityBasic::Destroyed | EntityBasic::Parked);
    EXPECT_EQ(record.GetEntity(), nullptr);
    EXPECT_EQ(record.GetMapObject(), nullptr);
    EXPECT_EQ(record.GetEquip().equipped[0], -1);
    EXPECT_EQ(record.GetEquip().itemClass[0], 0);
    EXPECT_EQ(record.GetStyleId(), RoriduStyle) << "back to the default style";
    EXPECT_EQ(Bay(1)->GetUnit(), nullptr) << "its bay slot is reset";

    // A record that goes before its destruction runs leaves nothing to do.
    EntityBasic& doomed = Stored(2);
    doomed.Destroy();
    me->storage.erase(2);
    game.deferred.Execute();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
}

TEST_F(RecordLifecycleTest, FuelIsChargedEvery32UpdatesAndWarnsOnceEach)
{
    me->local = true;
    EntityBasic& record = Stored(1);
    GiveUnit(record);
    record.SetFuel(0.21f);
    // Below 32 x FuelUpdate nothing is charged; then the whole time at once.
    EXPECT_TRUE(record.ConsumeFuel(16.0f));
    EXPECT_FLOAT_EQ(record.GetFuel(), 0.21f);
    EXPECT_FLOAT_EQ(record.GetFuelClock(), 16.0f);
    EXPECT_TRUE(record.ConsumeFuel(16.0f));
    EXPECT_NEAR(record.GetFuel(), 0.19f, 1e-5f) << "2 of 100 for 32 time units";
    EXPECT_EQ(record.GetFuelClock(), 0.0f);
    EXPECT_EQ(UnitRadio(), std::vector<int>{25}) << "below the warning fraction 0.2";
    EXPECT_EQ(game.carrierEvents, std::vector<std::string>{"lowfuel"});
    EXPECT_TRUE(record.ConsumeFuel(32.0f));
    EXPECT_NEAR(record.GetFuel(), 0.17f, 1e-5f);
    EXPECT_EQ(UnitRadio().size(), 1u) << "the warning is said once";

    record.SetFuel(0.01f);
    EXPECT_TRUE(record.ConsumeFuel(32.0f));
    EXPECT_EQ(record.GetFuel(), 0.0f);
    EXPECT_EQ(UnitRadio(), (std::vector<int>{25, 27}));
    EXPECT_EQ(game.carrierEvents, (std::vector<std::string>{"lowfuel", "nofuel"}));
    EXPECT_FALSE(record.ConsumeFuel(32.0f)) << "an empty tank burns nothing";
    EXPECT_EQ(UnitRadio().size(), 2u);

    // Refused, nothing changes: a dummy, and a tank of no capacity (which
    // would make the fuel no number).
    struct Case {
        const char* what;
        float capacity;
        std::uint32_t flags;
    };
    for (const Case& c : {Case{"a dummy", 100.0f, EntityBasic::Dummy}, Case{"no capacity", 0.0f, 0u},
                          Case{"a negative capacity", -5.0f, 0u}}) {
        SCOPED_TRACE(c.what);
        record.SetFuel(0.5f);
        record.SetFuelCapacity(c.capacity);
        record.m_flags = c.flags;
        record.ResetFuelClock();
        EXPECT_FALSE(record.ConsumeFuel(64.0f));
        EXPECT_EQ(record.GetFuel(), 0.5f);
        EXPECT_EQ(record.GetFuelClock(), 0.0f);
    }
}

TEST_F(RecordLifecycleTest, TheTankAndTheRangeComeFromTheDefaultStyle)
{
    EntityBasic& local = Stored(1);
    EntityBasic& other = *(game.players[2]->storage[1] = std::make_unique<game::RoriduBasic>());
    other.BindPlayer(game.players[2].get());
    other.SetDescriptorByKind();
    me->local = true;
    local.InitFuel();
    other.InitFuel();
    EXPECT_EQ(local.GetFuelCapacity(), 100.0f) << "BaseFuel for the local player";
    EXPECT_EQ(other.GetFuelCapacity(), 50.0f) << "PlayerFuel for the others";
    // 32 x (amount x 1000 / (consumption x 0.01)).
    local.SetFuel(0.5f);
    EXPECT_FLOAT_EQ(local.CalculateTravelDistance(), 32.0f * (50.0f * 1000.0f / (Consumption * 0.01f)));
    // While a saved game loads the tank stays as it is.
    session.loading = true;
    local.SetFuelCapacity(7.0f);
    local.InitFuel();
    EXPECT_EQ(local.GetFuelCapacity(), 7.0f);
    // A record without a template has no range.
    EntityBasic plain(EntityBasic::KindRoridu, -1);
    EXPECT_EQ(plain.CalculateTravelDistance(), 0.0f);
    game.players[2]->storage.clear();
}

TEST_F(RecordLifecycleTest, TheRadarRingsWarnOnTheWayOutAndHideBeyondTheRange)
{
    // The units' markers come from the HUD, as in the game.
    HudTargetMarkerMaker markers(nullptr);
    game::EntityMarkerMaker::Install(&markers);
    struct Uninstall {
        ~Uninstall() { game::EntityMarkerMaker::Install(nullptr); }
    } uninstall;
    me->local = true;
    me->telemetryRange = 10.0f; // a sensor range of 1000
    Carrier()->SetOrigin(qlr::Vector3(0.0f, 0.0f, 0.0f));
    EntityBasic& record = Stored(1);
    game::InteractiveEntity* unit = GiveUnit(record);
    // Ring 1 at 1000 - 32 x 5 = 840, ring 2 at 1000 - 32 x 2 = 936.
    const struct Step {
        float x;
        int warnings;
        bool visible;
    } steps[] = {
        {500.0f, 0, true},   {500.0f, 0, true},   {900.0f, 1, true},  {950.0f, 2, true},
        {1100.0f, 2, false}, {1100.0f, 2, false}, {500.0f, 2, true},  {900.0f, 3, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.x);
        unit->SetOrigin(qlr::Vector3(step.x, 0.0f, 123.0f));
        record.Process();
        EXPECT_EQ(int(UnitRadio().size()), step.warnings);
        EXPECT_EQ(unit->VisibleOnRadar(), step.visible);
        EXPECT_EQ(record.GetLastRadarDistance(), step.x * step.x) << "horizontal distance squared";
    }
    for (int said : UnitRadio())
        EXPECT_EQ(said, 31);

    // A unit that stays where it is keeps its radar visibility.
    unit->GetRadarMarker()->SetFlag(game::EntityMarker::RADAR_ICON, true);
    unit->SetOrigin(qlr::Vector3(900.0f, 0.0f, 0.0f));
    record.UpdateRadarVisibility();
    EXPECT_TRUE(unit->VisibleOnRadar());
    EXPECT_EQ(UnitRadio().size(), 3u);
    // A dummy is not tested.
    record.SetFlags(EntityBasic::Dummy);
    unit->SetOrigin(qlr::Vector3(5000.0f, 0.0f, 0.0f));
    record.Process();
    EXPECT_TRUE(unit->VisibleOnRadar());
}

TEST_F(RecordLifecycleTest, TheFrameCarriesOutDeployAndDockRequests)
{
    Carrier();
    EntityBasic& deploying = Stored(1);
    deploying.RequestDeploy();
    deploying.Process();
    EXPECT_EQ(Carrier()->GetPendingDeploys(), std::vector<int>{1});
    EXPECT_EQ(deploying.GetFlags() & EntityBasic::DeployRequested, 0u);

    EntityBasic& docking = Stored(5, EntityBasic::KindRizir);
    docking.m_flags = EntityBasic::Active | EntityBasic::Launched | EntityBasic::InBay | EntityBasic::Docking |
                      EntityBasic::Dummy | EntityBasic::DockRequested;
    docking.Process();
    EXPECT_EQ(docking.GetFlags() & ~MaintenanceBits, EntityBasic::Dummy) << "docked by its request";

    // Without a carrier the request is dropped.
    me->carrier->DetachEntity();
    EntityBasic& stranded = Stored(2);
    stranded.RequestDeploy();
    stranded.Process();
    EXPECT_EQ(stranded.GetFlags() & EntityBasic::DeployRequested, 0u);
    EXPECT_EQ(Carrier()->GetPendingDeploys(), std::vector<int>{1});
}

// ---------------------------------------------------------------------------
// The carrier's deploy orders

TEST_F(RecordLifecycleTest, ACarrierBuildsTheBaysOfItsStylesContentBehindTheirDoors)
{
    // The carrier's style names content 900; its two EntityDoor rows make
    // the doors of its two EntityContent rows.
    auto tables = lifeTables;
    tables["EntityStyle"][11]["Content"] = float(CarrierContent);
    tables["Doors"][60] = {{"Speed", 1.0f}};
    tables["EntityDoor"][61] = {{"Content", float(CarrierContent)}, {"EntityContent", 1.0f}, {"Doors", 60.0f}};
    tables["EntityDoor"][62] = {{"Content", float(CarrierContent)}, {"EntityContent", 2.0f}, {"Doors", 60.0f}};
    Store(tables);
    auto built = MakeCarrier<PacedCarrier>();
    EXPECT_EQ(game::HangarBays::Of(*built), nullptr) << "made when first needed";
    EXPECT_TRUE(built->IsBaySlotReady(1));
    game::HangarBays* bays = game::HangarBays::Of(*built);
    ASSERT_NE(bays, nullptr) << LogText();
    EXPECT_TRUE(bays->IsCarrier());
    ASSERT_EQ(bays->GetBayCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(bays->GetBay(i)->GetDoor(), nullptr);
        EXPECT_EQ(bays->GetBay(i)->GetDoor()->GetEntityContentId(), i + 1);
        EXPECT_TRUE(bays->GetBay(i)->IsEnabled());
    }
    // Set up again, it keeps the bays it has.
    ASSERT_NE(built->SetUpBays(), nullptr);
    EXPECT_EQ(built->SetUpBays()->GetDoors().size(), 2u) << "no second set of doors";
    EXPECT_EQ(built->SetUpBays()->GetBayCount(), 2);
    // While a saved game loads the save brings the bays.
    game.loading = true;
    auto loaded = MakeUnit<PacedCarrier>();
    loaded->SetEntityStyle(11);
    loaded->ApplyModel(nullptr, 0);
    EXPECT_EQ(loaded->SetUpBays(), nullptr);
    EXPECT_EQ(game::HangarBays::Of(*loaded), nullptr);
    game.loading = false;
}

TEST_F(RecordLifecycleTest, PendingDeploysAreUniqueAndRunOnceInTheNextFrame)
{
    me->local = true;
    EntityBasic& record = Stored(1);
    game::InteractiveEntity* unit = GiveUnit(record);
    Bays()->PlaceDocked(1, unit);
    Carrier()->AssemblyDeploy(1);
    Carrier()->AssemblyDeploy(1);
    Carrier()->AssemblyDeploy(4);
    EXPECT_EQ(Carrier()->GetPendingDeploys(), (std::vector<int>{1, 4}));
    Carrier()->ProcessPendingDeploys();
    EXPECT_TRUE(Carrier()->GetPendingDeploys().empty()) << "refused orders are not kept";
    EXPECT_EQ(Bay(1)->GetState(), game::HangarBay::StateDeployOpening) << "slot 1 launches once";
    EXPECT_EQ(record.GetFlags() & (EntityBasic::InBay | EntityBasic::Launching),
              EntityBasic::InBay | EntityBasic::Launching);
    EXPECT_EQ(session.radio, std::vector<int>{66}) << "slot 4 has no bay";
}

TEST_F(RecordLifecycleTest, RefusedDeployOrdersAreToldByRadioToTheLocalOwnerOnly)
{
    struct Case {
        const char* what;
        bool local;
        float speed;
        bool warp;
        bool units;
        std::uint32_t flags;
        bool busy;
        bool deploys;
        std::vector<int> radio;
    };
    const Case cases[] = {
        {"an order that may go", true, 10.0f, false, true, 0u, false, true, {}},
        {"too fast for the ramp", true, 31.0f, false, true, 0u, false, false, {54}},
        {"too fast, not the local owner", false, 31.0f, false, true, 0u, false, false, {}},
        {"a time warp of the local owner", true, 10.0f, true, true, 0u, false, false, {}},
        {"a time warp of another owner", false, 10.0f, true, true, 0u, false, true, {}},
        {"carrier units not allowed", true, 10.0f, false, false, 0u, false, false, {}},
        {"a unit out in the world", true, 10.0f, false, true, EntityBasic::Active, false, false, {}},
        {"restored while in the world", true, 10.0f, false, true, EntityBasic::Active | EntityBasic::Restored, false,
         true, {}},
        {"the bay is busy", true, 10.0f, false, true, 0u, true, false, {66}},
        {"busy, not the local owner", false, 10.0f, false, true, 0u, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.radio.clear();
        me->local = c.local;
        me->carrierUnits = c.units;
        session.warp = c.warp;
        Carrier()->speed = c.speed;
        EntityBasic& record = Stored(1);
        game::InteractiveEntity* unit = GiveUnit(record);
        Bays()->PlaceDocked(1, unit);
        Bay(1)->SetState(game::HangarBay::StateHeld);
        record.m_flags = c.flags;
        if (c.busy)
            Bay(1)->SetPending(game::HangarBay::PendingDock);
        Carrier()->DeployUnit(1);
        EXPECT_EQ(Bay(1)->GetState() == game::HangarBay::StateDeployOpening, c.deploys);
        EXPECT_EQ(session.radio, c.radio);
        Bay(1)->SetPending(game::HangarBay::PendingNone);
        Bay(1)->Empty(false);
        Bay(1)->SetState(game::HangarBay::StateEmpty);
        record.DetachEntity();
    }
}

TEST_F(RecordLifecycleTest, TheCarrierTellsWhetherUnitsMayLeaveAndWhichAreAboard)
{
    // Slots 1 to 4 are the Roridu's, 5 to 8 the Rizir's; a unit aboard is
    // neither active nor destroyed, whatever their number.
    for (unsigned slot = 1; slot <= 8; ++slot)
        Stored(slot).m_flags = EntityBasic::Active;
    EXPECT_FALSE(Carrier()->GetDockedUnitCnt(EntityBasic::KindRoridu));
    EXPECT_FALSE(Carrier()->GetDockedUnitCnt(EntityBasic::KindRizir));
    me->storage[7]->m_flags = 0;
    EXPECT_FALSE(Carrier()->GetDockedUnitCnt(EntityBasic::KindRoridu));
    EXPECT_TRUE(Carrier()->GetDockedUnitCnt(EntityBasic::KindRizir));
    me->storage[3]->m_flags = EntityBasic::Destroyed;
    EXPECT_FALSE(Carrier()->GetDockedUnitCnt(EntityBasic::KindRoridu));
    me->storage[3]->m_flags = EntityBasic::Parked;
    EXPECT_TRUE(Carrier()->GetDockedUnitCnt(EntityBasic::KindRoridu));
    EXPECT_FALSE(Carrier()->GetDockedUnitCnt(EntityBasic::KindBarque)) << "no other kind";

    // With its body and bays the carrier must be slower than the fastest
    // bay past the first (the ramp's 30).
    ASSERT_NE(Carrier()->GetPhysics(), nullptr);
    Carrier()->speed = 29.0f;
    EXPECT_TRUE(Carrier()->CanDeployUnits());
    Carrier()->speed = 30.0f;
    EXPECT_FALSE(Carrier()->CanDeployUnits());
    // Without a body its engines must be stopped, whatever its speed.
    Carrier()->DestroyPhysics();
    EXPECT_TRUE(Carrier()->CanDeployUnits());
    Record()->SetEngineVector(qlr::Vector3(0.5f, 0.0f, 0.0f));
    EXPECT_FALSE(Carrier()->CanDeployUnits());
    Record()->SetEngineVector(qlr::Vector3(0.0f, 0.0f, 0.0f));
    me->carrierUnits = false;
    EXPECT_FALSE(Carrier()->CanDeployUnits());
}

TEST_F(RecordLifecycleTest, AUnitsRequestToLeaveGoesToItsBayOrOnAClientToTheServer)
{
    me->local = true;
    EntityBasic& record = Stored(1);
    game::InteractiveEntity* unit = GiveUnit(record);
    Bays()->PlaceDocked(1, unit);
    Bay(1)->SetState(game::HangarBay::StateHeld);

    // A unit without a record asks for nothing.
    auto loose = MakeUnit();
    loose->SetOwner(nullptr);
    EXPECT_FALSE(Carrier()->RequestUnitDeploy(loose.get()));

    // A busy bay refuses, by radio.
    Bay(1)->SetPending(game::HangarBay::PendingDock);
    EXPECT_FALSE(Carrier()->RequestUnitDeploy(unit));
    EXPECT_EQ(session.radio, std::vector<int>{66});
    Bay(1)->SetPending(game::HangarBay::PendingNone);

    // On a client the server is asked, and the bay waits for its word.
    session.client = true;
    EXPECT_TRUE(Carrier()->RequestUnitDeploy(unit));
    EXPECT_EQ(identity::SerialsOf(session.switches), identity::SerialsOf(std::vector<game::GameEntity*>{unit}));
    EXPECT_EQ(Bay(1)->GetState(), game::HangarBay::StateHeld);

    // A unit carried along by another one stays, unless restored.
    session.client = false;
    record.m_flags = EntityBasic::Docking;
    EXPECT_FALSE(Carrier()->RequestUnitDeploy(unit));
    record.m_flags = 0;
    EXPECT_TRUE(Carrier()->RequestUnitDeploy(unit));
    EXPECT_EQ(Bay(1)->GetState(), game::HangarBay::StateDeployOpening);
    EXPECT_EQ(session.switches.size(), 1u);

    // A unit made for no slot is no bay's.
    game.carrierEvents.clear();
    Carrier()->OnUnitCreated(-1, loose.get());
    EXPECT_TRUE(game.carrierEvents.empty());
}

TEST_F(RecordLifecycleTest, InstantDockTakesAUnitOutsideAnyBayIntoItsSlot)
{
    Carrier();
    EntityBasic& record = Stored(1);
    game::InteractiveEntity* unit = GiveUnit(record);
    record.m_flags = EntityBasic::Active | EntityBasic::Launched;
    record.InstantDock();
    EXPECT_EQ(identity::SerialOf(Bay(1)->GetUnit()), identity::SerialOf(unit));
    EXPECT_EQ(record.GetFlags() & (EntityBasic::Active | EntityBasic::Launched), 0u) << "docked";

    // In a bay, without a slot or a carrier: nothing.
    EntityBasic& inBay = Stored(2);
    GiveUnit(inBay);
    inBay.m_flags = EntityBasic::InBay | EntityBasic::Active;
    inBay.InstantDock();
    EXPECT_EQ(inBay.GetFlags(), EntityBasic::InBay | EntityBasic::Active);
    EntityBasic free(EntityBasic::KindRoridu, -1);
    free.BindPlayer(me);
    GiveUnit(free);
    free.m_flags = EntityBasic::Active;
    free.InstantDock();
    EXPECT_EQ(free.GetFlags(), EntityBasic::Active);
    free.DetachEntity();
}

TEST_F(RecordLifecycleTest, AUnitIsDockedNearAnIslandUnlessItCruises)
{
    EntityBasic record(EntityBasic::KindRoridu, -1);
    record.m_center = qlr::Vector3(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(record.IsDocked(nullptr)) << "no island";
    session.hasIsland = true;
    session.islandRadius = 10.0f;
    for (const auto& [x, docked] : {std::pair{49.0f, true}, std::pair{50.0f, false}}) {
        SCOPED_TRACE(x);
        session.islandCentre = qlr::Vector3(x, 0.0f, 0.0f);
        EXPECT_EQ(record.IsDocked(nullptr), docked) << "within five radii";
    }
}

// A unit that notes the units attached to it to be carried.
class CarryingUnit : public unit_test::BenchUnit {
public:
    void OnUnitAttached(game::Unit& carried) override { attached.push_back(identity::SerialOf(&carried)); }
    std::vector<unsigned> attached;
};

TEST_F(RecordLifecycleTest, TheEntityTakesTheRecordsMapObjectOverWhileItIsOut)
{
    EntityBasic& record = Stored(1);
    game::InteractiveEntity* unit = GiveUnit(record);
    record.m_flags = EntityBasic::InBay | EntityBasic::Launching;

    // Launched: the object is made for the entity, held by both, and filed
    // under the owner.
    record.OnLaunched();
    game::StrategyMapObject* object = record.GetMapObject();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(IsSameMapObject(unit->GetOwnMapObject(), object));
    EXPECT_TRUE(IsEntityLink(object->GetOwnerRecord(), *unit));
    EXPECT_EQ(identity::SerialOf(object->GetOwnerRecord()->GetOwnerRecord()), identity::SerialOf(&record));
    ASSERT_FALSE(navalRecords.GetRegistrations().empty());
    EXPECT_EQ(identity::SerialOf(navalRecords.GetRegistrations().back().player), identity::SerialOf(me));

    // Docked: the object goes, and the entity holds none.
    record.OnDockStarted();
    record.OnDocked();
    EXPECT_EQ(record.GetMapObject(), nullptr);
    EXPECT_EQ(unit->GetOwnMapObject(), nullptr);
    EXPECT_EQ(navalRecords.GetLiveMapObjects(), 0u);

    // A record's object made before the entity came is taken over by it;
    // an object that is kept outlives the release and names the record
    // again, not the entity that let it go.
    record.DetachEntity();
    record.CreateMapObject(-1);
    object = record.GetMapObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(identity::SerialOf(object->GetOwnerRecord()->GetOwnerRecord()), identity::SerialOf(&record));
    record.Adopt(unit);
    record.CreateMapObject(-1);
    EXPECT_TRUE(IsSameMapObject(record.GetMapObject(), object)) << "no second object";
    EXPECT_TRUE(IsSameMapObject(unit->GetOwnMapObject(), object));
    object->AddFlags(EntityBasic::MapObjectKeep);
    record.ReleaseMapObject(false);
    EXPECT_TRUE(IsSameMapObject(record.GetMapObject(), object)) << "kept, only out of the lists";
    EXPECT_EQ(unit->GetOwnMapObject(), nullptr);
    // The record's own link: it names the record and holds the object the
    // entity let go.
    EXPECT_EQ(identity::SerialOf(object->GetOwnerRecord()->GetOwnerRecord()), identity::SerialOf(&record));
    EXPECT_TRUE(IsSameMapObject(object->GetOwnerRecord()->GetMapObject(), object));
    EXPECT_FALSE(IsEntityLink(object->GetOwnerRecord(), *unit));

    // Lost, the entity leaves the object with its record.
    record.CreateMapObject(-1);
    EXPECT_TRUE(IsSameMapObject(unit->GetOwnMapObject(), object));
    record.DetachEntity();
    EXPECT_EQ(unit->GetOwnMapObject(), nullptr);
    EXPECT_EQ(identity::SerialOf(object->GetOwnerRecord()->GetOwnerRecord()), identity::SerialOf(&record));
    EXPECT_TRUE(IsSameMapObject(object->GetOwnerRecord()->GetMapObject(), object));
    EXPECT_FALSE(IsEntityLink(object->GetOwnerRecord(), *unit));
    record.ReleaseMapObject(true);
    EXPECT_EQ(navalRecords.GetLiveMapObjects(), 0u);

    // An entity's own object is the one a record without one takes.
    EntityBasic& other = Stored(2);
    game::InteractiveEntity* second = GiveUnit(other);
    EntityBasic& third = Stored(3);
    third.Adopt(second);
    third.CreateMapObject(-1);
    game::StrategyMapObject* own = second->GetOwnMapObject();
    ASSERT_NE(own, nullptr);
    third.DetachEntity();
    EXPECT_EQ(second->GetOwnMapObject(), nullptr);
    third.ForgetMapObject();
    second->GetMapObjectOwner().SetMapObject(own);
    other.CreateMapObject(-1);
    EXPECT_TRUE(IsSameMapObject(other.GetMapObject(), own));
    EXPECT_EQ(navalRecords.GetLiveMapObjects(), 1u) << "nothing new is made";
    other.ReleaseMapObjectNow();
}

TEST_F(RecordLifecycleTest, ALaunchedUnitIsAttachedToItsCarryingUnitAfterTheFrame)
{
    auto carrying = std::make_unique<CarryingUnit>();
    EntityBasic& carrierRecord = Stored(5, EntityBasic::KindRizir);
    carrierRecord.Adopt(carrying.get());
    EntityBasic& record = Stored(1);
    auto* unit = dynamic_cast<game::Unit*>(GiveUnit(record));
    ASSERT_NE(unit, nullptr);

    struct Case {
        const char* what;
        int index;
        bool carrierGoes;
        bool attached;
    };
    const Case cases[] = {
        {"carried by slot 5", 5, false, true},
        {"no carrier index", 0, false, false},
        {"a slot without a record", 7, false, false},
        {"the carrying unit goes first", 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit->AttachToCarryingUnit(nullptr);
        carrying->attached.clear();
        record.m_flags = EntityBasic::InBay | EntityBasic::Launching;
        record.SetCarrierIndex(c.index);
        record.OnLaunched();
        EXPECT_EQ(record.GetCarrierIndex(), 0) << "the index goes";
        EXPECT_FALSE(unit->IsCarriedByUnit()) << "not inside the launch itself";
        std::unique_ptr<CarryingUnit> gone;
        if (c.carrierGoes) {
            gone = std::move(carrying);
            carrierRecord.DetachEntity();
            gone.reset();
        }
        game.deferred.Execute();
        EXPECT_EQ(unit->IsCarriedByUnit(), c.attached);
        if (c.attached) {
            EXPECT_EQ(identity::SerialOf(unit->GetCarryingUnit()), identity::SerialOf(carrying.get()));
            EXPECT_EQ(carrying->attached, std::vector<unsigned>{identity::SerialOf(unit)}) << "the carrier is told";
        } else if (carrying) {
            EXPECT_TRUE(carrying->attached.empty());
        }
        record.ReleaseMapObjectNow();
    }
    carrierRecord.DetachEntity();
}

TEST_F(RecordLifecycleTest, DamagedBayZonesSlowTheirDoorsDown)
{
    // Repair-zone indices 6, 7 and 8 are the zones of kinds 8, 2 and 3;
    // index 5 (kind 7) has nothing to do with the doors. Each zone's
    // Multiplier is its slow-down, and each has a hit zone its door joins
    // by the HitZone row (a door stays with the zones it joined; they are
    // whole again after each case).
    auto tables = lifeTables;
    AddRepairZones(tables, {{8, {{81, -1}}, {{"Multiplier", 3.0f}}},
                            {2, {{21, -1}}, {{"Multiplier", 2.0f}}},
                            {3, {{31, -1}}, {{"Multiplier", 0.0f}}},
                            {7, {{71, -1}}, {{"Multiplier", 4.0f}}}});
    Store(tables);
    game::HangarBays* bays = Bays();
    ASSERT_EQ(bays->GetBayCount(), 2);
    auto* door0 = dynamic_cast<game::Door2*>(Bay(0)->GetDoor());
    auto* door1 = dynamic_cast<game::Door2*>(Bay(1)->GetDoor());
    ASSERT_NE(door0, nullptr);
    ASSERT_NE(door1, nullptr);

    // Without a repair system nothing changes.
    ASSERT_EQ(Record()->GetRepairSystem(), nullptr);
    Bay(1)->SetDoorTimeFactor(1.5f);
    Carrier()->SetBayDoorSpeeds();
    EXPECT_FLOAT_EQ(Bay(1)->GetDoorTimeFactor(), 1.5f);

    auto* repairs = dynamic_cast<::RepairSystem*>(ZoneSystem());
    ASSERT_NE(repairs, nullptr);
    struct Case {
        const char* what;
        int kind, hitZone;
        float health;
        float factor;
    };
    const Case cases[] = {
        {"a whole zone", 8, 81, 1.0f, 1.0f},  {"half damaged", 8, 81, 0.5f, 2.5f},
        {"destroyed", 2, 21, 0.0f, 3.0f},     {"no slow-down", 3, 31, 0.25f, 1.0f},
        {"not a bay zone", 7, 71, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bay(0)->SetDoorTimeFactor(1.0f);
        Bay(1)->SetDoorTimeFactor(1.0f);
        InteractiveRepairZone* zone = repairs->FindZone(c.kind);
        ASSERT_NE(zone, nullptr);
        repairs->LearnPart(door1, c.hitZone, -1);
        zone->SetHealth(c.health, false);
        Carrier()->SetBayDoorSpeeds();
        EXPECT_FLOAT_EQ(Bay(1)->GetDoorTimeFactor(), c.factor);
        EXPECT_FLOAT_EQ(Bay(0)->GetDoorTimeFactor(), 1.0f) << "a door of no zone keeps its speed";
        EXPECT_EQ(ZoneParts(c.kind), std::vector<unsigned>{door1->GetSerial()});
        zone->SetHealth(1.0f, false);
    }

    // The carrier's frame sets the speeds from the zones' health (door 0,
    // which has joined no zone yet, joins kind 8's alone).
    InteractiveRepairZone* zone = repairs->FindZone(8);
    repairs->LearnPart(door0, 81, -1);
    Bay(0)->SetDoorTimeFactor(1.5f);
    Carrier()->UpdateFrame(0.0f);
    EXPECT_FLOAT_EQ(Bay(0)->GetDoorTimeFactor(), 1.0f) << "a whole zone";
    zone->SetHealth(0.5f, false);
    Carrier()->UpdateFrame(0.0f);
    EXPECT_FLOAT_EQ(Bay(0)->GetDoorTimeFactor(), 2.5f);
    zone->SetHealth(1.0f, false);
    Carrier()->UpdateFrame(0.0f);
    EXPECT_FLOAT_EQ(Bay(0)->GetDoorTimeFactor(), 1.0f) << "repaired: full speed again";
}

} // namespace
