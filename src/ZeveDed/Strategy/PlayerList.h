// The game's player-list message: an unsigned byte with the number of
// players, then each player's name as one packet string. A list read from a
// peer holds at most 16 players with names of at most 64 bytes; anything
// else is dropped whole with one line naming the peer.
#pragma once

#include <string>
#include <vector>

namespace qlr {
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

class VHPlayer;

namespace playerlist {

constexpr unsigned MaxPlayers = 16;
constexpr size_t MaxNameLength = 64;

void Write(qlr::PacketSerializeOutputAdapter& out, const std::vector<const VHPlayer*>& players);
// The names into `names` (left as they were when the message is dropped).
bool Read(qlr::PacketSerializeInputAdapter& in, const char* peer, std::vector<std::string>& names);

} // namespace playerlist
