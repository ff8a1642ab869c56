#include "world/qlr_gamescript.h"

#include <cstdarg>
#include <cstdio>

#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_entitymanager.h"

namespace qlr {

// ---------------------------------------------------------------------------
// Context and handlers

void GameScriptContext::AddPair(uint entity, uint cls)
{
    uint lo = 0, hi = m_Pairs.Count();
    while (lo < hi) {
        const uint mid = (lo + hi) / 2;
        if (m_Pairs[mid].entity < entity)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < m_Pairs.Count() && m_Pairs[lo].entity == entity)
        return;
    if (m_Pairs.Insert(Pair{entity, cls}) < 0)
        return;
    for (uint i = m_Pairs.Count() - 1; i > lo; --i)
        m_Pairs[i] = m_Pairs[i - 1];
    m_Pairs[lo] = Pair{entity, cls};
}

uint GameScriptContext::AddClass(CStr name, EntitySource* source)
{
    ClassEntry entry;
    entry.name = name;
    entry.source = source;
    return static_cast<uint>(m_Classes.Insert(entry));
}

const char* GameScriptContext::FindClass(uint entity) const
{
    uint lo = 0, hi = m_Pairs.Count();
    while (lo < hi) {
        const uint mid = (lo + hi) / 2;
        if (m_Pairs[mid].entity < entity)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < m_Pairs.Count() && m_Pairs[lo].entity == entity && m_Pairs[lo].cls < m_Classes.Count())
        return m_Classes[m_Pairs[lo].cls].name.cstr();
    return nullptr;
}

void GameScriptContext::Release()
{
    m_Pairs.Clear();
    m_Classes.Clear();
    m_Pairs.SetCapacity(0);
    m_Classes.SetCapacity(0);
}

void GameScriptErrorHandler::ScriptError(const char*, const char*, int, const char*) {}

void DefaultGameScriptErrorHandler::Error(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogSeamText(4, text);
}

void DefaultGameScriptErrorHandler::ScriptError(const char* entity, const char* script, int line, const char* message)
{
    LogSeamF(4, "%s in entity '%s', script '%s', line %d", message, entity, script, line);
}

void GameScriptParseErrorRelay::Report(const TModule*, int line, const char* message)
{
    if (m_pHandler)
        m_pHandler->ScriptError(m_Entity, m_Script, line + m_iOffset, message);
}

// ---------------------------------------------------------------------------
// Generation

namespace {

bool IsIdentifier(CStr text)
{
    const char* p = text.cstr();
    if (!p || !*p || !((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '_'))
        return false;
    for (; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_'))
            return false;
    return true;
}

const char* TypeName(const Variable* v)
{
    if (v)
        if (const VarType* type = v->GetType())
            if (type->GetName())
                return type->GetName();
    switch (v ? v->GetVType() : VT_VOID) {
    case VT_INT: return "int";
    case VT_FLOAT: return "float";
    case VT_VECTOR: return "vector";
    case VT_STRING: return "string";
    default: return "void";
    }
}

bool IsScriptKey(const EntitySource* source, uint position)
{
    const EntityDef::Key& key = source->GetKeyDef(position);
    return key.type == VT_STRING && key.gui && CStr(key.gui) == CStr("script");
}

bool IsClassType(ScriptModule* module, const char* name)
{
    const VarType* type = module->FindType(name, false);
    return type && type->GetVType() == VT_CLASS;
}

} // namespace

void GameScriptText::AppendSignature(String& out, const Funct* f, CStr name)
{
    out += TypeName(f->GetReturnVariable());
    out += " ";
    out += name.cstr() ? name.cstr() : "";
    out += "(";
    for (uint i = 0; i < f->GetNumParameters(); ++i) {
        const Variable* p = f->GetVariable(i);
        if (i)
            out += ",";
        if (p && p->IsLocal())
            out += "local ";
        out += TypeName(p);
        out += " ";
        out += p && p->GetName() ? p->GetName() : "";
    }
    out += ")";
}

String GameScriptText::Body(const Class* cls, const EntitySource* source)
{
    String body;
    for (uint k = 0; k < source->GetNumKeys(); ++k) {
        if (!IsScriptKey(source, k))
            continue;
        const CStr key = source->GetKeyName(k);
        if (key == CStr("Main")) {
            body += "\t\t";
            body += source->GetString(k).cstr();
            body += "\n";
            continue;
        }
        const int index = key.cstr() ? cls->GetMethodIndex(key.cstr()) : -1;
        const Funct* method = index >= 0 ? cls->GetMethod(static_cast<uint>(index)) : nullptr;
        if (!method)
            continue;
        body += "\t";
        AppendSignature(body, method, CStr(method->GetName()));
        body += ";\n";
    }
    return body;
}

String GameScriptText::Declaration(CStr cls, CStr name, CStr generated, const String& body)
{
    String text;
    if (!body.IsEmpty()) {
        text += "\nclass ";
        text += generated.cstr();
        text += " extends ";
        text += cls.cstr();
        text += "\n{\n";
        text += body.cstr();
        text += "};\n";
        text += generated.cstr();
    } else {
        text += cls.cstr();
    }
    text += " ";
    text += name.cstr();
    text += ";\n";
    return text;
}

String GameScriptText::Method(const Funct* method, CStr generated, CStr text)
{
    String out("\n");
    String qualified(generated);
    qualified += "::";
    qualified += method->GetName();
    AppendSignature(out, method, CStr(qualified.cstr()));
    out += "\n{\n\t";
    out += text.cstr() ? text.cstr() : "";
    out += "\n}\n";
    return out;
}

bool EntityManager::LoadGameScript(ScriptModule* module, const EntityData& data, GameScriptContext& context,
                                   GameScriptErrorHandler* handler)
{
    GameScriptErrorHandler silent;
    if (!handler)
        handler = &silent;
    if (!module)
        return false;
    GameScriptParseErrorRelay relay(handler);
    EParser parser;
    parser.SetErrorHandler(&relay);

    // The listing's name: the data's name with its extension replaced.
    String listing(data.GetName());
    const char* dot = listing.cstr() ? CStr(listing.cstr()).strrchr('.') : nullptr;
    if (dot) {
        listing.SetLength(static_cast<uint>(dot - listing.cstr()) + 1);
        listing += "lst";
    } else {
        listing += ".lst";
    }
    CCompiler compiler;
    compiler.SetListing(false);
    compiler.Begin(ScriptContext::m_pCurrent, module, listing.cstr());
    bool result = true;

    auto compile = [&](const String& text, Class* cls) {
        parser.Clear();
        if (parser.Parse(CStr("_memory_"), text.cstr(), static_cast<int>(text.Length())) != PE_OK) {
            result = false;
            return;
        }
        if (!compiler.CompileFragment(&parser, cls))
            result = false;
    };

    const uint n = data.GetNumEntities();
    String global;
    if (n)
        global = data.GetEntity(0)->GetStringDef(CStr("Global"), CStr(""));

    for (uint step = 0; step < n; ++step) {
        // n - 1 first, then 1 .. n - 2, then 0.
        const uint j = step == 0 ? n - 1 : (step == n - 1 ? 0 : step);
        const EntitySource* source = data.GetEntity(j);
        const CStr name = source->GetName();
        const CStr cls = source->GetClass();
        if (name.IsEmpty() || cls.IsEmpty() || !IsClassType(module, cls.cstr()))
            continue;
        // Names go into script text: only identifiers are written.
        if (!IsIdentifier(name) || !IsIdentifier(cls)) {
            handler->ScriptError(name.cstr(), "Main", 0, "Entity or class name is no identifier");
            result = false;
            continue;
        }
        auto* type = static_cast<Class*>(module->FindType(cls.cstr(), false));
        const String body = GameScriptText::Body(type, source);
        String fragment;
        if (!body.IsEmpty()) {
            // C_N, else C1_N, C2_N ... while a class of that name exists.
            String generated;
            for (uint k = 0;; ++k) {
                char number[16] = "";
                if (k)
                    std::snprintf(number, sizeof number, "%u", k);
                generated = cls;
                generated += number;
                generated += "_";
                generated += name.cstr();
                if (!IsClassType(module, generated.cstr()))
                    break;
            }
            context.AddPair(j, context.GetNumClasses());
            context.AddClass(CStr(generated.cstr()), const_cast<EntitySource*>(source));
            fragment = GameScriptText::Declaration(cls, name, CStr(generated.cstr()), body);
        } else {
            fragment = GameScriptText::Declaration(cls, name, CStr(), body);
        }
        relay.Set(name.cstr(), "Main", -3);
        compile(fragment, nullptr);
    }

    if (result && n) {
        relay.Set(data.GetEntity(0)->GetName().cstr(), "Global", 0);
        compile(global, nullptr);
    }

    if (result) {
        for (uint c = 0; c < context.GetNumClasses(); ++c) {
            const GameScriptContext::ClassEntry& entry = context.GetClass(c);
            VarType* type = module->FindType(entry.name.cstr(), false);
            if (!type || type->GetVType() != VT_CLASS)
                continue;
            auto* generated = static_cast<Class*>(type);
            const EntitySource* source = entry.source;
            relay.Set(source->GetName().cstr(), "", -3);
            for (uint k = 0; k < source->GetNumKeys(); ++k) {
                const CStr key = source->GetKeyName(k);
                if (!IsScriptKey(source, k) || key == CStr("Main") || !key.cstr())
                    continue;
                const int index = generated->GetMethodIndex(key.cstr());
                const Funct* method = index >= 0 ? generated->GetMethod(static_cast<uint>(index)) : nullptr;
                if (!method)
                    continue;
                const String fragment = GameScriptText::Method(method, CStr(entry.name.cstr()), source->GetString(k));
                relay.SetScript(key.cstr());
                compile(fragment, generated);
            }
        }
    }

    compiler.End();
    if (!result) {
        context.Release();
        handler->Error("Cannot load game scripts for %s", data.GetName().cstr());
    }
    return result;
}

} // namespace qlr
