#include "net/qlr_netserver.h"

#include <algorithm>
#include <cstring>

#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"

namespace qlr {

NetServer::NetServer()
{
    if (!Timer::IsInitialized())
        Timer::Init();
}

uint64 NetServer::GetClockTicks() const { return Timer::GetTicks(); }

uint NetServer::PeerIndex(const ENetPeer* peer) const { return static_cast<uint>(peer - m_pHost->peers); }

unsigned short NetServer::CreateNetObject(NetObject* object, unsigned short classId)
{
    uint id = m_iLowestFree;
    while (id < MAX_NET_OBJECTS && m_Objects[id].object)
        ++id;
    if (id >= MAX_NET_OBJECTS || !object)
        return NO_OBJECT;
    m_iLowestFree = id + 1;
    LogSeamF(0, "  SERVER CREATE: %d", static_cast<int>(id));
    ObjectSlot& slot = m_Objects[id];
    slot.object = object;
    slot.stamp = 0;
    slot.level = 0;
    slot.classId = classId;
    const unsigned short sid = static_cast<unsigned short>(id);
    m_ObjectIndex.Insert(Pair<const NetObject*, unsigned short>(object, sid));
    m_Created.Insert(sid);
    UpdateNetObject(sid, object, 0);
    return sid;
}

bool NetServer::DestroyNetObject(unsigned short id, const NetObject* object)
{
    if (id >= MAX_NET_OBJECTS || !object || m_Objects[id].object != object)
        return false;
    LogSeamF(0, "  SERVER DESTROY: %d", static_cast<int>(id));
    m_ObjectIndex.Remove(Pair<const NetObject*, unsigned short>(object, 0));
    ObjectSlot& slot = m_Objects[id];
    if (slot.stamp != 0) {
        for (uint i = m_UpdateQueue.Count(); i-- > 0;) {
            if (m_UpdateQueue[i] == id) {
                m_UpdateQueue.RemoveAtSwap(i);
                m_bQueueSorted = false;
            }
        }
    }
    m_Created.Remove(id);
    m_Destroyed.Insert(id);
    slot.object = nullptr;
    slot.stamp = 0;
    slot.level = 0;
    if (id < m_iLowestFree)
        m_iLowestFree = id;
    return true;
}

void NetServer::WriteObjectEntry(unsigned char type, unsigned short id, PacketSerializeOutputAdapter* writer)
{
    if (type == NETMSG_OBJECT_CREATIONS) {
        writer->WriteUInt16(m_Objects[id].classId);
        writer->WriteObjectID(id);
        m_Objects[id].object->OnCreate(id, writer);
    } else {
        writer->WriteObjectID(id);
    }
}

void NetServer::PatchCount(PacketSerializeOutputAdapter* writer, uint at, uint count)
{
    unsigned char* data = writer->GetPacket()->data + at;
    data[1] = static_cast<unsigned char>(count);
    data[2] = static_cast<unsigned char>(count >> 8);
}

bool NetServer::WriteObjectMessages(unsigned char type, const unsigned short* ids, uint count)
{
    StackEntry* top = GetTop();
    const uint size = top->writer->GetLimit();
    const uint flags = top->packet->flags;
    const uint64 mask = top->mask;
    PacketSerializeOutputAdapter* writer = top->writer;
    uint countAt = 0, written = 0;
    bool open = false;
    for (uint i = 0; i < count;) {
        if (!open) {
            const uint headerAt = writer->GetLength();
            writer->WriteUByte(type);
            countAt = writer->GetLength();
            writer->WriteUInt16(0);
            open = !writer->HasError();
            written = 0;
            if (!open) {
                writer->ClearError();
                writer->SetPosition(headerAt);
                if (headerAt == 0)
                    return false; // not even a header fits a packet of this size
            }
        }
        if (open) {
            const uint start = writer->GetLength();
            WriteObjectEntry(type, ids[i], writer);
            if (!writer->HasError()) {
                ++written;
                ++i;
                continue;
            }
            writer->ClearError();
            writer->SetPosition(start);
            if (written == 0 && countAt == 2) {
                // Alone in a fresh packet and still too large: it never fits.
                LogSeamF(4, "NetServer: the %s of object %d does not fit in a packet; dropped",
                         type == NETMSG_OBJECT_CREATIONS ? "creation" : "destruction", static_cast<int>(ids[i]));
                ++i;
                continue;
            }
            PatchCount(writer, countAt, written);
            open = false;
        }
        EndPacket();
        if (!BeginPacket(size, flags, mask))
            return false;
        writer = GetTop()->writer;
    }
    if (open)
        PatchCount(writer, countAt, written);
    return true;
}

void NetServer::CreateNetObjects(uint64 peerMask)
{
    Array<unsigned short> ids;
    for (uint id = 0; id < MAX_NET_OBJECTS; ++id) {
        if (m_Objects[id].object)
            ids.Insert(static_cast<unsigned short>(id));
    }
    if (ids.Count() == 0 || !BeginPacket(ALL_OBJECTS_PACKET_SIZE, ENET_PACKET_FLAG_RELIABLE, peerMask))
        return;
    if (WriteObjectMessages(NETMSG_OBJECT_CREATIONS, ids.GetData(), ids.Count()))
        EndPacket();
}

void NetServer::SendAllUpdates(uint64 peerMask)
{
    bool open = false;
    uint countAt = 0, written = 0;
    PacketSerializeOutputAdapter* writer = nullptr;
    for (uint id = 0; id < MAX_NET_OBJECTS;) {
        NetObject* object = m_Objects[id].object;
        if (!object) {
            ++id;
            continue;
        }
        if (!open) {
            if (!BeginPacket(ALL_OBJECTS_PACKET_SIZE, ENET_PACKET_FLAG_RELIABLE, peerMask))
                return;
            writer = BeginMessage(NETMSG_OBJECT_UPDATES);
            countAt = writer->GetLength();
            writer->WriteUInt16(0);
            written = 0;
            open = true;
        }
        const uint start = writer->GetLength();
        writer->WriteObjectID(static_cast<unsigned short>(id));
        const uint body = writer->GetLength();
        object->OnUpdate(static_cast<unsigned short>(id), writer);
        if (!writer->HasError()) {
            OnUpdateCarried(static_cast<unsigned short>(id), writer->GetPacket()->data + body,
                            writer->GetLength() - body);
            ++written;
            ++id;
            continue;
        }
        writer->ClearError();
        writer->SetPosition(start);
        if (written == 0) {
            LogSeamF(4, "NetServer: the update of object %d does not fit in a packet; dropped",
                     static_cast<int>(id));
            ++id;
            continue;
        }
        // The packet is full: it goes, and the next one takes this object.
        PatchCount(writer, countAt, written);
        EndPacket();
        open = false;
    }
    if (!open)
        return;
    if (written == 0)
        writer->SetPosition(0); // nothing to send
    else
        PatchCount(writer, countAt, written);
    EndPacket();
}

void NetServer::WriteObjectUpdates()
{
    // Lower levels first, then the longest waiting.
    unsigned short* queue = m_UpdateQueue.GetData();
    const ObjectSlot* slots = m_Objects;
    if (!m_bQueueSorted) {
        std::stable_sort(queue, queue + m_UpdateQueue.Count(), [slots](unsigned short a, unsigned short b) {
            if (slots[a].level != slots[b].level)
                return slots[a].level < slots[b].level;
            return slots[a].stamp < slots[b].stamp;
        });
        m_bQueueSorted = true;
    }

    PacketSerializeOutputAdapter* writer = BeginMessage(NETMSG_OBJECT_UPDATES);
    const uint countAt = writer->GetLength();
    writer->WriteUInt16(0);
    if (writer->HasError())
        return;
    uint written = 0; // entries in the message
    uint taken = 0;   // ids leaving the queue
    const uint queued = m_UpdateQueue.Count();
    for (; taken < queued; ++taken) {
        const unsigned short id = queue[taken];
        ObjectSlot& slot = m_Objects[id];
        const uint start = writer->GetLength();
        uint body = start;
        if (slot.object) {
            writer->WriteObjectID(id);
            body = writer->GetLength();
            slot.object->OnUpdate(id, writer);
        } else {
            writer->WriteObjectID(NO_OBJECT);
        }
        const bool overflow = writer->HasError();
        if (overflow || (writer->GetLength() > FRAME_PACKET_CUT && written > 0)) {
            writer->ClearError();
            writer->SetPosition(start);
            if (!overflow || written > 0) {
                // The rest waits for the next message, keeping its place.
                m_Stats.updatesDeferred += queued - taken;
                break;
            }
            // First in the message and still too large for the packet: it
            // never fits, so it must not hold up the queue.
            LogSeamF(4, "NetServer: the update of object %d does not fit in a packet; dropped",
                     static_cast<int>(id));
            slot.stamp = 0;
            slot.level = 0;
            continue;
        }
        if (slot.object) {
            ++m_Stats.updatesSent;
            if (writer->GetPacket())
                OnUpdateCarried(id, writer->GetPacket()->data + body, writer->GetLength() - body);
        }
        ++written;
        slot.stamp = 0;
        slot.level = 0;
    }
    // The written ids leave the front of the queue.
    const uint rest = queued - taken;
    if (taken)
        std::memmove(queue, queue + taken, rest * sizeof(unsigned short));
    while (m_UpdateQueue.Count() > rest)
        m_UpdateQueue.RemoveAtSwap(m_UpdateQueue.Count() - 1);
    PatchCount(writer, countAt, written);
}

bool NetServer::Update(uint timeout, uint flags, bool sendUpdates)
{
    if (!m_pHost)
        return false;
    ++m_Stats.updates;
    if ((flags & NETUPDATE_CALLS) && m_iCalls)
        SendRPC();
    if (flags & NETUPDATE_OBJECTS) {
        if ((m_Created.Count() || m_Destroyed.Count()) &&
            BeginPacket(OBJECTS_PACKET_SIZE, ENET_PACKET_FLAG_RELIABLE, ALL_PEERS)) {
            // Destructions first: an id destroyed and taken again in this
            // step is destroyed on the clients before it is created.
            if (WriteObjectMessages(NETMSG_OBJECT_DESTRUCTIONS, m_Destroyed.GetData(), m_Destroyed.Count()) &&
                WriteObjectMessages(NETMSG_OBJECT_CREATIONS, m_Created.GetData(), m_Created.Count()))
                EndPacket();
        }
        if (sendUpdates && BeginPacket(FRAME_PACKET_SIZE, 0, ALL_PEERS)) {
            OnUnreliableFramePacket();
            const uint64 now = GetClockTicks();
            const double elapsed = Timer::GetFrequency()
                                       ? static_cast<double>(now - m_iLastUpdateTicks) /
                                             static_cast<double>(Timer::GetFrequency()) * 1000.0
                                       : UPDATE_INTERVAL_MS + 1.0;
            if (elapsed > UPDATE_INTERVAL_MS) {
                WriteObjectUpdates();
                m_iLastUpdateTicks = now;
            }
            EndPacket();
        }
    }
    m_Created.Clear();
    m_Destroyed.Clear();

    ENetEvent event;
    while (m_pHost && enet_host_service(m_pHost, &event, timeout) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(PeerIndex(event.peer), event);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            OnDisconnect(PeerIndex(event.peer), event);
            event.peer->data = nullptr;
            if (GetConnectedNum() == 0)
                ClearUpdateQueue();
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            ReceivePacket(event, !(flags & NETUPDATE_DROP_RECEIVED));
            break;
        default:
            break;
        }
    }
    return true;
}

void NetServer::EndPacket()
{
    ENetPacket* packet = TakeTopPacket();
    if (!packet)
        return;
    StackEntry* top = GetTop();
    if (top->mask == ALL_PEERS && m_pHost) {
        Broadcast(0, packet); // frees the packet when no peer took it
        top->packet = nullptr;
    } else if (m_pHost) {
        for (uint i = 0; i < MAX_NET_PEERS && i < m_pHost->peerCount; ++i) {
            if ((top->mask >> i) & 1u)
                Send(i, 0, packet);
        }
    }
    FinishTop(true);
}

int NetServer::Broadcast(uint channel, ENetPacket* packet)
{
    if (!m_pHost)
        return -1;
    CountSent(packet);
    enet_host_broadcast(m_pHost, static_cast<enet_uint8>(channel), packet);
    return 0;
}

void NetServer::OnReceive(PacketSerializeInputAdapter* reader, const ENetEvent& event)
{
    CountReceived(reader->GetPacket());
    const uint peer = m_pHost && event.peer ? PeerIndex(event.peer) : SERVER_PEER;
    while (!reader->IsOnEnd()) {
        const unsigned char type = reader->ReadUByte();
        if (reader->HasError())
            return;
        switch (type) {
        case NETMSG_OBJECT_UPDATES:
            if (!ProcessNetObjectMessage(reader, peer))
                return;
            break;
        case NETMSG_PROCEDURE_CALLS:
            if (!ProcessRPCMessage(reader, peer))
                return;
            break;
        case NETMSG_OBJECT_CREATIONS:
        case NETMSG_OBJECT_DESTRUCTIONS:
            // Only the server creates and destroys objects: a client that
            // sends these gets the rest of its packet dropped.
            return;
        default:
            OnCustomMessage(peer, type, reader);
            if (reader->HasError())
                return;
            break;
        }
    }
}

void NetServer::OnConnect(uint, const ENetEvent&) {}
void NetServer::OnDisconnect(uint, const ENetEvent&) {}

void NetServer::DisconnectClient(uint peer)
{
    if (!m_pHost || peer >= m_pHost->peerCount)
        return;
    enet_peer_disconnect(&m_pHost->peers[peer], peer);
    if (GetConnectedNum() == 0) {
        ClearUpdateQueue();
        m_Created.Clear();
        m_Destroyed.Clear();
    }
}

uint NetServer::GetClientsNum() const { return m_pHost ? static_cast<uint>(m_pHost->peerCount) : 0; }

uint NetServer::GetConnectedNum() const
{
    uint n = 0;
    for (uint i = 0; m_pHost && i < m_pHost->peerCount; ++i) {
        if (m_pHost->peers[i].state == ENET_PEER_STATE_CONNECTED)
            ++n;
    }
    return n;
}

ENetPeerState NetServer::GetClientState(uint peer) const
{
    if (!m_pHost || peer >= m_pHost->peerCount)
        return ENET_PEER_STATE_DISCONNECTED;
    return m_pHost->peers[peer].state;
}

} // namespace qlr
