// The least of the widget library that the engine's script API declares
// before the widget library is written: the widget as a script instance
// (the class "widget") and the scripted widget event handler with its class
// object, whose instances call script methods for widget events. The
// widget library grows these into its own classes.
#pragma once
#include "core/qlr_item.h"
#include "script/qlr_scriptclass.h"

namespace qlr {

// Stand-in: a widget; its script class is "widget".
class QLR_API Widget : public Instance {
public:
    // The script class "widget" once the engine's script API declared it.
    static Class* m_pClassPtr;

    Widget() : Instance(m_pClassPtr) {}
    ~Widget() override = default;

    uint GetFlags() const { return m_iFlags; }
    void SetFlags(uint flags) { m_iFlags = flags; }

private:
    uint m_iFlags = 0;
};

// Stand-in: a widget event handler whose handling runs script methods of
// its instance.
class QLR_API ScriptedWidgetEventHandler : public Instance, public EventHandler {
public:
    explicit ScriptedWidgetEventHandler(const Class* cls) : Instance(cls) {}
    ~ScriptedWidgetEventHandler() override = default;
};

// Stand-in: the class object of "ScriptedWidgetEventHandler"; its instances
// and those of its script subclasses are handlers.
class QLR_API ScriptedWidgetEventHandlerClass : public Class {
public:
    ScriptedWidgetEventHandlerClass(ScriptModule* module, const char* name, Class* super)
        : Class(module, name, static_cast<uint>(sizeof(ScriptedWidgetEventHandler)), super)
    {
    }
    ScriptedWidgetEventHandlerClass(const ScriptedWidgetEventHandlerClass&) = default;
    ScriptedWidgetEventHandlerClass& operator=(const ScriptedWidgetEventHandlerClass&) = default;
    ~ScriptedWidgetEventHandlerClass() override = default;

    void Initialize(Instance* instance, const void* arg) const override;
    Class* NewInheritedClass(ScriptModule* module, const char* name) override;
};

} // namespace qlr
