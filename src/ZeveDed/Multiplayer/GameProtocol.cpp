#include "ZeveDed/Multiplayer/GameProtocol.h"

#include <cstring>

#include "ZeveDed/Session/CGame.h"
#include "core/qlr_logseam.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "world/qlr_baseworld.h"

namespace gameprotocol {

std::string ReadText(qlr::PacketSerializeInputAdapter& reader)
{
    // Read in place and copied once; the text ends at its first zero byte.
    const char* text = nullptr;
    unsigned length = 0;
    if (!reader.ReadStringView(text, length))
        return std::string();
    return std::string(text, strnlen(text, length));
}

CGame* SessionGame()
{
    return dynamic_cast<CGame*>(GetGame());
}

bool IsValidPlayerName(const char* name)
{
    if (!name)
        return false;
    const size_t length = std::strlen(name);
    if (length == 0 || length > MaxNameLength)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

bool ApplyServerTime(qlr::BaseWorld& world, float t)
{
    bool first = false;
    if (!(world.GetClientTime() > 0.0)) {
        world.SetClientTime(double(t - TimeTolerance));
        first = true;
    } else if (t - float(world.GetServerTime()) > TimeTolerance) {
        world.SetClientTime(double(t - TimeTolerance));
    }
    world.SetServerTime(double(t));
    return first;
}

void PacketCounter::Check(uint32_t number)
{
    if (number < m_last) {
        qlr::LogSeamF(1, "out of order packet %d", int(number));
        return;
    }
    if (number - m_last > 1)
        qlr::LogSeamF(1, "Dropped packet %d - %d", int(m_last), int(number));
    m_last = number;
}

} // namespace gameprotocol
