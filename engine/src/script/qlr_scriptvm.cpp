// The interpreter: runs compiled code for one script thread. Script-to-script
// calls push a frame on the thread and the same loop goes on in the callee;
// only new threads, natives that call back, constructors and destructors
// start a nested run. The loop dispatches through a table of labels; the
// fixed-size instructions (opcodes 29 and up) resolve their operands first
// (a member reference becomes the value slot of the instance its holder
// holds) and then do their work.
#if defined(__GNUC__) && !defined(__clang__)
// Each instruction keeps its own dispatch jump, so that the processor
// predicts every jump from where it is made.
#pragma GCC optimize("no-crossjumping", "no-gcse")
#endif

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/qlr_strings.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcontext.h"

namespace qlr {

namespace {

constexpr uint kMaxArguments = 16;
constexpr CodeWord kOperandLimit = ScriptModule::OPERAND_LIMIT;

const char* const kStackOverflow = "Stack overflow";
const char* const kStackUnderflow = "Stack underflow";
const char* const kNoMethod = "Calling nonexistent function on class '%s'";
const char* const kMainThread = "Cannot stop main thread";
const char* const kNestedWait = "Cannot wait inside a nested call";
const char* const kBadDelete = "Suspicious instance size upon delete.\nProbably not valid pointer!";
const char* const kResizeInstanced = "Attempt to resize instanced array";
const char* const kResizeLocal = "Attempt to resize local array";
const char* const kIndexRange = "Index out of range (%d >= %d)";
const char* const kDivision = "Division by zero";
const char* const kException = "Unhandled exception";
const char* const kBudget = "Instruction budget exhausted";
const char* const kStringRefused = "Not enough memory for a string of %u bytes";
const char* const kStringTooLong = "String too long: %u + %u characters";

// Data-stack kind words of register saves, in the order the registers are
// saved: int, float, class, string, vector.
struct SaveKind {
    ScriptContext::RegisterKind reg;
    uint kind;
    uint shift;
};
constexpr SaveKind kSaveOrder[] = {
    {ScriptContext::REG_INT, VT_INT, SAVE_INT_SHIFT},
    {ScriptContext::REG_FLOAT, VT_FLOAT, SAVE_FLOAT_SHIFT},
    {ScriptContext::REG_CLASS, VT_CLASS, SAVE_CLASS_SHIFT},
    {ScriptContext::REG_STRING, VT_STRING, SAVE_STRING_SHIFT},
    {ScriptContext::REG_VECTOR, VT_VECTOR, SAVE_VECTOR_SHIFT},
};

// Ints live in the low half of a value word; setting one clears the rest so
// equal values keep equal words.
inline void PutInt(IVariable* v, int value)
{
    v->w = static_cast<uint32_t>(value);
}
// A float is stored as a float (so that the next read of it is forwarded
// from this store without a trip through an integer register), the upper
// half of the word cleared apart.
inline void PutFloat(IVariable* v, float value)
{
    if constexpr (sizeof(IVariable) > sizeof(float)) {
        const uint32_t zero = 0;
        std::memcpy(reinterpret_cast<char*>(v) + sizeof(float), &zero, sizeof zero);
    }
    v->f = value;
}
inline int WrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int WrapSub(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int WrapMul(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Whether branch opcode (bge to bne) jumps on the flags.
inline bool BranchTaken(uint opcode, uint flags)
{
    switch (opcode) {
    case OP_BGE:
        return !(flags & CMP_LESS);
    case OP_BGT:
        return flags == CMP_GREATER;
    case OP_BLE:
        return (flags & (CMP_LESS | CMP_EQUAL)) != 0;
    case OP_BLT:
        return flags == CMP_LESS;
    case OP_BEQ:
        return flags == CMP_EQUAL;
    default:
        return !(flags & CMP_EQUAL);
    }
}
inline uint FlagsOf(int value)
{
    return value == 0 ? CMP_EQUAL : value < 0 ? CMP_LESS : CMP_GREATER;
}
inline uint FlagsOf(float value)
{
    return value == 0.0f ? CMP_EQUAL : value < 0.0f ? CMP_LESS : CMP_GREATER;
}

// Whether a value of the kind is an address compared as a whole word by the
// integer compare (instances, class references, functions, handles).
inline bool IsAddressKind(uint kind)
{
    return kind == VT_CLASS || kind == VT_CLASSREF || kind == VT_FUNC || IsHandleKind(kind);
}

// Float to int, truncated; NaN and values outside the int range give INT_MIN.
inline int TruncateToInt(float f)
{
    if (!(f > -2147483904.0f && f < 2147483648.0f))
        return INT_MIN;
    return static_cast<int>(f);
}

// Division of magnitudes that keeps the last divisor's reciprocal: a loop
// that divides by the same value again and again multiplies instead
// (exact for all 32-bit dividends and divisors from 2 up).
struct DivisorCache {
    uint32_t divisor = 0;
    uint64_t magic = 0;
    bool ready = false;

    void Divide(uint32_t n, uint32_t d, uint32_t& q, uint32_t& r)
    {
        if (d == divisor) {
            if (!ready) {
                magic = ~uint64_t(0) / d + 1;
                ready = true;
            }
            q = static_cast<uint32_t>((static_cast<unsigned __int128>(magic) * n) >> 64);
            r = n - q * d;
            return;
        }
        divisor = d;
        ready = false;
        q = n / d;
        r = n % d;
    }
};

// Truncating signed division and remainder (divisor not 0 or -1).
inline void DivideSigned(DivisorCache& cache, int n, int d, int& quotient, int& remainder)
{
    const uint32_t an = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    const uint32_t ad = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
    uint32_t q, r;
    if (ad == 1) {
        q = an;
        r = 0;
    } else {
        cache.Divide(an, ad, q, r);
    }
    quotient = static_cast<int>((n < 0) != (d < 0) ? 0u - q : q);
    remainder = static_cast<int>(n < 0 ? 0u - r : r);
}

// The Variable an operand names (after it resolved).
inline Variable* OperandVariable(CodeWord word, const Array<MemberRef>& refs)
{
    return word >= kOperandLimit ? reinterpret_cast<Variable*>(word) : refs[static_cast<uint>(word)].member;
}

// Elements a Variable's value reaches: its ArraySize with inline storage,
// else the one word.
inline uint ElementCount(const Variable* v)
{
    return v->IsPtr() ? v->ArraySize() : 1u;
}

// Reads or writes one word-sized element: 4-byte elements for int, float
// and vector storage, pointer-sized ones for the rest; without inline
// storage the value word itself.
inline CodeWord ReadElement(const Variable* v, const IVariable* value, uint index)
{
    if (!v->IsPtr())
        return value->w;
    const char* base = static_cast<const char*>(value->p);
    if (ElementWidth(v->kind) == 4) {
        uint32_t word;
        std::memcpy(&word, base + 4 * static_cast<std::size_t>(index), sizeof word);
        return word;
    }
    CodeWord word;
    std::memcpy(&word, base + sizeof(CodeWord) * static_cast<std::size_t>(index), sizeof word);
    return word;
}
inline void WriteElement(const Variable* v, IVariable* value, uint index, CodeWord word)
{
    if (!v->IsPtr()) {
        value->w = word;
        return;
    }
    char* base = static_cast<char*>(value->p);
    if (ElementWidth(v->kind) == 4) {
        const auto narrow = static_cast<uint32_t>(word);
        std::memcpy(base + 4 * static_cast<std::size_t>(index), &narrow, sizeof narrow);
    } else {
        std::memcpy(base + sizeof(CodeWord) * static_cast<std::size_t>(index), &word, sizeof word);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Frames

VMStack* ScriptContext::PushCall(ScriptModule* module, ScriptThread* thread, Instance** holder, Class* cls,
                                 uint index)
{
    return PushCallLocal(module, thread, holder, cls, index);
}

VMStack* ScriptContext::PopCall(ScriptThread* thread)
{
    return PopCallLocal(thread);
}

inline VMStack* ScriptContext::PushFrame(ScriptThread* thread, Funct* function, Instance* instance)
{
    if (thread->m_iDepth >= ScriptThread::MAX_FRAMES - 1) [[unlikely]]
        return nullptr;
    VMStack& frame = thread->m_Frames[++thread->m_iDepth];
    frame.ip = function ? function->GetCode() : nullptr;
    frame.function = function;
    frame.instance = instance;
    frame.mask = 0;
    frame.dataPosition = static_cast<uint>(thread->m_iDataCount);
    frame.dataFloor = frame.dataPosition;
    return &frame;
}

inline VMStack* ScriptContext::PushCallLocal(ScriptModule* module, ScriptThread* thread, Instance** holder,
                                             Class* cls, uint index)
{
    if (!thread)
        return nullptr;
    Instance* instance = nullptr;
    Funct* function = nullptr;
    if (holder) {
        instance = *holder;
        if (!instance) {
            Error(RTE_NullPointerError);
            return nullptr;
        }
        if (!cls)
            cls = instance->GetClass();
        if (cls && index >= 1 && index <= cls->GetNumMethods())
            function = cls->GetMethod(index - 1);
        if (!function) {
            ErrorF(kNoMethod, cls && cls->GetName() ? cls->GetName() : "");
            return nullptr;
        }
    } else {
        function = module && index >= 1 ? module->GetFunction(index - 1) : nullptr;
        if (!function) {
            ErrorF("Calling nonexistent function %u of module '%s'", index,
                   module && module->GetName().cstr() ? module->GetName().cstr() : "");
            return nullptr;
        }
    }
    VMStack* frame = PushFrame(thread, function, instance);
    if (!frame) [[unlikely]]
        Error(kStackOverflow);
    return frame;
}

VMStack* ScriptContext::IPushCall(ScriptThread* thread, Instance* instance, Class* cls, uint index)
{
    if (!thread || !cls || index < 1 || index > cls->GetNumMethods())
        return nullptr;
    VMStack* frame = thread->PushStack(cls->GetMethod(index - 1), instance);
    if (!frame)
        Error(kStackOverflow);
    return frame;
}

inline VMStack* ScriptContext::PopCallLocal(ScriptThread* thread)
{
    VMStack* frame = &thread->m_Frames[thread->m_iDepth];
    if (frame->mask)
        RestoreRegisters(thread, frame->dataPosition, frame->mask);
    // Blocks the frame left behind (only a data stack loaded from a save
    // has them) give their texts back before the stack drops below them.
    if (static_cast<uint>(thread->m_iDataCount) > frame->dataFloor) [[unlikely]]
        thread->ReleaseData(frame->dataFloor);
    thread->m_iDataCount = static_cast<int>(frame->dataPosition);
    --thread->m_iDepth;
    if (thread->m_iDepth >= 1)
        SetThis(thread->m_Frames[thread->m_iDepth].instance);
    return &thread->m_Frames[thread->m_iDepth];
}

void ScriptContext::AbortRun(ScriptThread* thread, int stopDepth)
{
    while (thread->m_iDepth > stopDepth && thread->m_iDepth > 0)
        PopCallLocal(thread);
}

// ---------------------------------------------------------------------------
// Register saves and the data stack

char* ScriptContext::SaveText(const char* text)
{
    if (!IsAllocatedText(text))
        return const_cast<char*>(text ? text : m_pEmptyString);
    const uint length = qlr::strlen(text) + 1;
    char* copy = AllocString(length, text);
    return copy ? copy : m_pEmptyString;
}

bool ScriptContext::SaveRegisters(ScriptThread* thread, uint mask)
{
    if ((mask & ~0xFFFu) == 0) {
        // Only ints, floats and classes: kind word and value each.
        const uint ni = mask & 0xF, nf = (mask >> 4) & 0xF, nc = (mask >> 8) & 0xF;
        const uint words = 2 * (ni + nf + nc);
        if (static_cast<uint>(thread->m_iDataCount) + words > static_cast<uint>(ScriptThread::DATA_WORDS)) {
            Error(kStackOverflow);
            return false;
        }
        std::uintptr_t* data = thread->m_Data + thread->m_iDataCount;
        for (uint r = 0; r < ni; ++r, data += 2) {
            data[0] = VT_INT;
            data[1] = m_pRegisters[REG_INT][r].value.w;
        }
        for (uint r = 0; r < nf; ++r, data += 2) {
            data[0] = VT_FLOAT;
            data[1] = m_pRegisters[REG_FLOAT][r].value.w;
        }
        for (uint r = 0; r < nc; ++r, data += 2) {
            data[0] = VT_CLASS;
            data[1] = m_pRegisters[REG_CLASS][r].value.w;
        }
        thread->m_iDataCount += static_cast<int>(words);
        return true;
    }
    uint words = 0;
    for (const SaveKind& k : kSaveOrder)
        words += ((mask >> k.shift) & 0xF) * (k.kind == VT_VECTOR ? 4u : 2u);
    if (static_cast<uint>(thread->m_iDataCount) + words > static_cast<uint>(ScriptThread::DATA_WORDS)) {
        Error(kStackOverflow);
        return false;
    }
    std::uintptr_t* data = thread->m_Data + thread->m_iDataCount;
    for (const SaveKind& k : kSaveOrder) {
        const uint n = (mask >> k.shift) & 0xF;
        const Variable* registers = m_pRegisters[k.reg];
        for (uint r = 0; r < n; ++r) {
            *data++ = k.kind;
            const IVariable& value = registers[r].value;
            if (k.kind == VT_VECTOR) {
                const auto* f = static_cast<const uint32_t*>(value.p);
                *data++ = f[0];
                *data++ = f[1];
                *data++ = f[2];
            } else if (k.kind == VT_STRING) {
                *data++ = reinterpret_cast<std::uintptr_t>(SaveText(value.GetString()));
            } else {
                *data++ = value.w;
            }
        }
    }
    thread->m_iDataCount += static_cast<int>(words);
    return true;
}

void ScriptContext::RestoreRegisters(ScriptThread* thread, uint position, uint mask)
{
    const uint end = static_cast<uint>(thread->m_iDataCount);
    const std::uintptr_t* data = thread->m_Data;
    if ((mask & ~0xFFFu) == 0) {
        const uint ni = mask & 0xF, nf = (mask >> 4) & 0xF, nc = (mask >> 8) & 0xF;
        if (position + 2 * (ni + nf + nc) <= end) {
            const std::uintptr_t* at = data + position;
            for (uint r = 0; r < ni; ++r, at += 2)
                m_pRegisters[REG_INT][r].value.w = at[1];
            for (uint r = 0; r < nf; ++r, at += 2)
                m_pRegisters[REG_FLOAT][r].value.w = at[1];
            for (uint r = 0; r < nc; ++r, at += 2)
                m_pRegisters[REG_CLASS][r].value.w = at[1];
            return;
        }
    }
    uint at = position;
    for (const SaveKind& k : kSaveOrder) {
        const uint n = (mask >> k.shift) & 0xF;
        Variable* registers = m_pRegisters[k.reg];
        for (uint r = 0; r < n; ++r) {
            const uint size = k.kind == VT_VECTOR ? 4u : 2u;
            if (at + size > end || data[at] != k.kind)
                return; // the saves were cut off: nothing more to restore
            IVariable& value = registers[r].value;
            if (k.kind == VT_VECTOR) {
                auto* f = static_cast<uint32_t*>(value.p);
                f[0] = static_cast<uint32_t>(data[at + 1]);
                f[1] = static_cast<uint32_t>(data[at + 2]);
                f[2] = static_cast<uint32_t>(data[at + 3]);
            } else if (k.kind == VT_STRING) {
                char* saved = reinterpret_cast<char*>(data[at + 1]);
                char* current = static_cast<char*>(value.p);
                if (!IsAllocatedText(saved)) {
                    FreeString(current);
                    value.SetPtr(saved);
                } else {
                    const uint length = qlr::strlen(saved) + 1;
                    if (IsAllocatedText(current) && MemSize(current) >= length) {
                        std::memcpy(current, saved, length);
                        FreeString(saved);
                    } else {
                        // The saved copy becomes the register's own buffer.
                        FreeString(current);
                        value.SetPtr(saved);
                    }
                }
            } else {
                value.w = data[at + 1];
            }
            at += size;
        }
    }
}

bool ScriptContext::PushBlock(ScriptThread* thread, uint opcode, const Variable* variable, uint count)
{
    const bool strings = opcode == OP_PUSHS;
    const bool vectors = opcode == OP_PUSHV;
    const uint kind = strings ? uint(VT_STRING) : vectors ? uint(VT_VECTOR) : uint(variable->kind);
    const uint reach = vectors ? (variable->value.p ? variable->ArraySize() / 3 : 0) : ElementCount(variable);
    if (count > reach || (variable->IsPtr() && !variable->value.p && count)) {
        ErrorF(kIndexRange, static_cast<int>(count), static_cast<int>(reach));
        return false;
    }
    const uint words = 1 + (vectors ? 3 * count : count);
    if (static_cast<uint>(thread->m_iDataCount) + words > static_cast<uint>(ScriptThread::DATA_WORDS)) {
        Error(kStackOverflow);
        return false;
    }
    std::uintptr_t* data = thread->m_Data + thread->m_iDataCount;
    *data++ = (static_cast<std::uintptr_t>(kind) << 16) | count;
    if (vectors) {
        const auto* f = static_cast<const uint32_t*>(variable->value.p);
        for (uint i = 0; i < 3 * count; ++i)
            *data++ = f[i];
    } else if (strings) {
        for (uint i = 0; i < count; ++i)
            *data++ = reinterpret_cast<std::uintptr_t>(
                SaveText(reinterpret_cast<const char*>(ReadElement(variable, &variable->value, i))));
    } else {
        for (uint i = 0; i < count; ++i)
            *data++ = ReadElement(variable, &variable->value, i);
    }
    thread->m_iDataCount += static_cast<int>(words);
    return true;
}

bool ScriptContext::PopBlock(ScriptThread* thread, uint opcode, const Variable* variable, uint count)
{
    const bool strings = opcode == OP_POPS;
    const bool vectors = opcode == OP_POPV;
    const uint reach = vectors ? (variable->value.p ? variable->ArraySize() / 3 : 0) : ElementCount(variable);
    if (count > reach || (variable->IsPtr() && !variable->value.p && count)) {
        ErrorF(kIndexRange, static_cast<int>(count), static_cast<int>(reach));
        return false;
    }
    const uint words = 1 + (vectors ? 3 * count : count);
    const uint kind = strings ? uint(VT_STRING) : vectors ? uint(VT_VECTOR) : uint(variable->kind);
    // The block must be the one a push of the same Variable left, within the
    // frame: a data stack loaded from a save may hold something else there.
    if (static_cast<uint>(thread->m_iDataCount) < thread->m_Frames[thread->m_iDepth].dataFloor + words ||
        thread->m_Data[static_cast<uint>(thread->m_iDataCount) - words] !=
            ((static_cast<std::uintptr_t>(kind) << 16) | count)) {
        Error(kStackUnderflow);
        return false;
    }
    thread->m_iDataCount -= static_cast<int>(words);
    const std::uintptr_t* data = thread->m_Data + thread->m_iDataCount + 1;
    auto* value = const_cast<IVariable*>(&variable->value);
    if (vectors) {
        auto* f = static_cast<uint32_t*>(variable->value.p);
        for (uint i = 0; i < 3 * count; ++i)
            f[i] = static_cast<uint32_t>(data[i]);
    } else if (strings) {
        for (uint i = count; i-- > 0;) {
            FreeString(reinterpret_cast<const char*>(ReadElement(variable, value, i)));
            WriteElement(variable, value, i, data[i]);
        }
    } else {
        for (uint i = count; i-- > 0;)
            WriteElement(variable, value, i, data[i]);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Natives

bool ScriptContext::InvokeNative(Funct* function, Instance* self, IVariable** args, Variable* result)
{
    if (!function || !function->GetNative().IsBound()) {
        ErrorF("Function '%s' is not linked", function && function->GetName() ? function->GetName() : "");
        return false;
    }
    void* previous = m_pThis->value.p;
    bool thrown = false;
    try {
        function->CallNative(self, args, result);
    } catch (...) {
        thrown = true;
    }
    m_pThis->value.SetPtr(previous);
    if (thrown)
        Error(kException);
    return !thrown;
}

bool ScriptContext::RunNativeFrame(ScriptThread* thread, VMStack* frame)
{
    Funct* function = frame->function;
    if (!function || function->IsFlagSet(FF_BODY) || !function->GetNative().IsBound()) {
        ErrorF("Function '%s' has no code", function && function->GetName() ? function->GetName() : "");
        return false;
    }
    IVariable* args[kMaxArguments] = {};
    const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
    for (uint i = 0; i < n; ++i)
        args[i] = &function->GetVariable(i)->value;
    // The arguments are the native's own parameters: GetParmDef answers
    // them, not the operands of a call instruction further out.
    const CodeWord* parms = m_pParms;
    const uint numParms = m_iNumParms;
    m_pParms = nullptr;
    m_iNumParms = 0;
    const bool ok = InvokeNative(function, frame->instance, args, function->GetReturnVariable());
    m_pParms = parms;
    m_iNumParms = numParms;
    if (!ok)
        return false;
    PopCallLocal(thread);
    return true;
}

const Variable* ScriptContext::GetParmDef(uint index) const
{
    if (!m_pParms) {
        // A native run as a frame of its own takes its parameters as they
        // stand.
        const ScriptThread* thread = m_pCurrentThread;
        const Funct* function =
            thread && thread->m_iDepth >= 1 ? thread->m_Frames[thread->m_iDepth].function : nullptr;
        if (!function || function->IsFlagSet(FF_BODY) || index >= function->GetNumParameters())
            return nullptr;
        return function->GetVariable(index);
    }
    // The operand words end with the native's parameters.
    if (index >= m_iNumParms)
        return nullptr;
    const CodeWord word = m_pParms[index];
    if (word >= kOperandLimit)
        return reinterpret_cast<const Variable*>(word);
    const ScriptThread* thread = m_pCurrentThread;
    if (!thread || thread->m_iDepth < 1)
        return nullptr;
    int depth = thread->m_iDepth;
    const Funct* function = thread->m_Frames[depth].function;
    // A native entered with a frame of its own: the caller's module.
    if (function && !function->IsFlagSet(FF_BODY) && depth > 1)
        function = thread->m_Frames[--depth].function;
    ScriptModule* module = function ? function->GetModule() : nullptr;
    if (!module || word >= module->m_MemberRefs.Count())
        return nullptr;
    const MemberRef& entry = module->m_MemberRefs[static_cast<uint>(word)];
    const auto* instance = static_cast<const Instance*>(entry.holder ? entry.holder->p : nullptr);
    const Class* cls = instance ? instance->GetClass() : nullptr;
    const int member = entry.member ? entry.member->memberIndex : -1;
    if (cls && member >= 0 && static_cast<uint>(member) < cls->GetNumVariables())
        return cls->GetVariable(static_cast<uint>(member));
    return entry.member;
}

void ScriptContext::ErrorF(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error(text);
}

// ---------------------------------------------------------------------------
// Slow paths of single instructions

namespace {

// The declaration and value of an argument operand: the Variable itself, or
// for a member reference a copy of the member holding the slot's value.
// False (error reported) for a member reference that does not resolve.
bool ArgumentVariable(ScriptModule* module, CodeWord word, Variable& scratch, Variable*& out)
{
    if (word >= kOperandLimit) {
        out = reinterpret_cast<Variable*>(word);
        return true;
    }
    Variable* member;
    Instance** holder;
    IVariable* slot = module->_GetVariable3(reinterpret_cast<const void*>(word), member, holder);
    if (!slot)
        return false;
    scratch = *member;
    scratch.value = *slot;
    out = &scratch;
    return true;
}

} // namespace

bool ScriptContext::CopyArguments(ScriptModule* module, Funct* function, const CodeWord* words, bool resolve)
{
    const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
    for (uint i = 0; i < n; ++i) {
        Variable scratch;
        Variable* argument;
        if (resolve) {
            if (!ArgumentVariable(module, words[i], scratch, argument))
                return false;
        } else {
            argument = reinterpret_cast<Variable*>(words[i]);
        }
        Variable* parameter = function->GetVariable(i);
        if (argument && parameter && argument != parameter)
            Copy(argument, parameter);
    }
    return true;
}

bool ScriptContext::ResolveArguments(ScriptModule* module, const CodeWord* words, uint count, IVariable** args)
{
    for (uint i = 0; i < count; ++i) {
        args[i] = module->_GetVariable(reinterpret_cast<const void*>(words[i]));
        if (!args[i])
            return false;
    }
    return true;
}

bool ScriptContext::CopyElement(const Variable* from, const IVariable* fromValue, uint fromIndex, const Variable* to,
                                IVariable* toValue, uint toIndex, const Variable* shape)
{
    // shape decides: a string, a word, or a block of several words.
    if (shape->kind == VT_STRING) {
        const char* text = reinterpret_cast<const char*>(ReadElement(from, fromValue, fromIndex));
        char** slot = to->IsPtr() ? reinterpret_cast<char**>(static_cast<char*>(toValue->p) +
                                                             sizeof(char*) * static_cast<std::size_t>(toIndex))
                                  : reinterpret_cast<char**>(&toValue->p);
        // A text that cannot be copied ends the run; the element keeps its
        // old text.
        const uint errors = m_iErrors;
        if (!CopyString(text, slot, false))
            StringRefused(text ? qlr::strlen(text) + 1 : 1, errors);
        return true;
    }
    if (shape->ArraySize() <= 1) {
        WriteElement(to, toValue, toIndex, ReadElement(from, fromValue, fromIndex));
        return true;
    }
    return false; // a block: the caller copies it
}

bool ScriptContext::CopyFromArray(ScriptModule* module, const CodeWord* ip, IVariable* a, IVariable* b, uint index,
                                  bool toArray)
{
    const Array<MemberRef>& refs = module->m_MemberRefs;
    Variable* va = OperandVariable(ip[1], refs);
    Variable* vb = OperandVariable(ip[2], refs);
    // The array and the single value; the value's Variable gives the shape.
    Variable* array = toArray ? vb : va;
    IVariable* arrayValue = toArray ? b : a;
    Variable* single = toArray ? va : vb;
    IVariable* singleValue = toArray ? a : b;
    const uint total = ElementCount(array);
    uint elements = total;
    uint block = 0; // bytes of a multi-word element
    if (single->kind != VT_STRING && single->ArraySize() > 1) {
        const VarType* type = single->GetType();
        const uint typeSize = type ? type->GetSize() : ElementWidth(single->kind);
        block = single->ArraySize() * typeSize;
        const uint arrayBytes = total * ElementWidth(array->kind);
        elements = block ? arrayBytes / block : 0;
    }
    if (index >= elements || (array->IsPtr() && !arrayValue->p)) {
        ErrorF(kIndexRange, static_cast<int>(index), static_cast<int>(elements));
        return false;
    }
    if (!block) {
        if (toArray)
            CopyElement(single, singleValue, 0, array, arrayValue, index, single);
        else
            CopyElement(array, arrayValue, index, single, singleValue, 0, single);
        return true;
    }
    if (!singleValue->p)
        return true;
    char* element = static_cast<char*>(arrayValue->p) + static_cast<std::size_t>(index) * block;
    if (toArray)
        std::memmove(element, singleValue->p, block);
    else
        std::memmove(singleValue->p, element, block);
    return true;
}

void ScriptContext::StringRefused(uint bytes, uint errorsBefore)
{
    // A context whose memory reports refusals itself has said it.
    if (m_iErrors == errorsBefore)
        ErrorF(kStringRefused, bytes);
}

bool ScriptContext::Concatenate(IVariable* a, IVariable* b, IVariable* c)
{
    const char* first = a->GetString() ? a->GetString() : m_pEmptyString;
    const char* second = b->GetString() ? b->GetString() : m_pEmptyString;
    const uint la = qlr::strlen(first);
    const uint lb = qlr::strlen(second);
    // Summed in 64 bits: a joined text longer than a string may be is an
    // error, never a length that wraps.
    const uint64_t total = uint64_t(la) + lb + 1;
    if (total > m_iStringLimit) {
        ErrorF(kStringTooLong, la, lb);
        return false;
    }
    const uint length = static_cast<uint>(total);
    char* current = static_cast<char*>(c->p);
    const bool fresh = c == a || c == b || !IsAllocatedText(current) || MemSize(current) < length;
    const uint errors = m_iErrors;
    char* target = fresh ? AllocString(length, nullptr) : current;
    if (!target) {
        // C keeps its text; the run ends.
        StringRefused(length, errors);
        return false;
    }
    // A text that overlaps the target (C's own buffer) moves first.
    std::memmove(target + la, second, lb);
    std::memmove(target, first, la);
    target[la + lb] = 0;
    if (fresh) {
        FreeString(current);
        c->SetPtr(target);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Breaks

namespace {

// The operand an instruction writes, or 0 for one that writes none.
CodeWord DestinationOperand(const CodeWord* ip)
{
    const uint op = static_cast<uint>(*ip & 0xFF);
    switch (op) {
    case OP_INC:
    case OP_DEC:
    case OP_POP:
    case OP_POPC:
    case OP_POPS:
    case OP_POPV:
        return ip[1];
    case OP_IMOVE:
    case OP_NEW:
        return ip[2];
    case OP_CMPI:
    case OP_CMPF:
    case OP_CMPV:
    case OP_CMPS:
    case OP_NONE3:
    case OP_NONE4:
        return 0;
    case OP_FFV:
    case OP_FTV:
    case OP_CFV:
    case OP_CTV:
        return ip[2];
    default:
        if (op > OP_NONE3 && op < OP_NONE4)
            return ip[2];
        if (op > OP_NONE4 && op < OP_COUNT)
            return ip[3];
        return 0;
    }
}

} // namespace

void ScriptContext::DebugCheck(ScriptThread* thread, const CodeWord* ip)
{
    const VMStack* top = &thread->m_Frames[thread->m_iDepth];
    const Funct* function = top->function;
    ScriptModule* module = function ? function->GetModule() : nullptr;
    auto* stat = reinterpret_cast<Stat*>(const_cast<CodeWord*>(ip));
    const bool stepping = m_DebugMode != DM_NONE && thread == m_pDebugThread;
    if (stepping && module) {
        if (const CodeWord operand = DestinationOperand(ip))
            ChangeVar(thread, module, reinterpret_cast<const void*>(operand));
    }
    bool stop = false;
    if (stat->Opcode() == OP_LINE && (stat->UImm() & (LINE_BREAKPOINT | LINE_ONE_SHOT))) {
        // A one-shot breakpoint is spent when it is reached.
        stat->header &= ~(static_cast<CodeWord>(LINE_ONE_SHOT) << 16);
        stop = true;
    }
    if (!stop && m_Breakpoints.Count()) {
        const uint flags = GetBreakpoint(stat);
        if (flags) {
            stop = true;
            if (flags & BP_ONE_SHOT)
                RemoveBreakpoint(stat);
        }
    }
    if (!stop && stepping && module && module->GetDebugInfo() && module->GetStaticBuffer()) {
        // Steps stop where a source line begins.
        const auto at = reinterpret_cast<std::uintptr_t>(ip);
        const auto base = reinterpret_cast<std::uintptr_t>(module->GetStaticBuffer()->GetData());
        if (at >= base && module->GetDebugInfo()->GetExactLineByOffset(static_cast<uint>(at - base)) >= 0)
            stop = m_DebugMode == DM_STEP || thread->m_iDepth <= m_iDebugStackPos;
    }
    if (stop)
        StartDebugger(function, nullptr, 0);
}

// ---------------------------------------------------------------------------
// Run

void ScriptContext::Run(ScriptThread* thread, VMStack* frame, int stopDepth)
{
    if (!thread || !frame)
        return;

#define QLR_R1(x) x
#define QLR_R2(x) x, x
#define QLR_R4(x) QLR_R2(x), QLR_R2(x)
#define QLR_R8(x) QLR_R4(x), QLR_R4(x)
#define QLR_R16(x) QLR_R8(x), QLR_R8(x)
#define QLR_R32(x) QLR_R16(x), QLR_R16(x)
#define QLR_R64(x) QLR_R32(x), QLR_R32(x)
#define QLR_R128(x) QLR_R64(x), QLR_R64(x)
    static const void* const kTable[256] = {
        &&L_NOP,
        &&L_WAIT,
        &&L_JUMP,
        &&L_TCALL,
        &&L_NCALL,
        &&L_NCALLI,
        &&L_CALL,
        &&L_ICALL,
        &&L_RTS,
        &&L_BGE,
        &&L_BGT,
        &&L_BLE,
        &&L_BLT,
        &&L_BEQ,
        &&L_BNE,
        &&L_NEW,
        &&L_DELETE,
        &&L_NOP,
        &&L_IMOVE,
        &&L_INC,
        &&L_DEC,
        &&L_PUSH,
        &&L_PUSH,
        &&L_PUSH,
        &&L_PUSH,
        &&L_POP,
        &&L_POP,
        &&L_POP,
        &&L_POP,
        &&L_NONE3,
        &&L_MOVE,
        &&L_MOVEI,
        &&L_MOVES,
        &&L_MOVEV,
        &&L_MOVEA,
        &&L_MOVEFR,
        &&L_MOVETR,
        &&L_CITF,
        &&L_CFTI,
        &&L_IFV,
        &&L_ITV,
        &&L_CMPI,
        &&L_CMPF,
        &&L_CMPV,
        &&L_CMPS,
        &&L_SIZEOF,
        &&L_NONE4,
        &&L_CLAMPF,
        &&L_CLAMPI,
        &&L_FFV,
        &&L_FTV,
        &&L_CFV,
        &&L_CTV,
        &&L_MODI,
        &&L_ADDI,
        &&L_ADDF,
        &&L_ADDV,
        &&L_ADDS,
        &&L_ANDI,
        &&L_ORI,
        &&L_EORI,
        &&L_LSLI,
        &&L_ASRI,
        &&L_SUBI,
        &&L_SUBF,
        &&L_SUBV,
        &&L_MULI,
        &&L_MULF,
        &&L_CROSSV,
        &&L_SCALEV,
        &&L_DOTV,
        &&L_DIVI,
        &&L_DIVF,
        // 73 to 255: skipped as four-word instructions.
        QLR_R128(&&L_NONE4),
        QLR_R32(&&L_NONE4),
        QLR_R16(&&L_NONE4),
        QLR_R4(&&L_NONE4),
        QLR_R2(&&L_NONE4),
        QLR_R1(&&L_NONE4),
    };
    // With an instruction budget every dispatch goes through the count
    // first.
    static const void* const kCounting[256] = {
        QLR_R128(&&L_COUNT),
        QLR_R128(&&L_COUNT),
    };
    // A connected debugger link takes the same road: every instruction is
    // looked at for breakpoints and steps before it runs.
    const void* const* const table = m_bBudget || IsDebuggerConnected() ? kCounting : kTable;
#undef QLR_R1
#undef QLR_R2
#undef QLR_R4
#undef QLR_R8
#undef QLR_R16
#undef QLR_R32
#undef QLR_R64
#undef QLR_R128

    const CodeWord* ip = nullptr;
    VMStack* top = nullptr;
    ScriptModule* module = nullptr;
    const Array<MemberRef>* refs = nullptr;
    uint flags = CMP_GREATER;
    DivisorCache divisors;
    const uint errors = m_iErrors;
    ++thread->m_iRuns;

// Dispatch on the instruction at ip.
#define DISPATCH() goto* table[static_cast<uint>(*ip) & 0xFF]
#define STEP(words)                                                                                                 \
    do {                                                                                                            \
        ip += (words);                                                                                              \
        DISPATCH();                                                                                                 \
    } while (0)
// Opcodes 0 to 28 carry their length in bytes.
#define LENGTH() ((static_cast<uint>(*ip) >> 8 & 0xFF) / CODE_WORD)
#define IMM() (static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>(*ip >> 16))))
#define UIMM() (static_cast<uint>(*ip >> 16) & 0xFFFF)
#define SAVE_IP() (top->ip = reinterpret_cast<const Stat*>(ip))
#define FAIL(...)                                                                                                   \
    do {                                                                                                            \
        SAVE_IP();                                                                                                  \
        ErrorF(__VA_ARGS__);                                                                                        \
        goto fault;                                                                                                 \
    } while (0)
// An operand's value slot: a Variable address, or a member reference into
// the running function's module.
#define RESOLVE(x, i)                                                                                               \
    IVariable* x;                                                                                                   \
    do {                                                                                                            \
        const CodeWord w_ = ip[i];                                                                                  \
        if (w_ >= kOperandLimit) [[likely]] {                                                                       \
            x = reinterpret_cast<IVariable*>(w_);                                                                   \
        } else {                                                                                                    \
            SAVE_IP();                                                                                              \
            x = module->__GetVariable(static_cast<uint>(w_));                                                       \
            if (!x)                                                                                                 \
                goto fault;                                                                                         \
        }                                                                                                           \
    } while (0)
#define OPERANDS2()                                                                                                 \
    RESOLVE(a, 1);                                                                                                  \
    RESOLVE(b, 2)
#define OPERANDS3()                                                                                                 \
    RESOLVE(a, 1);                                                                                                  \
    RESOLVE(b, 2);                                                                                                  \
    RESOLVE(c, 3)
#define VAR(i) OperandVariable(ip[i], *refs)
#define ERRORS_CHANGED() (m_iErrors != errors)
// After a compare: a branch that follows is taken here, without a dispatch
// of its own (its effect is the same).
#define STEP_COMPARE(words)                                                                                         \
    do {                                                                                                            \
        ip += (words);                                                                                              \
        const uint next_ = static_cast<uint>(*ip) & 0xFF;                                                           \
        if (next_ >= OP_BGE && next_ <= OP_BNE) {                                                                   \
            if (BranchTaken(next_, flags))                                                                          \
                ip += IMM();                                                                                        \
            else                                                                                                    \
                ip += LENGTH();                                                                                     \
        }                                                                                                           \
        DISPATCH();                                                                                                 \
    } while (0)
#define CALL_REF(out)                                                                                               \
    const CallRef* out;                                                                                             \
    do {                                                                                                            \
        const uint index_ = UIMM() & CALL_REF_MASK;                                                                 \
        if (index_ >= module->m_CallRefs.Count())                                                                   \
            FAIL("Bad call reference %u", index_);                                                                  \
        out = &module->m_CallRefs[index_];                                                                          \
    } while (0)
#define HOLDER(ref) ((ref)->instance ? reinterpret_cast<Instance**>(&(ref)->instance->value.p) : nullptr)

    if (frame->instance)
        SetThis(frame->instance);
    if (thread->m_iDepth <= stopDepth)
        goto done;

enter:
    // The frame on top starts or goes on.
    top = &thread->m_Frames[thread->m_iDepth];
    ip = reinterpret_cast<const CodeWord*>(top->ip);
    if (!ip) [[unlikely]] {
        if (!RunNativeFrame(thread, top))
            goto fault;
        if (thread->m_iDepth <= stopDepth)
            goto done;
        goto returned;
    }
    module = top->function ? top->function->GetModule() : nullptr;
    if (!module) [[unlikely]]
        FAIL("Function '%s' has no module",
             top->function && top->function->GetName() ? top->function->GetName() : "");
    refs = &module->m_MemberRefs;
    DISPATCH();

returned:
    // Back in the caller: past its call instruction.
    top = &thread->m_Frames[thread->m_iDepth];
    ip = reinterpret_cast<const CodeWord*>(top->ip);
    if (!ip || !top->function || !top->function->GetModule()) [[unlikely]]
        goto enter; // a frame that has not run yet (a native pushed below)
    module = top->function->GetModule();
    refs = &module->m_MemberRefs;
    STEP(LENGTH());

L_COUNT:
    if (m_bBudget) {
        if (m_iBudgetLeft == 0)
            FAIL("%s", kBudget);
        --m_iBudgetLeft;
    }
    if (m_pDebugger && m_pDebugger->IsConnected()) {
        SAVE_IP();
        DebugCheck(thread, ip);
    }
    goto* kTable[static_cast<uint>(*ip) & 0xFF];

    // --- opcodes 0 to 28

L_NOP:
    STEP(LENGTH());

L_WAIT : {
    SAVE_IP();
    if (thread->m_State == ScriptThread::ST_MAIN)
        FAIL("%s", kMainThread);
    if (thread->m_iRuns > 1)
        FAIL("%s", kNestedWait);
    float sleep = 0.0f;
    const bool timed = ip[1] != 0;
    if (timed) {
        RESOLVE(t, 1);
        sleep = t->f;
    }
    if (thread->m_State == ScriptThread::ST_FINISHED) {
        // Killed while it ran: it ends here.
        AbortRun(thread, stopDepth);
        goto done;
    }
    if (timed) {
        thread->m_State = ScriptThread::ST_SLEEPING;
        thread->m_fSleepTime = sleep;
    } else {
        thread->m_State = ScriptThread::ST_WAITING;
    }
    thread->m_pNext = m_pWaitingThreads;
    m_pWaitingThreads = thread;
    ip += LENGTH();
    SAVE_IP();
    thread->m_iResumeDepth = stopDepth;
    goto done;
}

L_JUMP:
    STEP(IMM());

L_BGE:
    STEP(!(flags & CMP_LESS) ? IMM() : static_cast<int>(LENGTH()));
L_BGT:
    STEP(flags == CMP_GREATER ? IMM() : static_cast<int>(LENGTH()));
L_BLE:
    STEP((flags & (CMP_LESS | CMP_EQUAL)) ? IMM() : static_cast<int>(LENGTH()));
L_BLT:
    STEP(flags == CMP_LESS ? IMM() : static_cast<int>(LENGTH()));
L_BEQ:
    STEP(flags == CMP_EQUAL ? IMM() : static_cast<int>(LENGTH()));
L_BNE:
    STEP(!(flags & CMP_EQUAL) ? IMM() : static_cast<int>(LENGTH()));

L_TCALL : {
    SAVE_IP();
    CALL_REF(ref);
    void* self = m_pThis->value.p;
    ScriptThread* fresh = CreateThread(true);
    if (!fresh)
        FAIL("%s", "Cannot create script thread");
    VMStack* callee = PushCallLocal(ref->module, fresh, HOLDER(ref), nullptr, ref->index);
    if (callee) {
        Instance* owner = callee->instance;
        if (CopyArguments(module, callee->function, ip + 2, true))
            Run(fresh, callee, 0);
        else
            AbortRun(fresh, 0);
        if (!QuitThread())
            StoreThread(owner, fresh);
    } else {
        QuitThread();
    }
    m_pThis->value.SetPtr(self);
    if (ERRORS_CHANGED())
        goto fault;
    STEP(LENGTH());
}

L_NCALL:
L_NCALLI : {
    SAVE_IP();
    CALL_REF(ref);
    Funct* function = nullptr;
    Instance* self = nullptr;
    if ((*ip & 0xFF) == OP_NCALL) {
        function = ref->module ? ref->module->GetFunction(ref->index - 1u) : nullptr;
        if (!function)
            FAIL("Calling nonexistent function %u of module '%s'", static_cast<uint>(ref->index),
                 ref->module && ref->module->GetName().cstr() ? ref->module->GetName().cstr() : "");
    } else {
        Instance** holder = HOLDER(ref);
        self = holder ? *holder : nullptr;
        if (!self)
            FAIL("%s", RTE_NullPointerError);
        Class* cls = self->GetClass();
        if (cls && ref->index >= 1 && ref->index <= cls->GetNumMethods())
            function = cls->GetMethod(ref->index - 1u);
        if (!function)
            FAIL(kNoMethod, cls && cls->GetName() ? cls->GetName() : "");
    }
    IVariable* args[kMaxArguments];
    const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
    for (uint i = 0; i < n; ++i)
        args[i] = reinterpret_cast<IVariable*>(ip[1 + i]);
    const CodeWord* parms = m_pParms;
    const uint numParms = m_iNumParms;
    m_pParms = ip + 1;
    m_iNumParms = n;
    const bool ok = InvokeNative(function, self, args, function->GetReturnVariable());
    m_pParms = parms;
    m_iNumParms = numParms;
    if (!ok || ERRORS_CHANGED())
        goto fault;
    STEP(LENGTH());
}

L_CALL : {
    SAVE_IP();
    const uint imm = UIMM();
    CALL_REF(ref);
    VMStack* callee = PushCallLocal(ref->module, thread, HOLDER(ref), nullptr, ref->index);
    if (!callee)
        goto fault;
    const CodeWord mask = ip[1];
    callee->mask = static_cast<uint>(mask);
    if (mask && !SaveRegisters(thread, static_cast<uint>(mask)))
        goto fault;
    callee->dataFloor = static_cast<uint>(thread->m_iDataCount);
    if (imm & CALL_COPY) {
        Funct* function = callee->function;
        if (imm & CALL_RESOLVE) {
            if (!CopyArguments(module, function, ip + 2, true))
                goto fault;
        } else {
            const uint n =
                function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
            for (uint i = 0; i < n; ++i) {
                auto* argument = reinterpret_cast<Variable*>(ip[2 + i]);
                Variable* parameter = function->GetVariable(i);
                if (argument == parameter)
                    continue;
                // Plain words go straight across.
                if (!parameter->IsPtr() && parameter->kind != VT_STRING && parameter->kind != VT_VECTOR)
                    parameter->value = argument->value;
                else
                    Copy(argument, parameter);
            }
        }
        if (ERRORS_CHANGED())
            goto fault;
    }
    if (callee->instance)
        SetThis(callee->instance);
    goto enter;
}

L_ICALL : {
    SAVE_IP();
    const uint imm = UIMM();
    CALL_REF(ref);
    void* self = m_pThis->value.p;
    IVariable* args[kMaxArguments];
    if (imm & CALL_DIRECT) {
        Funct* function = ref->module ? ref->module->GetFunction(ref->index - 1u) : nullptr;
        if (!function)
            FAIL("Calling nonexistent function %u of module '%s'", static_cast<uint>(ref->index),
                 ref->module && ref->module->GetName().cstr() ? ref->module->GetName().cstr() : "");
        const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
        if (imm & CALL_RESOLVE) {
            if (!ResolveArguments(module, ip + 1, n, args))
                goto fault;
        } else {
            for (uint i = 0; i < n; ++i)
                args[i] = reinterpret_cast<IVariable*>(ip[1 + i]);
        }
        const CodeWord* parms = m_pParms;
        const uint numParms = m_iNumParms;
        m_pParms = ip + 1;
        m_iNumParms = n;
        const bool ok = InvokeNative(function, nullptr, args, function->GetReturnVariable());
        m_pParms = parms;
        m_iNumParms = numParms;
        if (!ok || ERRORS_CHANGED())
            goto fault;
        STEP(LENGTH());
    }
    VMStack* callee = PushCallLocal(ref->module, thread, HOLDER(ref), nullptr, ref->index);
    if (!callee)
        goto fault;
    Funct* function = callee->function;
    const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
    if (imm & CALL_RESOLVE) {
        if (!ResolveArguments(module, ip + 1, n, args))
            goto fault;
    } else {
        for (uint i = 0; i < n; ++i)
            args[i] = reinterpret_cast<IVariable*>(ip[1 + i]);
    }
    const CodeWord* parms = m_pParms;
    const uint numParms = m_iNumParms;
    m_pParms = ip + 1;
    m_iNumParms = n;
    const bool ok = InvokeNative(function, callee->instance, args, function->GetReturnVariable());
    m_pParms = parms;
    m_iNumParms = numParms;
    if (!ok || ERRORS_CHANGED())
        goto fault;
    PopCallLocal(thread);
    m_pThis->value.SetPtr(self);
    STEP(LENGTH());
}

L_RTS:
    PopCallLocal(thread);
    if (thread->m_iDepth <= stopDepth)
        goto done;
    goto returned;

L_NEW : {
    SAVE_IP();
    auto* owner = reinterpret_cast<ScriptModule*>(ip[1]);
    VarType* type = owner ? owner->GetVarType(UIMM()) : nullptr;
    if (!type || type->GetVType() != VT_CLASS)
        FAIL("%s", RTE_NewClass);
    {
        RESOLVE(check, 2);
        (void)check;
    }
    Instance* instance = module->New(static_cast<Class*>(type), reinterpret_cast<const void* const*>(ip + 3));
    // The constructors may have changed what a member reference reaches.
    // An instance whose constructor failed is stored all the same, so that
    // it can be deleted.
    RESOLVE(destination, 2);
    destination->SetPtr(instance);
    if (ERRORS_CHANGED())
        goto fault;
    STEP(LENGTH());
}

L_DELETE : {
    SAVE_IP();
    RESOLVE(slot, 1);
    auto* instance = static_cast<Instance*>(slot->p);
    if (!instance)
        FAIL("%s", RTE_NullPointerError);
    const Class* cls = instance->GetClass();
    const uint size = cls ? cls->GetNativeSize() : 0;
    if (size < 16 || size > 0x20000)
        FAIL("%s", kBadDelete);
    const auto address = reinterpret_cast<std::uintptr_t>(instance);
    const auto at = reinterpret_cast<std::uintptr_t>(slot);
    // A slot inside the instance itself is cleared before its memory goes.
    const bool inside = at >= address && at < address + cls->GetSizeof();
    if (inside)
        slot->w = 0;
    // The frames on top that run on the instance are left once it is gone
    // (deleting clears every frame's reference to it).
    int leave = 0;
    while (leave < thread->m_iDepth &&
           reinterpret_cast<std::uintptr_t>(thread->m_Frames[thread->m_iDepth - leave].instance) == address)
        ++leave;
    instance->Delete();
    if (!inside)
        slot->w = 0;
    if (ERRORS_CHANGED())
        goto fault;
    for (int i = 0; i < leave; ++i) {
        PopCallLocal(thread);
        if (thread->m_iDepth <= stopDepth)
            goto done;
    }
    if (leave)
        goto returned;
    STEP(LENGTH());
}

L_IMOVE : {
    RESOLVE(destination, 2);
    destination->w = ip[1];
    STEP(LENGTH());
}

L_INC : {
    RESOLVE(v, 1);
    PutInt(v, WrapAdd(v->i, 1));
    STEP(LENGTH());
}

L_DEC : {
    RESOLVE(v, 1);
    PutInt(v, WrapSub(v->i, 1));
    STEP(LENGTH());
}

L_PUSH : {
    SAVE_IP();
    const auto* variable = reinterpret_cast<const Variable*>(ip[1]);
    const uint count = UIMM();
    if (count == 1 && (*ip & 0xFF) <= OP_PUSHC && !variable->IsPtr() &&
        thread->m_iDataCount + 2 <= ScriptThread::DATA_WORDS) [[likely]] {
        std::uintptr_t* data = thread->m_Data + thread->m_iDataCount;
        data[0] = (static_cast<std::uintptr_t>(variable->kind) << 16) | 1u;
        data[1] = variable->value.w;
        thread->m_iDataCount += 2;
        STEP(LENGTH());
    }
    if (!PushBlock(thread, static_cast<uint>(*ip & 0xFF), variable, count))
        goto fault;
    STEP(LENGTH());
}

L_POP : {
    SAVE_IP();
    auto* variable = reinterpret_cast<Variable*>(ip[1]);
    const uint count = UIMM();
    if (count == 1 && (*ip & 0xFF) <= OP_POPC && !variable->IsPtr() &&
        static_cast<uint>(thread->m_iDataCount) >= top->dataFloor + 2 &&
        thread->m_Data[thread->m_iDataCount - 2] == ((static_cast<std::uintptr_t>(variable->kind) << 16) | 1u))
        [[likely]] {
        thread->m_iDataCount -= 2;
        variable->value.w = thread->m_Data[thread->m_iDataCount + 1];
        STEP(LENGTH());
    }
    if (!PopBlock(thread, static_cast<uint>(*ip & 0xFF), variable, count))
        goto fault;
    STEP(LENGTH());
}

    // --- opcodes 29 to 45: A and B

L_NONE3 : {
    OPERANDS2();
    (void)a;
    (void)b;
    STEP(3);
}

L_MOVE : {
    OPERANDS2();
    b->w = a->w;
    STEP(3);
}

L_MOVEI : {
    OPERANDS2();
    if (b->w != a->w)
        b->w = a->w;
    STEP(3);
}

L_MOVES : {
    OPERANDS2();
    const bool force = (VAR(1)->flags & VF_OWNED) != 0;
    const uint before = m_iErrors;
    if (!CopyString(a->GetString(), reinterpret_cast<char**>(&b->p), force)) {
        SAVE_IP();
        StringRefused(a->GetString() ? qlr::strlen(a->GetString()) + 1 : 1, before);
        goto fault;
    }
    STEP(3);
}

L_MOVEV : {
    OPERANDS2();
    if (a->p && b->p)
        std::memmove(b->p, a->p, 3 * sizeof(float));
    STEP(3);
}

L_MOVEA : {
    OPERANDS2();
    Variable* va = VAR(1);
    Variable* vb = VAR(2);
    if (ip[2] >= kOperandLimit) {
        if (vb->flags & VF_LOCAL)
            FAIL("%s", kResizeLocal);
        vb->elementCount = va->elementCount;
        vb->arrayLength = va->arrayLength;
    } else if (va->elementCount != vb->elementCount || va->arrayLength != vb->arrayLength) {
        FAIL("%s", kResizeInstanced);
    }
    b->w = a->w;
    STEP(3);
}

L_MOVEFR : {
    OPERANDS2();
    if (a->p) {
        CodeWord word;
        std::memcpy(&word, a->p, sizeof word);
        b->w = word;
    } else {
        b->w = 0;
    }
    STEP(3);
}

L_MOVETR : {
    OPERANDS2();
    b->SetPtr(a);
    STEP(3);
}

L_CITF : {
    OPERANDS2();
    PutFloat(b, static_cast<float>(a->i));
    STEP(3);
}

L_CFTI : {
    OPERANDS2();
    PutInt(b, TruncateToInt(a->f));
    STEP(3);
}

L_IFV : {
    OPERANDS2();
    const Variable* va = VAR(1);
    const uint index = UIMM();
    const uint count = ElementCount(va);
    if (index >= count || (va->IsPtr() && !a->p))
        FAIL(kIndexRange, static_cast<int>(index), static_cast<int>(count));
    b->w = ReadElement(va, a, index);
    STEP(3);
}

L_ITV : {
    OPERANDS2();
    const Variable* vb = VAR(2);
    const uint index = UIMM();
    const uint count = ElementCount(vb);
    if (index >= count || (vb->IsPtr() && !b->p))
        FAIL(kIndexRange, static_cast<int>(index), static_cast<int>(count));
    WriteElement(vb, b, index, a->w);
    STEP(3);
}

L_CMPI : {
    OPERANDS2();
    const int difference = WrapSub(b->i, a->i);
    // Instances, functions and handles are whole addresses: two that share
    // their low half still differ. Ints are compared in their own 32 bits.
    if (difference == 0 && a->w != b->w && (IsAddressKind(VAR(1)->kind) || IsAddressKind(VAR(2)->kind)))
        flags = b->w < a->w ? CMP_LESS : CMP_GREATER;
    else
        flags = FlagsOf(difference);
    STEP_COMPARE(3);
}

L_CMPF : {
    OPERANDS2();
    flags = FlagsOf(b->f - a->f);
    STEP_COMPARE(3);
}

L_CMPV : {
    OPERANDS2();
    const auto* x = static_cast<const float*>(a->p);
    const auto* y = static_cast<const float*>(b->p);
    flags = x && y && x[0] == y[0] && x[1] == y[1] && x[2] == y[2] ? CMP_EQUAL : CMP_GREATER;
    STEP(3);
}

L_CMPS : {
    OPERANDS2();
    if (a->p == b->p) {
        flags = CMP_EQUAL;
    } else {
        const char* x = a->GetString() ? a->GetString() : "";
        const char* y = b->GetString() ? b->GetString() : "";
        flags = FlagsOf(qlr::strcmp(y, x));
    }
    STEP(3);
}

L_SIZEOF : {
    OPERANDS2();
    const Variable* va = VAR(1);
    int size = static_cast<int>(va->ArraySize());
    if (va->kind == VT_VECTOR)
        size /= 3;
    PutInt(b, size);
    STEP(3);
}

    // --- opcodes 46 to 72: A, B and C

L_NONE4 : {
    OPERANDS3();
    (void)a;
    (void)b;
    (void)c;
    STEP(4);
}

L_CLAMPF : {
    OPERANDS3();
    if (a->f > c->f)
        PutFloat(c, a->f);
    else if (c->f > b->f)
        PutFloat(c, b->f);
    STEP(4);
}

L_CLAMPI : {
    OPERANDS3();
    if (c->i < a->i)
        PutInt(c, a->i);
    else if (c->i > b->i)
        PutInt(c, b->i);
    STEP(4);
}

L_FFV : {
    OPERANDS3();
    const Variable* va = VAR(1);
    const auto index = static_cast<uint>(c->i);
    const uint count = ElementCount(va);
    if (index >= count || (va->IsPtr() && !a->p))
        FAIL(kIndexRange, static_cast<int>(index), static_cast<int>(count));
    b->w = ReadElement(va, a, index);
    STEP(4);
}

L_FTV : {
    OPERANDS3();
    const Variable* vb = VAR(2);
    const auto index = static_cast<uint>(c->i);
    const uint count = ElementCount(vb);
    if (index >= count || (vb->IsPtr() && !b->p))
        FAIL(kIndexRange, static_cast<int>(index), static_cast<int>(count));
    WriteElement(vb, b, index, a->w);
    STEP(4);
}

L_CFV : {
    OPERANDS3();
    SAVE_IP();
    if (!CopyFromArray(module, ip, a, b, static_cast<uint>(c->i), false) || ERRORS_CHANGED())
        goto fault;
    STEP(4);
}

L_CTV : {
    OPERANDS3();
    SAVE_IP();
    if (!CopyFromArray(module, ip, a, b, static_cast<uint>(c->i), true) || ERRORS_CHANGED())
        goto fault;
    STEP(4);
}

L_MODI : {
    OPERANDS3();
    const int divisor = b->i;
    if (divisor == 0)
        FAIL("%s", kDivision);
    int quotient = 0, remainder = 0;
    if (divisor != -1)
        DivideSigned(divisors, a->i, divisor, quotient, remainder);
    PutInt(c, remainder);
    STEP(4);
}

L_ADDI : {
    OPERANDS3();
    PutInt(c, WrapAdd(a->i, b->i));
    STEP(4);
}

L_ADDF : {
    OPERANDS3();
    PutFloat(c, a->f + b->f);
    STEP(4);
}

L_ADDV : {
    OPERANDS3();
    const auto* x = static_cast<const float*>(a->p);
    const auto* y = static_cast<const float*>(b->p);
    auto* z = static_cast<float*>(c->p);
    if (x && y && z) {
        const float r0 = x[0] + y[0], r1 = x[1] + y[1], r2 = x[2] + y[2];
        z[0] = r0;
        z[1] = r1;
        z[2] = r2;
    }
    STEP(4);
}

L_ADDS : {
    OPERANDS3();
    if (!Concatenate(a, b, c)) {
        SAVE_IP();
        goto fault;
    }
    STEP(4);
}

L_ANDI : {
    OPERANDS3();
    const int r = a->i & b->i;
    PutInt(c, r);
    flags = FlagsOf(r);
    STEP(4);
}

L_ORI : {
    OPERANDS3();
    const int r = a->i | b->i;
    PutInt(c, r);
    flags = FlagsOf(r);
    STEP(4);
}

L_EORI : {
    OPERANDS3();
    PutInt(c, a->i ^ b->i);
    STEP(4);
}

L_LSLI : {
    OPERANDS3();
    PutInt(c, static_cast<int>(static_cast<uint32_t>(a->i) << (b->i & 31)));
    STEP(4);
}

L_ASRI : {
    OPERANDS3();
    PutInt(c, a->i >> (b->i & 31));
    STEP(4);
}

L_SUBI : {
    OPERANDS3();
    PutInt(c, WrapSub(a->i, b->i));
    STEP(4);
}

L_SUBF : {
    OPERANDS3();
    PutFloat(c, a->f - b->f);
    STEP(4);
}

L_SUBV : {
    OPERANDS3();
    const auto* x = static_cast<const float*>(a->p);
    const auto* y = static_cast<const float*>(b->p);
    auto* z = static_cast<float*>(c->p);
    if (x && y && z) {
        const float r0 = x[0] - y[0], r1 = x[1] - y[1], r2 = x[2] - y[2];
        z[0] = r0;
        z[1] = r1;
        z[2] = r2;
    }
    STEP(4);
}

L_MULI : {
    OPERANDS3();
    PutInt(c, WrapMul(a->i, b->i));
    STEP(4);
}

L_MULF : {
    OPERANDS3();
    PutFloat(c, a->f * b->f);
    STEP(4);
}

L_CROSSV : {
    OPERANDS3();
    const auto* x = static_cast<const float*>(a->p);
    const auto* y = static_cast<const float*>(b->p);
    auto* z = static_cast<float*>(c->p);
    if (x && y && z) {
        const double ax = x[0], ay = x[1], az = x[2], bx = y[0], by = y[1], bz = y[2];
        const auto r0 = static_cast<float>(ay * bz - by * az);
        const auto r1 = static_cast<float>(bx * az - ax * bz);
        const auto r2 = static_cast<float>(by * ax - ay * bx);
        z[0] = r0;
        z[1] = r1;
        z[2] = r2;
    }
    STEP(4);
}

L_SCALEV : {
    OPERANDS3();
    const auto* x = static_cast<const float*>(a->p);
    auto* z = static_cast<float*>(c->p);
    if (x && z) {
        const float s = b->f;
        const float r0 = x[0] * s, r1 = x[1] * s, r2 = x[2] * s;
        z[0] = r0;
        z[1] = r1;
        z[2] = r2;
    }
    STEP(4);
}

L_DOTV : {
    OPERANDS3();
    const auto* x = static_cast<const float*>(a->p);
    const auto* y = static_cast<const float*>(b->p);
    double sum = 0.0;
    if (x && y) {
        sum = static_cast<double>(x[1]) * y[1];
        sum += static_cast<double>(x[0]) * y[0];
        sum += static_cast<double>(x[2]) * y[2];
    }
    PutFloat(c, static_cast<float>(sum));
    STEP(4);
}

L_DIVI : {
    OPERANDS3();
    const int divisor = b->i;
    if (divisor == 0)
        FAIL("%s", kDivision);
    int quotient = WrapSub(0, a->i), remainder = 0;
    if (divisor != -1)
        DivideSigned(divisors, a->i, divisor, quotient, remainder);
    PutInt(c, quotient);
    STEP(4);
}

L_DIVF : {
    OPERANDS3();
    if (b->f == 0.0f)
        FAIL("%s", kDivision);
    PutFloat(c, a->f / b->f);
    STEP(4);
}

fault:
    // A run-time error ends the run.
    AbortRun(thread, stopDepth);
done:
    --thread->m_iRuns;

#undef DISPATCH
#undef STEP
#undef LENGTH
#undef IMM
#undef UIMM
#undef SAVE_IP
#undef FAIL
#undef RESOLVE
#undef OPERANDS2
#undef OPERANDS3
#undef VAR
#undef ERRORS_CHANGED
#undef STEP_COMPARE
#undef CALL_REF
#undef HOLDER
}

// ---------------------------------------------------------------------------
// Mnemonics

const char* OpcodeMnemonic(uint opcode)
{
    static const char* const names[OP_COUNT] = {
        "nop",   "wait",   "jump",   "tcall",  "ncall",  "ncalli", "call",  "icall", "rts",  "bge",   "bgt",
        "ble",   "blt",    "beq",    "bne",    "new",    "delete", nullptr, "imove", "inc",  "dec",   "push",
        "pushc", "pushs",  "pushv",  "pop",    "popc",   "pops",   "popv",  nullptr, "move", "movei", "moves",
        "movev", "movea",  "movefr", "movetr", "citf",   "cfti",   "ifv",   "itv",   "cmpi", "cmpf",  "cmpv",
        "cmps",  "sizeof", nullptr,  "clampf", "clampi", "ffv",    "ftv",   "cfv",   "ctv",  "modi",  "addi",
        "addf",  "addv",   "adds",   "andi",   "ori",    "eori",   "lsli",  "asri",  "subi", "subf",  "subv",
        "muli",  "mulf",   "crossv", "scalev", "dotv",   "divi",   "divf",
    };
    return opcode < OP_COUNT ? names[opcode] : nullptr;
}

} // namespace qlr
