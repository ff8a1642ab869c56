// The authoritative end of a connection: owns the replicated objects and
// tells every client, each update, which were destroyed and created (one
// reliable packet) and, at most every 40 ms, the state of the queued objects
// (the unreliable frame packet, cut near 1500 bytes).
#pragma once
#include "net/qlr_nethost.h"

namespace qlr {

// Flags of Update.
enum NetUpdateFlags : uint {
    NETUPDATE_OBJECTS = 1,      // creations, destructions and the frame packet
    NETUPDATE_CALLS = 2,        // the buffered procedure calls
    NETUPDATE_DROP_RECEIVED = 0x100, // received packets are dropped unread
};

class QLR_API NetServer : public NetHost {
public:
    // Sizes of the packets the server builds.
    static constexpr uint OBJECTS_PACKET_SIZE = 8192;
    static constexpr uint ALL_OBJECTS_PACKET_SIZE = 32768;
    // The object update message stops growing past this many packet bytes.
    static constexpr uint FRAME_PACKET_CUT = 1500;
    static constexpr double UPDATE_INTERVAL_MS = 40.0;

    NetServer();

    bool IsServer() const override { return true; }
    bool Update(uint timeout, uint flags, bool sendUpdates) override;
    void EndPacket() override;
    void OnReceive(PacketSerializeInputAdapter* reader, const ENetEvent& event) override;
    virtual void OnConnect(uint peer, const ENetEvent& event);
    virtual void OnDisconnect(uint peer, const ENetEvent& event);
    // A message of the game's own type; the handler reads exactly its body.
    virtual bool OnCustomMessage(uint peer, unsigned char type, PacketSerializeInputAdapter* reader) = 0;

    // The lowest free id, or 65535 when all slots hold objects.
    unsigned short CreateNetObject(NetObject* object, unsigned short classId);
    bool DestroyNetObject(unsigned short id, const NetObject* object);

    int Broadcast(uint channel, ENetPacket* packet);
    void DisconnectClient(uint peer);
    uint GetClientsNum() const;
    uint GetConnectedNum() const;
    ENetPeerState GetClientState(uint peer) const;

protected:
    // Sends a creation message of every object to the peers of the mask: a
    // client that has just joined.
    void CreateNetObjects(uint64 peerMask);
    // Sends an update message of every object, in ascending id order, to the
    // peers of the mask in reliable packets of 32768 bytes (as many as the
    // updates need): those peers then hold every object's current state,
    // whatever frame packets were lost. The update queue keeps its place.
    void SendAllUpdates(uint64 peerMask);
    // The clock of the 40 ms update interval (timer ticks).
    virtual uint64 GetClockTicks() const;

private:
    // One entry of a creation (2) or destruction (3) message.
    void WriteObjectEntry(unsigned char type, unsigned short id, PacketSerializeOutputAdapter* writer);
    // A message of that type with an entry for each id into the top packet;
    // when the packet is full it goes and another of the same size, flags
    // and mask takes the rest (reliable packets of a channel arrive in
    // order). False when no further packet could be begun.
    bool WriteObjectMessages(unsigned char type, const unsigned short* ids, uint count);
    // The count of the message whose UInt16 count entry stands at `at`.
    static void PatchCount(PacketSerializeOutputAdapter* writer, uint at, uint count);
    void WriteObjectUpdates();
    uint PeerIndex(const ENetPeer* peer) const;

    uint64 m_iLastUpdateTicks = 0;
    uint m_iLowestFree = 0; // no slot below it is free
};

} // namespace qlr
