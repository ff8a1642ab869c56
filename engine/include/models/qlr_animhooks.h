// What an animation placed in an animation set carries for playback: its
// frame rate, blend times, typed attribute values and frame hooks, and the
// chain of action handlers that turns hooks into calls (the script handler
// calls a method of the entity's script class named like the hook's action).
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"

namespace qlr {

class AnimsetDef;
class Entity;
class ScriptModule;
class Variable;
struct AnimAction;

// An action bound to a frame of an animation.
struct QLR_API AnimHook {
    float frame = 0.0f;
    const char* action = nullptr; // interned
    const char* param = nullptr;  // interned, or null
    // The script method the script handler resolved; every entity that plays
    // the animation shares it, so the handler updates it while linking.
    mutable uint method = 0;
    Variable* value = nullptr; // the resolved parameter, or null
    // Set by the script handler when the hook's action is one it carries
    // out; only such hooks are linked to script methods.
    bool scripted = false;

    // Frame, then action name, then parameter text.
    bool operator<(const AnimHook& o) const;
    bool operator==(const AnimHook& o) const;
};

// One attribute value of an animation: the attribute's index in the set's
// definition and its text.
struct AnimAttrValue {
    using QlrRelocatable = void;
    uint index = 0;
    String value;

    bool operator<(const AnimAttrValue& o) const { return index < o.index; }
    bool operator==(const AnimAttrValue& o) const { return index == o.index; }
};

class QLR_API AnimInfo {
public:
    QLR_MEMORY_OPERATORS
    AnimInfo() = default;
    AnimInfo(const AnimInfo&) = default;
    AnimInfo& operator=(const AnimInfo&) = default;

    void SetFPS(float fps) { m_fFPS = fps; }
    float GetFPS() const { return m_fFPS; }
    void SetBlendIn(float time) { m_fBlendIn = time; }
    float GetBlendIn() const { return m_fBlendIn; }
    void SetBlendOut(float time) { m_fBlendOut = time; }
    float GetBlendOut() const { return m_fBlendOut; }

    const Set<AnimAttrValue>& GetAttributes() const { return m_Attributes; }
    bool IsAttributeSet(uint index) const;
    // Null when not set.
    CStr GetAttributeValue(uint index) const;
    // Replaces or inserts; a null value is stored as the empty text.
    void SetAttributeValue(uint index, CStr value);
    void RemoveAttribute(uint index);

    const Set<AnimHook>& GetAnimHooks() const { return m_Hooks; }
    const AnimHook& GetAnimHook(uint i) const { return m_Hooks[i]; }
    void RemoveAnimHook(uint i) { m_Hooks.RemoveAt(i); }
    // The definition fills a hook for its action number; 0xFFFFFFFF when it
    // cannot. An equal hook already present keeps its place and is answered.
    uint AddAnimHook(const AnimsetDef* def, float frame, uint action, CStr param);
    // Inserts a filled hook in hook order (an equal one stays); its position.
    uint InsertAnimHook(const AnimHook& hook);
    // Lets the handler chain resolve the parameters of hooks filled without
    // it (sets read on the loader thread resolve on the main thread).
    void ResolveAnimHooks(const AnimsetDef* def);

private:
    void SetAnimHooks(const Array<AnimHook>& hooks);

    Set<AnimAttrValue> m_Attributes;
    Set<AnimHook> m_Hooks;
    float m_fFPS = 0.0f;
    float m_fBlendIn = 0.0f;
    float m_fBlendOut = 0.0f;
};

// A link of the animation system's handler chain. The base accepts
// everything and does nothing.
class QLR_API AnimActionHandler {
public:
    QLR_MEMORY_OPERATORS
    explicit AnimActionHandler(const char* name) : m_pName(name) {}
    AnimActionHandler(const AnimActionHandler&) = default;
    AnimActionHandler& operator=(const AnimActionHandler&) = default;
    virtual ~AnimActionHandler() = default;

    virtual bool HandleAction(Entity*, uint, const AnimHook&) { return true; }
    virtual bool LinkActions(Entity*, const AnimInfo*, uint*) { return true; }
    virtual bool SetActionParam(const AnimAction*, AnimHook&) { return true; }

    const char* GetName() const { return m_pName; }

private:
    const char* m_pName;
};

// Carries out the actions whose handler is "script": resolves the hook's
// parameter into a script global or a new constant, links hooks to methods
// of the entity's script class and runs them.
class QLR_API ScriptAnimHandler : public AnimActionHandler {
public:
    ScriptAnimHandler(ScriptModule* module, const char* name) : AnimActionHandler(name), m_pModule(module) {}

    bool HandleAction(Entity* entity, uint method, const AnimHook& hook) override;
    bool LinkActions(Entity* entity, const AnimInfo* info, uint* actions) override;
    // Creates script constants: main thread only.
    bool SetActionParam(const AnimAction* action, AnimHook& hook) override;

    ScriptModule* GetModule() const { return m_pModule; }

private:
    ScriptModule* m_pModule;
};

} // namespace qlr
