// A script method that native code raises by name: its index is looked up
// once and kept for every later raise. A receiver of another class looks
// the index up again (script subclasses may number their methods
// differently); a class that lacks the method is skipped.
#pragma once

#include "script/qlr_instance.h"

namespace qlr {
class Class;
class Variable;
} // namespace qlr

class ScriptEvent {
public:
    explicit ScriptEvent(const char* method) : m_method(method) {}

    // The method's index in the receiver's class; -1 when it has none.
    int IndexFor(const qlr::Instance* receiver);

    // Calls the method with the arguments as the script's parameters take
    // them (int, double for a float, pointers for texts and objects). The
    // method's result, or null when there is no receiver or method.
    template <class... Args>
    const qlr::Variable* Raise(qlr::Instance* receiver, Args... args)
    {
        const int index = IndexFor(receiver);
        if (index < 0)
            return nullptr;
        return receiver->CallMethod(static_cast<unsigned>(index), args...);
    }

    // The value the method left in one of its parameters after a raise.
    const qlr::Variable* Parameter(const qlr::Instance* receiver, unsigned parameter);

    const char* GetMethod() const { return m_method; }

private:
    bool NamesMethod(const qlr::Class* cls, int index) const;

    const char* m_method;
    const qlr::Class* m_class = nullptr;
    int m_index = -1;
};
