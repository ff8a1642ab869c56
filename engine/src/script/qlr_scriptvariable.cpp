#include "script/qlr_scriptvariable.h"

#include <cstdio>
#include <cstdlib>

#include "files/qlr_tparser.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptlibrary.h"

namespace qlr {

namespace {

// The text cleared strings hold when no context gives its shared one.
const char kNoContextEmpty[1] = {0};

// "%d": optional blanks and sign, then decimal digits, as 32 bits.
bool ReadDecimal(const char* text, int& result)
{
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text)
        return false;
    result = static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(v)));
    return true;
}

// "%x": optional blanks, sign and "0x", then hexadecimal digits.
bool ReadHex(const char* text, int& result)
{
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 16);
    if (end == text)
        return false;
    result = static_cast<int>(static_cast<unsigned int>(v));
    return true;
}

} // namespace

VarType::VarType(ScriptModule* module, VType kind, const char* name) : m_Type(kind), m_pModule(module)
{
    m_pName = module ? module->AddString(name) : name;
}

VarType* Variable::GetType() const
{
    return module ? module->GetVarType(typeIndex) : nullptr;
}

void Variable::SetType(const VarType* type)
{
    kind = static_cast<ushort>(type->GetVType());
    typeIndex = static_cast<ushort>(type->GetIndex());
    module = type->GetModule();
}

ScriptContext* Variable::GetContext() const
{
    return module ? module->GetContext() : nullptr;
}

void* Variable::ElementAddress(IVariable* value, uint index) const
{
    if (!IsPtr())
        return value;
    return static_cast<char*>(value->p) + static_cast<std::size_t>(index) * ElementWidth(kind);
}

void Variable::Clear(IVariable* value) const
{
    if (!value)
        value = const_cast<IVariable*>(&this->value);
    ScriptContext* context = GetContext();
    const char* empty = context && context->GetEmptyString() ? context->GetEmptyString() : kNoContextEmpty;
    if (!IsPtr()) {
        if (kind == VT_STRING)
            value->SetPtr(empty);
        else
            value->w = 0;
        return;
    }
    if (!value->p)
        return;
    const uint n = ArraySize();
    if (kind == VT_STRING) {
        auto** texts = static_cast<const char**>(value->p);
        for (uint i = 0; i < n; ++i)
            texts[i] = empty;
    } else {
        std::memset(value->p, 0, StorageBytes());
    }
}

void Variable::Zero(IVariable* value) const
{
    if (!value)
        value = const_cast<IVariable*>(&this->value);
    if (kind != VT_STRING) {
        if (!IsPtr())
            value->w = 0;
        else if (value->p)
            std::memset(value->p, 0, StorageBytes());
        return;
    }
    ScriptContext* context = GetContext();
    const char* empty = context && context->GetEmptyString() ? context->GetEmptyString() : kNoContextEmpty;
    char** texts = IsPtr() ? static_cast<char**>(value->p) : reinterpret_cast<char**>(&value->p);
    const uint n = IsPtr() ? (texts ? ArraySize() : 0) : 1;
    for (uint i = 0; i < n; ++i) {
        char* text = texts[i];
        if (!text || !context || text == context->GetEmptyString() || context->IsStatic(text))
            texts[i] = const_cast<char*>(empty);
        else
            text[0] = 0; // the allocated buffer stays with the variable
    }
}

void Variable::Cleanup(IVariable* value)
{
    if (kind != VT_STRING || (flags & VF_OWNED))
        return;
    ScriptContext* context = GetContext();
    if (!context)
        return;
    if (!value)
        value = &this->value;
    char** texts = IsPtr() ? static_cast<char**>(value->p) : reinterpret_cast<char**>(&value->p);
    const uint n = IsPtr() ? (texts ? ArraySize() : 0) : 1;
    for (uint i = 0; i < n; ++i) {
        char* text = texts[i];
        if (text && text != context->GetEmptyString() && !context->IsStatic(text)) {
            context->FreeString(text);
            texts[i] = context->GetEmptyString();
        }
    }
}

bool Variable::ElementInRange(const IVariable* value, int index, uint count) const
{
    if (!IsPtr())
        return index == 0;
    return value->p && index >= 0 && static_cast<uint>(index) < count;
}

bool Variable::SetNumber(const char* text, bool hex, IVariable* value, int index) const
{
    int number = 0;
    if (!(hex ? ReadHex(text, number) : ReadDecimal(text, number)))
        return false;
    if (kind == VT_INT && IsPtr())
        *static_cast<int*>(ElementAddress(value, static_cast<uint>(index))) = number;
    else
        static_cast<IVariable*>(ElementAddress(value, static_cast<uint>(index)))->SetInt(number);
    return true;
}

bool Variable::SetTypeAddress(const char* name, IVariable* value, int index) const
{
    // A type is an address: packed int elements cannot hold one.
    if (kind == VT_INT && IsPtr())
        return false;
    VarType* type = module ? module->FindType(name, false) : nullptr;
    static_cast<IVariable*>(ElementAddress(value, static_cast<uint>(index)))->SetPtr(type);
    return type != nullptr;
}

bool Variable::SetVector(const char* text, IVariable* value, int index) const
{
    if (!IsPtr() || !text)
        return false;
    const uint vectors = ArraySize() / 3;
    if (!ElementInRange(value, index, vectors ? vectors : 1))
        return false;
    // Three numbers in the C form, whatever the process's locale.
    double xyz[3];
    const char* p = text;
    for (double& component : xyz) {
        const char* end = p;
        component = ScriptStrtod(p, &end);
        if (end == p)
            return false;
        p = end;
    }
    float* target = static_cast<float*>(value->p) + 3 * index;
    target[0] = static_cast<float>(xyz[0]);
    target[1] = static_cast<float>(xyz[1]);
    target[2] = static_cast<float>(xyz[2]);
    return true;
}

bool Variable::SetText(const char* text, IVariable* value, int index) const
{
    if (!module)
        return false;
    const char* interned = module->AddString(text);
    if (!interned)
        return false;
    auto* slot = static_cast<IVariable*>(ElementAddress(value, static_cast<uint>(index)));
    ScriptContext* context = GetContext();
    // An allocated text the slot held goes back to the context.
    if (kind == VT_STRING && context) {
        const char* old = slot->GetString();
        if (old && old != context->GetEmptyString() && !context->IsStatic(old))
            context->FreeString(old);
    }
    slot->SetPtr(interned);
    return true;
}

bool Variable::Set(const char* text, IVariable* value, int index) const
{
    if (!value)
        return false;
    if (kind == VT_INT || IsHandleKind(kind)) {
        if (!text || !ElementInRange(value, index, ArraySize()))
            return false;
        if (text[0] == '#')
            return SetTypeAddress(text + 1, value, index);
        return SetNumber(text, text[0] == '0' && text[1] == 'x', value, index);
    }
    switch (kind) {
    case VT_FLOAT: {
        if (!ElementInRange(value, index, ArraySize()))
            return false;
        const float number = text ? static_cast<float>(ScriptAtof(text)) : 0.0f;
        if (IsPtr())
            *static_cast<float*>(ElementAddress(value, static_cast<uint>(index))) = number;
        else
            value->SetFloat(number);
        return true;
    }
    case VT_VECTOR:
        return SetVector(text, value, index);
    case VT_STRING:
    case VT_VOID:
        if (!text || !ElementInRange(value, index, ArraySize() ? ArraySize() : 1))
            return false;
        return SetText(text, value, index);
    default:
        return false;
    }
}

bool Variable::Set(const TToken* token, IVariable* value, int index) const
{
    if (!token || !token->text || !value)
        return false;
    const char* text = token->text;
    if (kind == VT_INT || IsHandleKind(kind)) {
        if (!ElementInRange(value, index, ArraySize()))
            return false;
        if (text[0] == '#')
            return SetTypeAddress(text + 1, value, index);
        if (token->type == TT_NUMBER || token->type == TT_HEXADECIMAL)
            return SetNumber(text, token->type == TT_HEXADECIMAL, value, index);
        return false;
    }
    switch (kind) {
    case VT_FLOAT: {
        if (token->type != TT_NUMBER || !ElementInRange(value, index, ArraySize()))
            return false;
        const float number = static_cast<float>(ScriptAtof(text));
        if (IsPtr())
            *static_cast<float*>(ElementAddress(value, static_cast<uint>(index))) = number;
        else
            value->SetFloat(number);
        return true;
    }
    case VT_VECTOR:
        if (token->type != TT_QSTRING || !value->p)
            return false;
        return SetVector(text, value, index);
    case VT_STRING:
    case VT_VOID:
        if (token->type != TT_QSTRING || !ElementInRange(value, index, ArraySize() ? ArraySize() : 1))
            return false;
        return SetText(text, value, index);
    default:
        return false;
    }
}

} // namespace qlr
