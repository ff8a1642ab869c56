#include "world/qlr_entitymanager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_xml.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace qlr {

EntityManager* g_pEntityManager = nullptr;

EntityManager::~EntityManager()
{
    ReleaseRef(m_pTemplates);
    delete m_pDocument;
    m_pDocument = nullptr;
    for (uint i = m_Defs.Count(); i-- > 0;)
        delete m_Defs[i];
    m_Defs.SetCapacity(0);
    m_ClassMap.Clear();
    if (g_pEntityManager == this)
        g_pEntityManager = nullptr;
}

void EntityManager::SetCurrent()
{
    g_pEntityManager = this;
}

EntityDef* EntityManager::GetEntityDef(CStr cls)
{
    EntityDef* def = nullptr;
    return !cls.IsNull() && m_ClassMap.Find(cls.cstr(), def) ? def : nullptr;
}

const EntityDef* EntityManager::GetEntityDef(CStr cls) const
{
    return const_cast<EntityManager*>(this)->GetEntityDef(cls);
}

bool EntityManager::SetEntityTemplates(EntityData* data)
{
    if (m_pTemplates || !data)
        return false;
    m_pTemplates = data;
    return true;
}

const EntitySource* EntityManager::GetTemplate(CStr name) const
{
    if (!m_pTemplates) {
        LogSeamF(4, "!!! No entity for template \"%s\" found", name.cstr() ? name.cstr() : "");
        return nullptr;
    }
    return m_pTemplates->FindEntity(name);
}

// ---------------------------------------------------------------------------
// Definitions

namespace {

const char* const kRegisteredTags[] = {"entdef", "superdef", "flags", "key",  "method", "event",
                                       "editor", "flag",     "name",  "type", "class",  "extends"};

bool TypeOf(const char* name, VType& type)
{
    if (!std::strcmp(name, "string"))
        type = VT_STRING;
    else if (!std::strcmp(name, "integer") || !std::strcmp(name, "int") || !std::strcmp(name, "bool"))
        type = VT_INT;
    else if (!std::strcmp(name, "float"))
        type = VT_FLOAT;
    else if (!std::strcmp(name, "vector"))
        type = VT_VECTOR;
    else
        return false;
    return true;
}

} // namespace

bool EntityManager::LoadEntityDefinitions(CStr path)
{
    if (m_pDocument)
        return false;
    FileSystem* fs = GetFileSystem();
    VFile* file = fs && !path.IsEmpty() ? fs->Open(path.cstr(), FILEMODE_READ) : nullptr;
    if (!file) {
        LogSeamF(4, "Cannot load entity definitions '%s'", path.cstr() ? path.cstr() : "");
        return false;
    }
    auto* document = new TiXmlDocument();
    for (const char* tag : kRegisteredTags)
        document->RegisterTag(tag);
    const bool loaded = document->LoadFile(file);
    file->Close();
    if (!loaded) {
        delete document;
        LogSeamF(4, "Cannot parse entity definitions '%s'", path.cstr());
        return false;
    }
    TiXmlElement* root = document->RootElement();
    double version = 0.0;
    // The version reads as a float, as the files were written.
    if (!root || !root->Attribute("version", &version).cstr() || static_cast<float>(version) != 1.0f) {
        delete document;
        LogSeamF(4, "Wrong version of '%s'", path.cstr());
        return false;
    }
    m_pDocument = document;

    Array<EntityDef::Key> keys;
    keys.SetCapacity(100);
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const bool super = !std::strcmp(e->Value(), "superdef");
        if (!super && std::strcmp(e->Value(), "entdef"))
            continue;
        const CStr cls = e->Attribute("class", static_cast<const char*>(nullptr));
        if (cls.IsEmpty())
            continue;
        keys.Clear();
        const EntityDef* parent = nullptr;
        const CStr extends = e->Attribute("extends", static_cast<const char*>(nullptr));
        if (!extends.IsEmpty()) {
            parent = GetEntityDef(extends);
            if (parent)
                for (uint k = 0; k < parent->GetNumKeys(); ++k)
                    keys.Insert(parent->GetKey(k));
        }
        auto* def = new EntityDef(cls, parent, super);
        const CStr priority = e->Attribute("priority", static_cast<const char*>(nullptr));
        def->SetPriority(priority.IsNull() ? 0 : static_cast<int>(std::atol(priority.cstr())));
        m_ClassMap.Insert(def->GetClass().cstr(), def);
        m_Defs.Insert(def);
        def->SetElement(e);

        for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const char* tag = c->Value();
            if (!std::strcmp(tag, "event")) {
                // An event without a name would be a key without a name.
                const CStr name = c->Attribute("name", static_cast<const char*>(nullptr));
                if (!name.IsEmpty())
                    keys.Insert(EntityDef::Key{name.cstr(), nullptr, VT_STRING, nullptr, nullptr, c});
            } else if (!std::strcmp(tag, "flags")) {
                keys.Insert(EntityDef::Key{"flags", nullptr, VT_INT, nullptr, nullptr, c});
            } else if (!std::strcmp(tag, "key")) {
                const CStr name = c->Attribute("name", static_cast<const char*>(nullptr));
                const CStr type = c->Attribute("type", static_cast<const char*>(nullptr));
                if (name.IsEmpty() || type.IsEmpty())
                    continue;
                VType vtype;
                if (!TypeOf(type.cstr(), vtype)) {
                    LogSeamF(4, "Unknown type '%s' int key '%s' entity '%s'", type.cstr(), name.cstr(), cls.cstr());
                    continue;
                }
                keys.Insert(EntityDef::Key{name.cstr(), c->Attribute("default", static_cast<const char*>(nullptr)).cstr(),
                                           vtype, c->Attribute("gui", static_cast<const char*>(nullptr)).cstr(),
                                           c->Attribute("params", static_cast<const char*>(nullptr)).cstr(), c});
            } else if (!std::strcmp(tag, "method")) {
                const CStr name = c->Attribute("name", static_cast<const char*>(nullptr));
                if (!name.IsEmpty())
                    def->AddMethod(EntityDef::MethodDef{
                        name.cstr(), c->Attribute("params", static_cast<const char*>(nullptr)).cstr(), 0, c});
            }
        }
        def->ReserveKeys(keys.Count());
        for (const EntityDef::Key& key : keys)
            def->AddKey(key);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Entity data

EntityData* EntityManager::CreateEntityData(CStr name, int mode)
{
    switch (mode) {
    case MODE_RUNTIME: return new RTEntityData(this, name, nullptr, 0);
    case MODE_EDITABLE: return new RWEntityData(this, name);
    default: return nullptr;
    }
}

EntityData* EntityManager::LoadEntityData(CStr path, int mode, const EntityDataFilter* filter)
{
    EntityFileFault fault = EntityFileFault::NONE;
    return ReadEntityFile(path, mode, filter, fault);
}

EntityData* EntityManager::ReadEntityFile(CStr path, int mode, const EntityDataFilter* filter, EntityFileFault& fault)
{
    FileSystem* fs = GetFileSystem();
    void* text = nullptr;
    int size = 0;
    if (!fs || path.IsEmpty() || !fs->Load(path.cstr(), &text, &size, true) || !text) {
        fault = fs && !path.IsEmpty() && fs->FileExists(path.cstr()) ? EntityFileFault::CANNOT_READ
                                                                     : EntityFileFault::MISSING;
        return nullptr;
    }
    fault = EntityFileFault::UNREADABLE;
    EntityData* data = CreateEntityData(path, mode);
    if (mode == MODE_RUNTIME && data) {
        // The data takes the text and releases it with itself.
        if (!static_cast<RTEntityData*>(data)->Parse(static_cast<char*>(text), static_cast<uint>(size), filter,
                                                     &fault))
            ReleaseRef(data);
    } else {
        if (mode == MODE_EDITABLE && data &&
            !static_cast<RWEntityData*>(data)->Parse(static_cast<const char*>(text), static_cast<uint>(size), filter,
                                                     &fault))
            ReleaseRef(data);
        fs->UnloadFile(text);
    }
    if (!data) {
        LogSeamF(4, "Cannot parse entity file '%s'", path.cstr());
        return nullptr;
    }
    return data;
}

// ---------------------------------------------------------------------------
// Entities

Entity* EntityManager::CreateEntity(BaseWorld* world, const EntitySource* source, CStr className)
{
    if (className.IsNull())
        className = source && source->GetDefinition() ? source->GetClass() : CStr();
    ScriptContext* context = ScriptContext::m_pCurrent;
    VarType* type = context && !className.IsNull() ? context->FindType(className.cstr(), false) : nullptr;
    // The classes generated for a world's entities live in the world's
    // module, below the context.
    if (!type && world && world->GetScriptModule() && !className.IsNull())
        type = world->GetScriptModule()->FindType(className.cstr(), false);
    // Only entity classes build entities: any other class would be given an
    // entity's ID over memory that is no entity.
    auto* cls = type && type->GetVType() == VT_CLASS ? static_cast<Class*>(type) : nullptr;
    if (!cls || !cls->IsInherited("_entity")) {
        LogSeamF(4, "CreateEntity: Unknown class %s", className.cstr() ? className.cstr() : "");
        return nullptr;
    }
    auto* entity = static_cast<Entity*>(cls->New(source));
    if (!entity)
        return nullptr;
    // The entity stands where its file puts it, before its script
    // constructors run (they may move it); a position that is not finite is
    // not taken.
    if (source && source->IsKeySet(CStr("coords"))) {
        const Vector3 at = source->GetVectorDef(CStr("coords"), entity->GetOrigin());
        if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
            entity->SetOrigin(at);
    }
    for (Class* c = cls; c; c = c->GetSuper()) {
        const uint index = c->GetConstructor();
        if (index && index - 1 < c->GetNumMethods() && c->GetMethod(index - 1)) {
            context->CallConstructors(cls, entity, nullptr);
            break;
        }
    }
    if (source && source->GetID())
        entity->SetID(source->GetID());
    return entity;
}

bool EntityManager::LoadEntities(BaseWorld* world, const EntityData& data)
{
    ScriptModule* module = world ? world->GetScriptModule() : nullptr;
    DefaultGameScriptErrorHandler fallback;
    GameScriptErrorHandler* handler = m_pHandler ? m_pHandler : &fallback;
    GameScriptContext context;
    if (module)
        LoadGameScript(module, data, context, handler);
    const EntityDef* terrain = GetEntityDef(CStr("func_terrain"));
    for (uint i = 0; i < data.GetNumEntities(); ++i) {
        const EntitySource* source = data.GetEntity(i);
        if (!source || (terrain && source->GetDefinition() == terrain))
            continue;
        const char* generated = context.FindClass(i);
        Entity* entity = CreateEntity(world, source, generated ? CStr(generated) : CStr());
        const CStr name = source->GetName();
        if (entity && !name.IsEmpty() && module) {
            Variable* global = module->GetVariable(name.cstr());
            // Only into a global whose class the entity is an instance of.
            if (global && global->GetVType() == VT_CLASS) {
                VarType* type = global->GetType();
                if (type && type->GetVType() == VT_CLASS && entity->GetClass() &&
                    entity->GetClass()->IsInherited(static_cast<const VarType*>(type)))
                    global->value.p = entity;
            }
        }
        if (world)
            world->Progress(0, false);
    }
    context.Release();
    return true;
}

} // namespace qlr
