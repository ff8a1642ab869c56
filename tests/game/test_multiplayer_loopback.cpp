// A server and a client of the game in one process over the loopback
// interface: the whole join, a console message each way, the server's
// goodbye and a client that leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ZeveDed/Multiplayer/NetNatives.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "multiplayer_fixture.h"
#include "support/log_capture.h"

using namespace gameprotocol;

using mp_test::CountMessages;
using mp_test::HasMessage;

namespace {


class Loopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGame(&game);
        for (const char* name : {"Neutral", "Host", "Seat"})
            game.AddPlayer(name, 0u, 0u, 0u);
        SetGameNetwork(&network);
        // A port of the system's choosing, so that runs never collide.
        framework.m_networkPort = 0;
        framework.m_playerName = "Host";
        ASSERT_TRUE(game.StartServer());
        server = network.server;
        ASSERT_NE(server, nullptr);
        ASSERT_NE(server->GetPort(), 0);
        client = new mp_test::TestClient("Alice");
        // Once made, the module owns the client.
        ASSERT_TRUE(client->Create(&network, server->GetPort()));
        client->worldLoaded = true;
    }
    void TearDown() override
    {
        if (client)
            network.EndHost(static_cast<CVHNetClient*>(client));
        client = nullptr;
        game.StopNetwork();
        SetGameNetwork(nullptr);
        SetGame(nullptr);
    }
    void Pump()
    {
        game.UpdateNetwork(0);
        if (client)
            client->Service(1);
    }
    bool Joined()
    {
        return mp_test::PumpUntil([this] { Pump(); },
                                  [this] { return client->HasSentSynced() && !network.IsSynchronising() &&
                                                  client->SyncValues() == std::vector<int>{255, 0}; });
    }

    CGame game;
    Framework framework{nullptr};
    mp_test::TestNetwork network;
    mp_test::TestServer* server = nullptr;
    mp_test::TestClient* client = nullptr;
};

} // namespace

TEST_F(Loopback, ClientJoinsSynchronisesAndIsSentAway)
{
    LogCapture log;
    ASSERT_TRUE(Joined());
    EXPECT_TRUE(HasMessage(log, "Connected to server"));
    EXPECT_TRUE(HasMessage(log, "New client 'Alice' connected."));
    EXPECT_TRUE(HasMessage(log, "Connected as client 0. Loading world 'worlds/Arena.ent'"));
    EXPECT_TRUE(HasMessage(log, "Client 0 - 'Alice' is ready"));
    EXPECT_TRUE(HasMessage(log, "CLIENT 0 READY... NEGOTIATING"));
    EXPECT_TRUE(HasMessage(log, "SELECT CONTROLLED PLAYER 1"));
    EXPECT_TRUE(HasMessage(log, "NOTIFYING CLIENTS: SYNC BEGINS"));
    EXPECT_TRUE(HasMessage(log, "NOTIFYING CLIENTS: SYNC ENDS"));
    EXPECT_EQ(client->GetClientIndex(), 0);
    EXPECT_TRUE(server->IsClientReady(0));
    EXPECT_EQ(game.GetNetPlayerNumber(), 1);

    // Once synchronised the server's frames carry the time, and the client
    // numbers its packets.
    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); }, [this] { return server->GetSlot(0).packets.GetLast() >= 2; }));

    // A console message each way.
    netnatives::NetMessage("Alice", "hello there");
    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); },
                                   [&] { return HasMessage(log, "Message from server 'hello there'"); }));
    qlr::PacketSerializeOutputAdapter* writer = client->RPCall(MessageProcedure, qlr::NetHost::ALL_PEERS);
    ASSERT_NE(writer, nullptr);
    writer->WriteString(qlr::CStr("Host"));
    writer->WriteString(qlr::CStr("hi host"));
    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); },
                                   [&] { return HasMessage(log, "Message from client 'Alice' 'hi host'"); }));
    // A name without a ready client reaches nobody.
    netnatives::NetMessage("Nobody", "lost");

    // The server ends: every client hears the goodbye.
    game.StopNetwork();
    server = nullptr;
    ASSERT_TRUE(mp_test::PumpUntil([this] { client->Service(1); }, [this] { return !client->IsConnected(); }));
    EXPECT_TRUE(HasMessage(log, "Server closed connection. Reason 'Goodbye!'"));
    EXPECT_FALSE(HasMessage(log, "Message from server 'lost'"));
}

TEST_F(Loopback, ClientThatLeavesFreesItsSlot)
{
    LogCapture log;
    ASSERT_TRUE(Joined());
    client->Disconnect();
    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); }, [this] { return server->GetUsedSlots() == 0; }));
    EXPECT_TRUE(HasMessage(log, "Disconnecting from server."));
    EXPECT_TRUE(HasMessage(log, "Client 'Alice' disconnected."));
    EXPECT_EQ(server->FindClientByName("Alice"), -1);
}
