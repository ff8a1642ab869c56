// The script run time's root (script/qlr_scriptcontext.h): construction of
// the built-in types and registers, the modules, script memory and the
// pooled strings, instances with their constructors and destructors, call
// parameters, run-time errors with the script call stack, watches and
// serialisation. Every script value passes through here, so instances are
// laid out once per class (slots first, inline members after them) and
// strings come from size-class pools; and because native code may keep an
// instance that scripts no longer hold, the live instances are known (each
// context keeps those it allocated, a registry the rest), so that a value
// handed back can be checked against what exists before it is used.
#include "script/qlr_scriptcontext.h"

#include "qlr_growntext.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>

#include "core/qlr_handleserial.h"
#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "script/qlr_debuginfo.h"
#include "qlr_textout.h"

namespace qlr {

ScriptContext* ScriptContext::m_pCurrent = nullptr;
const CodeWord* ScriptContext::m_pParms = nullptr;
uint ScriptContext::m_iNumParms = 0;

const char* const ScriptContext::RTE_NullPointerError = "NULL pointer to instance";
const char* const ScriptContext::RTE_NewClass = "Can't create class instance";
const char* const ScriptContext::RTE_BadInstancePointer = "Bad instance pointer";
const char* const ScriptContext::RTE_VIndexOutOfRange = "Instance variable index out of range";
const char* const ScriptContext::RTE_WrongParameterValue = "Wrong parameter value";

namespace {

constexpr uint kPointer = static_cast<uint>(sizeof(void*));

// Blocks each string size class keeps for reuse.
constexpr uint kFreeStringLimit[ScriptContext::NUM_STRING_CLASSES] = {32, 32, 64, 24, 16, 12, 8, 8,
                                                                      8,  6,  5,  4,  4,  4,  0, 0};

uint RoundToPointer(uint bytes)
{
    return (bytes + kPointer - 1) & ~(kPointer - 1);
}

// Free string blocks are chained through their first word.
char* NextFree(const char* block)
{
    char* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}
void SetNextFree(char* block, char* next)
{
    std::memcpy(block, &next, sizeof next);
}

// The registry of live instances that no context allocated (modules, and
// what native code registers): ordered addresses, made on first use and
// freed when it empties. The contexts keep the instances they allocate
// themselves; the list of contexts lets the registry ask them.
constinit CriticalSection g_registryLock;
Set<const Instance*>* g_pLiveInstances = nullptr;
Set<ScriptContext*>* g_pContexts = nullptr;

} // namespace

// ---------------------------------------------------------------------------
// Construction

ScriptContext::ScriptContext(StaticBuffer* buffer) : ScriptModule(nullptr, nullptr, buffer)
{
    m_pContext = this;
    {
        ScopedLock lock(&g_registryLock);
        if (!g_pContexts)
            g_pContexts = new Set<ScriptContext*>();
        if (g_pContexts)
            g_pContexts->Insert(this);
    }
    m_pCurrent = this;
    RegisterModule(this);
    m_bInitialized = InitTypes() && InitRegisters() && InitCommonConstants() && CreateThread(false);
    if (!m_bInitialized)
        LogSeamF(4, "ScriptContext: the static buffer cannot hold the built-in types, registers and constants");
}

bool ScriptContext::InitTypes()
{
    if (!m_pStaticBuffer)
        return false;
    m_pEmptyString = static_cast<char*>(m_pStaticBuffer->AllocData(1));
    if (!m_pEmptyString)
        return false;
    m_pTypeInt = AddType("int", VT_INT, 4);
    m_pTypeFloat = AddType("float", VT_FLOAT, 4);
    m_pTypeVector = AddType("vector", VT_VECTOR, 4);
    m_pTypeString = AddType("string", VT_STRING, kPointer);
    m_pTypeVoid = AddType("void", VT_VOID, kPointer);
    m_pTypeClass = AddType("class", VT_CLASS, kPointer);
    m_pTypeClassRef = AddType("class&", VT_CLASSREF, kPointer);
    m_pTypeFunc = AddType("func", VT_FUNC, kPointer);
    if (!m_pTypeInt || !m_pTypeFloat || !m_pTypeVector || !m_pTypeString || !m_pTypeVoid || !m_pTypeClass ||
        !m_pTypeClassRef || !m_pTypeFunc)
        return false;
    m_pThis = AddVariable("this", m_pTypeClass, 1, VF_PROTECTED);
    m_pVoid = AddVariable("__void", m_pTypeVoid, 1, VF_CONST);
    return m_pThis && m_pVoid;
}

bool ScriptContext::InitRegisters()
{
    static const char* const patterns[REG_KINDS] = {"@m%02d", "@v%02d", "@s%02d", "@c%02d", "@f%02d"};
    const VarType* types[REG_KINDS] = {m_pTypeInt, m_pTypeVector, m_pTypeString, m_pTypeClass, m_pTypeFloat};
    auto* vectors = static_cast<float*>(AllocAligned(NUM_REGISTERS * 3 * sizeof(float)));
    if (!vectors)
        return false;
    for (int kind = 0; kind < REG_KINDS; ++kind) {
        void* memory = AllocAligned(NUM_REGISTERS * static_cast<uint>(sizeof(Variable)));
        if (!memory)
            return false;
        m_pRegisters[kind] = static_cast<Variable*>(memory);
        for (int i = 0; i < NUM_REGISTERS; ++i) {
            Variable* r = new (&m_pRegisters[kind][i]) Variable();
            r->SetType(types[kind]);
            r->memberIndex = -1;
            char name[8];
            std::snprintf(name, sizeof name, patterns[kind], i);
            r->name = AddString(name);
            if (!r->name)
                return false;
            if (kind == REG_VECTOR) {
                r->flags = VF_INLINE;
                r->elementCount = 3;
                r->arrayLength = 0;
                r->value.SetPtr(vectors + 3 * i);
            } else {
                r->elementCount = 1;
                r->arrayLength = 1;
            }
            r->Clear(&r->value);
        }
    }
    return true;
}

bool ScriptContext::InitCommonConstants()
{
    static const char* const digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    const TToken zero{"0", TT_NUMBER, 0};
    const TToken one{"1", TT_NUMBER, 0};
    m_pConstFloat0 = AddConstant(m_pTypeFloat, &zero, false);
    m_pConstFloat1 = AddConstant(m_pTypeFloat, &one, false);
    for (int d = 0; d < 10; ++d) {
        const TToken digit{digits[d], TT_NUMBER, 0};
        m_pConstInt[d] = AddConstant(m_pTypeInt, &digit, false);
        if (!m_pConstInt[d])
            return false;
    }
    const TToken empty{"", TT_QSTRING, 0};
    const TToken zeros{"0 0 0", TT_QSTRING, 0};
    m_pConstEmptyString = AddConstant(m_pTypeString, &empty, false);
    m_pConstZeroVector = AddConstant(m_pTypeVector, &zeros, false);
    return m_pConstFloat0 && m_pConstFloat1 && m_pConstEmptyString && m_pConstZeroVector;
}

ScriptContext::~ScriptContext()
{
    m_bClosing = true;
    {
        ScopedLock lock(&g_registryLock);
        if (g_pContexts) {
            g_pContexts->Remove(this);
            if (g_pContexts->Count() == 0) {
                delete g_pContexts;
                g_pContexts = nullptr;
            }
        }
    }
    // Registers may hold literals of the modules about to go: they are
    // emptied while every buffer is still known, or the cleanup below would
    // take a dead literal for an allocated text.
    if (m_pRegisters[REG_STRING]) {
        for (int i = 0; i < NUM_REGISTERS; ++i) {
            m_pRegisters[REG_STRING][i].Cleanup();
            m_pRegisters[REG_STRING][i].Clear(nullptr);
        }
    }
    ReleaseModules();
    Cleanup();
    m_Modules.Clear();
    m_BufferMap.Clear();
    if (m_pCurrent == this)
        m_pCurrent = nullptr;
}

void ScriptContext::ReleaseModules()
{
    // Every module is released once; a module released for the last time
    // unregisters itself (and may take its parents along), so the walk
    // starts over after each release.
    Set<ScriptModule*> released;
    for (bool again = true; again;) {
        again = false;
        for (uint i = 0; i < m_Modules.Count(); ++i) {
            ScriptModule* module = m_Modules[i];
            if (module == this || released.Find(module) >= 0)
                continue;
            released.Insert(module);
            module->Release();
            again = true;
            break;
        }
    }
}

void ScriptContext::Cleanup()
{
    if (m_pRegisters[REG_STRING]) {
        for (int i = 0; i < NUM_REGISTERS; ++i)
            m_pRegisters[REG_STRING][i].Cleanup();
    }
    CleanupThreads();
    RemoveDebugger();
    ClearBreakpoints();
    ScriptModule::Cleanup();
    for (int c = 0; c < NUM_STRING_CLASSES; ++c) {
        while (char* block = m_pFreeStrings[c]) {
            m_pFreeStrings[c] = NextFree(block);
            FreeMem(block);
        }
        m_iFreeStringCount[c] = 0;
    }
    // The built-in types went with the module's tables.
    m_pTypeInt = m_pTypeFloat = m_pTypeString = m_pTypeVoid = nullptr;
    m_pTypeClass = m_pTypeClassRef = m_pTypeVector = m_pTypeFunc = nullptr;
    m_bInitialized = false;
}

// ---------------------------------------------------------------------------
// Modules

ScriptModule* ScriptContext::CreateModule(const char* name, ScriptModule* parent, uint bufferSize)
{
    m_Mutex.Lock();
    ScriptModule* module = nullptr;
    if (StaticBuffer* buffer = CreateStaticBuffer(bufferSize, 0)) {
        const char* ownName = name ? buffer->AddString(name) : nullptr;
        if (name && !ownName) {
            delete buffer;
        } else if (!(module = new ScriptModule(ownName, parent ? parent : this, buffer))) {
            delete buffer;
        } else {
            module->m_pContext = this;
            if (!RegisterModule(module)) {
                module->Release();
                module = nullptr;
            }
        }
    }
    m_Mutex.Unlock();
    return module;
}

bool ScriptContext::RegisterModule(ScriptModule* module)
{
    if (!module)
        return false;
    if (m_Modules.Find(module) < 0 && !m_Modules.Insert(module))
        return false;
    if (!module->m_iModuleID)
        module->m_iModuleID = ++m_iNextModuleID;
    StaticBuffer* buffer = module->m_pStaticBuffer;
    if (buffer && buffer->GetData()) {
        const BufferEntry entry(reinterpret_cast<std::uintptr_t>(buffer->GetData()), buffer);
        if (m_BufferMap.Find(entry) < 0 && !m_BufferMap.Insert(entry)) {
            m_Modules.Remove(module);
            return false;
        }
    }
    return true;
}

void ScriptContext::UnregisterModule(ScriptModule* module)
{
    if (!module)
        return;
    m_Modules.Remove(module);
    StaticBuffer* buffer = module->m_pStaticBuffer;
    if (buffer && buffer->GetData()) {
        const BufferEntry key(reinterpret_cast<std::uintptr_t>(buffer->GetData()), nullptr);
        const int i = m_BufferMap.Find(key);
        if (i >= 0 && m_BufferMap[static_cast<uint>(i)].value == buffer)
            m_BufferMap.RemoveAt(static_cast<uint>(i));
    }
}

bool ScriptContext::IsStatic(const void* address) const
{
    if (!address || m_BufferMap.Count() == 0)
        return false;
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    // The last buffer whose base is not above the address.
    int lo = 0;
    int hi = static_cast<int>(m_BufferMap.Count()) - 1;
    int found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (m_BufferMap[static_cast<uint>(mid)].key <= a) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found >= 0 && m_BufferMap[static_cast<uint>(found)].value->IsAllocated(address);
}

// ---------------------------------------------------------------------------
// Memory and strings

void* ScriptContext::AllocMem(uint size, const void* source, const char* file, int line)
{
    if (size > 0xFFFFFFFFu - MEM_HEADER)
        return nullptr;
    auto* raw = static_cast<char*>(MemoryManager::Alloc(size + MEM_HEADER, file, line));
    if (!raw)
        return nullptr;
    char* block = raw + MEM_HEADER;
    std::memcpy(block - sizeof(uint), &size, sizeof(uint));
    if (source && size)
        std::memcpy(block, source, size);
    m_Stats.memory += size + MEM_HEADER;
    return block;
}

void ScriptContext::FreeMem(void* block)
{
    if (!block)
        return;
    m_Stats.memory -= MemSize(block) + MEM_HEADER;
    MemoryManager::Free(static_cast<char*>(block) - MEM_HEADER);
}

uint ScriptContext::MemSize(const void* block)
{
    // Asked before a text is written in place or freed: a length kept for
    // it no longer holds.
    GrownText::Forget(block);
    uint size;
    std::memcpy(&size, static_cast<const char*>(block) - sizeof(uint), sizeof(uint));
    return size;
}

bool ScriptContext::IsAllocatedText(const char* text) const
{
    return text && text != m_pEmptyString && !IsStatic(text);
}

char* ScriptContext::AllocString(uint length, const char* source)
{
    const uint sizeClass = StringSizeClass(length);
    char* block = nullptr;
    for (char** link = &m_pFreeStrings[sizeClass]; *link;) {
        char* candidate = *link;
        if (MemSize(candidate) >= length) {
            *link = NextFree(candidate);
            --m_iFreeStringCount[sizeClass];
            block = candidate;
            break;
        }
        link = reinterpret_cast<char**>(candidate);
    }
    if (!block) {
        block = static_cast<char*>(AllocMem(length > 8 ? length : 8, nullptr, "qlr_scriptcontext", 1058));
        if (!block)
            return nullptr;
    }
    if (source && length)
        std::memcpy(block, source, length);
    return block;
}

void ScriptContext::FreeString(const char* text)
{
    if (!IsAllocatedText(text))
        return;
    char* block = const_cast<char*>(text);
    const uint capacity = MemSize(block);
    const uint sizeClass = StringSizeClass(capacity);
    // A block too small to hold the list link (a result block the engine
    // sized itself) is not cached.
    if (capacity >= sizeof(char*) && m_iFreeStringCount[sizeClass] < kFreeStringLimit[sizeClass]) {
        SetNextFree(block, m_pFreeStrings[sizeClass]);
        m_pFreeStrings[sizeClass] = block;
        ++m_iFreeStringCount[sizeClass];
        return;
    }
    FreeMem(block);
}

bool ScriptContext::CopyString(const char* source, char** destination, bool force)
{
    if (!destination)
        return false;
    if (!source)
        source = m_pEmptyString;
    char* current = *destination;
    if (current == source)
        return true;
    if (force || IsAllocatedText(source)) {
        const uint length = qlr::strlen(source) + 1;
        if (IsAllocatedText(current) && MemSize(current) >= length) {
            std::memmove(current, source, length);
            return true;
        }
        char* copy = AllocString(length, source);
        if (!copy)
            return false;
        FreeString(current);
        *destination = copy;
        return true;
    }
    FreeString(current);
    *destination = const_cast<char*>(source);
    return true;
}

void ScriptContext::Copy(const Variable* from, Variable* to)
{
    if (!from || !to || from == to)
        return;
    if (to->IsPtr() && (to->kind != VT_VECTOR || from->arrayLength != 0)) {
        // Arrays share their elements.
        to->value = from->value;
        to->elementCount = from->elementCount;
        to->arrayLength = from->arrayLength;
        return;
    }
    switch (to->kind) {
    case VT_VECTOR:
        if (from->value.p && to->value.p)
            std::memcpy(to->value.p, from->value.p, 3 * sizeof(float));
        return;
    case VT_STRING: {
        // A text memory refuses leaves the old one and is an error.
        const uint errors = m_iErrors;
        if (!CopyString(from->value.GetString(), reinterpret_cast<char**>(&to->value.p), false))
            StringRefused(qlr::strlen(from->value.GetString() ? from->value.GetString() : "") + 1, errors);
        return;
    }
    default:
        to->value = from->value;
        return;
    }
}

// ---------------------------------------------------------------------------
// Instances

void ScriptContext::RegisterInstance(const Instance* instance)
{
    if (!instance)
        return;
    ScopedLock lock(&g_registryLock);
    if (!g_pLiveInstances)
        g_pLiveInstances = new Set<const Instance*>();
    if (g_pLiveInstances)
        g_pLiveInstances->Insert(instance);
}

void ScriptContext::UnregisterInstance(const Instance* instance)
{
    ScopedLock lock(&g_registryLock);
    if (!g_pLiveInstances)
        return;
    g_pLiveInstances->Remove(instance);
    if (g_pLiveInstances->Count() == 0) {
        delete g_pLiveInstances;
        g_pLiveInstances = nullptr;
    }
}

bool ScriptContext::IsRegisteredInstance(const Instance* instance)
{
    if (!instance)
        return false;
    ScopedLock lock(&g_registryLock);
    if (g_pLiveInstances && g_pLiveInstances->Find(instance) >= 0)
        return true;
    if (g_pContexts) {
        const auto key = reinterpret_cast<std::uintptr_t>(instance);
        for (const ScriptContext* context : *g_pContexts) {
            if (context->m_LiveInstances.FindEntry(key))
                return true;
        }
    }
    return false;
}

uint ScriptContext::GetInstanceSerial(const Instance* instance)
{
    if (!instance)
        return 0;
    const auto key = reinterpret_cast<std::uintptr_t>(instance);
    ScopedLock lock(&g_registryLock);
    if (g_pContexts) {
        for (const ScriptContext* context : *g_pContexts) {
            if (const auto* entry = context->m_LiveInstances.FindEntry(key))
                return entry->value.serial;
        }
    }
    return 0;
}

namespace {

// Points the slots of members with inline storage at their elements (which
// follow all slots, one member after another) and clears or zeroes every
// slot.
void LayoutSlots(Class* cls, Instance* instance, bool clear)
{
    const uint count = cls->GetNumVariables();
    char* storage = reinterpret_cast<char*>(instance) + cls->GetNativeSize() + count * sizeof(IVariable);
    for (uint i = 0; i < count; ++i) {
        Variable* member = cls->GetVariable(i);
        IVariable* slot = instance->GetIVariable(i);
        if (member->IsPtr()) {
            slot->SetPtr(storage);
            storage += RoundToPointer(member->StorageBytes());
        } else if (clear) {
            slot->w = 0;
        }
        if (clear)
            member->Clear(slot);
        else
            member->Zero(slot);
    }
}

// An instance of the class as a new one starts, its slots in place: no
// threads, the native part zero and every member zero.
[[gnu::always_inline]] inline void ResetInstance(Class* cls, Instance* instance)
{
    *instance->GetThreadListHead() = nullptr;
    if (cls->GetNativeSize() > sizeof(Instance))
        std::memset(reinterpret_cast<char*>(instance) + sizeof(Instance), 0,
                    cls->GetNativeSize() - sizeof(Instance));
    LayoutSlots(cls, instance, false);
}

} // namespace

// Inline: every new instance of a script class passes here.
[[gnu::always_inline]] inline void ScriptContext::AddLiveInstance(Instance* instance, const Class* cls)
{
    const auto key = reinterpret_cast<std::uintptr_t>(instance);
    LiveInstance live;
    live.serial = HandleSerial::Next();
    if (cls->GetInstanceMembers().Count() == 0) {
        m_LiveInstances.Insert(key, live);
        return;
    }
    // Instances whose members hold instances are kept in a list that
    // ClearReferences walks; the map keeps their place in it.
    const int at = m_Holders.Insert(instance);
    live.holder = static_cast<uint>(at);
    if (at < 0 || !m_LiveInstances.Insert(key, live)) {
        if (at >= 0)
            m_Holders.RemoveAt(static_cast<uint>(at));
        Error(RTE_NewClass);
    }
}

[[gnu::always_inline]] inline void ScriptContext::RemoveLiveInstance(Instance* instance)
{
    const auto key = reinterpret_cast<std::uintptr_t>(instance);
    LiveInstance live;
    if (!m_LiveInstances.Find(key, live))
        return;
    m_LiveInstances.Remove(key);
    const uint at = live.holder;
    if (at == kNoHolder || at >= m_Holders.Count())
        return;
    // The last holder takes the place (and keeps its serial).
    const uint last = m_Holders.Count() - 1;
    if (at != last) {
        Instance* moved = m_Holders[last];
        m_Holders[at] = moved;
        const auto movedKey = reinterpret_cast<std::uintptr_t>(moved);
        LiveInstance movedLive;
        m_LiveInstances.Find(movedKey, movedLive);
        movedLive.holder = at;
        m_LiveInstances.Remove(movedKey);
        m_LiveInstances.Insert(movedKey, movedLive);
    }
    m_Holders.RemoveAt(last);
}

Instance* ScriptContext::AllocInstance(Class* cls)
{
    if (!cls)
        return nullptr;
    Instance* instance = cls->m_pPool;
    if (instance) {
        cls->m_pPool = instance->m_Link.nextPooled;
        --cls->m_iPoolCount;
        ResetInstance(cls, instance);
    } else {
        void* block = AllocMem(cls->GetSizeof(), nullptr, "qlr_scriptcontext", 1422);
        if (!block) {
            Error(RTE_NewClass);
            return nullptr;
        }
        if (cls->GetNativeSize() > sizeof(Instance))
            std::memset(static_cast<char*>(block) + sizeof(Instance), 0, cls->GetNativeSize() - sizeof(Instance));
        instance = new (block) Instance(cls);
        LayoutSlots(cls, instance, true);
    }
    AddLiveInstance(instance, cls);
    // One with a native part is known to the registry too: the code that
    // made it may keep it past its class and the context.
    if (cls->GetNativeSize() != sizeof(Instance))
        RegisterInstance(instance);
    ++m_Stats.instances;
    return instance;
}

void ScriptContext::ZeroInstance(Class* cls, Instance* instance)
{
    if (!cls || !instance)
        return;
    ResetInstance(cls, instance);
}

void ScriptContext::FreeInstanceMemory(Class* cls, Instance* instance)
{
    if (cls) {
        for (uint i = 0; i < cls->GetNumVariables(); ++i)
            cls->GetVariable(i)->Cleanup(instance->GetIVariable(i));
    }
    instance->m_iSizeof = Instance::FREED_SIZEOF;
    FreeMem(instance);
}

namespace {

// Hands visit the instance word of the value (or, for inline storage, of
// each element).
template <class Visit>
inline void VisitValueWords(const Variable* variable, IVariable* value, Visit& visit)
{
    if (!variable->IsPtr()) {
        visit(value->w);
        return;
    }
    auto* elements = static_cast<std::uintptr_t*>(value->p);
    if (!elements)
        return;
    for (uint i = 0, n = variable->ArraySize(); i < n; ++i)
        visit(elements[i]);
}

} // namespace

template <class Visit, class ThreadVisit>
void ScriptContext::VisitInstanceWords(Visit&& visit, ThreadVisit&& threadVisit)
{
    if (Variable* registers = m_pRegisters[REG_CLASS]) {
        for (int r = 0; r < NUM_REGISTERS; ++r)
            visit(registers[r].value.w);
    }
    if (m_pThis)
        visit(m_pThis->value.w);
    for (ScriptModule* module : m_Modules)
        for (Variable* variable : module->GetInstanceVariables())
            VisitValueWords(variable, &variable->value, visit);
    for (Instance* holder : m_Holders) {
        const Class* cls = holder->GetClass();
        for (const ushort index : cls->GetInstanceMembers())
            VisitValueWords(cls->GetVariable(index), holder->GetIVariable(index), visit);
    }
    for (ScriptThread* thread : m_ThreadRecords)
        threadVisit(thread);
}

void ScriptContext::ClearReferences(Instance* instance)
{
    if (!instance || m_bClosing)
        return;
    // The threads that belong to it end with it.
    while (ScriptThread* thread = instance->GetThreads()) {
        thread->Kill();
        if (instance->GetThreads() == thread)
            break; // not linked through its back link: nothing more to unlink
    }
    const auto held = reinterpret_cast<std::uintptr_t>(instance);
    auto clear = [held](std::uintptr_t& word) {
        if (word == held)
            word = 0;
    };
    VisitInstanceWords(clear, [&](ScriptThread* thread) {
        if (thread->m_pOwner == instance)
            thread->m_pOwner = nullptr;
        if (thread->m_iDepth > 0 || thread->m_iDataCount > 0)
            thread->VisitInstanceWords(clear);
    });
}

void ScriptContext::FindReachable(Instance* const* candidates, uint count, bool* reached)
{
    // The candidate at the address, or count.
    auto find = [candidates, count](std::uintptr_t word) -> uint {
        const auto* end = candidates + count;
        const auto* at = std::lower_bound(candidates, end, word, [](Instance* candidate, std::uintptr_t w) {
            return reinterpret_cast<std::uintptr_t>(candidate) < w;
        });
        return at != end && reinterpret_cast<std::uintptr_t>(*at) == word ? static_cast<uint>(at - candidates)
                                                                            : count;
    };
    for (uint i = 0; i < count; ++i)
        reached[i] = candidates[i]->GetThreads() != nullptr;
    if (m_bClosing)
        return;
    auto mark = [&](std::uintptr_t& word) {
        const uint at = word ? find(word) : count;
        if (at < count)
            reached[at] = true;
    };
    VisitInstanceWords(mark, [&](ScriptThread* thread) {
        if (thread->m_iDepth > 0 || thread->m_iDataCount > 0)
            thread->VisitInstanceWords(mark);
    });
    for (ScriptThread* thread : m_ThreadRecords) {
        const uint at = thread->m_pOwner ? find(reinterpret_cast<std::uintptr_t>(thread->m_pOwner)) : count;
        if (at < count)
            reached[at] = true;
    }
}

void ScriptContext::ForgetInstancesOf(const Class* cls)
{
    // Collected first: removing moves entries of the map.
    Array<Instance*> orphans;
    for (uint i = 0; i < m_LiveInstances.GetCapacity(); ++i) {
        const auto& entry = m_LiveInstances.GetEntry(i);
        if (entry.state == HASH_USED && reinterpret_cast<const Instance*>(entry.key)->GetClass() == cls)
            orphans.Insert(reinterpret_cast<Instance*>(entry.key));
    }
    // Nothing but scripts can reach an instance of a script class, and
    // they reach it no more: its memory goes with the class. Instances with
    // a native part belong to the code that made them.
    const bool scriptOnly = cls->GetNativeSize() == sizeof(Instance);
    for (Instance* instance : orphans) {
        RemoveLiveInstance(instance);
        if (scriptOnly) {
            // (When the context closes, its threads go without it.)
            while (ScriptThread* thread = m_bClosing ? nullptr : instance->GetThreads()) {
                thread->Kill();
                if (instance->GetThreads() == thread)
                    break;
            }
            FreeInstanceMemory(const_cast<Class*>(cls), instance);
            --m_Stats.instances;
        }
    }
}

void ScriptContext::FreeInstance(Instance* instance, bool pool)
{
    if (!instance)
        return;
    ClearReferences(instance);
    RemoveLiveInstance(instance);
    Class* cls = instance->GetClass();
    if (!cls || cls->GetNativeSize() != sizeof(Instance))
        UnregisterInstance(instance);
    instance->~Instance();
    // A plain header again: the class and the pool link stay readable.
    new (instance) Instance(cls);
    --m_Stats.instances;
    if (pool && cls && cls->m_iPoolCount < cls->m_iPoolLimit) {
        instance->m_Link.nextPooled = cls->m_pPool;
        cls->m_pPool = instance;
        ++cls->m_iPoolCount;
        return;
    }
    FreeInstanceMemory(cls, instance);
}

void ScriptContext::FreePooledInstances(Class* cls)
{
    if (!cls)
        return;
    while (Instance* instance = cls->m_pPool) {
        cls->m_pPool = instance->m_Link.nextPooled;
        FreeInstanceMemory(cls, instance);
    }
    cls->m_iPoolCount = 0;
}

void ScriptContext::RunConstructorChain(Class* cls, Instance* instance, Variable* const* args, uint numArgs,
                                        bool destructors)
{
    if (!cls || !instance)
        return;
    bool any = false;
    for (const Class* c = cls; c && !any; c = c->GetSuper())
        any = (destructors ? c->GetDestructor() : c->GetConstructor()) != 0;
    if (!any)
        return;
    Array<Funct*> chain; // from the given class up
    for (Class* c = cls; c; c = c->GetSuper()) {
        const uint index = destructors ? c->GetDestructor() : c->GetConstructor();
        if (index && index - 1 < c->GetNumMethods() && c->GetMethod(index - 1))
            chain.Insert(c->GetMethod(index - 1));
    }
    if (chain.Count() == 0)
        return;
    m_Mutex.Lock();
    const uint errors = m_iErrors;
    for (uint i = chain.Count(); i-- > 0 && m_iErrors == errors;) {
        Funct* function = chain[i];
        if (!destructors && function->GetNumParameters()) {
            // Every constructor gets the same list; parameters it does not
            // reach are cleared.
            const uint n = function->GetNumParameters();
            for (uint p = 0; p < n; ++p) {
                Variable* parameter = function->GetVariable(p);
                if (!parameter)
                    continue;
                if (args && p < numArgs) {
                    if (args[p] && args[p] != parameter)
                        Copy(args[p], parameter);
                } else {
                    ClearParameter(parameter);
                }
            }
        }
        ScriptThread* thread = m_pCurrentThread;
        if (!thread)
            break;
        const int depth = thread->GetStackPos();
        VMStack* frame = thread->PushStack(function, instance);
        if (!frame) {
            Error("Stack overflow");
            break;
        }
        Run(thread, frame, depth);
    }
    m_Mutex.Unlock();
}

void ScriptContext::CallConstructors(Class* cls, Instance* instance, Variable* const* args)
{
    // The list is the arguments of the first constructor found.
    uint numArgs = 0;
    for (Class* c = cls; c && args; c = c->GetSuper()) {
        const uint index = c->GetConstructor();
        if (index && index - 1 < c->GetNumMethods() && c->GetMethod(index - 1)) {
            numArgs = c->GetMethod(index - 1)->GetNumParameters();
            break;
        }
    }
    RunConstructorChain(cls, instance, args, numArgs, false);
}

void ScriptContext::CallDestructors(Class* cls, Instance* instance)
{
    // Most chains have none, which is found here without setting a run up.
    const Class* c = cls;
    while (c && !c->GetDestructor())
        c = c->GetSuper();
    if (c)
        RunConstructorChain(cls, instance, nullptr, 0, true);
}

// ---------------------------------------------------------------------------
// Parameters

void ScriptContext::_CopyParameters(Variable* const* args, Funct* function)
{
    if (!args || !function)
        return;
    for (uint i = 0; i < function->GetNumParameters(); ++i) {
        Variable* parameter = function->GetVariable(i);
        if (args[i] && args[i] != parameter)
            Copy(args[i], parameter);
    }
}

void ScriptContext::ClearParameter(Variable* parameter)
{
    if (parameter->kind == VT_VECTOR && parameter->IsPtr()) {
        if (parameter->value.p && parameter->arrayLength == 0)
            std::memset(parameter->value.p, 0, 3 * sizeof(float));
        else if (parameter->arrayLength != 0)
            parameter->value.w = 0;
    } else if (parameter->kind == VT_STRING && !parameter->IsPtr()) {
        // An allocated text the parameter held goes back to the lists.
        FreeString(parameter->value.GetString());
        parameter->value.SetPtr(m_pEmptyString);
    } else {
        parameter->value.w = 0;
    }
}

void ScriptContext::ClearParameters(Funct* function)
{
    if (!function)
        return;
    for (uint i = 0; i < function->GetNumParameters(); ++i) {
        if (Variable* parameter = function->GetVariable(i))
            ClearParameter(parameter);
    }
}

// ---------------------------------------------------------------------------
// Errors

void ScriptContext::Error(const char* text)
{
    ++m_iErrors;
    if (!m_pErrorHandler)
        return;
    if (!text)
        text = "";
    const uint length = qlr::strlen(text);
    auto* report = static_cast<char*>(MemoryManager::Alloc(length + CALL_STACK_LIMIT + 1));
    if (!report) {
        m_pErrorHandler->Report(text);
        return;
    }
    std::memcpy(report, text, length);
    report[length] = 0;
    GetCallStack(report + length, CALL_STACK_LIMIT + 1);
    m_pErrorHandler->Report(report);
    MemoryManager::Free(report);
}

void ScriptContext::DescribeInstance(const Instance*, char* buffer, uint size)
{
    if (buffer && size)
        buffer[0] = 0;
}

uint ScriptContext::GetCallStack(char* buffer, uint size)
{
    ScriptThread* thread = m_pCurrentThread;
    if (!buffer || !size || !thread)
        return 0;
    TextOut out(buffer, size < CALL_STACK_LIMIT ? size : CALL_STACK_LIMIT);
    int top = thread->GetStackPos();
    if (top <= 0)
        return 0;
    if (const auto* self = static_cast<const Instance*>(m_pThis ? m_pThis->value.p : nullptr)) {
        const Class* cls = self->GetClass();
        out.Add("\nClass:      '%s'", cls && cls->GetName() ? cls->GetName() : "");
        if (out.Room() > 1) {
            DescribeInstance(self, out.End(), out.Room());
            out.Advance();
        }
    }
    if (const Funct* function = thread->GetStack(top)->function) {
        out.Add("\nFunction: '%s'", function->GetName() ? function->GetName() : "");
        // A bound native at the top is named above and left out below.
        if (function->IsFlagSet(FF_PROTO))
            --top;
    }
    if (top >= 1) {
        out.Add("\nStack trace:");
        for (int i = top; i >= 1; --i) {
            const VMStack* frame = thread->GetStack(i);
            const Funct* function = frame->function;
            if (!function)
                continue;
            const ScriptModule* module = function->GetModule();
            const DebugInfo* info = module ? module->GetDebugInfo() : nullptr;
            const StaticBuffer* code = module ? module->GetStaticBuffer() : nullptr;
            const char* file = nullptr;
            uint line = 0;
            const auto ip = reinterpret_cast<std::uintptr_t>(frame->ip);
            const auto base = code ? reinterpret_cast<std::uintptr_t>(code->GetData()) : 0;
            if (info && code && ip >= base && ip - base < code->GetSize() &&
                info->GetLineInfoByOffset(static_cast<uint>(ip - base), &file, &line))
                out.Add("\n%s:%d", file ? file : "", static_cast<int>(line));
            else
                out.Add("\nFunction %s, No debug info", function->GetName() ? function->GetName() : "");
        }
    }
    return out.Length();
}

// ---------------------------------------------------------------------------
// Watches and serialisation

bool ScriptContext::AddWatchVariable(Variable* variable)
{
    if (!variable)
        return false;
    return m_WatchList.Find(variable) >= 0 || m_WatchList.Insert(variable);
}

void ScriptContext::RemoveWatchVariables(const ScriptModule* module)
{
    // A module's globals may have types of its ancestors: what lies in its
    // buffer goes too.
    StaticBuffer* buffer = module ? module->GetStaticBuffer() : nullptr;
    for (uint i = m_WatchList.Count(); i-- > 0;) {
        const Variable* variable = m_WatchList[i];
        if (variable->module == module || (buffer && buffer->IsAllocated(variable)))
            m_WatchList.RemoveAt(i);
    }
}

bool ScriptContext::DoSerializeVariable(const Variable* variable, uint& mode)
{
    if (m_pSerializeHandler)
        return m_pSerializeHandler->DoSerializeVariable(variable, mode);
    mode = 0;
    return true;
}

void ScriptContext::StoreThread(Instance*, ScriptThread*) {}

const char* ScriptContext::GetHandleName(uint, const void*)
{
    return nullptr;
}

} // namespace qlr
