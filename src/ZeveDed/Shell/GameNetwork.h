// The game's network module as the shell and the session hold it: the maker
// and keeper of the session's one network host (a server or a client), the
// synchronisation of joining clients, the multiplayer game mode and the
// status line. The framework makes it (GameParts) and holds it for the
// program's life; without one no host can be started.
#pragma once

namespace qlr {
class NetHost;
class NetObject;
class ScriptModule;
} // namespace qlr

class GameNetwork {
public:
    virtual ~GameNetwork() = default;

    // A new server (listening on the port, named after the player) or a
    // client (of the server at that port, joining as the player); null when
    // the host cannot be made.
    virtual qlr::NetHost* StartServer(const char* playerName, int port) = 0;
    virtual qlr::NetHost* StartClient(const char* playerName, int port) = 0;
    // Ends a host made here: a server says goodbye to its clients, a client
    // leaves its server; then the host is destroyed.
    virtual void StopHost(qlr::NetHost* host) = 0;
    // One service pass of the host: sends what is due, handles what came in
    // for up to timeout milliseconds.
    virtual void UpdateHost(qlr::NetHost* host, unsigned timeout) = 0;
    // A game minute of the session's self-playing match: a server logs the
    // hash of what its packets have carried and has its clients log theirs.
    // Nothing for a client.
    virtual void ShareMatchMinute(qlr::NetHost* host, int minute) = 0;
    // Whether the host is a server of a network run that no client has
    // joined yet: its match waits for the first one.
    virtual bool IsWaitingForClients(const qlr::NetHost* host) const = 0;
    // An object is destroyed: when a client's host holds it as its copy of
    // one of the server's objects, the host lets go of it.
    virtual void ForgetCopy(const qlr::NetObject* copy) = 0;

    virtual void SetStatusText(const char* text) = 0;
    // The game script's "InitMultiPlayerMode" (mode) gives the game mode;
    // false when it gives none.
    virtual bool InitGameMode(int mode) = 0;
    // The match begins: limits in minutes, handed to the game mode in seconds.
    virtual bool EnterGame(int limitA, int limitB) = 0;
    // The script module in which the clients' copies of replicated objects
    // are made (the session's world's).
    virtual void SetWorldScriptModule(qlr::ScriptModule* module) = 0;
};

GameNetwork* GetGameNetwork();
void SetGameNetwork(GameNetwork* network);
