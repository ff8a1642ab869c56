// The decoy flare: thrown as a body of mass 100 with one scatter impulse
// drawn from the game's generator, listed with the impact manager for as
// long as it lives, detonating on contact (at its next frame), when its
// time runs out, near its target or when its trace meets another side's
// entity, steering its trace until its flown share passes the row's
// Homing, keeping a trail, and registering a network object on the server.
#include <gtest/gtest.h>

#include <limits>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "decoy_fixture.h"
#include "multiplayer_fixture.h"
#include "net/qlr_netserver.h"
#include "script/qlr_scriptclass.h"
#include "support/identity.h"

namespace decoy_test {
namespace {

using projectile_test::SerialOf;

TEST_F(DecoyTest, LaunchThrowsOneScatteredBodyAndAimsPastTheEndPoint)
{
    struct Case {
        const char* what;
        std::uint32_t seed;
        int row;
        float spread;
    };
    const Case cases[] = {
        {"seed 0", 0u, kDecoyRow, 2.0f},
        {"seed 7", 7u, kDecoyRow, 2.0f},
        {"a large seed", 20261220u, kDecoyRow, 2.0f},
        {"no spread: straight up", 7u, kStraightRow, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitTaker owner(Side(1));
        SetRandomSeed(c.seed);
        const qlr::Vector3 scatter = NextScatter(c.spread, 50.0f);
        const float offsetX = -32.0f + 64.0f * static_cast<float>(RandomValue()) / 32768.0f;
        const float offsetY = -32.0f + 64.0f * static_cast<float>(RandomValue()) / 32768.0f;
        SetRandomSeed(c.seed);
        physics.calls.clear();
        game::ProjectileDecoy* decoy = Fire(&owner, nullptr, c.row);
        ASSERT_NE(decoy, nullptr);

        // One dynamic body of mass 100 on layer 512, woken, with one impulse.
        EXPECT_EQ(physics.calls, std::vector<std::string>({"dynamic 512"}));
        part_test::RecordedBody* body = Body(*decoy);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->mass, 100.0f);
        EXPECT_TRUE(body->active);
        ASSERT_EQ(body->impulses.size(), 1u);
        EXPECT_EQ(body->impulses[0], scatter);
        EXPECT_EQ(decoy->GetTargetOffset(), qlr::Vector3(offsetX, offsetY, 0.0f));

        // Placed one unit ahead of the muzzle, facing along the launcher.
        EXPECT_EQ(decoy->IGetTranslation(), qlr::Vector3(101.0f, 200.0f, 300.0f));
        EXPECT_NEAR(decoy->IGetMatrix().m[0].x, 1.0f, 1e-5f);
        // The end point three times as far out; the weapon is let go of.
        EXPECT_EQ(decoy->GetLaunchData().EndPoint, qlr::Vector3(3100.0f, 200.0f, 300.0f));
        EXPECT_EQ(decoy->GetWeapon(), nullptr);
        EXPECT_EQ(decoy->GetKind(), 10);
        EXPECT_EQ(identity::SerialOf(decoy->GetOwnerPlayer()), identity::SerialOf(game.players[1].get()));
        EXPECT_EQ(SideOf(decoy->GetPlayer()), 1);
        EXPECT_TRUE(decoy->IsSteering());
        EXPECT_EQ(decoy->GetLastTargetDistance(), std::numeric_limits<float>::max());
        EXPECT_TRUE(decoy->IsFlagSet(qlr::TFL_VISIBLE));
        EXPECT_TRUE(decoy->IsFlagSet(qlr::TFL_ACTIVE));
        EXPECT_FALSE(decoy->IsFlagSet(qlr::TFL_SOLID));
        // Listed with the impact manager, and found there.
        EXPECT_TRUE(framework.m_impactManager->HasDecoy(decoy));
        EXPECT_EQ(framework.m_impactManager->FindNearestDecoy(decoy->IGetTranslation(), 1.0f), decoy);
        decoy->Delete();
    }
}

TEST_F(DecoyTest, DetonatesByItsRules)
{
    const qlr::Vector3 at(101.0f, 200.0f, 300.0f);
    struct Case {
        const char* what;
        int targetDistance; // 0 none
        bool contact;
        int met; // 0 nothing, 1 another side's entity, 2 a part of the owner
        int framesAlive; // frames the decoy lives through
        int hit; // 0 no hit, 1 on the world entity, 2 on the entity met, 3 on the owner
    };
    // TimeLimit 0.51 s: the age passes it at frame 31 of 1/60 s. A target's
    // place is off by up to 32 units either way across the line.
    const Case cases[] = {
        {"nothing near: its time runs out", 0, false, 0, 30, 1},
        {"a touch: at the next frame, at its own place", 0, true, 0, 0, 0},
        {"a target near that it stops closing in on", 60, false, 0, 1, 1},
        {"a target out of the fuse's reach", 200, false, 0, 30, 1},
        {"its trace meets another side's entity", 0, false, 1, 0, 2},
        {"its trace meets a part of its owner: only its time ends it", 0, false, 2, 30, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitTaker owner(Side(1));
        HitTaker target(Side(2));
        target.SetOrigin(at + qlr::Vector3(0.0f, float(c.targetDistance), 0.0f));
        HitTaker met(Side(2));
        if (c.met == 2)
            met.ownerEntity = &owner;
        traced->hit = c.met ? &met : nullptr;
        traced->surface = 3;
        ground.hits.clear();
        SetRandomSeed(1);
        game::ProjectileDecoy* made = Fire(&owner, c.targetDistance ? &target : nullptr);
        ASSERT_NE(made, nullptr);
        const qlr::EntityRef decoy(made);
        if (c.contact) {
            made->EOnContact(nullptr, nullptr);
            EXPECT_TRUE(made->IsDetonatePending());
            EXPECT_TRUE(decoy.Get() && !made->IsDeleted()) << "not before its next frame";
        }
        int frames = 0;
        while (frames < 100 && Frame(decoy)) {
            ++frames;
            Tick();
        }
        EXPECT_EQ(frames, c.framesAlive);
        EXPECT_FALSE(framework.m_impactManager->HasDecoy(made)) << "a decoy that went is no longer listed";
        const size_t expected[4] = {0, c.hit == 1 ? 1u : 0u, c.hit == 2 ? 1u : 0u, c.hit == 3 ? 1u : 0u};
        EXPECT_EQ(ground.hits.size(), expected[1]);
        EXPECT_EQ(met.hits.size(), expected[2]);
        EXPECT_EQ(owner.hits.size(), expected[3]);
        if (!c.hit)
            continue;
        const game::HitInfo& hit = c.hit == 1 ? ground.hits[0] : c.hit == 2 ? met.hits[0] : owner.hits[0];
        // The trace ahead: along the launch line, as far as 1.1 frames of
        // flight, the decoy left out.
        const qlr::Vector3 far = at + qlr::Vector3(320.0f * kDt * 1.1f, 0.0f, 0.0f);
        EXPECT_EQ(hit.position, c.met ? at + (far - at) * 0.5f : far);
        EXPECT_EQ(hit.direction, qlr::Vector3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(hit.surface, c.met ? 3 : 0);
        EXPECT_EQ(SerialOf(hit.entity), c.met ? SerialOf(&met) : SerialOf(&ground));
        EXPECT_EQ(SerialOf(hit.attacker), SerialOf(&owner));
        EXPECT_EQ(hit.damage, 60.0f) << "the damage row's value replaces the launch's";
        EXPECT_NE(hit.flags & game::HitInfo::FLAG_OWNER, 0) << "the owner is a unit";
        ASSERT_FALSE(traced->traces.empty());
        const TraceAsked& asked = traced->traces.back();
        EXPECT_EQ(asked.flags, 1394u);
        EXPECT_EQ(asked.layer, 2u);
        EXPECT_EQ(asked.option, 512u);
        EXPECT_EQ(asked.from, at);
        EXPECT_EQ(asked.to, far);
    }
}

TEST_F(DecoyTest, SteersItsTraceUntilItsFlownSharePassesHoming)
{
    // Homing 0.5: steering ends once (flown x 3.33) / max(reach, 1024) -
    // 0.33 exceeds 0.5, with the reach to the guidance point 3000 units
    // from the launch origin (100, 200, 300).
    struct Case {
        const char* what;
        float flown;
        bool steers;
    };
    const Case cases[] = {
        {"just launched", 1.0f, true},
        {"short of the share", 740.0f, true},
        {"past the share", 760.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitTaker owner(Side(1));
        game::ProjectileDecoy* made = Fire(&owner);
        ASSERT_NE(made, nullptr);
        const qlr::EntityRef decoy(made);
        const qlr::Vector3 place(100.0f + c.flown, 200.0f, 300.0f);
        made->SetOrigin(place);
        made->SetAngles(0.0f, 90.0f, 0.0f);
        made->Update();
        const qlr::Vector3 forward = made->IGetMatrix().m[0];
        ASSERT_TRUE(Frame(decoy));
        EXPECT_EQ(made->IsSteering(), c.steers);
        if (c.steers) {
            EXPECT_EQ(made->GetLaunchData().Origin, qlr::Vector3(100.0f, 200.0f, 300.0f));
            EXPECT_EQ(made->GetLaunchData().EndPoint, qlr::Vector3(3100.0f, 200.0f, 300.0f));
        } else {
            EXPECT_EQ(made->GetLaunchData().Origin, place);
            EXPECT_EQ(made->GetLaunchData().EndPoint, place + forward * 32000.0f);
        }
        EXPECT_NEAR(made->GetLastTargetDistance(), 3000.0f - c.flown, 1e-2f);
        EXPECT_NEAR(made->GetAge(), kDt, 1e-6f);
        made->Delete();
    }
}

TEST_F(DecoyTest, KeepsATrailThatBurnsOutWhenTheDecoyGoes)
{
    HitTaker owner(Side(1));
    game::ProjectileDecoy* made = Fire(&owner);
    ASSERT_NE(made, nullptr);
    const qlr::EntityRef decoy(made);
    EXPECT_EQ(made->GetTrail(), nullptr);
    ASSERT_TRUE(Frame(decoy));
    game::GameEntity* trail = made->GetTrail();
    ASSERT_NE(trail, nullptr);
    spawned.emplace_back(trail);
    EXPECT_EQ(trail->GetParent(), made);
    EXPECT_EQ(trail->GetEventMask() & qlr::EV_FRAME, 0u) << "the decoy drives the trail's frames";
    ASSERT_TRUE(Frame(decoy));
    EXPECT_EQ(made->GetTrail(), trail) << "one trail for the decoy's life";
    made->Delete();
    ASSERT_NE(spawned.back().Get(), nullptr) << "the trail outlives the decoy";
    EXPECT_EQ(trail->GetParent(), nullptr);
    EXPECT_TRUE(trail->IsFlagSet(0xc000u));
}

TEST_F(DecoyTest, LeavesTheDecoyListWheneverItGoes)
{
    HitTaker owner(Side(1));
    game::ProjectileDecoy* near = Fire(&owner);
    game::ProjectileDecoy* far = Fire(&owner, nullptr, kDecoyRow, qlr::Vector3(900.0f, 200.0f, 300.0f));
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    ImpactManager& impacts = *framework.m_impactManager;
    const qlr::Vector3 asker(0.0f, 200.0f, 300.0f);
    EXPECT_EQ(impacts.FindNearestDecoy(asker, 0.0f), near);
    // The game's world is gone (its action is over): the decoy that goes
    // leaves the list all the same.
    game.world = nullptr;
    near->Delete();
    EXPECT_EQ(impacts.GetDecoyCount(), 1u);
    EXPECT_EQ(impacts.FindNearestDecoy(asker, 0.0f), far);
    game.world = world;
    far->Delete();
    EXPECT_EQ(impacts.GetDecoyCount(), 0u);
    EXPECT_EQ(impacts.FindNearestDecoy(asker, 0.0f), nullptr);
}

TEST_F(DecoyTest, RegistersANetworkObjectOnlyOnTheServer)
{
    mp_test::TestServer server{"Host"};
    game.netHost = &server;
    HitTaker owner(Side(1));
    // A client keeps no network object.
    game::ProjectileDecoy* client = Fire(&owner);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetNetObjectId(), qlr::NetHost::NO_OBJECT);
    client->Delete();

    game.server = true;
    game::ProjectileDecoy* decoy = Fire(&owner);
    ASSERT_NE(decoy, nullptr);
    const unsigned short id = decoy->GetNetObjectId();
    ASSERT_NE(id, qlr::NetHost::NO_OBJECT);
    EXPECT_EQ(server.GetNetObject(id), static_cast<qlr::NetObject*>(decoy));
    EXPECT_EQ(server.GetNetObjectID(decoy), id);
    decoy->Delete();
    EXPECT_EQ(server.GetNetObject(id), nullptr) << "the release destroys the network object";
    game.server = false;
    game.netHost = nullptr;
}

TEST_F(DecoyTest, TakesNetworkMessagesOnlyWholeAndFromTheHost)
{
    mp_test::TestClient client{"Alice"};
    mp_test::TestServer server{"Host"};
    HitTaker owner(Side(1));
    game::ProjectileDecoy* decoy = Fire(&owner);
    ASSERT_NE(decoy, nullptr);
    qlr::Matrix43 placed(true);
    placed[3] = qlr::Vector3(1.0f, 2.0f, 3.0f);
    const std::vector<unsigned char> whole =
        mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& w) { w.WriteMatrix43AsQuaternionVector(placed); });
    qlr::Matrix43 bad = placed;
    bad[3].y = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        qlr::NetHost* host;
        qlr::uint peer;
        bool taken;
    };
    const Case cases[] = {
        {"a whole update from the host", whole, &client, qlr::NetHost::SERVER_PEER, true},
        {"from another peer", whole, &client, 5, false},
        {"read by a server", whole, &server, qlr::NetHost::SERVER_PEER, false},
        {"cut short", std::vector<unsigned char>(whole.begin(), whole.end() - 3), &client,
         qlr::NetHost::SERVER_PEER, false},
        {"longer than its entry",
         mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& w) {
             w.WriteMatrix43AsQuaternionVector(placed);
             w.WriteFloat(1.0f);
         }),
         &client, qlr::NetHost::SERVER_PEER, false},
        {"a position that is not a number",
         mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& w) { w.WriteMatrix43AsQuaternionVector(bad); }),
         &client, qlr::NetHost::SERVER_PEER, false},
    };
    for (const Case& c : cases) {
        const unsigned dropped = decoy->GetDroppedMessages();
        const qlr::Vector3 before = decoy->IGetTranslation();
        NetTestPacket packet(c.bytes);
        qlr::PacketSerializeInputAdapter reader(packet.get(), c.host);
        EXPECT_EQ(decoy->OnMessage(c.peer, 4, &reader), c.taken) << c.what;
        EXPECT_EQ(decoy->GetDroppedMessages(), dropped + (c.taken ? 0u : 1u)) << c.what;
        EXPECT_EQ(decoy->IGetTranslation(), before) << c.what;
    }
    NetTestPacket none(std::vector<unsigned char>{});
    qlr::PacketSerializeInputAdapter fromServer(none.get(), &server);
    EXPECT_FALSE(decoy->OnDestroy(4, &fromServer)) << "a destruction notice not from the host";
    EXPECT_FALSE(decoy->IsDeleted());
}

} // namespace
} // namespace decoy_test
