#include "script/qlr_scriptvalue.h"

#include "qlr_textout.h"
#include "script/qlr_scriptcontext.h"

namespace qlr {

namespace {

// Elements stop once the text is longer than this.
constexpr uint kTextLimit = 1000;
// The type name and the name are padded to this many characters.
constexpr uint kTypeColumn = 14;
// Room kept for the closing "...}".
constexpr uint kClosing = 5;

void AddInstance(TextOut& out, const Instance* instance)
{
    if (out.Room() > 1) {
        FormatInstancePointer(out.End(), out.Room(), instance);
        out.Advance();
    }
}

void AddElement(TextOut& out, const Variable* v, uint i)
{
    const uint width = ElementWidth(v->kind);
    const void* address = v->IsPtr() ? static_cast<const char*>(v->value.p) + static_cast<std::size_t>(i) * width
                                     : static_cast<const void*>(&v->value);
    if (v->IsPtr() && !v->value.p) {
        out.Add("NULL");
        return;
    }
    std::uintptr_t word = 0;
    if (v->IsPtr() && width == 4)
        word = *static_cast<const uint*>(address);
    else
        std::memcpy(&word, address, sizeof word);
    switch (v->kind) {
    case VT_INT:
        out.Add("%d", *static_cast<const int*>(address));
        return;
    case VT_FLOAT:
        out.Add("%g", static_cast<double>(*static_cast<const float*>(address)));
        return;
    case VT_VECTOR: {
        const float* f = static_cast<const float*>(v->value.p) + 3 * static_cast<std::size_t>(i);
        out.Add("<%g,%g,%g>", static_cast<double>(f[0]), static_cast<double>(f[1]), static_cast<double>(f[2]));
        return;
    }
    case VT_STRING:
        out.Add("'%s'", word ? reinterpret_cast<const char*>(word) : "");
        return;
    case VT_CLASS:
        AddInstance(out, reinterpret_cast<const Instance*>(word));
        return;
    case VT_CLASSREF:
        if (!word)
            out.Add("NULL");
        else
            AddInstance(out, static_cast<const Instance*>(reinterpret_cast<const Variable*>(word)->value.p));
        return;
    default:
        break;
    }
    if (v->kind == 12) { // visual objects, named by the engine's context
        if (!word) {
            out.Add("NULL");
            return;
        }
        ScriptContext* context = v->module ? v->module->GetContext() : nullptr;
        if (const char* name =
                context ? context->GetHandleName(v->kind, reinterpret_cast<const void*>(word)) : nullptr) {
            out.Add("'%s'", name);
            return;
        }
    }
    out.Add("'%llx'", static_cast<unsigned long long>(word));
}

} // namespace

uint FormatScriptValue(const Variable* v, char* buffer, uint size, bool withTypeName)
{
    if (!buffer || !size)
        return 0;
    TextOut out(buffer, size);
    if (!v)
        return 0;
    if (withTypeName) {
        const VarType* type = v->GetType();
        out.Add("%s ", type && type->GetName() ? type->GetName() : "");
    }
    uint n = v->ArraySize();
    if (v->kind == VT_VECTOR)
        n /= 3;
    if (v->name && v->name[0] != '@')
        out.Add("%s = ", v->name);
    bool braces = false;
    if (!v->IsPtr()) {
        n = 1;
    } else if (n > 1) {
        out.Add("{");
        braces = true;
    }
    if (withTypeName) {
        while (out.Length() < kTypeColumn && out.Room() > 1)
            out.Add(" ");
    }
    if (braces)
        out.Reserve(kClosing);
    bool complete = true;
    for (uint i = 0; i < n; ++i) {
        if (i > 0)
            out.Add(",");
        AddElement(out, v, i);
        if (out.Cut() || (out.Length() > kTextLimit && i + 1 < n)) {
            complete = false;
            break;
        }
    }
    if (braces) {
        out.Unreserve();
        out.Add(complete ? "}" : "...}");
    }
    return out.Length();
}

uint FormatInstancePointer(char* buffer, uint size, const Instance* instance)
{
    if (!buffer || !size)
        return 0;
    TextOut out(buffer, size);
    if (!instance) {
        out.Add("NULL");
    } else if (IsValidInstancePointer(instance)) {
        const Class* cls = instance->GetClass();
        out.Add("%s<%p>", cls->GetName() ? cls->GetName() : "", static_cast<const void*>(instance));
    } else {
        out.Add("INVALID");
    }
    return out.Length();
}

bool IsValidInstancePointer(const void* address)
{
    // Only a registered instance is read at all: freed memory never is.
    const auto* instance = static_cast<const Instance*>(address);
    if (!instance || !ScriptContext::IsRegisteredInstance(instance))
        return false;
    const auto cls = reinterpret_cast<std::uintptr_t>(instance->GetClass());
    return (instance->GetISizeof() & 0xFFF00003u) == 0 && cls % 4 == 0 && cls > 0xFFFF;
}

} // namespace qlr
