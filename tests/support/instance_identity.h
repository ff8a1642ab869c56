// Which script instance a test sees, told by the serial its context gave it
// (ScriptContext::GetInstanceSerial) rather than by its address: an
// instance made later in the memory of one that was freed has a serial of
// its own. 0 for null and for an instance no context allocated, so a test
// first checks that the instance it expects has one.
//
// The script tables' own objects (modules, types, functions, globals) carry
// no serial; a test tells them by what places them: a module by its name, a
// type by its module, name and place in the module's type table; a function
// or a variable by a mark written through one handle and read through the
// other (or, where a key reads better, by its module and name, and for a
// variable the module of its type, its type and flags).
#pragma once

#include <string>

#include "script/qlr_funct.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptthread.h"
#include "script/qlr_scriptvariable.h"

namespace identity {

inline unsigned InstanceSerialOf(const qlr::Instance* instance)
{
    return qlr::ScriptContext::GetInstanceSerial(instance);
}

// A script thread by the use number of its record: every thread made takes
// a number of its own within its context. 0 for null.
inline unsigned ThreadUseOf(const qlr::ScriptThread* thread)
{
    return thread ? thread->GetUse() : 0u;
}

// "(none)" for null; the context, which has no name, is "(unnamed)".
inline std::string ModuleNameOf(const qlr::ScriptModule* module)
{
    if (!module)
        return "(none)";
    const char* name = module->GetName().cstr();
    return name ? name : "(unnamed)";
}

// A class adds its serial: a class made again in the place of another has
// the same name and index.
inline std::string TypeKeyOf(const qlr::VarType* type)
{
    if (!type)
        return "(none)";
    std::string key = ModuleNameOf(type->GetModule()) + "::" + (type->GetName() ? type->GetName() : "(unnamed)") +
                      "#" + std::to_string(type->GetIndex());
    if (const auto* cls = dynamic_cast<const qlr::Class*>(type))
        key += " class " + std::to_string(cls->GetSerial());
    return key;
}

inline std::string FunctionKeyOf(const qlr::Funct* function)
{
    if (!function)
        return "(none)";
    return ModuleNameOf(function->GetModule()) + "::" + (function->GetName() ? function->GetName() : "(unnamed)");
}

inline std::string VariableKeyOf(const qlr::Variable* variable)
{
    if (!variable)
        return "(none)";
    return ModuleNameOf(variable->module) + "::" + (variable->name ? variable->name : "(unnamed)") + " type " +
           std::to_string(variable->typeIndex) + " flags " + std::to_string(variable->flags) + " member " +
           std::to_string(variable->memberIndex);
}

// Whether two value words are one: a mark written into the first is read
// in the second. The first's word is put back after.
inline bool IsSameWord(const qlr::IVariable* first, const qlr::IVariable* second)
{
    if (!first || !second)
        return false;
    auto* writable = const_cast<qlr::IVariable*>(first);
    const qlr::IVariable kept = *writable;
    const std::uintptr_t mark = ~second->w;
    writable->w = mark;
    const bool seen = second->w == mark;
    *writable = kept;
    return seen;
}

// Whether two Variables are one, told by their value words.
inline bool IsSameVariable(const qlr::Variable* first, const qlr::Variable* second)
{
    return first && second && IsSameWord(&first->value, &second->value);
}

// Whether two texts are one: a character changed through the first is read
// through the second. The first must be writable, as the texts the script
// pools and allocates are; its character is put back after.
inline bool IsSameText(const char* first, const char* second)
{
    if (!first || !second)
        return false;
    char* writable = const_cast<char*>(first);
    const char kept = writable[0];
    const char mark = static_cast<char>(second[0] ^ 0x5A);
    writable[0] = mark;
    const bool seen = second[0] == mark;
    writable[0] = kept;
    return seen;
}

// Whether two functions are one: a first line set through the first is
// read through the second. The first's line is put back after.
inline bool IsSameFunction(qlr::Funct* first, qlr::Funct* second)
{
    if (!first || !second)
        return false;
    const unsigned kept = first->GetFirstLine();
    const unsigned mark = ~second->GetFirstLine();
    first->SetFirstLine(mark);
    const bool seen = second->GetFirstLine() == mark;
    first->SetFirstLine(kept);
    return seen;
}

} // namespace identity
