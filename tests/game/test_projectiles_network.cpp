// The projectile's network object: its creation and update carry its matrix
// as a quaternion and a vector; a client takes a creation, an update or a
// destruction only from its host, and refuses whole (and counts) a message
// that is cut short, carries more than its one entry, or a value that is
// not a number; what it takes changes nothing of the projectile.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "multiplayer_fixture.h"
#include "net/qlr_nethost.h"
#include "projectile_fixture.h"

using namespace projectile_test;
using Byteset = std::vector<unsigned char>;

namespace {

enum class From { Client, Server, Nowhere };

class ProjectileNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        projectile.SetOrigin(qlr::Vector3(100.0f, -50.0f, 25.0f));
        projectile.SetAngles(10.0f, 90.0f, 0.0f);
        projectile.Update();
    }
    static Byteset Placement(const qlr::Matrix43& matrix,
                             const std::function<void(qlr::PacketSerializeOutputAdapter&)>& after = nullptr)
    {
        return mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& w) {
            w.WriteMatrix43AsQuaternionVector(matrix);
            if (after)
                after(w);
        });
    }
    static qlr::Matrix43 At(float x, float y, float z)
    {
        qlr::Matrix43 m(true);
        m[3] = qlr::Vector3(x, y, z);
        return m;
    }

    // The host a message is read by: the client's, the server's or none.
    qlr::NetHost* ReadBy(From host)
    {
        return host == From::Client   ? static_cast<qlr::NetHost*>(&client)
               : host == From::Server ? static_cast<qlr::NetHost*>(&server)
                                      : nullptr;
    }

    RecordingProjectile projectile{nullptr, nullptr};
    mp_test::TestClient client{"Alice"};
    mp_test::TestServer server{"Host"};
};

struct Message {
    const char* what;
    Byteset bytes;
    From host;
    qlr::uint peer;
    bool taken;
};

TEST_F(ProjectileNetwork, UpdatesTakenOnlyWholeAndFromTheHost)
{
    const qlr::uint host = qlr::NetHost::SERVER_PEER;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Byteset whole = Placement(At(1.0f, 2.0f, 3.0f));
    const Byteset cut(whole.begin(), whole.end() - 2);
    const Message cases[] = {
        {"a whole update", whole, From::Client, host, true},
        {"followed by the next object's update",
         Placement(At(1.0f, 2.0f, 3.0f), [](auto& w) { w.WriteObjectID(7); }), From::Client, host, true},
        {"followed by the next message", Placement(At(1.0f, 2.0f, 3.0f), [](auto& w) { w.WriteUByte(2); }),
         From::Client, host, true},
        {"from another peer", whole, From::Client, 3, false},
        {"read by a server", whole, From::Server, host, false},
        {"read off no connection", whole, From::Nowhere, host, false},
        {"cut short", cut, From::Client, host, false},
        {"empty", Byteset{}, From::Client, host, false},
        {"longer than its entry", Placement(At(1.0f, 2.0f, 3.0f), [](auto& w) { w.WriteFloat(5.0f); }), From::Client,
         host, false},
        {"a position that is not a number", Placement(At(nan, 2.0f, 3.0f)), From::Client, host, false},
        {"an infinite position", Placement(At(1.0f, 2.0f, inf)), From::Client, host, false},
    };
    for (const Message& c : cases) {
        const unsigned dropped = projectile.GetDroppedMessages();
        const qlr::Matrix43 before = projectile.IGetMatrix();
        NetTestPacket packet(c.bytes);
        qlr::PacketSerializeInputAdapter reader(packet.get(), ReadBy(c.host));
        EXPECT_EQ(projectile.OnMessage(c.peer, 4, &reader), c.taken) << c.what;
        EXPECT_EQ(projectile.GetDroppedMessages(), dropped + (c.taken ? 0u : 1u)) << c.what;
        EXPECT_EQ(projectile.IGetMatrix()[3], before[3]) << c.what;
        EXPECT_EQ(projectile.IGetMatrix()[0], before[0]) << c.what;
    }
}

TEST_F(ProjectileNetwork, CreationsTakenOnlyWholeAndFromTheHost)
{
    const Byteset whole = Placement(At(1.0f, 2.0f, 3.0f));
    const Message cases[] = {
        {"a whole creation", whole, From::Client, 0, true},
        {"followed by the next creation's class",
         Placement(At(1.0f, 2.0f, 3.0f), [](auto& w) { w.WriteUInt16(12); }), From::Client, 0, true},
        {"followed by the next message", Placement(At(1.0f, 2.0f, 3.0f), [](auto& w) { w.WriteUByte(3); }),
         From::Client, 0, true},
        {"longer than its entry", Placement(At(1.0f, 2.0f, 3.0f), [](auto& w) { w.WriteObjectID(7); }), From::Client,
         0, false},
        {"cut short", Byteset(whole.begin(), whole.end() - 1), From::Client, 0, false},
        {"a position that is not a number", Placement(At(1.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f)),
         From::Client, 0, false},
        {"read by a server", whole, From::Server, 0, false},
        {"read off no connection", whole, From::Nowhere, 0, false},
    };
    for (const Message& c : cases) {
        const unsigned dropped = projectile.GetDroppedMessages();
        const qlr::Matrix43 before = projectile.IGetMatrix();
        NetTestPacket packet(c.bytes);
        qlr::PacketSerializeInputAdapter reader(packet.get(), ReadBy(c.host));
        EXPECT_EQ(projectile.OnCreate(4, &reader), c.taken) << c.what;
        EXPECT_EQ(projectile.GetDroppedMessages(), dropped + (c.taken ? 0u : 1u)) << c.what;
        EXPECT_EQ(projectile.IGetMatrix()[3], before[3]) << c.what;
    }
}

TEST_F(ProjectileNetwork, WritersSendTheMatrixAsQuaternionAndVector)
{
    const Byteset expected = Placement(projectile.IGetMatrix());
    const Byteset created =
        mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& w) { projectile.OnCreate(4, &w); });
    const Byteset updated =
        mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& w) { projectile.OnUpdate(4, &w); });
    EXPECT_EQ(created, expected);
    EXPECT_EQ(updated, expected);
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created[0], qlr::PACKET_TAG_MATRIX43QV);
    // The client's copy reads what the host wrote.
    NetTestPacket packet(updated);
    qlr::PacketSerializeInputAdapter reader(packet.get(), &client);
    qlr::Vector3 position;
    reader.ReadMatrix43AsQuaternionVector(position);
    EXPECT_EQ(position, qlr::Vector3(100.0f, -50.0f, 25.0f));
    NetTestPacket again(updated);
    qlr::PacketSerializeInputAdapter copy(again.get(), &client);
    EXPECT_TRUE(projectile.OnMessage(qlr::NetHost::SERVER_PEER, 4, &copy));
    EXPECT_TRUE(copy.IsOnEnd());
}

TEST_F(ProjectileNetwork, DestructionsTakenOnlyFromTheHostAndWriteNothing)
{
    EXPECT_TRUE(mp_test::Bytes([&](qlr::PacketSerializeOutputAdapter& w) { projectile.OnDestroy(4, &w); }).empty());
    struct Case {
        const char* what;
        qlr::NetHost* host;
        bool taken;
    };
    const Case cases[] = {
        {"from the host", &client, true},
        {"read by a server", &server, false},
        {"read off no connection", nullptr, false},
    };
    for (const Case& c : cases) {
        const unsigned dropped = projectile.GetDroppedMessages();
        NetTestPacket packet(Byteset{});
        qlr::PacketSerializeInputAdapter reader(packet.get(), c.host);
        EXPECT_EQ(projectile.OnDestroy(4, &reader), c.taken) << c.what;
        EXPECT_EQ(projectile.GetDroppedMessages(), dropped + (c.taken ? 0u : 1u)) << c.what;
        EXPECT_FALSE(projectile.IsDeleted()) << c.what;
    }
}

} // namespace
