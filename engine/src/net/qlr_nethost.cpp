#include "net/qlr_nethost.h"

#include <cstring>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "net/qlr_network.h"

namespace qlr {

NetHost::NetHost()
{
    Network::UseEngineAllocator();
    m_pCallBuffer = enet_packet_create(nullptr, CALL_BUFFER_SIZE, ENET_PACKET_FLAG_RELIABLE);
    if (m_pCallBuffer)
        m_pCallWriter = new PacketSerializeOutputAdapter(m_pCallBuffer, this);
}

NetHost::~NetHost()
{
    for (StackEntry& entry : m_Stack) {
        if (entry.packet && entry.packet->referenceCount == 0)
            enet_packet_destroy(entry.packet);
        delete entry.writer;
    }
    delete m_pCallWriter;
    if (m_pCallBuffer)
        enet_packet_destroy(m_pCallBuffer);
}

void NetHost::BeginFrame(float) { ++m_iFrame; }

bool NetHost::BeginPacket(uint size, uint flags, uint64 peerMask)
{
    if (m_iTop + 1 >= MAX_STACK_DEPTH)
        return false;
    StackEntry& entry = m_Stack[m_iTop + 1];
    // A parked packet without a buffer of its own cannot be grown into one.
    if (entry.packet && (!entry.packet->data || (flags & ENET_PACKET_FLAG_NO_ALLOCATE))) {
        enet_packet_destroy(entry.packet);
        entry.packet = nullptr;
    }
    if (entry.packet) {
        if (enet_packet_resize(entry.packet, size) != 0)
            return false;
        entry.packet->flags = flags;
    } else {
        entry.packet = enet_packet_create(nullptr, size, flags);
        if (!entry.packet)
            return false;
    }
    if (!entry.writer) {
        entry.writer = new PacketSerializeOutputAdapter(entry.packet, this);
        if (!entry.writer)
            return false;
    } else {
        *entry.writer = PacketSerializeOutputAdapter(entry.packet, this);
    }
    entry.mask = peerMask;
    ++m_iTop;
    return true;
}

PacketSerializeOutputAdapter* NetHost::BeginMessage(unsigned char type)
{
    StackEntry* top = GetTop();
    if (!top)
        return nullptr;
    top->writer->WriteUByte(type);
    return top->writer;
}

uint NetHost::EndMessage() const { return m_iTop >= 0 ? m_Stack[m_iTop].writer->GetLength() : 0; }

ENetPacket* NetHost::TakeTopPacket()
{
    StackEntry* top = GetTop();
    if (!top)
        return nullptr;
    const uint written = top->writer->GetLength();
    if (written == 0) {
        FinishTop(false);
        return nullptr;
    }
    enet_packet_resize(top->packet, written);
    return top->packet;
}

void NetHost::FinishTop(bool sent)
{
    StackEntry& entry = m_Stack[m_iTop];
    if (sent) {
        // ENet holds the packet for every peer it was queued for; a packet
        // that went to nobody is ours to free.
        if (entry.packet && entry.packet->referenceCount == 0)
            enet_packet_destroy(entry.packet);
        entry.packet = nullptr;
        delete entry.writer;
        entry.writer = nullptr;
    }
    --m_iTop;
}

int NetHost::Send(uint peer, uint channel, ENetPacket* packet)
{
    if (!m_pHost || peer >= m_pHost->peerCount || m_pHost->peers[peer].state != ENET_PEER_STATE_CONNECTED)
        return -1;
    CountSent(packet);
    return enet_peer_send(&m_pHost->peers[peer], static_cast<enet_uint8>(channel), packet);
}

void NetHost::CountPacket(const ENetPacket* packet, bool sent)
{
    const bool reliable = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
    NetStats& s = m_Stats;
    uint& packets = sent ? (reliable ? s.reliablePacketsSent : s.unreliablePacketsSent)
                         : (reliable ? s.reliablePacketsReceived : s.unreliablePacketsReceived);
    uint& bytes = sent ? (reliable ? s.reliableBytesSent : s.unreliableBytesSent)
                       : (reliable ? s.reliableBytesReceived : s.unreliableBytesReceived);
    ++packets;
    bytes += static_cast<uint>(packet->dataLength);
}

void NetHost::OnReceive(PacketSerializeInputAdapter* reader, const ENetEvent&)
{
    if (reader && reader->GetPacket())
        CountReceived(reader->GetPacket());
}

void NetHost::ReceivePacket(const ENetEvent& event, bool read)
{
    if (read) {
        PacketSerializeInputAdapter reader(event.packet, this);
        OnReceive(&reader, event);
    }
    enet_packet_destroy(event.packet);
}

bool NetHost::OnRPC(uint, uint, PacketSerializeInputAdapter*) { return true; }

uint NetHost::RegisterProcedure(const char* name)
{
    const char* pooled = g_pStatic ? g_pStatic->AddString(name) : name;
    const uint id = m_RPNames.Count();
    m_RPNames.Insert(pooled);
    m_RPIndex.Insert(pooled, id); // a name already there keeps its first id
    return id;
}

const char* NetHost::GetRPName(uint id) const { return id < m_RPNames.Count() ? m_RPNames[id] : nullptr; }

void NetHost::DropOverflowingCall()
{
    if (!m_pCallWriter || !m_pCallWriter->HasError())
        return;
    LogSeamF(3, "NetHost: a procedure call did not fit in the call buffer and was dropped");
    m_pCallWriter->ClearError();
    m_pCallWriter->SetPosition(m_iLastCallStart);
    if (m_iCalls)
        --m_iCalls;
}

PacketSerializeOutputAdapter* NetHost::_RPCall(unsigned short object, uint procedure, uint64 mask)
{
    if (!m_pCallWriter)
        return nullptr;
    const bool wide = UsesWideCallHeader();
    if (procedure >= (wide ? 0x8000u : 0x80u))
        return nullptr;
    DropOverflowingCall();
    // One message carries the calls of one set of peers.
    if (IsServer() && m_iCalls && mask != m_iCallMask)
        SendRPC();
    if (IsServer())
        m_iCallMask = mask;
    m_iLastCallStart = m_pCallWriter->GetLength();
    ++m_iCalls;
    const bool onObject = object != NO_OBJECT;
    if (wide)
        m_pCallWriter->WriteUInt16(static_cast<unsigned short>(procedure | (onObject ? 0x8000u : 0u)));
    else
        m_pCallWriter->WriteUByte(static_cast<unsigned char>(procedure | (onObject ? 0x80u : 0u)));
    if (onObject)
        m_pCallWriter->WriteObjectID(object);
    return m_pCallWriter;
}

PacketSerializeOutputAdapter* NetHost::RPCall(uint procedure, uint64 mask)
{
    return _RPCall(NO_OBJECT, procedure, mask);
}

PacketSerializeOutputAdapter* NetHost::RPCall(unsigned short object, uint procedure, uint64 mask)
{
    return _RPCall(object, procedure, mask);
}

PacketSerializeOutputAdapter* NetHost::RPCall(const char* name, uint64 mask)
{
    return RPCall(NO_OBJECT, name, mask);
}

PacketSerializeOutputAdapter* NetHost::RPCall(unsigned short object, const char* name, uint64 mask)
{
    uint id;
    if (!name || !m_RPIndex.Find(name, id))
        return nullptr;
    return _RPCall(object, id, mask);
}

void NetHost::SendRPC()
{
    if (!m_pCallWriter)
        return;
    DropOverflowingCall();
    const uint bytes = m_pCallWriter->GetLength();
    if (m_iCalls && BeginPacket(bytes + 8, ENET_PACKET_FLAG_RELIABLE, m_iCallMask)) {
        PacketSerializeOutputAdapter* writer = BeginMessage(NETMSG_PROCEDURE_CALLS);
        m_Stats.callsSent += m_iCalls;
        writer->WriteUInt16(static_cast<unsigned short>(m_iCalls));
        writer->WriteData(m_pCallBuffer->data, bytes);
        EndPacket();
    }
    m_pCallWriter->SetPosition(0);
    m_iCalls = 0;
    m_iLastCallStart = 0;
    m_iCallMask = ALL_PEERS;
}

bool NetHost::Accepts(const NetObject* object, uint peer) const
{
    // A client takes everything from the server, which owns every object;
    // the server takes from a client only what the object allows.
    return !IsServer() || object->AcceptFrom(peer);
}

bool NetHost::ProcessRPCMessage(PacketSerializeInputAdapter* reader, uint peer)
{
    const uint n = reader->ReadUInt16();
    if (reader->HasError())
        return false;
    m_Stats.callsReceived += n;
    const bool wide = UsesWideCallHeader();
    for (uint i = 0; i < n; ++i) {
        uint id;
        bool onObject;
        if (wide) {
            const uint w = reader->ReadUInt16();
            onObject = (w & 0x8000u) != 0;
            id = w & 0x7FFFu;
        } else {
            const uint b = reader->ReadUByte();
            onObject = (b & 0x80u) != 0;
            id = b & 0x7Fu;
        }
        unsigned short object = NO_OBJECT;
        if (onObject)
            object = reader->ReadObjectID();
        if (reader->HasError())
            return false;
        bool handled;
        if (object == NO_OBJECT) {
            handled = OnRPC(peer, id, reader);
        } else {
            if (object >= MAX_NET_OBJECTS || !m_Objects[object].object)
                return false;
            NetObject* target = m_Objects[object].object;
            if (!Accepts(target, peer))
                return false;
            handled = target->OnRPC(peer, id, reader);
        }
        if (!handled || reader->HasError())
            return false;
    }
    return true;
}

bool NetHost::ProcessNetObjectMessage(PacketSerializeInputAdapter* reader, uint peer)
{
    const uint n = reader->ReadUInt16();
    if (reader->HasError())
        return false;
    m_Stats.updatesReceived += n;
    for (uint i = 0; i < n; ++i) {
        const unsigned short id = reader->ReadObjectID();
        if (reader->HasError())
            return false;
        if (id == NO_OBJECT)
            continue;
        if (id >= MAX_NET_OBJECTS || !m_Objects[id].object)
            return false;
        NetObject* object = m_Objects[id].object;
        if (!Accepts(object, peer))
            return false;
        const uint body = reader->GetLength();
        if (!object->OnMessage(peer, id, reader) || reader->HasError())
            return false;
        if (!IsServer() && reader->GetPacket())
            OnUpdateCarried(id, reader->GetPacket()->data + body, reader->GetLength() - body);
    }
    return true;
}

void NetHost::UpdateNetObject(unsigned short id, NetObject* object, short level)
{
    if (id >= MAX_NET_OBJECTS || !object || m_Objects[id].object != object)
        return;
    ObjectSlot& slot = m_Objects[id];
    if (slot.stamp == 0) {
        if (m_UpdateQueue.Count()) {
            const ObjectSlot& last = m_Objects[m_UpdateQueue[m_UpdateQueue.Count() - 1]];
            if (level < last.level || (level == last.level && m_iFrame < last.stamp))
                m_bQueueSorted = false;
        }
        slot.stamp = m_iFrame;
        slot.level = level;
        m_UpdateQueue.Insert(id);
    } else if (slot.level < level) {
        slot.level = level;
        m_bQueueSorted = false;
    }
}

void NetHost::OnUpdateCarried(unsigned short, const unsigned char*, uint) {}

unsigned short NetHost::GetNetObjectID(const NetObject* object) const
{
    const int i = m_ObjectIndex.Find(Pair<const NetObject*, unsigned short>(object, 0));
    return i >= 0 ? m_ObjectIndex[static_cast<uint>(i)].value : NO_OBJECT;
}

void NetHost::ClearUpdateQueue()
{
    for (unsigned short id : m_UpdateQueue) {
        m_Objects[id].stamp = 0;
        m_Objects[id].level = 0;
    }
    m_UpdateQueue.Clear();
    m_bQueueSorted = true;
}

} // namespace qlr
