// A script method that native AI code calls by name on instances of the AI
// script module's classes (a hook of a class whose script overrides it).
// Its index is looked up on the class of the first instance that asks and
// kept for every later instance, since every class derived from the
// registered one keeps the method at that index. A kept index belongs to
// one AI script module: when the module is made again (InitAIScripts), every
// kept index is forgotten and looked up anew, as the new module's classes
// may order their methods otherwise. Main thread only.
#pragma once

namespace qlr {
class Class;
class Instance;
class Variable;
} // namespace qlr

class AIScriptMethod {
public:
    // The name is the call site's own constant text.
    explicit AIScriptMethod(const char* name) : m_name(name) {}
    AIScriptMethod(const AIScriptMethod&) = delete;
    AIScriptMethod& operator=(const AIScriptMethod&) = delete;

    const char* GetName() const { return m_name; }
    // The index in the class (its own method or one it inherits); -1 when
    // it has none, or for no class.
    int GetIndex(const qlr::Class* cls);
    // Runs the method on the instance with the one instance argument (may
    // be null); nothing, and null, when the instance's class lacks it.
    const qlr::Variable* Call(qlr::Instance* instance, qlr::Instance* argument);
    // Runs the method without arguments; null when the class lacks it.
    const qlr::Variable* Call(qlr::Instance* instance);
    // Runs the method with the arguments as CallMethod takes them (an int,
    // an instance, the three floats of a vector...); null when the
    // instance's class lacks it.
    template <class I, class... A> const qlr::Variable* CallWith(I* instance, A... args)
    {
        const int index = instance ? IndexFor(instance->GetClass()) : -1;
        return index < 0 ? nullptr : instance->CallMethod(static_cast<unsigned>(index), args...);
    }
    // Runs the method with three int arguments; null when the class lacks
    // it.
    const qlr::Variable* Call(qlr::Instance* instance, int first, int second, int third);

    // Every kept index is forgotten (the AI script module was made again).
    static void ForgetAll();

private:
    static unsigned& Generation();
    // The kept index when the class has this method there, else the
    // class's own index of the name.
    int IndexFor(const qlr::Class* cls);

    const char* m_name;
    int m_index = -1;
    unsigned m_generation = 0;
};
