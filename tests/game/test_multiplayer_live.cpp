// A live server on loopback: packets a peer sends through ENet that do not
// read whole (seeds of the packet fuzzers) are each told in one line, and
// the server goes on to take the next client in; and what a client's host
// holds of the server's objects.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZeveDed/Multiplayer/CarriedState.h"
#include "ZeveDed/Multiplayer/GameProtocol.h"
#include "ZeveDed/Session/CGame.h"
#include "multiplayer_fixture.h"
#include "support/log_capture.h"

namespace multiplayer_live_test {
using namespace gameprotocol;
using Byteset = std::vector<unsigned char>;

namespace {

Byteset Seed(const std::string& name)
{
    std::ifstream in(std::string(QLR_TEST_DATA_DIR) + "/../fuzz/netpackets/" + name, std::ios::binary);
    return Byteset(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A seed of the packet fuzzer as the packet a client would send: a whole
// packet (way 0) as it stands, one game message (way 1) behind its type
// entry, one procedure call (way 2) in a call batch of one.
Byteset AsPacket(const Byteset& seed)
{
    if (seed.empty())
        return {};
    switch (seed[0]) {
    case 0:
        return Byteset(seed.begin() + 1, seed.end());
    case 1: {
        Byteset packet = {3, seed.at(2)};
        packet.insert(packet.end(), seed.begin() + 3, seed.end());
        return packet;
    }
    case 2: {
        Byteset packet = {3, 4, 5, 1, 0, 3, seed.at(2)};
        packet.insert(packet.end(), seed.begin() + 3, seed.end());
        return packet;
    }
    default:
        return {};
    }
}

// A raw ENet peer on loopback.
class Peer {
public:
    explicit Peer(int port)
    {
        m_host = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetAddress address = {};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        if (m_host)
            m_peer = enet_host_connect(m_host, &address, 1, 0);
    }
    ~Peer()
    {
        if (m_host)
            enet_host_destroy(m_host);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void Pump()
    {
        ENetEvent event;
        while (m_host && enet_host_service(m_host, &event, 1) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                connected = true;
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                connected = false;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
        }
    }
    void Send(const Byteset& bytes)
    {
        enet_peer_send(m_peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    bool HasReceived(unsigned char type) const
    {
        for (const Byteset& packet : received)
            if (packet.size() >= 2 && packet[0] == 3 && packet[1] == type)
                return true;
        return false;
    }

    bool connected = false;
    std::vector<Byteset> received;

private:
    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
};

class LiveServerTest : public mp_test::ThreePlayerSessionTest {};

} // namespace

TEST_F(LiveServerTest, MalformedPacketsAreEachToldOnceAndTheServerGoesOn)
{
    qlr::NetHost* host = network.StartServer("Host", 0);
    ASSERT_NE(host, nullptr);
    mp_test::TestServer& server = *network.server;
    ASSERT_GT(server.GetPort(), 0);
    const auto pump = [&](Peer& peer) {
        server.Service(1, true);
        peer.Pump();
    };

    Peer bad(server.GetPort());
    ASSERT_TRUE(mp_test::PumpUntil([&] { pump(bad); }, [&] { return bad.connected; }));

    // The game's packet seeds: a packet that opens with a destruction, and,
    // last, a hello cut in its name (whose sender is let go); the engine's:
    // updates of objects the server does not hold, and creations and
    // destructions, which only a server sends. (A message a free slot may
    // not send is refused unread, and what follows it may read as messages,
    // so such seeds are no sure case.)
    std::vector<Byteset> packets;
    packets.push_back(AsPacket(Seed("canonical33.bin")));
    for (const char* seed : {"updates.bin", "creations.bin", "destructions.bin"})
        packets.push_back(Seed(std::string("../netpacket/") + seed));
    Byteset hello = AsPacket(Seed("canonical0.bin"));
    ASSERT_GE(hello.size(), 4u);
    hello.pop_back();
    packets.push_back(hello);
    for (const Byteset& packet : packets)
        ASSERT_GE(packet.size(), 2u);

    LogCapture log;
    int sent = 0;
    for (const Byteset& packet : packets) {
        bad.Send(packet);
        ++sent;
        ASSERT_TRUE(mp_test::PumpUntil([&] { pump(bad); }, [&] { return server.GetMalformedPackets() == sent; }))
            << "packet " << sent << " (" << server.GetStats().reliablePacketsReceived << " received, peer "
            << (bad.connected ? "connected" : "gone") << "):\n"
            << ::testing::PrintToString(log.lines);
    }
    int told = 0;
    for (const std::string& line : log.lines)
        if (line.find(" is malformed: dropped from byte ") != std::string::npos) {
            ++told;
            EXPECT_EQ(line.rfind("3 !!! Packet of ", 0), 0u) << line;
            EXPECT_NE(line.find(" bytes from client 0 "), std::string::npos) << line;
        }
    EXPECT_EQ(told, sent);
    EXPECT_TRUE(mp_test::PumpUntil([&] { pump(bad); }, [&] { return !bad.connected; }))
        << "the sender of a broken hello is let go";
    EXPECT_EQ(server.GetSlot(0).state, CVHNetServer::SlotFree) << "no cut hello took a slot";
    EXPECT_FALSE(bad.HasReceived(EGAMEMSG_WELCOME));

    // The next client is welcomed.
    Peer good(server.GetPort());
    ASSERT_TRUE(mp_test::PumpUntil([&] { pump(good); }, [&] { return good.connected; }));
    good.Send({3, EGAMEMSG_HELLO, 9, 5, 4, 0, 'D', 'a', 'v', 'e'});
    ASSERT_TRUE(mp_test::PumpUntil([&] { pump(good); }, [&] { return good.HasReceived(EGAMEMSG_WELCOME); }));
    EXPECT_EQ(server.GetMalformedPackets(), sent);
    int daves = 0;
    for (unsigned i = 0; i < MaxClients; ++i)
        daves += server.GetSlot(i).name == "Dave" && server.GetSlot(i).state == CVHNetServer::SlotWelcomed;
    EXPECT_EQ(daves, 1);

    network.StopHost(host);
}

} // namespace multiplayer_live_test

namespace multiplayer_live_test {
namespace {

// A client whose slots a test fills as the engine's creations do.
class SlotClient : public CVHNetClient {
public:
    using CVHNetClient::CVHNetClient;
    void Hold(unsigned short id, qlr::NetObject* object, unsigned short classId)
    {
        m_Objects[id].object = object;
        m_Objects[id].classId = classId;
    }
};

} // namespace

TEST(CarriedStateTest, AClientsCopyThatGoesLeavesItsSlotAndTheHashFollowsWhatIsHeld)
{
    SlotClient client("Deckhand");
    qlr::NetObject first, second;
    client.Hold(3, &first, 7);
    client.Hold(9, &second, 7);
    const unsigned char entry[] = {3, 1, 8, 0, 0, 128, 63};
    client.OnUpdateCarried(9, entry, sizeof entry);
    unsigned objects = 0;
    const std::uint64_t both = client.CarriedHash(&objects);
    EXPECT_EQ(objects, 2u);

    // The world deleted the copy: nothing that comes for id 9 reaches it.
    client.ForgetCopy(&second);
    EXPECT_EQ(client.GetNetObject(9), nullptr);
    EXPECT_EQ(client.GetNetObject(3), &first);
    const std::uint64_t one = client.CarriedHash(&objects);
    EXPECT_EQ(objects, 1u);
    EXPECT_NE(one, both);

    // What each object's last update carried, its id and its class count.
    CarriedState state;
    const std::vector<CarriedState::Object> held = {{3, 7}, {9, 7}};
    state.Take(9, entry, sizeof entry);
    EXPECT_EQ(state.Hash(held), both);
    state.Take(9, entry, sizeof entry - 1);
    EXPECT_NE(state.Hash(held), both);
    state.Take(9, entry, sizeof entry);
    EXPECT_NE(state.Hash({{3, 7}, {9, 8}}), both);
    EXPECT_NE(state.Hash({{3, 7}, {10, 7}}), both);
    EXPECT_EQ(state.Get(10).size(), 0u);
}

} // namespace multiplayer_live_test
