// The game's network client: says hello with its player name once
// connected, accepts or refuses the server's welcome, has the world the
// server names loaded, tells the server when it is ready and when it has
// synchronised, numbers its packets, follows the server's clock, reacts to
// the goodbye and handles the procedure calls a client receives.
#pragma once

#include <string>

#include "ZeveDed/Multiplayer/CarriedState.h"
#include "ZeveDed/Multiplayer/GameProtocol.h"
#include "net/qlr_netclient.h"

class CVHNetClient : public qlr::NetClient {
public:
    enum ConnectionState { NotAccepted = 0, Accepted = 4 };

    explicit CVHNetClient(const char* playerName);
    ~CVHNetClient() override;

    // The engine's client (one peer, no bandwidth limits) and the start of
    // its connection to the server at the port on this machine; false
    // without a module or when the host cannot be made.
    bool Create(qlr::Network* network, int port);
    bool Destroy(qlr::Network* network);

    // When connected: leaves the server and forgets the connection.
    void Disconnect();
    bool IsConnected() const { return m_connectionId != -1; }

    // One service pass: the ready message once the named world has loaded,
    // the synchronised answer once the server chose the player, then the
    // engine's update.
    void Service(unsigned timeout);

    bool OnRPC(qlr::uint peer, qlr::uint procedure, qlr::PacketSerializeInputAdapter* reader) override;
    void OnUnreliableFramePacket() override;
    void OnConnect(const ENetEvent& event) override;
    void OnDisconnect(const ENetEvent& event) override;
    bool OnCustomMessage(unsigned char type, qlr::PacketSerializeInputAdapter* reader) override
    {
        return OnGameMessage(type, *reader);
    }
    bool OnGameMessage(unsigned char type, qlr::PacketSerializeInputAdapter& reader);

    void OnUpdateCarried(unsigned short id, const unsigned char* entry, qlr::uint size) override;
    // An object is destroyed: a slot that holds it is emptied, so that
    // nothing that arrives for its id reaches it.
    void ForgetCopy(const qlr::NetObject* copy);
    // The hash of what the server's packets have carried of the objects
    // this client holds, and how many those are.
    std::uint64_t CarriedHash(unsigned* objects = nullptr) const;

    int GetConnectionState() const { return m_state; }
    int GetClientIndex() const { return m_clientIndex; }
    const std::string& GetWorldName() const { return m_worldName; }
    const std::string& GetPlayerName() const { return m_playerName; }
    float GetSyncMoment() const { return m_syncMoment; }
    uint32_t GetPacketNumber() const { return m_packetNumber; }
    bool HasSentReady() const { return m_readySent; }
    bool HasSentSynced() const { return m_syncedSent; }
    bool IsPlayerSelected() const { return m_playerSelected; }
    // The server's messages: how many came and the last one; the goodbye's
    // reason once one came.
    int GetMessagesReceived() const { return m_messagesReceived; }
    const std::string& GetLastMessage() const { return m_lastMessage; }
    bool HasGoodbye() const { return m_goodbyeReceived; }
    // The connection ended (or its attempt failed) before a welcome came.
    bool WasLostBeforeWelcome() const { return m_lostBeforeWelcome; }
    // The engine reported the connection's end (the server's leave, a
    // timeout, or a failed attempt).
    bool WasLost() const { return m_lost; }
    const std::string& GetGoodbyeReason() const { return m_goodbyeReason; }

protected:
    // Whether the world the welcome named has loaded.
    virtual bool IsWorldLoaded() const;

private:
    void SendHello();
    void SendReady();

    std::string m_playerName;
    uint32_t m_serverPeer[2] = {0, 0};
    int m_state = NotAccepted;
    int m_port = 0;
    int m_connectionId = -1;
    float m_syncMoment = 0.0f;
    int m_clientIndex = -1;
    std::string m_worldName;
    uint32_t m_packetNumber = 0;
    bool m_readySent = false;
    bool m_playerSelected = false;
    bool m_syncedSent = false;
    int m_messagesReceived = 0;
    std::string m_lastMessage;
    bool m_goodbyeReceived = false;
    std::string m_goodbyeReason;
    CarriedState m_carried;
    bool m_lostBeforeWelcome = false;
    bool m_lost = false;
};
