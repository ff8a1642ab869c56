#include "ZeveDed/Bridge/GameEntityManager.h"

#include <cstring>
#include <vector>

#include "ZeveDed/Bridge/BindingTable.h"
#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Bridge/CustomGameObject.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/ShellNatives.h"
#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"
#include "world/qlr_entitysource.h"

namespace {

qlr::ScriptModule* GameModule()
{
    Framework* framework = GetFramework();
    if (framework && framework->m_gameModule)
        return framework->m_gameModule;
    return qlr::g_pScript;
}

bool Inherits(const qlr::Class* cls, const qlr::Class* base)
{
    return cls && base && cls->IsInherited(base);
}

// The variable index of "LightColor" in the class (0xFFFFFFFF without one).
qlr::uint LightColorIndex(const qlr::Class* cls)
{
    const int index = cls ? cls->GetVariableIndex("LightColor") : -1;
    return index < 0 ? 0xFFFFFFFFu : static_cast<qlr::uint>(index);
}

} // namespace

qlr::uint g_interactiveLightColor = 0xFFFFFFFFu;
qlr::uint g_componentLightColor = 0xFFFFFFFFu;

qlr::Entity* GameEntityManager::CreateEntity(qlr::BaseWorld* world, const qlr::EntitySource* source,
                                             qlr::CStr className)
{
    if (className.IsNull())
        className = source ? source->GetClass() : qlr::CStr();
    qlr::ScriptModule* gameModule = GameModule();
    qlr::ScriptModule* module = world && world->GetScriptModule() ? world->GetScriptModule() : gameModule;
    if (!module || !gameModule || className.IsNull())
        return nullptr;
    qlr::Class* cls = module->FindClass(className.cstr());
    // Only entity classes build entities.
    if (!cls || !cls->IsInherited("_entity")) {
        qlr::LogSeamF(4, "CreateEntity: Unknown class %s", className.cstr());
        return nullptr;
    }
    if (GameSession* game = GetGame()) {
        if (game->IsClient() && (Inherits(cls, boundclass::Unit) || Inherits(cls, boundclass::Building)))
            return nullptr;
        if (!ShouldCreateEntity(cls, source))
            return nullptr;
    }
    return static_cast<qlr::Entity*>(gameModule->New(cls, true, source));
}

bool GameEntityManager::ShouldCreateEntity(const qlr::Class* cls, const qlr::EntitySource* source)
{
    GameSession* game = GetGame();
    if (!game)
        return true;
    if (game->IsClient()) {
        if (Inherits(cls, boundclass::InteractiveEntity))
            return !game->IsLoadingGame();
        return !Inherits(cls, boundclass::SpawnPoint);
    }
    if (game->IsLoadingGame()) {
        if (game->m_creatingSubEntities)
            return true;
        if (source && game->m_saveEntityIds.count(source->GetID()))
            return false;
    }
    return true;
}

bool GameEntityManager::BindEntityClasses()
{
    qlr::ScriptModule* module = qlr::g_pScript;
    if (!module)
        return false;
    // The game object.
    qlr::Class* game = module->FindClass("CGame");
    if (!game) {
        qlr::LogSeamF(4, "Cannot bind class %s: the scripts do not declare it", "CGame");
        return false;
    }
    auto makeGameClass = GetGameParts().makeGameClass;
    qlr::Class* gameClass = makeGameClass ? makeGameClass(module, "CGame", game->GetSuper()) : nullptr;
    if (!gameClass || !module->BindClass(gameClass, 0)) {
        delete gameClass;
        qlr::LogSeamF(4, "Cannot bind class %s", "CGame");
        return false;
    }
    qlr::uint count = 0;
    const BindingRow* rows = GetBindingRows(count);
    for (qlr::uint i = 0; i < count; ++i) {
        const BindingRow& row = rows[i];
        // The compiled class, or the class object a bound ancestor made
        // for it.
        qlr::Class* found = module->FindClass(row.name);
        if (!found) {
            qlr::LogSeamF(4, "Cannot bind class %s: the scripts do not declare it", row.name);
            return false;
        }
        qlr::Class* object = row.make(module, row.name, found->GetSuper());
        if (!object || !module->BindClass(object, 0)) {
            delete object;
            qlr::LogSeamF(4, "Cannot bind class %s", row.name);
            return false;
        }
        if (row.reference)
            *row.reference = object;
        if (row.link)
            row.link(module);
        if (std::strcmp(row.name, "InteractiveEntity") == 0)
            g_interactiveLightColor = LightColorIndex(object);
        else if (std::strcmp(row.name, "Component") == 0)
            g_componentLightColor = LightColorIndex(object);
    }
    qlr::LogSeamF(0, "Bound %u script classes", count + 1);
    PublishScriptApi(module, boundclass::GameEntity);
    // Then the session-level classes, their natives and the constants.
    if (auto bindGameClasses = GetGameParts().linkGameNatives)
        bindGameClasses(module);
    return true;
}

void GameEntityManager::PublishGameEntities(qlr::ScriptModule* module)
{
    PublishScriptApi(module, boundclass::GameEntity);
}

void GameEntityManager::PublishScriptApi(qlr::ScriptModule* module, qlr::Class* root)
{
    if (!module || !root)
        return;
    const qlr::Array<qlr::VarType*>& list = module->GetVarTypes();
    std::vector<qlr::VarType*> types;
    for (qlr::uint i = 0; i < list.Count(); ++i)
        types.push_back(list[i]);
    for (qlr::VarType* type : types) {
        if (!type || type->GetVType() != qlr::VT_CLASS)
            continue;
        auto* cls = static_cast<qlr::Class*>(type);
        if (cls->IsInherited(root))
            PublishClassApi(cls);
    }
}

namespace {

// Whether a super class holds the same method object at that index.
bool IsInheritedMethod(const qlr::Class* cls, qlr::uint index, const qlr::Funct* method)
{
    for (const qlr::Class* super = cls->GetSuper(); super; super = super->GetSuper()) {
        if (super->GetNumMethods() > index && super->GetMethod(index) == method)
            return true;
    }
    return false;
}

} // namespace

void GameEntityManager::PublishClassApi(qlr::Class* cls)
{
    if (!cls || !cls->GetName())
        return;
    qlr::EntityDef* def = GetEntityDef(qlr::CStr(cls->GetName()));
    if (!def)
        return;
    qlr::TiXmlElement keyTemplate("key");
    keyTemplate.SetAttribute("gui", "script");
    keyTemplate.SetAttribute("type", "string");
    if (auto* entityClass = dynamic_cast<qlr::EntityClass*>(cls))
        entityClass->InitEntityDef(def);
    const bool isRoot = std::strcmp(cls->GetName(), "GameEntity") == 0;
    std::string signature;
    for (qlr::uint i = 0; i < cls->GetNumMethods(); ++i) {
        const qlr::Funct* method = cls->GetMethod(i);
        if (!method || !method->GetName())
            continue;
        if (method->IsFlagSet(qlr::FF_EVENT)) {
            const qlr::uint key = def->KeyIndex(qlr::CStr(method->GetName()));
            if (key == qlr::EntityDef::NONE) {
                AppendMethodSignature(method, signature);
                qlr::EntityDef::Key record;
                record.name = method->GetName();
                record.type = qlr::VT_STRING;
                record.gui = "script";
                record.params = signature.c_str();
                auto* element = static_cast<qlr::TiXmlElement*>(keyTemplate.Clone());
                if (element) {
                    element->SetAttribute("name", method->GetName());
                    if (def->GetElement())
                        def->GetElement()->LinkEndChild(element);
                    else
                        delete element;
                }
                record.element = element && def->GetElement() ? element : nullptr;
                def->AddKey(record);
            } else {
                qlr::EntityDef::Key& existing = def->GetKey(key);
                if (!existing.params || !*existing.params) {
                    AppendMethodSignature(method, signature);
                    existing.params = qlr::EntityDef::Intern(signature.c_str());
                }
            }
            continue;
        }
        if (method->IsFlagSet(qlr::FF_PRIVATE))
            continue;
        if (!isRoot && IsInheritedMethod(cls, i, method))
            continue;
        AppendMethodSignature(method, signature);
        qlr::EntityDef::MethodDef entry;
        entry.name = qlr::EntityDef::Intern(method->GetName());
        entry.params = qlr::EntityDef::Intern(signature.c_str());
        def->AddMethod(entry);
    }
}

void AppendMethodSignature(const qlr::Funct* method, std::string& text)
{
    text.clear();
    const qlr::Variable* result = method->GetReturnVariable();
    const qlr::VarType* resultType = result ? result->GetType() : nullptr;
    text += resultType && resultType->GetName() ? resultType->GetName() : "void";
    text += ' ';
    text += method->GetName() ? method->GetName() : "";
    text += '(';
    for (qlr::uint i = 0; i < method->GetNumParameters() && i < method->GetNumVariables(); ++i) {
        const qlr::Variable* param = method->GetVariable(i);
        if (i)
            text += ',';
        const qlr::VarType* type = param ? param->GetType() : nullptr;
        text += type && type->GetName() ? type->GetName() : "";
        text += ' ';
        if (param && param->GetName())
            text += param->GetName();
    }
    text += ')';
}

qlr::Instance* NewScriptInstanceByName(const char* name, bool construct, const void* data)
{
    if (!qlr::g_pScript || !name || !qlr::g_pScript->FindClass(name))
        return nullptr;
    return qlr::g_pScript->New(name, construct, data);
}

qlr::Instance* NewScriptInstance(qlr::Class* cls, bool construct, const void* data)
{
    qlr::ScriptModule* module = GameModule();
    return module && cls ? module->New(cls, construct, data) : nullptr;
}

qlr::Entity* MakeImpactEntity(ImpactEntity kind)
{
    qlr::Class* cls = nullptr;
    switch (kind) {
    case ImpactEntity::HIT_EFFECT:
        cls = boundclass::HitEffect;
        break;
    case ImpactEntity::HIT_DISTORT:
        cls = boundclass::HitDistort;
        break;
    case ImpactEntity::COMPONENT:
        cls = boundclass::Component;
        break;
    case ImpactEntity::PARTICLE_EFFECT:
        cls = boundclass::ParticleEffect;
        break;
    }
    return static_cast<qlr::Entity*>(NewScriptInstance(cls, true, nullptr));
}
