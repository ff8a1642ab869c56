#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "net_fixture.h"

using namespace qlr;

namespace {

// A server on 127.0.0.1 (a port of the system's choosing) and two clients
// (or as many as a derived fixture asks), each with its own ENet host and
// its own module that makes its copies.
class NetLoopbackTest : public ::testing::Test {
protected:
    explicit NetLoopbackTest(int count = 2) : clientCount(count) {}

    void SetUp() override
    {
        server = OpenLoopbackServer(serverNetwork);
        ASSERT_NE(server, nullptr);
        ENetAddress address = server->GetENetHost()->address; // where ENet bound it
        ASSERT_NE(address.port, 0);
        for (int i = 0; i < clientCount; ++i) {
            clientNetworks.emplace_back();
            ASSERT_TRUE(clientNetworks[i].Initialize());
            clients.push_back(new TestClient);
            ASSERT_TRUE(clientNetworks[i].CreateClient(clients[i], 0, 0));
        }
        for (const char* name : {"Ping", "Poke"}) {
            server->RegisterProcedure(name);
            for (TestClient* c : clients)
                c->RegisterProcedure(name);
        }
        for (TestClient* c : clients)
            ASSERT_TRUE(Connect(c, address));
        ASSERT_TRUE(PumpUntil([this] { PumpAll(); },
                              [this] { return server->GetConnectedNum() == static_cast<uint>(clientCount); }));
    }

    // Connect services only the client: the server is serviced on a helper
    // thread meanwhile, until the client is through or the deadline passes.
    bool Connect(TestClient* client, const ENetAddress& address)
    {
        std::atomic<bool> done{false};
        std::thread serverThread([this, &done] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!done && std::chrono::steady_clock::now() < deadline)
                server->Update(1, 0, false);
        });
        const bool connected = client->Connect(address, 2, 5000);
        done = true;
        serverThread.join();
        return connected;
    }

    void PumpAll(uint flags = NETUPDATE_OBJECTS | NETUPDATE_CALLS)
    {
        server->Update(0, flags, true);
        for (TestClient* c : clients)
            c->Update(1, 0, true);
    }

    TestObject* Copy(int client, unsigned short id)
    {
        return static_cast<TestObject*>(clients[client]->GetNetObject(id));
    }

    void SetUpObjects()
    {
        for (int i = 0; i < 10; ++i) {
            objects.push_back(std::make_unique<TestObject>());
            objects.back()->value = 100 + i;
            ASSERT_EQ(server->CreateNetObject(objects.back().get(), kTestObjectClass), i);
        }
        ASSERT_TRUE(PumpUntil([this] { PumpAll(); },
                              [this] {
                                  return clients[0]->GetStats().objectsCreated == 10 &&
                                         clients[1]->GetStats().objectsCreated == 10;
                              }));
    }

    // The peer index of a client on the server.
    uint PeerOf(const TestClient* client) const
    {
        for (uint i = 0; i < server->GetClientsNum(); ++i) {
            if (server->GetClientState(i) == ENET_PEER_STATE_CONNECTED &&
                server->GetENetHost()->peers[i].connectID == client->GetServerPeer()->connectID)
                return i;
        }
        return 0xFFFFFFFFu;
    }

    const int clientCount;
    TestNetwork serverNetwork;
    std::deque<TestNetwork> clientNetworks;
    TestServer* server = nullptr;
    std::vector<TestClient*> clients;
    std::vector<std::unique_ptr<TestObject>> objects;
};

class NetLoopbackThreePeersTest : public NetLoopbackTest {
protected:
    NetLoopbackThreePeersTest() : NetLoopbackTest(3) {}
};

} // namespace

TEST_F(NetLoopbackTest, ClientsMirrorTheServersObjects)
{
    SetUpObjects();
    for (int c = 0; c < 2; ++c) {
        for (unsigned short id = 0; id < 10; ++id) {
            ASSERT_NE(Copy(c, id), nullptr);
            EXPECT_EQ(Copy(c, id)->value, 100 + id);
            EXPECT_EQ(Copy(c, id)->creates, 1);
        }
        EXPECT_EQ(clients[c]->GetNetObject(10), nullptr);
        EXPECT_EQ(clients[c]->GetStats().reliablePacketsReceived, 1u);
        EXPECT_EQ(clientNetworks[c].made.size(), 10u);
    }
    EXPECT_EQ(server->GetStats().reliablePacketsSent, 1u);

    // A state change goes out only once 40 ms have passed on the clock.
    objects[3]->value = 7;
    objects[3]->position = Vector3(1.0f, 2.0f, 3.0f);
    server->UpdateNetObject(3, objects[3].get(), 0);
    const uint sentBefore = server->GetStats().updatesSent;
    server->StepClock(30);
    PumpAll();
    EXPECT_EQ(server->GetStats().updatesSent, sentBefore);
    server->StepClock(11);
    server->Update(0, NETUPDATE_OBJECTS, true);
    // The ten creation updates were still queued: they go with it.
    EXPECT_EQ(server->GetStats().updatesSent, sentBefore + 10);
    EXPECT_EQ(server->GetUpdateQueueLength(), 0u);
    ASSERT_TRUE(PumpUntil([this] { PumpAll(); }, [this] { return Copy(0, 3)->value == 7 && Copy(1, 3)->value == 7; }));
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(Copy(c, 3)->position, Vector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(Copy(c, 3)->messages, 1);
        EXPECT_EQ(clients[c]->GetStats().updatesReceived, 10u);
        EXPECT_GE(clients[c]->GetStats().unreliablePacketsReceived, 1u);
    }

    // A destruction reaches both clients.
    ASSERT_TRUE(server->DestroyNetObject(5, objects[5].get()));
    ASSERT_TRUE(PumpUntil([this] { PumpAll(); },
                          [this] { return !clients[0]->GetNetObject(5) && !clients[1]->GetNetObject(5); }));
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(clientNetworks[c].made[5]->destroys, 1);
        EXPECT_EQ(clients[c]->GetStats().objectsDestroyed, 1u);
    }
}

// Frame packets are lost; the reliable send of every update brings the
// peers of its mask the current state, and a call made after it finds that
// state there when it arrives.
TEST_F(NetLoopbackTest, EveryUpdateSentReliablyMakesUpForLostFramePackets)
{
    SetUpObjects();
    server->loseUnreliable = true;
    for (int i = 0; i < 10; ++i) {
        objects[i]->value = 200 + i;
        server->UpdateNetObject(static_cast<unsigned short>(i), objects[i].get(), 0);
    }
    server->StepClock(41);
    PumpAll();
    EXPECT_EQ(server->GetUpdateQueueLength(), 0u);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(Copy(c, 4)->value, 104);

    // Only client 0 is named.
    server->SendAllUpdates(uint64(1) << PeerOf(clients[0]));
    server->RPCall("Ping", uint64(1) << PeerOf(clients[0]))->WriteInt32(5);
    server->SendRPC();
    std::vector<int> seen;
    ASSERT_TRUE(PumpUntil(
        [this, &seen] {
            PumpAll();
            if (seen.empty() && !clients[0]->calls.empty())
                for (unsigned short id = 0; id < 10; ++id)
                    seen.push_back(Copy(0, id)->value);
        },
        [&seen] { return !seen.empty(); }));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(seen[i], 200 + i) << "object " << i;
    EXPECT_EQ(Copy(1, 4)->value, 104);
    EXPECT_TRUE(clients[1]->calls.empty());
}

TEST_F(NetLoopbackTest, ProcedureCallsBothWaysAndSteeringOnlyByTheOwner)
{
    SetUpObjects();
    // The server calls every client.
    server->RPCall("Ping")->WriteInt32(11);
    ASSERT_TRUE(PumpUntil([this] { PumpAll(); },
                          [this] { return clients[0]->calls.size() == 1 && clients[1]->calls.size() == 1; }));
    for (TestClient* c : clients) {
        EXPECT_EQ(c->calls[0].peer, NetHost::SERVER_PEER);
        EXPECT_EQ(c->calls[0].procedure, 0u);
        EXPECT_EQ(c->calls[0].argument, 11);
    }
    EXPECT_EQ(server->GetStats().callsSent, 1u);

    // Object 2 is steered by client 0's peer alone.
    ENetPeer* peer0 = nullptr;
    for (uint i = 0; i < server->GetClientsNum(); ++i) {
        if (server->GetClientState(i) == ENET_PEER_STATE_CONNECTED &&
            server->GetENetHost()->peers[i].connectID == clients[0]->GetServerPeer()->connectID)
            peer0 = &server->GetENetHost()->peers[i];
    }
    ASSERT_NE(peer0, nullptr);
    const uint owner = static_cast<uint>(peer0 - server->GetENetHost()->peers);
    objects[2]->owner = owner;

    clients[1]->RPCall(2, "Poke")->WriteInt32(21); // refused: not the owner
    clients[1]->steerId = 2;
    clients[1]->steerValue = 666;
    clients[0]->RPCall(2, "Poke")->WriteInt32(22);
    clients[0]->RPCall("Ping")->WriteInt32(23);
    ASSERT_TRUE(PumpUntil([this] { PumpAll(); },
                          [this] { return server->calls.size() == 1 && server->GetStats().callsReceived == 3; }));
    ASSERT_EQ(objects[2]->calls.size(), 1u);
    EXPECT_EQ(objects[2]->calls[0], std::make_pair(owner, 22));
    EXPECT_EQ(server->calls[0].peer, owner);
    EXPECT_EQ(server->calls[0].argument, 23);
    // A client's sending leaves its sent counters alone.
    EXPECT_TRUE(clients[0]->IsConnected());
    EXPECT_EQ(clients[0]->GetStats().reliablePacketsSent, 0u);
    EXPECT_EQ(clients[0]->GetStats().callsSent, 2u);
    EXPECT_GE(server->GetStats().reliablePacketsReceived, 2u);

    // The owner's update message is taken; the other client's is not.
    clients[0]->steerId = 2;
    clients[0]->steerValue = 5;
    ASSERT_TRUE(PumpUntil([this] { PumpAll(); }, [this] { return objects[2]->messages > 0; }));
    EXPECT_EQ(objects[2]->value, 5);
    EXPECT_EQ(objects[2]->messages, 1);
}

TEST_F(NetLoopbackThreePeersTest, CallsGoToThePeersTheirMaskNames)
{
    const uint64 one = uint64(1) << PeerOf(clients[1]);
    const uint64 others = (uint64(1) << PeerOf(clients[0])) | (uint64(1) << PeerOf(clients[2]));
    ASSERT_NE(one, others);
    // Calls of three masks within one update, then one for every peer: each
    // peer gets its own calls, in the order they were made.
    server->RPCall("Ping", one)->WriteInt32(1);
    server->RPCall("Poke", others)->WriteInt32(2);
    server->RPCall("Ping", one)->WriteInt32(3);
    server->RPCall("Ping", others)->WriteInt32(4);
    server->RPCall("Ping")->WriteInt32(5);
    ASSERT_TRUE(PumpUntil([this] { PumpAll(); },
                          [this] {
                              for (TestClient* c : clients)
                                  if (c->calls.empty() || c->calls.back().argument != 5)
                                      return false;
                              return true;
                          }));
    const auto arguments = [](const TestClient* c) {
        std::vector<int> got;
        for (const ReceivedCall& call : c->calls)
            got.push_back(call.argument);
        return got;
    };
    EXPECT_EQ(arguments(clients[0]), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(arguments(clients[1]), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(arguments(clients[2]), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(clients[0]->calls[0].procedure, 1u);
    EXPECT_EQ(server->GetStats().callsSent, 5u);
}

TEST_F(NetLoopbackTest, DroppedPacketsAndDisconnection)
{
    SetUpObjects();
    // With 0x100 the server services ENet but reads nothing: the call is
    // delivered (the client sees it acknowledged) and never handled.
    clients[0]->RPCall("Ping")->WriteInt32(31);
    clients[0]->Update(0, 0, true);
    ENetPeer* toServer = clients[0]->GetServerPeer();
    ASSERT_TRUE(PumpUntil([this] { PumpAll(NETUPDATE_DROP_RECEIVED); },
                          [toServer] {
                              return enet_list_empty(&toServer->sentReliableCommands) &&
                                     enet_list_empty(&toServer->outgoingCommands);
                          }));
    const uint updates = server->GetStats().updates;
    PumpAll();
    EXPECT_TRUE(server->calls.empty());
    EXPECT_EQ(server->GetStats().callsReceived, 0u);
    EXPECT_EQ(server->GetStats().reliablePacketsReceived, 0u);
    EXPECT_EQ(server->GetStats().updates, updates + 1);

    // Queued updates are forgotten when the last client leaves; the clients
    // forget their copies without touching them.
    for (auto& object : objects)
        server->UpdateNetObject(server->GetNetObjectID(object.get()), object.get(), 1);
    EXPECT_EQ(server->GetUpdateQueueLength(), 10u);
    // The server lets client 1 go; client 0 leaves by itself.
    for (uint i = 0; i < server->GetClientsNum(); ++i) {
        if (server->GetClientState(i) == ENET_PEER_STATE_CONNECTED &&
            server->GetENetHost()->peers[i].connectID == clients[1]->GetServerPeer()->connectID)
            server->DisconnectClient(i);
    }
    clients[0]->Disconnect();
    ASSERT_TRUE(PumpUntil([this] { PumpAll(0); },
                          [this] {
                              return server->GetConnectedNum() == 0 && !clients[0]->GetServerPeer() &&
                                     !clients[1]->GetServerPeer();
                          }));
    EXPECT_EQ(server->GetUpdateQueueLength(), 0u);
    EXPECT_FALSE(clients[0]->IsConnected());
    EXPECT_EQ(clients[0]->Send(0, nullptr), -1);
    EXPECT_EQ(clients[0]->GetNetObject(0), nullptr);
    EXPECT_EQ(clients[1]->GetNetObject(9), nullptr);
    EXPECT_EQ(clientNetworks[0].made[0]->destroys, 0);
    // Queued again after the queue was emptied, an object goes back in.
    server->UpdateNetObject(0, objects[0].get(), 0);
    EXPECT_EQ(server->GetUpdateQueueLength(), 1u);
}
