// The game's network module: the engine's network module that makes and
// ends the session's server and client, and the state of the multiplayer
// session as a whole: the synchronisation of joining clients and their join
// count, the game-mode script object with its match events, the match
// clock, the status and packet lines, and the script module in which the
// clients' copies of replicated objects are made.
#pragma once

#include <memory>
#include <string>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Multiplayer/GameProtocol.h"
#include "ZeveDed/Multiplayer/NetOverlay.h"
#include "ZeveDed/Shell/GameNetwork.h"
#include "net/qlr_network.h"

namespace qlr {
class Instance;
class PacketSerializeInputAdapter;
class ScriptModule;
} // namespace qlr
class CGame;
class CVHNetClient;
class CVHNetServer;
class NetRun;
class VHPlayer;

class CVHNetwork : public qlr::Network, public GameNetwork {
public:
    static constexpr qlr::uint TYPE_ID = 100600;
    bool HasType(qlr::uint id) const override { return id == TYPE_ID || qlr::Network::HasType(id); }
    qlr::uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "CVHNetwork"; }

    CVHNetwork();
    ~CVHNetwork() override;

    // GameNetwork.
    qlr::NetHost* StartServer(const char* playerName, int port) override;
    qlr::NetHost* StartClient(const char* playerName, int port) override;
    void StopHost(qlr::NetHost* host) override;
    void UpdateHost(qlr::NetHost* host, unsigned timeout) override;
    void ShareMatchMinute(qlr::NetHost* host, int minute) override;
    bool IsWaitingForClients(const qlr::NetHost* host) const override;
    void ForgetCopy(const qlr::NetObject* copy) override;
    // Line 0 of the overlay.
    void SetStatusText(const char* text) override { m_overlay.SetText(0, text); }
    bool InitGameMode(int mode) override;
    bool EnterGame(int limitA, int limitB) override;
    void SetWorldScriptModule(qlr::ScriptModule* module) override { m_worldScriptModule = module; }

    // The client's copy of a replicated object of that class index: a
    // script instance of the world's module (or of the game module for an
    // index past the world module's types) made in the game's current world;
    // null unless the class is a game entity.
    void* CreateInstance(qlr::uint classIndex) override;

    void SyncBegin();
    void SyncEnd();
    bool IsSynchronising() const { return m_synchronising; }
    void OnClientHello(unsigned index);
    void OnClientSynced(unsigned index);
    // A client that left or was sent away is no longer joining.
    void ForgetClient(unsigned index)
    {
        if (index < gameprotocol::MaxClients)
            m_joining[index] = 0;
    }
    // Whether any client is still joining.
    bool IsAnyClientJoining() const;
    int GetJoining(unsigned index) const { return index < gameprotocol::MaxClients ? m_joining[index] : 0; }
    void ApplyMatchClock(qlr::PacketSerializeInputAdapter& reader);

    // Line 1 of the overlay.
    void SetPacketText(const char* text) { m_overlay.SetText(1, text); }
    const std::string& GetStatusText() const { return m_overlay.GetText(0); }
    const std::string& GetPacketText() const { return m_overlay.GetText(1); }
    const NetOverlay& GetOverlay() const { return m_overlay; }

    // The match events of the game mode; nothing without one.
    bool RaiseEnterGame(int secondsA, int secondsB);
    // The player's script object joins (null without a player).
    void RaisePlayerJoin(VHPlayer* player);
    void RaiseDeath(qlr::Instance* unit);
    void RaiseFrag(qlr::Instance* frag);

    qlr::Instance* GetGameMode() const { return m_gameMode; }
    void SetGameMode(qlr::Instance* mode) { m_gameMode = mode; }
    bool HasEntered() const;
    // The network run of the start parameter "netframes", while a host of
    // such a start lives; null otherwise.
    NetRun* GetRun() const { return m_run.get(); }

    // Ends a host made by this module: destroyed with its engine side.
    void EndHost(CVHNetServer* server);
    void EndHost(CVHNetClient* client);

    float m_matchElapsed = 0.0f;
    float m_matchBase = 0.0f;
    float m_matchCopy = 0.0f;
    float m_matchStart = 0.0f;
    bool m_clockReceived = false;

private:
    void ArmRun();
    bool NotifyClientsOfSync(std::uint8_t state, const char* line);
    qlr::Instance* m_gameMode = nullptr;
    qlr::ScriptModule* m_worldScriptModule = nullptr;
    NetOverlay m_overlay;
    bool m_synchronising = false;
    unsigned char m_syncByte = 0;
    float m_syncTime = 0.0f;
    int m_joining[gameprotocol::MaxClients] = {};
    ScriptEvent m_onEnterGame{"OnEnterGame"};
    ScriptEvent m_onPlayerJoin{"OnPlayerJoin"};
    ScriptEvent m_onDeath{"OnDeath"};
    ScriptEvent m_onFrag{"OnFrag"};
    std::unique_ptr<NetRun> m_run;
};

// The framework's network module, or null.
CVHNetwork* GetVHNetwork();
