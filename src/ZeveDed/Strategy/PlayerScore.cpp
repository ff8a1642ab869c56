#include "ZeveDed/Strategy/PlayerScore.h"

#include "core/qlr_serialize.h"

void PlayerScore::AddKill(bool networked)
{
    if (networked) {
        ++m_netKills;
        ++m_netKillsCopy;
    } else {
        ++m_localKills;
    }
    m_changed = 1;
}

void PlayerScore::AddLoss(bool networked)
{
    if (networked) {
        ++m_netLosses;
        ++m_netLossesCopy;
    } else {
        ++m_localLosses;
    }
    m_changed = 1;
}

void PlayerScore::Write(qlr::SerializeOutputAdapter& out) const
{
    for (const std::uint32_t value :
         {m_netKills, m_netLosses, m_netKillsCopy, m_netLossesCopy, m_localKills, m_localLosses, m_shots})
        out.WriteUInt32(value);
}

bool PlayerScore::IsRecordNext(qlr::SerializeInputAdapter& in)
{
    return in.PeekTag() == qlr::ST_UINT32;
}

bool PlayerScore::Read(qlr::SerializeInputAdapter& in)
{
    std::uint32_t values[7];
    for (std::uint32_t& value : values) {
        if (in.PeekTag() != qlr::ST_UINT32)
            return false;
        value = in.ReadUInt32();
    }
    if (in.HasReadError())
        return false;
    m_netKills = values[0];
    m_netLosses = values[1];
    m_netKillsCopy = values[2];
    m_netLossesCopy = values[3];
    m_localKills = values[4];
    m_localLosses = values[5];
    m_shots = values[6];
    m_changed = 1;
    return true;
}
