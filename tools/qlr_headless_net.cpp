#include "qlr_headless_net.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "net/qlr_netclient.h"
#include "net/qlr_netserver.h"
#include "net/qlr_network.h"

using namespace qlr;

namespace {

constexpr unsigned short kBuoyClass = 1;

class Buoy : public NetObject {
public:
    int height = 0;
    void OnCreate(unsigned short, PacketSerializeOutputAdapter* w) override { w->WriteInt32(height); }
    bool OnCreate(unsigned short, PacketSerializeInputAdapter* r) override
    {
        height = r->ReadInt32();
        return true;
    }
};

class SceneNetwork : public Network {
public:
    std::vector<std::unique_ptr<Buoy>> copies;
    void* CreateInstance(uint classId) override
    {
        if (classId != kBuoyClass)
            return nullptr;
        copies.push_back(std::make_unique<Buoy>());
        return static_cast<NetObject*>(copies.back().get());
    }
};

class SceneServer : public NetServer {
    bool OnCustomMessage(uint, unsigned char, PacketSerializeInputAdapter*) override { return true; }
};

class SceneClient : public NetClient {
public:
    uint Count() const
    {
        uint n = 0;
        for (uint id = 0; id < MAX_NET_OBJECTS; ++id)
            n += GetNetObject(static_cast<unsigned short>(id)) ? 1 : 0;
        return n;
    }
    bool OnCustomMessage(unsigned char, PacketSerializeInputAdapter*) override { return true; }
};

int Failed(const char* step)
{
    std::printf("network: %s failed\n", step);
    return 1;
}

} // namespace

int RunNetworkScene()
{
    using Clock = std::chrono::steady_clock;
    SceneNetwork serverSide, clientSide;
    if (!serverSide.Initialize() || !clientSide.Initialize())
        return Failed("starting ENet");
    auto* server = new SceneServer;
    auto* client = new SceneClient;
    ENetAddress address = {};
    Network::AddressSetHost(&address, "127.0.0.1");
    address.port = 0;
    if (!serverSide.CreateServer(server, address, 2, 0, 0)) {
        delete server;
        delete client;
        return Failed("creating the server");
    }
    if (!clientSide.CreateClient(client, 0, 0)) {
        delete client;
        return Failed("creating the client");
    }
    address.port = server->GetENetHost()->address.port;

    // Connect services only the client: the server runs on a helper thread
    // meanwhile.
    std::atomic<bool> done{false};
    std::thread serverThread([server, &done] {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
        while (!done && Clock::now() < deadline)
            server->Update(1, 0, false);
    });
    const bool connected = client->Connect(address, 2, 5000);
    done = true;
    serverThread.join();
    if (!connected)
        return Failed("connecting");

    // The server counts the client in once it has the client's answer; only
    // then do broadcasts reach it.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (server->GetConnectedNum() == 0 && Clock::now() < deadline) {
        server->Update(0, 0, false);
        client->Update(1, 0, true);
    }
    Buoy buoy;
    buoy.height = 12;
    server->CreateNetObject(&buoy, kBuoyClass);
    while (client->Count() == 0 && Clock::now() < deadline) {
        server->Update(0, NETUPDATE_OBJECTS | NETUPDATE_CALLS, true);
        client->Update(1, 0, true);
    }
    const uint count = client->Count();
    const int height = clientSide.copies.empty() ? 0 : clientSide.copies.front()->height;
    std::printf("network: server and client on 127.0.0.1, client holds %u replicated object%s (height %d)\n", count,
                count == 1 ? "" : "s", height);
    server->DestroyNetObject(0, &buoy);
    return count == 1 && height == 12 ? 0 : 1;
}
