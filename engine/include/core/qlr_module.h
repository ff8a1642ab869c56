// Modules: the engine's services (file system, renderer, resource manager,
// widget manager, sound and the game's own) are inserted into the engine,
// which notifies them of each other, of settings changes and of events.
#pragma once
#include "core/qlr_item.h"

namespace qlr {

class EngineService;
class TiXmlElement;

class QLR_API Module : public Item {
    QLR_TYPE_INFO(Module, Item, TYPEID_MODULE)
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

    // The engine the module is inserted into; null outside one.
    EngineService* GetEngine() const { return m_pEngine; }
    ClassFactoryCollection& GetFactories() { return m_Factories; }

private:
    // An engine notes itself as it inserts the module and forgets itself as
    // it removes it (EngineService::AttachModule).
    friend class EngineService;
    ClassFactoryCollection m_Factories;
    EngineService* m_pEngine = nullptr;
};

} // namespace qlr
