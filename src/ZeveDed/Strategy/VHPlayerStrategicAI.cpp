// The strategic AI of an AI side: made once by the game script, with the
// three advisors of the side's script classes.
#include <cstring>

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/StrategicAI.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptmodule.h"

namespace {

// The advisor classes by side, in the order empire, military, production.
constexpr const char* kAdvisors[2][3] = {
    {"ZAR_EmpireAdvisor", "ZAR_MilitaryAdvisor", "ZAR_ProductionAdvisor"},
    {"VRN_EmpireAdvisor", "VRN_MilitaryAdvisor", "VRN_ProductionAdvisor"},
};

} // namespace

bool VHPlayer::IsAdvisorClassName(const char* name)
{
    if (!name)
        return false;
    for (const auto& side : kAdvisors)
        for (const char* advisor : side)
            if (std::strcmp(advisor, name) == 0)
                return true;
    return false;
}

StrategicAI* VHPlayer::CreateStrategicAI(bool side)
{
    return CreateStrategicAIIn(side, tideai::GetAIScriptModule());
}

StrategicAI* VHPlayer::CreateStrategicAIIn(bool side, qlr::ScriptModule* module)
{
    if (m_strategicAI) {
        qlr::LogSeamF(4, "!!! CreateStrategicAI() cannot be called twice");
        return m_strategicAI.get();
    }
    m_strategicAI = std::make_unique<StrategicAI>();
    std::string made;
    for (const char* name : kAdvisors[side ? 1 : 0]) {
        qlr::Instance* advisor = module ? module->New(name, true, nullptr) : nullptr;
        if (!advisor) {
            qlr::LogSeamF(3, "!!! CreateStrategicAI(): no advisor class \"%s\"", name);
            continue;
        }
        if (qlr::IVariable* player = advisor->GetIVariable("MyPlayer"))
            player->p = GetScriptObject();
        m_strategicAI->AddAdvisor(advisor);
        made += (made.empty() ? "" : ", ") + std::string(name);
    }
    qlr::LogSeamF(0, "Player \"%s\": strategic AI with %u advisors%s%s", m_name.c_str(),
                  m_strategicAI->GetAdvisorCount(), made.empty() ? "" : ": ", made.c_str());
    return m_strategicAI.get();
}

void VHPlayer::RegisterStrategicAI()
{
    if (m_strategicAI)
        if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
            manager->RegisterStrategicAI(m_strategicAI->GetSerial());
}

qlr::Instance* VHPlayer::GetAIObject() const
{
    return m_aiSide && m_aiSide->GetClass() ? m_aiSide.get() : nullptr;
}
