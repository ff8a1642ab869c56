#include "ZeveDed/Entities/Records/BarqueBasic.h"

#include <cmath>

#include "ZeveDed/Entities/InteractiveSession.h"
#include "core/qlr_serialize.h"

namespace game {

void BarqueBasic::UpdateShown(bool force)
{
    InteractiveSession* session = InteractiveSession::Get();
    const bool atIsland = session && GetIsland() >= 0 && session->GetCurrentIslandNumber() == GetIsland();
    const bool show = IsActive() && atIsland && m_state != Idle;
    if ((GetShownState() == ShownOn) == show && !force)
        return;
    show ? ShowEntity() : HideEntity();
}

void BarqueBasic::WriteBlock(qlr::SerializeOutputAdapter& out) const
{
    NavalBasic::WriteBlock(out);
    WriteMapObject(out);
    out.WriteUInt8(std::uint8_t(m_state));
    out.WriteFloat(m_replanTimer);
    out.WriteFloat(m_unloadTimer);
}

bool BarqueBasic::ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context)
{
    if (!NavalBasic::ReadBlock(in, owners, context))
        return false;
    const bool mapped = ReadMapObject(in);
    const std::uint8_t state = in.ReadUInt8();
    const float replan = in.ReadFloat();
    const float unload = in.ReadFloat();
    if (!mapped || in.HasReadError()) {
        LogRefusedBlock("the barque block ends early");
        return false;
    }
    if (state > Unloading || !std::isfinite(replan) || !std::isfinite(unload)) {
        LogRefusedBlock("a barque value is out of range");
        return false;
    }
    m_state = state;
    m_replanTimer = replan;
    m_unloadTimer = unload;
    return true;
}

} // namespace game
