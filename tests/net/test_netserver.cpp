#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net_fixture.h"
#include "support/log_capture.h"

using namespace qlr;

namespace {

using Bytes = std::vector<unsigned char>;

// A server on 127.0.0.1 with a port of the system's choosing and no clients.
class NetServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = OpenLoopbackServer(network);
        ASSERT_NE(server, nullptr);
    }

    // The object update message of the newest frame packet: the ids and the
    // count it holds.
    std::vector<unsigned short> UpdateIds(const Bytes& packet, size_t at, size_t payload)
    {
        EXPECT_EQ(packet[at], 3);
        EXPECT_EQ(packet[at + 1], 1);
        const size_t n = packet[at + 3] | (packet[at + 4] << 8);
        std::vector<unsigned short> ids;
        size_t p = at + 5;
        for (size_t i = 0; i < n; ++i) {
            ids.push_back(static_cast<unsigned short>(packet[p + 2] | (packet[p + 3] << 8)));
            p += 4 + payload;
        }
        EXPECT_EQ(p, packet.size());
        return ids;
    }

    TestNetwork network;
    TestServer* server = nullptr; // the module owns it
};

} // namespace

// Twenty queued objects of 100 bytes each after 60 bytes of the game's own:
// 13 fit below the cut, 7 wait for the next message in their order.
TEST_F(NetServerTest, FramePacketCutsAt1500BytesAndDefersTheRest)
{
    std::vector<std::unique_ptr<TestObject>> objects;
    for (int i = 0; i < 20; ++i) {
        objects.push_back(std::make_unique<TestObject>());
        objects.back()->payloadBytes = 100;
        ASSERT_EQ(server->CreateNetObject(objects.back().get(), kTestObjectClass), i);
    }
    server->frameBytes = 60;
    server->StepClock(41);
    ASSERT_TRUE(server->Update(0, NETUPDATE_OBJECTS, true));
    ASSERT_EQ(server->sent.size(), 2u); // creations, then the frame packet
    const Bytes& frame = server->sent.back();
    std::vector<unsigned short> ids = UpdateIds(frame, 60, 100);
    EXPECT_EQ(ids.size(), 13u);
    EXPECT_EQ(frame.size(), 60u + 5u + 13u * 104u);
    EXPECT_EQ(ids.front(), 0);
    EXPECT_EQ(ids.back(), 12);
    EXPECT_EQ(server->GetStats().updatesSent, 13u);
    EXPECT_EQ(server->GetStats().updatesDeferred, 7u);
    EXPECT_EQ(server->GetUpdateQueueLength(), 7u);
    EXPECT_EQ(server->GetStats().unreliablePacketsSent, 1u);
    EXPECT_EQ(server->GetStats().unreliableBytesSent, frame.size());
    EXPECT_EQ(server->GetStats().reliablePacketsSent, 1u);

    // Within 40 ms nothing more is written; after it the rest goes.
    server->sent.clear();
    server->StepClock(20);
    server->Update(0, NETUPDATE_OBJECTS, true);
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent.back().size(), 60u);
    server->StepClock(21);
    server->Update(0, NETUPDATE_OBJECTS, true);
    ids = UpdateIds(server->sent.back(), 60, 100);
    EXPECT_EQ(ids, (std::vector<unsigned short>{13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(server->GetUpdateQueueLength(), 0u);
}

// An update larger than the frame packet is dropped with a log line; the
// objects around it keep flowing, and one larger than the cut alone still
// goes when it comes first.
TEST_F(NetServerTest, OversizedUpdateIsDroppedAndTheRestFlow)
{
    TestObject small1, huge, large, small2;
    small1.payloadBytes = 10;
    huge.payloadBytes = 5000;
    large.payloadBytes = 2000;
    small2.payloadBytes = 10;
    for (TestObject* o : {&small1, &huge, &large, &small2})
        server->CreateNetObject(o, kTestObjectClass);
    LogCapture log;
    server->StepClock(41);
    server->Update(0, NETUPDATE_OBJECTS, true);
    EXPECT_EQ(UpdateIds(server->sent.back(), 0, 10), (std::vector<unsigned short>{0}));
    // The huge one came second: it waits, to be tried first next time.
    EXPECT_EQ(server->GetUpdateQueueLength(), 3u);

    server->StepClock(41);
    server->Update(0, NETUPDATE_OBJECTS, true);
    const Bytes& frame = server->sent.back();
    EXPECT_EQ(frame.size(), 5u + 4u + 2000u); // the large one alone
    EXPECT_EQ(frame[5 + 2], 2);
    bool logged = false;
    for (const std::string& line : log.lines)
        logged = logged || line.find("object 1 does not fit") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(server->GetUpdateQueueLength(), 1u);

    server->StepClock(41);
    server->Update(0, NETUPDATE_OBJECTS, true);
    EXPECT_EQ(UpdateIds(server->sent.back(), 0, 10), (std::vector<unsigned short>{3}));
    EXPECT_EQ(server->GetUpdateQueueLength(), 0u);
    EXPECT_EQ(server->GetStats().updatesSent, 3u);

    // Queued again, the huge one is dropped each time without holding others.
    server->UpdateNetObject(1, &huge, 0);
    server->UpdateNetObject(0, &small1, 0);
    server->StepClock(41);
    server->Update(0, NETUPDATE_OBJECTS, true);
    EXPECT_EQ(UpdateIds(server->sent.back(), 0, 10), (std::vector<unsigned short>{0}));
    EXPECT_EQ(server->GetUpdateQueueLength(), 0u);
}

TEST_F(NetServerTest, QueueOrdersByLevelThenAge)
{
    TestObject a, b, c;
    for (TestObject* o : {&a, &b, &c}) {
        o->payloadBytes = 0;
        server->CreateNetObject(o, kTestObjectClass);
    }
    server->StepClock(41);
    server->Update(0, NETUPDATE_OBJECTS, true); // the creation updates go
    server->UpdateNetObject(0, &a, 5);
    server->BeginFrame(0);
    server->UpdateNetObject(1, &b, 0);
    server->UpdateNetObject(0, &a, 2); // keeps level 5
    server->BeginFrame(0);
    server->UpdateNetObject(2, &c, 0);
    server->StepClock(41);
    server->Update(0, NETUPDATE_OBJECTS, true);
    EXPECT_EQ(UpdateIds(server->sent.back(), 0, 0), (std::vector<unsigned short>{1, 2, 0}));
}

TEST_F(NetServerTest, DestructionsGoBeforeCreationsAndSlotsAreReused)
{
    TestObject first, second, third;
    first.value = 1;
    second.value = 2;
    ASSERT_EQ(server->CreateNetObject(&first, kTestObjectClass), 0);
    ASSERT_EQ(server->CreateNetObject(&second, kTestObjectClass), 1);
    server->Update(0, NETUPDATE_OBJECTS, false);
    ASSERT_EQ(server->sent.size(), 1u);
    server->sent.clear();

    // Object 0 goes and its slot is taken again in the same step.
    EXPECT_FALSE(server->DestroyNetObject(0, &second));
    ASSERT_TRUE(server->DestroyNetObject(0, &first));
    EXPECT_EQ(server->GetNetObjectID(&first), NetHost::NO_OBJECT);
    third.value = 3;
    ASSERT_EQ(server->CreateNetObject(&third, kTestObjectClass), 0);
    EXPECT_EQ(server->GetNetObjectID(&third), 0);
    server->Update(0, NETUPDATE_OBJECTS, false);
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent[0], (Bytes{3, 3, 5, 1, 0, 16, 5, 0, 0,                       //
                                      3, 2, 5, 1, 0, 5, 7, 0, 16, 5, 0, 0, 6, 3, 0, 0, 0}));

    // Without the objects flag, pending creations and destructions are lost.
    server->sent.clear();
    ASSERT_TRUE(server->DestroyNetObject(1, &second));
    server->Update(0, NETUPDATE_CALLS, false);
    server->Update(0, NETUPDATE_OBJECTS, false);
    EXPECT_TRUE(server->sent.empty());
}

// Every object for a joining peer, in one reliable packet; with no peer of
// the mask connected the packet goes nowhere (and is freed).
TEST_F(NetServerTest, AllObjectsForNewPeers)
{
    TestObject a, b;
    a.value = 1;
    b.value = 2;
    server->CreateNetObject(&a, kTestObjectClass);
    server->CreateNetObject(&b, kTestObjectClass);
    server->Update(0, NETUPDATE_OBJECTS, false);
    server->sent.clear();
    server->CreateNetObjects(1);
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent[0], (Bytes{3, 2, 5, 2, 0,                              //
                                      5, 7, 0, 16, 5, 0, 0, 6, 1, 0, 0, 0,        //
                                      5, 7, 0, 16, 5, 1, 0, 6, 2, 0, 0, 0}));
    EXPECT_EQ(server->GetStats().reliablePacketsSent, 1u); // only the broadcast of the creations
}

// Every object's update, reliable, for the mask: one message of them in
// id order, split over packets when they outgrow one; the queue is kept.
TEST_F(NetServerTest, AllUpdatesGoReliablyInAsManyPacketsAsTheyNeed)
{
    TestObject a, b, c;
    a.value = 1;
    c.value = 3;
    server->CreateNetObject(&a, kTestObjectClass);
    server->CreateNetObject(&b, kTestObjectClass);
    server->CreateNetObject(&c, kTestObjectClass);
    server->Update(0, NETUPDATE_OBJECTS, false);
    ASSERT_TRUE(server->DestroyNetObject(1, &b));
    server->sent.clear();
    const unsigned queued = server->GetUpdateQueueLength();
    server->SendAllUpdates(1);
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent[0], (Bytes{3, 1, 5, 2, 0,                        //
                                      16, 5, 0, 0, 6, 1, 0, 0, 0, 10, 3, 0, //
                                      16, 5, 2, 0, 6, 3, 0, 0, 0, 10, 3, 0}));
    EXPECT_EQ(server->GetUpdateQueueLength(), queued);

    // Objects 1, 3 and 4 with updates of 20000, 40000 and 20000 bytes: the
    // first packet takes objects 0 to 2, object 3 fits no packet and is
    // dropped, object 4 goes in a packet of its own.
    std::vector<std::unique_ptr<TestObject>> large;
    for (int payload : {20000, 40000, 20000}) {
        large.push_back(std::make_unique<TestObject>());
        large.back()->payloadBytes = payload;
        server->CreateNetObject(large.back().get(), kTestObjectClass);
    }
    server->sent.clear();
    server->SendAllUpdates(1);
    ASSERT_EQ(server->sent.size(), 2u);
    const Bytes& last = server->sent[1];
    const size_t large20000 = last.size() - 5;
    EXPECT_EQ(server->sent[0].size(), 5u + 2u * 12u + large20000);
    EXPECT_EQ(last[3] | (last[4] << 8), 1);
    EXPECT_EQ(last[7] | (last[8] << 8), 4) << "the object's id";
    for (const Bytes& packet : server->sent)
        EXPECT_EQ(packet[1], 1) << "an update message";
}

// More creations than one packet holds go on in further packets; together
// they name every object once, in order.
TEST_F(NetServerTest, CreationsSpanAsManyPacketsAsTheyNeed)
{
    std::vector<TestObject> objects(1500);
    for (TestObject& o : objects)
        server->CreateNetObject(&o, kTestObjectClass);
    server->DestroyNetObject(7, &objects[7]);
    server->Update(0, NETUPDATE_OBJECTS, false);
    ASSERT_EQ(server->sent.size(), 3u);
    std::vector<unsigned short> ids, destroyed;
    for (const Bytes& packet : server->sent) {
        EXPECT_LE(packet.size(), NetServer::OBJECTS_PACKET_SIZE);
        size_t p = 0;
        while (p < packet.size()) {
            ASSERT_EQ(packet[p], 3);
            const unsigned char type = packet[p + 1];
            const size_t n = packet[p + 3] | (packet[p + 4] << 8);
            const size_t entry = type == 2 ? 12 : 4; // class id, object id, an Int32
            const size_t idAt = type == 2 ? 5 : 2;
            p += 5;
            for (size_t i = 0; i < n; ++i, p += entry)
                (type == 2 ? ids : destroyed)
                    .push_back(static_cast<unsigned short>(packet[p + idAt] | (packet[p + idAt + 1] << 8)));
        }
        EXPECT_EQ(p, packet.size());
    }
    // Created and destroyed in one step: its destruction goes, first.
    EXPECT_EQ(destroyed, (std::vector<unsigned short>{7}));
    ASSERT_EQ(ids.size(), 1499u);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], i < 7 ? i : i + 1);
    for (size_t i = 0; i < objects.size(); ++i)
        server->DestroyNetObject(static_cast<unsigned short>(i), &objects[i]);
}

// A creation larger than a packet is dropped and logged; the others go.
TEST_F(NetServerTest, OversizedCreationIsDroppedAndTheRestGo)
{
    struct HugeCreation : TestObject {
        void OnCreate(unsigned short, PacketSerializeOutputAdapter* w) override
        {
            std::vector<unsigned char> bytes(NetServer::OBJECTS_PACKET_SIZE, 1);
            w->WriteData(bytes.data(), static_cast<uint>(bytes.size()));
        }
    };
    TestObject before, after;
    HugeCreation huge;
    before.value = 1;
    after.value = 3;
    server->CreateNetObject(&before, kTestObjectClass);
    server->CreateNetObject(&huge, kTestObjectClass);
    server->CreateNetObject(&after, kTestObjectClass);
    LogCapture log;
    server->Update(0, NETUPDATE_OBJECTS, false);
    ASSERT_EQ(server->sent.size(), 2u);
    EXPECT_EQ(server->sent[0], (Bytes{3, 2, 5, 1, 0, 5, 7, 0, 16, 5, 0, 0, 6, 1, 0, 0, 0}));
    EXPECT_EQ(server->sent[1], (Bytes{3, 2, 5, 1, 0, 5, 7, 0, 16, 5, 2, 0, 6, 3, 0, 0, 0}));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("creation of object 1 does not fit"), std::string::npos);
}

TEST_F(NetServerTest, TableHolds8192Objects)
{
    std::vector<TestObject> objects(NetHost::MAX_NET_OBJECTS + 1);
    for (uint i = 0; i < NetHost::MAX_NET_OBJECTS; ++i)
        ASSERT_EQ(server->CreateNetObject(&objects[i], kTestObjectClass), i);
    EXPECT_EQ(server->CreateNetObject(&objects.back(), kTestObjectClass), NetHost::NO_OBJECT);
    ASSERT_TRUE(server->DestroyNetObject(4000, &objects[4000]));
    EXPECT_EQ(server->CreateNetObject(&objects.back(), kTestObjectClass), 4000);
    EXPECT_FALSE(server->DestroyNetObject(8192, &objects[0]));
    // Clear the table before the objects go.
    for (uint i = 0; i < NetHost::MAX_NET_OBJECTS; ++i)
        server->DestroyNetObject(static_cast<unsigned short>(i), i == 4000 ? &objects.back() : &objects[i]);
}

TEST(NetworkModule, HostsAreRegisteredOnceAndDestroyedWithTheModule)
{
    TestNetwork* network = new TestNetwork;
    ASSERT_TRUE(network->Initialize());
    ASSERT_TRUE(network->Initialize());
    EXPECT_TRUE(network->HasType(MODULE_NETWORK));
    EXPECT_TRUE(network->HasType(TYPEID_MODULE));
    // The cast reaches the network itself: what it made shows through it.
    Network* cast = Network::SafeCast(static_cast<BaseItem*>(network));
    ASSERT_NE(cast, nullptr);
    ASSERT_TRUE(cast->CreateInstance(kTestObjectClass));
    EXPECT_EQ(network->made.size(), 1u);

    ENetAddress address = {};
    ASSERT_EQ(Network::AddressSetHost(&address, "127.0.0.1"), 0);
    EXPECT_EQ(address.host, htonl(0x7F000001u));
    const ENetAddress before = address;
    EXPECT_EQ(Network::AddressSetHost(&address, "no such host.invalid"), -1);
    EXPECT_EQ(address.host, before.host);

    TestServer* servers[2] = {new TestServer, new TestServer};
    for (TestServer* s : servers)
        ASSERT_TRUE(network->CreateServer(s, address, 2, 0, 0));
    EXPECT_FALSE(network->CreateServer(servers[0], address, 2, 0, 0));
    TestClient* clients[3] = {new TestClient, new TestClient, new TestClient};
    for (TestClient* c : clients)
        ASSERT_TRUE(network->CreateClient(c, 0, 0));
    EXPECT_FALSE(network->CreateClient(clients[1], 0, 0));
    EXPECT_EQ(network->GetNumServers(), 2u);
    EXPECT_EQ(network->GetNumClients(), 3u);
    ASSERT_NE(clients[0]->GetNetwork(), nullptr);
    EXPECT_EQ(clients[0]->GetNetwork()->GetNumClients(), 3u); // the network that made it
    EXPECT_NE(clients[0]->GetENetHost(), nullptr);

    TestClient stranger;
    EXPECT_FALSE(network->DestroyClient(&stranger));
    ASSERT_TRUE(network->DestroyClient(clients[2]));
    EXPECT_EQ(network->GetNumClients(), 2u);
    network->Release(); // the rest go with the module
}
