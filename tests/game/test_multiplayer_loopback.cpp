// A server and a client of the game in one process over the loopback
// interface: the whole join, a console message each way, the server's
// goodbye and a client that leaves; the host information the join shows,
// the overlay's widgets, and the server's own calls; each side waiting out
// the other's long frame.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Multiplayer/NetNatives.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "multiplayer_fixture.h"
#include "support/log_capture.h"
#include "support/recording_ui.h"
#include "support/registered_instances.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "world/qlr_baseworld.h"

// In a namespace of its own, so that the protocol's names stay out of the
// test sources built with this one.
namespace multiplayer_loopback_test {
using namespace gameprotocol;

using mp_test::CountMessages;
using mp_test::HasMessage;

namespace {

// The host information as the UI manager is asked for it.
class NetInfoUI : public RecordingUIManager {
public:
    void ShowNetInfo(const char* hostType, const char* playerName) override
    {
        shown.push_back(std::string(hostType) + " " + playerName);
        visible = true;
    }
    void HideNetInfo() override { visible = false; }
    std::vector<std::string> shown;
    bool visible = false;
};

std::string Text(const qlr::TextWidget* widget)
{
    std::string text;
    for (char16_t c : std::u16string(reinterpret_cast<const char16_t*>(widget->GetText().cstr()),
                                     widget->GetText().Length()))
        text += static_cast<char>(c);
    return text;
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        widgets.reset(qlr::CreateWidgetManager(nullptr, 1280, 720));
        SetUIManager(&ui);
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
        SetUIManager(nullptr);
        widgets.reset();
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

    // One side runs a long frame and answers nothing: the other is serviced
    // alone, with ENet's clock a second further on at each pass.
    void Silence(bool serverSilent, int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            enet_time_set(enet_time_get() + 1000);
            if (serverSilent)
                client->Service(0);
            else
                game.UpdateNetwork(0);
        }
    }

    void WaitOutALongFrame(bool serverSilent);

    std::unique_ptr<qlr::WidgetManager> widgets;
    NetInfoUI ui;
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

TEST_F(Loopback, TheJoinShowsTheHostInformationAndTheOverlayFollowsThePackets)
{
    game.SetControlledPlayer(1);
    ASSERT_TRUE(Joined());
    // Shown once as the synchronisation began (the client's own begin finds
    // it running), hidden as it ended.
    EXPECT_EQ(ui.shown, std::vector<std::string>{"SERVER Host"});
    EXPECT_FALSE(ui.visible);

    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); }, [this] { return server->GetSlot(0).packets.GetLast() >= 2; }));
    const NetOverlay& overlay = network.GetOverlay();
    const qlr::TextWidget* status = overlay.GetWidget(0);
    const qlr::TextWidget* packet = overlay.GetWidget(1);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(packet, nullptr);
    EXPECT_NE(status->GetSerial(), packet->GetSerial());
    EXPECT_EQ(Text(status), "SERVER ONLINE");
    EXPECT_EQ(Text(packet), network.GetPacketText());
    EXPECT_EQ(network.GetPacketText().rfind("Packet ", 0), 0u);
    EXPECT_TRUE(status->IsVisible());
    // The widgets go with their manager; the overlay then makes no more.
    widgets.reset();
    EXPECT_EQ(overlay.GetWidget(0), nullptr);
    network.SetStatusText("SERVER OFFLINE");
    EXPECT_EQ(overlay.GetWidget(0), nullptr);
    EXPECT_EQ(network.GetStatusText(), "SERVER OFFLINE");
}

TEST_F(Loopback, TheServersUnitActionsAndClockReachTheClient)
{
    ASSERT_TRUE(Joined());
    // A deselection of player 2 without a unit, and the match clock.
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::InteractiveEntity selected(nullptr, nullptr);
    const RegisteredInstances live{&selected};
    game.GetPlayer(2)->SetCurrentObject(&selected, true);
    ASSERT_NE(game.GetPlayer(2)->GetCurrentUnit(), nullptr);
    ASSERT_NE(game.SendUnitAction(EUNITACTION_DESELECT, nullptr, 2), nullptr);
    ASSERT_TRUE(game.SendMatchClock(75.0f));
    // The client's own sender needs a client's session.
    EXPECT_EQ(game.SendUnitSwitchRPC(EUNITACTION_DESELECT, nullptr, 2), nullptr);
    auto received = [this](unsigned id) {
        return std::count_if(client->calls.begin(), client->calls.end(), [id](auto& c) { return c.first == id; });
    };
    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); }, [&] {
        return received(EGAMERPC_UNIT_ACTION) == 1 && received(EGAMERPC_MATCH_CLOCK) == 1;
    }));
    EXPECT_EQ(game.GetPlayer(2)->GetCurrentUnit(), nullptr);
    // Both hosts share this process's session, a server's: the clock
    // counts as received.
    EXPECT_TRUE(network.m_clockReceived);
}

// A frame longer than ENet's own 5 s of silence (the client's world load,
// a server's frame on a busy machine) loses no connection, and the join
// goes on; a client that stays silent is let go in the end.
void Loopback::WaitOutALongFrame(bool serverSilent)
{
    client->worldLoaded = false;
    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); }, [this] { return client->GetClientIndex() == 0; }));
    Silence(serverSilent, 25);
    client->worldLoaded = true;
    ASSERT_TRUE(Joined());
    EXPECT_TRUE(server->IsClientReady(0));
    EXPECT_FALSE(client->WasLost());

    LogCapture log;
    for (int waited = 0; server->GetUsedSlots() != 0 && waited < 300; ++waited)
        Silence(false, 1);
    EXPECT_TRUE(HasMessage(log, "Client 'Alice' disconnected."));
    EXPECT_EQ(server->GetUsedSlots(), 0);
}

TEST_F(Loopback, TheServerWaitsOutTheClientsWorldLoad)
{
    WaitOutALongFrame(false);
}

TEST_F(Loopback, TheClientWaitsOutTheServersLongFrame)
{
    WaitOutALongFrame(true);
}

// A client that ends its host is seen to leave at once, not after its
// silence runs out.
TEST_F(Loopback, AClientThatEndsItsHostIsSeenToLeave)
{
    LogCapture log;
    ASSERT_TRUE(Joined());
    network.StopHost(client);
    client = nullptr;
    ASSERT_TRUE(mp_test::PumpUntil([this] { Pump(); }, [this] { return server->GetUsedSlots() == 0; }));
    EXPECT_TRUE(HasMessage(log, "Client 'Alice' disconnected."));
}

} // namespace multiplayer_loopback_test
