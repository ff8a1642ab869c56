// The run time of the script language. The context is the root module: it
// holds the built-in types, the shared constants and the registers compiled
// code uses; it keeps the list of modules and the map of their static
// buffers; it owns script memory and the pooled allocator of script strings;
// it allocates, clears and frees instances and runs their constructors and
// destructors; it owns the script threads; and it reports run-time errors
// with the script call stack.
#pragma once
#include <cstdarg>

#include "core/qlr_item.h"
#include "core/qlr_thread.h"
#include "script/qlr_bytecode.h"
#include "script/qlr_runcode.h"
#include "script/qlr_scriptdebugger.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptthread.h"

namespace qlr {

// Receives run-time error reports (the text with the script call stack).
class QLR_API VMErrorHandler {
public:
    virtual ~VMErrorHandler() = default;
    // The engine's handler ends the program; a handler that returns gives
    // control back to the code that raised the error.
    virtual int Report(const char* text) = 0;
};

class QLR_API ScriptContext : public ScriptModule, public SerializeHandler {
public:
    static constexpr int NUM_REGISTERS = 16;
    static constexpr int NUM_STRING_CLASSES = 16;
    static constexpr uint CALL_STACK_LIMIT = 32768;
    // Bytes in front of every AllocMem block; the last four hold its size.
    static constexpr uint MEM_HEADER = 16;
    // The most bytes a string may take, its terminator included: what the
    // size word of a block can describe.
    static constexpr uint64 MAX_STRING_BYTES = 0xFFFFFFFFull - MEM_HEADER;

    enum RegisterKind { REG_INT, REG_VECTOR, REG_STRING, REG_CLASS, REG_FLOAT, REG_KINDS };

    // The running context.
    static ScriptContext* m_pCurrent;
    // The operand words of the native call in progress (GetParmDef reads
    // them); null outside native calls.
    static const CodeWord* m_pParms;
    // How many of them there are: the called native's parameter count.
    static uint m_iNumParms;

    static const char* const RTE_NullPointerError;    // "NULL pointer to instance"
    static const char* const RTE_NewClass;            // "Can't create class instance"
    static const char* const RTE_BadInstancePointer;  // "Bad instance pointer"
    static const char* const RTE_VIndexOutOfRange;    // "Instance variable index out of range"
    static const char* const RTE_WrongParameterValue; // "Wrong parameter value"

    // The buffer becomes the context's module buffer; it stays the caller's.
    explicit ScriptContext(StaticBuffer* buffer);
    ~ScriptContext() override;
    ScriptContext(const ScriptContext&) = delete;
    ScriptContext& operator=(const ScriptContext&) = delete;

    // False when the buffer was too small for the built-in types, registers,
    // constants or the base thread.
    bool IsInitialized() const { return m_bInitialized; }

    // --- built-ins
    VarType* GetIntType() const { return m_pTypeInt; }
    VarType* GetFloatType() const { return m_pTypeFloat; }
    VarType* GetVectorType() const { return m_pTypeVector; }
    VarType* GetStringType() const { return m_pTypeString; }
    VarType* GetVoidType() const { return m_pTypeVoid; }
    VarType* GetClassType() const { return m_pTypeClass; }
    VarType* GetClassRefType() const { return m_pTypeClassRef; }
    VarType* GetFuncType() const { return m_pTypeFunc; }
    Variable* GetThis() const { return m_pThis; }
    Variable* GetVoid() const { return m_pVoid; }
    Variable* GetRegister(RegisterKind kind, int index) const { return &m_pRegisters[kind][index]; }
    // The shared empty string: one zero byte in the context's buffer.
    char* GetEmptyString() const { return m_pEmptyString; }
    Variable* GetSharedInt(int digit) const { return m_pConstInt[digit]; }
    Variable* GetSharedFloat(bool one) const { return one ? m_pConstFloat1 : m_pConstFloat0; }
    Variable* GetSharedEmptyString() const { return m_pConstEmptyString; }
    Variable* GetSharedZeroVector() const { return m_pConstZeroVector; }

    // --- modules
    // A new module with a static buffer of the given size under parent (the
    // context when null). Null when the buffer or the module cannot be had.
    ScriptModule* CreateModule(const char* name, ScriptModule* parent, uint bufferSize);
    bool RegisterModule(ScriptModule* module);
    void UnregisterModule(ScriptModule* module);
    uint GetNumModules() const { return m_Modules.Count(); }
    ScriptModule* GetModule(uint index) const { return m_Modules[index]; }
    // Whether the address lies in the used part of a registered module's
    // static buffer.
    bool IsStatic(const void* address) const;

    // --- memory and strings
    // A block preceded by its size; null when memory is exhausted.
    virtual void* AllocMem(uint size, const void* source, const char* file, int line);
    virtual void FreeMem(void* block);
    static uint MemSize(const void* block);
    // A string block of at least length bytes (from the free lists, else at
    // least 8 bytes fresh), with length bytes copied from source when given.
    char* AllocString(uint length, const char* source);
    // Allocated texts go back to the free lists (or to FreeMem when their
    // list is full); static texts and the empty string are left alone.
    void FreeString(const char* text);
    // Assigns source to the text word: a static source is shared, any other
    // (or any, with force) is copied into the word's own buffer when it is
    // big enough, else into a new one. False when no buffer could be had
    // (the word keeps its text).
    bool CopyString(const char* source, char** destination, bool force);
    uint GetFreeStringCount(uint sizeClass) const { return m_iFreeStringCount[sizeClass]; }
    static uint StringSizeClass(uint capacity) { return capacity < 240 ? capacity / 16 : 15; }

    // Assigns from to to: shared elements for arrays, copied floats for a
    // vector, the string rules for strings, the word otherwise.
    void Copy(const Variable* from, Variable* to);

    // --- instances
    // From the class's pool (cleared) or fresh (header, inline addresses and
    // cleared slots). Null, with the error RTE_NewClass, when memory is
    // exhausted.
    Instance* AllocInstance(Class* cls);
    void ZeroInstance(Class* cls, Instance* instance);
    // Runs the native destructor, then pools the instance or gives its
    // memory back.
    void FreeInstance(Instance* instance, bool pool);
    // Runs the constructors of the chain, the most basic first, each with
    // the arguments (or cleared parameters when there are none).
    void CallConstructors(Class* cls, Instance* instance, Variable* const* args);
    void CallDestructors(Class* cls, Instance* instance);
    // Gives the memory of the instances waiting in the class's pool back.
    void FreePooledInstances(Class* cls);
    // Makes every reference to the instance that scripts can reach null:
    // the Variables of the registered modules, the class registers and
    // `this`, the members of live instances, the data stacks of the
    // threads and the frames that run on it; the threads that belong to it
    // are killed. FreeInstance does this first, so that no script reaches
    // an instance after it is deleted (a use of such a reference is the
    // error RTE_NullPointerError, a second delete too).
    void ClearReferences(Instance* instance);
    // For each of the count candidates (sorted by address), whether scripts
    // may still reach it: one of those words holds it, a thread belongs to
    // it or runs for it. While the context closes only a candidate's own
    // threads count.
    void FindReachable(Instance* const* candidates, uint count, bool* reached);
    // The live instances of a class that goes away are no longer looked
    // at by ClearReferences (their class is gone with their members); those
    // of a class without a native part are freed.
    void ForgetInstancesOf(const Class* cls);
    void AddLiveInstance(Instance* instance, const Class* cls);
    void RemoveLiveInstance(Instance* instance);
    // The registry of live instances that value texts consult: instances of
    // script classes a context allocated are in it from AllocInstance to
    // FreeInstance through the context's own map; others (modules, instances
    // with a native part) come and go with these two calls.
    static void RegisterInstance(const Instance* instance);
    static void UnregisterInstance(const Instance* instance);
    static bool IsRegisteredInstance(const Instance* instance);
    // The serial (see HandleSerial) that AllocInstance gave the instance, of
    // any context, while it lives; 0 for an instance freed, pooled or
    // forgotten with its class, and for one no context allocated. Each
    // instance handed out, fresh or from the pool, gets a serial of its own:
    // native code that keeps an instance keeps the serial beside it
    // (InstanceRef), so that it lets go of one the scripts deleted and does
    // not take the next instance made in its memory for it.
    static uint GetInstanceSerial(const Instance* instance);

    // --- parameters
    void _CopyParameters(Variable* const* args, Funct* function);
    void ClearParameters(Funct* function);
    // One parameter as ClearParameters clears it.
    void ClearParameter(Variable* parameter);
    void SetThis(Instance* instance) { m_pThis->value.SetPtr(instance); }

    // --- errors
    // Hands the text with the call stack to the VM error handler; nothing
    // without one. Either way the interpreter runs in progress end as soon
    // as control comes back to them.
    void Error(const char* text);
    // Errors reported so far (Error counts them, handler or not).
    uint GetErrorCount() const { return m_iErrors; }
    // The call stack as text, cut to size - 1 bytes; its length.
    uint GetCallStack(char* buffer, uint size);
    void SetVMErrorHandler(VMErrorHandler* handler) { m_pErrorHandler = handler; }
    VMErrorHandler* GetVMErrorHandler() const { return m_pErrorHandler; }

    // --- threads
    // A thread record (reused or new) that becomes the current thread; null
    // when memory is exhausted.
    ScriptThread* CreateThread(bool mayWait);
    // A cleared thread record in state 2 that does not become current and
    // is in no list: what a loader fills with ScriptThread::Serialize. Null
    // when memory is exhausted.
    ScriptThread* AllocThread();
    // Gives every thread record back (the texts their data stacks hold too).
    void CleanupThreads();
    // One pass over the waiting threads of the key: sleepers lose the time
    // step and wake when it has run out, waiting threads wake, killed ones
    // are recycled; threads of other keys are left alone. Threads that stay
    // are put back at the head of the waiting list (each pass reverses
    // their order).
    void ProcessThreads(float timeStep, std::uintptr_t key);
    // Ends the current thread's turn: true when it was finished and went to
    // the free list, false when it waits (it stays on the waiting list).
    // The thread it was started from becomes current again.
    bool QuitThread();
    // Puts the current thread at the head of the waiting list.
    void StopThread();
    // Moves the finished threads of the waiting list to the free list.
    void FlushThreads();
    ScriptThread* GetFirstThread() const { return m_pWaitingThreads; }
    ScriptThread* GetCurrThread() const { return m_pCurrentThread; }
    ScriptThread* GetFirstFreeThread() const { return m_pFreeThreads; }
    // Hands a thread that started to wait to its owner; nothing here.
    virtual void StoreThread(Instance* owner, ScriptThread* thread);

    // Binds the script native library (script/qlr_scriptlibrary.h) to the
    // functions this context's own module declares; names the scripts do
    // not declare, and functions with a script body, are left alone. Runs
    // after every successful compile into the context; a derived context
    // binds its own natives after these.
    virtual void AfterCompile();

    // The handler worlds hand their entity events to by default; null here.
    virtual EventHandler* GetEntityEventHandler() { return nullptr; }

    // The name value texts show for a handle (the engine names its visual
    // objects); null here and for handles it does not know.
    virtual const char* GetHandleName(uint kind, const void* handle);

    // --- watches, serialisation, crash state, profiler
    bool AddWatchVariable(Variable* variable);
    // Drops the watched variables of a module that goes away.
    void RemoveWatchVariables(const ScriptModule* module);
    uint GetNumWatchVariables() const { return m_WatchList.Count(); }
    Variable* GetWatchVariable(uint index) const { return m_WatchList[index]; }
    void SetSerializeHandler(SerializeHandler* handler) { m_pSerializeHandler = handler; }
    bool DoSerializeVariable(const Variable* variable, uint& mode) override;
    // The number of elements worth storing: the position after the last one
    // that is not empty (0, 0.0, the zero vector, the shared empty string);
    // 0 for a func Variable.
    uint SerializeVariableSize(const Variable* variable, const IVariable* value);
    // Writes a stored member: name, element count, elements (by value for
    // mode 0, else as references under the mode).
    void SerializeVariable(SerializeOutputAdapter& out, const Variable* variable, const IVariable* value, uint mode);
    void SerializeVariable(SerializeOutputAdapter& out, const Variable* variable, const IVariable* value, uint count,
                           uint mode);
    // Reads the count and elements of a stored member (its name already
    // read) into value. Elements past the Variable's storage, and items of
    // another kind than the Variable's, are passed over. False when the
    // stream holds an item it cannot pass over.
    bool SerializeVariable(SerializeInputAdapter& in, const Variable* variable, IVariable* value, uint mode);
    // Passes over the count and elements of a stored member; false when an
    // item cannot be passed over.
    static bool SkipSerializedVariable(SerializeInputAdapter& in);

    // The module in which loading resolves function and variable names.
    static ScriptModule* m_pDeserializeModule;
    void SetNoCrashMode(bool on)
    {
        m_bNoCrash = on;
        m_bCrashed = false;
    }
    void ClearCrashCounter()
    {
        m_iNumCrashes = 0;
        m_bCrashed = false;
    }
    uint GetNumCrashes() const { return m_iNumCrashes; }
    void SetProfiler(bool on) { m_bProfiler = on; }
    // A hook for tests and fuzzing: from now on the interpreter dispatches
    // at most count more instructions in all; the instruction past them
    // ends its run with the error "Instruction budget exhausted".
    void SetInstructionBudget(uint64 count)
    {
        m_bBudget = true;
        m_iBudgetLeft = count;
    }
    void ClearInstructionBudget() { m_bBudget = false; }
    uint64 GetInstructionsLeft() const { return m_iBudgetLeft; }
    bool IsProfiler() const { return m_bProfiler; }
    CMutex& GetMutex() { return m_Mutex; }

    void Cleanup() override;

    // --- the debugger link
    // Off by default: InitDebugger does nothing until the settings enable
    // the link.
    void SetDebuggerSettings(const DebuggerSettings& settings) { m_DebuggerSettings = settings; }
    const DebuggerSettings& GetDebuggerSettings() const { return m_DebuggerSettings; }
    // Creates the link and connects it, when the settings enable it and
    // the context has no link yet: the debugger program is started first
    // when the settings name it; a host that is not loopback is refused
    // unless the settings allow it.
    void InitDebugger(const char* host, int port);
    // Tells the debugger the link closes (when connected), closes it and
    // destroys it.
    void RemoveDebugger();
    // Gives the context a link over a socket connected by other means (one
    // end of a socket pair), replacing any link it had; the settings are
    // not consulted. False when the hello cannot be sent.
    bool AttachDebugger(int socket);
    bool IsDebuggerConnected() const;
    DebuggerLink* GetDebuggerLink() const { return m_pDebugger; }
    bool IsDebugging() const { return m_DebugMode != DM_NONE; }
    // Breakpoints on instructions that are no line markers, ordered by
    // address: an entry for the instruction gets the new flags.
    void AddBreakpoint(const Stat* instruction, uint flags);
    void RemoveBreakpoint(const Stat* instruction);
    // Drops the breakpoints on instructions in [begin, end): code that goes
    // back to its buffer takes them with it, so that code compiled later
    // into the same memory does not stop there.
    void RemoveBreakpointsIn(const void* begin, const void* end);
    void ClearBreakpoints();
    // The flags of the instruction's breakpoint; 0 when it has none.
    uint GetBreakpoint(const Stat* instruction) const;
    uint GetNumBreakpoints() const { return m_Breakpoints.Count(); }
    // The registered module of that id, or null.
    ScriptModule* FindModuleByID(uint id) const;

    static DebugMode m_DebugMode;
    // The depth of the stepped thread a step is measured against.
    static int m_iDebugStackPos;
    static ScriptThread* m_pDebugThread;
    // Breakpoint flags.
    static constexpr uint BP_SET = 0x4000;
    static constexpr uint BP_ONE_SHOT = 0x8000;

    // The declaration of argument index of the native call in progress: the
    // argument's own Variable, or for a member reference the member of the
    // class of the instance its holder holds (resolved through the module
    // of the calling script function). A native run as a frame of its own
    // (called from native code) gets its own parameter. Null outside native
    // calls and for an index past the native's parameters.
    const Variable* GetParmDef(uint index) const;

protected:
    friend class ScriptModule;
    friend class Instance;
    friend class ScriptThread;

    // The longest string (in bytes, its terminator included) that joining
    // texts may make: MAX_STRING_BYTES, lower in contexts made for tests.
    uint64 m_iStringLimit = MAX_STRING_BYTES;

    // Runs the thread from frame until its depth is back at stopDepth, or
    // until it waits. A run-time error ends the run: its frames are popped
    // back to stopDepth.
    void Run(ScriptThread* thread, VMStack* frame, int stopDepth);
    // A frame for function or method index (1-based) on the thread: a
    // method of the instance the holder holds (of cls, or of the instance's
    // own class when cls is null), else a global function of module. Null,
    // with the error reported, for a null instance, an index past the
    // methods, or a full frame stack.
    VMStack* PushCall(ScriptModule* module, ScriptThread* thread, Instance** holder, Class* cls, uint index);
    // A frame for method index (1-based) of cls on the instance; null with
    // "Stack overflow" when the frame stack is full.
    VMStack* IPushCall(ScriptThread* thread, Instance* instance, Class* cls, uint index);
    // Pops the thread's top frame (restoring the registers its call saved
    // and cutting the data stack back); the frame now on top.
    VMStack* PopCall(ScriptThread* thread);
    // Text added to the call stack after the class line for the instance
    // that `this` holds; nothing here (the engine adds entity names).
    virtual void DescribeInstance(const Instance* instance, char* buffer, uint size);

    // The break session for the breaking function: 0 go on without debugging, 1 go on stepping, 3 stop debugging
    // (the host's window is shown), -1 break into the native debugger.
    // Without a connected link 0 at once.
    int StartDebugger(const Funct* function, Variable* variable, uint value);
    // Marks a watched value written while stepping as changed.
    void ChangeVar(ScriptThread* thread, ScriptModule* module, const void* operand);
    // Shows the host's window when the debugger stops debugging; nothing
    // here.
    virtual void ShowHostWindow() {}

private:
    using BufferEntry = Pair<std::uintptr_t, StaticBuffer*>;

    bool InitTypes();
    bool InitRegisters();
    bool InitCommonConstants();
    void ReleaseModules();
    // Allocated means: not null, not the empty string, not static.
    bool IsAllocatedText(const char* text) const;
    // Releases the strings of a dead instance's members (its native part
    // already destroyed), marks its memory as given back (ISizeof all bits
    // set) and hands it to FreeMem.
    void FreeInstanceMemory(Class* cls, Instance* instance);
    // Hands visit (called with a std::uintptr_t&) every word that
    // ClearReferences looks at: the class registers, `this`, the instance
    // Variables of the modules and the instance members of live instances;
    // then each thread record to threadVisit (the thread's own words are
    // its to walk). visit may change the word. Used only where it is
    // defined.
    template <class Visit, class ThreadVisit>
    void VisitInstanceWords(Visit&& visit, ThreadVisit&& threadVisit);
    void RunConstructorChain(Class* cls, Instance* instance, Variable* const* args, uint numArgs, bool destructors);
    // The interpreter's own frame operations (not exported, so that its
    // calls stay direct).
#define QLR_VM_LOCAL __attribute__((visibility("hidden")))
    QLR_VM_LOCAL static VMStack* PushFrame(ScriptThread* thread, Funct* function, Instance* instance);
    QLR_VM_LOCAL VMStack* PushCallLocal(ScriptModule* module, ScriptThread* thread, Instance** holder, Class* cls,
                                        uint index);
    QLR_VM_LOCAL VMStack* PopCallLocal(ScriptThread* thread);
    // Puts back the registers a returning frame's call saved (its mask is
    // not 0).
    QLR_VM_LOCAL void RestoreFrameRegisters(ScriptThread* thread, const VMStack* frame);
#undef QLR_VM_LOCAL
    // Runs a frame whose function has no code: a bound native with its
    // parameters as arguments, then pops it. False (error reported) when
    // nothing is bound or the native threw.
    __attribute__((visibility("hidden"))) bool RunNativeFrame(ScriptThread* thread, VMStack* frame);
    // Calls a bound native, reporting a C++ exception that leaves it as
    // "Unhandled exception"; `this` comes back as it was. False on an
    // exception or when nothing is bound.
    __attribute__((visibility("hidden"))) bool InvokeNative(Funct* function, Instance* self, IVariable** args,
                                                            Variable* result);
    // Register saves of a call (mask as in the call instruction); false
    // with "Stack overflow" when the data stack is full.
    __attribute__((visibility("hidden"))) bool SaveRegisters(ScriptThread* thread, uint mask);
    __attribute__((visibility("hidden"))) void RestoreRegisters(ScriptThread* thread, uint position, uint mask);
    // Pushes a block of a Variable's elements (push family); false with
    // "Stack overflow" when the data stack cannot take it.
    __attribute__((visibility("hidden"))) bool PushBlock(ScriptThread* thread, uint opcode, const Variable* variable,
                                                         uint count);
    __attribute__((visibility("hidden"))) bool PopBlock(ScriptThread* thread, uint opcode, const Variable* variable,
                                                        uint count);
    // Unwinds a failed run: frames pop back to stopDepth.
    __attribute__((visibility("hidden"))) void AbortRun(ScriptThread* thread, int stopDepth);
    // Reads one argument per parameter of the function from the list, each
    // as its kind's C type (int; double for float; a pointer for a text, a
    // vector's floats, an array's elements, an instance or a handle), into
    // the parameters: arrays share the elements, vectors are copied,
    // module texts shared and other texts copied.
    void PassVarArgs(Funct* function, va_list args);
    // Copies the argument operands into the function's parameters (each
    // unless it is the parameter itself); resolve: the operands may be
    // member references. False (error reported) when one does not resolve.
    __attribute__((visibility("hidden"))) bool CopyArguments(ScriptModule* module, Funct* function,
                                                             const CodeWord* words, bool resolve);
    // The value slots of count operands; false (error reported) when one
    // does not resolve.
    __attribute__((visibility("hidden"))) bool ResolveArguments(ScriptModule* module, const CodeWord* words,
                                                                uint count, IVariable** args);
    // cfv (toArray false) and ctv (true) with the Variables of A and B;
    // false (error reported) for an index out of range.
    __attribute__((visibility("hidden"))) bool CopyFromArray(const Variable* va, const Variable* vb, IVariable* a,
                                                             IVariable* b, uint index, bool toArray);
    // The value slot of an operand word; null (error reported) for a member
    // reference that does not resolve.
    __attribute__((visibility("hidden"))) static IVariable* ResolveOperand(ScriptModule* module, CodeWord word);
    // The function's run form (made and bound to the interpreter's code
    // when it has none); null (error reported) when memory is refused.
    __attribute__((visibility("hidden"))) RunCode* PrepareRunCode(Funct* function, bool checked,
                                                                  const void* const* handlers, const void* check);
    // Calls a native for a call record: its argument words for
    // GetParmDef, the registers and results the code after it reads kept
    // across any script code the native runs. False when the native threw
    // or an error was reported.
    __attribute__((visibility("hidden"))) bool CallNative(const RunCall* call, Funct* function, Instance* self,
                                                          IVariable** args);
    // CallNative for a call that keeps results across the native.
    __attribute__((visibility("hidden"))) bool CallNativeKeeping(const RunCall* call, Funct* function,
                                                                 Instance* self, IVariable** args);
    // The native invoked with the call's arguments and live registers in
    // place, both put back after it (what CallNative does for every call).
    __attribute__((visibility("hidden"))) bool InvokeNativeFor(const RunCall* call, Funct* function,
                                                               Instance* self, IVariable** args);

    // Registers kept across a nested run (see m_pLiveRegisters).
    struct LiveRegisterSave {
        std::uintptr_t words[REG_KINDS][NUM_REGISTERS];
        float vectors[NUM_REGISTERS][3];
    };
    __attribute__((visibility("hidden"))) void SaveLiveRegisters(const RunRegisters& live, LiveRegisterSave& save);
    __attribute__((visibility("hidden"))) void RestoreLiveRegisters(const RunRegisters& live,
                                                                    LiveRegisterSave& save);
    // Results of earlier calls kept across a call. The script call keeps
    // them on its thread until it returns to frame depth; the others (a
    // native, new, delete) on the native stack.
    // The values of a call's waiting results: the first few in place, the
    // rest in `more`, which RestorePendingHere gives back. Nothing to
    // destroy, so that the interpreter's frame stays plain.
    struct PendingSave {
        static constexpr uint IN_PLACE = 8;
        uint count = 0;
        std::uintptr_t words[IN_PLACE][3];
        std::uintptr_t* more = nullptr;
        std::uintptr_t* Words(uint i) { return i < IN_PLACE ? words[i] : more + 3 * (i - IN_PLACE); }
    };
    __attribute__((visibility("hidden"))) bool SavePending(ScriptThread* thread, const RunCall* call, int depth);
    __attribute__((visibility("hidden"))) void RestorePending(ScriptThread* thread);
    __attribute__((visibility("hidden"))) bool SavePendingHere(const RunCall* call, PendingSave& save);
    __attribute__((visibility("hidden"))) void RestorePendingHere(const RunCall* call, PendingSave& save);
    // One kept value of a result Variable, and putting it back (a kept
    // text is adopted); Drop gives a kept text back instead.
    __attribute__((visibility("hidden"))) void KeepValue(const Variable* variable, std::uintptr_t* words);
    __attribute__((visibility("hidden"))) void PutValueBack(Variable* variable, const std::uintptr_t* words);
    // One string or word element from one place to another; false for an
    // element of several words (shape decides), which the caller copies.
    __attribute__((visibility("hidden"))) bool CopyElement(const Variable* from, const IVariable* fromValue,
                                                           uint fromIndex, const Variable* to, IVariable* toValue,
                                                           uint toIndex, const Variable* shape);
    // C = A followed by B; false (error reported, C as it was) for a text
    // longer than a string may be or one memory refuses.
    __attribute__((visibility("hidden"))) bool Concatenate(IVariable* a, IVariable* b, IVariable* c);
    // Reports that memory refused a string of that many bytes, unless an
    // error was reported since errorsBefore (the context's AllocMem may
    // report refusals itself).
    void StringRefused(uint bytes, uint errorsBefore);
    void ErrorF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A copy of an allocated text for the data stack (the empty string when
    // none can be had); static texts as they are.
    __attribute__((visibility("hidden"))) char* SaveText(const char* text);
    void UnlinkFreeThreads(ScriptThread*& list, Set<ScriptThread*>& seen);
    // While a debugger is connected, before each instruction: marks what a
    // stepped instruction writes as changed, and starts a break session at
    // a line marker with a breakpoint bit, at an instruction in the
    // breakpoint list, or where a step's line and depth condition holds.
    __attribute__((visibility("hidden"))) void DebugCheck(ScriptThread* thread, const CodeWord* ip);

    bool m_bInitialized = false;
    bool m_bClosing = false; // the context cleans up: nothing is cleared any more
    // Set while a native, a constructor, a destructor or a new thread that
    // script code started runs: the registers that code still reads after
    // it. A run that starts meanwhile keeps them and puts them back.
    const RunRegisters* m_pLiveRegisters = nullptr;
    uint m_iErrors = 0;
    bool m_bBudget = false;
    uint64 m_iBudgetLeft = 0;
    Variable* m_pRegisters[REG_KINDS] = {};
    Variable* m_pThis = nullptr;
    Variable* m_pConstInt[10] = {};
    Variable* m_pConstFloat1 = nullptr;
    Variable* m_pConstFloat0 = nullptr;
    Variable* m_pConstZeroVector = nullptr;
    Variable* m_pConstEmptyString = nullptr;
    Variable* m_pVoid = nullptr;
    ScriptThread* m_pFreeThreads = nullptr;
    uint m_iThreadUses = 0; // the last use number a thread was given
    ScriptThread* m_pWaitingThreads = nullptr;
    ScriptThread* m_pCurrentThread = nullptr;
    Array<ScriptThread*> m_ThreadRecords; // every record there is, in no order
    // The instances AllocInstance gave and FreeInstance did not take back:
    // each with its place in m_Holders when its members hold instances,
    // else kNoHolder, and the serial it was given.
    static constexpr uint kNoHolder = 0xFFFFFFFFu;
    struct LiveInstance {
        uint holder = kNoHolder;
        uint serial = 0;
    };
    HashMap<std::uintptr_t, LiveInstance> m_LiveInstances;
    Array<Instance*> m_Holders;
    bool m_bProfiler = false;
    VMErrorHandler* m_pErrorHandler = nullptr;
    char* m_pFreeStrings[NUM_STRING_CLASSES] = {};
    uint m_iFreeStringCount[NUM_STRING_CLASSES] = {};
    SerializeHandler* m_pSerializeHandler = nullptr;
    Set<ScriptModule*> m_Modules; // ordered by address
    Set<Variable*> m_WatchList;   // ordered by address
    Set<BufferEntry> m_BufferMap; // ordered by base address
    CMutex m_Mutex;
    uint m_iNumCrashes = 0;
    bool m_bNoCrash = false;
    bool m_bCrashed = false;
    VarType* m_pTypeInt = nullptr;
    VarType* m_pTypeFloat = nullptr;
    VarType* m_pTypeString = nullptr;
    VarType* m_pTypeVoid = nullptr;
    VarType* m_pTypeClass = nullptr;
    VarType* m_pTypeClassRef = nullptr;
    VarType* m_pTypeVector = nullptr;
    VarType* m_pTypeFunc = nullptr;
    char* m_pEmptyString = nullptr;
    DebuggerLink* m_pDebugger = nullptr;
    DebuggerSettings m_DebuggerSettings;
    Set<Pair<std::uintptr_t, uint>> m_Breakpoints; // instruction address -> flags
    bool m_bDebugBreak = true;    // 1 after the debugger answered "go on"
    bool m_bDebugRebuild = false; // the next session rebuilds its watches
    uint m_iNextModuleID = 0;
};

} // namespace qlr
