// The client end of a connection: one server peer, a mirror of the server's
// object table whose objects the network module creates by class id, and the
// frame packet with the game's own messages.
#pragma once
#include "net/qlr_nethost.h"

namespace qlr {

class QLR_API NetClient : public NetHost {
public:
    NetClient() = default;

    bool IsServer() const override { return false; }
    bool Update(uint timeout, uint flags, bool sendUpdates) override;
    void EndPacket() override;
    void OnReceive(PacketSerializeInputAdapter* reader, const ENetEvent& event) override;
    virtual void OnConnect(const ENetEvent& event);
    virtual void OnDisconnect(const ENetEvent& event);
    virtual bool OnCustomMessage(unsigned char type, PacketSerializeInputAdapter* reader) = 0;

    // Connects and waits up to timeout ms for the server's answer, servicing
    // only this host.
    bool Connect(const ENetAddress& address, uint channels, uint timeout);
    void Disconnect();
    bool IsConnected() const;
    bool IsDisconnected() const;
    int Send(uint channel, ENetPacket* packet);
    ENetPeer* GetServerPeer() const { return m_pPeer; }

private:
    bool ReceiveCreations(PacketSerializeInputAdapter* reader);
    bool ReceiveDestructions(PacketSerializeInputAdapter* reader);
    void ForgetServer();

    ENetPeer* m_pPeer = nullptr;
};

} // namespace qlr
