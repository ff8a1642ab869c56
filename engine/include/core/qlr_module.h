// Modules: the engine's services (file system, renderer, resource manager,
// widget manager, sound and the game's own) are inserted into the engine,
// which notifies them of each other, of settings changes and of events.
#pragma once
#include "core/qlr_item.h"

namespace qlr {

class Engine;
class TiXmlElement;

// Type ids of the modules the engine keeps shortcuts to.
enum ModuleTypeId : uint {
    MODULE_RESOURCEMANAGER = 100001,
    MODULE_PARTICLESYSTEM = 100002,
    MODULE_DECALMANAGER = 100003,
    MODULE_MATERIALSYSTEM = 100005,
    MODULE_RENDERER = 100006,
    MODULE_INPUTDEVICE = 100009,
    MODULE_FILESYSTEM = 100013,
    MODULE_WIDGETMANAGER = 100014,
    MODULE_PIPELINE = 100016,
    MODULE_ANIMATIONSYSTEM = 100019,
    MODULE_WORLDMANAGER = 100021,
    MODULE_PHYSICSMANAGER = 100022,
    MODULE_ENTITYMANAGER = 100023,
    MODULE_SOUNDSYSTEM = 8500,
};

class QLR_API Module : public Item {
    QLR_TYPE_INFO(Module, Item, 100000)
public:
    Module() = default;
    Module(const Module&) = default;
    Module& operator=(const Module&) = default;
    ~Module() override = default;

    virtual void SetCurrent() {}
    virtual void OnInsert(TiXmlElement*) {}
    virtual void OnRemove() {}
    virtual void OnModuleInserted(Module*) {}
    virtual void OnModuleRemoved(Module*) {}
    virtual void OnReset() {}
    virtual void OnResize(uint, uint, bool) {}
    virtual bool OnChangeSettings(TiXmlElement*) { return true; }
    virtual void OnEvent(const Event&) {}
    virtual void OnBeginFrame() {}
    virtual void* CreateInstance(const char*) { return nullptr; }
    virtual void* CreateInstance(uint) { return nullptr; }

    Engine* GetEngine() const { return m_pEngine; }
    ClassFactoryCollection& GetFactories() { return m_Factories; }

private:
    friend class Engine;
    ClassFactoryCollection m_Factories;
    Engine* m_pEngine = nullptr;
};

} // namespace qlr
