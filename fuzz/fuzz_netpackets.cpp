// Reads arbitrary bytes as what a peer sends the game's hosts. The first
// byte chooses the way in: 0 a whole packet into the server's OnReceive
// from a peer, 1 one game message into the server's handler, 2 one
// procedure call into the server's handler, 3 a whole packet into the
// client's OnReceive, 4 one game message into the client's handler, 5 one
// procedure call into the client's handler. For 1, 2, 4 and 5 the next
// bytes are the peer (server only) and the type or id, the rest the body.
// Each input starts from the same session: three players, a server with a
// ready client in slot 0 and a welcomed one in slot 1, a connected client.
// A message or call that does not read whole leaves the session as it was.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/netpackets).
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "ZeveDed/Multiplayer/CVHNetClient.h"
#include "ZeveDed/Multiplayer/CVHNetServer.h"
#include "ZeveDed/Multiplayer/CVHNetwork.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "standins/GameStandIns.h"

using namespace gameprotocol;

namespace {

class FuzzServer : public CVHNetServer {
public:
    using CVHNetServer::CVHNetServer;

protected:
    const char* CurrentWorldName() const override { return "worlds/Arena.ent"; }
    bool CurrentWorldTime(float& t) const override
    {
        t = 1000.0f;
        return true;
    }
};

class FuzzClient : public CVHNetClient {
public:
    using CVHNetClient::CVHNetClient;

protected:
    bool IsWorldLoaded() const override { return true; }
};

struct Session {
    CGame* game = nullptr;
    CVHNetwork* network = nullptr;
};

void Quiet(int, const char*, void*) {}

Session& TheSession()
{
    static Session session = [] {
        qlr::SetLogSeamSink(&Quiet, nullptr, nullptr);
        if (!qlr::g_pStatic)
            qlr::g_pStatic = qlr::CreateStaticBuffer(65536, 0);
        Session s;
        s.game = new CGame();
        SetGame(s.game);
        s.network = new CVHNetwork();
        s.network->Initialize();
        SetGameNetwork(s.network);
        return s;
    }();
    return session;
}

std::vector<unsigned char> Body(void (*write)(qlr::PacketSerializeOutputAdapter&))
{
    ENetPacket* packet = enet_packet_create(nullptr, 512, 0);
    qlr::PacketSerializeOutputAdapter writer(packet, nullptr);
    write(writer);
    std::vector<unsigned char> bytes(packet->data, packet->data + writer.GetLength());
    enet_packet_destroy(packet);
    return bytes;
}

bool Deliver(CVHNetServer& server, unsigned peer, unsigned char type, void (*write)(qlr::PacketSerializeOutputAdapter&))
{
    std::vector<unsigned char> bytes = Body(write);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), 0);
    qlr::PacketSerializeInputAdapter reader(packet, nullptr);
    const bool handled = server.OnGameMessage(peer, type, reader);
    enet_packet_destroy(packet);
    return handled;
}

// What a malformed message must leave as it was.
struct Snapshot {
    std::vector<std::string> text;
    bool operator==(const Snapshot& other) const { return text == other.text; }
};

Snapshot Take(const CVHNetServer& server, const CVHNetClient& client, const CGame& game, const CVHNetwork& network)
{
    Snapshot s;
    for (unsigned i = 0; i < MaxClients; ++i) {
        const CVHNetServer::ClientSlot& slot = server.GetSlot(i);
        s.text.push_back(std::to_string(slot.state) + slot.name + "/" + std::to_string(slot.packets.GetLast()) + "/" +
                         std::to_string(network.GetJoining(i)));
    }
    s.text.push_back(std::to_string(server.GetUsedSlots()) + (network.IsSynchronising() ? "s" : "-"));
    for (unsigned i = 0; i < game.GetPlayerCount(); ++i)
        s.text.push_back(game.GetPlayer(i)->GetName());
    s.text.push_back(std::to_string(game.GetNetPlayerNumber()) + "/" + std::to_string(client.GetConnectionState()) +
                     "/" + std::to_string(client.GetClientIndex()) + "/" + client.GetWorldName() +
                     (client.IsConnected() ? "c" : "-"));
    s.text.push_back(std::to_string(gamestandins::StepLog().size()));
    return s;
}

void Run(const uint8_t* data, size_t size)
{
    Session& session = TheSession();
    CGame& game = *session.game;
    CVHNetwork& network = *session.network;
    game.DeleteAllPlayers();
    for (const char* name : {"Neutral", "Host", "Seat"})
        game.AddPlayer(name, 0u, 0u, 0u);
    game.StopNetwork();
    network.StopHost(nullptr);
    gamestandins::StepLog().clear();

    auto* server = new FuzzServer("Host");
    if (!server->Create(&network, 0)) {
        network.EndHost(server);
        return;
    }
    Deliver(*server, 0, EGAMEMSG_HELLO, [](auto& w) { w.WriteString(qlr::CStr("Alice")); });
    Deliver(*server, 0, EGAMEMSG_READY, [](auto&) {});
    Deliver(*server, 1, EGAMEMSG_HELLO, [](auto& w) { w.WriteString(qlr::CStr("Bob")); });
    FuzzClient client("Carol");
    client.OnConnect(ENetEvent{});

    const unsigned way = data[0] % 6;
    const unsigned peer = size > 1 ? data[1] % 18u : 0u;
    const unsigned char kind = size > 2 ? data[2] : 0;
    const size_t skip = (way == 0 || way == 3) ? 1 : (way == 4 || way == 5) ? 2 : 3;
    const uint8_t* body = size > skip ? data + skip : nullptr;
    const size_t length = size > skip ? size - skip : 0;
    ENetPacket* packet = enet_packet_create(body, length, 0);
    qlr::PacketSerializeInputAdapter reader(packet, nullptr);
    const Snapshot before = Take(*server, client, game, network);
    bool checked = true;
    switch (way) {
    case 0: {
        ENetEvent event = {};
        ENetHost* host = server->GetENetHost();
        event.peer = host && peer < host->peerCount ? &host->peers[peer] : nullptr;
        event.packet = packet;
        server->OnReceive(&reader, event);
        checked = false;
        break;
    }
    case 1:
        server->OnGameMessage(peer, kind, reader);
        break;
    case 2:
        server->OnRPC(peer, kind, &reader);
        break;
    case 3:
        client.OnReceive(&reader, ENetEvent{});
        checked = false;
        break;
    case 4:
        client.OnGameMessage(data[1 % size], reader);
        break;
    default:
        client.OnRPC(0, size > 1 ? data[1] : 0, &reader);
        break;
    }
    if (checked && reader.HasError() && !(Take(*server, client, game, network) == before)) {
        std::fprintf(stderr, "a malformed message changed the session\n");
        std::abort();
    }
    enet_packet_destroy(packet);
    network.EndHost(server);
}

void Add(std::vector<std::vector<uint8_t>>& inputs, std::vector<uint8_t> head,
         void (*write)(qlr::PacketSerializeOutputAdapter&))
{
    const std::vector<unsigned char> body = Body(write);
    head.insert(head.end(), body.begin(), body.end());
    inputs.push_back(head);
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    auto none = [](qlr::PacketSerializeOutputAdapter&) {};
    auto name = [](qlr::PacketSerializeOutputAdapter& w) { w.WriteString(qlr::CStr("Dave")); };
    auto number = [](qlr::PacketSerializeOutputAdapter& w) { w.WriteUInt32(7); };
    auto twoTexts = [](qlr::PacketSerializeOutputAdapter& w) {
        w.WriteString(qlr::CStr("Host"));
        w.WriteString(qlr::CStr("hi"));
    };
    // Server game messages: every type a client may send, and a few others.
    for (uint8_t type : {32, 33, 34, 35, 36, 38, 39, 40})
        Add(inputs, {1, 2, type}, type == 32 ? +name : +none);
    Add(inputs, {1, 0, 37}, +number);
    // Server calls from the ready client, every id.
    Add(inputs, {2, 0, 0}, +twoTexts);
    Add(inputs, {2, 0, 1}, +twoTexts);
    Add(inputs, {2, 0, 2}, [](auto& w) { w.WriteFloat(3.0f); });
    Add(inputs, {2, 0, 3}, [](auto& w) { w.WriteMatrix43(qlr::Matrix43()); });
    Add(inputs, {2, 0, 4}, [](auto& w) { w.WriteUByte(0); });
    Add(inputs, {2, 0, 5}, +none);
    Add(inputs, {2, 0, 6}, [](auto& w) {
        w.WriteUByte(1);
        w.WriteUByte(1);
        for (int i = 0; i < 3; ++i)
            w.WriteFloat(0.5f);
        w.WriteUInt32(4);
        w.WriteVector3(qlr::Vector3(0.0f, 0.0f, 1.0f));
        w.WriteFloat(0.25f);
        w.WriteFloat(0.75f);
    });
    Add(inputs, {2, 0, 7}, [](auto& w) {
        w.WriteUByte(2);
        w.WriteUByte(1);
        w.WriteUInt32(0);
    });
    Add(inputs, {2, 0, 8}, [](auto& w) {
        w.WriteUByte(1);
        w.WriteUByte(255);
        for (int i = 0; i < 4; ++i)
            w.WriteVector3(qlr::Vector3(1.0f, 0.0f, 0.0f));
        w.WriteUInt32(3211);
        w.WriteBool(true);
        w.WriteUInt32(0);
    });
    Add(inputs, {2, 0, 9}, +none);
    Add(inputs, {2, 1, 1}, +twoTexts);
    // Client game messages and calls.
    Add(inputs, {4, 33}, [](auto& w) {
        w.WriteUInt16(1);
        w.WriteUInt16(2);
        w.WriteUByte(2);
        w.WriteString(qlr::CStr("N"));
        w.WriteString(qlr::CStr("H"));
        w.WriteString(qlr::CStr("worlds/Arena.ent"));
    });
    Add(inputs, {4, 35}, [](auto& w) { w.WriteString(qlr::CStr("Goodbye!")); });
    Add(inputs, {4, 39}, [](auto& w) { w.WriteFloat(1500.0f); });
    for (uint8_t id : {0, 1})
        Add(inputs, {5, id}, [](auto& w) { w.WriteString(qlr::CStr("text")); });
    Add(inputs, {5, 2}, [](auto& w) { w.WriteFloat(3.0f); });
    Add(inputs, {5, 3}, [](auto& w) { w.WriteMatrix43(qlr::Matrix43()); });
    Add(inputs, {5, 4}, [](auto& w) { w.WriteUByte(255); });
    Add(inputs, {5, 5}, [](auto& w) { w.WriteByte(1); });
    Add(inputs, {5, 6}, +none);
    Add(inputs, {5, 7}, [](auto& w) {
        w.WriteUByte(9);
        w.WriteUByte(1);
        w.WriteUInt32(0);
        w.WriteUByte(0);
        w.WriteUByte(1);
        for (int i = 0; i < 4; ++i)
            w.WriteUInt32(1);
        for (int i = 0; i < 5; ++i)
            w.WriteFloat(1.0f);
        w.WriteByte(1);
    });
    Add(inputs, {5, 8}, +none);
    Add(inputs, {5, 9}, [](auto& w) {
        w.WriteUByte(2);
        for (int i = 0; i < 2; ++i) {
            w.WriteUByte(50);
            w.WriteUByte(60);
            w.WriteUInt16(3);
            w.WriteBool(false);
        }
    });
    // Whole packets: a hello then a packet number from peer 2; a call batch
    // and a goodbye to the client.
    Add(inputs, {0, 2}, [](auto& w) {
        w.WriteUByte(32);
        w.WriteString(qlr::CStr("Eve"));
        w.WriteUByte(37);
        w.WriteUInt32(3);
    });
    Add(inputs, {3}, [](auto& w) {
        w.WriteUByte(4);
        w.WriteUInt16(2);
        w.WriteUByte(1);
        w.WriteString(qlr::CStr("m"));
        w.WriteUByte(4);
        w.WriteUByte(0);
        w.WriteUByte(35);
        w.WriteString(qlr::CStr("Goodbye!"));
    });
    return inputs;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size == 0)
        return 0;
    Run(data, size);
    return 0;
}
