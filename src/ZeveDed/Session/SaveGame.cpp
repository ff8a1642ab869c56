#include "ZeveDed/Session/SaveGame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ZeveDed/Session/SaveGameReader.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvariable.h"

namespace {

bool IsGlobalOf(qlr::ScriptModule* module, const qlr::Variable* variable)
{
    for (const qlr::Variable* global : module->GetGlobalVariables())
        if (global == variable)
            return true;
    return false;
}

bool Named(const qlr::Class* cls, const char* name)
{
    return cls->GetName() && std::strcmp(cls->GetName(), name) == 0;
}

} // namespace

SaveGame& SaveGame::Get()
{
    static SaveGame handler;
    return handler;
}

qlr::uint SaveGame::TagOfClass(const qlr::Class* cls)
{
    if (!cls)
        return 0;
    // The first row that matches decides.
    for (const char* name :
         {"GameStorage", "GameProduction", "GameProductionItem", "UnitRandomizerInstance", "StrategyLogger"})
        if (Named(cls, name))
            return 0;
    if (Named(cls, "Objective"))
        return SaveGameReader::TAG_OBJECTIVE;
    if (Named(cls, "VHPlayer"))
        return SaveGameReader::TAG_PLAYER;
    if (Named(cls, "IslandModel"))
        return SaveGameReader::TAG_ISLAND;
    if (Named(cls, "RouteInst"))
        return 0;
    if (cls->IsInherited("ObjectHandlerBase"))
        return SaveGameReader::TAG_AI_HANDLER;
    if (Named(cls, "Object"))
        return SaveGameReader::TAG_AI_OBJECT;
    if (Named(cls, "ScriptedExpert"))
        return SaveGameReader::TAG_EXPERT;
    if (Named(cls, "IslandKeyPoint"))
        return SaveGameReader::TAG_KEY_POINT;
    if (Named(cls, "TacticCompoment"))
        return 0;
    if (Named(cls, "RepairSystem"))
        return SaveGameReader::TAG_REPAIR_SYSTEM;
    if (cls->IsInherited("GameEntity"))
        return cls->IsInherited("func_terrain") ? 0 : SaveGameReader::TAG_ENTITY;
    if (cls->IsInherited("CustomSerializable"))
        return SaveGameReader::TAG_SERIALIZABLE;
    if (cls->IsInherited("CustomGameObject"))
        return SaveGameReader::TAG_CUSTOM;
    if (cls->IsInherited("VHCampaign"))
        return SaveGameReader::TAG_CAMPAIGN;
    return 0;
}

bool SaveGame::ClassifyReference(const qlr::Variable* variable, qlr::uint& tag)
{
    tag = 0;
    if (!variable)
        return false;
    const qlr::VType kind = variable->GetVType();
    if (kind != qlr::VT_CLASS && kind != qlr::VT_CLASSREF)
        return true;
    const qlr::VarType* type = variable->GetType();
    const auto* cls = type && type->GetVType() == qlr::VT_CLASS ? static_cast<const qlr::Class*>(type) : nullptr;
    tag = TagOfClass(cls);
    return tag != 0;
}

void SaveGame::WriteGlobals(qlr::SerializeOutputAdapter& out, qlr::ScriptModule* module)
{
    qlr::ScriptContext* context = module ? module->GetContext() : nullptr;
    struct Kept {
        qlr::Variable* variable;
        qlr::uint tag;
    };
    std::vector<Kept> kept;
    if (context)
        for (qlr::Variable* variable : module->GetGlobalVariables()) {
            qlr::uint tag = 0;
            if (variable && variable->GetName() && *variable->GetName() && !variable->IsConst() &&
                ClassifyReference(variable, tag))
                kept.push_back({variable, tag});
        }
    out.WriteUInt16(static_cast<qlr::ushort>(kept.size()));
    for (const Kept& k : kept)
        context->SerializeVariable(out, k.variable, &k.variable->value, k.tag);
}

bool SaveGame::ReadGlobals(qlr::SerializeInputAdapter& in, qlr::ScriptModule* module)
{
    qlr::ScriptContext* context = module ? module->GetContext() : nullptr;
    const qlr::uint count = in.ReadUInt16();
    for (qlr::uint i = 0; i < count && !in.HasReadError(); ++i) {
        const char* read = in.ReadString();
        // The name lives in the adapter's buffer only until the next read.
        const std::string name = read ? read : "";
        // Only the module's own globals: a name of another module is passed
        // over. (A global's module field need not be the module whose list
        // holds it.)
        qlr::Variable* variable = context && !name.empty() ? module->GetVariable(name.c_str()) : nullptr;
        if (variable && !IsGlobalOf(module, variable))
            variable = nullptr;
        qlr::uint tag = 0;
        if (!variable || variable->IsConst() || !ClassifyReference(variable, tag)) {
            if (!qlr::ScriptContext::SkipSerializedVariable(in))
                return false;
            continue;
        }
        if (!context->SerializeVariable(in, variable, &variable->value, tag))
            return false;
    }
    return !in.HasReadError();
}

void SaveGame::WriteGlobalExperts(qlr::SerializeOutputAdapter& out, qlr::ScriptModule* module)
{
    if (!module)
        return;
    std::vector<qlr::Instance*> experts;
    for (qlr::Variable* variable : module->GetGlobalVariables()) {
        qlr::uint tag = 0;
        if (!variable || !variable->GetName() || !*variable->GetName() || variable->IsConst() ||
            !ClassifyReference(variable, tag) || tag != SaveGameReader::TAG_EXPERT)
            continue;
        const qlr::uint count = variable->IsPtr() ? variable->ArraySize() : 1;
        for (qlr::uint i = 0; i < count; ++i) {
            auto* word = static_cast<void**>(variable->ElementAddress(&variable->value, i));
            auto* expert = word ? static_cast<qlr::Instance*>(*word) : nullptr;
            if (expert && std::find(experts.begin(), experts.end(), expert) == experts.end())
                experts.push_back(expert);
        }
    }
    for (qlr::Instance* expert : experts) {
        const qlr::Class* cls = expert->GetClass();
        out.BeginObject(SaveGameReader::TAG_EXPERT, cls ? cls->GetName() : nullptr, expert);
        expert->Serialize(out);
        out.EndObject();
    }
}
