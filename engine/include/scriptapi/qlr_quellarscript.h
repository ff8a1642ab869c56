// The engine's script context: loading and compiling script files, the
// engine's script API (its types, root classes, globals and constants), the
// binding of the native library and the engine's natives after each compile,
// script memory that reports exhaustion, waiting script threads handed to
// the current world, the per-frame update of the globals the engine fills,
// the run-time error report, the dispatch of entity events to script
// methods and the stack-trace dump. The engine creates one and publishes it
// as g_pScript.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "core/qlr_item.h"
#include "core/qlr_services.h"
#include "math/qlr_vector.h"
#include "physicsapi/qlr_physics.h"
#include "script/qlr_scriptcontext.h"

namespace qlr {

class BaseWorld;
class CParser;
class FileSystem;
class QuellarScriptContext;
class VFile;
class VFindFile;

// The script globals the engine fills or reads, found when the API was
// declared (null when a script had declared the name with another kind).
struct ScriptAPIGlobals {
    Variable* scriptModule; // "g_Script"
    Variable* ftime;
    Variable* lmb;
    Variable* rmb;
    Variable* mmb;
    Variable* joyAxis;
    Variable* joyRAxis;
    Variable* joySliders; // 16 floats
    Variable* joyButtons; // 16 ints
    Variable* traceContent;
    Variable* traceSurfparm;
    Variable* traceBone;
    Variable* traceShader;
    Variable* rShape;
    Variable* rParallax;
    Variable* rNormal;
    Variable* rDisplay;
    Variable* physMaxIterations;
    Variable* physFixedTick;
};

// Objects the scripts hold as 32-bit ids: files, directory searches and text
// parsers. An id the table does not hold, or holds for another kind, names
// nothing.
class QLR_API ScriptHandleTable {
public:
    enum Kind : uint { FILE = 1, SEARCH = 2, PARSER = 3 };

    ScriptHandleTable() = default;
    ScriptHandleTable(const ScriptHandleTable&) = delete;
    ScriptHandleTable& operator=(const ScriptHandleTable&) = delete;
    // Closes what the scripts left open.
    ~ScriptHandleTable();

    // A new id (never 0) for the object; 0 when the table cannot grow.
    uint Add(Kind kind, void* object);
    void* Find(Kind kind, uint id) const;
    // Takes the entry out and answers its object (null for an unknown id).
    void* Remove(Kind kind, uint id);
    uint Count() const { return m_Entries.Count(); }
    // Closes and deletes every object.
    void Clear();

private:
    struct Entry {
        uint id;
        uint kind;
        void* object;
    };
    static void Destroy(const Entry& entry);
    Array<Entry> m_Entries;
    uint m_iNextId = 1;
};

class QLR_API QuellarScriptContext : public ScriptContext, public ScriptContextService {
public:
    static const char* const RTE_DeletedEntityPointerError; // "Entity is already deleted"

    // Binds natives of another subsystem to the functions the scripts
    // declare; AfterCompile runs the registered ones after the engine's own.
    using NativeBinder = void (*)(QuellarScriptContext* context);
    // Declares script classes of another subsystem (with its forgetter:
    // clears what it keeps of a context that goes).
    using ClassDeclarer = void (*)(QuellarScriptContext* context);
    // Declares script constants of another subsystem (DeclareIntConstant).
    using ConstantDeclarer = void (*)(QuellarScriptContext* context);

    // The context becomes g_pScript and the pool the engine's g_pStatic.
    explicit QuellarScriptContext(StaticBuffer* pool);
    ~QuellarScriptContext() override;

    // Parses and compiles the file into the context's own module, declaring
    // the engine's API before the first compile of the process and binding
    // the natives after every successful one; with link, every function the
    // code calls must be bound. False after a parse, compile or link error
    // (each reported where it was found).
    bool LoadScript(const char* file, bool link);
    // The same into a module the caller made, without the API and without
    // binding natives.
    bool CompileModule(const char* file, ScriptModule* module, bool link);
    // Declares the types, root classes, globals and constants of the engine.
    void InitAPI();
    // Binds the physics natives the scripts declare, the "Contact" methods
    // and the registered physics binders, and prepares the contact record.
    void InitPhysicsAPI();
    void AfterCompile() override;

    // Script memory; exhaustion and bad frees are script errors.
    void* AllocMem(uint size, const void* source, const char* file, int line) override;
    void FreeMem(void* block) override;
    // A thread that began to wait goes to the current world, or stays with
    // the context (key 0) when there is none.
    void StoreThread(Instance* owner, ScriptThread* thread) override;
    // The engine-filled globals for one frame of the engine (world null) or
    // of a world's play step.
    void Frame(BaseWorld* world);
    // Logs the current script call stack at level 4.
    void DumpStack();
    // Reads the debugger link's settings from the settings element
    // "scriptdebugger" (attributes "enabled", "host", "port", "allowremote",
    // "program"; the link stays off unless "enabled" is 1) and, when the
    // link is on, connects it.
    void InitDebuggerFromSettings();

    // The entity event handler of the worlds: runs the script methods of
    // the event's index, from the class nearest the root to the entity's.
    class QLR_API ScriptEventDispatcher : public EventHandler {
    public:
        explicit ScriptEventDispatcher(QuellarScriptContext* context) : m_pContext(context) {}
        int HandleEvent(const Event& event) override;

    private:
        QuellarScriptContext* m_pContext;
    };
    // The run-time error report: log, error log, a dialog, and unless the
    // answer is Retry or Ignore the engine's fatal error path.
    class QLR_API ErrorReporter : public VMErrorHandler {
    public:
        int Report(const char* text) override;
    };

    Class* GetRootEntityClass() const { return m_pRootEntityClass; }
    EventHandler* GetEventDispatcher() { return &m_EventDispatcher; }
    // Worlds hand their entity events to the script event dispatcher.
    EventHandler* GetEntityEventHandler() override { return &m_EventDispatcher; }
    VMErrorHandler* GetErrorReporter() { return &m_ErrorReporter; }
    Contact& GetContact() { return m_Contact; }
    const ScriptAPIGlobals& GetAPIGlobals() const { return m_Globals; }
    ScriptHandleTable& GetHandles() { return m_Handles; }

    // Cleared by the engine after every frame.
    int m_iFrameValue = 0;

    // The compiler's optimisation level and listing flag for every compile
    // (process-wide; the engine sets 10 and false at start-up).
    static void SetCompilerOptions(int level, bool listing);
    static int GetOptimizationLevel();
    static bool IsListing();
    // The listing's name for a script file: what follows the last '.' of
    // the file part becomes "lst"; a name without one gets ".lst".
    static String GetListingName(const char* file);
    // Whether the engine's API is declared (once per process, by the first
    // LoadScript; the context that declared it takes the mark along when it
    // goes). Reset makes the next LoadScript declare it again.
    static bool IsAPIDeclared();
    static void ResetAPIDeclared();

    static void AddNativeBinder(NativeBinder binder);
    static void AddPhysicsBinder(NativeBinder binder);
    static void RemoveNativeBinder(NativeBinder binder);
    // Script classes of subsystems above the script API (the widgets'):
    // InitAPI runs every entered declarer where it declares its own root
    // classes, after the entity class; a context that goes runs every
    // forgetter.
    static void AddClassDeclarer(ClassDeclarer declare, ClassDeclarer forget);
    // Script constants of subsystems above the script API (the widgets'
    // type ids, flags, alignments and video commands): InitAPI runs every
    // entered declarer where the engine's order of constants has them,
    // after the trace flags, so every global keeps its place.
    static void AddConstantDeclarer(ConstantDeclarer declare);
    static void RemoveConstantDeclarer(ConstantDeclarer declare);
    // A constant int global; a name declared before keeps its variable and
    // value. False when the name is taken by a global of another kind.
    bool DeclareIntConstant(const char* name, int value);

protected:
    // The entity's name or id after the class line of a call stack.
    void DescribeInstance(const Instance* instance, char* buffer, uint size) override;
    // The engine's window comes to the front.
    void ShowHostWindow() override;

private:
    // The engine's natives of output, files, parsing, scripts, input, sound
    // and diagnostics, and those of vectors, matrices and quaternions.
    void BindEngineNatives();
    void BindMathNatives();
    void BindWorldNatives();
    void BindOcclusionNatives();
    void BindEntityNatives();
    void BindShapeNatives();
    void DeclareAddedClasses();
    void DeclareAddedConstants();
    void BindPhysicsNatives();
    void BindDiagnosticNatives();
    // Each string result of the table gets a block of its size to start
    // with (a block it already has stays).
    void AllocateResultStrings();
    bool Compile(const char* file, ScriptModule* module, bool link, bool declareAPI);

    Class* m_pRootEntityClass = nullptr;
    ErrorReporter m_ErrorReporter;
    Contact m_Contact;
    ScriptEventDispatcher m_EventDispatcher{this};
    ScriptAPIGlobals m_Globals = {};
    ScriptHandleTable m_Handles;
};

// The engine's script context; null while none exists.
QLR_API extern QuellarScriptContext* g_pScript;

// The shell's factory entries: makes the context over the pool, and sets
// the compiler options.
QLR_API ScriptContextService* CreateQuellarScriptContext(StaticBuffer* pool);
QLR_API void SetScriptCompilerOptions(int level, bool listing);

} // namespace qlr
