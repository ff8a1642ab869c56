// What the engine core uses of the script language: modules with global
// variables and functions, and the script context with its modules (the
// variables themselves stand in qlr_variablekey.h). These are interfaces
// only, kept apart so the script language can put its own classes in their
// place.
#pragma once
#include "standins/qlr_variablekey.h"

namespace qlr {

class Instance;

class QLR_API ScriptModule {
public:
    struct Function {
        int numParams;
        Variable** params; // in declaration order
    };

    virtual ~ScriptModule() = default;
    // The module's global variable of that name, or null.
    virtual Variable* GetVariable(const char* name) = 0;
    // The module's pooled copy of text, or null when it holds none.
    virtual const char* FindString(const char* text) = 0;
    // The function-table index of a pooled name, or -1.
    virtual int FindFunction(const char* pooledName) = 0;
    virtual Function* GetFunction(int index) = 0;
    // Runs a function; index is the table index plus one, instance is null
    // for global functions.
    virtual void TCall(int index, Instance* instance) = 0;
};

// The context's own module comes first; its other modules in order.
class QLR_API ScriptContext : public ScriptModule {
public:
    virtual int GetNumModules() = 0;
    virtual ScriptModule* GetModule(int index) = 0;
};

} // namespace qlr
