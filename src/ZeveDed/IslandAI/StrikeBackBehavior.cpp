#include "ZeveDed/IslandAI/StrikeBackBehavior.h"

#include "core/qlr_serialize.h"
#include "world/qlr_entitysource.h"

namespace game {

StrikeBackBehavior::StrikeBackBehavior(const qlr::Class* cls, const qlr::EntitySource* source)
    : IslandTactic(cls, source, ScriptClass)
{
    ReadStrikeBackKeys(source);
}

void StrikeBackBehavior::InitFromSource(const qlr::EntitySource* source)
{
    IslandTactic::InitFromSource(source);
    ReadStrikeBackKeys(source);
}

void StrikeBackBehavior::ReadStrikeBackKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    const char* activators = source->GetStringDef(qlr::CStr("Activators"), qlr::CStr()).cstr();
    if (activators && *activators)
        m_activators.SetNames(activators);
    if (m_activators.HasNames())
        SetEventMask(qlr::EV_TICK);
}

void StrikeBackBehavior::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(qlr::CStr(m_activators.GetNames().GetText().c_str()));
    IslandTactic::Serialize(out);
}

void StrikeBackBehavior::Serialize(qlr::SerializeInputAdapter& in)
{
    const char* read = in.ReadString();
    const std::string text = read ? read : "";
    if (in.HasReadError())
        return;
    m_activators.SetNames(text.c_str());
    if (m_activators.HasNames())
        SetEventMask(qlr::EV_TICK);
    IslandTactic::Serialize(in);
}

void StrikeBackBehavior::EOnTick(qlr::Entity*, int)
{
    m_activators.Check(GetWorld(), GetTacticInstance());
}

} // namespace game
