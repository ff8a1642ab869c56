#include "net/qlr_netclient.h"

#include "core/qlr_logseam.h"
#include "net/qlr_network.h"

namespace qlr {

bool NetClient::Connect(const ENetAddress& address, uint channels, uint timeout)
{
    if (m_pPeer || !m_pHost)
        return false;
    ENetPeer* peer = enet_host_connect(m_pHost, &address, channels, 0);
    if (!peer)
        return false;
    ENetEvent event;
    if (enet_host_service(m_pHost, &event, timeout) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
        m_pPeer = event.peer;
        return true;
    }
    enet_peer_reset(peer);
    return false;
}

void NetClient::Disconnect()
{
    if (m_pPeer)
        enet_peer_disconnect(m_pPeer, 0);
}

bool NetClient::IsConnected() const { return m_pPeer && m_pPeer->state == ENET_PEER_STATE_CONNECTED; }
bool NetClient::IsDisconnected() const { return m_pPeer && m_pPeer->state == ENET_PEER_STATE_DISCONNECTED; }

int NetClient::Send(uint channel, ENetPacket* packet)
{
    if (!m_pPeer)
        return -1;
    return enet_peer_send(m_pPeer, static_cast<enet_uint8>(channel), packet);
}

void NetClient::EndPacket()
{
    ENetPacket* packet = TakeTopPacket();
    if (!packet)
        return;
    if (m_pPeer)
        enet_peer_send(m_pPeer, 0, packet);
    FinishTop(true);
}

void NetClient::ForgetServer()
{
    m_pPeer = nullptr;
    ClearUpdateQueue();
    // The objects belong to the game: they are neither told nor deleted.
    for (ObjectSlot& slot : m_Objects) {
        slot.object = nullptr;
        slot.stamp = 0;
        slot.level = 0;
    }
}

bool NetClient::Update(uint timeout, uint, bool)
{
    if (!m_pHost)
        return false;
    ++m_Stats.updates;
    if (m_iCalls)
        SendRPC();
    if (BeginPacket(FRAME_PACKET_SIZE, 0, ALL_PEERS)) {
        OnUnreliableFramePacket();
        EndPacket();
    }
    ENetEvent event;
    while (m_pHost && enet_host_service(m_pHost, &event, timeout) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            m_pPeer = event.peer;
            OnConnect(event);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            OnDisconnect(event);
            event.peer->data = nullptr;
            ForgetServer();
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            ReceivePacket(event, true);
            break;
        default:
            break;
        }
    }
    return true;
}

bool NetClient::ReceiveCreations(PacketSerializeInputAdapter* reader)
{
    const uint n = reader->ReadUInt16();
    for (uint i = 0; i < n && !reader->HasError(); ++i) {
        const unsigned short classId = reader->ReadUInt16();
        const unsigned short id = reader->ReadObjectID();
        if (reader->HasError() || id >= MAX_NET_OBJECTS)
            return false;
        LogSeamF(0, " CREATE: %d", static_cast<int>(id));
        NetObject* object = m_pNetwork ? static_cast<NetObject*>(m_pNetwork->CreateInstance(static_cast<uint>(classId)))
                                       : nullptr;
        if (!object) {
            LogSeamF(3, "NetClient: object %d of class %d has no copy here; the packet's further objects are dropped",
                     static_cast<int>(id), static_cast<int>(classId));
            return false;
        }
        ObjectSlot& slot = m_Objects[id];
        if (slot.object)
            slot.object->OnDestroy(id, reader);
        slot.object = object;
        slot.stamp = 0;
        slot.level = 0;
        slot.classId = classId;
        if (!object->OnCreate(id, reader) || reader->HasError()) {
            LogSeamF(3, "NetClient: the creation of object %d does not read whole; the packet's further objects are "
                        "dropped",
                     static_cast<int>(id));
            return false;
        }
        ++m_Stats.objectsCreated;
    }
    return !reader->HasError();
}

bool NetClient::ReceiveDestructions(PacketSerializeInputAdapter* reader)
{
    const uint n = reader->ReadUInt16();
    for (uint i = 0; i < n && !reader->HasError(); ++i) {
        const unsigned short id = reader->ReadObjectID();
        if (reader->HasError())
            return false;
        if (id >= MAX_NET_OBJECTS || !m_Objects[id].object)
            continue;
        ++m_Stats.objectsDestroyed;
        m_Objects[id].object->OnDestroy(id, reader);
        m_Objects[id].object = nullptr;
        m_Objects[id].stamp = 0;
        m_Objects[id].level = 0;
        LogSeamF(0, " DESTROY: %d", static_cast<int>(id));
    }
    return !reader->HasError();
}

void NetClient::OnReceive(PacketSerializeInputAdapter* reader, const ENetEvent&)
{
    CountReceived(reader->GetPacket());
    while (!reader->IsOnEnd()) {
        const unsigned char type = reader->ReadUByte();
        if (reader->HasError())
            return;
        bool ok = true;
        switch (type) {
        case NETMSG_OBJECT_UPDATES:
            ok = ProcessNetObjectMessage(reader, SERVER_PEER);
            break;
        case NETMSG_PROCEDURE_CALLS:
            ok = ProcessRPCMessage(reader, SERVER_PEER);
            break;
        case NETMSG_OBJECT_CREATIONS:
            ok = ReceiveCreations(reader);
            break;
        case NETMSG_OBJECT_DESTRUCTIONS:
            ok = ReceiveDestructions(reader);
            break;
        default:
            OnCustomMessage(type, reader);
            ok = !reader->HasError();
            break;
        }
        if (!ok)
            return;
    }
}

void NetClient::OnConnect(const ENetEvent&) {}
void NetClient::OnDisconnect(const ENetEvent&) {}

} // namespace qlr
