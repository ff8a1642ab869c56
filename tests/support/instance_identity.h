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
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvariable.h"

namespace identity {

inline unsigned InstanceSerialOf(const qlr::Instance* instance)
{
    return qlr::ScriptContext::GetInstanceSerial(instance);
}

// "(none)" for null; the context, which has no name, is "(unnamed)".
inline std::string ModuleNameOf(const qlr::ScriptModule* module)
{
    if (!module)
        return "(none)";
    const char* name = module->GetName().cstr();
    return name ? name : "(unnamed)";
}

inline std::string TypeKeyOf(const qlr::VarType* type)
{
    if (!type)
        return "(none)";
    return ModuleNameOf(type->GetModule()) + "::" + (type->GetName() ? type->GetName() : "(unnamed)") + "#" +
           std::to_string(type->GetIndex());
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

// Whether two Variables are one: a mark written into the value word of the
// first is read in the second. The first's word is put back after.
inline bool IsSameVariable(qlr::Variable* first, qlr::Variable* second)
{
    if (!first || !second)
        return false;
    const qlr::IVariable kept = first->value;
    const std::uintptr_t mark = ~second->value.w;
    first->value.w = mark;
    const bool seen = second->value.w == mark;
    first->value = kept;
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
