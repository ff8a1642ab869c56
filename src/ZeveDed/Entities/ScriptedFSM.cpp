#include "ZeveDed/Entities/ScriptedFSM.h"

#include "ZeveDed/Core/ScriptEvent.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptvariable.h"

namespace game {

ScriptedFSM::ScriptedFSM(const qlr::Class* cls, const qlr::EntitySource* source) : GameEntity(cls, source)
{
    GameEntity::InitFromSource(source);
}

void ScriptedFSM::Serialize(qlr::SerializeInputAdapter& in)
{
    GameEntity::Serialize(in);
    if (in.HasReadError())
        return;
    static ScriptEvent s_getPeriod("GetPeriod");
    const qlr::Variable* result = s_getPeriod.Raise(this);
    if (result && result->GetVType() == qlr::VT_FLOAT && result->value.f > 0.0f)
        SetTick(result->value.f);
}

} // namespace game
