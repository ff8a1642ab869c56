#include "ZeveDed/IslandAI/IslandAI.h"

#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/TacticBase.h"
#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/IslandAI/IslandNames.h"
#include "ZeveDed/IslandAI/IslandTactic.h"
#include "core/qlr_serialize.h"
#include "core/qlr_logseam.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

IslandAI::IslandAI(const qlr::Class* cls, const qlr::EntitySource* source) : WayPointBase(cls, source)
{
    qlr::ScriptModule* module = tideai::GetAIScriptModule();
    qlr::Instance* manager = module ? module->New("IslandTacticsManager", true, nullptr) : nullptr;
    if (dynamic_cast<TacticsManagerBase*>(manager))
        m_tacticsManager = qlr::InstanceRef(manager);
    else if (manager)
        manager->Delete();
    ReadIslandAIKeys(source);
}

IslandAI::~IslandAI()
{
    ReleaseTacticsManager();
}

void IslandAI::InitFromSource(const qlr::EntitySource* source)
{
    WayPointBase::InitFromSource(source);
    ReadIslandAIKeys(source);
}

void IslandAI::ReadIslandAIKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    // The map point's reading placed the entity at the authored point
    // (brought into range); it stands above it.
    SetOrigin(GetOrigin() + qlr::Vector3(0.0f, 0.0f, BaseOffset));
    const char* text = source->GetStringDef(qlr::CStr("ChildTactics"), qlr::CStr()).cstr();
    m_childTacticsText = text ? text : "";
    if (!m_childTacticsText.empty())
        m_childTactics.Parse(m_childTacticsText.c_str());
}

TacticsManagerBase* IslandAI::GetTacticsManager() const
{
    return dynamic_cast<TacticsManagerBase*>(m_tacticsManager.Get());
}

void IslandAI::AddTactic(IslandTactic& tactic)
{
    TacticsManagerBase* manager = GetTacticsManager();
    TacticBase* native = tactic.GetTactic();
    if (!manager || !native)
        return;
    manager->AddTactic(native);
    tactic.SetTacticManaged();
}

void IslandAI::SetTacticsPlayer(Player* player)
{
    if (TacticsManagerBase* manager = GetTacticsManager())
        manager->SetPlayer(player);
}

IslandTactic* IslandAI::FindChildTactic(const std::string& name) const
{
    qlr::BaseWorld* world = GetWorld();
    qlr::Entity* entity = world && !name.empty() ? world->FindNamedEntity(qlr::CStr(name.c_str())) : nullptr;
    auto* tactic = dynamic_cast<IslandTactic*>(entity);
    if (!tactic)
        qlr::LogSeamF(4, "IslandAI has linked unknown entity '%s'", name.c_str());
    return tactic;
}

void IslandAI::PostInitChildren()
{
    for (const std::string& name : IslandNames::Of(m_childTactics))
        if (IslandTactic* tactic = FindChildTactic(name))
            tactic->PostInit();
}

void IslandAI::Deactivate()
{
    WayPointBase::Deactivate();
    for (const std::string& name : IslandNames::Of(m_childTactics))
        if (IslandTactic* tactic = FindChildTactic(name))
            tactic->Deactivate();
    ReleaseTacticsManager();
}

void IslandAI::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(qlr::CStr(m_childTactics.GetText().c_str()));
    WayPointBase::Serialize(out);
}

void IslandAI::Serialize(qlr::SerializeInputAdapter& in)
{
    const char* read = in.ReadString();
    const std::string text = read ? read : "";
    if (!in.HasReadError())
        WayPointBase::Serialize(in);
    if (in.HasReadError()) {
        qlr::LogSeamF(4, "Island AI '%s': the save record cannot be read", GetSourceName().cstr());
        return;
    }
    m_childTactics.Parse(text.c_str());
}

void IslandAI::ReleaseTacticsManager()
{
    TacticsManagerBase* manager = GetTacticsManager();
    m_tacticsManager = qlr::InstanceRef();
    if (!manager)
        return;
    if (tideai::AIManager* ai = tideai::AIManager::GetInstance())
        ai->RemoveTacticsManager(manager);
    manager->Delete();
}

} // namespace game
