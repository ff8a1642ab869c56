// The game object's side of a network session: its one host, the player
// list and seat the server hands a client, the players' status summaries,
// and the unit actions that travel between the hosts.
#include <algorithm>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/UnitActionReceiver.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameNetwork.h"
#include "ZeveDed/Strategy/PlayerList.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace {

constexpr unsigned RpcMatchClock = 2;
constexpr unsigned RpcCamera = 3;
constexpr unsigned RpcUnitAction = 7;
constexpr unsigned RpcPlayers = 9;

// The lobby's name, else the game manager's profile, else "Player".
std::string PlayerName()
{
    Framework* framework = GetFramework();
    if (framework && !framework->m_playerName.empty())
        return framework->m_playerName;
    CGameManager* manager = GetGameManager();
    return manager && !manager->GetProfile().empty() ? manager->GetProfile() : std::string("Player");
}

int NetworkPort()
{
    Framework* framework = GetFramework();
    return framework ? framework->m_networkPort : 9234;
}

} // namespace

bool CGame::StartServer()
{
    m_netMode = 2;
    GameNetwork* network = GetGameNetwork();
    qlr::NetHost* host = network ? network->StartServer(PlayerName().c_str(), NetworkPort()) : nullptr;
    if (!host) {
        qlr::LogSeamF(3, "Cannot host a game: no network host");
        return false;
    }
    m_netHost = host;
    network->SetStatusText("SERVER ONLINE");
    m_gameOverState = 0;
    return true;
}

bool CGame::StartClient()
{
    m_netMode = 3;
    GameNetwork* network = GetGameNetwork();
    qlr::NetHost* host = network ? network->StartClient(PlayerName().c_str(), NetworkPort()) : nullptr;
    if (!host) {
        qlr::LogSeamF(3, "Cannot join a game: no network host");
        return false;
    }
    m_netHost = host;
    network->SetStatusText("CLIENT ONLINE");
    m_gameOverState = 0;
    return true;
}

void CGame::StopNetwork()
{
    if (m_netHost) {
        if (GameNetwork* network = GetGameNetwork())
            network->StopHost(m_netHost);
        m_netHost = nullptr;
    }
    m_netMode = 0;
    m_netPlayerNumber = 0;
}

void CGame::UpdateNetwork(unsigned timeout)
{
    GameNetwork* network = GetGameNetwork();
    if (!m_netHost || !network)
        return;
    if (IsServer())
        SendPlayersStatus();
    network->UpdateHost(m_netHost, timeout);
}

void CGame::WritePlayerNames(qlr::PacketSerializeOutputAdapter& out) const
{
    std::vector<const VHPlayer*> players(m_players, m_players + m_playerCount);
    playerlist::Write(out, players);
}

void CGame::ApplyPlayerNames(const std::vector<std::string>& names)
{
    for (unsigned i = 0; i < names.size() && i < m_playerCount; ++i)
        m_players[i]->SetName(names[i].c_str());
}

bool CGame::OnSelectPlayer(qlr::PacketSerializeInputAdapter& in)
{
    const int a = in.ReadByte();
    if (in.HasError())
        return false;
    const uint64_t mask = a >= 0 && a < 64 ? uint64_t(1) << a : 0;
    qlr::LogSeamF(1, "ID %d PEERMASK %d %d !!!", a, int(uint32_t(mask)), int(uint32_t(mask >> 32)));
    if (m_netPlayerNumber != 0) {
        qlr::LogSeamF(1, "TRYING TO SELECT NEW NETWORK PLAYER %d !!!", a + 1);
        return false;
    }
    // A seat of the 16 clients whose player the session holds.
    if (a < 0 || a >= 16 || unsigned(a + 1) >= m_playerCount) {
        qlr::LogSeamF(2, "Seat %d chosen by the server has no player", a);
        return false;
    }
    m_netPlayerNumber = a + 1;
    SetControlledPlayer(m_netPlayerNumber);
    qlr::LogSeamF(1, "SELECT CONTROLLED PLAYER %d", m_netPlayerNumber);
    return true;
}

bool CGame::ReadPlayersStatus(qlr::PacketSerializeInputAdapter& in)
{
    const unsigned count = in.ReadUByte();
    if (in.HasError())
        return false;
    std::vector<PlayerStatus> read(count);
    for (PlayerStatus& status : read) {
        status.first = in.ReadUByte();
        status.second = in.ReadUByte();
        status.count = in.ReadUInt16();
        status.flag = in.ReadBool();
        status.changed = true;
    }
    if (in.HasError() || count > MaxPlayers) {
        qlr::LogSeamF(3, "Players status from the server dropped: %s", in.HasError() ? "malformed" : "too many");
        return false;
    }
    // The neutral player and the controlled one stay.
    const unsigned keep = std::max(1u, m_controlledPlayer ? m_controlledPlayer->GetIndex() + 1 : 1u);
    const unsigned target = std::max(count, keep);
    while (m_playerCount > target)
        RemovePlayer(m_playerCount - 1);
    while (m_playerCount < target && AddPlayer("Dummy", 0xffed1c24u, 0xffff9811u, 0xffffffffu))
        ;
    for (unsigned i = 0; i < count && i < m_playerCount; ++i)
        m_playerStatus[i] = read[i];
    return true;
}

void CGame::SendPlayersStatus()
{
    bool changed = false;
    for (unsigned i = 0; i < m_playerCount; ++i) {
        changed = m_playerStatus[i].changed || changed;
        m_playerStatus[i].changed = false;
    }
    qlr::NetHost* host = GetNetHost();
    if (!changed || !host)
        return;
    qlr::PacketSerializeOutputAdapter* out = host->RPCall(RpcPlayers, qlr::NetHost::ALL_PEERS);
    if (!out)
        return;
    out->WriteUByte(static_cast<unsigned char>(m_playerCount));
    for (unsigned i = 0; i < m_playerCount; ++i) {
        const PlayerStatus& status = m_playerStatus[i];
        out->WriteUByte(status.first);
        out->WriteUByte(status.second);
        out->WriteUInt16(status.count);
        out->WriteBool(status.flag);
    }
}

bool CGame::OnUnitAction(qlr::PacketSerializeInputAdapter& in, int senderPlayer)
{
    const unsigned kind = in.ReadUByte();
    const unsigned packetPlayer = in.ReadUByte();
    const uint32_t entityId = in.ReadUInt32();
    // The kind's fields, read whole before anything is done.
    unsigned char index = 0, flag = 0;
    float value = 0.0f;
    game::EntityBasic::NetBlock block;
    bool blockRead = false;
    switch (kind) {
    case 3:
        value = in.ReadFloat();
        break;
    case 4:
        index = in.ReadUByte();
        value = in.ReadFloat();
        break;
    case 5:
    case 6:
        index = in.ReadUByte();
        break;
    case 8:
        in.ReadUInt32();
        in.ReadVector3();
        break;
    case 9:
        // Which record (its slot) and which action, then the record's
        // network block.
        index = in.ReadUByte();
        flag = in.ReadUByte();
        blockRead = game::EntityBasic::ReadNet(in, block);
        break;
    default:
        break;
    }
    if (kind == 9 && in.HasError()) {
        ++m_droppedRecordBlocks;
        qlr::LogSeamF(2, "Unit record block of player %d dropped: it ends early", senderPlayer);
        return false;
    }
    if (in.HasError() || kind < 1 || kind > 9)
        return false;
    if (kind == 9 && !blockRead) {
        ++m_droppedRecordBlocks;
        qlr::LogSeamF(2, "Unit record block of player %d dropped: a value is not a number", senderPlayer);
        return true;
    }
    const unsigned playerNumber = senderPlayer >= 0 ? unsigned(senderPlayer) : packetPlayer;
    VHPlayer* player = GetPlayer(playerNumber);
    game::GameEntity* unit = nullptr;
    if (entityId != 0)
        for (game::GameEntity* tracked : m_trackedEntities)
            if (tracked && tracked->GetID() == entityId) {
                unit = tracked;
                break;
            }
    // An action for a unit the session does not know is dropped.
    if (entityId != 0 && !unit) {
        ++m_droppedUnitActions;
        qlr::LogSeamF(2, "Unit action %u for unknown unit %u dropped", kind, entityId);
        return true;
    }
    // A client acts only on units of its own player.
    if (unit && senderPlayer >= 0 &&
        (!player || !unit->GetPlayer() || unit->GetPlayer() != player->GetScriptObject())) {
        qlr::LogSeamF(2, "Unit action %u of player %d on a unit it does not own dropped", kind, senderPlayer);
        return false;
    }
    const bool needsPlayer = kind == 1 || kind == 2 || kind == 6 || kind == 7 || kind == 9;
    const bool needsUnit = kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 7 || kind == 8;
    if ((needsPlayer && !player) || (needsUnit && !unit))
        return true;
    // The unit's switch: a unit of the player's storage in its bay leaves
    // it through the player's carrier; any other unit asks to be taken in.
    // Only the unit and the action come from the client: the record, its
    // slot and the carrier are the server's own, and all three must be the
    // sending player's.
    if (kind == 7) {
        auto* interactive = dynamic_cast<game::InteractiveEntity*>(unit);
        game::EntityBasic* record = interactive ? interactive->GetOwner() : nullptr;
        const int slot = record ? record->GetSlotIndex() : -1;
        if (record && slot > 0 && record->IsInStorage() && player->GetAssembly(unsigned(slot)) == record) {
            auto* carrier = dynamic_cast<game::Carrier*>(player->GetCarrier());
            const game::EntityBasic* carrierRecord = carrier ? carrier->GetOwner() : nullptr;
            if (!carrier || record->GetPlayer() != player || !carrierRecord || carrierRecord->GetPlayer() != player) {
                qlr::LogSeamF(2, "Unit switch of player %d for a unit or carrier it does not own dropped", senderPlayer);
                return false;
            }
            carrier->DeployFromSlot(slot, interactive);
        } else {
            player->RequestDock(unit);
        }
    }
    if (kind == 9) {
        game::EntityBasic* record = player->GetAssembly(index);
        // From a client only the request counts (which record, which
        // action), and only for a record its own player owns; the block's
        // health, state words, fuel and owner are never taken from it.
        if (senderPlayer >= 0) {
            if (!record || record->GetPlayer() != player || (unit && static_cast<game::GameEntity*>(record->GetEntity()) != unit)) {
                ++m_droppedRecordBlocks;
                qlr::LogSeamF(2, "Unit record block of player %d for slot %u it does not own dropped", senderPlayer,
                              unsigned(index));
                return true;
            }
        } else if (record) {
            // The server's word on the record.
            record->TakeNet(
                block,
                [](void* game, unsigned id) -> game::UnitOwner* {
                    return static_cast<CGame*>(game)->FindPlayerById(id);
                },
                this);
        }
    }
    if (kind == 9) {
        // The record's unit shows the highlight flag, the server's word or
        // the client's own request for its record alike.
        game::EntityBasic* record = player->GetAssembly(index);
        if (game::InteractiveEntity* shown = record ? record->GetEntity() : nullptr)
            shown->SetHighlight(flag != 0);
    }
    switch (kind) {
    case 1:
        player->SetCurrentObject(unit);
        break;
    case 2:
        player->SetCurrentObject(nullptr);
        break;
    case 6:
        // The assembly leaves through the player's own carrier; the carrier
        // checks the slot when it deploys.
        if (auto* carrier = dynamic_cast<game::Carrier*>(player->GetCarrier()))
            carrier->AssemblyDeploy(int(index));
        break;
    case 8:
        // The unit's post to the game, its removal later in the frame. Only
        // the server sends it: a client does not remove units on the server.
        if (senderPlayer >= 0) {
            qlr::LogSeamF(2, "Unit action 8 of player %d dropped: only the server removes units", senderPlayer);
            return false;
        }
        if (auto* interactive = dynamic_cast<game::InteractiveEntity*>(unit))
            interactive->RemoveFromWorld("Unit action");
        break;
    case 3:
    case 4:
    case 5:
        UnitActionReceiver::Get().Act(kind, *unit, index, value);
        break;
    default:
        break;
    }
    return true;
}

namespace {

// The kind, the unit's owner (else the given player) and the unit's ID.
qlr::PacketSerializeOutputAdapter* BeginUnitAction(qlr::NetHost* host, unsigned kind, game::GameEntity* unit,
                                                   unsigned playerId, VHPlayer* const* players, unsigned count)
{
    if (!host)
        return nullptr;
    qlr::PacketSerializeOutputAdapter* writer = host->RPCall(RpcUnitAction);
    if (!writer)
        return nullptr;
    unsigned owner = playerId;
    if (unit && unit->GetPlayer())
        for (unsigned i = 0; i < count; ++i)
            if (players[i] && players[i]->GetScriptObject() == unit->GetPlayer()) {
                owner = i;
                break;
            }
    writer->WriteUByte(static_cast<unsigned char>(kind));
    writer->WriteUByte(static_cast<unsigned char>(owner));
    writer->WriteUInt32(unit ? unit->GetID() : 0u);
    return writer;
}

} // namespace

qlr::PacketSerializeOutputAdapter* CGame::SendUnitAction(unsigned kind, game::GameEntity* unit, unsigned playerId)
{
    return BeginUnitAction(GetNetHost(), kind, unit, playerId, m_players, m_playerCount);
}

qlr::PacketSerializeOutputAdapter* CGame::SendUnitSwitchRPC(unsigned kind, game::GameEntity* unit,
                                                            unsigned playerId)
{
    return BeginUnitAction(GetNetClient(), kind, unit, playerId, m_players, m_playerCount);
}

bool CGame::SendCamera(const qlr::Entity* camera)
{
    if (!camera)
        return false;
    qlr::NetHost* host =
        IsServer() && camera->GetWorld() && camera->GetWorld() == m_actionWorld ? GetNetHost() : GetNetClient();
    qlr::PacketSerializeOutputAdapter* writer = host ? host->RPCall(RpcCamera) : nullptr;
    if (!writer)
        return false;
    writer->WriteMatrix43(camera->IGetMatrix());
    return true;
}

bool CGame::SendMatchClock(float value)
{
    qlr::PacketSerializeOutputAdapter* writer = m_netHost ? m_netHost->RPCall(RpcMatchClock) : nullptr;
    if (!writer)
        return false;
    writer->WriteFloat(value);
    return true;
}
