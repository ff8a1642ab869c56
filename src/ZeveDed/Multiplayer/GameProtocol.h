// The multiplayer session's protocol on top of the engine's network layer:
// the game's message types (32 to 39), its procedure ids (0 to 9), the unit
// action kinds, and the two small rules both hosts apply to what arrives:
// the client's clock that follows the server's time and the server's check
// of each client's packet numbers.
#pragma once

#include <cstdint>

#include <string>

#include "ZeveDed/Core/LoggableText.h"

namespace qlr {
class BaseWorld;
class PacketSerializeInputAdapter;
} // namespace qlr
class CGame;

namespace gameprotocol {

constexpr unsigned GAME_PROTOCOL_VERSION = 1;
constexpr unsigned MaxClients = 16;
constexpr int DefaultPort = 9234;
// How far (ms of world time) the client's clock runs behind the server's.
constexpr float TimeTolerance = 100.0f;
// A name in a hello: 1 to 32 printable characters.
constexpr unsigned MaxNameLength = 32;
// How long (ms) a peer may stay silent before the connection to it is let
// go (ENet's peer timeout, its minimum and its maximum). A host answers nothing
// while its frame runs: a client's frame that loads the server's world, or
// a server's frame on a busy machine, outlasts ENet's own 5 s.
constexpr unsigned PeerSilenceMinimumMs = 30000;
constexpr unsigned PeerSilenceMaximumMs = 60000;

enum GameMessage : unsigned char {
    EGAMEMSG_HELLO = 32,
    EGAMEMSG_WELCOME = 33,
    EGAMEMSG_GOODBYE = 35,
    EGAMEMSG_READY = 36,
    EGAMEMSG_PACKET_NUMBER = 37,
    EGAMEMSG_IDLE = 38,
    EGAMEMSG_TIME = 39,
};

enum GameRPC : unsigned {
    EGAMERPC_KICK = 0,
    EGAMERPC_MESSAGE = 1,
    EGAMERPC_MATCH_CLOCK = 2,
    EGAMERPC_CAMERA = 3,
    EGAMERPC_SYNC = 4,
    EGAMERPC_SELECT_PLAYER = 5,
    EGAMERPC_INPUT = 6,
    EGAMERPC_UNIT_ACTION = 7,
    EGAMERPC_SPAWN = 8,
    EGAMERPC_PLAYERS = 9,
};

// The kinds of EGAMERPC_UNIT_ACTION.
enum UnitAction : unsigned char {
    EUNITACTION_SELECT = 1,
    EUNITACTION_DESELECT = 2,
    EUNITACTION_SET_VALUE = 3,
    EUNITACTION_SET_PART_VALUE = 4,
    EUNITACTION_SELECT_PART_ITEM = 5,
    EUNITACTION_DEPLOY_ASSEMBLY = 6,
    EUNITACTION_DOCK = 7,
    EUNITACTION_POST_EVENT = 8,
    EUNITACTION_OBJECT_STATE = 9,
};

// The names of ids 0 and 1, registered by every host in this order.
constexpr const char* KickProcedure = "net_kill";
constexpr const char* MessageProcedure = "net_msg";

// The synchronisation bytes of EGAMERPC_SYNC.
constexpr unsigned char SyncBegins = 255;
constexpr unsigned char SyncEnds = 0;

// The peer mask of one client.
inline uint64_t ClientMask(unsigned index)
{
    return index < 64 ? uint64_t(1) << index : 0;
}

// A string field as the game's own copy (the empty text for a null one).
std::string ReadText(qlr::PacketSerializeInputAdapter& reader);
// A peer's text as the log may show it: control characters become '?' and
// at most MaxLoggedText characters are kept.
constexpr size_t MaxLoggedText = 128;
inline std::string LoggableText(const std::string& text)
{
    return ::LoggableText(text, MaxLoggedText);
}

// The session's game object, or null.
CGame* SessionGame();

// Whether the name may stand in a hello: 1 to 32 printable ASCII characters.
bool IsValidPlayerName(const char* name);

// The server's time t reaches a client's world: the first time (client time
// not above 0) the client time starts at t - 100, later it is pulled back to
// t - 100 whenever t runs more than 100 ahead of the last server time; the
// server time becomes t. True when the clock was set for the first time.
bool ApplyServerTime(qlr::BaseWorld& world, float t);

// The packet numbers of one client: logs a packet that came out of order or
// after a gap, and keeps the highest number.
class PacketCounter {
public:
    void Reset() { m_last = 0; }
    uint32_t GetLast() const { return m_last; }
    void Check(uint32_t number);

private:
    uint32_t m_last = 0;
};

} // namespace gameprotocol
