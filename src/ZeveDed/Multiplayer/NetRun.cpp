#include "ZeveDed/Multiplayer/NetRun.h"

#include "ZeveDed/Multiplayer/CVHNetClient.h"
#include "ZeveDed/Multiplayer/CVHNetServer.h"
#include "ZeveDed/Session/CGame.h"
#include "core/qlr_logseam.h"
#include "scriptapi/qlr_quellarscript.h"
#include "shell/qlr_engine.h"

void NetRun::Greet(const std::string& peer, const char* text)
{
    qlr::Engine* engine = qlr::GetEngine();
    qlr::QuellarScriptContext* script = engine ? engine->GetScriptContext() : nullptr;
    if (!script || !script->CallFunction("NetRunGreet", peer.c_str(), text))
        qlr::LogSeamF(3, "Net run: the script cannot greet '%s'", peer.c_str());
}

void NetRun::End()
{
    m_ending = true;
}

void NetRun::StepServer(CVHNetServer& server, bool synchronising)
{
    if (m_ending)
        return;
    CGame* game = gameprotocol::SessionGame();
    if (!m_announced) {
        // Clients are taken in once the host's world is current and no
        // other world is asked for.
        if (!game || !game->HasActionWorld() || game->HasWorldRequest())
            return;
        m_announced = true;
        qlr::LogSeamF(0, "Net server '%s' on port %d in %s", server.GetName().c_str(), server.GetPort(),
                      game->GetActionWorldName());
        return;
    }
    if (m_peer < 0) {
        if (synchronising)
            return;
        for (unsigned i = 0; i < gameprotocol::MaxClients && m_peer < 0; ++i)
            if (server.IsClientReady(i))
                m_peer = int(i);
        if (m_peer < 0)
            return;
        m_peerName = server.GetSlot(unsigned(m_peer)).name;
        m_hadClient = true;
        qlr::LogSeamF(0, "Net server: client '%s' joined as player %d and synchronised", m_peerName.c_str(),
                      m_peer + 1);
        Greet(m_peerName, "Welcome aboard");
        return;
    }
    if (!server.IsClientReady(unsigned(m_peer))) {
        if (m_match) {
            qlr::LogSeamF(0, "Net server: client '%s' left after %u frames; the match goes on", m_peerName.c_str(),
                          m_played);
            m_peer = -1;
            m_played = 0;
            return;
        }
        qlr::LogSeamF(3, "Net server: client '%s' left after %u frames", m_peerName.c_str(), m_played);
        End();
        return;
    }
    ++m_played;
    if (server.GetMessagesReceived() != m_messagesSeen) {
        m_messagesSeen = server.GetMessagesReceived();
        qlr::LogSeamF(0, "Net server: message from '%s': '%s'", server.GetLastMessageFrom().c_str(),
                      server.GetLastMessage().c_str());
    }
    // A match ends the game itself.
    if (!m_match && m_played >= m_frames && m_messagesSeen > 0) {
        qlr::LogSeamF(0, "Net server: %u frames played with client '%s'", m_played, m_peerName.c_str());
        End();
    }
}

void NetRun::OnServerShutdown(int goodbyes)
{
    qlr::LogSeamF(0, "Net server: goodbye said to %d client%s", goodbyes, goodbyes == 1 ? "" : "s");
}

void NetRun::StepClient(CVHNetClient& client, bool synchronising)
{
    if (m_ending)
        return;
    if (client.HasGoodbye()) {
        qlr::LogSeamF(0, "Net client: %u frames played, goodbye '%s' from the server", m_played,
                      client.GetGoodbyeReason().c_str());
        End();
        return;
    }
    if (!m_joined) {
        if (client.WasLostBeforeWelcome()) {
            qlr::LogSeamF(3, "Net client: no server took the connection");
            End();
            return;
        }
        // Welcomed, but let go before the join ended: nothing more comes.
        if (client.WasLost()) {
            qlr::LogSeamF(3, "Net client: the server let the connection go before the join ended");
            End();
            return;
        }
        if (!client.HasSentSynced() || synchronising)
            return;
        m_joined = true;
        qlr::LogSeamF(0, "Net client '%s': welcomed as client %d into %s, player %d selected, synchronised",
                      client.GetPlayerName().c_str(), client.GetClientIndex(), client.GetWorldName().c_str(),
                      client.GetClientIndex() + 1);
        return;
    }
    if (!client.IsConnected()) {
        qlr::LogSeamF(3, "Net client: the server left after %u frames", m_played);
        End();
        return;
    }
    ++m_played;
    if (client.GetMessagesReceived() != m_messagesSeen) {
        m_messagesSeen = client.GetMessagesReceived();
        qlr::LogSeamF(0, "Net client: message from the server: '%s'", client.GetLastMessage().c_str());
    }
    if (!m_greeted && m_played >= m_frames && m_messagesSeen > 0) {
        m_greeted = true;
        Greet("server", "Frames played");
        return;
    }
    if (m_greeted && m_leave) {
        qlr::LogSeamF(0, "Net client: leaving after %u frames", m_played);
        End();
    }
}
