#include "AILib/StrategicAI.h"

#include "AILib/AIManager.h"
#include "core/qlr_serialize.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_entity.h"

StrategicAI::~StrategicAI()
{
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->UnregisterStrategicAI(GetSerial());
    for (const qlr::InstanceRef& advisor : m_advisors)
        if (qlr::Instance* instance = advisor.Get())
            instance->Delete();
}

void StrategicAI::AddAdvisor(qlr::Instance* advisor)
{
    if (advisor)
        m_advisors.emplace_back(advisor);
}

std::vector<qlr::Instance*> StrategicAI::GetAdvisors() const
{
    std::vector<qlr::Instance*> advisors;
    for (const qlr::InstanceRef& advisor : m_advisors)
        if (qlr::Instance* instance = advisor.Get())
            advisors.push_back(instance);
    return advisors;
}

void StrategicAI::Write(qlr::SerializeOutputAdapter& out) const
{
    const std::vector<qlr::Instance*> advisors = GetAdvisors();
    out.WriteFloat(m_timeValue);
    out.WriteUInt32(std::uint32_t(advisors.size()));
    for (const qlr::Instance* advisor : advisors)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, advisor);
}

bool StrategicAI::Read(qlr::SerializeInputAdapter& in)
{
    const float time = in.ReadFloat();
    const std::uint32_t count = in.ReadUInt32();
    if (in.HasReadError() || !(time >= 0.0f && time <= 3.0e38f) || count > MaxAdvisors)
        return false;
    std::vector<qlr::InstanceRef> advisors;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* advisor = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
        if (advisor && qlr::ScriptContext::IsRegisteredInstance(advisor))
            advisors.emplace_back(advisor);
    }
    if (in.HasReadError())
        return false;
    m_timeValue = time;
    m_advisors.swap(advisors);
    return true;
}
