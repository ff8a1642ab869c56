// The binding of a script class whose instances are native objects of the
// game: the class object takes the place of the compiled class of that name.
#pragma once

namespace qlr {
class Class;
class Instance;
class ScriptModule;
} // namespace qlr

// Builds the class object of that name over the compiled class's super.
using NativeClassMaker = qlr::Class* (*)(qlr::ScriptModule* module, const char* name, qlr::Class* super);

// The bound class object; null (logged) when the scripts do not declare
// the class or it does not bind.
qlr::Class* BindNativeClass(qlr::ScriptModule* module, const char* name, NativeClassMaker make);

// The class of that name in the current script context (bound or
// compiled); null without a context.
qlr::Class* FindCurrentClass(const char* name);

// The native object as the scripts' object: bound becomes its class. False
// (nothing changed) without an object or a bound class: an object is never
// handed out without its class.
bool GiveScriptClass(qlr::Instance* object, const qlr::Class* bound);
