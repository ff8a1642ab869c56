// A script function: a global function or a method. It holds its flags, its
// parameters and locals, its return variable, and either compiled code or
// the native entry that native code bound to it.
#pragma once
#include <cstring>
#include <type_traits>

#include "common/qlr_containers.h"
#include "script/qlr_instance.h"

namespace qlr {

struct Stat;    // one compiled instruction
class RunCode;  // the form the interpreter runs the code in

// Function flags.
enum FunctFlags : uint {
    FF_BODY = 0x01,   // has a script body
    FF_NATIVE = 0x02, // native: called with argument values
    FF_PROTO = 0x04,  // proto: called with an argument array
    FF_VOLATILE = 0x08,
    FF_PRIVATE = 0x10,
    FF_EVENT = 0x20,
    FF_CALLED = 0x40, // the compiler compiled a call to it
    FF_STATIC = 0x80,
};

// A bound native entry: the C++ function or member function native code
// gave, and the thunk made for its signature when it was bound. Both call
// forms reach it the same way: args[i] points at the value word of argument
// i (for a vector, string or array that word holds the address), and the
// result goes to the return Variable. self is the instance of a method call.
class QLR_API NativeCall {
public:
    using Thunk = void (*)(const NativeCall& call, Instance* self, IVariable** args, Variable* result);

    NativeCall() { std::memset(m_Target, 0, sizeof m_Target); }

    template <class F> static NativeCall Make(Thunk thunk, F target)
    {
        static_assert(sizeof(F) <= TARGET_BYTES && std::is_trivially_copyable_v<F>,
                      "a native entry is a function or member-function pointer");
        NativeCall call;
        call.m_pThunk = thunk;
        std::memcpy(call.m_Target, &target, sizeof(F));
        return call;
    }
    template <class F> F Target() const
    {
        F target;
        std::memcpy(&target, m_Target, sizeof(F));
        return target;
    }

    bool IsBound() const { return m_pThunk != nullptr; }
    void Invoke(Instance* self, IVariable** args, Variable* result) const { m_pThunk(*this, self, args, result); }
    // Whether both name the same entry through the same thunk.
    bool operator==(const NativeCall& other) const
    {
        return m_pThunk == other.m_pThunk && std::memcmp(m_Target, other.m_Target, TARGET_BYTES) == 0;
    }

private:
    static constexpr uint TARGET_BYTES = 2 * sizeof(void*);

    Thunk m_pThunk = nullptr;
    alignas(void*) unsigned char m_Target[TARGET_BYTES];
};

class QLR_API Funct {
public:
    QLR_SMALLBLOCK_OPERATORS

    // Return variable and code null, no variables, counts 0, first line 0;
    // the module is set by the maker.
    Funct(uint flags, const char* name);
    // Releases the strings of every variable that is not a constant, and of
    // the return variable.
    ~Funct();
    Funct(const Funct&) = delete;
    Funct& operator=(const Funct&) = delete;

    bool IsFlagSet(uint mask) const { return (m_iFlags & mask) != 0; }
    uint GetFlags() const { return m_iFlags; }
    void SetFlags(uint flags) { m_iFlags = flags; }
    const char* GetName() const { return m_pName; }
    ScriptModule* GetModule() const { return m_pModule; }
    void SetModule(ScriptModule* module) { m_pModule = module; }
    uint GetNumParameters() const { return m_iNumParams; }
    void SetNumParameters(uint count) { m_iNumParams = static_cast<ushort>(count); }
    uint GetNumVariables() const { return m_Variables.Count(); }
    Variable* GetVariable(uint index) const { return m_Variables[index]; }
    Variable* GetReturnVariable() const { return m_pReturn; }
    void SetReturnVariable(Variable* variable) { m_pReturn = variable; }
    // Appended; answers its index (-1 when the table cannot grow).
    int AddVariable(Variable* variable) { return m_Variables.Insert(variable); }
    // Puts another Variable in place of variable index (an override shares
    // the parameters of the method it overrides).
    void SetVariable(uint index, Variable* variable) { m_Variables[index] = variable; }

    // Compiled code, for a function with a script body.
    const Stat* GetCode() const { return m_pCode; }
    uint GetCodeSize() const { return m_iCodeSize; }
    // New code: the run forms of the old code go.
    void SetCode(const Stat* code, uint size);
    // The run form of the code (the checked one, or not); null until the
    // interpreter made it.
    RunCode* GetRunCode(bool checked) const { return m_pRun[checked ? 1 : 0]; }
    void SetRunCode(bool checked, RunCode* code) { m_pRun[checked ? 1 : 0] = code; }
    uint GetFirstLine() const { return m_iFirstLine; }
    void SetFirstLine(uint line) { m_iFirstLine = line; }

    // The native entry; unbound until LinkFunction or LinkMethod.
    const NativeCall& GetNative() const { return m_Native; }
    void SetNative(const NativeCall& native) { m_Native = native; }
    // Whether a call can reach something: compiled code or a bound entry.
    bool IsLinked() const { return m_pCode != nullptr || m_Native.IsBound(); }
    void CallNative(Instance* self, IVariable** args, Variable* result) const
    {
        m_Native.Invoke(self, args, result);
    }

private:
    uint m_iFlags;
    Variable* m_pReturn = nullptr;
    const Stat* m_pCode = nullptr;
    NativeCall m_Native;
    Array<Variable*> m_Variables; // parameters first, then locals
    ushort m_iNumParams = 0;
    ushort m_iCodeSize = 0;
    ScriptModule* m_pModule = nullptr;
    const char* m_pName;
    uint m_iFirstLine = 0; // the function's first entry in the module's line table
    RunCode* m_pRun[2] = {};
};

} // namespace qlr
