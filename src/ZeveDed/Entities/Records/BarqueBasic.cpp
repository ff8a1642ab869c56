#include "ZeveDed/Entities/Records/BarqueBasic.h"

#include <cmath>

#include "core/qlr_serialize.h"

namespace game {

void BarqueBasic::Serialize(qlr::SerializeOutputAdapter& out)
{
    NavalBasic::Serialize(out);
    WriteMapObject(out);
    out.WriteUInt8(std::uint8_t(m_state));
    out.WriteFloat(m_replanTimer);
    out.WriteFloat(m_unloadTimer);
}

void BarqueBasic::Serialize(qlr::SerializeInputAdapter& in)
{
    NavalBasic::Serialize(in);
    if (!ReadMapObject(in))
        LogRefusedNaval("map object block");
    const std::uint8_t state = in.ReadUInt8();
    const float replan = in.ReadFloat();
    const float unload = in.ReadFloat();
    if (in.HasReadError() || state > Unloading || !std::isfinite(replan) || !std::isfinite(unload)) {
        LogRefusedNaval("barque block");
        return;
    }
    m_state = state;
    m_replanTimer = replan;
    m_unloadTimer = unload;
}

} // namespace game
