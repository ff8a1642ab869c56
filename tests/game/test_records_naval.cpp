// The naval unit records (carrier and barque): their save blocks, which go
// out and come back byte for byte (the carrier with its repair system's
// object block and reference), refuse what is cut short or not a number,
// and the ships' own operations over a ship entity that records what its
// record asks of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/NavalRecordHost.h"
#include "ZeveDed/Entities/StandIns/StandInNavalRecordServices.h"
#include "linear_path_follower.h"
#include "ZeveDed/Strategy/CarrierRepairSystem.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "interactive_bench.h"
#include "map_object_identity.h"
#include "support/identity.h"

namespace {

using namespace interactive_test;
using game::BarqueBasic;
using game::CarrierBasic;
using game::NavalBasic;

// The record a map object names as its owner when the owner is a record
// itself (a naval record owns its object); null for none and for an owner
// that is a link of another kind.
const game::EntityBasic* OwnerRecordOf(const game::StrategyMapObject* object)
{
    return object ? dynamic_cast<const game::EntityBasic*>(object->GetOwnerRecord()) : nullptr;
}

constexpr qlr::uint kSaveTag = qlr::MakeTypeCode('S', 'A', 'V', 'E');
constexpr qlr::uint kRecordTag = qlr::MakeTypeCode('T', 'S', 'N', 'I');
constexpr qlr::uint kRepairTag = qlr::MakeTypeCode('S', 'Y', 'S', 'R');

// One record saved in memory and read back. The reader makes a carrier's
// repair system for each "RSYS" object block and restores it from its
// data; the ones no record took are deleted with the reader.
class NavalSave {
public:
    NavalSave() : m_savedPool(qlr::g_pStatic), m_pool(qlr::CreateStaticBuffer(1 << 20, 0))
    {
        qlr::g_pStatic = m_pool.get();
        qlr::SerializeFactory::Register("EntityBasic", [](qlr::uint, const char*) -> void* { return nullptr; });
        qlr::SerializeFactory::Register("RepairSystem", [](qlr::uint, const char*) -> void* { return nullptr; });
    }
    ~NavalSave()
    {
        qlr::SerializeFactory::Clear();
        qlr::g_pStatic = m_savedPool;
    }
    NavalSave(const NavalSave&) = delete;
    NavalSave& operator=(const NavalSave&) = delete;

    std::vector<unsigned char> Write(game::EntityBasic& record)
    {
        qlr::MemoryBuffer buffer;
        {
            qlr::CMemoryOutputStream stream(&buffer);
            qlr::SerializeOutputAdapter out(kSaveTag, 1, 0, &stream);
            out.BeginObject(kRecordTag, "EntityBasic", static_cast<qlr::Instance*>(&record));
            record.Serialize(out);
            out.EndObject();
            if (!out.Close())
                return {};
        }
        return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }

    // False when the save does not open or the record's read ran short.
    bool Read(game::EntityBasic& record, const std::vector<unsigned char>& bytes)
    {
        qlr::MemoryBuffer buffer;
        if (!bytes.empty())
            buffer.Write(bytes.data(), qlr::uint(bytes.size()));
        buffer.Seek(0);
        qlr::CMemoryInputStream input(&buffer);
        std::unique_ptr<qlr::StaticBuffer> readPool(qlr::CreateStaticBuffer(1 << 16, 0));
        Reader reader(&input, readPool.get(), record);
        repairBlocks = 0;
        if (!reader.IsValid() || !reader.CreateAllObjects())
            return false;
        reader.RestoreAllObjects();
        repairBlocks = unsigned(reader.made.size());
        for (auto& made : reader.made)
            if (made->IsHeld())
                made.release();
        return !reader.failed;
    }

    unsigned repairBlocks = 0;

private:
    class Reader : public qlr::SerializeInputAdapter {
    public:
        Reader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, game::EntityBasic& record)
            : qlr::SerializeInputAdapter(kSaveTag, 1, 0, stream, pool), m_record(record)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint type, const char*) override
        {
            if (type != kRepairTag)
                return static_cast<qlr::Instance*>(&m_record);
            made.push_back(std::make_unique<CarrierRepairSystem>());
            return static_cast<game::RepairSystem*>(made.back().get());
        }
        void RestoreObject(void* object, qlr::uint type, const char*) override
        {
            if (type == kRepairTag) {
                static_cast<game::RepairSystem*>(object)->Read(*this);
                return;
            }
            m_record.Serialize(*this);
            failed = HasReadError();
        }
        std::vector<std::unique_ptr<CarrierRepairSystem>> made;
        bool failed = false;

    private:
        game::EntityBasic& m_record;
    };

    qlr::StaticBuffer* m_savedPool;
    std::unique_ptr<qlr::StaticBuffer> m_pool;
};

// A ship entity of list 617 that keeps what its record sets and answers
// the health of its first repair zone.
class BenchShip : public BenchInteractive, public game::NavalRecordHost {
public:
    BenchShip() : BenchInteractive(617) {}
    void SetEngineLevel(float level) override { engineLevel = level; }
    void GetSailAngles(float& a, float& b) const override
    {
        a = sailA;
        b = sailB;
    }
    void SetSailAngles(float a, float b) override
    {
        sailA = a;
        sailB = b;
    }
    float GetRepairZoneHealth(int index) const override { return index == 0 ? firstZone : 1.0f; }
    float GetTemplateSpeed() const override { return 0.0f; }

    float engineLevel = 0.7f;
    float sailA = 33.0f;
    float sailB = 44.0f;
    float firstZone = 0.25f;
};

class NavalRecordTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        previousServices = game::NavalRecordServices::Get();
        game::NavalRecordServices::Choose(&services);
    }
    void TearDown() override
    {
        // The game's own choice goes back for the tests that play a session.
        game::NavalRecordServices::Choose(previousServices);
        InteractiveTest::TearDown();
    }
    game::NavalRecordServices* previousServices = nullptr;

    std::unique_ptr<BenchShip> MakeShip()
    {
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto ship = std::make_unique<BenchShip>();
        world->SetCurrent();
        return ship;
    }

    // The naval fields every ship record below is given.
    static void FillNaval(NavalBasic& record)
    {
        record.SetKeptHidden(true);
        record.SetDockingPrompted(true);
        record.SetSailAngles(170.0f, 12.5f);
        record.SetIsland(7);
        record.SetPathState(NavalBasic::PathStraight);
        record.SetBestDistance(42.0f);
        record.SetMapHeading(-90.0f);
        record.GetRouteEntries().push_back({qlr::Vector3(1.0f, 2.0f, 0.0f), 3});
        record.GetRouteEntries().push_back({qlr::Vector3(-5.0f, 6.5f, 0.0f), 4});
        record.GetPath() = {qlr::Vector3(100.0f, 200.0f, 0.0f), qlr::Vector3(300.0f, -400.0f, 0.0f)};
        // Neither the pending legs nor the request id is saved.
        record.GetPendingLegs().push_back(qlr::Vector3(9.0f, 9.0f, 9.0f));
        record.SetPathRequest(12);
        auto* follower = static_cast<navaltest::LinearPathFollower*>(record.EnsurePathFollower());
        follower->SetMoving(true);
        follower->AddPoint(qlr::Vector3(1.0f, 1.0f, 0.0f));
        follower->AddPoint(qlr::Vector3(2.0f, 3.0f, 0.0f));
    }

    game::StandInNavalRecordServices services;
    navaltest::LinearFollowers followers;
};

TEST_F(NavalRecordTest, ACarrierBlockWithItsRepairSystemComesBackByteForByte)
{
    CarrierBasic carrier(3211);
    FillNaval(carrier);
    carrier.SetStrategyTarget(5);
    carrier.SetSecondIsland(6);
    carrier.RequestRefresh();
    carrier.SetFuelRangeValue(8.5f);
    carrier.SetDestination(qlr::Vector3(10.0f, 20.0f, 0.0f));
    carrier.SetEngineVector(qlr::Vector3(0.5f, -1.0f, 0.25f));
    carrier.SetEnemyDetected(true);
    carrier.AddInstalledItem(6223);
    carrier.AddInstalledItem(13203);
    carrier.CreateRepairSystem();
    ASSERT_NE(carrier.GetRepairSystem(), nullptr);
    dynamic_cast<::RepairSystem&>(*carrier.GetRepairSystem()).EnableRepairs(true);

    NavalSave save;
    const std::vector<unsigned char> first = save.Write(carrier);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(carrier.GetMapObject() ? carrier.GetMapObject()->GetType() : -1, 11) << "made for the save";

    CarrierBasic loaded(3211);
    ASSERT_TRUE(save.Read(loaded, first)) << LogText();
    EXPECT_EQ(save.repairBlocks, 1u);
    EXPECT_EQ(save.Write(loaded), first);

    EXPECT_TRUE(loaded.IsKeptHidden());
    EXPECT_FLOAT_EQ(loaded.GetMapHeading(), 270.0f);
    EXPECT_EQ(loaded.GetIsland(), 7);
    ASSERT_EQ(loaded.GetRouteEntries().size(), 2u);
    EXPECT_EQ(loaded.GetRouteEntries()[1].kind, 4);
    EXPECT_EQ(loaded.GetPath().size(), 2u);
    EXPECT_TRUE(loaded.GetPendingLegs().empty()) << "pending legs are not saved";
    EXPECT_EQ(loaded.GetPathRequest(), -1);
    ASSERT_NE(loaded.GetPathFollower(), nullptr);
    EXPECT_TRUE(loaded.IsCruising()) << "the follower moves";
    EXPECT_EQ(loaded.GetStrategyTarget(), 5);
    EXPECT_EQ(loaded.GetSecondIsland(), 6);
    EXPECT_TRUE(loaded.IsRefreshRequested());
    EXPECT_EQ(loaded.GetEngineVector(), qlr::Vector3(0.5f, -1.0f, 0.25f));
    EXPECT_EQ(loaded.GetInstalledItems(), (std::vector<std::int32_t>{6223, 13203}));
    ASSERT_NE(loaded.GetRepairSystem(), nullptr);
    EXPECT_TRUE(dynamic_cast<::RepairSystem&>(*loaded.GetRepairSystem()).IsRepairEnabled());
    ASSERT_NE(loaded.GetMapObject(), nullptr);
    EXPECT_EQ(loaded.GetMapObject()->GetType(), 11);
    EXPECT_EQ(identity::SerialOf(OwnerRecordOf(loaded.GetMapObject())), identity::SerialOf(&loaded));
}

TEST_F(NavalRecordTest, ACarrierWithoutRepairSystemSavesOnlyANullReferenceAndLosesTheOneItHeld)
{
    CarrierBasic carrier;
    NavalSave save;
    const std::vector<unsigned char> bytes = save.Write(carrier);
    ASSERT_FALSE(bytes.empty());

    CarrierBasic loaded;
    loaded.CreateRepairSystem();
    ASSERT_NE(loaded.GetRepairSystem(), nullptr);
    ASSERT_TRUE(save.Read(loaded, bytes)) << LogText();
    EXPECT_EQ(save.repairBlocks, 0u) << "no object block";
    EXPECT_EQ(loaded.GetRepairSystem(), nullptr) << "the one held is deleted first";
    EXPECT_EQ(save.Write(loaded), bytes);
}

// A save whose repair system's object was stored as another kind of object
// (here the record's own kind): the reader still hands the reference back,
// and the record must not take that object for its repair system.
TEST_F(NavalRecordTest, ARepairSystemReferenceToAnotherKindOfObjectIsRefused)
{
    CarrierBasic carrier;
    carrier.CreateRepairSystem();
    NavalSave save;
    std::vector<unsigned char> bytes = save.Write(carrier);
    const std::string from = "RSYS", to = "INST";
    unsigned replaced = 0;
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at)
        if (std::equal(from.begin(), from.end(), bytes.begin() + long(at))) {
            std::copy(to.begin(), to.end(), bytes.begin() + long(at));
            ++replaced;
        }
    ASSERT_GT(replaced, 0u);
    CarrierBasic loaded;
    const std::size_t before = log.lines.size();
    save.Read(loaded, bytes);
    EXPECT_EQ(loaded.GetRepairSystem(), nullptr);
    std::string said;
    for (std::size_t i = before; i < log.lines.size(); ++i)
        said += log.lines[i] + "\n";
    EXPECT_NE(said.find("repair system reference names another kind of object"), std::string::npos) << said;
}

TEST_F(NavalRecordTest, ABarqueBlockComesBackAndAMissingMapObjectIsMadeOfType13)
{
    BarqueBasic barque(10756);
    FillNaval(barque);
    barque.SetBarqueState(BarqueBasic::ToStockpile);
    barque.SetReplanTimer(1.5f);
    barque.SetUnloadTimer(4.0f);
    NavalSave save;
    const std::vector<unsigned char> first = save.Write(barque);
    ASSERT_FALSE(first.empty());

    BarqueBasic loaded;
    ASSERT_EQ(loaded.GetMapObject(), nullptr);
    ASSERT_TRUE(save.Read(loaded, first)) << LogText();
    ASSERT_NE(loaded.GetMapObject(), nullptr) << "made while the block is read";
    EXPECT_EQ(loaded.GetMapObject()->GetType(), 13);
    EXPECT_EQ(loaded.GetBarqueState(), BarqueBasic::ToStockpile);
    EXPECT_FALSE(loaded.IsIdle());
    EXPECT_FLOAT_EQ(loaded.GetReplanTimer(), 1.5f);
    EXPECT_FLOAT_EQ(loaded.GetUnloadTimer(), 4.0f);
    EXPECT_EQ(save.Write(loaded), first);
}

TEST_F(NavalRecordTest, ARecordSavedWithoutAFollowerLosesTheOneItHas)
{
    BarqueBasic plain;
    NavalSave save;
    const std::vector<unsigned char> bytes = save.Write(plain);
    BarqueBasic loaded;
    ASSERT_NE(loaded.EnsurePathFollower(), nullptr);
    ASSERT_TRUE(save.Read(loaded, bytes)) << LogText();
    EXPECT_EQ(loaded.GetPathFollower(), nullptr);
    EXPECT_FALSE(loaded.IsCruising());
}

// What writes only the start of a naval block.
class ShortNavalBlock : public game::EntityBasic {
public:
    void WriteBlock(qlr::SerializeOutputAdapter& out) const override
    {
        out.WriteBool(true);
        out.WriteBool(true);
        out.WriteFloat(1.0f);
    }
};

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A block with a value that is no number, a count that cannot be, or cut
// short, leaves the naval fields as they were and says so once.
TEST_F(NavalRecordTest, ANavalBlockCutShortOrCarryingNaNIsRefused)
{
    BarqueBasic withNaN;
    FillNaval(withNaN);
    withNaN.SetBestDistance(std::numeric_limits<float>::quiet_NaN());
    BarqueBasic badKind;
    FillNaval(badKind);
    badKind.GetRouteEntries()[0].kind = 9;
    ShortNavalBlock cut;
    struct Case {
        const char* what;
        game::EntityBasic* source;
        const char* why;
    } cases[] = {{"a NaN distance", &withNaN, "a naval value is not a number"},
                 {"a route kind past 4", &badKind, "a naval value is not a number or out of range"},
                 {"a block cut short", &cut, nullptr}};
    for (const Case& c : cases) {
        NavalSave save;
        const std::vector<unsigned char> bytes = save.Write(*c.source);
        ASSERT_FALSE(bytes.empty()) << c.what;
        BarqueBasic loaded;
        const std::size_t before = log.lines.size();
        save.Read(loaded, bytes);
        EXPECT_FALSE(loaded.IsKeptHidden()) << c.what;
        EXPECT_TRUE(loaded.GetRouteEntries().empty()) << c.what;
        EXPECT_TRUE(loaded.GetPath().empty()) << c.what;
        EXPECT_EQ(loaded.GetIsland(), -1) << c.what;
        EXPECT_FLOAT_EQ(loaded.GetSailA(), 180.0f) << c.what;
        std::string said;
        for (std::size_t i = before; i < log.lines.size(); ++i)
            said += log.lines[i] + "\n";
        EXPECT_EQ(Occurrences(said, "not loaded: "), 1) << c.what << "\n" << said;
        if (c.why) {
            EXPECT_EQ(Occurrences(said, c.why), 1) << c.what << "\n" << said;
        }
    }
}

TEST_F(NavalRecordTest, TheMapObjectOwnerInterface)
{
    CarrierBasic carrier;
    BarqueBasic barque;
    EXPECT_EQ(carrier.GetMapObjectType(), 11);
    EXPECT_EQ(barque.GetMapObjectType(), 13);
    EXPECT_EQ(identity::SerialOf(carrier.GetOwnerRecord()), identity::SerialOf(&carrier));
    carrier.SetPlayer(game.players[1].get());

    // The game's making reuses the object held.
    game::StrategyMapObject* first = services.CreateMapObject(carrier, -1, carrier.GetTelemetryIcon());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), 11) << "-1 asks the owner";
    EXPECT_EQ(services.CreateMapObject(carrier, 13, 0)->GetType(), 11) << "the one held is reused";
    EXPECT_EQ(services.mapObjectsMade, 1u);
    ASSERT_EQ(services.GetRegistrations().size(), 1u);
    EXPECT_EQ(identity::SerialOf(services.GetRegistrations()[0].player), identity::SerialOf(game.players[1].get()));
    EXPECT_EQ(identity::SerialOf(OwnerRecordOf(first)), identity::SerialOf(&carrier));

    // A different object releases the old one through the game.
    auto* second = services.CreateMapObject(barque, 13, 0);
    barque.ForgetMapObject();
    carrier.SetMapObject(second);
    EXPECT_EQ(services.mapObjectsReleased, 1u);
    EXPECT_TRUE(map_object_test::IsSameMapObject(carrier.GetMapObject(), second));
    EXPECT_EQ(identity::SerialOf(OwnerRecordOf(second)), identity::SerialOf(&carrier));
    EXPECT_EQ(services.GetLiveMapObjects(), 1u);
    carrier.SetMapObject(second);
    EXPECT_EQ(services.mapObjectsReleased, 1u) << "the same object again is kept";
}

TEST_F(NavalRecordTest, InstalledItemsAreASortedSetMountedOnTheEntity)
{
    CarrierBasic carrier;
    EXPECT_EQ(carrier.AddInstalledItem(502), 0);
    EXPECT_EQ(carrier.AddInstalledItem(501), 0);
    EXPECT_EQ(carrier.AddInstalledItem(502), 1) << "present: its index, not added again";
    EXPECT_EQ(carrier.AddInstalledItem(static_cast<const CItemTemplate*>(nullptr)), -1);
    EXPECT_EQ(carrier.GetInstalledItems(), (std::vector<std::int32_t>{501, 502}));

    carrier.MountInstalledItems();  // no entity: nothing to mount on
    auto ship = MakeShip();
    {
        CarrierBasic record;
        record.AddInstalledItem(501);
        record.AddInstalledItem(502);
        record.SetEntity(ship.get());
        record.MountInstalledItems();
        EXPECT_TRUE(ship->HasEquip(501)) << LogText();
        EXPECT_TRUE(ship->HasEquip(502));
    }
}

TEST_F(NavalRecordTest, TheShipOperationsOverItsEntity)
{
    auto ship = MakeShip();
    CarrierBasic carrier;
    BarqueBasic barque;

    // Without an entity.
    EXPECT_FLOAT_EQ(carrier.GetSailEfficiency(), 1.0f);
    EXPECT_FLOAT_EQ(barque.GetSailEfficiency(), 1.0f);
    carrier.StoreLastPosition();
    EXPECT_EQ(carrier.GetLastPosition(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    carrier.ResetEngineLevel();
    EXPECT_TRUE(barque.IsIdle());

    ship->SetOrigin(qlr::Vector3(64.0f, -32.0f, 5.0f));
    carrier.SetEntity(ship.get());
    EXPECT_FLOAT_EQ(carrier.GetSailEfficiency(), 0.25f) << "the first repair zone's health";
    carrier.ResetEngineLevel();
    EXPECT_EQ(ship->engineLevel, 0.0f);
    carrier.StoreLastPosition();
    EXPECT_EQ(carrier.GetLastPosition(), qlr::Vector3(64.0f, -32.0f, 5.0f));
    carrier.StoreSail();
    EXPECT_EQ(carrier.GetSailA(), 33.0f);
    EXPECT_EQ(carrier.GetSailB(), 44.0f);
    carrier.ResetSail();
    EXPECT_EQ(carrier.GetSailA(), 180.0f);
    EXPECT_EQ(ship->sailA, 180.0f);
    EXPECT_EQ(ship->sailB, 0.0f);
    carrier.DetachEntity();
}

TEST_F(NavalRecordTest, TheShownStateFollowsActivityAndTheLocalOwner)
{
    // An undecided record that is not to be shown stays undecided until
    // an update is forced.
    struct Case {
        bool active;
        bool local;
        bool force;
        std::int32_t shown;
    } cases[] = {
        {true, true, false, NavalBasic::ShownOn},
        {true, false, false, NavalBasic::ShownUndecided},
        {false, true, false, NavalBasic::ShownUndecided},
        {true, false, true, NavalBasic::ShownOff},
        {false, true, true, NavalBasic::ShownOff},
        {true, true, true, NavalBasic::ShownOn},
    };
    for (const Case& c : cases) {
        auto* player = static_cast<FakePlayer*>(game.players[0].get());
        player->local = c.local;
        CarrierBasic carrier;
        carrier.SetPlayer(player);
        c.active ? carrier.SetFlags(game::EntityBasic::Active) : carrier.ClearFlags(game::EntityBasic::Active);
        carrier.UpdateShown(c.force);
        EXPECT_EQ(carrier.GetShownState(), c.shown) << c.active << c.local << c.force;
        EXPECT_EQ(carrier.IsShown(), c.shown == NavalBasic::ShownOn);
    }

    // A barque goes by the current island alone: the local owner's active,
    // cruising barque away from it is hidden.
    {
        auto* player = static_cast<FakePlayer*>(game.players[0].get());
        player->local = true;
        BarqueBasic barque;
        barque.SetPlayer(player);
        barque.SetFlags(game::EntityBasic::Active);
        barque.SetBarqueState(BarqueBasic::ToCarrier);
        barque.SetIsland(4);
        barque.UpdateShown(true);
        EXPECT_EQ(barque.GetShownState(), NavalBasic::ShownOff);
    }

    // A shown carrier's entity is activated; hidden, it is deactivated. An
    // unforced update that finds the state right leaves the entity alone.
    auto ship = MakeShip();
    auto* player = static_cast<FakePlayer*>(game.players[0].get());
    player->local = true;
    CarrierBasic carrier;
    carrier.SetPlayer(player);
    carrier.SetEntity(ship.get());
    carrier.SetFlags(game::EntityBasic::Active);
    carrier.HideEntity();
    EXPECT_TRUE(ship->IsDeactivated());
    carrier.UpdateShown(false);
    EXPECT_EQ(carrier.GetShownState(), NavalBasic::ShownOn);
    EXPECT_FALSE(ship->IsDeactivated());
    ship->Deactivate();
    carrier.UpdateShown(false);
    EXPECT_TRUE(ship->IsDeactivated()) << "already shown: not applied again";
    carrier.UpdateShown(true);
    EXPECT_FALSE(ship->IsDeactivated()) << "forced";
    carrier.DetachEntity();
}

} // namespace
