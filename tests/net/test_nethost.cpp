#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_fixture.h"
#include "net_packet.h"

using namespace qlr;

namespace {

using Bytes = std::vector<unsigned char>;

// A host whose packet stack and call buffer can be looked at.
class StackServer : public TestServer {
public:
    StackEntry& Entry(int depth) { return m_Stack[depth]; }
    int Top() const { return m_iTop; }
    Bytes CallBytes() const
    {
        return Bytes(m_pCallBuffer->data, m_pCallBuffer->data + m_pCallWriter->GetLength());
    }
};

ENetEvent NoEvent()
{
    ENetEvent event = {};
    return event;
}

} // namespace

TEST(NetHost, PacketStackHoldsEightAndParksEmptyPackets)
{
    StackServer host;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(host.BeginPacket(64, 0, 1)) << i;
    EXPECT_FALSE(host.BeginPacket(64, 0, 1));
    EXPECT_EQ(host.Top(), 7);
    for (int i = 0; i < 8; ++i)
        host.EndPacket(); // nothing written: nothing sent, each stays parked
    EXPECT_EQ(host.Top(), -1);
    EXPECT_TRUE(host.sent.empty());
    ENetPacket* parked = host.Entry(0).packet;
    ASSERT_NE(parked, nullptr);

    // The next begin at that depth reuses it with the new size and flags.
    ASSERT_TRUE(host.BeginPacket(300, ENET_PACKET_FLAG_RELIABLE, 1));
    EXPECT_EQ(host.Entry(0).packet->dataLength, 300u);
    EXPECT_EQ(host.Entry(0).packet->flags & ENET_PACKET_FLAG_RELIABLE, ENET_PACKET_FLAG_RELIABLE);
    EXPECT_EQ(host.EndMessage(), 0u);
    PacketSerializeOutputAdapter* w = host.BeginMessage(9);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(host.EndMessage(), 2u);
    host.EndPacket(); // written, but this host has no ENet host to send with
    EXPECT_EQ(host.Entry(0).packet, nullptr);
    EXPECT_EQ(host.BeginMessage(1), nullptr);
    EXPECT_EQ(host.EndMessage(), 0u);

    // A packet without a data buffer of its own takes no writes.
    ASSERT_TRUE(host.BeginPacket(64, ENET_PACKET_FLAG_NO_ALLOCATE, 1));
    EXPECT_TRUE(host.BeginMessage(9)->HasError());
    EXPECT_EQ(host.EndMessage(), 0u);
    host.EndPacket();
    EXPECT_EQ(host.Top(), -1);
    ASSERT_TRUE(host.BeginPacket(64, 0, 1)); // the same depth gets a buffer again
    EXPECT_FALSE(host.BeginMessage(9)->HasError());
    EXPECT_EQ(host.EndMessage(), 2u);
    host.EndPacket();
}

TEST(NetHost, CallHeadersTakeTheShortOrWideForm)
{
    NetPoolScope pool;
    struct Case {
        uint procedures;
        unsigned short object;
        uint procedure;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {0, 0xFFFF, 7, {3, 7}},
        {0, 12, 7, {3, 0x87, 16, 5, 12, 0}},
        {127, 3, 126, {3, 0xFE, 16, 5, 3, 0}}, // 127 procedures still fit the short form
        {128, 0xFFFF, 127, {5, 127, 0}},
        {200, 3, 150, {5, 0x96, 0x80, 16, 5, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedures);
        StackServer host;
        for (uint i = 0; i < c.procedures; ++i)
            host.RegisterProcedure(("proc" + std::to_string(i)).c_str());
        ASSERT_NE(host.RPCall(c.object, c.procedure), nullptr);
        EXPECT_EQ(host.CallBytes(), c.bytes);
        EXPECT_EQ(host.GetPendingCalls(), 1u);
    }
}

TEST(NetHost, CallsByNameAndRefusedCalls)
{
    NetPoolScope pool;
    StackServer host;
    EXPECT_EQ(host.RegisterProcedure("Fire"), 0u);
    EXPECT_EQ(host.RegisterProcedure("Dock"), 1u);
    EXPECT_EQ(host.RegisterProcedure("Fire"), 2u); // the index keeps the first id
    EXPECT_STREQ(host.GetRPName(2), "Fire");
    EXPECT_EQ(host.GetRPName(3), nullptr);

    EXPECT_EQ(host.RPCall("Missing"), nullptr);
    EXPECT_EQ(host.RPCall(200u), nullptr); // the short form carries ids below 128
    EXPECT_EQ(host.GetPendingCalls(), 0u);
    ASSERT_NE(host.RPCall("Fire"), nullptr);
    ASSERT_NE(host.RPCall(4, "Dock"), nullptr);
    EXPECT_EQ(host.CallBytes(), (Bytes{3, 0, 3, 0x81, 16, 5, 4, 0}));
    EXPECT_EQ(host.GetPendingCalls(), 2u);
}

TEST(NetHost, CallsWithTheStackFullAreDropped)
{
    StackServer host;
    host.RPCall(1u)->WriteInt32(5);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(host.BeginPacket(16, 0, 1));
    host.SendRPC();
    EXPECT_EQ(host.GetPendingCalls(), 0u);
    EXPECT_TRUE(host.CallBytes().empty());
    EXPECT_EQ(host.GetStats().callsSent, 0u);
}

// A call whose arguments overflow the call buffer is dropped whole; the
// calls before it stay.
TEST(NetHost, OverflowingCallIsDroppedWhole)
{
    StackServer host;
    host.RPCall(1u)->WriteInt32(5);
    const Bytes before = host.CallBytes();
    std::vector<unsigned char> big(NetHost::CALL_BUFFER_SIZE, 1);
    host.RPCall(2u)->WriteData(big.data(), static_cast<uint>(big.size()));
    host.RPCall(3u)->WriteInt32(6);
    EXPECT_EQ(host.GetPendingCalls(), 2u);
    Bytes expected = before;
    expected.insert(expected.end(), {3, 3, 6, 6, 0, 0, 0});
    EXPECT_EQ(host.CallBytes(), expected);
}

namespace {

// A client with its objects in place, fed packets without sockets.
struct ClientFeed {
    TestNetwork network;
    TestClient* client = new TestClient;

    ClientFeed() { Network::AttachHost(client, nullptr, &network); }
    ~ClientFeed() { delete client; }
    void Feed(const Bytes& bytes)
    {
        NetTestPacket packet(bytes, ENET_PACKET_FLAG_RELIABLE);
        PacketSerializeInputAdapter reader(packet.get(), client);
        client->OnReceive(&reader, NoEvent());
    }
};

} // namespace

TEST(NetHost, ClientAppliesMessagesUntilOneFails)
{
    ClientFeed feed;
    // Two creations (class 7, ids 0 and 2, values 10 and 20), then a custom
    // message, then a call to object 2 and one to missing object 5, then a
    // custom message that must not be reached.
    feed.Feed({3, 2, 5, 2, 0,                                      // creations, count 2
               5, 7, 0, 16, 5, 0, 0, 6, 10, 0, 0, 0,               // id 0
               5, 7, 0, 16, 5, 2, 0, 6, 20, 0, 0, 0,               // id 2
               3, 100, 3, 1,                                       // custom
               3, 4, 5, 2, 0,                                      // calls, count 2
               3, 0x81, 16, 5, 2, 0, 6, 42, 0, 0, 0,               // on object 2
               3, 0x81, 16, 5, 5, 0, 6, 43, 0, 0, 0,               // object 5: none
               3, 101, 3, 1});
    ASSERT_EQ(feed.network.made.size(), 2u);
    auto* two = static_cast<TestObject*>(feed.client->GetNetObject(2));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->value, 20);
    ASSERT_EQ(two->calls.size(), 1u);
    EXPECT_EQ(two->calls[0], std::make_pair(NetHost::SERVER_PEER, 42));
    EXPECT_EQ(feed.client->customTypes, (std::vector<unsigned char>{100}));
    EXPECT_EQ(feed.client->GetStats().objectsCreated, 2u);
    EXPECT_EQ(feed.client->GetStats().callsReceived, 2u);
    EXPECT_EQ(feed.client->GetStats().reliablePacketsReceived, 1u);
    EXPECT_EQ(feed.client->GetNetObjectID(two), NetHost::NO_OBJECT); // only the server indexes

    // Destructions pass over empty and out-of-range ids; an update message
    // naming an empty slot ends the packet.
    feed.Feed({3, 3, 5, 3, 0, 16, 5, 9, 0, 16, 5, 0, 0, 16, 5, 0xFF, 0x7F, //
               3, 1, 5, 2, 0, 16, 5, 2, 0, 6, 77, 0, 0, 0, 10, 3, 0, 16, 5, 0, 0, 6, 1, 0, 0, 0, 10, 3, 0});
    EXPECT_EQ(feed.client->GetNetObject(0), nullptr);
    EXPECT_EQ(feed.network.made[0]->destroys, 1);
    EXPECT_EQ(feed.client->GetStats().objectsDestroyed, 1u);
    EXPECT_EQ(two->value, 77);
    EXPECT_EQ(two->messages, 1);

    // A class the module cannot make ends the packet.
    feed.Feed({3, 2, 5, 1, 0, 5, 8, 0, 16, 5, 4, 0, 3, 100, 3, 1});
    EXPECT_EQ(feed.client->GetNetObject(4), nullptr);
    EXPECT_EQ(feed.client->customTypes.size(), 1u);
}

// The server takes type-1 messages and calls for an object only from the
// peer the object accepts, and never takes creations or destructions.
TEST(NetHost, ServerRefusesWhatClientsMayNotSend)
{
    TestServer server;
    TestObject owned;
    owned.owner = 3;
    ASSERT_EQ(server.CreateNetObject(&owned, kTestObjectClass), 0);
    auto feed = [&server](const Bytes& bytes) {
        NetTestPacket packet(bytes);
        PacketSerializeInputAdapter reader(packet.get(), &server);
        server.OnReceive(&reader, NoEvent()); // no ENet peer: the peer argument is 0xFFFFFFFF
    };
    const Bytes update = {3, 1, 5, 1, 0, 16, 5, 0, 0, 6, 9, 0, 0, 0, 10, 3, 0};
    Bytes then = update;
    then.insert(then.end(), {3, 100, 3, 1});
    feed(then);
    EXPECT_EQ(owned.messages, 0);
    EXPECT_TRUE(server.custom.empty()); // the rest of the packet is dropped

    owned.owner = NetHost::SERVER_PEER;
    feed(then);
    EXPECT_EQ(owned.messages, 1);
    EXPECT_EQ(owned.value, 9);
    ASSERT_EQ(server.custom.size(), 1u);

    // A creation from a client stops the packet: the custom message after it
    // is not read as one.
    feed({3, 2, 5, 1, 0, 5, 7, 0, 16, 5, 1, 0, 3, 100, 3, 1});
    feed({3, 3, 5, 1, 0, 16, 5, 0, 0, 3, 100, 3, 1});
    EXPECT_EQ(server.custom.size(), 1u);
    // Slot 0 still holds the object made first: what is written into it
    // shows through the slot.
    auto* held = static_cast<TestObject*>(server.GetNetObject(0));
    ASSERT_NE(held, nullptr);
    owned.value = 41;
    EXPECT_EQ(held->value, 41);
    EXPECT_EQ(server.GetNetObject(1), nullptr);
}
