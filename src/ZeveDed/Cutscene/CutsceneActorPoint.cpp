#include "ZeveDed/Cutscene/CutsceneActorPoint.h"

#include "core/qlr_serialize.h"
#include "world/qlr_entitysource.h"

namespace game {

CutsceneActorPoint::CutsceneActorPoint(const qlr::Class* cls, const qlr::EntitySource* source) : NullObject(cls, source)
{
    InitFromSource(source);
}

void CutsceneActorPoint::InitFromSource(const qlr::EntitySource* source)
{
    if (!source)
        return;
    m_cutscene = source->GetStringDef(qlr::CStr("cutscene"), qlr::CStr("")).cstr() ?: "";
    m_actor = source->GetStringDef(qlr::CStr("actor"), qlr::CStr("")).cstr() ?: "";
}

void CutsceneActorPoint::Serialize(qlr::SerializeOutputAdapter& out)
{
    GameEntity::Serialize(out);
    out.WriteString(qlr::CStr(m_cutscene.c_str()));
    out.WriteString(qlr::CStr(m_actor.c_str()));
}

void CutsceneActorPoint::Serialize(qlr::SerializeInputAdapter& in)
{
    GameEntity::Serialize(in);
    if (in.HasReadError())
        return;
    const char* cutscene = in.ReadString();
    std::string c = cutscene ? cutscene : "";
    const char* actor = in.ReadString();
    std::string a = actor ? actor : "";
    if (in.HasReadError())
        return;
    m_cutscene = std::move(c);
    m_actor = std::move(a);
}

} // namespace game
