// The interpreter: runs a function's run form (script/qlr_runcode.h) for one
// script thread. Script-to-script calls push a frame on the thread and the
// same loop goes on in the callee; only new threads, natives that call
// back, constructors and destructors start a nested run. Every record holds
// the address of its code, so the loop goes from record to record by one
// indirect jump each; member references are resolved by the record before
// the one that uses them.
#if defined(__GNUC__) && !defined(__clang__)
// Each instruction keeps its own dispatch jump, so that the processor
// predicts every jump from where it is made.
#pragma GCC optimize("no-crossjumping", "no-gcse")
#endif

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/qlr_strings.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcontext.h"

#include "qlr_growntext.h"

namespace qlr {

namespace {

constexpr uint kMaxArguments = 16;
constexpr CodeWord kOperandLimit = ScriptModule::OPERAND_LIMIT;

const char* const kStackOverflow = "Stack overflow";
const char* const kStackUnderflow = "Stack underflow";
const char* const kNoMemoryForResults = "Not enough memory to keep the waiting call results";
const char* const kNoMethod = "Calling nonexistent function on class '%s'";
const char* const kMainThread = "Cannot stop main thread";
const char* const kNestedWait = "Cannot wait inside a nested call";
const char* const kBadDelete = "Suspicious instance size upon delete.\nProbably not valid pointer!";
const char* const kResizeInstanced = "Attempt to resize instanced array";
const char* const kResizeLocal = "Attempt to resize local array";
const char* const kIndexRange = "Index out of range (%d >= %d)";
const char* const kWrongClass = "Variable '%s' of class '%s' cannot take the object on the stack";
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
    // No divisor is 0 here, so the cache starts empty.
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

// Division by a divisor known when the code was made: |d| from 2 up with
// its reciprocal, 1 without.
inline void DivideByConstant(int n, int d, std::uintptr_t reciprocal, int& quotient, int& remainder)
{
    const uint32_t an = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    const uint32_t ad = d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
    const uint32_t q =
        reciprocal ? static_cast<uint32_t>((static_cast<unsigned __int128>(reciprocal) * an) >> 64) : an;
    const uint32_t r = an - q * ad;
    quotient = static_cast<int>((n < 0) != (d < 0) ? 0u - q : q);
    remainder = static_cast<int>(n < 0 ? 0u - r : r);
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
    frame.rip = nullptr;
    frame.runId = 0;
    frame.resume = nullptr;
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

[[gnu::always_inline]] inline void ScriptContext::RestoreFrameRegisters(ScriptThread* thread, const VMStack* frame)
{
    const uint mask = frame->mask;
    const uint n = mask & 0xF;
    // A few int registers, saved right at the frame's position.
    if (mask == n && frame->dataPosition + 2 * n <= static_cast<uint>(thread->m_iDataCount)) [[likely]] {
        const std::uintptr_t* at = thread->m_Data + frame->dataPosition;
        for (uint r = 0; r < n; ++r, at += 2)
            m_pRegisters[REG_INT][r].value.w = at[1];
    } else {
        RestoreRegisters(thread, frame->dataPosition, mask);
    }
}

[[gnu::always_inline]] inline VMStack* ScriptContext::PopCallLocal(ScriptThread* thread)
{
    VMStack* frame = &thread->m_Frames[thread->m_iDepth];
    if (frame->mask)
        RestoreFrameRegisters(thread, frame);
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
    // Results kept by calls of the frames left go back.
    thread->ReleaseProtected(thread->m_iDepth > stopDepth ? thread->m_iDepth : stopDepth);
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
        // A block of instances goes only into a variable of their class: a
        // data stack loaded from a save may name another object there. A
        // class only declared ahead (a native's result, whose body another
        // module gives) names no class an instance could be of: it takes
        // any.
        if (kind == VT_CLASS) {
            const VarType* type = variable->GetType();
            const auto* declared =
                type && type->GetVType() == VT_CLASS ? static_cast<const Class*>(type) : nullptr;
            if (declared && (declared->GetFlags() & CF_OPEN))
                declared = nullptr;
            for (uint i = 0; declared && i < count; ++i) {
                const auto* instance = reinterpret_cast<const Instance*>(data[i]);
                if (instance && IsRegisteredInstance(instance) && !instance->InstanceOf(declared)) {
                    ErrorF(kWrongClass, variable->name ? variable->name : "",
                           declared->GetName() ? declared->GetName() : "");
                    return false;
                }
            }
        }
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

bool ScriptContext::CopyFromArray(const Variable* va, const Variable* vb, IVariable* a, IVariable* b, uint index,
                                  bool toArray)
{
    // The array and the single value; the value's Variable gives the shape.
    const Variable* array = toArray ? vb : va;
    IVariable* arrayValue = toArray ? b : a;
    const Variable* single = toArray ? va : vb;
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
    if (c == a && c != b) {
        // Appending to the string last grown in place: it is a block of
        // this context's (it was grown into one), its length and size are
        // at hand, and with room left the text goes on where it ends.
        char* current = static_cast<char*>(c->p);
        uint la, capacity;
        if (GrownText::Length(current, la, capacity)) {
            const char* second = b->GetString() ? b->GetString() : m_pEmptyString;
            const uint lb = qlr::strlen(second);
            const uint64_t total = uint64_t(la) + lb + 1;
            if (total + sizeof(uint) <= capacity && total <= m_iStringLimit) {
                std::memmove(current + la, second, lb);
                current[la + lb] = 0;
                GrownText::SetLength(current, la + lb, capacity);
                return true;
            }
        }
    }
    const char* first = a->GetString() ? a->GetString() : m_pEmptyString;
    const char* second = b->GetString() ? b->GetString() : m_pEmptyString;
    // The string last grown in place has its length kept.
    const bool grows = c == a && c != b && IsAllocatedText(static_cast<char*>(c->p));
    uint la = 0;
    if (!grows || !GrownText::Length(first, la))
        la = qlr::strlen(first);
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
    if (grows) {
        // A text the result replaces grows where it is, into room kept for
        // as much again, so that appending in a loop copies each character
        // a bounded number of times; its length is kept for the next join.
        const uint capacity = MemSize(current);
        if (capacity >= length) {
            std::memmove(current + la, second, lb);
            current[la + lb] = 0;
            GrownText::Keep(current, la + lb, capacity);
            return true;
        }
        const uint64_t room = total * 2 < m_iStringLimit ? total * 2 : m_iStringLimit;
        const uint errors = m_iErrors;
        char* grown = AllocString(static_cast<uint>(room), nullptr);
        if (!grown)
            grown = AllocString(length, nullptr);
        if (!grown) {
            // C keeps its text; the run ends.
            StringRefused(length, errors);
            return false;
        }
        std::memcpy(grown, current, la);
        std::memcpy(grown + la, second, lb);
        grown[la + lb] = 0;
        FreeString(current);
        c->SetPtr(grown);
        GrownText::Keep(grown, la + lb, MemSize(grown));
        return true;
    }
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
// What a call keeps for the code after it

IVariable* ScriptContext::ResolveOperand(ScriptModule* module, CodeWord word)
{
    if (word >= kOperandLimit)
        return reinterpret_cast<IVariable*>(word);
    return module ? module->__GetVariable(static_cast<uint>(word)) : nullptr;
}

// Called for every native call the interpreter makes: in its body, where
// a call keeps no results across the native.
[[gnu::always_inline]] inline bool ScriptContext::InvokeNativeFor(const RunCall* call, Funct* function,
                                                                  Instance* self, IVariable** args)
{
    const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
    const CodeWord* parms = m_pParms;
    const uint numParms = m_iNumParms;
    m_pParms = call->args;
    m_iNumParms = n;
    const RunRegisters* outer = m_pLiveRegisters;
    m_pLiveRegisters = call->live.Any() ? &call->live : nullptr;
    const uint errors = m_iErrors;
    const bool ok = InvokeNative(function, self, args, function->GetReturnVariable());
    m_pLiveRegisters = outer;
    m_pParms = parms;
    m_iNumParms = numParms;
    return ok && m_iErrors == errors;
}

[[gnu::always_inline]] inline bool ScriptContext::CallNative(const RunCall* call, Funct* function, Instance* self,
                                                             IVariable** args)
{
    if (call->numPending) [[unlikely]]
        return CallNativeKeeping(call, function, self, args);
    return InvokeNativeFor(call, function, self, args);
}

bool ScriptContext::CallNativeKeeping(const RunCall* call, Funct* function, Instance* self, IVariable** args)
{
    PendingSave pending;
    if (!SavePendingHere(call, pending))
        return false;
    const bool ok = InvokeNativeFor(call, function, self, args);
    if (pending.count)
        RestorePendingHere(call, pending);
    return ok;
}

void ScriptContext::SaveLiveRegisters(const RunRegisters& live, LiveRegisterSave& save)
{
    for (uint k = 0; k < REG_KINDS; ++k) {
        for (uint bits = live.bits[k]; bits; bits &= bits - 1) {
            const uint r = static_cast<uint>(__builtin_ctz(bits));
            const IVariable& value = m_pRegisters[k][r].value;
            if (k == REG_STRING)
                save.words[k][r] = reinterpret_cast<std::uintptr_t>(SaveText(value.GetString()));
            else if (k == REG_VECTOR)
                std::memcpy(save.vectors[r], value.p, sizeof save.vectors[r]);
            else
                save.words[k][r] = value.w;
        }
    }
}

void ScriptContext::RestoreLiveRegisters(const RunRegisters& live, LiveRegisterSave& save)
{
    for (uint k = 0; k < REG_KINDS; ++k) {
        for (uint bits = live.bits[k]; bits; bits &= bits - 1) {
            const uint r = static_cast<uint>(__builtin_ctz(bits));
            IVariable& value = m_pRegisters[k][r].value;
            if (k == REG_STRING) {
                // The kept copy becomes the register's text.
                FreeString(value.GetString());
                value.SetPtr(reinterpret_cast<char*>(save.words[k][r]));
            } else if (k == REG_VECTOR) {
                std::memcpy(value.p, save.vectors[r], sizeof save.vectors[r]);
            } else {
                value.w = save.words[k][r];
            }
        }
    }
}

void ScriptContext::KeepValue(const Variable* variable, std::uintptr_t* words)
{
    if (variable->kind == VT_STRING) {
        words[0] = reinterpret_cast<std::uintptr_t>(SaveText(variable->value.GetString()));
    } else if (variable->kind == VT_VECTOR) {
        const auto* floats = static_cast<const uint32_t*>(variable->value.p);
        for (int k = 0; k < 3; ++k)
            words[k] = floats ? floats[k] : 0;
    } else {
        words[0] = variable->value.w;
    }
}

void ScriptContext::PutValueBack(Variable* variable, const std::uintptr_t* words)
{
    if (variable->kind == VT_STRING) {
        FreeString(variable->value.GetString());
        variable->value.SetPtr(reinterpret_cast<char*>(words[0]));
    } else if (variable->kind == VT_VECTOR) {
        if (auto* floats = static_cast<uint32_t*>(variable->value.p)) {
            for (int k = 0; k < 3; ++k)
                floats[k] = static_cast<uint32_t>(words[k]);
        }
    } else {
        variable->value.w = words[0];
    }
}

bool ScriptContext::SavePending(ScriptThread* thread, const RunCall* call, int depth)
{
    if (thread->m_iProtected + static_cast<int>(call->numPending) > ScriptThread::MAX_PROTECTED) {
        Error(kStackOverflow);
        return false;
    }
    for (uint i = 0; i < call->numPending; ++i) {
        ScriptThread::Protected& kept = thread->m_Protected[thread->m_iProtected++];
        kept.variable = call->pending[i];
        kept.depth = depth;
        kept.kind = kept.variable->kind;
        KeepValue(kept.variable, kept.words);
    }
    return true;
}

void ScriptContext::RestorePending(ScriptThread* thread)
{
    const int depth = thread->m_iDepth;
    // Those of frames that are gone (a run that failed) are dropped.
    thread->ReleaseProtected(depth + 1);
    while (thread->m_iProtected > 0 && thread->m_Protected[thread->m_iProtected - 1].depth == depth) {
        ScriptThread::Protected& kept = thread->m_Protected[--thread->m_iProtected];
        PutValueBack(kept.variable, kept.words);
    }
}

bool ScriptContext::SavePendingHere(const RunCall* call, PendingSave& save)
{
    save.count = 0;
    save.more = nullptr;
    const uint n = call->numPending;
    if (n > PendingSave::IN_PLACE) {
        save.more = static_cast<std::uintptr_t*>(
            MemoryManager::Alloc(3 * (n - PendingSave::IN_PLACE) * sizeof(std::uintptr_t)));
        if (!save.more) {
            ErrorF("%s", kNoMemoryForResults);
            return false;
        }
    }
    for (uint i = 0; i < n; ++i)
        KeepValue(call->pending[i], save.Words(i));
    save.count = n;
    return true;
}

void ScriptContext::RestorePendingHere(const RunCall* call, PendingSave& save)
{
    for (uint i = save.count; i-- > 0;)
        PutValueBack(call->pending[i], save.Words(i));
    save.count = 0;
    if (save.more)
        MemoryManager::Free(save.more);
    save.more = nullptr;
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

RunCode* ScriptContext::PrepareRunCode(Funct* function, bool checked, const void* const* handlers, const void* check)
{
    RunCode* code = function->GetRunCode(checked);
    if (!code) {
        code = RunCode::Make(function, checked);
        if (!code) {
            ErrorF("Not enough memory to run function '%s'", function->GetName() ? function->GetName() : "");
            return nullptr;
        }
        function->SetRunCode(checked, code);
    }
    if (!code->IsBound())
        code->Bind(handlers, check);
    return code;
}

void ScriptContext::Run(ScriptThread* thread, VMStack* frame, int stopDepth)
{
    if (!thread || !frame)
        return;

    // The interpreter's code for each run kind; records are bound to it
    // when their function first runs.
#define QLR_KIND_LABELS(prefix)                                                                                     \
    &&prefix##BGE, &&prefix##BGT, &&prefix##BLE, &&prefix##BLT, &&prefix##BEQ, &&prefix##BNE
    static const void* const kHandlers[RK_COUNT] = {
        &&L_NOP,    &&L_RESOLVE, &&L_BAD,    &&L_END,    &&L_WAIT,   &&L_JUMP,   &&L_BGE,    &&L_BGT,
        &&L_BLE,    &&L_BLT,     &&L_BEQ,    &&L_BNE,    &&L_TCALL,  &&L_NCALL,  &&L_NCALLI, &&L_CALL,
        &&L_ICALL,  &&L_RTS,     &&L_NEW,    &&L_DELETE, &&L_IMOVE,  &&L_INC,    &&L_DEC,    &&L_PUSH,
        &&L_POP,    &&L_BLOCK,   &&L_MOVE,   &&L_MOVES,  &&L_MOVEV,  &&L_MOVEA,  &&L_MOVEFR, &&L_MOVETR,
        &&L_CITF,   &&L_CFTI,    &&L_IFV,    &&L_ITV,    &&L_CMPI,   &&L_CMPA,   &&L_CMPF,   &&L_CMPV,
        &&L_CMPS,   &&L_SIZEOF,  &&L_CLAMPF, &&L_CLAMPI, &&L_FFV,    &&L_FTV,    &&L_CFV,    &&L_CTV,
        &&L_MODI,   &&L_MODK,    &&L_ADDI,   &&L_ADDF,   &&L_ADDV,   &&L_ADDS,   &&L_ANDI,   &&L_ORI,
        &&L_EORI,   &&L_LSLI,    &&L_ASRI,   &&L_SUBI,   &&L_SUBF,   &&L_SUBV,   &&L_MULI,   &&L_MULF,
        &&L_CROSSV, &&L_SCALEV,  &&L_DOTV,   &&L_DIVI,   &&L_DIVK,   &&L_DIVF,   QLR_KIND_LABELS(L_CMPI_),
        QLR_KIND_LABELS(L_CMPF_), QLR_KIND_LABELS(L_STEP_), &&L_MADDF,  &&L_MOVE_RTS,
        &&L_APPENDK, &&L_ADDK_CALL, &&L_ADDI_RTS, &&L_SUBI_RTS, &&L_MOVE_BLOCK, &&L_MODK_ADDI, &&L_MULI_ADDI,
        &&L_MADDF_LOOP,
    };
#undef QLR_KIND_LABELS
    static_assert(sizeof kHandlers / sizeof kHandlers[0] == RK_COUNT, "a label for every run kind");

    // With an instruction budget or a debugger connected, every bytecode
    // instruction passes the checks first: the checked form runs.
    const bool checked = m_bBudget || (m_pDebugger && m_pDebugger->IsConnected());

    // Registers that the script code which called the native now calling
    // back still reads: kept across this run.
    const RunRegisters* keep = m_pLiveRegisters;
    m_pLiveRegisters = nullptr;
    LiveRegisterSave kept;
    if (keep)
        SaveLiveRegisters(*keep, kept);

    const RunOp* op = nullptr;
    VMStack* top = nullptr;
    // The running function's bytecode, for the slow paths.
#define BYTECODE() reinterpret_cast<const char*>(top->function->GetCode())
    // Frames above this depth were made by this run: the records they were
    // left on are of the forms this run runs.
    const int entryDepth = thread->m_iDepth;
    uint runId = 0;                 // and the id of the run form it runs in
    uint flags = CMP_GREATER;
    DivisorCache divisors;
    const uint errors = m_iErrors;
    ++thread->m_iRuns;

#define DISPATCH() goto* op->handler
#define NEXT()                                                                                                      \
    do {                                                                                                            \
        ++op;                                                                                                       \
        DISPATCH();                                                                                                 \
    } while (0)
#define GO(record)                                                                                                  \
    do {                                                                                                            \
        op = (record);                                                                                              \
        DISPATCH();                                                                                                 \
    } while (0)
#define SAVE_IP() (top->ip = reinterpret_cast<const Stat*>(BYTECODE() + op->at))
#define FAIL(...)                                                                                                   \
    do {                                                                                                            \
        SAVE_IP();                                                                                                  \
        ErrorF(__VA_ARGS__);                                                                                        \
        goto fault;                                                                                                 \
    } while (0)
#define ERRORS_CHANGED() (m_iErrors != errors)
#define HOLDER(call) ((call)->holder ? reinterpret_cast<Instance**>(&(call)->holder->value.p) : nullptr)
// A branch family: the kind's flags test picks the destination. A branch,
// not a select: the next record's address then waits for no value.
#define TAKE_IF(test)                                                                                               \
    do {                                                                                                            \
        if (test)                                                                                                   \
            GO(op->x.target);                                                                                       \
        GO(op->y.next);                                                                                             \
    } while (0)
#define BRANCHES(prefix, setup)                                                                                     \
    prefix##BGE : setup;                                                                                            \
    TAKE_IF(BranchTaken(OP_BGE, flags));                                                                            \
    prefix##BGT : setup;                                                                                            \
    TAKE_IF(BranchTaken(OP_BGT, flags));                                                                            \
    prefix##BLE : setup;                                                                                            \
    TAKE_IF(BranchTaken(OP_BLE, flags));                                                                            \
    prefix##BLT : setup;                                                                                            \
    TAKE_IF(BranchTaken(OP_BLT, flags));                                                                            \
    prefix##BEQ : setup;                                                                                            \
    TAKE_IF(BranchTaken(OP_BEQ, flags));                                                                            \
    prefix##BNE : setup;                                                                                            \
    TAKE_IF(BranchTaken(OP_BNE, flags))

    if (frame->instance)
        SetThis(frame->instance);
    if (thread->m_iDepth <= stopDepth)
        goto done;

enter : {
    // The frame on top starts, or goes on where it stopped.
    top = &thread->m_Frames[thread->m_iDepth];
    Funct* function = top->function;
    if (top->rip && function) {
        // Left on a record of the form that runs (a thread resumed after
        // its wait): it goes on there. (A function whose code changed has
        // no run form left.)
        if (const RunCode* code = function->GetRunCode(checked); code && code->GetId() == top->runId) [[likely]] {
            runId = top->runId;
            op = top->rip;
            DISPATCH();
        }
    }
    if (!function || !function->GetCode()) [[unlikely]] {
        if (!RunNativeFrame(thread, top))
            goto fault;
        if (thread->m_iDepth <= stopDepth)
            goto done;
        goto returned;
    }
    const RunCode* code = function->GetRunCode(checked);
    if (!code || !code->IsBound()) [[unlikely]]
        code = PrepareRunCode(function, checked, kHandlers, &&L_CHECK);
    if (!code)
        goto fault;
    runId = code->GetId();
    if (top->rip && top->runId == runId) {
        op = top->rip;
    } else if (top->ip == function->GetCode()) {
        op = code->Entry();
    } else {
        const auto offset = reinterpret_cast<std::uintptr_t>(top->ip) - reinterpret_cast<std::uintptr_t>(BYTECODE());
        op = top->ip ? code->StartingAt(static_cast<uint>(offset)) : code->Entry();
        if (!op) {
            op = code->Entry();
            FAIL("Function '%s' cannot go on at %u", function->GetName() ? function->GetName() : "",
                 static_cast<uint>(offset));
        }
    }
    DISPATCH();
}

returned : {
    // Back in the caller: after the call that made the frame above, with
    // the results it kept for later back in place.
    top = &thread->m_Frames[thread->m_iDepth];
    if (thread->m_iDepth > entryDepth) [[likely]] {
        // The call record this run left the frame on.
        runId = top->runId;
        op = top->rip;
        if (thread->m_iProtected) [[unlikely]]
            RestorePending(thread);
        op = op->y.next;
        // The pop of a "local" word that follows the call is done here, one
        // dispatch less per call (a record of the checked form passes its
        // checks instead).
        if (op->handler == &&L_POP) {
            const int count = thread->m_iDataCount;
            if (static_cast<uint>(count) >= top->dataFloor + 2 && thread->m_Data[count - 2] == op->x.word) [[likely]] {
                thread->m_iDataCount = count - 2;
                op->a->w = thread->m_Data[count - 1];
                NEXT();
            }
        }
        DISPATCH();
    }
    Funct* function = top->function;
    if (!function || !function->GetCode()) [[unlikely]]
        goto enter; // a native pushed below that has not run yet
    const RunCode* code = PrepareRunCode(function, checked, kHandlers, &&L_CHECK);
    if (!code)
        goto fault;
    runId = code->GetId();
    if (top->rip && top->runId == runId) {
        op = top->rip;
    } else {
        const auto offset = reinterpret_cast<std::uintptr_t>(top->ip) - reinterpret_cast<std::uintptr_t>(BYTECODE());
        op = code->Running(static_cast<uint>(offset));
        if (!op || (op->kind != RK_CALL && op->kind != RK_ADDK_CALL)) {
            op = code->Entry();
            FAIL("Function '%s' cannot go on at %u", function->GetName() ? function->GetName() : "",
                 static_cast<uint>(offset));
        }
    }
    if (thread->m_iProtected) [[unlikely]]
        RestorePending(thread);
    GO(op->y.next);
}

L_CHECK:
    // The checked form: the budget, and a debugger's breakpoints and steps,
    // before every bytecode instruction.
    if (m_bBudget) {
        if (m_iBudgetLeft == 0)
            FAIL("%s", kBudget);
        --m_iBudgetLeft;
    }
    if (m_pDebugger && m_pDebugger->IsConnected()) {
        SAVE_IP();
        DebugCheck(thread, reinterpret_cast<const CodeWord*>(BYTECODE() + op->at));
    }
    goto* kHandlers[op->kind];

L_NOP:
    NEXT();

L_RESOLVE : {
    // The member references of the next record: the value slot of the
    // member in the instance each holder holds now.
    RunOp* next = const_cast<RunOp*>(op) + 1;
    if (op->imm == 1 && op->a) [[likely]] {
        // Operand A alone, the common case (a member of `this`).
        auto* instance = static_cast<Instance*>(op->a->p);
        const uint member = static_cast<uint>(op->x.word) & 0xFFFF;
        if (instance && member != 0xFFFF) [[likely]] {
            next->a = instance->GetIVariable(member);
            GO(next);
        }
    }
    IVariable** slots[3] = {&next->a, &next->b, &next->c};
    IVariable* const holders[3] = {op->a, op->b, op->c};
    for (int k = 0; k < 3; ++k) {
        if (!(op->imm & (1 << k)))
            continue;
        const uint member = static_cast<uint>(op->x.word >> (16 * k)) & 0xFFFF;
        if (!holders[k] || member == 0xFFFF)
            FAIL("%s", RTE_VIndexOutOfRange);
        auto* instance = static_cast<Instance*>(holders[k]->p);
        if (!instance)
            FAIL("%s", RTE_NullPointerError);
        *slots[k] = instance->GetIVariable(member);
    }
    GO(next);
}

L_BAD:
    FAIL("Bad instruction in function '%s'", top->function->GetName() ? top->function->GetName() : "");

L_END:
    FAIL("Function '%s' runs past its end", top->function->GetName() ? top->function->GetName() : "");

L_WAIT : {
    if (thread->m_State == ScriptThread::ST_MAIN)
        FAIL("%s", kMainThread);
    if (thread->m_iRuns > 1)
        FAIL("%s", kNestedWait);
    const bool timed = op->a != nullptr;
    const float sleep = timed ? op->a->f : 0.0f;
    if (thread->m_State == ScriptThread::ST_FINISHED) {
        // Killed while it ran: it ends here.
        SAVE_IP();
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
    // The records the frames' calls kept belong to this run: the run that
    // resumes the thread goes back to the callers the general way. Only a
    // script call keeps one, in the frame it puts above its caller: frame 1
    // never has one.
    for (int depth = 2; depth <= thread->m_iDepth; ++depth)
        thread->m_Frames[depth].resume = nullptr;
    // It goes on after the wait.
    top->ip = static_cast<const Stat*>(op->x.place);
    top->rip = op->y.next;
    top->runId = runId;
    thread->m_iResumeDepth = stopDepth;
    goto done;
}

L_JUMP:
    GO(op->x.target);

    BRANCHES(L_, (void)0);

L_TCALL : {
    SAVE_IP();
    const RunCall* call = op->x.call;
    if (!call->module)
        FAIL("Bad call reference %u", call->flags & CALL_REF_MASK);
    void* self = m_pThis->value.p;
    ScriptThread* fresh = CreateThread(true);
    if (!fresh)
        FAIL("%s", "Cannot create script thread");
    const RunRegisters* outer = m_pLiveRegisters;
    m_pLiveRegisters = call->live.Any() ? &call->live : nullptr;
    VMStack* callee = PushCallLocal(call->module, fresh, HOLDER(call), nullptr, call->index);
    if (callee) {
        Instance* owner = callee->instance;
        if (CopyArguments(top->function->GetModule(), callee->function, call->args, true))
            Run(fresh, callee, 0);
        else
            AbortRun(fresh, 0);
        if (!QuitThread())
            StoreThread(owner, fresh);
    } else {
        QuitThread();
    }
    m_pLiveRegisters = outer;
    m_pThis->value.SetPtr(self);
    if (ERRORS_CHANGED())
        goto fault;
    NEXT();
}

L_NCALL:
L_NCALLI : {
    SAVE_IP();
    const RunCall* call = op->x.call;
    if (!call->module)
        FAIL("Bad call reference %u", call->flags & CALL_REF_MASK);
    Funct* function = nullptr;
    Instance* self = nullptr;
    if (op->kind == RK_NCALL) {
        function = call->function ? call->function : call->module->GetFunction(call->index - 1u);
        if (!function)
            FAIL("Calling nonexistent function %u of module '%s'", call->index,
                 call->module->GetName().cstr() ? call->module->GetName().cstr() : "");
    } else {
        Instance** holder = HOLDER(call);
        self = holder ? *holder : nullptr;
        if (!self)
            FAIL("%s", RTE_NullPointerError);
        Class* cls = self->GetClass();
        if (cls && call->index >= 1 && call->index <= cls->GetNumMethods())
            function = cls->GetMethod(call->index - 1u);
        if (!function)
            FAIL(kNoMethod, cls && cls->GetName() ? cls->GetName() : "");
    }
    IVariable* args[kMaxArguments];
    const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
    for (uint i = 0; i < n; ++i)
        args[i] = reinterpret_cast<IVariable*>(call->args[i]);
    if (!CallNative(call, function, self, args))
        goto fault;
    NEXT();
}

L_ICALL : {
    SAVE_IP();
    const RunCall* call = op->x.call;
    if (!call->module)
        FAIL("Bad call reference %u", call->flags & CALL_REF_MASK);
    void* self = m_pThis->value.p;
    IVariable* args[kMaxArguments];
    ScriptModule* module = top->function->GetModule();
    if (call->flags & CALL_DIRECT) {
        Funct* function = call->function ? call->function : call->module->GetFunction(call->index - 1u);
        if (!function)
            FAIL("Calling nonexistent function %u of module '%s'", call->index,
                 call->module->GetName().cstr() ? call->module->GetName().cstr() : "");
        const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
        if (call->flags & CALL_RESOLVE) {
            if (!ResolveArguments(module, call->args, n, args))
                goto fault;
        } else {
            for (uint i = 0; i < n; ++i)
                args[i] = reinterpret_cast<IVariable*>(call->args[i]);
        }
        if (!CallNative(call, function, nullptr, args))
            goto fault;
        NEXT();
    }
    VMStack* callee = PushCallLocal(call->module, thread, HOLDER(call), nullptr, call->index);
    if (!callee)
        goto fault;
    Funct* function = callee->function;
    const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
    if (call->flags & CALL_RESOLVE) {
        if (!ResolveArguments(module, call->args, n, args))
            goto fault;
    } else {
        for (uint i = 0; i < n; ++i)
            args[i] = reinterpret_cast<IVariable*>(call->args[i]);
    }
    if (!CallNative(call, function, callee->instance, args))
        goto fault;
    PopCallLocal(thread);
    m_pThis->value.SetPtr(self);
    NEXT();
}

L_ADDK_CALL:
    PutInt(op->c, WrapAdd(op->a->i, op->imm));
    goto L_CALL;

L_CALL : {
    RunCall* call = op->x.call;
    // The caller stays on its call until the callee returns.
    top->ip = call->stat;
    top->rip = op;
    top->runId = runId;
    // The short way: the words pushed, the frame put up and the parameters
    // written with the counts kept at hand; null when a stack is full.
    auto putUpFrame = [&](Funct* function, Instance* instance, uint numCopies) __attribute__((always_inline)) {
        const int count = thread->m_iDataCount;
        const int depth = thread->m_iDepth;
        const uint pushes = call->numPushes;
        if (count + 2 * static_cast<int>(pushes) > ScriptThread::DATA_WORDS ||
            depth >= ScriptThread::MAX_FRAMES - 1) [[unlikely]]
            return static_cast<VMStack*>(nullptr);
        std::uintptr_t* data = thread->m_Data + count;
        for (uint i = 0; i < pushes; ++i, data += 2) {
            data[0] = call->pushes[i].word;
            data[1] = call->pushes[i].variable->value.w;
        }
        const uint position = static_cast<uint>(count) + 2 * pushes;
        thread->m_iDataCount = static_cast<int>(position);
        thread->m_iDepth = depth + 1;
        VMStack* callee = &thread->m_Frames[depth + 1];
        callee->ip = function->GetCode();
        callee->function = function;
        callee->instance = instance;
        callee->mask = 0;
        callee->dataPosition = position;
        callee->dataFloor = position;
        callee->rip = nullptr;
        callee->runId = 0;
        callee->resume = op->y.next;
        for (uint i = 0; i < numCopies; ++i)
            call->copies[i].to->w = call->copies[i].from->w;
        return callee;
    };
    if (call->quick && call->generation == RunCode::GetGeneration()) [[likely]] {
        if (VMStack* callee = putUpFrame(call->function, nullptr, call->numCopies)) [[likely]] {
            top = callee;
            runId = call->calleeId;
            GO(call->calleeEntry);
        }
    }
    if (call->method && call->generation == RunCode::GetGeneration()) [[likely]] {
        // A method, the short way as above while the instance's class has
        // at the index the method the call last went to.
        auto* instance = static_cast<Instance*>(call->holder->value.p);
        const Class* cls = instance ? instance->GetClass() : nullptr;
        if (cls && call->index - 1u < cls->GetNumMethods() && cls->GetMethod(call->index - 1u) == call->method)
            [[likely]] {
            if (VMStack* callee = putUpFrame(call->method, instance, call->methodCopies)) [[likely]] {
                SetThis(instance);
                top = callee;
                runId = call->calleeId;
                GO(call->calleeEntry);
            }
        }
    }
    for (uint i = 0; i < call->numPushes; ++i) {
        const RunBlock& block = call->pushes[i];
        if (block.word && thread->m_iDataCount + 2 <= ScriptThread::DATA_WORDS) [[likely]] {
            std::uintptr_t* data = thread->m_Data + thread->m_iDataCount;
            data[0] = block.word;
            data[1] = block.variable->value.w;
            thread->m_iDataCount += 2;
        } else if (!PushBlock(thread, block.opcode, block.variable, block.count)) {
            goto fault;
        }
    }
    VMStack* callee;
    if (call->function) [[likely]] {
        callee = PushFrame(thread, call->function, nullptr);
        if (!callee) [[unlikely]] {
            Error(kStackOverflow);
            goto fault;
        }
    } else {
        if (!call->module)
            FAIL("Bad call reference %u", call->flags & CALL_REF_MASK);
        callee = PushCallLocal(call->module, thread, HOLDER(call), nullptr, call->index);
        if (!callee)
            goto fault;
    }
    callee->resume = op->y.next;
    const uint mask = call->mask;
    callee->mask = mask;
    if (mask) {
        const uint n = mask & 0xF;
        if (mask == n && thread->m_iDataCount + 2 * static_cast<int>(n) <= ScriptThread::DATA_WORDS) [[likely]] {
            // A few int registers: kind word and value each.
            std::uintptr_t* data = thread->m_Data + thread->m_iDataCount;
            for (uint r = 0; r < n; ++r, data += 2) {
                data[0] = VT_INT;
                data[1] = m_pRegisters[REG_INT][r].value.w;
            }
            thread->m_iDataCount += static_cast<int>(2 * n);
        } else if (!SaveRegisters(thread, mask)) {
            goto fault;
        }
    }
    callee->dataFloor = static_cast<uint>(thread->m_iDataCount);
    if (call->numCopies) {
        // Words into the parameters of the callee the call was made for.
        for (uint i = 0; i < call->numCopies; ++i)
            call->copies[i].to->w = call->copies[i].from->w;
    } else if (call->flags & CALL_COPY) {
        Funct* function = callee->function;
        if (call->flags & CALL_RESOLVE) {
            if (!CopyArguments(top->function->GetModule(), function, call->args, true))
                goto fault;
        } else {
            const uint n =
                function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
            for (uint i = 0; i < n; ++i) {
                auto* argument = reinterpret_cast<Variable*>(call->args[i]);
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
    if (call->numPending && !SavePending(thread, call, thread->m_iDepth - 1))
        goto fault;
    if (callee->instance)
        SetThis(callee->instance);
    // Into the callee.
    top = callee;
    if (call->generation == RunCode::GetGeneration() && (call->function || callee->function == call->method))
        [[likely]] {
        runId = call->calleeId;
        GO(call->calleeEntry);
    }
    Funct* function = callee->function;
    if (!function->GetCode()) [[unlikely]]
        goto enter;
    const RunCode* code = function->GetRunCode(checked);
    if (!code || !code->IsBound()) [[unlikely]] {
        code = PrepareRunCode(function, checked, kHandlers, &&L_CHECK);
        if (!code)
            goto fault;
    }
    runId = code->GetId();
    if (call->function) {
        // The same callee every time: its form is kept with the call.
        call->calleeEntry = code->Entry();
        call->calleeId = runId;
        call->generation = RunCode::GetGeneration();
        bool words = true;
        for (uint i = 0; i < call->numPushes; ++i)
            words = words && call->pushes[i].word != 0;
        call->quick = words && !call->mask && !call->numPending && !callee->instance &&
                      (call->numCopies || !(call->flags & CALL_COPY));
    } else if (call->holder) {
        // The method this instance's class has at the index: kept with the
        // call for the short way when the call saves no registers, keeps
        // no waiting results, pushes single words and passes plain words.
        call->method = nullptr;
        call->calleeEntry = code->Entry();
        call->calleeId = runId;
        call->generation = RunCode::GetGeneration();
        bool quick = !call->mask && !call->numPending && !(call->flags & CALL_RESOLVE);
        for (uint i = 0; i < call->numPushes; ++i)
            quick = quick && call->pushes[i].word != 0;
        uint copies = 0;
        if (quick && (call->flags & CALL_COPY)) {
            const uint n = function->GetNumParameters();
            quick = n <= std::size(call->copies) && n <= call->numArgs;
            for (uint i = 0; i < n && quick; ++i) {
                auto* argument = reinterpret_cast<Variable*>(call->args[i]);
                Variable* parameter = function->GetVariable(i);
                if (!argument || !parameter) {
                    quick = false;
                } else if (argument != parameter) {
                    quick = !parameter->IsPtr() && parameter->kind != VT_STRING && parameter->kind != VT_VECTOR;
                    call->copies[copies++] = RunCall::Copy{&argument->value, &parameter->value};
                }
            }
        }
        if (quick) {
            call->method = function;
            call->methodCopies = copies;
        }
    }
    GO(code->Entry());
}

L_MOVE_RTS:
    op->b->w = op->a->w;
    goto L_RTS;

L_ADDI_RTS:
    PutInt(op->c, WrapAdd(op->a->i, op->b->i));
    goto L_RTS;

L_SUBI_RTS:
    PutInt(op->c, WrapSub(op->a->i, op->b->i));
    goto L_RTS;

L_RTS : {
    // The short way back from a script call, when no results kept for the
    // caller wait to be put back and the frame left no blocks: the caller
    // goes on with the record its call kept in the frame. Only this run's
    // calls have made frames that keep one: a run starts on frames pushed
    // from native code, or on those of a thread whose wait cleared them.
    // (The frame on top is always the one top names.)
    if (const RunOp* next = top->resume;
        next && static_cast<uint>(thread->m_iDataCount) <= top->dataFloor &&
        (!thread->m_iProtected ||
         thread->m_Protected[thread->m_iProtected - 1].depth < static_cast<int>(top - thread->m_Frames) - 1))
        [[likely]] {
        if (top->mask)
            RestoreFrameRegisters(thread, top);
        uint count = top->dataPosition;
        --top;
        thread->m_iDepth = static_cast<int>(top - thread->m_Frames);
        SetThis(top->instance);
        runId = top->runId;
        // The pop of a "local" word that follows the call is done here, one
        // dispatch less per call (a record of the checked form passes its
        // checks instead).
        if (next->handler == &&L_POP && count >= top->dataFloor + 2 &&
            thread->m_Data[count - 2] == next->x.word) {
            count -= 2;
            next->a->w = thread->m_Data[count + 1];
            ++next;
        }
        thread->m_iDataCount = static_cast<int>(count);
        GO(next);
    }
    PopCallLocal(thread);
    if (thread->m_iDepth <= stopDepth)
        goto done;
    goto returned;
}

L_NEW : {
    SAVE_IP();
    const RunCall* call = op->x.call;
    const CodeWord* words = call->stat->Words();
    ScriptModule* module = top->function->GetModule();
    auto* owner = reinterpret_cast<ScriptModule*>(words[1]);
    VarType* type = owner ? owner->GetVarType(call->flags) : nullptr;
    if (!type || type->GetVType() != VT_CLASS)
        FAIL("%s", RTE_NewClass);
    if (!ResolveOperand(module, words[2]))
        goto fault;
    PendingSave pending;
    if (call->numPending && !SavePendingHere(call, pending))
        goto fault;
    const RunRegisters* outer = m_pLiveRegisters;
    m_pLiveRegisters = call->live.Any() ? &call->live : nullptr;
    Instance* instance = module->New(static_cast<Class*>(type), reinterpret_cast<const void* const*>(words + 3));
    m_pLiveRegisters = outer;
    if (pending.count)
        RestorePendingHere(call, pending);
    // The constructors may have changed what a member reference reaches.
    // An instance whose constructor failed is stored all the same, so that
    // it can be deleted.
    IVariable* destination = ResolveOperand(module, words[2]);
    if (!destination)
        goto fault;
    destination->SetPtr(instance);
    if (ERRORS_CHANGED())
        goto fault;
    NEXT();
}

L_DELETE : {
    SAVE_IP();
    const RunCall* call = op->x.call;
    IVariable* slot = ResolveOperand(top->function->GetModule(), call->stat->Words()[1]);
    if (!slot)
        goto fault;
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
    PendingSave pending;
    if (call->numPending && !SavePendingHere(call, pending))
        goto fault;
    const RunRegisters* outer = m_pLiveRegisters;
    m_pLiveRegisters = call->live.Any() ? &call->live : nullptr;
    instance->Delete();
    m_pLiveRegisters = outer;
    if (pending.count)
        RestorePendingHere(call, pending);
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
    NEXT();
}

L_IMOVE:
    op->a->w = op->x.word;
    NEXT();

L_INC:
    PutInt(op->a, WrapAdd(op->a->i, 1));
    NEXT();

L_DEC:
    PutInt(op->a, WrapSub(op->a->i, 1));
    NEXT();

L_PUSH : {
    if (thread->m_iDataCount + 2 > ScriptThread::DATA_WORDS) [[unlikely]]
        FAIL("%s", kStackOverflow);
    std::uintptr_t* data = thread->m_Data + thread->m_iDataCount;
    data[0] = op->x.word;
    data[1] = op->a->w;
    thread->m_iDataCount += 2;
    NEXT();
}

L_POP : {
    const int count = thread->m_iDataCount;
    if (static_cast<uint>(count) < top->dataFloor + 2 || thread->m_Data[count - 2] != op->x.word) [[unlikely]] {
        SAVE_IP();
        Error(kStackUnderflow);
        goto fault;
    }
    thread->m_iDataCount = count - 2;
    op->a->w = thread->m_Data[count - 1];
    NEXT();
}

L_MOVE_BLOCK:
    op->b->w = op->a->w;
    goto L_BLOCK;

L_BLOCK : {
    for (uint i = 0; i < op->extra; ++i) {
        const RunBlock& block = op->x.block[i];
        const int count = thread->m_iDataCount;
        if (block.word && block.opcode >= OP_POP && static_cast<uint>(count) >= top->dataFloor + 2 &&
            thread->m_Data[count - 2] == block.word) [[likely]] {
            thread->m_iDataCount = count - 2;
            block.variable->value.w = thread->m_Data[count - 1];
            continue;
        }
        SAVE_IP();
        const bool ok = block.opcode <= OP_PUSHV ? PushBlock(thread, block.opcode, block.variable, block.count)
                                                 : PopBlock(thread, block.opcode, block.variable, block.count);
        if (!ok)
            goto fault;
    }
    NEXT();
}

    // --- two operands

L_MOVE:
    op->b->w = op->a->w;
    NEXT();

L_MOVES : {
    IVariable* a = op->a;
    const uint before = m_iErrors;
    if (!CopyString(a->GetString(), reinterpret_cast<char**>(&op->b->p), op->imm != 0)) {
        SAVE_IP();
        StringRefused(a->GetString() ? qlr::strlen(a->GetString()) + 1 : 1, before);
        goto fault;
    }
    NEXT();
}

L_MOVEV:
    if (op->a->p && op->b->p)
        std::memmove(op->b->p, op->a->p, 3 * sizeof(float));
    NEXT();

L_MOVEA : {
    Variable* va = op->x.var;
    Variable* vb = op->y.var;
    if (op->imm) {
        if (vb->flags & VF_LOCAL)
            FAIL("%s", kResizeLocal);
        vb->elementCount = va->elementCount;
        vb->arrayLength = va->arrayLength;
    } else if (va->elementCount != vb->elementCount || va->arrayLength != vb->arrayLength) {
        FAIL("%s", kResizeInstanced);
    }
    op->b->w = op->a->w;
    NEXT();
}

L_MOVEFR : {
    IVariable* a = op->a;
    if (a->p) {
        CodeWord word;
        std::memcpy(&word, a->p, sizeof word);
        op->b->w = word;
    } else {
        op->b->w = 0;
    }
    NEXT();
}

L_MOVETR:
    op->b->SetPtr(op->a);
    NEXT();

L_CITF:
    PutFloat(op->b, static_cast<float>(op->a->i));
    NEXT();

L_CFTI:
    PutInt(op->b, TruncateToInt(op->a->f));
    NEXT();

L_IFV : {
    const Variable* va = op->x.var;
    IVariable* a = op->a;
    const auto index = static_cast<uint>(op->imm);
    const uint count = ElementCount(va);
    if (index >= count || (va->IsPtr() && !a->p))
        FAIL(kIndexRange, static_cast<int>(index), static_cast<int>(count));
    op->b->w = ReadElement(va, a, index);
    NEXT();
}

L_ITV : {
    const Variable* vb = op->x.var;
    IVariable* b = op->b;
    const auto index = static_cast<uint>(op->imm);
    const uint count = ElementCount(vb);
    if (index >= count || (vb->IsPtr() && !b->p))
        FAIL(kIndexRange, static_cast<int>(index), static_cast<int>(count));
    WriteElement(vb, b, index, op->a->w);
    NEXT();
}

L_CMPI:
    flags = CompareFlagsOf(WrapSub(op->b->i, op->a->i));
    NEXT();

L_CMPA : {
    // Instances, functions and handles are whole addresses: two that share
    // their low half still differ.
    const IVariable* a = op->a;
    const IVariable* b = op->b;
    const int difference = WrapSub(b->i, a->i);
    if (difference == 0 && a->w != b->w)
        flags = b->w < a->w ? CMP_LESS : CMP_GREATER;
    else
        flags = CompareFlagsOf(difference);
    NEXT();
}

L_CMPF:
    flags = CompareFlagsOf(op->b->f - op->a->f);
    NEXT();

L_CMPV : {
    const auto* x = static_cast<const float*>(op->a->p);
    const auto* y = static_cast<const float*>(op->b->p);
    flags = x && y && x[0] == y[0] && x[1] == y[1] && x[2] == y[2] ? CMP_EQUAL : CMP_GREATER;
    NEXT();
}

L_CMPS : {
    const IVariable* a = op->a;
    const IVariable* b = op->b;
    if (a->p == b->p) {
        flags = CMP_EQUAL;
    } else {
        const char* x = a->GetString() ? a->GetString() : "";
        const char* y = b->GetString() ? b->GetString() : "";
        flags = CompareFlagsOf(qlr::strcmp(y, x));
    }
    NEXT();
}

L_SIZEOF : {
    const Variable* va = op->x.var;
    int size = static_cast<int>(va->ArraySize());
    if (va->kind == VT_VECTOR)
        size /= 3;
    PutInt(op->b, size);
    NEXT();
}

    // --- three operands

L_CLAMPF : {
    IVariable* c = op->c;
    if (op->a->f > c->f)
        PutFloat(c, op->a->f);
    else if (c->f > op->b->f)
        PutFloat(c, op->b->f);
    NEXT();
}

L_CLAMPI : {
    IVariable* c = op->c;
    if (c->i < op->a->i)
        PutInt(c, op->a->i);
    else if (c->i > op->b->i)
        PutInt(c, op->b->i);
    NEXT();
}

L_FFV : {
    const Variable* va = op->x.var;
    IVariable* a = op->a;
    const auto index = static_cast<uint>(op->c->i);
    const uint count = ElementCount(va);
    if (index >= count || (va->IsPtr() && !a->p))
        FAIL(kIndexRange, static_cast<int>(index), static_cast<int>(count));
    op->b->w = ReadElement(va, a, index);
    NEXT();
}

L_FTV : {
    const Variable* vb = op->x.var;
    IVariable* b = op->b;
    const auto index = static_cast<uint>(op->c->i);
    const uint count = ElementCount(vb);
    if (index >= count || (vb->IsPtr() && !b->p))
        FAIL(kIndexRange, static_cast<int>(index), static_cast<int>(count));
    WriteElement(vb, b, index, op->a->w);
    NEXT();
}

L_CFV:
L_CTV:
    SAVE_IP();
    if (!CopyFromArray(op->x.var, op->y.var, op->a, op->b, static_cast<uint>(op->c->i), op->kind == RK_CTV) ||
        ERRORS_CHANGED())
        goto fault;
    NEXT();

L_MODI : {
    const int divisor = op->b->i;
    if (divisor == 0)
        FAIL("%s", kDivision);
    int quotient = 0, remainder = 0;
    if (divisor != -1)
        DivideSigned(divisors, op->a->i, divisor, quotient, remainder);
    PutInt(op->c, remainder);
    NEXT();
}

L_MODK : {
    int quotient, remainder;
    DivideByConstant(op->a->i, op->imm, op->x.word, quotient, remainder);
    PutInt(op->c, remainder);
    NEXT();
}

L_ADDI:
    PutInt(op->c, WrapAdd(op->a->i, op->b->i));
    NEXT();

L_ADDF:
    PutFloat(op->c, op->a->f + op->b->f);
    NEXT();

L_ADDV : {
    const auto* x = static_cast<const float*>(op->a->p);
    const auto* y = static_cast<const float*>(op->b->p);
    auto* z = static_cast<float*>(op->c->p);
    if (x && y && z) {
        const float r0 = x[0] + y[0], r1 = x[1] + y[1], r2 = x[2] + y[2];
        z[0] = r0;
        z[1] = r1;
        z[2] = r2;
    }
    NEXT();
}

L_APPENDK : {
    // A literal (its length at imm) onto the string last grown in place,
    // with room left: straight on where the text ends.
    char* current = static_cast<char*>(op->c->p);
    uint length, capacity;
    const auto more = static_cast<uint>(op->imm);
    if (GrownText::Length(current, length, capacity) && uint64_t(length) + more + 1 + sizeof(uint) <= capacity &&
        uint64_t(length) + more + 1 <= m_iStringLimit) [[likely]] {
        char* const to = current + length;
        const char* const from = static_cast<const char*>(op->b->p);
        if (more >= 8 && more <= 16) {
            // Two words that may overlap: no call for a short literal.
            std::memcpy(to, from, 8);
            std::memcpy(to + more - 8, from + more - 8, 8);
        } else {
            std::memcpy(to, from, more);
        }
        to[more] = 0;
        GrownText::SetLength(current, length + more, capacity);
        NEXT();
    }
    goto L_ADDS;
}

L_ADDS:
    if (!Concatenate(op->a, op->b, op->c)) {
        SAVE_IP();
        goto fault;
    }
    NEXT();

L_ANDI : {
    const int r = op->a->i & op->b->i;
    PutInt(op->c, r);
    flags = CompareFlagsOf(r);
    NEXT();
}

L_ORI : {
    const int r = op->a->i | op->b->i;
    PutInt(op->c, r);
    flags = CompareFlagsOf(r);
    NEXT();
}

L_EORI:
    PutInt(op->c, op->a->i ^ op->b->i);
    NEXT();

L_LSLI:
    PutInt(op->c, static_cast<int>(static_cast<uint32_t>(op->a->i) << (op->b->i & 31)));
    NEXT();

L_ASRI:
    PutInt(op->c, op->a->i >> (op->b->i & 31));
    NEXT();

L_SUBI:
    PutInt(op->c, WrapSub(op->a->i, op->b->i));
    NEXT();

L_SUBF:
    PutFloat(op->c, op->a->f - op->b->f);
    NEXT();

L_SUBV : {
    const auto* x = static_cast<const float*>(op->a->p);
    const auto* y = static_cast<const float*>(op->b->p);
    auto* z = static_cast<float*>(op->c->p);
    if (x && y && z) {
        const float r0 = x[0] - y[0], r1 = x[1] - y[1], r2 = x[2] - y[2];
        z[0] = r0;
        z[1] = r1;
        z[2] = r2;
    }
    NEXT();
}

L_MULI:
    PutInt(op->c, WrapMul(op->a->i, op->b->i));
    NEXT();

L_MULF:
    PutFloat(op->c, op->a->f * op->b->f);
    NEXT();

L_CROSSV : {
    const auto* x = static_cast<const float*>(op->a->p);
    const auto* y = static_cast<const float*>(op->b->p);
    auto* z = static_cast<float*>(op->c->p);
    if (x && y && z) {
        const double ax = x[0], ay = x[1], az = x[2], bx = y[0], by = y[1], bz = y[2];
        const auto r0 = static_cast<float>(ay * bz - by * az);
        const auto r1 = static_cast<float>(bx * az - ax * bz);
        const auto r2 = static_cast<float>(by * ax - ay * bx);
        z[0] = r0;
        z[1] = r1;
        z[2] = r2;
    }
    NEXT();
}

L_SCALEV : {
    const auto* x = static_cast<const float*>(op->a->p);
    auto* z = static_cast<float*>(op->c->p);
    if (x && z) {
        const float s = op->b->f;
        const float r0 = x[0] * s, r1 = x[1] * s, r2 = x[2] * s;
        z[0] = r0;
        z[1] = r1;
        z[2] = r2;
    }
    NEXT();
}

L_DOTV : {
    const auto* x = static_cast<const float*>(op->a->p);
    const auto* y = static_cast<const float*>(op->b->p);
    double sum = 0.0;
    if (x && y) {
        sum = static_cast<double>(x[1]) * y[1];
        sum += static_cast<double>(x[0]) * y[0];
        sum += static_cast<double>(x[2]) * y[2];
    }
    PutFloat(op->c, static_cast<float>(sum));
    NEXT();
}

L_DIVI : {
    const int divisor = op->b->i;
    if (divisor == 0)
        FAIL("%s", kDivision);
    int quotient = WrapSub(0, op->a->i), remainder = 0;
    if (divisor != -1)
        DivideSigned(divisors, op->a->i, divisor, quotient, remainder);
    PutInt(op->c, quotient);
    NEXT();
}

L_DIVK : {
    int quotient, remainder;
    DivideByConstant(op->a->i, op->imm, op->x.word, quotient, remainder);
    PutInt(op->c, quotient);
    NEXT();
}

L_DIVF:
    if (op->b->f == 0.0f)
        FAIL("%s", kDivision);
    PutFloat(op->c, op->a->f / op->b->f);
    NEXT();

    // --- joined instructions

    BRANCHES(L_CMPI_, flags = CompareFlagsOf(WrapSub(op->b->i, op->a->i)));
    BRANCHES(L_CMPF_, flags = CompareFlagsOf(op->b->f - op->a->f));
    BRANCHES(L_STEP_, PutInt(op->c, WrapAdd(op->c->i, op->imm)); flags = CompareFlagsOf(WrapSub(op->b->i, op->a->i)));

L_MADDF : {
    // Each step rounds to a float, as the two instructions do.
    const float product = op->a->f * op->b->f;
    PutFloat(op->y.operand, product);
    PutFloat(op->c, product + op->x.operand->f);
    NEXT();
}

L_MADDF_LOOP : {
    // The multiply-add and the counter step after it, round and round with
    // every value in a register; the words are written once the loop ends.
    // Each step rounds to a float and the counter wraps, as the records do.
    const RunOp* step = op + 1;
    IVariable* const counter = step->c;
    const bool counterSecond = step->b == counter; // the flags come from b - a
    const int limit = counterSecond ? step->a->i : step->b->i;
    const int delta = step->imm;
    const uint again = static_cast<uint>(op->imm);
    const bool running = op->a == op->c; // the sum is the next factor
    const float factor = op->b->f, addend = op->x.operand->f;
    float value = op->a->f, product, sum;
    int n = counter->i;
    uint outcome;
    do {
        product = value * factor;
        sum = product + addend;
        if (running)
            value = sum;
        n = WrapAdd(n, delta);
        const int d = counterSecond ? WrapSub(n, limit) : WrapSub(limit, n);
        outcome = d == 0 ? 2u : d < 0 ? 1u : 0u;
    } while ((again >> outcome) & 1u);
    PutFloat(op->y.operand, product);
    PutFloat(op->c, sum);
    PutInt(counter, n);
    flags = CompareOutcomeFlags(outcome);
    GO(step->x.target == op ? step->y.next : step->x.target);
}

L_MODK_ADDI : {
    // The remainder lands in its register as the two instructions leave it.
    int quotient, remainder;
    DivideByConstant(op->a->i, op->imm, op->x.word, quotient, remainder);
    PutInt(op->y.operand, remainder);
    PutInt(op->c, WrapAdd(remainder, op->b->i));
    NEXT();
}

L_MULI_ADDI : {
    const int product = WrapMul(op->a->i, op->b->i);
    PutInt(op->y.operand, product);
    PutInt(op->c, WrapAdd(product, op->x.operand->i));
    NEXT();
}

fault:
    // A run-time error ends the run.
    AbortRun(thread, stopDepth);
done:
    --thread->m_iRuns;
    if (keep) {
        RestoreLiveRegisters(*keep, kept);
        m_pLiveRegisters = keep;
    }

#undef BYTECODE
#undef DISPATCH
#undef NEXT
#undef GO
#undef SAVE_IP
#undef FAIL
#undef ERRORS_CHANGED
#undef HOLDER
#undef BRANCHES
#undef TAKE_IF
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
