// The Rizir: landing and take-off, the hover band around the rest point,
// the player's throttle, the lift bay's hold, fuel loss of a carrier Rizir,
// its save record and its network update.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "aircraft_bench.h"
#include "net/net_packet.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "support/identity.h"
#include "support/memory_save.h"

using namespace aircraft_test;

namespace {

constexpr float Dt = 0.05f;

class RizirTest : public AircraftTest {
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        // The interactive entity's keys with the Rizir's "StartLanded".
        const std::string keys =
            "<key name=\"coords\" type=\"vector\"/><key name=\"angle\" type=\"float\"/>"
            "<key name=\"player\" type=\"int\"/><key name=\"style\" type=\"int\"/>"
            "<key name=\"Skill\" type=\"float\"/><key name=\"StartLanded\" type=\"int\"/>";
        Definitions("<entdef class=\"GameEntity\">" + keys + "</entdef>\n<entdef class=\"InteractiveEntity\">" +
                    keys + "</entdef>\n");
    }
    // An AI-driven Rizir at the point, its rest point there.
    std::unique_ptr<BenchRizir> AIRizir(const qlr::Vector3& at, const std::string& keys = "")
    {
        auto rizir = MakeFlyer<BenchRizir>(at, keys);
        EXPECT_TRUE(rizir->CreateAI(false));
        rizir->GetAI()->Enable(true);
        rizir->SetRestPoint(at);
        return rizir;
    }

public:
    game::StandInAircraftServices::Pilot& Pilot(game::Rizir& rizir) { return AirServices().PilotOf(rizir.GetAI()); }

protected:
    // Steps the Rizir for the time; the largest distance of its height from
    // the rest height seen in the second half.
    float HoverSpread(game::Rizir& rizir, float seconds)
    {
        float spread = 0.0f;
        const int n = int(seconds / Dt + 0.5f);
        for (int i = 0; i < n; ++i) {
            Step(rizir, Dt);
            if (i >= n / 2)
                spread = std::max(spread, std::fabs(rizir.GetOrigin().z - rizir.GetRestPoint().z));
        }
        return spread;
    }
};

TEST_F(RizirTest, ALandedRizirStaysDownUntilControlAIVelocityOrContact)
{
    struct Case {
        const char* what;
        void (*wake)(RizirTest&, BenchRizir&);
        bool landed;
        // An idle AI keeps the raised rest point; a moving one or a player
        // takes the position as it goes.
        bool raised;
    };
    const Case cases[] = {
        {"left alone", [](RizirTest&, BenchRizir&) {}, true, false},
        {"a player takes control", [](RizirTest&, BenchRizir& r) { r.EnterControl(); }, false, false},
        {"the AI wants a velocity",
         [](RizirTest& t, BenchRizir& r) { t.Pilot(r).velocity = qlr::Vector3(200.0f, 0.0f, 0.0f); }, false, false},
        {"something touches it", [](RizirTest&, BenchRizir& r) { r.EOnContact(nullptr, nullptr); }, false, true},
        {"the physics moves it", [](RizirTest&, BenchRizir& r) { r.EOnPhysicsMove(nullptr, 0); }, false, true},
    };
    const qlr::Vector3 ground(100.0f, 200.0f, 300.0f);
    for (const Case& c : cases) {
        auto rizir = AIRizir(ground, " StartLanded \"1\"\n");
        ASSERT_TRUE(rizir->IsLanded()) << c.what;
        Fly(*rizir, 2.0f, Dt);
        EXPECT_EQ(rizir->GetOrigin(), ground) << c.what << ": no thrust while landed";
        EXPECT_FALSE(rizir->IsEngineRunning()) << c.what;
        c.wake(*this, *rizir);
        Step(*rizir, Dt);
        EXPECT_EQ(rizir->IsLanded(), c.landed) << c.what;
        EXPECT_EQ(rizir->IsEngineRunning(), !c.landed) << c.what;
        if (c.raised) {
            EXPECT_FLOAT_EQ(rizir->GetRestPoint().z, ground.z + 512.0f) << c.what;
        }
    }
}

TEST_F(RizirTest, TakeOffClimbsToTheRestPointAndHoversThere)
{
    const qlr::Vector3 ground(0.0f, 0.0f, 300.0f);
    auto rizir = AIRizir(ground, " StartLanded \"1\"\n");
    rizir->EOnContact(nullptr, nullptr);
    ASSERT_FALSE(rizir->IsLanded());
    EXPECT_EQ(rizir->GetRestPoint(), ground + qlr::Vector3(0.0f, 0.0f, 512.0f));
    // Idle: the hover band takes it up and holds it there.
    const float spread = HoverSpread(*rizir, 60.0f);
    EXPECT_EQ(rizir->GetRestPoint(), ground + qlr::Vector3(0.0f, 0.0f, 512.0f)) << "an idle Rizir keeps its point";
    EXPECT_LT(spread, 16.0f + 1.0f + 64.0f) << "hovers about the rest height";
    EXPECT_NEAR(rizir->GetOrigin().x, 0.0f, 1e-3f);
}

// A landed Rizir with an AI object that does not drive it climbs until the
// rest height: there it takes off as any take-off does (its engine runs
// and its flames show) and holds the height it reached.
TEST_F(RizirTest, TheEndOfTheTakeOffClimbStartsTheEngine)
{
    const qlr::Vector3 ground(40.0f, 0.0f, 300.0f);
    auto rizir = MakeFlyer<BenchRizir>(ground, " StartLanded \"1\"\n");
    ASSERT_TRUE(rizir->CreateAI(false));
    ASSERT_FALSE(rizir->IsAIDriven());
    rizir->SetFlamesAllowed(true);
    ASSERT_TRUE(rizir->IsLanded());
    ASSERT_FALSE(rizir->IsEngineRunning());
    rizir->SetRestPoint(ground - qlr::Vector3(0.0f, 0.0f, 1.0f));
    Step(*rizir, Dt);
    EXPECT_FALSE(rizir->IsLanded());
    EXPECT_TRUE(rizir->IsEngineRunning()) << "the flames show in flight";
    EXPECT_EQ(rizir->GetRestPoint(), ground) << "it holds where the climb ended";
}

// The drag of the air row, for every damper the table may hold and every
// step the physics may take: the Rizir coasting at 500 units a second only
// slows down (to rest within a step at most, never turned about), and a
// damper of 0, below 0 or not a number holds nothing back.
TEST_F(RizirTest, TheDragOnlySlowsTheRizirForEveryDamperAndStep)
{
    const float dampers[] = {0.0f, 2.0f, 40.0f, 80.0f, 400.0f, 1.0e6f};
    const float steps[] = {1.0f / 120.0f, 1.0f / 60.0f, 0.05f, 0.1f, 0.25f, 0.5f};
    for (float damper : dampers) {
        auto tables = AirTables();
        tables["AirVehicle"][60]["InertiaDamper"] = damper;
        Store(tables);
        for (float dt : steps) {
            SCOPED_TRACE(testing::Message() << "damper " << damper << ", step " << dt);
            const qlr::Vector3 start(0.0f, 0.0f, 1000.0f);
            auto rizir = MakeFlyer<BenchRizir>(start);
            rizir->Flight()->velocity = qlr::Vector3(500.0f, 0.0f, 0.0f);
            float speed = 500.0f;
            for (int i = 0; i < 200; ++i) {
                Step(*rizir, dt);
                const qlr::Vector3 v = rizir->Flight()->velocity;
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
                ASSERT_GE(v.x, 0.0f) << "never turned about, step " << i;
                ASSERT_LE(v.Length(), speed + 1e-3f) << "never faster, step " << i;
                speed = v.Length();
            }
            EXPECT_LE(rizir->GetOrigin().x - start.x, 500.0f * 200.0f * dt + 1e-2f);
            if (damper > 0.0f)
                EXPECT_LT(speed, 500.0f);
            else
                EXPECT_FLOAT_EQ(speed, 500.0f);
        }
    }
    const qlr::Vector3 v(100.0f, -50.0f, 0.0f);
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float damper : {0.0f, -5.0f, nan})
        EXPECT_EQ(game::Aircraft::DragVelocityChange(v, damper, 4.0f, 0.05f), none) << damper;
    EXPECT_EQ(game::Aircraft::DragVelocityChange(v, 80.0f, 0.0f, 0.05f), none) << "no mass";
    EXPECT_EQ(game::Aircraft::DragVelocityChange(v, 80.0f, 4.0f, 0.0f), none) << "no step";
    EXPECT_EQ(game::Aircraft::DragVelocityChange(v, 3.0e38f, 1.0e-30f, 0.5f), v * -1.0f) << "at most to rest";
    // As the step shrinks the change is the force's, 32 * damper / mass * v.
    const qlr::Vector3 small = game::Aircraft::DragVelocityChange(v, 2.0f, 4.0f, 1.0e-5f) * (1.0f / 1.0e-5f);
    EXPECT_NEAR(small.x, -1600.0f, 1.0f);
    EXPECT_NEAR(small.y, 800.0f, 1.0f);
}

TEST_F(RizirTest, AnIdleRizirStaysInsideItsHoverBand)
{
    auto rizir = AIRizir(qlr::Vector3(500.0f, 0.0f, 1000.0f));
    const float spread = HoverSpread(*rizir, 30.0f);
    EXPECT_LT(spread, 16.0f + 1.0f + 64.0f);
    EXPECT_GT(spread, 0.0f) << "it bobs";
    // A motion target keeps it from holding the point.
    Pilot(*rizir).motionTarget = true;
    Step(*rizir, Dt);
    EXPECT_EQ(rizir->GetRestPoint(), rizir->GetOrigin() - rizir->Flight()->velocity * Dt);
}

TEST_F(RizirTest, ThePlayersThrottleAxis)
{
    struct Case {
        const char* what;
        float throttle;
        float axis;
        bool reverse;
        float expect;
    };
    const Case cases[] = {
        {"axis 0: reverse blends to 0", -0.6f, 0.0f, false, -0.6f + 0.6f * Dt},
        {"axis 0: forward is kept", 0.6f, 0.0f, false, 0.6f},
        {"axis 0 at rest", 0.0f, 0.0f, false, 0.0f},
        {"axis forward", 0.0f, 0.5f, false, 0.5f * Dt},
        {"axis past the end", 0.9f, 0.5f, false, 0.9f + 0.1f * Dt},
        {"reverse from rest", 0.0f, 1.0f, true, -Dt},
        {"reverse flag while moving on", 0.4f, 0.5f, true, 0.4f + 0.5f * Dt},
    };
    for (const Case& c : cases) {
        auto rizir = MakeFlyer<BenchRizir>(qlr::Vector3(0.0f, 0.0f, 1000.0f));
        game.localUnit = rizir.get();
        AirServices().input.throttle = c.axis;
        AirServices().input.reverse = c.reverse;
        rizir->SetThrottle(c.throttle);
        rizir->EOnSimulate(nullptr, Dt);
        EXPECT_NEAR(rizir->GetThrottle(), c.expect, 1e-5f) << c.what;
        game.localUnit = nullptr;
    }
    // Without a controlling player the throttle drops.
    auto idle = MakeFlyer<BenchRizir>(qlr::Vector3(0.0f, 0.0f, 1000.0f));
    idle->SetThrottle(0.6f);
    idle->EOnSimulate(nullptr, Dt);
    EXPECT_EQ(idle->GetThrottle(), 0.0f);
}

TEST_F(RizirTest, TheBaysHoldLevelsThePitchWithoutYawStrafeOrThrust)
{
    for (bool hold : {false, true}) {
        auto rizir = AIRizir(qlr::Vector3(0.0f, 0.0f, 1000.0f));
        rizir->SetAngles(20.0f, 45.0f, 0.0f);
        rizir->SetBayHold(hold);
        rizir->SetThrottle(0.5f);
        Pilot(*rizir).velocity = qlr::Vector3(300.0f, 300.0f, 0.0f);
        Pilot(*rizir).facing = qlr::Vector3(0.0f, 1.0f, -1.0f);
        Step(*rizir, Dt);
        const qlr::Vector3 torque = rizir->GetLastTorque();
        const float pitch = qlr::Vector3::Dot(torque, rizir->IGetMatrix().m[1]);
        if (hold) {
            EXPECT_LT(pitch, 0.0f) << "towards level";
            EXPECT_NEAR(torque.z, 0.0f, 1e-2f) << "no yaw";
            EXPECT_EQ(rizir->GetLastForce(), qlr::Vector3(0.0f, 0.0f, 0.0f));
            EXPECT_EQ(rizir->GetStrafe(), 0.0f);
            EXPECT_EQ(rizir->GetThrottle(), 0.0f);
        } else {
            EXPECT_GT(pitch, 0.0f) << "towards the facing's 45 degrees down";
            EXPECT_GT(torque.z, 99.0f * 120.0f * 0.5f) << "turns to the facing";
            EXPECT_GT(rizir->GetLastForce().Length(), 0.0f);
        }
    }
}

TEST_F(RizirTest, AnUnfuelledCarrierRizirLosesThrustAndIsPulledDown)
{
    interactive_test::FakePlayer& side = *game.players[1];
    auto rizir = AIRizir(qlr::Vector3(0.0f, 0.0f, 1000.0f));
    auto& slot = side.storage[3];
    slot = std::make_unique<game::EntityBasic>();
    slot->SetSlot(3);
    slot->BindPlayer(&side);
    slot->SetStyleId(11);
    slot->Adopt(rizir.get());
    slot->SetFuel(0.0f);
    ASSERT_TRUE(rizir->IsCarrierUnit());
    EXPECT_FALSE(rizir->CanMove());
    Pilot(*rizir).velocity = qlr::Vector3(600.0f, 0.0f, 0.0f);
    Fly(*rizir, 2.5f, Dt);
    const qlr::Vector3 half = rizir->GetLastForce();
    EXPECT_LT(half.z, -4000.0f);
    EXPECT_GT(half.z, -6000.0f);
    Fly(*rizir, 2.5f, Dt);
    const qlr::Vector3 full = rizir->GetLastForce();
    EXPECT_EQ(full.x, 0.0f);
    EXPECT_EQ(full.y, 0.0f);
    EXPECT_FLOAT_EQ(full.z, -10000.0f);
    EXPECT_NEAR(rizir->GetThrustFactor(), 0.25f, 0.05f);

    // Out of fuel outside the carrier's storage: only the thrust factor.
    auto own = AIRizir(qlr::Vector3(0.0f, 0.0f, 1000.0f));
    own->SetFuel(0.0f);
    Pilot(*own).velocity = qlr::Vector3(600.0f, 0.0f, 0.0f);
    Fly(*own, 5.0f, Dt);
    EXPECT_GT(own->GetLastForce().z, -1000.0f);
}

TEST_F(RizirTest, CargoRefusesTheBoostAndTheBayTakesTheRizirWithoutIt)
{
    interactive_test::FakePlayer& side = *game.players[1];
    auto rizir = AIRizir(qlr::Vector3(0.0f, 0.0f, 1000.0f));
    auto& slot = side.storage[2];
    slot = std::make_unique<game::EntityBasic>();
    slot->SetSlot(2);
    slot->BindPlayer(&side);
    slot->SetStyleId(11);
    slot->Adopt(rizir.get());
    auto cargo = MakeUnit<BenchCargo>();
    cargo->row = CargoRow();
    rizir->GrabCargoInstant(cargo.get());
    ASSERT_EQ(identity::SerialOf(rizir->GetCargo()), identity::SerialOf(cargo.get()));
    rizir->SetEventMask(0x84000000u);

    rizir->RequestForsage(true);
    EXPECT_EQ(rizir->GetForsageTime(), 0.0f);
    EXPECT_EQ(game.carrierEvents, std::vector<std::string>{"forsagecargo"});

    rizir->PrepareForBay();
    EXPECT_EQ(rizir->GetCargo(), nullptr);
    EXPECT_EQ(cargo->unhooked, 1);
    EXPECT_EQ(rizir->GetGearPosition(), 1.0f);
    EXPECT_EQ(rizir->GetEventMask() & 0x84000000u, 0u);
    EXPECT_TRUE(slot->HasEntityFlag(game::EntityBasic::EntityPhysics)) << "the bay asks for a body";
    EXPECT_EQ(slot->GetFlags() & game::EntityBasic::Rearming, 0u) << "not a state bit";
    rizir->RequestForsage(true);
    EXPECT_GT(rizir->GetForsageTime(), 0.0f) << "no cargo: the boost runs";

    rizir->SetThrottle(0.7f);
    rizir->FoldForBay();
    EXPECT_EQ(rizir->GetThrottle(), 0.0f);
    EXPECT_TRUE(rizir->IsEngineRunning());
    Place(*rizir, qlr::Vector3(40.0f, 50.0f, 60.0f));
    rizir->UnfoldFromBay();
    EXPECT_EQ(rizir->GetRestPoint(), qlr::Vector3(40.0f, 50.0f, 60.0f));
}

TEST_F(RizirTest, OnlyThePlayersOwnFlyingTakesContactDamage)
{
    struct Case {
        const char* what;
        bool player;
        bool ai;
        float cooldown; // above 0: a crash came just before
        float health;
    };
    // Ahead at half the collision row's strength range: DFront 1.0 x 0.5.
    const Case cases[] = {
        {"the player flies it", true, false, 0.0f, 0.5f},
        {"its AI flies it for the player", true, true, 0.0f, 1.0f},
        {"an AI Rizir", false, true, 0.0f, 1.0f},
        {"right after a crash", true, false, 0.25f, 1.0f},
    };
    for (const Case& c : cases) {
        game.players[1]->local = c.player;
        auto rizir = c.ai ? AIRizir(qlr::Vector3(0.0f, 0.0f, 1000.0f))
                          : MakeFlyer<BenchRizir>(qlr::Vector3(0.0f, 0.0f, 1000.0f));
        game.localUnit = c.player ? rizir.get() : nullptr;
        if (c.cooldown > 0.0f) {
            // A crash heard a moment ago starts the cooldown.
            game::Unit::Contact crash;
            crash.normalBefore = 50.0f;
            rizir->OnCrash(crash);
            ASSERT_GT(rizir->GetCrashCooldown(), 0.0f) << c.what;
        }
        qlr::Contact contact;
        contact.m_Position = qlr::Vector3(100.0f, 0.0f, 1000.0f);
        contact.m_RelVelocityBefore = qlr::Vector3(-60.0f, 0.0f, 0.0f);
        rizir->EOnContact(nullptr, &contact);
        game.deferred.Execute();
        EXPECT_NEAR(rizir->GetHealth(), c.health, 1e-5f) << c.what;
        game.localUnit = nullptr;
    }
}

TEST_F(RizirTest, SaveRecordIsTheRizirsFieldsTheAircraftsThenTheHooks)
{
    auto rizir = AIRizir(qlr::Vector3(10.0f, 20.0f, 1000.0f), " StartLanded \"1\"\n");
    rizir->SetThrottle(0.25f);
    rizir->SetBayHold(true);
    rizir->SetCargoSearchAllowed(true);
    rizir->SetEngineLoad(0.5f);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { rizir->Serialize(out); }));

    // The trace of the record.
    auto probe = MakeUnit<BenchAircraft>();
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        EXPECT_EQ(in.ReadUInt8(), 5);
        EXPECT_EQ(in.ReadUInt8(), 5);
        const bool bits[4] = {in.ReadBool(), in.ReadBool(), in.ReadBool(), in.ReadBool()};
        EXPECT_TRUE(bits[0]) << "landed";
        EXPECT_TRUE(bits[1]) << "a new Rizir has the attached bit";
        EXPECT_TRUE(bits[2]) << "bay hold";
        EXPECT_TRUE(bits[3]) << "cargo search";
        EXPECT_FLOAT_EQ(in.ReadFloat(), 0.25f);
        EXPECT_FLOAT_EQ(in.ReadFloat(), 1.0f);
        for (int i = 0; i < 7; ++i)
            in.ReadFloat();
        qlr::Vector3 rest(0.0f, 0.0f, 0.0f);
        in.ReadVector3(rest);
        EXPECT_EQ(rest, qlr::Vector3(10.0f, 20.0f, 1000.0f));
        EXPECT_EQ(in.ReadUInt8(), 0);
        for (int i = 0; i < 7; ++i)
            in.ReadFloat();
        for (int i = 0; i < 3; ++i)
            in.ReadBool();
        probe->Serialize(in);
        EXPECT_FALSE(in.HasReadError()) << "the aircraft's record follows the 27 fields";
        EXPECT_FLOAT_EQ(probe->GetEngineLoad(), 0.5f);
        EXPECT_EQ(in.ReadFloat(), 0.0f) << "saved mass";
        EXPECT_EQ(in.ReadReference(qlr::Entity::INSTANCE_TAG), nullptr);
        EXPECT_EQ(in.ReadReference(qlr::Entity::INSTANCE_TAG), nullptr);
        EXPECT_FALSE(in.HasReadError());
    }));

    auto back = MakeFlyer<BenchRizir>(qlr::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        back->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_TRUE(back->IsLanded());
    EXPECT_TRUE(back->IsBayHold());
    EXPECT_FLOAT_EQ(back->GetThrottle(), 0.25f);
    EXPECT_EQ(back->GetRestPoint(), qlr::Vector3(10.0f, 20.0f, 1000.0f));
    EXPECT_FLOAT_EQ(back->GetEngineLoad(), 0.5f);
}

std::vector<unsigned char> RizirUpdate(game::Rizir& rizir)
{
    NetTestPacket packet(256);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    rizir.WriteNetworkUpdate(writer);
    EXPECT_FALSE(writer.HasError());
    return packet.Bytes(writer.GetLength());
}

bool ReceiveRizir(qlr::uint peer, game::Rizir* rizir, const std::vector<unsigned char>& bytes)
{
    NetTestPacket packet(bytes);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    return game::Rizir::ReadNetworkUpdate(peer, rizir, reader);
}

TEST_F(RizirTest, TheNetworkUpdateCarriesTheEngineValuesFromTheServerOnly)
{
    auto rizir = MakeFlyer<BenchRizir>(qlr::Vector3(5.0f, 6.0f, 7.0f));
    rizir->Flight()->velocity = qlr::Vector3(0.0f, 3840.0f, 0.0f);
    rizir->EOnFrame(nullptr, 0);
    EXPECT_FLOAT_EQ(rizir->GetEngineLoad(), 0.9f);
    const std::vector<unsigned char> bytes = RizirUpdate(*rizir);

    auto copy = MakeFlyer<BenchRizir>(qlr::Vector3(0.0f, 0.0f, 0.0f));
    game::Unit::ResetDroppedUpdates();
    EXPECT_FALSE(ReceiveRizir(7, copy.get(), bytes)) << "a client peer";
    EXPECT_FALSE(ReceiveRizir(qlr::NetHost::SERVER_PEER, copy.get(), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 6)));
    rizir->SetEngineLoad(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(ReceiveRizir(qlr::NetHost::SERVER_PEER, copy.get(), RizirUpdate(*rizir)));
    EXPECT_EQ(game::Unit::GetDroppedUpdates(), 3u);
    EXPECT_EQ(copy->GetEngineLoad(), 0.0f);
    EXPECT_EQ(copy->GetOrigin(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(ReceiveRizir(qlr::NetHost::SERVER_PEER, copy.get(), bytes));
    EXPECT_FLOAT_EQ(copy->GetEngineLoad(), 0.9f);
    EXPECT_EQ(copy->GetOrigin(), qlr::Vector3(5.0f, 6.0f, 7.0f));
}

} // namespace
