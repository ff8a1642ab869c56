// The network module: starts ENet with the engine's allocator, creates the
// ENet host behind each server and client it is given (and owns them from
// then on), resolves addresses and makes packets. The game derives its module
// from it and answers CreateInstance (class id) with a new replicated object,
// as a NetObject pointer, for the client's copies.
#pragma once
#include <enet/enet.h>

#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "core/qlr_typeids.h"

namespace qlr {

class NetHost;
class NetServer;
class NetClient;

class QLR_API Network : public Module {
    QLR_TYPE_INFO(Network, Module, MODULE_NETWORK)
public:
    Network() = default;
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;
    ~Network() override;

    bool Initialize();
    bool IsInitialized() const { return m_bInitialized; }
    bool CreateServer(NetServer* server, const ENetAddress& address, uint peers, uint incoming, uint outgoing);
    bool CreateClient(NetClient* client, uint incoming, uint outgoing);
    bool DestroyServer(NetServer* server);
    bool DestroyClient(NetClient* client);
    uint GetNumServers() const { return m_Servers.Count(); }
    uint GetNumClients() const { return m_Clients.Count(); }
    NetServer* GetNetServer(uint index) const { return index < m_Servers.Count() ? m_Servers[index] : nullptr; }
    NetClient* GetNetClient(uint index) const { return index < m_Clients.Count() ? m_Clients[index] : nullptr; }

    // The host part of the address from a dotted IPv4 address or a name;
    // -1, with the address unchanged, when neither gives one.
    static int AddressSetHost(ENetAddress* address, const char* name);
    static int AddressGetHost(const ENetAddress* address, char* buffer, uint length);
    static ENetPacket* CreatePacket(const void* data, uint length, uint flags);
    static void DestroyPacket(ENetPacket* packet);

    // Points ENet's allocation at the engine's memory manager (once; every
    // packet record and buffer comes from there).
    static void UseEngineAllocator();

    // Gives the host its ENet host and network, or takes them back.
    static void AttachHost(NetHost* host, ENetHost* enetHost, Network* network);
    static void DetachHost(NetHost* host);

private:
    bool m_bInitialized = false;
    Set<NetServer*> m_Servers;
    Set<NetClient*> m_Clients;
};

} // namespace qlr
