// The run time of the script language. The context is the root module: it
// holds the built-in types, the shared constants and the registers compiled
// code uses; it keeps the list of modules and the map of their static
// buffers; it owns script memory and the pooled allocator of script strings;
// it allocates, clears and frees instances and runs their constructors and
// destructors; it owns the script threads; and it reports run-time errors
// with the script call stack.
#pragma once
#include "core/qlr_thread.h"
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

    enum RegisterKind { REG_INT, REG_VECTOR, REG_STRING, REG_CLASS, REG_FLOAT, REG_KINDS };

    // The running context.
    static ScriptContext* m_pCurrent;

    static const char* const RTE_NullPointerError;   // "NULL pointer to instance"
    static const char* const RTE_NewClass;           // "Can't create class instance"
    static const char* const RTE_BadInstancePointer; // "Bad instance pointer"
    static const char* const RTE_VIndexOutOfRange;   // "Instance variable index out of range"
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
    // The registry of live instances that value texts consult.
    static void RegisterInstance(const Instance* instance);
    static void UnregisterInstance(const Instance* instance);
    static bool IsRegisteredInstance(const Instance* instance);

    // --- parameters
    void _CopyParameters(Variable* const* args, Funct* function);
    void ClearParameters(Funct* function);
    void SetThis(Instance* instance) { m_pThis->value.SetPtr(instance); }

    // --- errors
    // Hands the text with the call stack to the VM error handler; nothing
    // without one.
    void Error(const char* text);
    // The call stack as text, cut to size - 1 bytes; its length.
    uint GetCallStack(char* buffer, uint size);
    void SetVMErrorHandler(VMErrorHandler* handler) { m_pErrorHandler = handler; }
    VMErrorHandler* GetVMErrorHandler() const { return m_pErrorHandler; }

    // --- threads
    // A thread record (reused or new) that becomes the current thread; null
    // when memory is exhausted.
    ScriptThread* CreateThread(bool mayWait);
    // Gives every thread record back.
    void CleanupThreads();
    ScriptThread* GetFirstThread() const { return m_pWaitingThreads; }
    ScriptThread* GetCurrThread() const { return m_pCurrentThread; }
    // Hands a thread that started to wait to its owner; nothing here.
    virtual void StoreThread(Instance* owner, ScriptThread* thread);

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
    bool IsProfiler() const { return m_bProfiler; }
    CMutex& GetMutex() { return m_Mutex; }

    void Cleanup() override;

protected:
    // Runs the thread from frame until its depth is back at stopDepth.
    void Run(ScriptThread* thread, VMStack* frame, int stopDepth);
    // Text added to the call stack after the class line for the instance
    // that `this` holds; nothing here (the engine adds entity names).
    virtual void DescribeInstance(const Instance* instance, char* buffer, uint size);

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
    void RunConstructorChain(Class* cls, Instance* instance, Variable* const* args, bool destructors);
    void UnlinkFreeThreads(ScriptThread*& list, Set<ScriptThread*>& seen);

    bool m_bInitialized = false;
    Variable* m_pRegisters[REG_KINDS] = {};
    Variable* m_pThis = nullptr;
    Variable* m_pConstInt[10] = {};
    Variable* m_pConstFloat1 = nullptr;
    Variable* m_pConstFloat0 = nullptr;
    Variable* m_pConstZeroVector = nullptr;
    Variable* m_pConstEmptyString = nullptr;
    Variable* m_pVoid = nullptr;
    ScriptThread* m_pFreeThreads = nullptr;
    ScriptThread* m_pWaitingThreads = nullptr;
    ScriptThread* m_pCurrentThread = nullptr;
    bool m_bProfiler = false;
    VMErrorHandler* m_pErrorHandler = nullptr;
    char* m_pFreeStrings[NUM_STRING_CLASSES] = {};
    uint m_iFreeStringCount[NUM_STRING_CLASSES] = {};
    SerializeHandler* m_pSerializeHandler = nullptr;
    Set<ScriptModule*> m_Modules;      // ordered by address
    Set<Variable*> m_WatchList;        // ordered by address
    Set<BufferEntry> m_BufferMap;      // ordered by base address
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
};

} // namespace qlr
