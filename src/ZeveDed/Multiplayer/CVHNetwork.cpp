#include "ZeveDed/Multiplayer/CVHNetwork.h"

#include <algorithm>
#include <cstdlib>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Multiplayer/CVHNetClient.h"
#include "ZeveDed/Multiplayer/CVHNetServer.h"
#include "ZeveDed/Multiplayer/NetRun.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/MatchRun.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameModeScript.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "shell/qlr_engine.h"

namespace {

qlr::Instance* ResultInstance(const qlr::Variable* result)
{
    return result && result->kind == qlr::VT_CLASS ? static_cast<qlr::Instance*>(result->value.p) : nullptr;
}

} // namespace

CVHNetwork* GetVHNetwork()
{
    return dynamic_cast<CVHNetwork*>(GetGameNetwork());
}

CVHNetwork::CVHNetwork() = default;
CVHNetwork::~CVHNetwork() = default;

void CVHNetwork::ArmRun()
{
    const qlr::Engine* engine = qlr::GetEngine();
    const char* frames = engine ? engine->GetParam(qlr::CStr(NetRun::Param)) : nullptr;
    m_run.reset();
    if (frames)
        m_run = std::make_unique<NetRun>(unsigned(std::max(1, std::atoi(frames))),
                                         engine->GetParam(qlr::CStr(MatchRun::Param)) != nullptr,
                                         engine->GetParam(qlr::CStr(NetRun::LeaveParam)) != nullptr);
}

qlr::NetHost* CVHNetwork::StartServer(const char* playerName, int port)
{
    auto* server = new CVHNetServer(playerName);
    if (!server->Create(this, port)) {
        EndHost(server);
        return nullptr;
    }
    ArmRun();
    return server;
}

qlr::NetHost* CVHNetwork::StartClient(const char* playerName, int port)
{
    auto* client = new CVHNetClient(playerName);
    if (!client->Create(this, port)) {
        EndHost(client);
        return nullptr;
    }
    ArmRun();
    return client;
}

void CVHNetwork::EndHost(CVHNetServer* server)
{
    // A host the module took is destroyed by it; one it never took is the
    // caller's to delete.
    if (!server->Destroy(this))
        delete server;
}

void CVHNetwork::EndHost(CVHNetClient* client)
{
    if (!client->Destroy(this))
        delete client;
}

void CVHNetwork::StopHost(qlr::NetHost* host)
{
    if (auto* server = dynamic_cast<CVHNetServer*>(host)) {
        server->Shutdown();
        if (m_run)
            m_run->OnServerShutdown(server->GetGoodbyesSent());
        EndHost(server);
    } else if (auto* client = dynamic_cast<CVHNetClient*>(host)) {
        if (client->IsConnected()) {
            client->NetClient::Disconnect();
            // The host goes next: the disconnection leaves now, so that the
            // server sees the client go instead of waiting out its silence.
            if (ENetHost* enetHost = client->GetENetHost())
                enet_host_flush(enetHost);
        }
        EndHost(client);
    }
    m_run.reset();
    for (int& joining : m_joining)
        joining = 0;
    if (m_synchronising) {
        if (UIManager* ui = GetUIManager())
            ui->HideNetInfo();
        m_synchronising = false;
        m_syncByte = 0;
        m_syncTime = 0.0f;
    }
}

void CVHNetwork::UpdateHost(qlr::NetHost* host, unsigned timeout)
{
    // A network run that is over leaves the game before the frame's
    // service, which ends the host.
    if (m_run && m_run->IsEnding()) {
        if (CGameManager* manager = GetGameManager()) {
            manager->ExitGame();
            return;
        }
    }
    if (auto* server = dynamic_cast<CVHNetServer*>(host)) {
        server->Service(timeout, !m_synchronising);
        host->EndFrame();
        if (m_run)
            m_run->StepServer(*server, m_synchronising);
    } else if (auto* client = dynamic_cast<CVHNetClient*>(host)) {
        client->Service(timeout);
        host->EndFrame();
        if (m_run)
            m_run->StepClient(*client, m_synchronising);
    }
}

void CVHNetwork::ShareMatchMinute(qlr::NetHost* host, int minute)
{
    if (auto* server = dynamic_cast<CVHNetServer*>(host))
        server->ShareMinute(minute);
}

bool CVHNetwork::IsWaitingForClients(const qlr::NetHost* host) const
{
    return m_run && dynamic_cast<const CVHNetServer*>(host) && !m_run->HasHadClient();
}

void CVHNetwork::ForgetCopy(const qlr::NetObject* copy)
{
    CGame* game = gameprotocol::SessionGame();
    if (auto* client = game ? dynamic_cast<CVHNetClient*>(game->GetNetClient()) : nullptr)
        client->ForgetCopy(copy);
}

bool CVHNetwork::InitGameMode(int mode)
{
    Framework* framework = GetFramework();
    qlr::ScriptModule* module = framework ? framework->m_gameModule : nullptr;
    m_gameMode = module ? ResultInstance(module->CallFunction("InitMultiPlayerMode", mode)) : nullptr;
    return m_gameMode != nullptr;
}

bool CVHNetwork::EnterGame(int limitA, int limitB)
{
    const bool result = RaiseEnterGame(limitA * 60, limitB * 60);
    CGame* game = gameprotocol::SessionGame();
    RaisePlayerJoin(game ? game->GetControlledPlayer() : nullptr);
    return result;
}

bool CVHNetwork::RaiseEnterGame(int secondsA, int secondsB)
{
    if (!m_gameMode)
        return false;
    if (auto* native = dynamic_cast<GameModeScript*>(m_gameMode))
        native->SetEnteredGame();
    const qlr::Variable* result = m_onEnterGame.Raise(m_gameMode, secondsA, secondsB);
    return result && result->value.i != 0;
}

void CVHNetwork::RaisePlayerJoin(VHPlayer* player)
{
    if (m_gameMode)
        m_onPlayerJoin.Raise(m_gameMode, player ? player->GetScriptObject() : nullptr);
}

void CVHNetwork::RaiseDeath(qlr::Instance* unit)
{
    if (m_gameMode)
        m_onDeath.Raise(m_gameMode, unit);
}

void CVHNetwork::RaiseFrag(qlr::Instance* frag)
{
    if (m_gameMode)
        m_onFrag.Raise(m_gameMode, frag);
}

void* CVHNetwork::CreateInstance(qlr::uint classIndex)
{
    CGame* game = gameprotocol::SessionGame();
    Framework* framework = GetFramework();
    CurrentWorldScope scope(game ? game->GetGameWorld() : nullptr);
    // An index the world's module has no type for names a type of the game
    // module; one that neither module has makes nothing.
    qlr::ScriptModule* module = m_worldScriptModule;
    if (!module || classIndex >= module->GetVarTypes().Count())
        module = framework ? framework->m_gameModule : nullptr;
    // The entity classes the game binds live in the modules the game
    // module builds on: an index past the game module's own types names a
    // type of the nearest of them that has one.
    while (module && classIndex >= module->GetVarTypes().Count() && module->GetParentModule())
        module = module->GetParentModule();
    qlr::VarType* type = module ? module->GetVarType(classIndex) : nullptr;
    if (!type || type->GetVType() != qlr::VT_CLASS) {
        qlr::LogSeamF(3, "Replicated class %u is no class of the world's or the game's scripts", classIndex);
        return nullptr;
    }
    auto* cls = static_cast<qlr::Class*>(type);
    qlr::Instance* instance = module->New(cls, true, nullptr);
    if (!instance) {
        qlr::LogSeamF(3, "Replicated class %u ('%s') makes no copy", classIndex, cls->GetName());
        return nullptr;
    }
    // Only a game entity has a network part.
    auto* entity = dynamic_cast<game::GameEntity*>(instance);
    if (!entity) {
        qlr::LogSeamF(3, "Replicated class %u is not a game entity", classIndex);
        cls->Delete(instance);
        return nullptr;
    }
    return static_cast<qlr::NetObject*>(entity);
}

// A change of the synchronisation starts anew; on the server the clients
// are told of it (true), elsewhere nothing is sent (false).
bool CVHNetwork::NotifyClientsOfSync(std::uint8_t state, const char* line)
{
    m_syncByte = 0;
    m_syncTime = 0.0f;
    CGame* game = gameprotocol::SessionGame();
    if (!game || !game->IsServer())
        return false;
    if (auto* server = dynamic_cast<CVHNetServer*>(game->GetNetHost())) {
        server->CallAll(gameprotocol::EGAMERPC_SYNC,
                        [state](qlr::PacketSerializeOutputAdapter& w) { w.WriteUByte(state); });
        qlr::LogSeamF(1, "%s", line);
    }
    return true;
}

void CVHNetwork::SyncBegin()
{
    if (m_synchronising)
        return;
    m_synchronising = true;
    if (UIManager* ui = GetUIManager()) {
        CGame* game = gameprotocol::SessionGame();
        const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
        ui->ShowNetInfo(game && game->IsServer() ? "SERVER" : "CLIENT",
                        player ? player->GetName().c_str() : "*UNNAMED*");
    }
    if (!NotifyClientsOfSync(gameprotocol::SyncBegins, "NOTIFYING CLIENTS: SYNC BEGINS"))
        qlr::LogSeamF(1, "SYNC BEGINS");
}

void CVHNetwork::SyncEnd()
{
    if (!m_synchronising)
        return;
    if (UIManager* ui = GetUIManager())
        ui->HideNetInfo();
    m_synchronising = false;
    CGame* game = gameprotocol::SessionGame();
    if (!NotifyClientsOfSync(gameprotocol::SyncEnds, "NOTIFYING CLIENTS: SYNC ENDS")) {
        qlr::LogSeamF(1, "SERVER ALLOWED GAMEPLAY");
        if (game && !game->IsActionShown())
            game->SwitchToActionView();
    }
}

void CVHNetwork::OnClientHello(unsigned index)
{
    qlr::LogSeamF(1, " >> ++ %d", int(index));
    if (index < gameprotocol::MaxClients && m_joining[index] == 0)
        m_joining[index] = 1;
}

void CVHNetwork::OnClientSynced(unsigned index)
{
    qlr::LogSeamF(1, " >> -- %d", int(index));
    if (index >= gameprotocol::MaxClients)
        return;
    if (m_joining[index] != 0)
        --m_joining[index];
    CGame* game = gameprotocol::SessionGame();
    RaisePlayerJoin(game ? game->GetPlayer(index + 1) : nullptr);
}

bool CVHNetwork::IsAnyClientJoining() const
{
    for (int joining : m_joining)
        if (joining != 0)
            return true;
    return false;
}

void CVHNetwork::ApplyMatchClock(qlr::PacketSerializeInputAdapter& reader)
{
    // The value is read on both sides, so that the calls after it in the
    // same batch are read from their own start.
    const float v = reader.ReadFloat();
    CGame* game = gameprotocol::SessionGame();
    if (game && game->IsServer()) {
        m_clockReceived = true;
        return;
    }
    if (reader.HasError())
        return;
    const float elapsed = v - m_matchStart;
    m_matchElapsed = elapsed > 0.0f ? elapsed : 0.0f;
    m_matchCopy = m_matchBase;
}

bool CVHNetwork::HasEntered() const
{
    const auto* native = dynamic_cast<const GameModeScript*>(m_gameMode);
    return native && native->HasEnteredGame();
}
