// The entity manager: the engine module between entity files and live
// entities. It owns the entity definitions (loaded once from an XML file)
// and the entity-templates data, loads entity files into entity data,
// generates and compiles the script classes that entity files call for,
// and creates entities from their sources through their script classes.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "core/qlr_module.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_gamescript.h"

namespace qlr {

class BaseWorld;
class Entity;
class ScriptModule;
class TiXmlDocument;

class QLR_API EntityManager : public Module {
    QLR_TYPE_INFO(EntityManager, Module, MODULE_ENTITYMANAGER)
public:
    enum Mode { MODE_RUNTIME = 0, MODE_EDITABLE = 1 };

    EntityManager() = default;
    // Releases the templates, deletes the definitions document and then the
    // definitions; no longer the current manager, if it was.
    ~EntityManager() override;
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    void SetCurrent() override;

    // The whole file through the file system: null without a message when
    // it cannot be loaded, null and "Cannot parse entity file '%s'" when
    // the read fails. The caller holds the one reference.
    virtual EntityData* LoadEntityData(CStr path, int mode, const EntityDataFilter* filter);
    virtual EntityData* CreateEntityData(CStr name, int mode);
    // The entity of the source as an instance of className (the
    // definition's class when null); null for a class the script context
    // does not hold or that is no entity class.
    virtual Entity* CreateEntity(BaseWorld* world, const EntitySource* source, CStr className);
    // Compiles the generated game scripts of data into the world's module
    // and creates every entity but the terrains.
    virtual bool LoadEntities(BaseWorld* world, const EntityData& data);

    // Once; false when definitions are held already or the file cannot be
    // opened, parsed, or has another version than 1.
    bool LoadEntityDefinitions(CStr path);
    EntityDef* GetEntityDef(CStr cls);
    const EntityDef* GetEntityDef(CStr cls) const;
    uint GetNumEntityDefs() const { return m_Defs.Count(); }
    const EntityDef* GetEntityDef(uint index) const { return m_Defs[index]; }

    // Once: takes over the caller's reference.
    bool SetEntityTemplates(EntityData* data);
    EntityData* GetEntityTemplates() const { return m_pTemplates; }
    const EntitySource* GetTemplate(CStr name) const;

    void SetGameScriptHandler(GameScriptErrorHandler* handler) { m_pHandler = handler; }
    GameScriptErrorHandler* GetGameScriptHandler() const { return m_pHandler; }
    bool LoadGameScript(ScriptModule* module, const EntityData& data, GameScriptContext& context,
                        GameScriptErrorHandler* handler);

private:
    HashMap<const char*, EntityDef*> m_ClassMap;
    Set<EntityDef*> m_Defs;
    TiXmlDocument* m_pDocument = nullptr;
    EntityData* m_pTemplates = nullptr;
    GameScriptErrorHandler* m_pHandler = nullptr;
};

QLR_API extern EntityManager* g_pEntityManager;

} // namespace qlr
