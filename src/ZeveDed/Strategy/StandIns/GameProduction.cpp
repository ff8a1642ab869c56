#include "ZeveDed/Strategy/StandIns/GameProduction.h"

#include "core/qlr_serialize.h"

void GameProduction::AddMinedResources(float amount)
{
    if (amount > 0.0f)
        m_mined += amount;
}

void GameProduction::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(Kind);
    out.WriteFloat(m_mined);
}

bool GameProduction::Read(qlr::SerializeInputAdapter& in)
{
    if (in.ReadUInt32() != Kind)
        return false;
    const float mined = in.ReadFloat();
    if (in.HasReadError() || !(mined >= 0.0f && mined <= 3.0e38f))
        return false;
    m_mined = mined;
    return true;
}
