#include "ZeveDed/Strategy/PlayerList.h"

#include <cstring>

#include "ZeveDed/Strategy/VHPlayer.h"
#include "common/qlr_strings.h"
#include "core/qlr_logseam.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace playerlist {

void Write(qlr::PacketSerializeOutputAdapter& out, const std::vector<const VHPlayer*>& players)
{
    out.WriteUByte(static_cast<unsigned char>(players.size()));
    for (const VHPlayer* player : players)
        player->WriteNetName(out);
}

bool Read(qlr::PacketSerializeInputAdapter& in, const char* peer, std::vector<std::string>& names)
{
    auto drop = [peer](const char* why) {
        qlr::LogSeamF(3, "!!! Player list from %s dropped: %s", peer && *peer ? peer : "an unknown peer", why);
        return false;
    };
    const unsigned count = in.ReadUByte();
    if (in.HasError())
        return drop("it is empty");
    if (count > MaxPlayers)
        return drop("more than 16 players");
    std::vector<std::string> read;
    read.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // Read in place and copied once; a null name reads as empty.
        const char* text = nullptr;
        unsigned length = 0;
        in.ReadStringView(text, length);
        if (in.HasError())
            return drop("a name is missing or broken");
        if (length > MaxNameLength || (length && std::memchr(text, 0, length)))
            return drop("a name is too long or holds a zero byte");
        read.emplace_back(text ? text : "", length);
    }
    names.swap(read);
    return true;
}

} // namespace playerlist
