#include "ZeveDed/Session/SideTactics.h"

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Player.h"
#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "script/qlr_scriptmodule.h"

unsigned SideTactics::Register(CGame& game)
{
    qlr::ScriptModule* module = tideai::GetAIScriptModule();
    if (!module || !module->FindClass(kManagerClass) || !tideai::AIManager::GetInstance())
        return 0;
    unsigned made = 0;
    for (unsigned i = 0; i < game.GetPlayerCount(); ++i) {
        VHPlayer* side = game.GetPlayer(i);
        if (!side || !side->GetAI() || !side->GetAIPlayer() || game.GetTactic(side))
            continue;
        qlr::Instance* instance = module->New(kManagerClass, true, nullptr);
        auto* manager = dynamic_cast<TacticsManagerBase*>(instance);
        if (!manager) {
            if (instance)
                instance->Delete();
            continue;
        }
        manager->SetPlayer(const_cast<Player*>(side->GetAIPlayer()));
        game.AddTactic(side->GetAI(), instance);
        // The AI script hands its side's squads to the manager.
        if (module->GetFunctionIndex(kAddFunction) >= 0)
            module->CallFunction(kAddFunction, instance);
        m_made.emplace_back(instance);
        ++made;
    }
    return made;
}

void SideTactics::Release()
{
    std::vector<qlr::InstanceRef> made;
    made.swap(m_made);
    // The units the AI script kept for its managers go with the world.
    qlr::ScriptModule* module = tideai::GetAIScriptModule();
    if (!made.empty() && module && module->GetFunctionIndex(kForgetFunction) >= 0)
        module->CallFunction(kForgetFunction);
    tideai::AIManager* ai = tideai::AIManager::GetInstance();
    for (const qlr::InstanceRef& held : made) {
        auto* manager = dynamic_cast<TacticsManagerBase*>(held.Get());
        if (!manager)
            continue;
        if (ai)
            ai->RemoveTacticsManager(manager);
        manager->Delete();
    }
}
