// The multiplayer protocol message by message: the bytes each host writes,
// what each host does with what it receives, and the state both keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/IslandBuildingGame.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Records/UnitRecordSession.h"
#include "ZeveDed/Multiplayer/GameProtocol.h"
#include "ZeveDed/Multiplayer/NetNatives.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_callqueue.h"
#include "multiplayer_fixture.h"
#include "standins/GameStandIns.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/registered_instances.h"
#include "support/shipped_carrier_rows.h"
#include "world/plain_world.h"

// In a namespace of its own, so that the protocol's names stay out of the
// test sources built with this one.
namespace multiplayer_protocol_test {
using namespace gameprotocol;
using mp_test::Bytes;
using mp_test::ReadFrom;
using Byteset = std::vector<unsigned char>;

using mp_test::CountMessages;
using mp_test::HasMessage;

namespace {


// A tagged string: tag 9, the length as a UInt16 entry, the characters.
Byteset Str(const std::string& text)
{
    Byteset bytes = {9, 5, static_cast<unsigned char>(text.size() & 0xFF), static_cast<unsigned char>(text.size() >> 8)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}
Byteset Cat(std::initializer_list<Byteset> parts)
{
    Byteset all;
    for (const Byteset& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A session of three players as a game object the hosts reach.
class ProtocolTest : public mp_test::ThreePlayerSessionTest {
protected:
    // A hello from the slot, with the name.
    bool Hello(mp_test::TestServer& server, unsigned index, const std::string& name)
    {
        const Byteset body = Bytes([&](auto& w) { w.WriteString(qlr::CStr(name.c_str())); });
        return ReadFrom(body, [&](auto& r) { return server.OnGameMessage(index, EGAMEMSG_HELLO, r); });
    }
    bool Message(mp_test::TestServer& server, unsigned index, unsigned char type, const Byteset& body = {})
    {
        return ReadFrom(body, [&](auto& r) { return server.OnGameMessage(index, type, r); });
    }
    bool Call(mp_test::TestServer& server, unsigned index, unsigned id, const Byteset& body = {})
    {
        return ReadFrom(body, [&](auto& r) { return server.OnRPC(index, id, &r); });
    }

};

} // namespace

TEST_F(ProtocolTest, ServerMessagesHaveTheirExactBytes)
{
    mp_test::TestServer server("Host");
    ASSERT_TRUE(Hello(server, 2, "Alice"));
    const auto welcomes = server.OfType(EGAMEMSG_WELCOME);
    ASSERT_EQ(welcomes.size(), 1u);
    EXPECT_EQ(welcomes[0].mask, 1u << 2) << "the welcome goes to that client alone";
    EXPECT_EQ(welcomes[0].bytes, Cat({{3, 33, 5, 1, 0, 5, 2, 0, 3, 3},
                                      Str("Neutral"),
                                      Str("Me"),
                                      Str("Enemy"),
                                      Str("worlds/Arena.ent")}));
    EXPECT_EQ(server.GetSlot(2).state, CVHNetServer::SlotWelcomed);

    // Ready: the player choice goes to that client alone, as a batch of one.
    ASSERT_TRUE(Message(server, 2, EGAMEMSG_READY));
    ASSERT_EQ(server.sent.size(), 2u);
    EXPECT_EQ(server.sent[1].mask, 1u << 2);
    EXPECT_EQ(server.sent[1].bytes, (Byteset{3, 4, 5, 1, 0, 3, EGAMERPC_SELECT_PLAYER, 2, 2}));
    EXPECT_TRUE(server.IsClientReady(2));

    // The world time rides in the frame packet.
    ASSERT_TRUE(server.BeginPacket(64, 0, qlr::NetHost::ALL_PEERS));
    server.OnUnreliableFramePacket();
    server.EndPacket();
    float time = 1500.0f;
    Byteset timeBytes = {3, 39, 8, 0, 0, 0, 0};
    std::memcpy(&timeBytes[3], &time, 4);
    EXPECT_EQ(server.sent.back().bytes, timeBytes);

    server.Shutdown();
    const auto goodbyes = server.OfType(EGAMEMSG_GOODBYE);
    ASSERT_EQ(goodbyes.size(), 1u);
    EXPECT_EQ(goodbyes[0].bytes, Cat({{3, 35}, Str("Goodbye!")}));
}

TEST_F(ProtocolTest, ClientMessagesHaveTheirExactBytes)
{
    mp_test::TestClient client("Alice");
    LogCapture log;
    client.OnConnect(ENetEvent{});
    EXPECT_TRUE(HasMessage(log, "Connected to server"));
    ASSERT_EQ(client.sent.size(), 1u);
    EXPECT_EQ(client.sent[0].bytes, Cat({{3, 32}, Str("Alice")}));

    const Byteset welcome = Cat({{5, 1, 0, 5, 4, 0, 3, 2}, Str("Neutral"), Str("Hosting"), Str("worlds/Arena.ent")});
    ASSERT_TRUE(ReadFrom(welcome, [&](auto& r) { return client.OnGameMessage(EGAMEMSG_WELCOME, r); }));
    EXPECT_EQ(client.GetConnectionState(), CVHNetClient::Accepted);
    EXPECT_EQ(client.GetClientIndex(), 4);
    EXPECT_EQ(client.GetWorldName(), "worlds/Arena.ent");
    EXPECT_TRUE(HasMessage(log, "Connected as client 4. Loading world 'worlds/Arena.ent'"));
    EXPECT_EQ(game.GetPlayer(1)->GetName(), "Hosting") << "the names land in the players there are";
    EXPECT_EQ(game.GetPlayer(2)->GetName(), "Enemy");
    EXPECT_TRUE(HasMessage(log, "CONNECTED TO: Hosting"));

    // Nothing is ready until the world has loaded.
    client.Service(0);
    EXPECT_EQ(client.sent.size(), 1u);
    client.worldLoaded = true;
    client.Service(0);
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(client.sent[1].bytes, (Byteset{3, 36}));

    // The frame packet carries the running packet number.
    ASSERT_TRUE(client.BeginPacket(64, 0, qlr::NetHost::ALL_PEERS));
    client.OnUnreliableFramePacket();
    client.EndPacket();
    EXPECT_EQ(client.sent.back().bytes, (Byteset{3, 37, 7, 1, 0, 0, 0}));
}

TEST_F(ProtocolTest, ClientRefusesAnotherProtocolVersion)
{
    mp_test::TestClient client("Alice");
    LogCapture log;
    const Byteset welcome = Cat({{5, 2, 0, 5, 0, 0, 3, 1}, Str("X"), Str("worlds/Other.ent")});
    NetTestPacket packet(welcome);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    EXPECT_FALSE(client.OnGameMessage(EGAMEMSG_WELCOME, reader));
    EXPECT_TRUE(HasMessage(log, "Bad protocol version 2. Expected 1"));
    EXPECT_EQ(reader.GetLength(), 3u) << "nothing after the version is read";
    EXPECT_EQ(client.GetConnectionState(), CVHNetClient::Accepted);
    EXPECT_EQ(client.GetWorldName(), "");
    EXPECT_EQ(game.GetPlayer(0)->GetName(), "Neutral");
}

TEST_F(ProtocolTest, ClientHandlesOnlyItsMessageTypes)
{
    mp_test::TestClient client("Alice");
    for (unsigned char type : {32, 34, 36, 37, 38, 40, 200}) {
        const Byteset body = {3, 1};
        NetTestPacket packet(body);
        qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
        EXPECT_FALSE(client.OnGameMessage(type, reader)) << int(type);
        EXPECT_EQ(reader.GetLength(), 0u) << int(type);
    }
}

TEST_F(ProtocolTest, GoodbyeDisconnectsOnce)
{
    mp_test::TestClient client("Alice");
    client.OnConnect(ENetEvent{});
    LogCapture log;
    const Byteset goodbye = Str("Goodbye!");
    ASSERT_TRUE(ReadFrom(goodbye, [&](auto& r) { return client.OnGameMessage(EGAMEMSG_GOODBYE, r); }));
    EXPECT_TRUE(HasMessage(log, "Server closed connection. Reason 'Goodbye!'"));
    EXPECT_TRUE(HasMessage(log, "Disconnecting from server."));
    EXPECT_FALSE(client.IsConnected());
    ASSERT_TRUE(ReadFrom(goodbye, [&](auto& r) { return client.OnGameMessage(EGAMEMSG_GOODBYE, r); }));
    EXPECT_EQ(CountMessages(log, "Server closed connection. Reason 'Goodbye!'"), 2);
    EXPECT_EQ(CountMessages(log, "Disconnecting from server."), 1);
}

TEST_F(ProtocolTest, ClientCallsAreHandledOrLogged)
{
    mp_test::TestClient client("Alice");
    client.OnConnect(ENetEvent{});
    LogCapture log;
    ASSERT_TRUE(ReadFrom(Str("hi"), [&](auto& r) { return client.OnRPC(0, EGAMERPC_MESSAGE, &r); }));
    EXPECT_TRUE(HasMessage(log, "Message from server 'hi'"));
    ASSERT_TRUE(ReadFrom(Byteset{}, [&](auto& r) { return client.OnRPC(0, EGAMERPC_INPUT, &r); }));
    ASSERT_TRUE(ReadFrom(Byteset{}, [&](auto& r) { return client.OnRPC(0, EGAMERPC_SPAWN, &r); }));
    EXPECT_TRUE(HasMessage(log, "Unidentified RPC Called rpc==8"));
    EXPECT_FALSE(HasMessage(log, "Unidentified RPC Called rpc==6"));
    ASSERT_TRUE(ReadFrom(Str("cheat"), [&](auto& r) { return client.OnRPC(0, EGAMERPC_KICK, &r); }));
    EXPECT_TRUE(HasMessage(log, "Kicked from server for reason 'cheat'"));
    EXPECT_FALSE(client.IsConnected());
}

TEST(ProtocolRulesTest, ClientClockFollowsTheServer)
{
    struct Case {
        double clientTime, serverTime;
        float t;
        double expectClient;
        bool first;
    };
    const Case cases[] = {
        {0.0, 0.0, 1000.0f, 900.0, true},        // first time: t - 100
        {1000.0, 2000.0, 2150.0f, 2050.0, false}, // 150 ahead: pulled to t - 100
        {1000.0, 2000.0, 2050.0f, 1000.0, false}, // 50 ahead: unchanged
    };
    for (const Case& c : cases) {
        qlr::PlainWorld world;
        world.SetClientTime(c.clientTime);
        world.SetServerTime(c.serverTime);
        EXPECT_EQ(ApplyServerTime(world, c.t), c.first);
        EXPECT_DOUBLE_EQ(world.GetClientTime(), c.expectClient) << c.t;
        EXPECT_DOUBLE_EQ(world.GetServerTime(), double(c.t));
    }
}

TEST_F(ProtocolTest, PacketNumbersLogGapsAndLateOnes)
{
    mp_test::TestServer server("Host");
    ASSERT_TRUE(Hello(server, 0, "Alice"));
    LogCapture log;
    for (unsigned n : {5u, 6u, 9u, 8u}) {
        ASSERT_TRUE(Message(server, 0, EGAMEMSG_PACKET_NUMBER, Bytes([n](auto& w) { w.WriteUInt32(n); })));
        EXPECT_EQ(network.GetPacketText(), "Packet " + std::to_string(n));
    }
    EXPECT_TRUE(HasMessage(log, "Dropped packet 0 - 5"));
    EXPECT_TRUE(HasMessage(log, "Dropped packet 6 - 9"));
    EXPECT_TRUE(HasMessage(log, "out of order packet 8"));
    EXPECT_EQ(server.GetSlot(0).packets.GetLast(), 9u);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("packet") != std::string::npos; }),
              3);
}

TEST_F(ProtocolTest, PlayersStatusGrowsTheListWithDummies)
{
    CGame client;
    client.AddPlayer("Neutral", 0u, 0u, 0u);
    const Byteset body = Bytes([](auto& w) {
        w.WriteUByte(3);
        for (int i = 0; i < 3; ++i) {
            w.WriteUByte(static_cast<unsigned char>(10 * i));
            w.WriteUByte(50);
            w.WriteUInt16(static_cast<unsigned short>(i + 1));
            w.WriteBool(i == 2);
        }
    });
    ASSERT_TRUE(ReadFrom(body, [&](auto& r) { return client.ReadPlayersStatus(r); }));
    ASSERT_EQ(client.GetPlayerCount(), 3u);
    EXPECT_EQ(client.GetPlayer(1)->GetName(), "Dummy");
    EXPECT_EQ(client.GetPlayer(2)->GetName(), "Dummy");
    EXPECT_EQ(client.GetPlayerStatus(2).first, 20);
    EXPECT_EQ(client.GetPlayerStatus(2).count, 3);
    EXPECT_TRUE(client.GetPlayerStatus(2).flag);
    EXPECT_TRUE(client.GetPlayerStatus(0).changed);
    // A cut message changes nothing.
    const Byteset cut(body.begin(), body.end() - 2);
    EXPECT_FALSE(ReadFrom(cut, [&](auto& r) { return client.ReadPlayersStatus(r); }));
    EXPECT_EQ(client.GetPlayerCount(), 3u);
}

TEST(ProtocolStringsTest, NullAndEmptyTextsDiffer)
{
    const Byteset null = Bytes([](auto& w) { w.WriteString(qlr::CStr(nullptr)); });
    const Byteset empty = Bytes([](auto& w) { w.WriteString(qlr::CStr("")); });
    EXPECT_EQ(null, (Byteset{9, 5, 0xFF, 0xFF}));
    EXPECT_EQ(empty, (Byteset{9, 5, 0, 0}));
    const Byteset flag = Bytes([](auto& w) { w.WriteBool(true); });
    EXPECT_EQ(flag, (Byteset{1, 3, 1}));
    EXPECT_TRUE(ReadFrom(null, [](auto& r) {
        qlr::String text;
        return !r.ReadString(text) && !r.HasError();
    }));
    EXPECT_TRUE(ReadFrom(empty, [](auto& r) {
        qlr::String text;
        return r.ReadString(text) && text.Length() == 0;
    }));
}

// The game's copy of a text field: whole up to its first zero byte, empty
// for the null text and for a broken field, and its own, unaffected by the
// reads after it.
TEST(ProtocolStringsTest, ReadTextCopiesUpToTheFirstZeroByte)
{
    const struct {
        const char* name;
        Byteset bytes;
        std::string text;
        bool error;
    } cases[] = {
        {"text", Str("harbour"), "harbour", false},
        {"zero byte", Cat({{9, 5, 3, 0}, {'a', 0, 'b'}}), "a", false},
        {"null", {9, 5, 0xFF, 0xFF}, "", false},
        {"cut", {9, 5, 5, 0, 'a'}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFrom(c.bytes, [&](auto& r) {
            EXPECT_EQ(ReadText(r), c.text);
            EXPECT_EQ(r.HasError(), c.error);
            return 0;
        });
    }
    const Byteset two = Cat({Str("first"), Str("second")});
    ReadFrom(two, [](auto& r) {
        const std::string first = ReadText(r);
        const std::string second = ReadText(r);
        EXPECT_EQ(first, "first");
        EXPECT_EQ(second, "second");
        return 0;
    });
}

TEST_F(ProtocolTest, SelectPlayerTakesOnlyASeatOfTheSession)
{
    struct Case {
        int seat;
        bool taken;
    };
    // Three players: seats 0 and 1 name players 1 and 2; seat 2 would be
    // player 3, which does not exist; negative and large seats never.
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}, {-128, false}, {16, false}, {127, false}};
    for (const Case& c : cases) {
        CGame client;
        for (const char* name : {"Neutral", "A", "B"})
            client.AddPlayer(name, 0u, 0u, 0u);
        LogCapture log;
        const Byteset body = Bytes([&](auto& w) { w.WriteByte(static_cast<char>(c.seat)); });
        EXPECT_EQ(ReadFrom(body, [&](auto& r) { return client.OnSelectPlayer(r); }), c.taken) << c.seat;
        EXPECT_EQ(client.GetNetPlayerNumber(), c.taken ? c.seat + 1 : 0) << c.seat;
        if (c.taken) {
            ASSERT_NE(client.GetControlledPlayer(), nullptr) << c.seat;
            EXPECT_EQ(identity::SerialOf(client.GetControlledPlayer()),
                      identity::SerialOf(client.GetPlayer(unsigned(c.seat + 1))));
            EXPECT_TRUE(HasMessage(log, "SELECT CONTROLLED PLAYER " + std::to_string(c.seat + 1)));
            // A second choice changes nothing.
            const Byteset again = Bytes([](auto& w) { w.WriteByte(0); });
            EXPECT_FALSE(ReadFrom(again, [&](auto& r) { return client.OnSelectPlayer(r); }));
            EXPECT_TRUE(HasMessage(log, "TRYING TO SELECT NEW NETWORK PLAYER 1 !!!"));
            EXPECT_EQ(client.GetNetPlayerNumber(), c.seat + 1);
        }
    }
}

TEST_F(ProtocolTest, ServerTakesEachClientInOnce)
{
    mp_test::TestServer server("Host");
    LogCapture log;
    ASSERT_TRUE(Hello(server, 1, "Alice"));
    ASSERT_TRUE(Hello(server, 1, "Alice"));
    EXPECT_EQ(server.OfType(EGAMEMSG_WELCOME).size(), 1u);
    EXPECT_EQ(server.GetUsedSlots(), 1);
    EXPECT_EQ(CountMessages(log, "New client 'Alice' connected."), 2);
    EXPECT_EQ(network.GetJoining(1), 1);
    EXPECT_TRUE(network.IsSynchronising());

    // Names: 1 to 32 printable characters, unique in the session.
    for (const std::string& name : {std::string(""), std::string(33, 'x'), std::string("tab\there"),
                                    std::string("Alice"), std::string("Host")}) {
        ASSERT_TRUE(Hello(server, 5, name));
        EXPECT_EQ(server.GetSlot(5).state, CVHNetServer::SlotFree) << name;
    }
    EXPECT_EQ(server.GetUsedSlots(), 1);

    // A message from a free slot is refused.
    EXPECT_FALSE(Message(server, 3, EGAMEMSG_READY));
    EXPECT_TRUE(HasMessage(log, "packet from disconnect client 3"));
    // Types a server does not handle.
    for (unsigned char type : {33, 35, 39, 40})
        EXPECT_FALSE(Message(server, 1, type)) << int(type);
    EXPECT_TRUE(Message(server, 1, EGAMEMSG_IDLE));
}

TEST_F(ProtocolTest, HelloBeforeAWorldOnlyStartsTheSynchronisation)
{
    mp_test::TestServer server("Host");
    server.hasWorld = false;
    LogCapture log;
    ASSERT_TRUE(Hello(server, 0, "Alice"));
    EXPECT_TRUE(HasMessage(log, "New client 'Alice' connected, but server is not ready yet. Try it again"));
    EXPECT_TRUE(server.sent.empty());
    EXPECT_EQ(server.GetSlot(0).state, CVHNetServer::SlotFree);
    EXPECT_TRUE(network.IsSynchronising());
    EXPECT_EQ(network.GetJoining(0), 0) << "nobody is joining";
}

TEST_F(ProtocolTest, WelcomeThatDoesNotFitItsPacketIsNotSent)
{
    mp_test::TestServer server("Host");
    server.world = "worlds/" + std::string(600, 'w') + ".ent";
    LogCapture log;
    ASSERT_TRUE(Hello(server, 0, "Alice"));
    EXPECT_TRUE(server.OfType(EGAMEMSG_WELCOME).empty());
    EXPECT_EQ(server.GetSlot(0).state, CVHNetServer::SlotHello);
    EXPECT_TRUE(HasMessage(log, "Welcome to client 0 does not fit its packet"));
}

TEST_F(ProtocolTest, ServerTakesCallsOnlyFromReadyClients)
{
    mp_test::TestServer server("Host");
    ASSERT_TRUE(Hello(server, 0, "Alice"));
    LogCapture log;
    // Welcomed but not ready: the call is dropped and the rest of its batch
    // is not read; the third such call ends the client.
    EXPECT_FALSE(Call(server, 0, EGAMERPC_MESSAGE, Cat({Str("Host"), Str("early")})));
    EXPECT_FALSE(HasMessage(log, "Message from client 'Alice' 'early'"));
    EXPECT_FALSE(Call(server, 0, EGAMERPC_SYNC, Bytes([](auto& w) { w.WriteUByte(0); })));
    EXPECT_EQ(network.GetJoining(0), 1);
    EXPECT_FALSE(Call(server, 0, EGAMERPC_SYNC, Bytes([](auto& w) { w.WriteUByte(0); })));
    EXPECT_EQ(server.GetSlot(0).state, CVHNetServer::SlotFree);
    EXPECT_EQ(network.GetJoining(0), 0);

    ASSERT_TRUE(Hello(server, 1, "Bob"));
    ASSERT_TRUE(Message(server, 1, EGAMEMSG_READY));
    for (unsigned id : {5u, 9u, 10u}) {
        EXPECT_TRUE(Call(server, 1, id));
        EXPECT_TRUE(HasMessage(log, "Unidentified RPC Called rpc==" + std::to_string(id)));
    }
    EXPECT_TRUE(Call(server, 1, EGAMERPC_MESSAGE, Cat({Str("Host"), Str("hello")})));
    EXPECT_TRUE(HasMessage(log, "Message from client 'Bob' 'hello'"));
    EXPECT_TRUE(Call(server, 1, EGAMERPC_MESSAGE, Cat({Str("Carol"), Str("psst")})));
    EXPECT_TRUE(HasMessage(log, "Message from client 'Bob' to 'Carol' 'psst'"));
    EXPECT_TRUE(Call(server, 1, EGAMERPC_KICK, Cat({Str("Carol"), Str("rude")})));
    EXPECT_TRUE(HasMessage(log, "Kicked 'Carol' from client 'Bob' from reason 'rude'"));
    // A peer's texts reach the log as one line of bounded length.
    EXPECT_TRUE(Call(server, 1, EGAMERPC_MESSAGE, Cat({Str("Host"), Str("a\nFAKE LINE\t" + std::string(300, 'x'))})));
    EXPECT_TRUE(HasMessage(log, "Message from client 'Bob' 'a?FAKE LINE?" + std::string(128 - 12, 'x') + "'"));
    EXPECT_TRUE(Call(server, 1, EGAMERPC_KICK, Cat({Str("Ca\rrol"), Str("\x1b[31mred")})));
    EXPECT_TRUE(HasMessage(log, "Kicked 'Ca?rol' from client 'Bob' from reason '?[31mred'"));
    EXPECT_EQ(server.FindClientByName("Bob"), 1);
    EXPECT_EQ(server.FindClientByName("Alice"), -1);

    // The synchronised answer counts once per join and ends the
    // synchronisation when nobody is joining any more.
    ASSERT_TRUE(network.IsSynchronising());
    EXPECT_TRUE(Call(server, 1, EGAMERPC_SYNC, Bytes([](auto& w) { w.WriteUByte(0); })));
    EXPECT_EQ(network.GetJoining(1), 0);
    EXPECT_FALSE(network.IsSynchronising());
    EXPECT_EQ(CountMessages(log, " >> -- 1"), 1);
    EXPECT_TRUE(Call(server, 1, EGAMERPC_SYNC, Bytes([](auto& w) { w.WriteUByte(0); })));
    EXPECT_EQ(CountMessages(log, " >> -- 1"), 1);

    // The match clock's value is read on the server too, so the call after
    // it in a batch reads from its own start.
    const Byteset clock = Bytes([](auto& w) { w.WriteFloat(12.0f); });
    NetTestPacket packet(clock);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    game.SetNetMode(2);
    EXPECT_TRUE(server.OnRPC(1, EGAMERPC_MATCH_CLOCK, &reader));
    EXPECT_TRUE(reader.IsOnEnd());
    EXPECT_TRUE(network.m_clockReceived);
    game.SetNetMode(0);
}

TEST_F(ProtocolTest, ShutdownSaysGoodbyeToEveryClient)
{
    mp_test::TestServer server("Host");
    ASSERT_TRUE(Hello(server, 0, "Alice"));
    ASSERT_TRUE(Hello(server, 3, "Dave"));
    server.sent.clear();
    server.Shutdown();
    const auto goodbyes = server.OfType(EGAMEMSG_GOODBYE);
    ASSERT_EQ(goodbyes.size(), 2u);
    EXPECT_EQ(goodbyes[0].mask, 1u << 0);
    EXPECT_EQ(goodbyes[1].mask, 1u << 3);
}

TEST_F(ProtocolTest, UnitActionsActForTheSendersOwnPlayer)
{
    gamestandins::StepLog().clear();
    auto action = [](unsigned kind, unsigned player, unsigned entity, auto fields) {
        return Bytes([&](auto& w) {
            w.WriteUByte(static_cast<unsigned char>(kind));
            w.WriteUByte(static_cast<unsigned char>(player));
            w.WriteUInt32(entity);
            fields(w);
        });
    };
    auto none = [](auto&) {};
    // Kind 2 (deselect) from the client of seat 0 acts for player 1, even
    // when the packet names player 2.
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::InteractiveEntity mine(nullptr, nullptr), theirs(nullptr, nullptr);
    const RegisteredInstances live{&mine, &theirs};
    game.GetPlayer(1)->SetCurrentObject(&mine, true);
    game.GetPlayer(2)->SetCurrentObject(&theirs, true);
    ASSERT_EQ(identity::SerialOf(game.GetPlayer(1)->GetCurrentUnit()), mine.GetSerial());
    ASSERT_TRUE(ReadFrom(action(2, 2, 0, none), [&](auto& r) { return game.OnUnitAction(r, 1); }));
    EXPECT_EQ(game.GetPlayer(1)->GetCurrentUnit(), nullptr);
    EXPECT_EQ(identity::SerialOf(game.GetPlayer(2)->GetCurrentUnit()), theirs.GetSerial());
    game.GetPlayer(2)->SetCurrentObject(nullptr);
    // Kinds that need a unit do nothing without one, but read their fields.
    const Byteset setValue = action(3, 1, 77, [](auto& w) { w.WriteFloat(0.5f); });
    NetTestPacket packet(setValue);
    qlr::PacketSerializeInputAdapter reader(packet.get(), nullptr);
    EXPECT_EQ(game.GetDroppedUnitActions(), 0u);
    EXPECT_TRUE(game.OnUnitAction(reader, 1));
    EXPECT_TRUE(reader.IsOnEnd());
    // ... and one naming a unit the session does not track is counted.
    EXPECT_EQ(game.GetDroppedUnitActions(), 1u);
    EXPECT_TRUE(ReadFrom(action(7, 1, 78, none), [&](auto& r) { return game.OnUnitAction(r, 1); }));
    EXPECT_EQ(game.GetDroppedUnitActions(), 2u);
    EXPECT_TRUE(gamestandins::StepLog().empty());
    // A dock request for a tracked unit the sender's player does not own
    // (here: a unit of no player) is refused.
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::GameEntity stranger(nullptr, nullptr);
    stranger.SetID(500);
    ASSERT_TRUE(game.TrackEntity(&stranger));
    EXPECT_FALSE(ReadFrom(action(7, 1, 500, none), [&](auto& r) { return game.OnUnitAction(r, 1); }));
    game.UntrackEntity(&stranger);
    EXPECT_TRUE(gamestandins::StepLog().empty());
    // A state record for a player the session lacks is read and dropped.
    const Byteset state = action(9, 9, 0, [](auto& w) {
        w.WriteUByte(0);
        w.WriteUByte(1);
        for (int i = 0; i < 4; ++i)
            w.WriteUInt32(1);
        for (int i = 0; i < 5; ++i)
            w.WriteFloat(1.0f);
        w.WriteByte(1);
    });
    EXPECT_TRUE(ReadFrom(state, [&](auto& r) { return game.OnUnitAction(r, -1) && r.IsOnEnd(); }));
    EXPECT_TRUE(gamestandins::StepLog().empty());
    // A cut action does nothing.
    const Byteset cut(state.begin(), state.end() - 3);
    EXPECT_FALSE(ReadFrom(cut, [&](auto& r) { return game.OnUnitAction(r, -1); }));
}

namespace {

// An entity that takes dock requests: a building or a carrier.
class DockTaker : public game::InteractiveEntity {
public:
    DockTaker() : game::InteractiveEntity(nullptr, nullptr) {}
    bool IsBuilding() override { return building; }
    bool RequestDock(game::GameEntity* unit) override
    {
        asked.push_back(identity::SerialOf(unit));
        return true;
    }
    bool building = false;
    std::vector<unsigned> asked; // the serials of the units
};

} // namespace

TEST_F(ProtocolTest, ADockRequestReachesTheUnitsBuildingElseItsCarrier)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    int token = 0x7001; // the side's script object, told by what it holds
    VHPlayer* me = game.GetPlayer(1);
    me->SetScriptObject(reinterpret_cast<qlr::Instance*>(&token));
    game::InteractiveEntity unit(nullptr, nullptr);
    unit.SetID(600);
    unit.m_player = game::PlayerObjectRef(me->GetScriptObject(), game::InteractiveSession::Get());
    ASSERT_NE(unit.GetPlayer(), nullptr);
    ASSERT_EQ(*reinterpret_cast<const int*>(unit.GetPlayer()), 0x7001);
    ASSERT_TRUE(game.TrackEntity(&unit));
    DockTaker building, carrier;
    unit.m_servicingBuilding.Set(&building);
    me->SetCarrier(&carrier);
    auto dock = [&](int sender) {
        const Byteset body = Bytes([](auto& w) {
            w.WriteUByte(7);
            w.WriteUByte(1);
            w.WriteUInt32(600);
        });
        return ReadFrom(body, [&](auto& r) { return game.OnUnitAction(r, sender); });
    };
    // The client of seat 0 plays player 1, the owner: the building that
    // services the unit takes the request.
    EXPECT_TRUE(dock(1));
    EXPECT_EQ(building.asked, std::vector<unsigned>{unit.GetSerial()});
    EXPECT_TRUE(carrier.asked.empty());
    // Another seat's client may not dock the unit.
    EXPECT_FALSE(dock(2));
    EXPECT_EQ(building.asked.size(), 1u);
    // Without a building the side's carrier takes it.
    unit.m_servicingBuilding.Reset();
    EXPECT_TRUE(dock(1));
    EXPECT_EQ(carrier.asked, std::vector<unsigned>{unit.GetSerial()});
    // The unit's own request goes the same way.
    me->RequestDock(&unit);
    EXPECT_EQ(carrier.asked.size(), 2u);
    me->SetCarrier(nullptr);
    me->RequestDock(&unit);
    EXPECT_EQ(carrier.asked.size(), 2u);
    game.UntrackEntity(&unit);
    me->SetScriptObject(nullptr);
}

// A unit's request to leave its bay, made on a client, goes to the server
// as unit action 7 (game call 7): the unit's owner and the unit, nothing of
// its record.
TEST_F(ProtocolTest, AClientsRequestToLeaveABayGoesToTheServerAsCallSeven)
{
    Framework framework{nullptr};
    framework.m_networkPort = 1; // nobody answers there; nothing waits for it
    framework.m_playerName = "Alice";
    ASSERT_TRUE(game.StartClient());
    ASSERT_NE(network.client, nullptr);
    qlr::BaseWorld::MakeCurrent(nullptr);
    int token = 0x7002;
    VHPlayer* me = game.GetPlayer(1);
    me->SetScriptObject(reinterpret_cast<qlr::Instance*>(&token));
    game::InteractiveEntity unit(nullptr, nullptr);
    unit.SetID(601);
    unit.m_player = game::PlayerObjectRef(me->GetScriptObject(), game::InteractiveSession::Get());
    game::UnitRecordSession* session = game::UnitRecordSession::Get();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsClient());
    session->SendUnitSwitch(&unit);
    const Byteset fields = Bytes([](auto& w) {
        w.WriteUByte(7);
        w.WriteUByte(1);
        w.WriteUInt32(601);
    });
    EXPECT_EQ(network.client->CallBytes(), Cat({{3, 7}, fields}));
    game.StopNetwork();
    me->SetScriptObject(nullptr);
}

// On the server a client's unit switch acts on a unit of the sender's
// storage only through the sender's own carrier: a unit or a carrier of
// another player is refused.
TEST_F(ProtocolTest, AUnitSwitchActsOnlyOnTheSendersUnitAndCarrier)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    gamestandins::StepLog().clear();
    int tokens[2] = {0x7003, 0x7004};
    VHPlayer* me = game.GetPlayer(1);
    VHPlayer* enemy = game.GetPlayer(2);
    me->SetScriptObject(reinterpret_cast<qlr::Instance*>(&tokens[0]));
    enemy->SetScriptObject(reinterpret_cast<qlr::Instance*>(&tokens[1]));
    me->BuildAssemblies(ShippedCarrierRows());
    enemy->BuildAssemblies(ShippedCarrierRows());
    game::InteractiveEntity unit(nullptr, nullptr);
    unit.SetID(602);
    unit.m_player = game::PlayerObjectRef(me->GetScriptObject(), game::InteractiveSession::Get());
    game::EntityBasic* record = me->GetAssembly(1);
    record->Adopt(&unit);
    ASSERT_TRUE(game.TrackEntity(&unit));
    struct Ship : game::Carrier {
        Ship() : game::Carrier(nullptr, nullptr) {}
    } mine, theirs;
    enemy->GetAssembly(0)->Adopt(&theirs);
    auto send = [&](int sender) {
        const Byteset body = Bytes([](auto& w) {
            w.WriteUByte(7);
            w.WriteUByte(2); // the packet's player counts for nothing
            w.WriteUInt32(602);
        });
        return ReadFrom(body, [&](auto& r) { return game.OnUnitAction(r, sender); });
    };
    struct Case {
        const char* what;
        int sender;
        game::Carrier* carrier;
        bool acted;
    };
    const Case cases[] = {
        {"the sender's unit and carrier", 1, &mine, true},
        {"a carrier of another player", 1, &theirs, false},
        {"no carrier", 1, nullptr, false},
        {"a unit of another player's client", 2, &mine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gamestandins::StepLog().clear();
        // The player's carrier is its carrier record's entity, else the
        // one it was given.
        me->GetAssembly(0)->DetachEntity();
        if (c.carrier == &mine)
            me->GetAssembly(0)->Adopt(&mine);
        me->SetCarrier(c.carrier);
        ASSERT_EQ(identity::SerialOf(me->GetCarrier()), identity::SerialOf(c.carrier));
        LogCapture log;
        EXPECT_EQ(send(c.sender), c.acted);
        EXPECT_EQ(record->GetFlags(), 0u) << "nothing of the record is taken from the client";
    }
    me->SetCarrier(nullptr);
    record->DetachEntity();
    me->GetAssembly(0)->DetachEntity();
    enemy->GetAssembly(0)->DetachEntity();
    game.UntrackEntity(&unit);
    me->SetScriptObject(nullptr);
    enemy->SetScriptObject(nullptr);
}

// The session carries out the selection, the deselection, the assembly
// deploy, the unit's removal and the record's highlight for the acting
// player; the unit's own operations reach the units' receiver.
TEST_F(ProtocolTest, TheSessionActsOnThePlayersSelectionCarrierAndRecordsAndHandsTheRestToTheUnit)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    gamestandins::StepLog().clear();
    int tokens[2] = {0x7005, 0x7006};
    VHPlayer* me = game.GetPlayer(1);
    VHPlayer* enemy = game.GetPlayer(2);
    me->SetScriptObject(reinterpret_cast<qlr::Instance*>(&tokens[0]));
    enemy->SetScriptObject(reinterpret_cast<qlr::Instance*>(&tokens[1]));
    me->BuildAssemblies(ShippedCarrierRows());
    game::InteractiveEntity unit(nullptr, nullptr);
    unit.SetID(610);
    const RegisteredInstances live{&unit};
    unit.m_player = game::PlayerObjectRef(me->GetScriptObject(), game::InteractiveSession::Get());
    game::EntityBasic* record = me->GetAssembly(2);
    record->Adopt(&unit);
    ASSERT_TRUE(game.TrackEntity(&unit));
    struct Ship : game::Carrier {
        Ship() : game::Carrier(nullptr, nullptr) {}
    } ship;
    me->SetCarrier(&ship);
    auto act = [&](unsigned kind, unsigned player, std::uint32_t entity, int sender, auto fields) {
        const Byteset body = Bytes([&](auto& w) {
            w.WriteUByte(static_cast<unsigned char>(kind));
            w.WriteUByte(static_cast<unsigned char>(player));
            w.WriteUInt32(entity);
            fields(w);
        });
        return ReadFrom(body, [&](auto& r) { return game.OnUnitAction(r, sender) && r.IsOnEnd(); });
    };
    auto none = [](auto&) {};

    // Selection and deselection, from the player's client and from the
    // server alike.
    for (int sender : {1, -1}) {
        SCOPED_TRACE(sender);
        ASSERT_TRUE(act(1, 1, 610, sender, none));
        EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), unit.GetSerial());
        ASSERT_TRUE(act(2, 1, 0, sender, none));
        EXPECT_EQ(me->GetCurrentUnit(), nullptr);
    }
    // The assembly deploy goes to the acting player's carrier, once a slot.
    ASSERT_TRUE(act(6, 2, 0, 1, [](auto& w) { w.WriteUByte(3); }));
    ASSERT_TRUE(act(6, 1, 0, -1, [](auto& w) { w.WriteUByte(3); }));
    EXPECT_EQ(ship.GetPendingDeploys(), std::vector<int>{3});
    // A player without a carrier deploys nothing.
    ASSERT_TRUE(act(6, 2, 0, -1, [](auto& w) { w.WriteUByte(4); }));
    EXPECT_EQ(ship.GetPendingDeploys(), std::vector<int>{3});
    // The state record's highlight flag goes to the record's unit: the
    // client's request for its own record, and the server's word.
    auto state = [](unsigned slot, unsigned highlight) {
        return [=](auto& w) {
            w.WriteUByte(static_cast<unsigned char>(slot));
            w.WriteUByte(static_cast<unsigned char>(highlight));
            for (int i = 0; i < 4; ++i)
                w.WriteUInt32(0);
            for (int i = 0; i < 5; ++i)
                w.WriteFloat(1.0f);
            w.WriteByte(1);
        };
    };
    ASSERT_TRUE(act(9, 1, 610, 1, state(2, 1)));
    EXPECT_TRUE(unit.IsHighlighted());
    ASSERT_TRUE(act(9, 1, 0, -1, state(2, 0)));
    EXPECT_FALSE(unit.IsHighlighted());
    // Another client's request for the record is dropped.
    ASSERT_TRUE(act(9, 1, 0, 2, state(2, 1)));
    EXPECT_FALSE(unit.IsHighlighted());
    EXPECT_TRUE(gamestandins::StepLog().empty());

    // The unit's post to the game is its removal later in the frame, posted
    // once on the server's word; a client may not remove its units so.
    const auto post = [](auto& w) {
        w.WriteUInt32(0);
        w.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f));
    };
    qlr::CallQueue* deferred = game.GetDeferredCalls();
    ASSERT_NE(deferred, nullptr);
    const unsigned waiting = deferred->GetCallCount();
    {
        LogCapture log;
        EXPECT_FALSE(act(8, 1, 610, 1, post));
        EXPECT_EQ(deferred->GetCallCount(), waiting);
    }
    ASSERT_TRUE(act(8, 1, 610, -1, post));
    ASSERT_TRUE(act(8, 1, 610, -1, post));
    EXPECT_EQ(deferred->GetCallCount(), waiting + 1);
    deferred->FlushCalls(&unit);
    // The unit's own operations reach the receiver with the unit and their
    // fields.
    ASSERT_TRUE(act(4, 1, 610, 1, [](auto& w) {
        w.WriteUByte(5);
        w.WriteFloat(0.25f);
    }));
    ASSERT_TRUE(act(5, 1, 610, -1, [](auto& w) { w.WriteUByte(2); }));
    ASSERT_EQ(gamestandins::StepLog().size(), 2u);
    EXPECT_EQ(gamestandins::StepLog()[0], "unit action 4 unit 610 index 5 value 0.250000");
    EXPECT_EQ(gamestandins::StepLog()[1], "unit action 5 unit 610 index 2 value 0.000000");

    me->SetCarrier(nullptr);
    record->DetachEntity();
    game.UntrackEntity(&unit);
    me->SetScriptObject(nullptr);
    enemy->SetScriptObject(nullptr);
}

TEST_F(ProtocolTest, TheGameAnswersWhatTheIslandsBuildingsAskOfIt)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::IslandBuildingGame& services = game::IslandBuildingGame::Get();
    int token = 0x7000; // the side's script object, told by what it holds
    game.GetPlayer(0)->SetScriptObject(reinterpret_cast<qlr::Instance*>(&token));
    ASSERT_NE(services.GetFirstPlayer(), nullptr);
    EXPECT_EQ(*reinterpret_cast<const int*>(services.GetFirstPlayer()), 0x7000);
    DockTaker building, unit;
    building.building = true;
    ASSERT_TRUE(game.TrackEntity(&unit));
    ASSERT_TRUE(game.TrackEntity(&building));
    const std::vector<game::GameEntity*> tracked = services.GetTrackedBuildings();
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(identity::SerialOf(tracked[0]), building.GetSerial());
    EXPECT_EQ(identity::SerialOf(services.GetCommandCenter()), identity::SerialOf(game.GetCommandCenter()));
    // No current island: no owner's entities.
    EXPECT_TRUE(services.GetIslandOwnerEntities().empty());
    game.UntrackEntity(&building);
    game.UntrackEntity(&unit);
    game.GetPlayer(0)->SetScriptObject(nullptr);
}

TEST_F(ProtocolTest, ConsoleCommandsGoToTheirPeer)
{
    Framework framework{nullptr};
    framework.m_networkPort = 1; // nobody answers there; nothing waits for it
    framework.m_playerName = "Alice";
    ASSERT_TRUE(game.StartClient());
    ASSERT_NE(network.client, nullptr);
    netnatives::NetKill("Bob", "bye");
    EXPECT_EQ(network.client->CallBytes(), Cat({{3, EGAMERPC_KICK}, Str("Bob"), Str("bye")}));
    game.StopNetwork();

    // On a server a name without a ready client sends nothing.
    framework.m_networkPort = 0;
    ASSERT_TRUE(game.StartServer());
    ASSERT_NE(network.server, nullptr);
    netnatives::NetKill("Bob", "bye");
    netnatives::NetMessage("Bob", "hi");
    EXPECT_TRUE(network.server->sent.empty());
    EXPECT_EQ(network.server->GetPendingCalls(), 0u);
    game.StopNetwork();
}

// Peers choose their own names: a console command on a server goes to the
// one ready slot of the name, and to nobody when two ready slots hold it.
TEST_F(ProtocolTest, ConsoleCommandsOnAServerReachOneSlotOrNone)
{
    Framework framework{nullptr};
    framework.m_networkPort = 0;
    ASSERT_TRUE(game.StartServer());
    mp_test::TestServer* server = network.server;
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(Hello(*server, 1, "Bob"));
    ASSERT_TRUE(Message(*server, 1, EGAMEMSG_READY));
    ASSERT_TRUE(Hello(*server, 2, "Carol"));
    ASSERT_TRUE(Message(*server, 2, EGAMEMSG_READY));
    // A hello refuses a taken name; a slot taken in without one may still
    // hold it. A second "Bob" that has not readied yet takes no part.
    ASSERT_TRUE(Hello(*server, 3, "Bob"));
    EXPECT_EQ(server->GetSlot(3).state, CVHNetServer::SlotFree);
    server->NewClient(3, "Bob");
    ASSERT_EQ(server->GetSlot(3).state, CVHNetServer::SlotWelcomed);
    EXPECT_EQ(server->FindOnlyClientByName("Bob"), 1);
    EXPECT_EQ(server->FindOnlyClientByName("Carol"), 2);
    EXPECT_EQ(server->FindOnlyClientByName("Dave"), -1);
    EXPECT_EQ(server->FindOnlyClientByName(nullptr), -1);

    const auto endsWith = [](const Byteset& bytes, const Byteset& tail) {
        return bytes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), bytes.end() - tail.size());
    };
    const struct Case {
        void (*command)(const char*, const char*);
        const char* name;
        unsigned slot;
    } cases[] = {
        {&netnatives::NetMessage, "Carol", 2},
        {&netnatives::NetKill, "Bob", 1},
        {&netnatives::NetMessage, "Bob", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->sent.clear();
        c.command(c.name, "text for one");
        ASSERT_EQ(server->sent.size(), 1u);
        EXPECT_EQ(server->sent[0].mask, ClientMask(c.slot));
        EXPECT_TRUE(endsWith(server->sent[0].bytes, Str("text for one")));
    }

    // Once the second "Bob" is ready the name tells nobody apart.
    ASSERT_TRUE(Message(*server, 3, EGAMEMSG_READY));
    EXPECT_EQ(server->FindOnlyClientByName("Bob"), CVHNetServer::NameHeldTwice);
    EXPECT_EQ(server->FindClientByName("Bob"), 1) << "the plain lookup still finds the first";
    LogCapture log;
    server->sent.clear();
    const unsigned pending = server->GetPendingCalls();
    netnatives::NetKill("Bob", "bye");
    netnatives::NetMessage("Bob", "hi");
    EXPECT_TRUE(server->sent.empty());
    EXPECT_EQ(server->GetPendingCalls(), pending);
    EXPECT_TRUE(HasMessage(log, "!!! net_kill: more than one client is called 'Bob'; nothing sent"));
    EXPECT_TRUE(HasMessage(log, "!!! net_msg: more than one client is called 'Bob'; nothing sent"));
    netnatives::NetMessage("Carol", "still one");
    ASSERT_EQ(server->sent.size(), 1u);
    EXPECT_EQ(server->sent[0].mask, ClientMask(2));
    game.StopNetwork();
}

TEST_F(ProtocolTest, JoinThatRunsOutOfTimeEndsTheSynchronisation)
{
    mp_test::TestServer server("Host");
    ASSERT_TRUE(Hello(server, 2, "Alice"));
    ASSERT_TRUE(network.IsSynchronising());
    // Within its time the client stays joining.
    server.Service(0, false);
    EXPECT_EQ(network.GetJoining(2), 1);
    EXPECT_TRUE(network.IsSynchronising());
    LogCapture log;
    server.SetJoinTimeout(std::chrono::milliseconds(0));
    server.Service(0, false);
    EXPECT_TRUE(HasMessage(log, "Client 2 did not finish joining in time"));
    EXPECT_EQ(server.GetSlot(2).state, CVHNetServer::SlotFree);
    EXPECT_EQ(server.GetUsedSlots(), 0);
    EXPECT_FALSE(network.IsSynchronising());
}

TEST_F(ProtocolTest, ClientSendersWriteTheirCallsInOrder)
{
    Framework framework{nullptr};
    framework.m_networkPort = 1; // nobody answers there; the calls stay queued
    framework.m_playerName = "Alice";
    qlr::Entity camera;
    camera.ISetMatrix(qlr::Matrix43(1, 0, 0, 0, 0, 1, 0, -1, 0, 10.5f, 20.0f, -30.25f));
    // Without a host nothing is sent.
    EXPECT_EQ(game.SendUnitSwitchRPC(EUNITACTION_DESELECT, nullptr, 1), nullptr);
    EXPECT_FALSE(game.SendCamera(&camera));
    EXPECT_FALSE(game.SendMatchClock(1.0f));

    ASSERT_TRUE(game.StartClient());
    ASSERT_NE(network.client, nullptr);
    // The server's sender needs the server's host.
    EXPECT_EQ(game.SendUnitAction(EUNITACTION_DESELECT, nullptr, 1), nullptr);
    // Kind 2 without a unit carries the player's own ID and entity ID 0; the
    // caller adds a kind's further fields through the writer.
    ASSERT_NE(game.SendUnitSwitchRPC(EUNITACTION_DESELECT, nullptr, 1), nullptr);
    qlr::PacketSerializeOutputAdapter* value = game.SendUnitSwitchRPC(EUNITACTION_SET_VALUE, nullptr, 2);
    ASSERT_NE(value, nullptr);
    value->WriteFloat(0.75f);
    // A camera outside the session's world goes through the client.
    EXPECT_TRUE(game.SendCamera(&camera));
    EXPECT_FALSE(game.SendCamera(nullptr));
    EXPECT_TRUE(game.SendMatchClock(90.5f));

    const Byteset expected = Bytes([&](auto& w) {
        w.WriteUByte(EGAMERPC_UNIT_ACTION);
        w.WriteUByte(EUNITACTION_DESELECT);
        w.WriteUByte(1);
        w.WriteUInt32(0u);
        w.WriteUByte(EGAMERPC_UNIT_ACTION);
        w.WriteUByte(EUNITACTION_SET_VALUE);
        w.WriteUByte(2);
        w.WriteUInt32(0u);
        w.WriteFloat(0.75f);
        w.WriteUByte(EGAMERPC_CAMERA);
        w.WriteMatrix43(camera.IGetMatrix());
        w.WriteUByte(EGAMERPC_MATCH_CLOCK);
        w.WriteFloat(90.5f);
    });
    EXPECT_EQ(network.client->CallBytes(), expected);
    game.StopNetwork();
}

} // namespace multiplayer_protocol_test
