// The script native library and the helpers natives share. Each native is
// written for the call form its script declaration must have; the binding
// checks every declared parameter against the kind the native reads, so a
// declaration that does not fit leaves the function unbound (and the link
// check reports it) instead of handing the native a value of another kind.
#include "script/qlr_scriptlibrary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/qlr_memory.h"
#include "core/qlr_services.h"
#include "core/qlr_timer.h"
#include "files/qlr_datetime.h"
#include "files/qlr_tparser.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptvalue.h"

namespace qlr {

// ---------------------------------------------------------------------------
// Random numbers

namespace {

uint g_randomState = 1;

} // namespace

void SeedScriptRandom(uint seed)
{
    g_randomState = seed;
}

int NextScriptRandom()
{
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

// ---------------------------------------------------------------------------
// Numbers from text

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double ScriptStrtod(const char* text, const char** end)
{
    if (end)
        *end = text;
    if (!text)
        return 0.0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // from_chars reads the C form whatever the locale says and rounds
    // correctly; a second sign is no number.
    if (*p == '+' || *p == '-')
        return 0.0;
    double value = 0.0;
    const auto parsed = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (parsed.ptr == p)
        return 0.0;
    if (parsed.ec == std::errc::result_out_of_range) {
        // Beyond the range: infinity, or zero for a tiny value (a negative
        // exponent), as strtod answers.
        const char* e = p;
        while (e < parsed.ptr && *e != 'e' && *e != 'E')
            ++e;
        value = e < parsed.ptr && e[1] == '-' ? 0.0 : HUGE_VAL;
    }
    if (end)
        *end = parsed.ptr;
    return negative ? -value : value;
}

double ScriptAtof(const char* text)
{
    return ScriptStrtod(text, nullptr);
}

int ScriptAtoi(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // A 32-bit long: values beyond its range saturate.
    long long value = 0;
    for (; IsDigitChar(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > 2147483647LL ? 2147483647 : static_cast<int>(value);
}

// ---------------------------------------------------------------------------
// Helpers natives share

namespace scriptlib {

void Error(const char* text)
{
    if (ScriptContext* context = Context())
        context->Error(text);
}

const Variable* ParmDef(uint index)
{
    ScriptContext* context = Context();
    return context ? context->GetParmDef(index) : nullptr;
}

namespace {

bool IsAllocated(ScriptContext* context, const char* text)
{
    return text && text != context->GetEmptyString() && !context->IsStatic(text);
}

} // namespace

bool StoreText(IVariable* word, const char* text, uint length)
{
    ScriptContext* context = Context();
    if (!word || !context)
        return false;
    if (!text) {
        text = "";
        length = 0;
    }
    char* current = static_cast<char*>(word->p);
    if (IsAllocated(context, current) && ScriptContext::MemSize(current) > length) {
        std::memmove(current, text, length);
        current[length] = 0;
        return true;
    }
    if (length == 0) {
        if (IsAllocated(context, current))
            context->FreeString(current);
        word->SetPtr(context->GetEmptyString());
        return true;
    }
    char* copy = context->AllocString(length + 1, nullptr);
    if (!copy)
        return false;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    if (IsAllocated(context, current))
        context->FreeString(current);
    word->SetPtr(copy);
    return true;
}

bool StoreText(IVariable* word, const char* text)
{
    ScriptContext* context = Context();
    if (!word || !context)
        return false;
    if (!text)
        text = context->GetEmptyString();
    if (text == context->GetEmptyString() || context->IsStatic(text)) {
        char* current = static_cast<char*>(word->p);
        if (current != text && IsAllocated(context, current))
            context->FreeString(current);
        word->SetPtr(text);
        return true;
    }
    return StoreText(word, text, qlr::strlen(text));
}

bool NextToken(const char** cursor, const char** start, uint* length, int* type)
{
    CParser::Init();
    const char* p = *cursor;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (p[0] == '/' && p[1] == '*') {
            const char* close = std::strstr(p + 2, "*/");
            p = close ? close + 2 : p + std::strlen(p);
            continue;
        }
        break;
    }
    *cursor = p;
    if (!*p || *p == '\r' || *p == '\n' || (p[0] == '/' && p[1] == '/'))
        return false;
    const char* end = p + std::strlen(p);
    int kind = 0;
    int n = 0;
    const char* after = CParser::ParseNumber(p, end, &kind);
    if (!after) {
        if (CParser::FindToken(p, end, &n)) {
            after = p + n;
            kind = TT_SYMBOL;
        } else {
            after = CParser::ParseString(p, end, &kind);
            if (!after) { // a quote never closed
                after = end;
                kind = TT_UNTERMINATED;
            } else if (after == p) {
                after = p + 1;
                kind = TT_STRING;
            }
        }
    }
    *start = p;
    *length = static_cast<uint>(after - p);
    *type = kind;
    *cursor = after;
    return true;
}

bool AnyArg(const Variable* v)
{
    return v != nullptr;
}
bool IntArg(const Variable* v)
{
    return native::IsKind(v, VT_INT, false);
}
bool FloatArg(const Variable* v)
{
    return native::IsKind(v, VT_FLOAT, false);
}
bool StringArg(const Variable* v)
{
    return native::IsKind(v, VT_STRING, false);
}
bool StringArrayArg(const Variable* v)
{
    return native::IsKind(v, VT_STRING, true);
}
bool InstanceArg(const Variable* v)
{
    return native::IsKind(v, VT_CLASS, false);
}
bool VectorArg(const Variable* v)
{
    return native::IsSingleVector(v);
}
bool FloatsArg(const Variable* v)
{
    return native::IsKind(v, VT_VECTOR, true) || native::IsKind(v, VT_FLOAT, true);
}
bool IntsArg(const Variable* v)
{
    return native::IsKind(v, VT_INT, true);
}
bool TypeArg(const Variable* v)
{
    return v && !v->IsPtr() && (v->kind == VT_INT || v->kind == VT_CLASS || IsHandleKind(v->kind));
}
bool HandleArg(const Variable* v)
{
    return v && !v->IsPtr() && (v->kind == VT_INT || IsHandleKind(v->kind));
}
bool ArrayArg(const Variable* v)
{
    return v && v->IsPtr();
}
bool VoidResult(const Variable* v)
{
    return !v || v->kind == VT_VOID;
}

Funct* DeclaredNative(ScriptModule* module, const char* name)
{
    Funct* function = module ? module->GetFunction(name) : nullptr;
    return function && !function->IsFlagSet(FF_BODY) ? function : nullptr;
}

Funct* BindRaw(ScriptModule* module, const char* name, void (*entry)(IVariable** args, Variable* result),
               native::Accepts result, std::initializer_list<native::Accepts> params)
{
    if (!DeclaredNative(module, name))
        return nullptr;
    const native::Signature signature{false, static_cast<uint>(params.size()), params.begin(), result};
    return module->LinkNativeFunction(
        name, NativeCall::Make(&native::FunctionThunk<void, IVariable**, Variable*>::Call, entry), signature);
}

} // namespace scriptlib

using namespace scriptlib;

// ---------------------------------------------------------------------------
// The natives

namespace {

// One native of the library: its name, its entry, and for the
// argument-array form the kinds of its parameters and result.
struct RawEntry {
    const char* name;
    void (*entry)(IVariable** args, Variable* result);
    native::Accepts result;
    std::initializer_list<native::Accepts> params;
};

void SetResultInt(Variable* result, int value)
{
    if (result)
        result->value.SetInt(value);
}

// The type of that address known to one of the context's modules, or null.
VarType* KnownType(const void* address)
{
    ScriptContext* context = Context();
    if (!address || !context)
        return nullptr;
    for (uint m = 0; m < context->GetNumModules(); ++m) {
        ScriptModule* module = context->GetModule(m);
        if (!module)
            continue;
        Array<VarType*>& types = module->GetVarTypes();
        for (uint i = 0; i < types.Count(); ++i) {
            if (types[i] == address)
                return types[i];
        }
    }
    return nullptr;
}

// --- types and instances

void Native_Type(IVariable** args, Variable* result)
{
    ScriptContext* context = Context();
    VarType* type = context ? context->FindType(args[0]->GetString(), true) : nullptr;
    if (result)
        result->value.SetPtr(type);
}

void Native_IsInherited(IVariable** args, Variable* result)
{
    auto* instance = static_cast<Instance*>(args[0]->p);
    SetResultInt(result, 0);
    if (!instance) {
        Error(ScriptContext::RTE_NullPointerError);
        return;
    }
    VarType* type = KnownType(args[1]->p);
    if (type && type->GetVType() == VT_CLASS && instance->GetClass())
        SetResultInt(result, instance->GetClass()->IsInherited(type) ? 1 : 0);
}

void Native_IsTypeInherited(IVariable** args, Variable* result)
{
    SetResultInt(result, 0);
    ScriptContext* context = Context();
    VarType* type = KnownType(args[0]->p);
    VarType* base = KnownType(args[1]->p);
    if (!context || !type || !base)
        return;
    VarType* again = context->FindType(type->GetName(), false);
    if (again && again->GetVType() == VT_CLASS)
        SetResultInt(result, static_cast<Class*>(again)->IsInherited(base) ? 1 : 0);
}

void Native_ClassName(IVariable** args, Variable* result)
{
    auto* instance = static_cast<Instance*>(args[0]->p);
    if (!instance) {
        Error(ScriptContext::RTE_NullPointerError);
        native::StoreTextResult(result, nullptr);
        return;
    }
    const Class* cls = instance->GetClass();
    native::StoreTextResult(result, cls ? cls->GetName() : nullptr);
}

void Native_Spawn(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetPtr(nullptr);
    VarType* type = KnownType(args[0]->p);
    if (!type || type->GetVType() != VT_CLASS || !type->GetModule())
        return;
    auto* cls = static_cast<Class*>(type);
    Instance* instance = cls->GetModule()->New(cls, true, nullptr);
    if (result)
        result->value.SetPtr(instance);
}

// --- threads and debugging

void Native_Idle(IVariable**, Variable*)
{
    ScriptContext* context = Context();
    if (!context)
        return;
    // The pass of threads nobody owns, advanced by the engine's frame time
    // in hundredths of a second (its time slice is in milliseconds).
    EngineService* engine = GetEngineService();
    const double slice = engine ? engine->GetTimeSlice() : 0.0;
    context->ProcessThreads(static_cast<float>(slice / 10.0), 0);
}

void Native_Watch(IVariable**, Variable*)
{
    ScriptContext* context = Context();
    if (const Variable* declared = ParmDef(0))
        context->AddWatchVariable(const_cast<Variable*>(declared));
}

// The name of a thread's entry function, or null without a frame.
const char* EntryName(const ScriptThread* thread)
{
    if (thread->GetStackPos() < 1)
        return nullptr;
    const Funct* entry = thread->GetStack(1)->function;
    return entry ? entry->GetName() : nullptr;
}

bool SameName(const char* a, const char* b)
{
    return a && b && (a == b || qlr::strcmp(a, b) == 0);
}

void Native_KillThread(IVariable** args, Variable* result)
{
    auto* instance = static_cast<Instance*>(args[0]->p);
    const char* name = args[1]->GetString();
    SetResultInt(result, 0);
    if (!instance) {
        Error(ScriptContext::RTE_NullPointerError);
        return;
    }
    int killed = 0;
    for (ScriptThread* thread = instance->GetThreads(); thread;) {
        ScriptThread* next = thread->GetOwnerNext();
        if (thread->GetState() != ScriptThread::ST_FINISHED && SameName(EntryName(thread), name)) {
            thread->Kill();
            ++killed;
        }
        thread = next;
    }
    SetResultInt(result, killed);
}

void Native_ThreadFunction(IVariable** args, Variable* result)
{
    ScriptContext* context = Context();
    auto* instance = static_cast<Instance*>(args[0]->p);
    const char* name = args[1]->GetString();
    const int back = args[2]->i;
    native::StoreTextResult(result, nullptr);
    ScriptThread* found = nullptr;
    if (instance) {
        for (ScriptThread* t = instance->GetThreads(); t && !found; t = t->GetOwnerNext()) {
            if (SameName(EntryName(t), name))
                found = t;
        }
    } else {
        for (ScriptThread* t = context->GetFirstThread(); t && !found; t = t->GetNext()) {
            if (!t->GetOwner() && SameName(EntryName(t), name))
                found = t;
        }
    }
    if (!found)
        return;
    // Frames 1 (the entry) to the thread's depth.
    const int depth = found->GetStackPos();
    int frame = back >= depth || back < 0 ? (back < 0 ? depth : 1) : depth - back;
    if (frame < 1)
        frame = 1;
    const VMStack* stack = found->GetStack(frame);
    const Funct* function = stack->function;
    native::StoreTextResult(result, function ? function->GetName() : nullptr);
    if (!IsWritable(ParmDef(3)) || !function)
        return;
    uint line = 0;
    const ScriptModule* module = function->GetModule();
    const DebugInfo* info = module ? module->GetDebugInfo() : nullptr;
    const StaticBuffer* code = module ? module->GetStaticBuffer() : nullptr;
    const auto ip = reinterpret_cast<std::uintptr_t>(stack->ip);
    const auto base = code ? reinterpret_cast<std::uintptr_t>(code->GetData()) : 0;
    if (info && code && ip >= base)
        info->GetLineInfoByOffset(static_cast<uint>(ip - base), nullptr, &line);
    args[3]->SetInt(static_cast<int>(line));
}

// --- strings

// Text results: the result's own block takes the text when it has room.
void PutText(Variable* result, const char* text, uint length)
{
    if (result && !StoreText(&result->value, text, length))
        Error("Out of memory!");
}

void Native_tostr(IVariable** args, Variable* result)
{
    const char c = static_cast<char>(args[0]->i);
    PutText(result, &c, c ? 1 : 0);
}

void Native_itoa(IVariable** args, Variable* result)
{
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", args[0]->i);
    PutText(result, text, static_cast<uint>(n));
}

void Native_ftoa(IVariable** args, Variable* result)
{
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%g", static_cast<double>(args[0]->f));
    PutText(result, text, static_cast<uint>(n));
}

int Native_atoi(const char* text)
{
    return ScriptAtoi(text);
}

float Native_atof(const char* text)
{
    return static_cast<float>(ScriptAtof(text));
}

int Native_strlen(const char* text)
{
    return text ? static_cast<int>(qlr::strlen(text)) : 0;
}

int Native_strstr(const char* text, const char* pattern)
{
    if (!text || !pattern)
        return -1;
    const char* found = std::strstr(text, pattern);
    return found ? static_cast<int>(found - text) : -1;
}

int Native_strstroff(const char* text, int offset, const char* pattern)
{
    if (!text || !pattern || offset < 0)
        return -1;
    const uint length = qlr::strlen(text);
    const uint patternLength = qlr::strlen(pattern);
    if (static_cast<uint>(offset) > length || length - static_cast<uint>(offset) < patternLength)
        return -1;
    const char* found = std::strstr(text + offset, pattern);
    return found ? static_cast<int>(found - text) : -1;
}

void Native_substr(IVariable** args, Variable* result)
{
    const char* text = args[0]->GetString();
    const int start = args[1]->i;
    const int length = args[2]->i;
    const uint total = text ? qlr::strlen(text) : 0;
    if (start < 0 || length < 0 || static_cast<uint>(start) > total ||
        static_cast<uint>(length) > total - static_cast<uint>(start)) {
        Error(ScriptContext::RTE_WrongParameterValue);
        PutText(result, "", 0);
        return;
    }
    PutText(result, text + start, static_cast<uint>(length));
}

// The text without leading and trailing spaces: [*first, *first + *length).
void TrimRange(const char* text, const char** first, uint* length)
{
    if (!text)
        text = "";
    while (*text == ' ')
        ++text;
    uint n = qlr::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    *first = text;
    *length = n;
}

void Native_trim(IVariable** args, Variable* result)
{
    const char* first;
    uint length;
    TrimRange(args[0]->GetString(), &first, &length);
    PutText(result, first, length);
}

void Native_triminplace(IVariable** args, Variable* result)
{
    SetResultInt(result, 0);
    if (!IsWritable(ParmDef(0)))
        return;
    const char* first;
    uint length;
    TrimRange(args[0]->GetString(), &first, &length);
    if (!StoreText(args[0], first, length)) {
        Error("Out of memory!");
        return;
    }
    SetResultInt(result, static_cast<int>(length));
}

void Native_strlower(IVariable** args, Variable* result)
{
    const char* text = args[0]->GetString();
    const uint length = text ? qlr::strlen(text) : 0;
    SetResultInt(result, static_cast<int>(length));
    // A constant keeps its text; a text shared from a module's pool is
    // copied first, never written where it lies.
    if (!IsWritable(ParmDef(0)) || !length)
        return;
    ScriptContext* context = Context();
    if (context->IsStatic(text) && !StoreText(args[0], text, length)) {
        Error("Out of memory!");
        return;
    }
    for (char* c = static_cast<char*>(args[0]->p); *c; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = static_cast<char>(*c - 'A' + 'a');
    }
}

// The string elements of an array argument: their words and how many the
// declaration holds.
IVariable* StringElements(IVariable* word, uint index, uint* count)
{
    const Variable* declared = ParmDef(index);
    *count = declared && declared->IsPtr() && declared->kind == VT_STRING && word->p ? declared->ArraySize() : 0;
    return static_cast<IVariable*>(word->p);
}

void Native_ParseString(IVariable** args, Variable* result)
{
    uint capacity;
    IVariable* elements = StringElements(args[1], 1, &capacity);
    const char* cursor = args[0]->GetString();
    int count = 0;
    if (cursor) {
        const char* start;
        uint length;
        int type;
        while (NextToken(&cursor, &start, &length, &type)) {
            if (static_cast<uint>(count) < capacity && !StoreText(&elements[count], start, length)) {
                Error("Out of memory!");
                break;
            }
            ++count;
        }
    }
    SetResultInt(result, count);
}

void Native_ParseStringEx(IVariable** args, Variable* result)
{
    SetResultInt(result, 0);
    if (!IsWritable(ParmDef(0)) || !IsWritable(ParmDef(1))) {
        Error("parameter is constant");
        return;
    }
    const char* p = args[0]->GetString();
    if (!p)
        p = "";
    // Blanks, tabs and comments; "//" skips up to the next ';'.
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (p[0] == '/' && p[1] == '*') {
            const char* close = std::strstr(p + 2, "*/");
            p = close ? close + 2 : p + qlr::strlen(p);
            continue;
        }
        if (p[0] == '/' && p[1] == '/') {
            const char* semicolon = std::strchr(p + 2, ';');
            p = semicolon ? semicolon + 1 : p + qlr::strlen(p);
            continue;
        }
        break;
    }
    int kind = 0;
    const char* token = p;
    uint length = 0;
    const char* rest = p;
    if (!*p) {
        kind = 0;
    } else if (*p == '\r' || *p == '\n') {
        kind = 5;
        rest = p + (p[0] == '\r' && p[1] == '\n' ? 2 : 1);
        token = "\n";
        length = 1;
    } else {
        const char* cursor = p;
        int type = 0;
        NextToken(&cursor, &token, &length, &type);
        rest = cursor;
        switch (type) {
        case TT_NUMBER:
        case TT_HEXADECIMAL:
            kind = 4;
            break;
        case TT_SYMBOL:
            kind = 1;
            break;
        case TT_QSTRING:
            kind = 2;
            ++token; // without its quotes
            length -= 2;
            break;
        case TT_UNTERMINATED:
            kind = 2;
            ++token;
            --length;
            break;
        default:
            kind = 3;
            break;
        }
    }
    // The token first: it may lie in the input's own block, which the rest
    // then moves within.
    if (!StoreText(args[1], token, length) || !StoreText(args[0], rest, qlr::strlen(rest))) {
        Error("Out of memory!");
        return;
    }
    SetResultInt(result, kind);
}

// --- mathematics

float Native_sqrt(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}
float Native_sin(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
float Native_cos(float x)
{
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
float Native_tan(float x)
{
    return static_cast<float>(std::tan(static_cast<double>(x)));
}
float Native_pow(float x, float y)
{
    return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
}
float Native_atan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
double Clamp1(float x)
{
    return x < -1.0f ? -1.0 : x > 1.0f ? 1.0 : static_cast<double>(x);
}
float Native_asin(float x)
{
    return static_cast<float>(std::asin(Clamp1(x)));
}
float Native_acos(float x)
{
    return static_cast<float>(std::acos(Clamp1(x)));
}
float Native_fabs(float x)
{
    return std::fabs(x);
}
int Native_abs(int x)
{
    return x < 0 ? static_cast<int>(0u - static_cast<uint>(x)) : x;
}
int Native_floor(float x)
{
    const double f = std::floor(static_cast<double>(x));
    // Outside the int range (and NaN) the conversion has no value of its
    // own: the nearest bound, 0 for NaN.
    if (!(f == f))
        return 0;
    if (f >= 2147483647.0)
        return 2147483647;
    if (f <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(f);
}
float Native_FixAngle(float degrees)
{
    // The remainder, not a loop: 1e30 would take forever one turn at a time.
    float r = static_cast<float>(std::fmod(static_cast<double>(degrees), 360.0));
    if (r < 0.0f)
        r += 360.0f;
    if (r >= 360.0f) // a tiny negative remainder rounds up to 360
        r -= 360.0f;
    return r;
}

// --- variables by name

// Elements of a variable: vectors count whole, a plain value is one.
uint ElementCount(const Variable* v)
{
    if (v->kind == VT_VECTOR)
        return v->arrayLength ? v->arrayLength : 1u;
    return v->IsPtr() ? v->ArraySize() : 1u;
}

// The bytes of element i of a variable whose value word is `word`, and the
// word itself for a plain value (whose single element it holds).
void* ElementAt(const Variable* v, IVariable* word, uint i)
{
    if (!v->IsPtr())
        return word;
    const uint width = v->kind == VT_VECTOR ? 12u : ElementWidth(v->kind);
    return static_cast<char*>(word->p) + static_cast<size_t>(i) * width;
}

// Copies one element between two places of the same kind.
bool CopyElement(uint kind, const Variable* fromVar, IVariable* fromWord, uint fromIndex, const Variable* toVar,
                 IVariable* toWord, uint toIndex)
{
    void* from = ElementAt(fromVar, fromWord, fromIndex);
    void* to = ElementAt(toVar, toWord, toIndex);
    if (!from || !to)
        return false;
    switch (kind) {
    case VT_VECTOR: {
        const float* source = fromVar->IsPtr() ? static_cast<float*>(from) : nullptr;
        float* target = toVar->IsPtr() ? static_cast<float*>(to) : nullptr;
        if (!source || !target)
            return false;
        std::memmove(target, source, 3 * sizeof(float));
        return true;
    }
    case VT_INT:
    case VT_FLOAT: {
        int bits;
        if (fromVar->IsPtr())
            std::memcpy(&bits, from, sizeof bits);
        else
            bits = static_cast<IVariable*>(from)->i;
        if (toVar->IsPtr())
            std::memcpy(to, &bits, sizeof bits);
        else
            static_cast<IVariable*>(to)->SetInt(bits);
        return true;
    }
    case VT_STRING:
        return StoreText(static_cast<IVariable*>(to), static_cast<IVariable*>(from)->GetString());
    default:
        *static_cast<IVariable*>(to) = *static_cast<IVariable*>(from);
        return true;
    }
}

// The variable named by an instance (its member) or null (a global of the
// context), with its value word.
const Variable* FindNamedVariable(Instance* instance, const char* name, IVariable** word)
{
    if (!name)
        return nullptr;
    if (instance) {
        Class* cls = instance->GetClass();
        const int index = cls ? cls->GetVariableIndex(name) : -1;
        if (index < 0 || static_cast<uint>(index) >= cls->GetNumVariables())
            return nullptr;
        *word = instance->GetIVariable(static_cast<uint>(index));
        return cls->GetVariable(static_cast<uint>(index));
    }
    ScriptContext* context = Context();
    Variable* global = context ? context->GetVariable(name) : nullptr;
    if (global)
        *word = &global->value;
    return global;
}

// GetValue (toValue) and SetValue: count elements of the declared value
// parameter against elements index * count onwards of the named variable,
// all of which it must hold.
bool TransferValue(IVariable** args, bool toValue)
{
    const Variable* declared = ParmDef(3);
    IVariable* word = nullptr;
    const Variable* variable = FindNamedVariable(static_cast<Instance*>(args[0]->p), args[1]->GetString(), &word);
    if (!declared || !variable || variable->kind != declared->kind)
        return false;
    const int index = args[2]->i;
    const uint count = ElementCount(declared);
    const uint available = ElementCount(variable);
    if (index < 0 || count == 0 || count > available || static_cast<uint>(index) > (available - count) / count)
        return false;
    if (!toValue && declared->kind == VT_STRING && count > 1)
        return false; // string arrays are not set by name
    const uint first = static_cast<uint>(index) * count;
    for (uint i = 0; i < count; ++i) {
        const bool ok = toValue ? CopyElement(declared->kind, variable, word, first + i, declared, args[3], i)
                                : CopyElement(declared->kind, declared, args[3], i, variable, word, first + i);
        if (!ok)
            return false;
    }
    return true;
}

void Native_GetValue(IVariable** args, Variable* result)
{
    SetResultInt(result, TransferValue(args, true) ? 1 : 0);
}

void Native_SetValue(IVariable** args, Variable* result)
{
    SetResultInt(result, TransferValue(args, false) ? 1 : 0);
}

// Text parsed as a value: nothing is included or defined by it.
class ValueParser : public EParser {
public:
    bool IncludeAllowed(const char*) override { return false; }
};

void Native_SetVar(IVariable** args, Variable* result)
{
    SetResultInt(result, 0);
    const Variable* declared = ParmDef(0);
    const char* text = args[1]->GetString();
    if (!declared || !text)
        return;
    String source;
    switch (declared->kind) {
    case VT_INT:
    case VT_FLOAT:
        for (const char* c = text; *c; ++c) {
            if (!IsDigitChar(*c) && *c != ' ' && *c != '\t' && *c != '-' && *c != '.')
                return;
        }
        source = text;
        break;
    case VT_VECTOR:
    case VT_STRING:
        source = "\"";
        source += text;
        source += "\"";
        break;
    default:
        return;
    }
    ValueParser parser;
    if (parser.Parse(CStr("SetVar"), source.cstr(), static_cast<int>(source.Length())) != PE_OK ||
        parser.GetNumLines() == 0 || parser.GetLine(0)->numTokens == 0)
        return;
    const TToken* token = parser.GetToken(parser.GetLine(0), 0);
    // The declaration's element 0 of the argument's value.
    SetResultInt(result, declared->Set(token, args[0], 0) ? 1 : 0);
}

// --- random numbers, sorting and the rest

int Native_rand(int min, int max)
{
    const long long range = static_cast<long long>(max) - min;
    if (range <= 0)
        return min;
    const long long r = NextScriptRandom();
    const long long value = min + r * range / 32767;
    if (value < INT32_MIN || value > INT32_MAX)
        return min;
    return value >= max ? max - 1 : static_cast<int>(value);
}

int Native_randomize(int seed)
{
    if (seed == -1)
        seed = static_cast<int>(Timer::GetTime(1000));
    SeedScriptRandom(static_cast<uint>(seed));
    return seed;
}

float Native_frand(float min, float max)
{
    const float r = static_cast<float>(NextScriptRandom());
    return min + r / 32767.0f * (max - min - 0.00001f);
}

void Native_Sort(IVariable** args, Variable*)
{
    const Variable* declared = ParmDef(0);
    int count = args[1]->i;
    if (!declared || !declared->IsPtr() || !IsWritable(declared) || !args[0]->p || count < 2)
        return;
    // At most the elements the array has.
    if (static_cast<uint>(count) > declared->ArraySize())
        count = static_cast<int>(declared->ArraySize());
    switch (declared->kind) {
    case VT_INT: {
        int* e = static_cast<int*>(args[0]->p);
        std::sort(e, e + count);
        break;
    }
    case VT_FLOAT: {
        float* e = static_cast<float*>(args[0]->p);
        // NaNs last: the order must be strict for any elements.
        std::sort(e, e + count, [](float a, float b) { return !(a != a) && ((b != b) || a < b); });
        break;
    }
    case VT_STRING: {
        const char** e = static_cast<const char**>(args[0]->p);
        std::stable_sort(e, e + count,
                         [](const char* a, const char* b) { return qlr_strcmpi(a ? a : "", b ? b : "") < 0; });
        break;
    }
    default:
        break;
    }
}

void Native_MemoryValidation(int enable)
{
    MemoryManager::SetValidation(enable != 0);
    if (enable)
        MemoryManager::Validate();
}

void ClockTime(IVariable** args, bool utc, bool date)
{
    SDateTime now;
    if (utc)
        now.SetCurrentUTC();
    else
        now.SetCurrent();
    args[0]->SetInt(date ? now.year : now.hour);
    args[1]->SetInt(date ? now.month : now.minute);
    args[2]->SetInt(date ? now.day : now.second);
}
void Native_GetHourMinuteSecond(IVariable** args, Variable*)
{
    ClockTime(args, false, false);
}
void Native_GetHourMinuteSecondUTC(IVariable** args, Variable*)
{
    ClockTime(args, true, false);
}
void Native_GetYearMonthDay(IVariable** args, Variable*)
{
    ClockTime(args, false, true);
}
void Native_GetYearMonthDayUTC(IVariable** args, Variable*)
{
    ClockTime(args, true, true);
}

// The natives of the argument-array form, with the kinds they read.
const RawEntry kRawNatives[] = {
    {"Type", Native_Type, TypeArg, {StringArg}},
    {"IsInherited", Native_IsInherited, IntArg, {InstanceArg, TypeArg}},
    {"IsTypeInherited", Native_IsTypeInherited, IntArg, {TypeArg, TypeArg}},
    {"ClassName", Native_ClassName, StringArg, {InstanceArg}},
    {"Spawn", Native_Spawn, InstanceArg, {TypeArg}},
    {"Idle", Native_Idle, VoidResult, {}},
    {"Watch", Native_Watch, VoidResult, {AnyArg}},
    {"KillThread", Native_KillThread, IntArg, {InstanceArg, StringArg}},
    {"ThreadFunction", Native_ThreadFunction, StringArg, {InstanceArg, StringArg, IntArg, IntArg}},
    {"tostr", Native_tostr, StringArg, {IntArg}},
    {"itoa", Native_itoa, StringArg, {IntArg}},
    {"ftoa", Native_ftoa, StringArg, {FloatArg}},
    {"substr", Native_substr, StringArg, {StringArg, IntArg, IntArg}},
    {"trim", Native_trim, StringArg, {StringArg}},
    {"triminplace", Native_triminplace, IntArg, {StringArg}},
    {"strlower", Native_strlower, IntArg, {StringArg}},
    {"ParseString", Native_ParseString, IntArg, {StringArg, StringArrayArg}},
    {"ParseStringEx", Native_ParseStringEx, IntArg, {StringArg, StringArg}},
    {"GetValue", Native_GetValue, IntArg, {InstanceArg, StringArg, IntArg, AnyArg}},
    {"SetValue", Native_SetValue, IntArg, {InstanceArg, StringArg, IntArg, AnyArg}},
    {"SetVar", Native_SetVar, IntArg, {AnyArg, StringArg}},
    {"Sort", Native_Sort, VoidResult, {ArrayArg, IntArg}},
    {"GetHourMinuteSecond", Native_GetHourMinuteSecond, VoidResult, {IntArg, IntArg, IntArg}},
    {"GetHourMinuteSecondUTC", Native_GetHourMinuteSecondUTC, VoidResult, {IntArg, IntArg, IntArg}},
    {"GetYearMonthDay", Native_GetYearMonthDay, VoidResult, {IntArg, IntArg, IntArg}},
    {"GetYearMonthDayUTC", Native_GetYearMonthDayUTC, VoidResult, {IntArg, IntArg, IntArg}},
};

} // namespace

void ScriptContext::AfterCompile()
{
    for (const RawEntry& e : kRawNatives)
        BindRaw(this, e.name, e.entry, e.result, e.params);
    BindTyped(this, "atoi", Native_atoi);
    BindTyped(this, "atof", Native_atof);
    BindTyped(this, "strlen", Native_strlen);
    BindTyped(this, "strstr", Native_strstr);
    BindTyped(this, "strstroff", Native_strstroff);
    BindTyped(this, "sqrt", Native_sqrt);
    BindTyped(this, "sin", Native_sin);
    BindTyped(this, "cos", Native_cos);
    BindTyped(this, "tan", Native_tan);
    BindTyped(this, "pow", Native_pow);
    BindTyped(this, "atan2", Native_atan2);
    BindTyped(this, "asin", Native_asin);
    BindTyped(this, "acos", Native_acos);
    BindTyped(this, "fabs", Native_fabs);
    BindTyped(this, "abs", Native_abs);
    BindTyped(this, "floor", Native_floor);
    BindTyped(this, "FixAngle", Native_FixAngle);
    BindTyped(this, "rand", Native_rand);
    BindTyped(this, "randomize", Native_randomize);
    BindTyped(this, "frand", Native_frand);
    BindTyped(this, "MemoryValidation", Native_MemoryValidation);
    if (FindType("ScriptModule", false))
        LinkMethod("ScriptModule", "Call", &ScriptModule::_Call);
}

} // namespace qlr
