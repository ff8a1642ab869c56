#include "net/qlr_network.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

#include "common/qlr_memory.h"
#include "net/qlr_netclient.h"
#include "net/qlr_netserver.h"

namespace qlr {

namespace {

void* ENetAlloc(size_t size)
{
    if (!MemoryManager::SizeFits(size, "ENet"))
        return nullptr;
    return MemoryManager::Alloc(static_cast<uint>(size));
}

void ENetFree(void* block)
{
    if (block)
        MemoryManager::Free(block);
}

// Shared by servers and clients: take the host out of the list and destroy
// its ENet host and the object.
template <class Host> bool DestroyNetHost(Set<Host*>& list, Host* host)
{
    if (!host || !list.Remove(host))
        return false;
    if (ENetHost* enetHost = host->GetENetHost())
        enet_host_destroy(enetHost);
    Network::DetachHost(host);
    delete host;
    return true;
}

} // namespace

void Network::UseEngineAllocator()
{
    static const bool installed = [] {
        ENetCallbacks callbacks = {};
        callbacks.malloc = &ENetAlloc;
        callbacks.free = &ENetFree;
        return enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
    }();
    (void)installed;
}

void Network::AttachHost(NetHost* host, ENetHost* enetHost, Network* network)
{
    host->m_pHost = enetHost;
    host->m_pNetwork = network;
}

void Network::DetachHost(NetHost* host) { AttachHost(host, nullptr, nullptr); }

Network::~Network()
{
    while (m_Servers.Count())
        DestroyServer(m_Servers[m_Servers.Count() - 1]);
    while (m_Clients.Count())
        DestroyClient(m_Clients[m_Clients.Count() - 1]);
    if (m_bInitialized)
        enet_deinitialize();
}

bool Network::Initialize()
{
    if (m_bInitialized)
        return true;
    UseEngineAllocator();
    if (enet_initialize() != 0)
        return false;
    m_bInitialized = true;
    return true;
}

bool Network::CreateServer(NetServer* server, const ENetAddress& address, uint peers, uint incoming, uint outgoing)
{
    if (!server || server->GetNetwork() == this || m_Servers.Find(server) >= 0)
        return false;
    // Channel limit 0: as many as a client asks for.
    ENetHost* host = enet_host_create(&address, peers, 0, incoming, outgoing);
    if (!host)
        return false;
    AttachHost(server, host, this);
    m_Servers.Insert(server);
    return true;
}

bool Network::CreateClient(NetClient* client, uint incoming, uint outgoing)
{
    if (!client || client->GetNetwork() == this || m_Clients.Find(client) >= 0)
        return false;
    ENetHost* host = enet_host_create(nullptr, 1, 0, incoming, outgoing);
    if (!host)
        return false;
    AttachHost(client, host, this);
    m_Clients.Insert(client);
    return true;
}

bool Network::DestroyServer(NetServer* server) { return DestroyNetHost(m_Servers, server); }
bool Network::DestroyClient(NetClient* client) { return DestroyNetHost(m_Clients, client); }

int Network::AddressSetHost(ENetAddress* address, const char* name)
{
    if (!address || !name)
        return -1;
    in_addr parsed;
    if (inet_pton(AF_INET, name, &parsed) == 1) {
        address->host = parsed.s_addr;
        return 0;
    }
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return -1;
    int result = -1;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            address->host = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            result = 0;
            break;
        }
    }
    freeaddrinfo(found);
    return result;
}

int Network::AddressGetHost(const ENetAddress* address, char* buffer, uint length)
{
    return enet_address_get_host(address, buffer, length);
}

ENetPacket* Network::CreatePacket(const void* data, uint length, uint flags)
{
    return enet_packet_create(data, length, flags);
}

void Network::DestroyPacket(ENetPacket* packet)
{
    if (packet)
        enet_packet_destroy(packet);
}

} // namespace qlr
