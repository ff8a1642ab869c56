// The server's update with 8,192 objects queued, on loopback to one
// connected client, against raw ENet sending the same bytes in the same
// packets: the engine's time per update over ENet's own cost of the packet.
// Each update writes the object update message (as many objects as fit
// below the 1,500-byte cut), requeues what it wrote so the queue stays at
// 8,192, and services ENet; the peer creates the same packet from the bytes
// the engine sent, broadcasts it and services ENet.
#include <memory>
#include <vector>

#include "bench_common.h"
#include "core/qlr_timer.h"
#include "net/qlr_netclient.h"
#include "net/qlr_netserver.h"
#include "net/qlr_network.h"

using namespace qlr;

namespace {

// The ids whose updates were written, to be queued again (the game marks
// its changed objects the same way).
std::vector<unsigned short> g_Written;

class BenchObject : public NetObject {
public:
    int value = 0;
    Vector3 position{1.0f, 2.0f, 3.0f};
    void OnUpdate(unsigned short id, PacketSerializeOutputAdapter* w) override
    {
        w->WriteInt32(value);
        w->WriteVector3(position);
        g_Written.push_back(id);
    }
};

class BenchServer : public NetServer {
public:
    uint64 clock = 0;
    std::vector<unsigned char> lastFrame;
    bool capture = false;
    bool OnCustomMessage(uint, unsigned char, PacketSerializeInputAdapter*) override { return true; }
    void EndPacket() override
    {
        if (capture) {
            if (StackEntry* top = GetTop(); top && top->writer->GetLength())
                lastFrame.assign(top->packet->data, top->packet->data + top->writer->GetLength());
        }
        NetServer::EndPacket();
    }

protected:
    uint64 GetClockTicks() const override { return clock; }
};

class BenchClient : public NetClient {
public:
    bool OnCustomMessage(unsigned char, PacketSerializeInputAdapter*) override { return true; }
};

// A server with one client connected over 127.0.0.1 and 8,192 objects.
struct Loopback {
    Network network;
    BenchServer* server = new BenchServer;
    ENetHost* client = nullptr;
    ENetPeer* clientPeer = nullptr;
    std::vector<std::unique_ptr<BenchObject>> objects;

    bool Open()
    {
        if (!network.Initialize())
            return false;
        ENetAddress address = {};
        Network::AddressSetHost(&address, "127.0.0.1");
        address.port = 0;
        if (!network.CreateServer(server, address, 2, 0, 0))
            return false;
        address.port = server->GetENetHost()->address.port;
        client = enet_host_create(nullptr, 1, 0, 0, 0);
        clientPeer = client ? enet_host_connect(client, &address, 2, 0) : nullptr;
        const uint64 deadline = Timer::GetTicks() + Timer::GetFrequency() * 5;
        while (clientPeer && server->GetConnectedNum() == 0 && Timer::GetTicks() < deadline) {
            server->Update(1, 0, false);
            Drain();
        }
        if (server->GetConnectedNum() == 0)
            return false;
        for (uint i = 0; i < NetHost::MAX_NET_OBJECTS; ++i) {
            objects.push_back(std::make_unique<BenchObject>());
            objects.back()->value = static_cast<int>(i);
            server->CreateNetObject(objects.back().get(), 1);
        }
        server->Update(0, NETUPDATE_OBJECTS, false); // the creations go now
        return true;
    }
    // The client takes what arrived (outside the timed work).
    void Drain()
    {
        ENetEvent event;
        while (client && enet_host_service(client, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }
    ~Loopback()
    {
        if (client)
            enet_host_destroy(client);
    }
};

Loopback& Shared()
{
    static Loopback* loopback = [] {
        Timer::Init();
        auto* l = new Loopback;
        if (!l->Open()) {
            std::fprintf(stderr, "bench_net: no loopback connection\n");
            std::exit(1);
        }
        return l;
    }();
    return *loopback;
}

void BM_ServerUpdate(benchmark::State& state)
{
    Loopback& l = Shared();
    BenchServer& server = *l.server;
    const uint64 step = Timer::GetFrequency() / 20; // 50 ms
    for (auto _ : state) {
        server.clock += step;
        g_Written.clear();
        server.Update(0, NETUPDATE_OBJECTS, true);
        // What went out comes back to the end of the queue.
        for (unsigned short id : g_Written)
            server.UpdateNetObject(id, l.objects[id].get(), 0);
        state.PauseTiming();
        l.Drain();
        state.ResumeTiming();
    }
}

void BM_RawENet(benchmark::State& state)
{
    Loopback& l = Shared();
    BenchServer& server = *l.server;
    // The bytes of one frame packet of the engine's.
    server.capture = true;
    server.clock += Timer::GetFrequency();
    server.Update(0, NETUPDATE_OBJECTS, true);
    server.capture = false;
    const std::vector<unsigned char> frame = server.lastFrame;
    for (uint i = 0; i < NetHost::MAX_NET_OBJECTS; ++i)
        server.UpdateNetObject(static_cast<unsigned short>(i), l.objects[i].get(), 0);
    ENetHost* host = server.GetENetHost();
    for (auto _ : state) {
        ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), 0);
        enet_host_broadcast(host, 0, packet);
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
        state.PauseTiming();
        l.Drain();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ServerUpdate)->Name("ServerUpdate/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawENet)->Name("ServerUpdate/enet")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<RatioPair> pairs = {
        {"server update, 8,192 queued objects, engine / raw ENet", "ServerUpdate/engine", "ServerUpdate/enet", 1.3},
    };
    RatioReporter reporter;
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
