#include "ZeveDed/Session/SideExperts.h"

#include <algorithm>

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/ExpertBase.h"
#include "AILib/ExpertSet.h"
#include "AILib/StrategicAI.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptmodule.h"

SideExperts::SideExperts() = default;

SideExperts::~SideExperts()
{
    Release();
}

unsigned SideExperts::Register(CGame& game)
{
    qlr::ScriptModule* module = tideai::GetAIScriptModule();
    tideai::AIManager* ai = tideai::AIManager::GetInstance();
    if (!module || !ai)
        return 0;
    unsigned made = 0;
    for (unsigned i = 0; i < game.GetPlayerCount(); ++i) {
        const VHPlayer* side = game.GetPlayer(i);
        const StrategicAI* strategic = side ? side->GetStrategicAI() : nullptr;
        if (!strategic || std::find(m_sides.begin(), m_sides.end(), strategic->GetSerial()) != m_sides.end())
            continue;
        auto set = std::make_unique<ExpertSet>(module);
        for (const char* name : kExpertClasses) {
            qlr::Instance* instance = module->FindClass(name) ? module->New(name, true, nullptr) : nullptr;
            auto* expert = dynamic_cast<ExpertBase*>(instance);
            if (!set->AddExpert(expert) && instance)
                instance->Delete();
        }
        qlr::LogSeamF(0, "AI experts of player %u: %u experts", side->GetID(), unsigned(set->GetExperts().size()));
        ai->AddExpertSet(set.get());
        m_sides.push_back(strategic->GetSerial());
        m_sets.push_back(std::move(set));
        ++made;
    }
    return made;
}

void SideExperts::Release()
{
    tideai::AIManager* ai = tideai::AIManager::GetInstance();
    for (const std::unique_ptr<ExpertSet>& set : m_sets)
        if (ai)
            ai->RemoveExpertSet(set.get());
    m_sets.clear();
    m_sides.clear();
}
