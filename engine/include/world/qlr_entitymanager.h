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

    // The whole file through the file system (FileSystem::Load), read in
    // the mode (MODE_RUNTIME or MODE_EDITABLE) with the filter (null: every
    // entity). Answers the data with one reference for the caller. Null
    // without a message when there is no file system, the path is empty or
    // the file cannot be loaded; null and "Cannot parse entity file '%s'"
    // for another mode or when the read fails.
    virtual EntityData* LoadEntityData(CStr path, int mode, const EntityDataFilter* filter);
    // The same read, telling why it fell short: MISSING or CANNOT_READ for
    // a file that does not load, the reader's fault otherwise (NONE when
    // the whole text was read; ENDS_EARLY may come with data).
    EntityData* ReadEntityFile(CStr path, int mode, const EntityDataFilter* filter, EntityFileFault& fault);
    // Empty data of the mode with one reference for the caller; null for
    // another mode.
    virtual EntityData* CreateEntityData(CStr name, int mode);
    // The entity of the source as an instance of className (the
    // definition's class when null), constructed, with the source's ID when
    // it has one; the world (may be null) owns the entity from then on. Null,
    // logged as "CreateEntity: Unknown class", for a class neither the
    // script context nor the world's module holds or that is no entity
    // class; null without a message when the class cannot make the instance.
    virtual Entity* CreateEntity(BaseWorld* world, const EntitySource* source, CStr className);
    // Compiles the generated game scripts of data into the world's module
    // (when the world has one; compile errors go to the game-script handler)
    // and creates every entity but the terrains, each named one also into
    // the module's global of its name when the global's class fits. Always
    // true: entities that cannot be made are logged by CreateEntity and
    // skipped.
    virtual bool LoadEntities(BaseWorld* world, const EntityData& data);

    // Once; false, logged, when definitions are held already or the file
    // cannot be opened, parsed, or has another version than 1.
    bool LoadEntityDefinitions(CStr path);
    // The definition of the class, or null (also for a null name).
    EntityDef* GetEntityDef(CStr cls);
    const EntityDef* GetEntityDef(CStr cls) const;
    uint GetNumEntityDefs() const { return m_Defs.Count(); }
    // index below GetNumEntityDefs().
    const EntityDef* GetEntityDef(uint index) const { return m_Defs[index]; }

    // Once: takes over the caller's reference and answers true; false (the
    // reference stays the caller's) for null data or when templates are
    // held already.
    bool SetEntityTemplates(EntityData* data);
    EntityData* GetEntityTemplates() const { return m_pTemplates; }
    // The template source of that name, or null (logged when there are no
    // templates at all).
    const EntitySource* GetTemplate(CStr name) const;

    void SetGameScriptHandler(GameScriptErrorHandler* handler) { m_pHandler = handler; }
    GameScriptErrorHandler* GetGameScriptHandler() const { return m_pHandler; }
    // Generates the script classes data calls for and compiles them into
    // the module, recording them in the context; false without a module or
    // when the compile fails (the context emptied and the handler told;
    // null handler: errors are dropped).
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
