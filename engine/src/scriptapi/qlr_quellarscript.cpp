#include "scriptapi/qlr_quellarscript.h"

#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_tparser.h"
#include "files/qlr_xml.h"
#include "input/qlr_inputdevice.h"
#include "materials/qlr_matobject.h"
#include "plat_shell.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptlibrary.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_shapes.h"

namespace qlr {

QuellarScriptContext* g_pScript = nullptr;

const char* const QuellarScriptContext::RTE_DeletedEntityPointerError = "Entity is already deleted";

namespace {

int g_iOptimization = 10;
bool g_bListing = false;
// The context whose module holds the engine's API declarations.
QuellarScriptContext* g_pDeclared = nullptr;
bool g_bDeclared = false;

Array<QuellarScriptContext::NativeBinder>& NativeBinders()
{
    static auto* binders = new Array<QuellarScriptContext::NativeBinder>();
    return *binders;
}
Array<QuellarScriptContext::NativeBinder>& PhysicsBinders()
{
    static auto* binders = new Array<QuellarScriptContext::NativeBinder>();
    return *binders;
}
struct ClassDeclarers {
    QuellarScriptContext::ClassDeclarer declare;
    QuellarScriptContext::ClassDeclarer forget;
    bool operator==(const ClassDeclarers& other) const { return declare == other.declare && forget == other.forget; }
};
Array<ClassDeclarers>& Declarers()
{
    static auto* declarers = new Array<ClassDeclarers>();
    return *declarers;
}
Array<QuellarScriptContext::ConstantDeclarer>& ConstantDeclarers()
{
    static auto* declarers = new Array<QuellarScriptContext::ConstantDeclarer>();
    return *declarers;
}

// The string results the engine gives a block of their own before the
// first call, with its size.
struct ResultString {
    const char* name;
    uint size;
};
constexpr ResultString kResultStrings[] = {{"itoa", 32},  {"tostr", 4},     {"ftoa", 32},
                                           {"vtoa", 256}, {"substr", 8192}, {"trim", 8192}};

} // namespace

// ---------------------------------------------------------------------------
// Handles

ScriptHandleTable::~ScriptHandleTable()
{
    Clear();
}

uint ScriptHandleTable::Add(Kind kind, void* object)
{
    if (!object)
        return 0;
    // Ids count up; one still in use (after a wrap of 2^32 ids) is skipped.
    for (;;) {
        const uint id = m_iNextId++;
        if (m_iNextId == 0)
            m_iNextId = 1;
        bool used = false;
        for (const Entry& e : m_Entries)
            used = used || e.id == id;
        if (used)
            continue;
        if (m_Entries.Insert(Entry{id, static_cast<uint>(kind), object}) < 0)
            return 0;
        return id;
    }
}

void* ScriptHandleTable::Find(Kind kind, uint id) const
{
    for (const Entry& e : m_Entries) {
        if (e.id == id)
            return e.kind == static_cast<uint>(kind) ? e.object : nullptr;
    }
    return nullptr;
}

void* ScriptHandleTable::Remove(Kind kind, uint id)
{
    for (uint i = 0; i < m_Entries.Count(); ++i) {
        const Entry e = m_Entries[i];
        if (e.id != id)
            continue;
        if (e.kind != static_cast<uint>(kind))
            return nullptr;
        m_Entries.RemoveAt(i);
        return e.object;
    }
    return nullptr;
}

void ScriptHandleTable::Destroy(const Entry& entry)
{
    switch (entry.kind) {
    case FILE:
        static_cast<VFile*>(entry.object)->Close();
        break;
    case SEARCH:
        delete static_cast<VFindFile*>(entry.object);
        break;
    case PARSER:
        delete static_cast<CParser*>(entry.object);
        break;
    default:
        break;
    }
}

void ScriptHandleTable::Clear()
{
    while (m_Entries.Count()) {
        const Entry e = m_Entries[m_Entries.Count() - 1];
        m_Entries.RemoveAt(m_Entries.Count() - 1);
        Destroy(e);
    }
}

// ---------------------------------------------------------------------------
// Construction

QuellarScriptContext::QuellarScriptContext(StaticBuffer* pool) : ScriptContext(pool)
{
    g_pScript = this;
    g_pStatic = pool;
    SetVMErrorHandler(&m_ErrorReporter);
    // A world's play step runs the frame of whichever context is current.
    BaseWorld::SetScriptFrameHook([](BaseWorld* world) {
        if (g_pScript)
            g_pScript->Frame(world);
    });
}

QuellarScriptContext::~QuellarScriptContext()
{
    m_Handles.Clear();
    if (m_Globals.rNormal && GetNormalMapsSwitch() == m_Globals.rNormal)
        SetNormalMapsSwitch(nullptr);
    if (m_Globals.rParallax && GetParallaxSwitch() == m_Globals.rParallax)
        SetParallaxSwitch(nullptr);
    // The API's class objects go with this module's tables: nothing may
    // reach them afterwards.
    if (g_pDeclared == this) {
        g_pDeclared = nullptr;
        g_bDeclared = false;
    }
    if (m_pRootEntityClass && m_pRootEntityClass->GetModule() == this)
        m_pRootEntityClass = nullptr;
    if (ScriptModule::m_pClassPtr && ScriptModule::m_pClassPtr->GetModule() == this)
        ScriptModule::m_pClassPtr = nullptr;
    for (uint i = 0; i < Declarers().Count(); ++i)
        if (Declarers()[i].forget)
            Declarers()[i].forget(this);
    if (Shape::m_pcType && Shape::m_pcType->GetModule() == this)
        Shape::m_pcType = nullptr;
    if (g_pScript == this)
        g_pScript = nullptr;
}

ScriptContextService* CreateQuellarScriptContext(StaticBuffer* pool)
{
    return new QuellarScriptContext(pool);
}

void SetScriptCompilerOptions(int level, bool listing)
{
    QuellarScriptContext::SetCompilerOptions(level, listing);
}

void QuellarScriptContext::SetCompilerOptions(int level, bool listing)
{
    g_iOptimization = level;
    g_bListing = listing;
}

int QuellarScriptContext::GetOptimizationLevel()
{
    return g_iOptimization;
}

bool QuellarScriptContext::IsListing()
{
    return g_bListing;
}

bool QuellarScriptContext::IsAPIDeclared()
{
    return g_bDeclared;
}

void QuellarScriptContext::ResetAPIDeclared()
{
    g_bDeclared = false;
    g_pDeclared = nullptr;
}

void QuellarScriptContext::AddNativeBinder(NativeBinder binder)
{
    if (binder && NativeBinders().Find(binder) < 0)
        NativeBinders().Insert(binder);
}

void QuellarScriptContext::AddClassDeclarer(ClassDeclarer declare, ClassDeclarer forget)
{
    const ClassDeclarers entry = {declare, forget};
    if (declare && Declarers().Find(entry) < 0)
        Declarers().Insert(entry);
}

void QuellarScriptContext::DeclareAddedClasses()
{
    for (uint i = 0; i < Declarers().Count(); ++i)
        Declarers()[i].declare(this);
}

void QuellarScriptContext::AddConstantDeclarer(ConstantDeclarer declare)
{
    if (declare && ConstantDeclarers().Find(declare) < 0)
        ConstantDeclarers().Insert(declare);
}

void QuellarScriptContext::RemoveConstantDeclarer(ConstantDeclarer declare)
{
    const int at = ConstantDeclarers().Find(declare);
    if (at >= 0)
        ConstantDeclarers().RemoveAt(static_cast<uint>(at));
}

void QuellarScriptContext::DeclareAddedConstants()
{
    for (uint i = 0; i < ConstantDeclarers().Count(); ++i)
        ConstantDeclarers()[i](this);
}

void QuellarScriptContext::AddPhysicsBinder(NativeBinder binder)
{
    if (binder && PhysicsBinders().Find(binder) < 0)
        PhysicsBinders().Insert(binder);
}

void QuellarScriptContext::RemoveNativeBinder(NativeBinder binder)
{
    for (Array<NativeBinder>* list : {&NativeBinders(), &PhysicsBinders()}) {
        const int at = list->Find(binder);
        if (at >= 0)
            list->RemoveAt(static_cast<uint>(at));
    }
}

// ---------------------------------------------------------------------------
// Loading and compiling

String QuellarScriptContext::GetListingName(const char* file)
{
    String name(file ? file : "");
    const char* text = name.cstr();
    // The extension of the file part: a dot in a folder name is no
    // extension.
    int dot = -1;
    for (int i = static_cast<int>(name.Length()) - 1; i >= 0; --i) {
        if (text[i] == '/' || text[i] == '\\' || text[i] == ':')
            break;
        if (text[i] == '.') {
            dot = i;
            break;
        }
    }
    if (dot >= 0) {
        name.SetLength(static_cast<uint>(dot) + 1);
        name += "lst";
    } else {
        name += ".lst";
    }
    return name;
}

bool QuellarScriptContext::Compile(const char* file, ScriptModule* module, bool link, bool declareAPI)
{
    EParser parser;
    if (!file || parser.Parse(CStr(file), true) != PE_OK)
        return false;
    // The file name or its listing's name, as long as it is.
    const String listing = g_bListing ? GetListingName(file) : String(file);
    if (declareAPI && !g_bDeclared) {
        g_bDeclared = true;
        g_pDeclared = this;
        InitAPI();
    }
    auto* compiler = new CCompiler();
    if (!compiler) {
        Error("Out of memory!");
        return false;
    }
    compiler->SetOptimizationLevel(g_iOptimization);
    compiler->SetListing(g_bListing);
    compiler->Begin(this, module, listing.cstr());
    const bool compiled = compiler->CompileFragment(&parser, nullptr);
    compiler->End();
    delete compiler;
    if (!compiled)
        return false;
    ScriptModule* target = module ? module : this;
    if (declareAPI)
        AfterCompile();
    return !link || target->CheckLinking(&parser);
}

bool QuellarScriptContext::LoadScript(const char* file, bool link)
{
    return Compile(file, nullptr, link, true);
}

bool QuellarScriptContext::CompileModule(const char* file, ScriptModule* module, bool link)
{
    if (!module)
        return false;
    return Compile(file, module, link, false);
}

// ---------------------------------------------------------------------------
// Binding

void QuellarScriptContext::AfterCompile()
{
    ScriptContext::AfterCompile();
    if (FindType("ScriptModule", false))
        LinkMethod("ScriptModule", "Release", &ScriptModule::_Release);
    BindEngineNatives();
    BindMathNatives();
    BindWorldNatives();
    BindOcclusionNatives();
    BindEntityNatives();
    BindShapeNatives();
    for (uint i = 0; i < NativeBinders().Count(); ++i)
        NativeBinders()[i](this);
    AllocateResultStrings();
    BindDiagnosticNatives();
    InitPhysicsAPI();
}

void QuellarScriptContext::InitPhysicsAPI()
{
    BindPhysicsNatives();
    for (uint i = 0; i < PhysicsBinders().Count(); ++i)
        PhysicsBinders()[i](this);
}

void QuellarScriptContext::AllocateResultStrings()
{
    for (const ResultString& r : kResultStrings) {
        Funct* function = GetFunction(r.name);
        Variable* result = function ? function->GetReturnVariable() : nullptr;
        if (!result || result->kind != VT_STRING || result->IsPtr())
            continue;
        // A block from an earlier load stays: a new one would lose it.
        const char* current = result->value.GetString();
        if (current && current != GetEmptyString() && !IsStatic(current))
            continue;
        char* block = static_cast<char*>(AllocMem(r.size, nullptr, "qlr_quellarscript", 0));
        if (!block)
            continue;
        block[0] = 0;
        result->value.SetPtr(block);
    }
}

// ---------------------------------------------------------------------------
// Memory and threads

void* QuellarScriptContext::AllocMem(uint size, const void* source, const char* file, int line)
{
    void* block = ScriptContext::AllocMem(size, source, file, line);
    if (!block)
        Error("Out of memory!");
    return block;
}

void QuellarScriptContext::FreeMem(void* block)
{
    if (!block) {
        Error("Attempt to free NULL pointer");
        return;
    }
    if (IsStatic(block)) {
        Error("Attempt to free pointer to static heap");
        return;
    }
    ScriptContext::FreeMem(block);
}

void QuellarScriptContext::StoreThread(Instance* owner, ScriptThread* thread)
{
    if (!thread)
        return;
    if (BaseWorld* world = BaseWorld::m_pCurrent) {
        world->AddThread(owner, thread);
        return;
    }
    // No world: the thread stays with the context, resumed by the passes of
    // key 0 ("Idle").
    thread->SetOwner(0, owner, owner ? owner->GetThreadListHead() : nullptr);
}

// ---------------------------------------------------------------------------
// The debugger link

void QuellarScriptContext::InitDebuggerFromSettings()
{
    EngineService* engine = GetEngineService();
    TiXmlElement* element =
        engine ? TiXmlElement::From(engine->GetSettingsElement(CStr("scriptdebugger"))) : nullptr;
    if (!element)
        return;
    DebuggerSettings settings;
    int number = 0;
    settings.enabled = element->QueryIntAttribute("enabled", &number) == XML_SUCCESS && number == 1;
    number = 0;
    settings.allowRemote = element->QueryIntAttribute("allowremote", &number) == XML_SUCCESS && number == 1;
    if (element->QueryIntAttribute("port", &number) == XML_SUCCESS && number > 0 && number < 65536)
        settings.port = number;
    const CStr host = element->Attribute("host", "localhost");
    std::snprintf(settings.host, sizeof settings.host, "%s", host.cstr() ? host.cstr() : "localhost");
    const CStr program = element->Attribute("program", "");
    std::snprintf(settings.program, sizeof settings.program, "%s", program.cstr() ? program.cstr() : "");
    SetDebuggerSettings(settings);
    if (settings.enabled)
        InitDebugger(settings.host, settings.port);
}

void QuellarScriptContext::ShowHostWindow()
{
    if (EngineService* engine = GetEngineService())
        engine->ShowEngineWindow();
}

// ---------------------------------------------------------------------------
// The frame

void QuellarScriptContext::Frame(BaseWorld* world)
{
    double slice = 0.0;
    if (world) {
        slice = world->GetTimeSlice();
    } else if (EngineService* engine = GetEngineService()) {
        slice = engine->GetTimeSlice();
    }
    if (m_Globals.ftime)
        m_Globals.ftime->value.SetFloat(slice > 0.0 ? static_cast<float>(slice) : 1.0f);

    EngineService* engine = GetEngineService();
    InputDeviceService* service = engine ? engine->GetInputDevice() : nullptr;
    InputDevice* input = service ? InputDevice::SafeCast(static_cast<BaseItem*>(service)) : nullptr;
    if (!input)
        return;
    if (m_Globals.lmb)
        m_Globals.lmb->value.SetInt((input->GetMouseButton(0) >> 31) & 1);
    if (m_Globals.mmb)
        m_Globals.mmb->value.SetInt((input->GetMouseButton(1) >> 31) & 1);
    if (m_Globals.rmb)
        m_Globals.rmb->value.SetInt((input->GetMouseButton(2) >> 31) & 1);
    if (m_Globals.joyAxis && m_Globals.joyAxis->value.p)
        input->GetJoyLAxis(0, static_cast<float*>(m_Globals.joyAxis->value.p), 3);
    if (m_Globals.joyRAxis && m_Globals.joyRAxis->value.p)
        input->GetJoyRAxis(0, static_cast<float*>(m_Globals.joyRAxis->value.p), 3);
    if (m_Globals.joySliders && m_Globals.joySliders->value.p)
        input->GetJoySliders(0, static_cast<float*>(m_Globals.joySliders->value.p), 4);
    uchar buttons[16] = {};
    uint count = input->GetJoyButtons(0, buttons, 16);
    if (count > 16)
        count = 16;
    if (m_Globals.joyButtons && m_Globals.joyButtons->value.p) {
        int* target = static_cast<int*>(m_Globals.joyButtons->value.p);
        for (uint i = 0; i < count; ++i)
            target[i] = buttons[i];
    }
}

// ---------------------------------------------------------------------------
// Errors and the call stack

int QuellarScriptContext::ErrorReporter::Report(const char* text)
{
    if (!text)
        text = "";
    LogSeamText(4, text);
    EngineService* engine = GetEngineService();
    if (engine)
        engine->WriteErrorLog(text);
    plat::ShowCursor(true);
    const int answer = plat::MessageBox(plat::MB_KIND_ABORTRETRYIGNORE, "Virtual machine exception", text);
    plat::ShowCursor(false);
    if (answer == plat::MB_ANSWER_RETRY)
        return 0;
    if (answer == plat::MB_ANSWER_IGNORE)
        return 2;
    // Abort: the engine's fatal error path ends the program.
    if (engine)
        engine->ReportFatalError(text);
    return 1;
}

void QuellarScriptContext::DescribeInstance(const Instance* instance, char* buffer, uint size)
{
    if (!buffer || !size)
        return;
    buffer[0] = 0;
    // Only instances the root entity class built are entities.
    if (!instance || !m_pRootEntityClass || !instance->InstanceOf(m_pRootEntityClass))
        return;
    const auto* entity = static_cast<const Entity*>(instance);
    const char* name = entity->GetName();
    if (name && *name)
        std::snprintf(buffer, size, "\nEntity name:'%s'\n", name);
    else
        std::snprintf(buffer, size, "\nEntity id:%d\n", static_cast<int>(entity->GetID()));
}

void QuellarScriptContext::DumpStack()
{
    LogSeamText(4, "   -- Stack trace --");
    if (ScriptThread* thread = GetCurrThread()) {
        for (int i = thread->GetStackPos(); i >= 1; --i) {
            const VMStack* frame = thread->GetStack(i);
            const Funct* function = frame->function;
            const ScriptModule* module = function ? function->GetModule() : nullptr;
            const DebugInfo* info = module ? module->GetDebugInfo() : nullptr;
            const StaticBuffer* code = module ? module->GetStaticBuffer() : nullptr;
            if (!info || !code || !function->GetCode() || info->GetNumLines() == 0)
                continue;
            const auto ip = reinterpret_cast<std::uintptr_t>(frame->ip);
            const auto base = reinterpret_cast<std::uintptr_t>(code->GetData());
            const char* file = nullptr;
            uint line = 0;
            if (ip < base || !info->GetLineInfoByOffset(static_cast<uint>(ip - base), &file, &line))
                continue;
            LogSeamF(4, "   %s() %s : %d", function->GetName() ? function->GetName() : "", file ? file : "",
                     static_cast<int>(line));
        }
    }
    LogSeamText(4, "   -----------------");
}

// ---------------------------------------------------------------------------
// Entity events

namespace {

// Whether two methods run the same code.
bool SameCode(const Funct* a, const Funct* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    if (a->GetCode() || b->GetCode())
        return a->GetCode() == b->GetCode();
    return a->GetNative().IsBound() && a->GetNative() == b->GetNative();
}

struct Collected {
    Class* cls;
    Funct* method;
};

} // namespace

int QuellarScriptContext::ScriptEventDispatcher::HandleEvent(const Event& event)
{
    QuellarScriptContext* context = m_pContext;
    if (!context || !event.HasType(TYPEID_ENTITYEVENT))
        return 0;
    const auto& e = static_cast<const EntityEvent&>(event);
    Entity* entity = e.m_pEntity;
    Class* root = context->m_pRootEntityClass;
    if (!entity || !root || e.m_iEvent == 0)
        return 0;
    // The event's index is the number of its highest bit; the root class's
    // method of that slot is the default that runs nothing.
    const uint index = 31u - static_cast<uint>(__builtin_clz(e.m_iEvent));
    if (index >= root->GetNumMethods())
        return 0;
    const Funct* rootMethod = root->GetMethod(index);

    Array<Collected> collected;
    for (Class* cls = entity->GetClass(); cls; cls = cls->GetSuper()) {
        if (index >= cls->GetNumMethods())
            continue;
        Funct* method = cls->GetMethod(index);
        if (!method)
            continue;
        if (SameCode(method, rootMethod))
            break;
        if (collected.Count() && SameCode(method, collected[collected.Count() - 1].method))
            continue;
        if (collected.Insert(Collected{cls, method}) < 0)
            break;
    }
    if (collected.Count() == 0)
        return 0;

    int result = 0;
    context->GetMutex().Lock();
    ScriptContext::m_pCurrent = context;
    for (uint i = collected.Count(); i-- > 0;) {
        const Collected& c = collected[i];
        Funct* method = c.method;
        // Only parameters the method has, and only of the kinds that take
        // the words: the other entity and the extra word.
        if (method->GetNumParameters() >= 1) {
            Variable* other = method->GetVariable(0);
            if (other && other->kind == VT_CLASS && !other->IsPtr())
                other->value.SetPtr(e.m_pOther);
        }
        if (method->GetNumParameters() >= 2) {
            Variable* extra = method->GetVariable(1);
            if (extra && !extra->IsPtr() &&
                (extra->kind == VT_INT || extra->kind == VT_FLOAT || extra->kind == VT_CLASS ||
                 IsHandleKind(extra->kind)))
                extra->value.w = e.m_Extra;
        }
        ScriptThread* thread = context->GetCurrThread();
        if (!thread)
            break;
        const int depth = thread->GetStackPos();
        VMStack* frame = context->IPushCall(thread, entity, c.cls, index + 1);
        if (frame)
            context->Run(thread, frame, depth);
        const Variable* returned = method->GetReturnVariable();
        result = returned && !returned->IsPtr() ? returned->value.i : 0;
        if (entity->IsDeleted())
            break;
    }
    context->GetMutex().Unlock();
    return result;
}

} // namespace qlr
