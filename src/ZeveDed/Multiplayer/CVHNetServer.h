// The game's network server: the table of client slots, the answer to a
// client's hello (the welcome), the ready client's network objects and
// player, the clients' packet numbers, the world time in every frame
// packet, the procedure calls a server handles, and the goodbye to every
// client at shutdown. A client's calls count only once its slot is ready;
// each client acts for its own player (its index + 1) whatever its packets
// say.
#pragma once

#include <chrono>
#include <string>

#include "ZeveDed/Multiplayer/CarriedState.h"
#include "ZeveDed/Multiplayer/GameProtocol.h"
#include "net/qlr_netserver.h"

class CVHNetwork;
class CGame;

class CVHNetServer : public qlr::NetServer {
public:
    enum SlotState { SlotFree = 0, SlotHello = 2, SlotWelcomed = 3, SlotReady = 4 };
    struct ClientSlot {
        std::string name;
        int index = 0;
        int state = SlotFree;
        gameprotocol::PacketCounter packets;
        // When the slot's handshake began, and the calls it sent before it
        // was ready.
        std::chrono::steady_clock::time_point joinStarted{};
        int strayCalls = 0;
    };
    // Calls from a slot that is not ready, after which it is disconnected.
    static constexpr int MaxStrayCalls = 3;
    static constexpr unsigned WelcomePacketSize = 512;
    static constexpr unsigned GoodbyePacketSize = 100;

    explicit CVHNetServer(const char* name);
    ~CVHNetServer() override;

    // The engine's server on every local address at the port (0: a free
    // port of the system's choosing), for 16 clients; false without a
    // module or when the port cannot be had.
    bool Create(qlr::Network* network, int port);
    bool Destroy(qlr::Network* network);
    // The port the server listens on.
    int GetPort() const;

    void NewClient(unsigned index, const char* name);
    bool IsClientReady(unsigned index) const;
    bool HasReadyClient() const;
    // The ready client of that name, or -1.
    int FindClientByName(const char* name) const;
    // The one ready client of that name: its slot index; -1 when no ready
    // client has it, NameHeldTwice when two or more do (peers choose their
    // own names, so a name alone may not tell them apart).
    static constexpr int NameHeldTwice = -2;
    int FindOnlyClientByName(const char* name) const;
    void Shutdown();

    // One service pass: the update flags 3 while a peer is connected, a
    // world is current and a slot is ready (else 0), the frame packet unless
    // the clients are synchronising; then the handshakes that ran out of
    // time end, and the synchronisation ends when no client is joining.
    void Service(unsigned timeout, bool framePacket);

    // A call to one client alone (a batch of its own), or queued for all.
    template <class Write> bool CallClient(unsigned index, unsigned procedure, Write write)
    {
        if (index >= gameprotocol::MaxClients ||
            !BeginPacket(CallPacketSize, ENET_PACKET_FLAG_RELIABLE, gameprotocol::ClientMask(index)))
            return false;
        qlr::PacketSerializeOutputAdapter* writer = BeginCall(procedure);
        if (writer)
            write(*writer);
        EndPacket();
        return writer != nullptr;
    }
    template <class Write> bool CallAll(unsigned procedure, Write write)
    {
        qlr::PacketSerializeOutputAdapter* writer = RPCall(procedure, ALL_PEERS);
        if (!writer)
            return false;
        write(*writer);
        return true;
    }

    bool OnRPC(qlr::uint peer, qlr::uint procedure, qlr::PacketSerializeInputAdapter* reader) override;
    void OnUnreliableFramePacket() override;
    void OnConnect(qlr::uint peer, const ENetEvent& event) override;
    void OnDisconnect(qlr::uint peer, const ENetEvent& event) override;
    bool OnCustomMessage(qlr::uint peer, unsigned char type, qlr::PacketSerializeInputAdapter* reader) override
    {
        return OnGameMessage(peer, type, *reader);
    }
    bool OnGameMessage(unsigned index, unsigned char type, qlr::PacketSerializeInputAdapter& reader);

    const ClientSlot& GetSlot(unsigned index) const { return m_slots[index]; }
    int GetUsedSlots() const { return m_usedSlots; }
    const std::string& GetName() const { return m_name; }
    // The clients' messages to the server: how many came, the last one and
    // its sender; and how many goodbyes the shutdown sent.
    int GetMessagesReceived() const { return m_messagesReceived; }
    const std::string& GetLastMessage() const { return m_lastMessage; }
    const std::string& GetLastMessageFrom() const { return m_lastMessageFrom; }
    int GetGoodbyesSent() const { return m_goodbyesSent; }
    // How long a client may take from its hello to its synchronised answer.
    void SetJoinTimeout(std::chrono::milliseconds timeout) { m_joinTimeout = timeout; }

    using qlr::NetServer::CreateNetObjects;

    void OnUpdateCarried(unsigned short id, const unsigned char* entry, qlr::uint size) override;
    // A client's packet, message by message; one that does not read whole
    // is logged once and the rest of it dropped.
    void OnReceive(qlr::PacketSerializeInputAdapter* reader, const ENetEvent& event) override;
    int GetMalformedPackets() const { return m_malformedPackets; }
    // The match's minute: what is pending goes out, the ready clients get
    // every object's state reliably, the hash of what the packets have
    // carried is logged, and the ready clients get the match clock (the
    // minute in seconds) after that state, on which they log theirs.
    void ShareMinute(int minute);
    // The hash of what the packets have carried of the objects the clients
    // were told of, and how many those are.
    std::uint64_t CarriedHash(unsigned* objects = nullptr) const;

protected:
    // The name of the session's current world; null while there is none.
    virtual const char* CurrentWorldName() const;
    // The current world's time (ms); false while there is no world.
    virtual bool CurrentWorldTime(float& time) const;

private:
    static constexpr unsigned CallPacketSize = 1024;
    qlr::PacketSerializeOutputAdapter* BeginCall(unsigned procedure);
    void SetClientSlot(unsigned index, const char* name);
    void FreeSlot(unsigned index);
    void SendSelectPlayer(unsigned index);
    // A call from a slot that is not ready: dropped, and the slot ends
    // when it keeps sending them.
    void DropStrayCall(unsigned index, unsigned procedure);
    void EndLateHandshakes();
    bool CheckHelloName(unsigned index, const std::string& name) const;

    std::string m_name;
    ClientSlot m_slots[gameprotocol::MaxClients];
    int m_usedSlots = 0;
    int m_port = 0;
    int m_messagesReceived = 0;
    std::string m_lastMessage, m_lastMessageFrom;
    int m_goodbyesSent = 0;
    // The join spans the client's world load, in which it may be silent for
    // as long as a peer may be.
    std::chrono::milliseconds m_joinTimeout{2 * gameprotocol::PeerSilenceMaximumMs};
    CarriedState m_carried;
    int m_malformedPackets = 0;
};
