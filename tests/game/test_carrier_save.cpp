// The carrier's save block and its network update: the block reads back
// into a carrier that writes the same bytes (its drones, its pending deploy
// orders, the values only the block keeps); a block that does not read
// changes nothing; the update carries the view's angles, wrapped when they
// are taken, and a client takes only whole updates from the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"
#include "support/recording_carrier_game_services.h"
#include "carrier_bench.h"
#include "net/net_packet.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "support/log_capture.h"
#include "support/object_save.h"

namespace {

using carrier_test::BenchCarrier;
using game::Carrier;

class CarrierSaveTest : public carrier_test::CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        game::CarrierGameServices::Install(&services);
    }
    void TearDown() override
    {
        game::CarrierGameServices::Install(nullptr);
        CarrierTest::TearDown();
    }
    // The drones as objects of their own, then the carrier, as a saved game
    // holds them.
    static std::vector<ObjectSave::Entry<qlr::Instance>> Objects(Carrier& carrier,
                                                                 const std::vector<game::InteractiveEntity*>& drones)
    {
        std::vector<ObjectSave::Entry<qlr::Instance>> objects;
        for (game::InteractiveEntity* drone : drones)
            objects.push_back({qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(drone)});
        objects.push_back({qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(&carrier)});
        return objects;
    }
    static bool Save(ObjectSave& save, Carrier& carrier, const std::vector<game::InteractiveEntity*>& drones)
    {
        return save.Save<qlr::Instance>(Objects(carrier, drones), [](qlr::SerializeOutputAdapter& out, qlr::Instance* o) {
            if (auto* ship = dynamic_cast<Carrier*>(o))
                ship->Serialize(out);
        });
    }
    // Reads the save into the drones and the carrier given; whether the
    // carrier's block read without an error.
    static bool Load(ObjectSave& save, Carrier& carrier, const std::vector<game::InteractiveEntity*>& drones)
    {
        std::vector<qlr::Instance*> targets;
        for (game::InteractiveEntity* drone : drones)
            targets.push_back(static_cast<qlr::Instance*>(drone));
        targets.push_back(static_cast<qlr::Instance*>(&carrier));
        bool read = false;
        const bool loaded =
            save.Load<qlr::Instance>(targets, [&](qlr::SerializeInputAdapter& in, qlr::Instance* o) {
                if (auto* ship = dynamic_cast<Carrier*>(o)) {
                    ship->Serialize(in);
                    read = !in.HasReadError();
                }
            });
        return loaded && read;
    }
    // Where the value's bytes start after its tag, at its last place in
    // the save (npos: nowhere).
    template <class V>
    static std::size_t LastValue(const std::vector<unsigned char>& bytes, unsigned char tag, const V& value)
    {
        unsigned char pattern[1 + sizeof(V)];
        pattern[0] = tag;
        std::memcpy(pattern + 1, &value, sizeof(V));
        const auto at = std::find_end(bytes.begin(), bytes.end(), pattern, pattern + sizeof pattern);
        return at == bytes.end() ? std::string::npos : std::size_t(at - bytes.begin()) + 1;
    }
    static constexpr unsigned char TagUInt8 = 5;
    static constexpr unsigned char TagFloat = 10;
    static constexpr unsigned char TagVector3 = 13;
    std::vector<std::unique_ptr<unit_test::BenchUnit>> Drones(unsigned count)
    {
        std::vector<std::unique_ptr<unit_test::BenchUnit>> made;
        for (unsigned i = 0; i < count; ++i)
            made.push_back(MakeUnit<unit_test::BenchUnit>());
        return made;
    }
    static std::vector<game::InteractiveEntity*> Raw(const std::vector<std::unique_ptr<unit_test::BenchUnit>>& units)
    {
        std::vector<game::InteractiveEntity*> raw;
        for (const auto& unit : units)
            raw.push_back(unit.get());
        return raw;
    }
    static std::vector<unsigned> Serials(const std::vector<game::InteractiveEntity*>& entities)
    {
        std::vector<unsigned> serials;
        for (const game::InteractiveEntity* entity : entities)
            serials.push_back(entity ? entity->GetSerial() : 0u);
        return serials;
    }

    testsupport::RecordingCarrierGameServices services;
};

TEST_F(CarrierSaveTest, ABlockReadBackWritesTheSameBytesWithItsDronesAndDeployOrder)
{
    // Made first, so that the carrier below takes the side's record.
    auto loaded = MakeUnit<BenchCarrier>();
    auto back = MakeUnit<BenchCarrier>();
    auto carrier = MakeCarrier();
    auto drones = Drones(3);
    for (const auto& drone : drones)
        ASSERT_TRUE(carrier->AdoptDefenceDrone(drone.get()));
    carrier->AssemblyDeploy(6);
    carrier->SetEngineLevel(0.375f);
    carrier->SampleSpeed(0.3f);
    ObjectSave first;
    ASSERT_TRUE(Save(first, *carrier, Raw(drones)));

    // The save is read with the carrier gone: the side's record is free
    // for the copy. The loaded carrier's save reads back into another
    // that saves the same bytes.
    Record()->Unbind();
    auto loadedDrones = Drones(3);
    ASSERT_TRUE(Load(first, *loaded, Raw(loadedDrones)));
    EXPECT_EQ(Serials(loaded->GetDefenceDrones()), Serials(Raw(loadedDrones))) << "the drones of the save, in order";
    EXPECT_EQ(loaded->GetPendingDeploys(), std::vector<int>{6});
    EXPECT_EQ(loaded->GetEngineLevel(), 0.375f);
    EXPECT_EQ(loaded->GetViewState(), Carrier::ViewExternal);
    EXPECT_EQ(loaded->GetDroneFormation(), 1);
    ObjectSave second;
    ASSERT_TRUE(Save(second, *loaded, Raw(loadedDrones)));
    auto readDrones = Drones(3);
    ASSERT_TRUE(Load(second, *back, Raw(readDrones)));
    EXPECT_EQ(Serials(back->GetDefenceDrones()), Serials(Raw(readDrones)));
    ObjectSave third;
    ASSERT_TRUE(Save(third, *back, Raw(readDrones)));
    EXPECT_EQ(third.Bytes(), second.Bytes());

    // Its first frame carries the order out.
    back->UpdateFrame(1.0f / 60.0f);
    EXPECT_TRUE(back->GetPendingDeploys().empty());
    EXPECT_EQ(std::count(services.finished.begin(), services.finished.end(), back->GetSerial()), 1)
        << "finished after the load, once";
    Record()->Adopt(carrier.get());
}

TEST_F(CarrierSaveTest, TheReservedValuesAreZeroUntilABlockBringsThemAndGoBackUnchanged)
{
    auto loaded = MakeUnit<BenchCarrier>();
    auto back = MakeUnit<BenchCarrier>();
    auto carrier = MakeCarrier();
    EXPECT_EQ(carrier->GetReservedVector(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    for (float value : carrier->GetReservedFloats())
        EXPECT_EQ(value, 0.0f);
    // The last sample's position, which the reserved vector follows.
    const qlr::Vector3 sampled(1234.5f, -987.25f, 48.0f);
    carrier->SetOrigin(sampled);
    carrier->SampleSpeed(0.3f);
    ObjectSave save;
    ASSERT_TRUE(Save(save, *carrier, {}));
    Record()->Unbind();
    ASSERT_TRUE(Load(save, *loaded, {}));
    ASSERT_TRUE(Save(save, *loaded, {}));
    std::vector<unsigned char> bytes = save.Bytes();
    const std::size_t at = LastValue(bytes, TagVector3, sampled);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes[at + 12], TagVector3);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + long(at) + 13, bytes.begin() + long(at) + 25),
              std::vector<unsigned char>(12, 0))
        << "written as zeros";
    const qlr::Vector3 reserved(1.5f, -2.0f, 3.25f);
    std::memcpy(&bytes[at + 13], &reserved, 12);
    save.SetBytes(bytes);

    ASSERT_TRUE(Load(save, *back, {}));
    EXPECT_EQ(back->GetReservedVector(), reserved);
    ObjectSave again;
    ASSERT_TRUE(Save(again, *back, {}));
    EXPECT_EQ(again.Bytes(), bytes) << "written back unchanged";
    Record()->Adopt(carrier.get());
}

TEST_F(CarrierSaveTest, FiveDronesRefuseTheBlockWithOneMessage)
{
    auto back = MakeUnit<BenchCarrier>();
    auto carrier = MakeCarrier();
    auto drones = Drones(4);
    for (const auto& drone : drones)
        ASSERT_TRUE(carrier->AdoptDefenceDrone(drone.get()));
    auto fifth = MakeUnit<BenchCarrier>();
    EXPECT_FALSE(carrier->AdoptDefenceDrone(fifth.get())) << "a carrier holds four";
    EXPECT_FALSE(carrier->AdoptDefenceDrone(drones[0].get())) << "nor one twice";
    // The drone count follows the ship's engine level and the formation.
    const float level = 0.8125f;
    carrier->SetEngineLevel(level);
    ObjectSave save;
    ASSERT_TRUE(Save(save, *carrier, Raw(drones)));
    std::vector<unsigned char> bytes = save.Bytes();
    const std::size_t at = LastValue(bytes, TagFloat, level);
    ASSERT_NE(at, std::string::npos);
    const std::size_t count = at + 4 + 3;
    ASSERT_EQ(bytes[count - 1], TagUInt8);
    ASSERT_EQ(bytes[count], 4u);
    bytes[count] = 5;
    save.SetBytes(bytes);

    Record()->Unbind();
    back->AssemblyDeploy(2);
    back->SetEngineLevel(0.25f);
    LogCapture log;
    auto readDrones = Drones(4);
    EXPECT_FALSE(Load(save, *back, Raw(readDrones)));
    const auto told = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("defence drones") != std::string::npos;
    });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(log.lines.size(), 1u) << "one message, nothing else";
    // The carrier is left as it was.
    EXPECT_EQ(back->GetDefenceDroneCount(), 0u);
    EXPECT_EQ(back->GetPendingDeploys(), std::vector<int>{2});
    EXPECT_EQ(back->GetEngineLevel(), 0.25f);
    Record()->Adopt(carrier.get());
}

// ---------------------------------------------------------------------------
// The network update

using CarrierUpdateWriter = std::function<void(qlr::PacketSerializeOutputAdapter&)>;

// The bytes the writer makes.
std::vector<unsigned char> CarrierUpdateBytes(const CarrierUpdateWriter& write)
{
    NetTestPacket packet(256);
    qlr::PacketSerializeOutputAdapter out(packet.get(), nullptr);
    write(out);
    return packet.Bytes(out.GetLength());
}

// The unit's block of an update: at the origin, at rest, no items.
void UnitBlock(qlr::PacketSerializeOutputAdapter& w)
{
    qlr::Matrix43 identity;
    identity.SetIdentity();
    w.WriteMatrix43AsQuaternionVector(identity);
    w.WriteVector3(qlr::Vector3(0.0f, 0.0f, 0.0f));
    w.WriteFloat(0.0f);
    w.WriteUByte(0);
}

TEST_F(CarrierSaveTest, TheUpdateCarriesTheViewAnglesWrappedWhenTaken)
{
    auto carrier = MakeCarrier();
    carrier->SetViewHeading(45.0f);
    carrier->SetViewPitch(12.5f);
    auto copy = MakeUnit<BenchCarrier>();
    const std::vector<unsigned char> sent = CarrierUpdateBytes([&](qlr::PacketSerializeOutputAdapter& w) { carrier->OnUpdate(1, &w); });
    NetTestPacket packet(sent);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    EXPECT_TRUE(copy->OnMessage(qlr::NetHost::SERVER_PEER, 1, &reader));
    EXPECT_TRUE(reader.IsOnEnd());
    EXPECT_EQ(copy->GetViewHeading(), 45.0f);
    EXPECT_EQ(copy->GetViewPitch(), 12.5f);

    const struct {
        float sent, stored;
    } angles[] = {{370.0f, 10.0f}, {-30.0f, 330.0f}, {360.0f, 0.0f}, {725.0f, 5.0f}};
    for (const auto& a : angles) {
        NetTestPacket update(CarrierUpdateBytes([&](qlr::PacketSerializeOutputAdapter& w) {
            w.WriteFloat(a.sent);
            w.WriteFloat(a.sent);
            UnitBlock(w);
            w.WriteUByte(0);
        }));
        qlr::PacketSerializeInputAdapter in(update.get(), nullptr);
        EXPECT_TRUE(copy->OnMessage(qlr::NetHost::SERVER_PEER, 1, &in)) << a.sent;
        EXPECT_FLOAT_EQ(copy->GetViewHeading(), a.stored) << a.sent;
        EXPECT_FLOAT_EQ(copy->GetViewPitch(), a.stored) << a.sent;
    }
    EXPECT_EQ(copy->GetDroppedUpdates(), 0u);
}

TEST_F(CarrierSaveTest, AnUpdateEndsWhereTheNextEntryOrMessageBegins)
{
    auto copy = MakeUnit<BenchCarrier>();
    const struct {
        const char* what;
        CarrierUpdateWriter after;
    } cases[] = {
        {"the next object's entry", [](qlr::PacketSerializeOutputAdapter& w) { w.WriteObjectID(7); }},
        {"the packet's next message", [](qlr::PacketSerializeOutputAdapter& w) { w.WriteUByte(2); }},
    };
    for (const auto& c : cases) {
        NetTestPacket update(CarrierUpdateBytes([&](qlr::PacketSerializeOutputAdapter& w) {
            w.WriteFloat(20.0f);
            w.WriteFloat(30.0f);
            UnitBlock(w);
            w.WriteUByte(0);
            c.after(w);
        }));
        qlr::PacketSerializeInputAdapter in(update.get(), nullptr);
        EXPECT_TRUE(copy->OnMessage(qlr::NetHost::SERVER_PEER, 1, &in)) << c.what;
        EXPECT_FALSE(in.IsOnEnd()) << c.what << ": left for the host";
        EXPECT_EQ(copy->GetViewHeading(), 20.0f) << c.what;
    }
    EXPECT_EQ(copy->GetDroppedUpdates(), 0u);
}

TEST_F(CarrierSaveTest, AClientDropsWholeUpdatesFromPeersOrCutShortLongOrNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto angles = [](float turn, float pitch) {
        return [=](qlr::PacketSerializeOutputAdapter& w) {
            w.WriteFloat(turn);
            w.WriteFloat(pitch);
            UnitBlock(w);
        };
    };
    const struct {
        const char* what;
        qlr::uint peer;
        CarrierUpdateWriter write;
    } cases[] = {
        {"from a peer that is not the host", 3,
         [&](qlr::PacketSerializeOutputAdapter& w) {
             angles(90.0f, 45.0f)(w);
             w.WriteUByte(0);
         }},
        {"cut short in the angles", qlr::NetHost::SERVER_PEER,
         [](qlr::PacketSerializeOutputAdapter& w) { w.WriteFloat(90.0f); }},
        {"cut short in the unit's block", qlr::NetHost::SERVER_PEER,
         [](qlr::PacketSerializeOutputAdapter& w) {
             w.WriteFloat(90.0f);
             w.WriteFloat(45.0f);
             w.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
         }},
        {"cut short before the vehicle's block", qlr::NetHost::SERVER_PEER, angles(90.0f, 45.0f)},
        {"cut short in the vehicle's block", qlr::NetHost::SERVER_PEER,
         [&](qlr::PacketSerializeOutputAdapter& w) {
             angles(90.0f, 45.0f)(w);
             w.WriteUByte(1);
         }},
        {"longer than its block", qlr::NetHost::SERVER_PEER,
         [&](qlr::PacketSerializeOutputAdapter& w) {
             angles(90.0f, 45.0f)(w);
             w.WriteUByte(0);
             w.WriteFloat(1.0f);
         }},
        {"turn angle NaN", qlr::NetHost::SERVER_PEER,
         [&](qlr::PacketSerializeOutputAdapter& w) {
             angles(nan, 45.0f)(w);
             w.WriteUByte(0);
         }},
        {"pitch angle infinite", qlr::NetHost::SERVER_PEER,
         [&](qlr::PacketSerializeOutputAdapter& w) {
             angles(90.0f, inf)(w);
             w.WriteUByte(0);
         }},
        {"sound angles, a NaN fire value in the vehicle's block", qlr::NetHost::SERVER_PEER,
         [&](qlr::PacketSerializeOutputAdapter& w) {
             angles(90.0f, 45.0f)(w);
             w.WriteUByte(1);
             w.WriteUByte(game::InteractiveEntity::MsgFireTrigger);
             w.WriteFloat(nan);
         }},
    };
    auto copy = MakeUnit<BenchCarrier>();
    copy->SetViewHeading(5.0f);
    copy->SetViewPitch(6.0f);
    unsigned dropped = 0;
    for (const auto& c : cases) {
        NetTestPacket update(CarrierUpdateBytes(c.write));
        qlr::PacketSerializeInputAdapter in(update.get(), nullptr);
        EXPECT_FALSE(copy->OnMessage(c.peer, 1, &in)) << c.what;
        EXPECT_EQ(copy->GetDroppedUpdates(), ++dropped) << c.what;
        EXPECT_EQ(copy->GetViewHeading(), 5.0f) << c.what;
        EXPECT_EQ(copy->GetViewPitch(), 6.0f) << c.what;
    }
}

} // namespace
