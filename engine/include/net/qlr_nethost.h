// The common base of the network server and client: one ENet host, the stack
// of packets being built, message headers, the registry and buffer of remote
// procedure calls, the table of replicated objects and the traffic counters.
//
// A packet is a run of messages; each starts with a UByte entry holding its
// type: 1 object updates, 2 object creations, 3 object destructions, 4
// procedure calls; every other type is the game's own.
#pragma once
#include <enet/enet.h>

#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memory.h"
#include "net/qlr_netobject.h"
#include "net/qlr_netstats.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace qlr {

class Network;

enum NetMessageType : unsigned char {
    NETMSG_OBJECT_UPDATES = 1,
    NETMSG_OBJECT_CREATIONS = 2,
    NETMSG_OBJECT_DESTRUCTIONS = 3,
    NETMSG_PROCEDURE_CALLS = 4,
};

class QLR_API NetHost {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint MAX_NET_OBJECTS = 8192;
    static constexpr uint MAX_NET_PEERS = 64;
    // A peer mask naming every peer.
    static constexpr uint64 ALL_PEERS = ~static_cast<uint64>(0);
    // The peer argument of what a client receives: the server.
    static constexpr uint SERVER_PEER = 0xFFFFFFFFu;
    // An object id naming no object.
    static constexpr unsigned short NO_OBJECT = 0xFFFF;
    // Procedure-call headers take the wide form from this registry size on.
    static constexpr uint WIDE_CALL_HEADER_PROCEDURES = 128;
    static constexpr uint CALL_BUFFER_SIZE = 8192;
    // The unreliable frame packet of every update.
    static constexpr uint FRAME_PACKET_SIZE = 4096;

    NetHost();
    NetHost(const NetHost&) = delete;
    NetHost& operator=(const NetHost&) = delete;

    virtual bool IsServer() const = 0;
    virtual bool Update(uint timeout, uint flags, bool sendUpdates) = 0;
    // Pops the top packet and sends it when anything was written into it.
    virtual void EndPacket() = 0;
    // Counts the received packet; server and client take it apart.
    virtual void OnReceive(PacketSerializeInputAdapter* reader, const ENetEvent& event);
    // A call addressed to no object; the game reads its arguments.
    virtual bool OnRPC(uint peer, uint procedure, PacketSerializeInputAdapter* reader);
    // Called while the frame packet is the top packet: the game's messages.
    virtual void OnUnreliableFramePacket() {}
    // An object's entry of an object update message, the bytes behind its
    // id: on a server once the entry stays in the packet that goes out, on
    // a client once the object has read it whole. What the peers hold of
    // an object is what its last such entry carried.
    virtual void OnUpdateCarried(unsigned short id, const unsigned char* entry, uint size);
    virtual ~NetHost();

    void BeginFrame(float);
    void EndFrame() {}
    uint GetFrameNumber() const { return m_iFrame; }

    // Pushes a packet of `size` data bytes with the ENet flags, for the
    // peers of the mask; false when eight packets are begun already or the
    // packet cannot be had.
    bool BeginPacket(uint size, uint flags, uint64 peerMask);
    // Writes the message header into the top packet and answers its writer;
    // null when no packet is begun.
    PacketSerializeOutputAdapter* BeginMessage(unsigned char type);
    // The bytes written into the top packet so far.
    uint EndMessage() const;

    // The next procedure id for the name, which is kept as its copy in the
    // engine's string pool (without a pool, the caller's text must outlive
    // the host). Both ends register the same names in the same order.
    uint RegisterProcedure(const char* name);
    const char* GetRPName(uint id) const;
    uint GetProcedureCount() const { return m_RPNames.Count(); }
    // A call header in the call buffer; the caller writes the arguments into
    // the writer answered. Null for a name that is not registered or an id
    // the header cannot carry. A server's calls go to the peers of the mask
    // (bit i the peer of index i): the buffered calls of another mask leave
    // first, so every peer still gets its calls in the order they were
    // made. A client's calls go to the server whatever the mask.
    PacketSerializeOutputAdapter* RPCall(uint procedure, uint64 mask = ALL_PEERS);
    PacketSerializeOutputAdapter* RPCall(unsigned short object, uint procedure, uint64 mask = ALL_PEERS);
    PacketSerializeOutputAdapter* RPCall(const char* name, uint64 mask = ALL_PEERS);
    PacketSerializeOutputAdapter* RPCall(unsigned short object, const char* name, uint64 mask = ALL_PEERS);
    uint GetPendingCalls() const { return m_iCalls; }

    // Queues the object for the next object update message; a higher level
    // goes later. Ignored unless the slot holds that object.
    void UpdateNetObject(unsigned short id, NetObject* object, short level);
    unsigned short GetNetObjectID(const NetObject* object) const;
    NetObject* GetNetObject(unsigned short id) const
    {
        return id < MAX_NET_OBJECTS ? m_Objects[id].object : nullptr;
    }
    uint GetUpdateQueueLength() const { return m_UpdateQueue.Count(); }

    const NetStats& GetStats() const { return m_Stats; }
    Network* GetNetwork() const { return m_pNetwork; }
    ENetHost* GetENetHost() const { return m_pHost; }

protected:
    static constexpr int MAX_STACK_DEPTH = 8;

    struct ObjectSlot {
        NetObject* object;
        uint stamp; // frame number when queued, 0 while not queued
        short level;
        unsigned short classId;
    };
    struct StackEntry {
        ENetPacket* packet;
        PacketSerializeOutputAdapter* writer;
        uint64 mask;
    };

    int Send(uint peer, uint channel, ENetPacket* packet);
    PacketSerializeOutputAdapter* _RPCall(unsigned short object, uint procedure, uint64 mask);
    void SendRPC();
    bool ProcessRPCMessage(PacketSerializeInputAdapter* reader, uint peer);
    bool ProcessNetObjectMessage(PacketSerializeInputAdapter* reader, uint peer);

    bool UsesWideCallHeader() const { return m_RPNames.Count() >= WIDE_CALL_HEADER_PROCEDURES; }
    void CountReceived(const ENetPacket* packet) { CountPacket(packet, false); }
    void CountSent(const ENetPacket* packet) { CountPacket(packet, true); }
    // One packet and its bytes into the sent or received counters, reliable
    // or unreliable by its flags.
    void CountPacket(const ENetPacket* packet, bool sent);
    StackEntry* GetTop() { return m_iTop >= 0 ? &m_Stack[m_iTop] : nullptr; }
    // A received packet: read through OnReceive unless dropped, then freed.
    void ReceivePacket(const ENetEvent& event, bool read);
    // The top packet, cut to what was written, ready to go; null, with the
    // packet parked and the top gone down, when nothing was written.
    ENetPacket* TakeTopPacket();
    // After the top packet went to ENet: the entry forgets it (a packet no
    // peer took is destroyed) and the top goes down.
    void FinishTop(bool sent);
    // Clears the update queue and the queue stamps of its objects.
    void ClearUpdateQueue();
    // Whether a message from this peer may reach the object.
    bool Accepts(const NetObject* object, uint peer) const;

    ENetHost* m_pHost = nullptr;
    NetStats m_Stats;
    uint m_iFrame = 1;
    StackEntry m_Stack[MAX_STACK_DEPTH] = {};
    int m_iTop = -1;
    Network* m_pNetwork = nullptr;
    ObjectSlot m_Objects[MAX_NET_OBJECTS] = {};
    Set<Pair<const NetObject*, unsigned short>> m_ObjectIndex;
    Set<unsigned short> m_Created;
    Set<unsigned short> m_Destroyed;
    Array<unsigned short> m_UpdateQueue;
    // Whether the queue stands in its sending order (level, then stamp):
    // appending in order keeps it so, and the sort is skipped.
    bool m_bQueueSorted = true;
    Array<const char*> m_RPNames;
    HashMap<const char*, uint> m_RPIndex;
    ENetPacket* m_pCallBuffer = nullptr;
    PacketSerializeOutputAdapter* m_pCallWriter = nullptr;
    uint m_iCalls = 0;
    uint m_iLastCallStart = 0; // where the newest call's header begins
    uint64 m_iCallMask = ALL_PEERS; // the peers of the buffered calls

private:
    friend class Network;
    // Drops the newest call when the call buffer could not hold it whole.
    void DropOverflowingCall();
};

} // namespace qlr
