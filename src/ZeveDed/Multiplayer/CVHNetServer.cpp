#include "ZeveDed/Multiplayer/CVHNetServer.h"

#include <vector>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/InputRecordSets.h"
#include "ZeveDed/Multiplayer/CVHNetwork.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"
#include "net/qlr_network.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "world/qlr_baseworld.h"

using namespace gameprotocol;

namespace {

} // namespace

CVHNetServer::CVHNetServer(const char* name) : m_name(name ? name : "")
{
    for (unsigned i = 0; i < MaxClients; ++i)
        m_slots[i].index = int(i);
}

CVHNetServer::~CVHNetServer() = default;

bool CVHNetServer::Create(qlr::Network* network, int port)
{
    if (!network || port < 0 || port > 65535)
        return false;
    m_port = port;
    if (!network->IsInitialized() && !network->Initialize())
        return false;
    ENetAddress address = {};
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    if (!network->CreateServer(this, address, MaxClients, 0, 0))
        return false;
    RegisterProcedure(KickProcedure);
    RegisterProcedure(MessageProcedure);
    return true;
}

bool CVHNetServer::Destroy(qlr::Network* network)
{
    return network && network->DestroyServer(this);
}

int CVHNetServer::GetPort() const
{
    return m_pHost ? int(m_pHost->address.port) : m_port;
}

const char* CVHNetServer::CurrentWorldName() const
{
    CGame* game = SessionGame();
    return game && game->HasActionWorld() ? game->GetActionWorldName() : nullptr;
}

bool CVHNetServer::CurrentWorldTime(float& time) const
{
    CGame* game = SessionGame();
    qlr::BaseWorld* world = game ? game->GetGameWorld() : nullptr;
    if (!world)
        return false;
    time = float(world->GetTime());
    return true;
}

qlr::PacketSerializeOutputAdapter* CVHNetServer::BeginCall(unsigned procedure)
{
    qlr::PacketSerializeOutputAdapter* writer = BeginMessage(qlr::NETMSG_PROCEDURE_CALLS);
    if (!writer)
        return nullptr;
    writer->WriteUInt16(1);
    if (UsesWideCallHeader())
        writer->WriteUInt16(static_cast<unsigned short>(procedure));
    else
        writer->WriteUByte(static_cast<unsigned char>(procedure));
    return writer;
}

void CVHNetServer::SetClientSlot(unsigned index, const char* name)
{
    ClientSlot& slot = m_slots[index];
    if (slot.state != SlotFree)
        return;
    slot.name = name;
    slot.index = int(index);
    slot.state = SlotHello;
    slot.packets.Reset();
    slot.strayCalls = 0;
    ++m_usedSlots;
}

void CVHNetServer::FreeSlot(unsigned index)
{
    ClientSlot& slot = m_slots[index];
    if (slot.state == SlotFree)
        return;
    slot.state = SlotFree;
    --m_usedSlots;
    qlr::LogSeamF(1, "Client '%s' disconnected.", slot.name.c_str());
}

void CVHNetServer::NewClient(unsigned index, const char* name)
{
    if (index >= MaxClients)
        return;
    const char* world = CurrentWorldName();
    if (!world) {
        qlr::LogSeamF(1, "New client '%s' connected, but server is not ready yet. Try it again", name);
        return;
    }
    qlr::LogSeamF(1, "New client '%s' connected.", name);
    if (m_slots[index].state != SlotFree)
        return;
    SetClientSlot(index, name);
    if (!BeginPacket(WelcomePacketSize, ENET_PACKET_FLAG_RELIABLE, ClientMask(index)))
        return;
    qlr::PacketSerializeOutputAdapter* writer = BeginMessage(EGAMEMSG_WELCOME);
    if (writer) {
        writer->WriteUInt16(static_cast<unsigned short>(GAME_PROTOCOL_VERSION));
        writer->WriteUInt16(static_cast<unsigned short>(index));
        if (CGame* game = SessionGame())
            game->WritePlayerNames(*writer);
        else
            writer->WriteUByte(0);
        writer->WriteString(qlr::CStr(world));
    }
    const bool whole = writer && !writer->HasError();
    if (!whole) {
        // Too long for its packet: nothing goes, and the slot waits for the
        // client's next hello.
        qlr::LogSeamF(3, "Welcome to client %d does not fit its packet", int(index));
        if (writer)
            writer->SetPosition(0);
        EndPacket();
        return;
    }
    EndPacket();
    m_slots[index].state = SlotWelcomed;
}

bool CVHNetServer::IsClientReady(unsigned index) const
{
    return index < MaxClients && m_slots[index].state == SlotReady;
}

bool CVHNetServer::HasReadyClient() const
{
    for (const ClientSlot& slot : m_slots)
        if (slot.state == SlotReady)
            return true;
    return false;
}

int CVHNetServer::FindClientByName(const char* name) const
{
    if (!name)
        return -1;
    for (const ClientSlot& slot : m_slots)
        if (slot.state > SlotWelcomed && slot.name == name)
            return slot.index;
    return -1;
}

int CVHNetServer::FindOnlyClientByName(const char* name) const
{
    const int first = FindClientByName(name);
    if (first < 0)
        return -1;
    for (const ClientSlot& slot : m_slots)
        if (slot.index != first && slot.state > SlotWelcomed && slot.name == name)
            return NameHeldTwice;
    return first;
}

void CVHNetServer::Shutdown()
{
    bool said = false;
    for (unsigned i = 0; i < MaxClients; ++i) {
        if (m_slots[i].state == SlotFree)
            continue;
        if (!BeginPacket(GoodbyePacketSize, ENET_PACKET_FLAG_RELIABLE, ClientMask(i)))
            continue;
        if (qlr::PacketSerializeOutputAdapter* writer = BeginMessage(EGAMEMSG_GOODBYE))
            writer->WriteString(qlr::CStr("Goodbye!"));
        EndPacket();
        said = true;
        ++m_goodbyesSent;
    }
    // One service pass lets the goodbyes leave; without a client there is
    // nothing to wait for.
    if (said)
        Update(1000, qlr::NETUPDATE_DROP_RECEIVED, false);
    for (unsigned i = 0; i < MaxClients; ++i)
        if (m_slots[i].state != SlotFree)
            DisconnectClient(i);
}

void CVHNetServer::Service(unsigned timeout, bool framePacket)
{
    const bool sending = GetConnectedNum() > 0 && CurrentWorldName() && HasReadyClient();
    Update(timeout, sending ? (qlr::NETUPDATE_OBJECTS | qlr::NETUPDATE_CALLS) : 0u, framePacket);
    EndLateHandshakes();
    CVHNetwork* network = GetVHNetwork();
    if (network && network->IsSynchronising() && !network->IsAnyClientJoining())
        network->SyncEnd();
}

void CVHNetServer::OnReceive(qlr::PacketSerializeInputAdapter* reader, const ENetEvent& event)
{
    qlr::NetServer::OnReceive(reader, event);
    // The engine stops reading a packet at the first message that does not
    // read whole or that a client may not send; the rest is dropped.
    if (reader->IsOnEnd() && !reader->HasError())
        return;
    ++m_malformedPackets;
    const ENetPacket* packet = reader->GetPacket();
    const int peer = m_pHost && event.peer ? int(event.peer - m_pHost->peers) : -1;
    qlr::LogSeamF(3, "!!! Packet of %u bytes from client %d is malformed: dropped from byte %u",
                  packet ? unsigned(packet->dataLength) : 0u, peer, unsigned(reader->GetLength()));
}

void CVHNetServer::OnUpdateCarried(unsigned short id, const unsigned char* entry, qlr::uint size)
{
    m_carried.Take(id, entry, size);
}

std::uint64_t CVHNetServer::CarriedHash(unsigned* objects) const
{
    return m_carried.HashSlots(m_Objects, objects);
}

void CVHNetServer::ShareMinute(int minute)
{
    CVHNetwork* network = GetVHNetwork();
    // The creations, destructions and state queued so far leave first.
    Service(0, !(network && network->IsSynchronising()));
    uint64_t ready = 0;
    for (unsigned i = 0; i < MaxClients; ++i)
        if (IsClientReady(i))
            ready |= ClientMask(i);
    // The frame packets that carry the objects' state may be lost: every
    // object's state goes to the ready clients again, reliably, and the
    // clock follows it on the same ordered channel. A client that reads the
    // clock has read that state, which is what the hash is taken of here.
    if (ready)
        SendAllUpdates(ready);
    unsigned objects = 0;
    const std::uint64_t hash = CarriedHash(&objects);
    qlr::LogSeamF(0, "Net server: minute %d state hash %016llx over %u objects", minute,
                  static_cast<unsigned long long>(hash), objects);
    if (!ready)
        return;
    if (qlr::PacketSerializeOutputAdapter* writer = RPCall(EGAMERPC_MATCH_CLOCK, ready))
        writer->WriteFloat(float(minute) * 60.0f);
    Update(0, qlr::NETUPDATE_CALLS, false);
}

void CVHNetServer::EndLateHandshakes()
{
    CVHNetwork* network = GetVHNetwork();
    if (!network)
        return;
    const auto now = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < MaxClients; ++i) {
        if (network->GetJoining(i) == 0 || now - m_slots[i].joinStarted < m_joinTimeout)
            continue;
        qlr::LogSeamF(2, "Client %d did not finish joining in time", int(i));
        network->ForgetClient(i);
        DisconnectClient(i);
        FreeSlot(i);
    }
}

void CVHNetServer::OnUnreliableFramePacket()
{
    float time = 0.0f;
    if (!CurrentWorldTime(time))
        return;
    if (qlr::PacketSerializeOutputAdapter* writer = BeginMessage(EGAMEMSG_TIME))
        writer->WriteFloat(time);
}

void CVHNetServer::OnConnect(qlr::uint, const ENetEvent& event)
{
    // The objects' state goes in the unreliable frame packets, each the
    // newest state of what it carries: ENet is not to drop them when the
    // peer's round trip grows (a client's long frame), or a client would
    // fall behind until the next minute's reliable state.
    if (!event.peer)
        return;
    enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    // A joining client loads the world in one long frame and answers
    // nothing meanwhile.
    enet_peer_timeout(event.peer, 0, PeerSilenceMinimumMs, PeerSilenceMaximumMs);
}

void CVHNetServer::OnDisconnect(qlr::uint peer, const ENetEvent&)
{
    if (peer >= MaxClients)
        return;
    if (CVHNetwork* network = GetVHNetwork())
        network->ForgetClient(peer);
    FreeSlot(peer);
}

bool CVHNetServer::CheckHelloName(unsigned index, const std::string& name) const
{
    if (!IsValidPlayerName(name.c_str())) {
        qlr::LogSeamF(2, "Hello from client %d refused: a name of 1 to %u printable characters is needed", int(index),
                  MaxNameLength);
        return false;
    }
    if (name == m_name) {
        qlr::LogSeamF(2, "Hello from client %d refused: the name '%s' is taken", int(index), name.c_str());
        return false;
    }
    for (unsigned i = 0; i < MaxClients; ++i)
        if (i != index && m_slots[i].state != SlotFree && m_slots[i].name == name) {
            qlr::LogSeamF(2, "Hello from client %d refused: the name '%s' is taken", int(index), name.c_str());
            return false;
        }
    return true;
}

bool CVHNetServer::OnGameMessage(unsigned index, unsigned char type, qlr::PacketSerializeInputAdapter& reader)
{
    if (index >= MaxClients)
        return false;
    if (type >= 34 && m_slots[index].state == SlotFree) {
        qlr::LogSeamF(1, "packet from disconnect client %d", int(index));
        return false;
    }
    CVHNetwork* network = GetVHNetwork();
    switch (type) {
    case EGAMEMSG_HELLO: {
        const std::string name = ReadText(reader);
        if (reader.HasError() || !CheckHelloName(index, name)) {
            DisconnectClient(index);
            return true;
        }
        const bool fresh = m_slots[index].state == SlotFree;
        NewClient(index, name.c_str());
        if (network) {
            network->SyncBegin();
            // Only a client the server has taken in is joining.
            if (m_slots[index].state != SlotFree) {
                if (fresh)
                    m_slots[index].joinStarted = std::chrono::steady_clock::now();
                network->OnClientHello(index);
            }
        }
        return true;
    }
    case EGAMEMSG_READY: {
        ClientSlot& slot = m_slots[index];
        if (slot.state != SlotWelcomed)
            return true;
        qlr::LogSeamF(1, "Client %d - '%s' is ready", int(index), slot.name.c_str());
        slot.state = SlotReady;
        CreateNetObjects(ClientMask(index));
        // Every object's state goes out again, so that the new client holds
        // what the others were sent.
        for (unsigned id = 0; id < MAX_NET_OBJECTS; ++id)
            if (m_Objects[id].object)
                UpdateNetObject(static_cast<unsigned short>(id), m_Objects[id].object, 0);
        SendSelectPlayer(index);
        return true;
    }
    case EGAMEMSG_PACKET_NUMBER: {
        const unsigned number = reader.ReadUInt32();
        if (reader.HasError())
            return true;
        m_slots[index].packets.Check(number);
        if (network) {
            char text[32];
            snprintf(text, sizeof(text), "Packet %u", number);
            network->SetPacketText(text);
        }
        return true;
    }
    case EGAMEMSG_IDLE:
        return true;
    default:
        return false;
    }
}

void CVHNetServer::SendSelectPlayer(unsigned index)
{
    qlr::LogSeamF(1, "CLIENT %d READY... NEGOTIATING", int(index));
    CallClient(index, EGAMERPC_SELECT_PLAYER,
               [index](qlr::PacketSerializeOutputAdapter& w) { w.WriteByte(static_cast<char>(index)); });
}

void CVHNetServer::DropStrayCall(unsigned index, unsigned procedure)
{
    qlr::LogSeamF(2, "Call %u from client %d dropped: the client is not ready", procedure, int(index));
    if (index >= MaxClients)
        return;
    if (++m_slots[index].strayCalls >= MaxStrayCalls) {
        qlr::LogSeamF(2, "Client %d keeps calling before it is ready: disconnected", int(index));
        if (CVHNetwork* network = GetVHNetwork())
            network->ForgetClient(index);
        DisconnectClient(index);
        FreeSlot(index);
    }
}

bool CVHNetServer::OnRPC(qlr::uint peer, qlr::uint procedure, qlr::PacketSerializeInputAdapter* in)
{
    if (peer >= MaxClients || m_slots[peer].state != SlotReady) {
        DropStrayCall(peer, procedure);
        // The rest of the batch is not read.
        return false;
    }
    qlr::PacketSerializeInputAdapter& reader = *in;
    ClientSlot& slot = m_slots[peer];
    CVHNetwork* network = GetVHNetwork();
    CGame* game = SessionGame();
    const unsigned player = peer + 1;
    switch (procedure) {
    case EGAMERPC_KICK: {
        const std::string target = ReadText(reader);
        const std::string reason = ReadText(reader);
        if (!reader.HasError())
            qlr::LogSeamF(1, "Kicked '%s' from client '%s' from reason '%s'", LoggableText(target).c_str(),
                          slot.name.c_str(), LoggableText(reason).c_str());
        return !reader.HasError();
    }
    case EGAMERPC_MESSAGE: {
        const std::string target = ReadText(reader);
        const std::string text = ReadText(reader);
        if (reader.HasError())
            return false;
        const std::string shownTarget = LoggableText(target);
        const std::string shownText = LoggableText(text);
        const char* to = shownTarget.c_str();
        const char* said = shownText.c_str();
        m_lastMessageFrom = slot.name;
        m_lastMessage = text;
        ++m_messagesReceived;
        if (m_name == target)
            qlr::LogSeamF(1, "Message from client '%s' '%s'", slot.name.c_str(), said);
        else
            qlr::LogSeamF(1, "Message from client '%s' to '%s' '%s'", slot.name.c_str(), to, said);
        return true;
    }
    case EGAMERPC_MATCH_CLOCK:
        if (network)
            network->ApplyMatchClock(reader);
        else
            reader.ReadFloat();
        return !reader.HasError();
    case EGAMERPC_CAMERA: {
        // The action camera belongs to the game's controlled player: only
        // the client bound to that player may move it. Another client's
        // matrix is read and dropped, and the view stays.
        auto* camera = game ? dynamic_cast<game::ActionCamera*>(game->GetCurrentCamera()) : nullptr;
        const VHPlayer* owner = game ? game->GetControlledPlayer() : nullptr;
        if (camera && owner && owner->GetIndex() == player) {
            camera->ReceiveCameraMessage(reader, true);
            return !reader.HasError();
        }
        reader.ReadMatrix43();
        if (reader.HasError())
            return false;
        qlr::LogSeamF(3, "!!! Camera message of client %d '%s' dropped: the client owns no camera here", int(peer),
                      slot.name.c_str());
        return true;
    }
    case EGAMERPC_SYNC: {
        const unsigned char value = reader.ReadUByte();
        if (reader.HasError())
            return false;
        // A client counts as synchronised once per join.
        if (value == SyncEnds && network && network->GetJoining(peer) != 0) {
            network->OnClientSynced(peer);
            if (network->IsSynchronising() && !network->IsAnyClientJoining())
                network->SyncEnd();
        }
        return true;
    }
    case EGAMERPC_INPUT:
        // The client's input goes to its bound player's slot of the local
        // controller, which checks it and names the peer when it drops it.
        if (control::CInputManager* controls = control::CInputManager::Get()) {
            controls->GetPlayerController().ReceiveInput(reader, player, slot.name.c_str());
        } else {
            InputRecordSets unheard;
            if (!unheard.Read(reader, player))
                qlr::LogSeamF(3, "!!! Input of peer '%s' dropped: malformed or for no player slot",
                              slot.name.c_str());
        }
        return !reader.HasError();
    case EGAMERPC_UNIT_ACTION:
        if (!game)
            return false;
        game->OnUnitAction(reader, int(player));
        return !reader.HasError();
    case EGAMERPC_SPAWN:
        if (!game)
            return false;
        game->OnSpawnRequest(reader, int(player));
        return !reader.HasError();
    default:
        qlr::LogSeamF(1, "Unidentified RPC Called rpc==%d", int(procedure));
        return true;
    }
}
