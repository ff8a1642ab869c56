#include "ZeveDed/Strategy/StandIns/StrategicAI.h"

#include "core/qlr_serialize.h"

void StrategicAI::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteFloat(m_timeValue);
    out.WriteUInt32(std::uint32_t(m_advisors.size()));
    for (std::uint32_t kind : m_advisors)
        out.WriteUInt32(kind);
}

bool StrategicAI::Read(qlr::SerializeInputAdapter& in)
{
    const float time = in.ReadFloat();
    const std::uint32_t count = in.ReadUInt32();
    if (in.HasReadError() || !(time >= 0.0f && time <= 3.0e38f) || count > MaxAdvisors)
        return false;
    std::vector<std::uint32_t> advisors;
    for (std::uint32_t i = 0; i < count; ++i)
        advisors.push_back(in.ReadUInt32());
    if (in.HasReadError())
        return false;
    m_timeValue = time;
    m_advisors.swap(advisors);
    return true;
}
