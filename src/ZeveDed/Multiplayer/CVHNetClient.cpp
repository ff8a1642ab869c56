#include "ZeveDed/Multiplayer/CVHNetClient.h"

#include <cmath>
#include <vector>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Multiplayer/CVHNetwork.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Strategy/PlayerList.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"
#include "net/qlr_network.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "world/qlr_baseworld.h"

using namespace gameprotocol;

namespace {

constexpr unsigned MessagePacketSize = 128;

} // namespace

CVHNetClient::CVHNetClient(const char* playerName) : m_playerName(playerName ? playerName : "") {}

CVHNetClient::~CVHNetClient() = default;

bool CVHNetClient::Create(qlr::Network* network, int port)
{
    if (!network || port <= 0 || port > 65535)
        return false;
    m_port = port;
    ENetAddress address = {};
    if (qlr::Network::AddressSetHost(&address, "127.0.0.1") != 0)
        return false;
    address.port = static_cast<enet_uint16>(port);
    if (!network->IsInitialized() && !network->Initialize())
        return false;
    if (!network->CreateClient(this, 0, 0))
        return false;
    RegisterProcedure(KickProcedure);
    RegisterProcedure(MessageProcedure);
    // The connection completes in a later service pass (OnConnect).
    ENetPeer* server = m_pHost ? enet_host_connect(m_pHost, &address, 2, 0) : nullptr;
    if (!server)
        return false;
    // The server's frames may be long on a busy machine, and this client's
    // own frame that loads the world is.
    enet_peer_timeout(server, 0, PeerSilenceMinimumMs, PeerSilenceMaximumMs);
    return true;
}

bool CVHNetClient::Destroy(qlr::Network* network)
{
    return network && network->DestroyClient(this);
}

bool CVHNetClient::IsWorldLoaded() const
{
    CGame* game = SessionGame();
    return game && game->HasActionWorld();
}

void CVHNetClient::OnUpdateCarried(unsigned short id, const unsigned char* entry, qlr::uint size)
{
    m_carried.Take(id, entry, size);
}

void CVHNetClient::ForgetCopy(const qlr::NetObject* copy)
{
    if (!copy)
        return;
    for (unsigned id = 0; id < MAX_NET_OBJECTS; ++id) {
        if (m_Objects[id].object != copy)
            continue;
        m_Objects[id].object = nullptr;
        m_Objects[id].stamp = 0;
        m_Objects[id].level = 0;
        qlr::LogSeamF(1, "Copy of object %d gone before the server destroyed it", int(id));
    }
}

std::uint64_t CVHNetClient::CarriedHash(unsigned* objects) const
{
    return m_carried.HashSlots(m_Objects, objects);
}

void CVHNetClient::Disconnect()
{
    if (!IsConnected())
        return;
    qlr::LogSeamF(1, "Disconnecting from server.");
    NetClient::Disconnect();
    m_connectionId = -1;
}

void CVHNetClient::OnConnect(const ENetEvent& event)
{
    qlr::LogSeamF(1, "Connected to server");
    if (event.peer) {
        m_serverPeer[0] = event.peer->connectID;
        m_serverPeer[1] = event.peer->incomingPeerID;
    }
    m_connectionId = event.peer ? int(event.peer->incomingPeerID) : 0;
    SendHello();
}

void CVHNetClient::OnDisconnect(const ENetEvent&)
{
    // The engine empties the objects' slots: nothing is held any more.
    m_carried.Clear();
    m_lost = true;
    if (m_state == NotAccepted || !IsConnected()) {
        m_connectionId = -1;
        m_lostBeforeWelcome = m_state == NotAccepted;
        return;
    }
    Disconnect();
    m_state = NotAccepted;
    CGameManager* manager = GetGameManager();
    if (manager && !(manager->GetRequestedFlags() & CGameManager::FLAG_NETMODE3))
        manager->RequestNetworkMode3();
}

void CVHNetClient::SendHello()
{
    if (!BeginPacket(MessagePacketSize, ENET_PACKET_FLAG_RELIABLE, ALL_PEERS))
        return;
    if (qlr::PacketSerializeOutputAdapter* writer = BeginMessage(EGAMEMSG_HELLO))
        writer->WriteString(qlr::CStr(m_playerName.c_str()));
    EndPacket();
}

void CVHNetClient::SendReady()
{
    if (!BeginPacket(MessagePacketSize, ENET_PACKET_FLAG_RELIABLE, ALL_PEERS))
        return;
    BeginMessage(EGAMEMSG_READY);
    EndPacket();
    m_readySent = true;
}

void CVHNetClient::Service(unsigned timeout)
{
    if (m_state == Accepted && IsConnected()) {
        if (!m_readySent && IsWorldLoaded())
            SendReady();
        if (m_playerSelected && !m_syncedSent) {
            if (qlr::PacketSerializeOutputAdapter* writer = RPCall(EGAMERPC_SYNC, ALL_PEERS)) {
                writer->WriteUByte(SyncEnds);
                m_syncedSent = true;
            }
        }
    }
    Update(timeout, 0, true);
}

void CVHNetClient::OnUnreliableFramePacket()
{
    if (m_state != Accepted || !IsConnected())
        return;
    if (qlr::PacketSerializeOutputAdapter* writer = BeginMessage(EGAMEMSG_PACKET_NUMBER))
        writer->WriteUInt32(++m_packetNumber);
}

bool CVHNetClient::OnGameMessage(unsigned char type, qlr::PacketSerializeInputAdapter& reader)
{
    CGame* game = SessionGame();
    switch (type) {
    case EGAMEMSG_WELCOME: {
        const unsigned version = reader.ReadUInt16();
        if (reader.HasError())
            return false;
        if (version != GAME_PROTOCOL_VERSION) {
            m_state = Accepted;
            qlr::LogSeamF(2, "Bad protocol version %d. Expected %d", int(version), int(GAME_PROTOCOL_VERSION));
            return false;
        }
        const unsigned index = reader.ReadUInt16();
        // The welcome is taken only whole.
        std::vector<std::string> names;
        const bool namesRead = playerlist::Read(reader, "server", names);
        const std::string world = ReadText(reader);
        if (!namesRead || reader.HasError() || index >= MaxClients) {
            qlr::LogSeamF(2, "Welcome from the server is malformed");
            return false;
        }
        m_state = Accepted;
        if (game)
            game->ApplyPlayerNames(names);
        m_clientIndex = int(index);
        m_worldName = world;
        qlr::LogSeamF(1, "Connected as client %d. Loading world '%s'", int(index), m_worldName.c_str());
        CGameManager* manager = GetGameManager();
        if (manager)
            manager->SetWorld(m_worldName.c_str());
        VHPlayer* first = game ? game->GetPlayer(1) : nullptr;
        qlr::LogSeamF(1, "CONNECTED TO: %s", first ? first->GetName().c_str() : "");
        if (CVHNetwork* network = GetVHNetwork())
            network->SyncBegin();
        if (manager)
            manager->NewGame();
        return true;
    }
    case EGAMEMSG_GOODBYE: {
        const std::string reason = ReadText(reader);
        if (reader.HasError())
            return false;
        m_state = NotAccepted;
        m_goodbyeReason = reason;
        m_goodbyeReceived = true;
        qlr::LogSeamF(1, "Server closed connection. Reason '%s'", reason.c_str());
        Disconnect();
        m_state = NotAccepted;
        if (CGameManager* manager = GetGameManager())
            manager->RequestNetworkMode3();
        return true;
    }
    case EGAMEMSG_TIME: {
        const float t = reader.ReadFloat();
        qlr::BaseWorld* world = game ? game->GetStrategyWorld() : nullptr;
        if (reader.HasError() || !world)
            return true;
        if (ApplyServerTime(*world, t))
            m_syncMoment = float(world->GetTime());
        return true;
    }
    default:
        return false;
    }
}

bool CVHNetClient::OnRPC(qlr::uint peer, qlr::uint procedure, qlr::PacketSerializeInputAdapter* in)
{
    qlr::PacketSerializeInputAdapter& reader = *in;
    CGame* game = SessionGame();
    CVHNetwork* network = GetVHNetwork();
    switch (procedure) {
    case EGAMERPC_KICK: {
        const std::string reason = ReadText(reader);
        if (reader.HasError())
            return true;
        qlr::LogSeamF(1, "Kicked from server for reason '%s'", LoggableText(reason).c_str());
        Disconnect();
        return true;
    }
    case EGAMERPC_MESSAGE: {
        const std::string text = ReadText(reader);
        if (reader.HasError())
            return true;
        m_lastMessage = text;
        ++m_messagesReceived;
        qlr::LogSeamF(1, "Message from server '%s'", text.c_str());
        return true;
    }
    case EGAMERPC_MATCH_CLOCK: {
        const qlr::uint at = reader.GetLength();
        const float clock = reader.ReadFloat();
        const bool read = !reader.HasError();
        reader.SetPosition(at);
        if (network)
            network->ApplyMatchClock(reader);
        else
            reader.ReadFloat();
        // The server sends the clock at each minute of its match, once what
        // came before it has left: what this client holds then is what the
        // server logged.
        if (read && std::isfinite(clock) && clock >= 0.0f && clock < 1.0e9f) {
            unsigned objects = 0;
            const std::uint64_t hash = CarriedHash(&objects);
            qlr::LogSeamF(0, "Net client: minute %d state hash %016llx over %u objects",
                          static_cast<int>(std::lround(clock / 60.0f)), static_cast<unsigned long long>(hash),
                          objects);
        }
        return true;
    }
    case EGAMERPC_CAMERA: {
        // The game's action camera takes the matrix from the server alone;
        // without one the matrix is read and dropped.
        auto* camera = game ? dynamic_cast<game::ActionCamera*>(game->GetCurrentCamera()) : nullptr;
        if (camera)
            camera->ReceiveCameraMessage(reader, peer == qlr::NetHost::SERVER_PEER);
        else
            reader.ReadMatrix43();
        return true;
    }
    case EGAMERPC_SYNC: {
        const unsigned char value = reader.ReadUByte();
        if (reader.HasError() || !network)
            return true;
        if (value != 0)
            network->SyncBegin();
        else
            network->SyncEnd();
        return true;
    }
    case EGAMERPC_SELECT_PLAYER:
        if (game && game->OnSelectPlayer(reader))
            m_playerSelected = true;
        return true;
    case EGAMERPC_INPUT:
        return true;
    case EGAMERPC_UNIT_ACTION:
        if (game)
            game->OnUnitAction(reader, -1);
        return true;
    case EGAMERPC_PLAYERS:
        if (game)
            game->ReadPlayersStatus(reader);
        return true;
    default:
        qlr::LogSeamF(1, "Unidentified RPC Called rpc==%d", int(procedure));
        return true;
    }
}
