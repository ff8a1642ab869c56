// Script state in saves: the members of instances, free-standing variables
// and suspended script threads, written through the serialisation adapters
// as tagged items and read back with every count, position and reference
// checked against the place it goes to.
#include <cmath>
#include <cstring>

#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"

namespace qlr {

ScriptModule* ScriptContext::m_pDeserializeModule = nullptr;
std::uintptr_t ScriptThread::m_iDeserializeID = 0;

namespace {

// Data-stack words at or above this are push-block headers.
constexpr std::uintptr_t kBlockHeader = 0x10000;
// A register save's entry in a save: kind 0, the save's kind as the count.
constexpr uint kRegisterSave = 0;

// The elements of a value: the word itself, or the elements at the address
// the word holds when the Variable has inline storage.
struct Elements {
    char* base = nullptr; // null: the word itself is the one element
    uint count = 0;
    uint stride = 0;
};

Elements ElementsOf(const Variable* v, const IVariable* value)
{
    Elements e;
    if (!v->IsPtr()) {
        e.count = 1;
        e.stride = static_cast<uint>(sizeof(IVariable));
        e.base = reinterpret_cast<char*>(const_cast<IVariable*>(value));
        return e;
    }
    e.base = static_cast<char*>(value->p);
    if (!e.base)
        return e;
    if (v->kind == VT_VECTOR) {
        e.count = v->ArraySize() / 3;
        e.stride = 12;
    } else {
        e.count = v->ArraySize();
        e.stride = ElementWidth(v->kind);
    }
    return e;
}

// Element i as a word (4-byte elements widened), and stored back.
std::uintptr_t ReadWord(const Variable* v, const Elements& e, uint i)
{
    const char* at = e.base + static_cast<std::size_t>(e.stride) * i;
    if (v->IsPtr() && e.stride == 4) {
        uint32_t word;
        std::memcpy(&word, at, 4);
        return word;
    }
    std::uintptr_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void WriteWord(const Variable* v, const Elements& e, uint i, std::uintptr_t word)
{
    char* at = e.base + static_cast<std::size_t>(e.stride) * i;
    if (v->IsPtr() && e.stride == 4) {
        const auto narrow = static_cast<uint32_t>(word);
        std::memcpy(at, &narrow, 4);
        return;
    }
    std::memcpy(at, &word, sizeof word);
}

float WordFloat(std::uintptr_t word)
{
    const auto bits = static_cast<uint32_t>(word);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::uintptr_t FloatWord(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The tag of the next item, without consuming it; ST_STRING (0) past the end
// with the error flag set.
uchar PeekTag(SerializeInputAdapter& in)
{
    uchar tag = 0xFF;
    in.ReadData(&tag, 1);
    if (in.HasReadError())
        return 0xFF;
    in.Seek(-1);
    return tag;
}

// Passes over one tagged item; false for a tag whose size is not known.
bool SkipItem(SerializeInputAdapter& in)
{
    const uchar tag = PeekTag(in);
    switch (tag) {
    case ST_STRING:
        in.ReadString();
        return !in.HasReadError();
    case ST_POINTER:
    case ST_REFERENCE:
        in.ReadPointer();
        break;
    case ST_BOOL:
        in.ReadBool();
        break;
    case ST_INT8:
    case ST_UINT8:
        in.ReadUInt8();
        break;
    case ST_INT16:
    case ST_UINT16:
        in.ReadUInt16();
        break;
    case ST_INT32:
    case ST_UINT32:
    case ST_FLOAT:
        in.ReadUInt32();
        break;
    case ST_DOUBLE:
        in.ReadDouble();
        break;
    case ST_VECTOR3: {
        float v[3];
        in.ReadVector3(v);
        break;
    }
    case ST_VECTOR4: {
        float v[4];
        in.ReadVector4(v);
        break;
    }
    default:
        return false;
    }
    return !in.HasReadError();
}

// The object a reference item names when the loader created it, and the
// type its block was stored under; null for a miss. The item is consumed.
struct StoredReference {
    void* object = nullptr;
    uint type = 0;
    // The reference named an object the save knew but did not store (one
    // that is made again otherwise, as a world's own entity is).
    bool unstored = false;
};

StoredReference ReadStoredReference(SerializeInputAdapter& in)
{
    const uint key = in.ReadPointer();
    if (!key || in.HasReadError())
        return {};
    // A key the table of contents does not hold, or holds unstored, names
    // an object the writer referred to but did not store.
    const int index = in.FindTOCItemIndex(key);
    if (index < 0)
        return {nullptr, 0, true};
    const SerializeAdapter::TOCItem& item = in.GetTOC()[static_cast<uint>(index)];
    if (!item.stored)
        return {nullptr, item.type, true};
    return {in.GetObject(index), item.type};
}

// The object a reference item names when the loader created it under the
// wanted type (any type for 0); null otherwise. The item is consumed.
void* ReadTypedReference(SerializeInputAdapter& in, uint type)
{
    const StoredReference read = ReadStoredReference(in);
    return !type || read.type == type ? read.object : nullptr;
}

// A reference that must name a live script instance.
Instance* ReadInstanceReference(SerializeInputAdapter& in, uint type)
{
    auto* instance = static_cast<Instance*>(ReadTypedReference(in, type));
    return instance && ScriptContext::IsRegisteredInstance(instance) ? instance : nullptr;
}

// The class a variable is declared to hold an instance of; null when its
// type is not a class.
const Class* DeclaredClass(const Variable* variable)
{
    const VarType* type = variable->GetType();
    return type && type->GetVType() == VT_CLASS ? static_cast<const Class*>(type) : nullptr;
}

// A reference read into a variable that cannot hold what it names.
void LogRefusedReference(const Variable* variable, uint stored, const char* className)
{
    const Class* declared = DeclaredClass(variable);
    LogSeamF(0, "Script variable '%s' of type '%s' cannot hold the object stored as '%s' (class '%s')",
             variable->name ? variable->name : "", declared && declared->GetName() ? declared->GetName() : "",
             TypeCodeText(stored), className ? className : "");
}

// What a reference item gives an element of the variable: under a reference
// mode, only an object stored under that mode; of a class variable, by
// value or under a mode, only a live script instance of the declared class
// or one derived from it (a loader may make plain records under the mode a
// class is stored under). A class& element holds a Variable's address,
// which no stored object is: it takes none. Anything else the variable
// cannot hold is logged and gives null.
void* ReadVariableReference(SerializeInputAdapter& in, const Variable* variable, uint mode, bool* unstored = nullptr)
{
    const StoredReference read = ReadStoredReference(in);
    if (unstored)
        *unstored = read.unstored;
    if (!read.object)
        return nullptr;
    const Class* declared = DeclaredClass(variable);
    auto* instance = static_cast<const Instance*>(read.object);
    const bool registered = ScriptContext::IsRegisteredInstance(instance);
    const bool instanceFits = registered && (!declared || instance->InstanceOf(declared));
    bool fits;
    if (variable->kind == VT_CLASSREF)
        fits = false;
    else if (mode)
        fits = read.type == mode && (variable->kind != VT_CLASS || instanceFits);
    else
        fits = instanceFits;
    if (fits)
        return read.object;
    const Class* cls = registered ? instance->GetClass() : nullptr;
    LogRefusedReference(variable, read.type, cls ? cls->GetName() : nullptr);
    return nullptr;
}

ScriptContext* ContextOf(const Instance* instance)
{
    const Class* cls = instance ? instance->GetClass() : nullptr;
    ScriptModule* module = cls ? cls->GetModule() : nullptr;
    ScriptContext* context = module ? module->GetContext() : nullptr;
    return context ? context : ScriptContext::m_pCurrent;
}

} // namespace

// ---------------------------------------------------------------------------
// Variables

uint ScriptContext::SerializeVariableSize(const Variable* variable, const IVariable* value)
{
    if (!variable || !value || variable->kind == VT_FUNC)
        return 0;
    const Elements e = ElementsOf(variable, value);
    uint size = 0;
    for (uint i = 0; i < e.count; ++i) {
        bool empty;
        if (variable->kind == VT_VECTOR) {
            float f[3];
            std::memcpy(f, e.base + static_cast<std::size_t>(e.stride) * i, sizeof f);
            empty = f[0] == 0.0f && f[1] == 0.0f && f[2] == 0.0f;
        } else if (variable->kind == VT_FLOAT) {
            empty = WordFloat(ReadWord(variable, e, i)) == 0.0f;
        } else if (variable->kind == VT_STRING) {
            empty = reinterpret_cast<const char*>(ReadWord(variable, e, i)) == m_pEmptyString;
        } else {
            empty = ReadWord(variable, e, i) == 0;
        }
        if (!empty)
            size = i + 1;
    }
    return size;
}

void ScriptContext::SerializeVariable(SerializeOutputAdapter& out, const Variable* variable, const IVariable* value,
                                      uint mode)
{
    SerializeVariable(out, variable, value, SerializeVariableSize(variable, value), mode);
}

void ScriptContext::SerializeVariable(SerializeOutputAdapter& out, const Variable* variable, const IVariable* value,
                                      uint count, uint mode)
{
    if (!variable || !value)
        return;
    const Elements e = ElementsOf(variable, value);
    if (count > e.count)
        count = e.count;
    if (count > 0xFFFF)
        count = 0xFFFF;
    out.WriteString(CStr(variable->name));
    out.WriteUInt16(static_cast<ushort>(count));
    for (uint i = 0; i < count; ++i) {
        if (mode) {
            out.WriteReference(mode, reinterpret_cast<const void*>(ReadWord(variable, e, i)));
            continue;
        }
        switch (variable->kind) {
        case VT_INT:
            out.WriteInt32(static_cast<int>(ReadWord(variable, e, i)));
            break;
        case VT_FLOAT:
            out.WriteFloat(WordFloat(ReadWord(variable, e, i)));
            break;
        case VT_VECTOR: {
            float f[3];
            std::memcpy(f, e.base + static_cast<std::size_t>(e.stride) * i, sizeof f);
            out.WriteVector3(f);
            break;
        }
        case VT_STRING:
            out.WriteString(CStr(reinterpret_cast<const char*>(ReadWord(variable, e, i))));
            break;
        case VT_FUNC:
            break;
        case VT_CLASSREF: {
            const auto* target = reinterpret_cast<const Variable*>(ReadWord(variable, e, i));
            out.WriteString(CStr(target ? target->name : nullptr));
            break;
        }
        default:
            out.WriteReference(0, reinterpret_cast<const void*>(ReadWord(variable, e, i)));
            break;
        }
    }
}

bool ScriptContext::SkipSerializedVariable(SerializeInputAdapter& in)
{
    const uint count = in.ReadUInt16();
    if (in.HasReadError())
        return false;
    for (uint i = 0; i < count; ++i)
        if (!SkipItem(in))
            return false;
    return true;
}

bool ScriptContext::SerializeVariable(SerializeInputAdapter& in, const Variable* variable, IVariable* value,
                                      uint mode)
{
    if (!variable || !value)
        return SkipSerializedVariable(in);
    const Elements e = ElementsOf(variable, value);
    const uint count = in.ReadUInt16();
    if (in.HasReadError())
        return false;
    for (uint i = 0; i < count; ++i) {
        // Elements past the storage are read and dropped; an item of another
        // kind than the element's is passed over, the element kept.
        const bool fits = i < e.count;
        const uchar tag = PeekTag(in);
        if (in.HasReadError())
            return false;
        if (mode) {
            if (tag != ST_REFERENCE) {
                if (!SkipItem(in))
                    return false;
                continue;
            }
            // An object the save did not store is made again by what made
            // it (a world's own entity by the world's file, which names its
            // global anew): the element keeps what that gave it.
            bool unstored = false;
            void* object = ReadVariableReference(in, variable, mode, &unstored);
            if (fits && !unstored)
                WriteWord(variable, e, i, reinterpret_cast<std::uintptr_t>(object));
            continue;
        }
        bool expected;
        switch (variable->kind) {
        case VT_INT:
            expected = tag == ST_INT32;
            break;
        case VT_FLOAT:
            expected = tag == ST_FLOAT;
            break;
        case VT_VECTOR:
            expected = tag == ST_VECTOR3;
            break;
        case VT_STRING:
        case VT_CLASSREF:
            expected = tag == ST_STRING;
            break;
        case VT_FUNC:
            expected = false;
            break;
        default:
            expected = tag == ST_REFERENCE;
            break;
        }
        if (!expected || !fits) {
            if (!SkipItem(in))
                return false;
            continue;
        }
        switch (variable->kind) {
        case VT_INT:
            WriteWord(variable, e, i, static_cast<uint32_t>(in.ReadInt32()));
            break;
        case VT_FLOAT:
            WriteWord(variable, e, i, FloatWord(in.ReadFloat()));
            break;
        case VT_VECTOR: {
            float f[3] = {};
            in.ReadVector3(f);
            std::memcpy(e.base + static_cast<std::size_t>(e.stride) * i, f, sizeof f);
            break;
        }
        case VT_STRING: {
            const char* text = in.ReadString();
            char* slot = reinterpret_cast<char*>(ReadWord(variable, e, i));
            // A text that cannot be had leaves the element as it was.
            if (CopyString(text, &slot, false))
                WriteWord(variable, e, i, reinterpret_cast<std::uintptr_t>(slot));
            break;
        }
        case VT_CLASSREF: {
            const char* name = in.ReadString();
            Variable* target = name && m_pDeserializeModule ? m_pDeserializeModule->GetVariable(name) : nullptr;
            WriteWord(variable, e, i, reinterpret_cast<std::uintptr_t>(target));
            break;
        }
        case VT_CLASS:
            WriteWord(variable, e, i, reinterpret_cast<std::uintptr_t>(ReadVariableReference(in, variable, 0)));
            break;
        default: {
            // Handles name objects of other subsystems, which no block of a
            // save holds: a reference to an object the loader made is of
            // the wrong kind and refused; the element keeps its own.
            const StoredReference read = ReadStoredReference(in);
            if (read.object) {
                auto* instance = static_cast<const Instance*>(read.object);
                const Class* cls = ScriptContext::IsRegisteredInstance(instance) ? instance->GetClass() : nullptr;
                LogRefusedReference(variable, read.type, cls ? cls->GetName() : nullptr);
            }
            break;
        }
        }
        if (in.HasReadError())
            return false;
    }
    return !in.HasReadError();
}

// ---------------------------------------------------------------------------
// Instances

void Instance::Serialize(SerializeOutputAdapter& out)
{
    ScriptContext* context = ContextOf(this);
    const Class* cls = m_pClass;
    struct Stored {
        const Variable* member;
        uint mode;
        uint count;
    };
    Array<Stored> stored;
    const uint members = cls ? cls->GetNumVariables() : 0;
    for (uint i = 0; context && i < members; ++i) {
        const Variable* member = cls->GetVariable(i);
        if (!member || member->memberIndex < 0)
            continue;
        uint mode = 0;
        if (!context->DoSerializeVariable(member, mode))
            continue;
        const uint n = context->SerializeVariableSize(member, GetIVariable(static_cast<uint>(member->memberIndex)));
        if (n > 0)
            stored.Insert(Stored{member, mode, n});
    }
    out.WriteUInt16(static_cast<ushort>(stored.Count()));
    for (const Stored& s : stored)
        context->SerializeVariable(out, s.member, GetIVariable(static_cast<uint>(s.member->memberIndex)), s.count,
                                   s.mode);

    uint threads = 0;
    for (ScriptThread* t = m_Link.threads; t; t = t->GetOwnerNext())
        ++threads;
    out.WriteUInt16(static_cast<ushort>(threads));
    for (ScriptThread* t = m_Link.threads; t; t = t->GetOwnerNext()) {
        out.WriteReference(ScriptThread::THREAD_TYPE, t);
        out.BeginObject(ScriptThread::THREAD_TYPE, nullptr, t);
        t->Serialize(out);
        out.EndObject();
    }
}

void Instance::Serialize(SerializeInputAdapter& in)
{
    ScriptContext* context = ContextOf(this);
    Class* cls = m_pClass;
    const uint members = in.ReadUInt16();
    for (uint i = 0; i < members && !in.HasReadError(); ++i) {
        const char* read = in.ReadString();
        // The name lives in the adapter's buffer until the next read.
        char name[256] = {};
        if (read)
            std::strncpy(name, read, sizeof name - 1);
        Variable* member = cls && read ? cls->GetVariable(name) : nullptr;
        uint mode = 0;
        if (!member || member->memberIndex < 0 || !context) {
            LogSeamF(4, "Cannot deserialize variable '%s' in class '%s'", name,
                     cls && cls->GetName() ? cls->GetName() : "");
            if (!ScriptContext::SkipSerializedVariable(in))
                return;
            continue;
        }
        if (!context->DoSerializeVariable(member, mode)) {
            if (!ScriptContext::SkipSerializedVariable(in))
                return;
            continue;
        }
        if (!context->SerializeVariable(in, member, GetIVariable(static_cast<uint>(member->memberIndex)), mode))
            return;
    }
    if (in.HasReadError())
        return;
    const uint threads = in.ReadUInt16();
    for (uint i = 0; i < threads && !in.HasReadError(); ++i) {
        auto* thread = static_cast<ScriptThread*>(ReadTypedReference(in, ScriptThread::THREAD_TYPE));
        if (thread)
            thread->SetOwner(ScriptThread::m_iDeserializeID, this, &m_Link.threads);
    }
}

// ---------------------------------------------------------------------------
// Threads

namespace {

// The length in bytes of the instruction at stat (0 when it has none).
uint InstructionLength(const Stat* stat)
{
    const uint fixed = Stat::FixedWords(stat->Opcode());
    return fixed ? fixed * CODE_WORD : stat->Length();
}

// Whether a call instruction's call reference names the callee of the frame
// above: a method of the class of the instance that frame runs on, else the
// reference module's global function.
bool CallNames(const ScriptModule* module, const Stat* stat, const VMStack& callee)
{
    const uint index = stat->UImm() & CALL_REF_MASK;
    if (!module || index >= module->GetNumCallRefs())
        return false;
    const CallRef& ref = module->GetCallRef(index);
    if (ref.index < 1)
        return false;
    if (ref.instance) {
        const Class* cls = callee.instance ? callee.instance->GetClass() : nullptr;
        return cls && ref.index <= cls->GetNumMethods() && cls->GetMethod(ref.index - 1u) == callee.function;
    }
    return ref.module && const_cast<ScriptModule*>(ref.module)->GetFunction(ref.index - 1u) == callee.function;
}

// Sets the frame's ip onto the instruction nearest to the stored offset: a
// call of the frame above for a frame below the top; for the top one, just
// past the wait the thread was suspended in (whose end is the stored
// position), so that the thread goes on from there as it would have, with
// the sleep time it kept, instead of running the wait again with whatever
// its time operand holds by then. False when the function holds no such
// instruction.
bool Realign(VMStack& frame, const VMStack* callee, uint offset)
{
    const Funct* function = frame.function;
    const char* code = reinterpret_cast<const char*>(function->GetCode());
    const uint size = function->GetCodeSize();
    const ScriptModule* module = function->GetModule();
    uint best = 0;
    uint bestLength = 0;
    uint bestDistance = 0xFFFFFFFFu;
    bool found = false;
    for (uint at = 0; at + CODE_WORD <= size;) {
        const auto* stat = reinterpret_cast<const Stat*>(code + at);
        const uint length = InstructionLength(stat);
        if (length < CODE_WORD || at + length > size)
            break;
        uint distance = 0xFFFFFFFFu;
        if (callee) {
            if (stat->Opcode() == OP_CALL && CallNames(module, stat, *callee))
                distance = at > offset ? at - offset : offset - at;
        } else if (stat->Opcode() == OP_WAIT) {
            const uint end = at + length;
            distance = end > offset ? end - offset : offset - end;
        }
        if (distance < bestDistance) {
            best = at;
            bestLength = length;
            bestDistance = distance;
            found = true;
            if (distance == 0)
                break;
        }
        at += length;
    }
    if (!found)
        return false;
    frame.ip = reinterpret_cast<const Stat*>(code + best + (callee ? 0 : bestLength));
    return true;
}

} // namespace

void ScriptThread::Serialize(SerializeOutputAdapter& out)
{
    ScriptContext* context = m_pContext;
    out.WriteUInt16(static_cast<ushort>(m_State));
    out.WriteFloat(m_fSleepTime);
    out.WriteUInt16(static_cast<ushort>(m_iDepth));
    out.WriteUInt16(static_cast<ushort>(m_iResumeDepth));
    out.WriteReference(0, m_pOwner);
    for (int i = 1; i <= m_iDepth; ++i) {
        const VMStack& frame = m_Frames[i];
        const Instance* instance = frame.instance;
        uint mode = 0;
        bool stored = false;
        if (instance && context) {
            // The frame's instance as a Variable of its class asks the handler.
            Variable described;
            described.kind = VT_CLASS;
            const Class* cls = instance->GetClass();
            if (cls) {
                described.typeIndex = static_cast<ushort>(cls->GetIndex());
                described.module = cls->GetModule();
            }
            described.value.SetPtr(instance);
            stored = context->DoSerializeVariable(&described, mode);
        }
        out.WriteReference(mode, stored ? instance : nullptr);
        const Funct* function = frame.function;
        out.WriteString(CStr(function ? function->GetName() : nullptr));
        // The mask as a short item while it fits; with vector saves (bits
        // 16 and up) as a u32 item, which the reader tells by its tag.
        if (frame.mask <= 0xFFFF)
            out.WriteInt16(static_cast<short>(frame.mask));
        else
            out.WriteUInt32(frame.mask);
        out.WriteInt16(static_cast<short>(frame.dataPosition));
        const auto ip = reinterpret_cast<std::uintptr_t>(frame.ip);
        const auto code = reinterpret_cast<std::uintptr_t>(function ? function->GetCode() : nullptr);
        out.WriteUInt32(static_cast<uint>(ip - code));
    }
    out.WriteUInt16(static_cast<ushort>(m_iDataCount));
    for (int i = 0; i < m_iDataCount;) {
        const std::uintptr_t word = m_Data[i++];
        if (word < kBlockHeader) {
            // A register save: kind 0 with the save's kind, then its words.
            const uint kind = static_cast<uint>(word);
            out.WriteUInt16(kRegisterSave);
            out.WriteUInt16(static_cast<ushort>(kind));
            const int words = kind == VT_VECTOR ? 3 : 1;
            if (i + words > m_iDataCount)
                break;
            switch (kind) {
            case VT_FLOAT:
                out.WriteFloat(WordFloat(m_Data[i]));
                break;
            case VT_VECTOR:
                for (int k = 0; k < 3; ++k)
                    out.WriteFloat(WordFloat(m_Data[i + k]));
                break;
            case VT_STRING:
                out.WriteString(CStr(reinterpret_cast<const char*>(m_Data[i])));
                break;
            case VT_CLASS:
                out.WriteReference(0, reinterpret_cast<const void*>(m_Data[i]));
                break;
            default:
                out.WriteInt32(static_cast<int>(m_Data[i]));
                break;
            }
            i += words;
            continue;
        }
        const uint kind = static_cast<uint>(word >> 16);
        const uint count = static_cast<uint>(word & 0xFFFF);
        out.WriteUInt16(static_cast<ushort>(kind));
        out.WriteUInt16(static_cast<ushort>(count));
        const int words = static_cast<int>(kind == VT_VECTOR ? 3 * count : count);
        if (i + words > m_iDataCount)
            break;
        for (int k = 0; k < words; ++k) {
            const std::uintptr_t w = m_Data[i + k];
            switch (kind) {
            case VT_FLOAT:
            case VT_VECTOR:
                out.WriteFloat(WordFloat(w));
                break;
            case VT_STRING:
                out.WriteString(CStr(reinterpret_cast<const char*>(w)));
                break;
            case VT_CLASS:
                out.WriteReference(0, reinterpret_cast<const void*>(w));
                break;
            case VT_CLASSREF: {
                const auto* target = reinterpret_cast<const Variable*>(w);
                out.WriteString(CStr(target ? target->name : nullptr));
                break;
            }
            default:
                // Ints, handles and function references: their words.
                out.WriteUInt32(static_cast<uint>(w));
                break;
            }
        }
        i += words;
    }
}

bool ScriptThread::Serialize(SerializeInputAdapter& in)
{
    ScriptContext* context = m_pContext;
    ScriptModule* module = ScriptContext::m_pDeserializeModule;
    const char* failure = nullptr;
    m_OwnerKey = m_iDeserializeID;
    m_iDepth = 0;
    m_iDataCount = 0;
    m_iRuns = 0;
    const uint state = in.ReadUInt16();
    const float sleep = in.ReadFloat();
    const uint depth = in.ReadUInt16();
    const uint resume = in.ReadUInt16();
    Instance* owner = ReadInstanceReference(in, 0);
    uint offsets[MAX_FRAMES] = {};
    if (state != ST_SLEEPING && state != ST_WAITING)
        failure = "state";
    else if (depth < 1 || depth >= static_cast<uint>(MAX_FRAMES))
        failure = "depth";
    else if (resume >= depth)
        failure = "resume depth";
    for (uint i = 1; !failure && i <= depth; ++i) {
        VMStack& frame = m_Frames[i];
        Instance* instance = ReadInstanceReference(in, 0);
        char name[256] = {};
        if (const char* read = in.ReadString())
            std::strncpy(name, read, sizeof name - 1);
        Funct* function = nullptr;
        if (instance) {
            if (Class* cls = instance->GetClass())
                function = cls->GetMethod(name);
        } else if (module && name[0]) {
            function = module->GetFunction(name);
        }
        const uchar maskTag = PeekTag(in);
        const uint mask = maskTag == ST_UINT32 ? in.ReadUInt32() : in.ReadUInt16();
        const uint position = in.ReadUInt16();
        offsets[i] = in.ReadUInt32();
        if (in.HasReadError())
            failure = "truncated frame";
        else if (!function || !function->GetCode())
            failure = "function not found";
        else if (position > static_cast<uint>(DATA_WORDS) || (i > 1 && position < m_Frames[i - 1].dataPosition))
            failure = "data position";
        frame = {function ? function->GetCode() : nullptr, function, instance, mask, position, position, nullptr, 0, nullptr};
    }
    // A thread belongs to the instance its first frame runs on (none for a
    // global function), and to the instance whose record linked it.
    if (!failure && (owner != m_Frames[1].instance || (m_pOwnerBack && m_pOwner != owner)))
        failure = "owner other than its first frame's instance";
    // The data stack, rebuilt entry by entry; the count always covers whole
    // entries, so that a thread dropped half-way gives its texts back.
    const uint dataCount = failure ? 0 : in.ReadUInt16();
    if (!failure && (in.HasReadError() || dataCount > static_cast<uint>(DATA_WORDS)))
        failure = "data count";
    uint used = 0;
    bool entryStart[DATA_WORDS + 1] = {};
    while (!failure && used < dataCount) {
        entryStart[used] = true;
        const uint kind = in.ReadUInt16();
        const uint count = in.ReadUInt16();
        if (in.HasReadError()) {
            failure = "truncated data";
            break;
        }
        std::uintptr_t words[DATA_WORDS + 4];
        uint n = 0;
        if (kind == kRegisterSave) {
            const uint saveWords = count == VT_VECTOR ? 4u : 2u;
            if (count < VT_INT || count > VT_CLASS || used + saveWords > dataCount) {
                failure = "register save";
                break;
            }
            words[n++] = count;
            switch (count) {
            case VT_FLOAT:
                words[n++] = FloatWord(in.ReadFloat());
                break;
            case VT_VECTOR:
                for (int k = 0; k < 3; ++k)
                    words[n++] = FloatWord(in.ReadFloat());
                break;
            case VT_STRING:
                words[n++] = 0; // filled below
                break;
            case VT_CLASS:
                words[n++] = reinterpret_cast<std::uintptr_t>(ReadInstanceReference(in, 0));
                break;
            default:
                words[n++] = static_cast<uint32_t>(in.ReadInt32());
                break;
            }
            if (count == VT_STRING) {
                const char* text = in.ReadString();
                char* copy = context->m_pEmptyString;
                if (text && *text) {
                    const uint length = static_cast<uint>(std::strlen(text)) + 1;
                    copy = context->AllocString(length, text);
                    if (!copy)
                        copy = context->m_pEmptyString;
                }
                words[1] = reinterpret_cast<std::uintptr_t>(copy);
            }
        } else {
            const uint blockWords = 1 + (kind == VT_VECTOR ? 3 * count : count);
            if (kind < VT_INT || kind > VT_HANDLE_LAST || kind == VT_VOID || used + blockWords > dataCount) {
                failure = "data block";
                break;
            }
            words[n++] = (static_cast<std::uintptr_t>(kind) << 16) | count;
            for (uint k = 1; k < blockWords; ++k) {
                std::uintptr_t w = 0;
                switch (kind) {
                case VT_FLOAT:
                case VT_VECTOR:
                    w = FloatWord(in.ReadFloat());
                    break;
                case VT_STRING: {
                    const char* text = in.ReadString();
                    char* copy = context->m_pEmptyString;
                    if (text && *text && !in.HasReadError()) {
                        copy = context->AllocString(static_cast<uint>(std::strlen(text)) + 1, text);
                        if (!copy)
                            copy = context->m_pEmptyString;
                    }
                    w = reinterpret_cast<std::uintptr_t>(copy);
                    break;
                }
                case VT_CLASS:
                    w = reinterpret_cast<std::uintptr_t>(ReadInstanceReference(in, 0));
                    break;
                case VT_CLASSREF: {
                    const char* target = in.ReadString();
                    w = reinterpret_cast<std::uintptr_t>(target && module ? module->GetVariable(target) : nullptr);
                    break;
                }
                default:
                    w = in.ReadUInt32();
                    break;
                }
                words[n++] = w;
            }
        }
        std::memcpy(m_Data + used, words, n * sizeof(std::uintptr_t));
        used += n;
        m_iDataCount = static_cast<int>(used);
        if (in.HasReadError())
            failure = "truncated data";
    }
    // Every frame starts on an entry with the register saves its mask
    // names; the frame's own pushes and pops stay above them.
    if (!failure) {
        entryStart[dataCount] = true;
        for (uint i = 1; i <= depth && !failure; ++i) {
            VMStack& frame = m_Frames[i];
            const uint end = i < depth ? m_Frames[i + 1].dataPosition : dataCount;
            const uint saves =
                frame.dataPosition <= dataCount && entryStart[frame.dataPosition]
                    ? MatchSaves(frame.dataPosition, end, frame.mask)
                    : ~0u;
            if (saves == ~0u)
                failure = "data position";
            else
                frame.dataFloor = frame.dataPosition + saves;
        }
    }
    // Each frame back onto its instruction: a call of the frame above, the
    // top frame its wait.
    for (uint i = 1; !failure && i <= depth; ++i)
        if (!Realign(m_Frames[i], i < depth ? &m_Frames[i + 1] : nullptr, offsets[i]))
            failure = i < depth ? "no call of the next frame" : "no wait";
    if (failure) {
        LogSeamF(4, "Cannot load script thread: %s", failure);
        m_iDepth = 0;
        m_State = ST_FINISHED;
        ReleaseData();
        Unlink();
        if (context) {
            m_pNext = context->m_pFreeThreads;
            context->m_pFreeThreads = this;
        }
        return false;
    }
    m_State = static_cast<Status>(state);
    m_fSleepTime = sleep;
    m_iDepth = static_cast<int>(depth);
    m_iResumeDepth = static_cast<int>(resume);
    // An owner whose load linked the thread keeps it; one that did not
    // link it yet does so now; a thread without owner goes to the context.
    if (!m_pOwnerBack) {
        if (owner)
            SetOwner(m_OwnerKey, owner, owner->GetThreadListHead());
        else if (context)
            context->StoreThread(nullptr, this);
    }
    // Resumed by the passes of its key, like a thread that just waited.
    if (context) {
        m_pNext = context->m_pWaitingThreads;
        context->m_pWaitingThreads = this;
    }
    return true;
}

} // namespace qlr
