// Script text through the natives that take it apart or store it
// ("ParseString", "ParseStringEx", "SetVar", "substr", "trim",
// "triminplace", "strstroff"), through Variable::Set and through console
// lines: no crash, and no string left longer than its block. The first byte
// picks the operation (and two more give numbers where one takes them); the
// rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptlibrary.h"
#include "shell/qlr_scriptconsole.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

const char kText[] = "proto int ParseString(string input, string tokens[]);\n"
                     "proto int ParseStringEx(string input, string token);\n"
                     "proto string substr(string s, int a, int n);\n"
                     "proto string trim(string s);\n"
                     "proto int triminplace(string s);\n"
                     "proto native int strstroff(string s, int offset, string pattern);\n"
                     "string text; string token; string tokens[4]; string res; string pattern;\n"
                     "int n; int a; int b; int kind; float f; vector v;\n"
                     "void DoParse() { n = ParseString(text, tokens); }\n"
                     "void DoParseEx() { kind = ParseStringEx(text, token); }\n"
                     "void DoSubstr() { res = substr(text, a, b); }\n"
                     "void DoTrim() { res = trim(text); n = triminplace(text); }\n"
                     "void DoFind() { n = strstroff(text, a, pattern); }\n";

// "SetVar" declared for one kind of variable.
std::string SetVarScript(const char* kind)
{
    return std::string("proto int SetVar(") + kind + " v, string text);\n" + kind +
           " v;\nstring text;\nint ok;\nvoid Do() { ok = SetVar(v, text); }\n";
}

struct Script {
    StaticBuffer* pool = nullptr;
    ScriptContext* context = nullptr;
};

Script Build(const std::string& text)
{
    Script s;
    s.pool = CreateStaticBuffer(1 << 20, 0);
    s.context = new ScriptContext(s.pool);
    EParser parser;
    if (!s.context->IsInitialized() || parser.Parse(CStr("fuzz.c"), text.c_str(), static_cast<int>(text.size())))
        std::abort();
    auto* compiler = new CCompiler();
    compiler->SetOptimizationLevel(10);
    if (!compiler->Compile(&parser, s.context, nullptr, nullptr))
        std::abort();
    delete compiler;
    s.context->AfterCompile();
    if (!s.context->CheckLinking(nullptr))
        std::abort();
    return s;
}

// An allocated text must end inside its block.
void CheckText(ScriptContext* context, const char* text)
{
    if (!text || text == context->GetEmptyString() || context->IsStatic(text))
        return;
    if (std::strlen(text) >= ScriptContext::MemSize(text))
        std::abort();
}

void CheckStrings(ScriptContext* context)
{
    Array<Variable*>& globals = context->GetGlobalVariables();
    for (uint i = 0; i < globals.Count(); ++i) {
        const Variable* v = globals[i];
        if (!v || v->kind != VT_STRING)
            continue;
        if (!v->IsPtr()) {
            CheckText(context, v->value.GetString());
            continue;
        }
        const auto* texts = static_cast<const char* const*>(v->value.p);
        for (uint e = 0; texts && e < v->ArraySize(); ++e)
            CheckText(context, texts[e]);
    }
    for (uint i = 0; i < context->GetGlobalFunctions().Count(); ++i) {
        const Funct* f = context->GetGlobalFunctions()[i];
        const Variable* r = f ? f->GetReturnVariable() : nullptr;
        if (r && r->kind == VT_STRING && !r->IsPtr())
            CheckText(context, r->value.GetString());
    }
}

void SetText(ScriptContext* context, const char* name, const char* text)
{
    ScriptContext::m_pCurrent = context;
    Variable* v = context->GetVariable(name);
    if (!v || !scriptlib::StoreText(&v->value, text))
        std::abort();
}

void SetInt(ScriptContext* context, const char* name, int value)
{
    context->GetVariable(name)->value.SetInt(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const LogSeamSink previous = SetLogSeamSink(&Quiet, nullptr);
    (void)previous;
    static Script main = Build(kText);
    static Script setters[4] = {Build(SetVarScript("int")), Build(SetVarScript("float")),
                                Build(SetVarScript("vector")), Build(SetVarScript("string"))};
    if (size < 1)
        return 0;
    const int op = data[0] % 11;
    const int a = size > 1 ? static_cast<int8_t>(data[1]) : 0;
    const int b = size > 2 ? static_cast<int8_t>(data[2]) : 0;
    // The text stops at its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* t = text.c_str();
    ScriptContext* context = main.context;

    switch (op) {
    case 0:
        SetText(context, "text", t);
        context->CallFunction("DoParse");
        break;
    case 1: {
        SetText(context, "text", t);
        // Each pass takes something off, until nothing is left.
        for (size_t pass = 0; pass <= text.size() + 1; ++pass) {
            context->CallFunction("DoParseEx");
            if (context->GetVariable("kind")->value.i == 0)
                break;
        }
        if (context->GetVariable("kind")->value.i != 0)
            std::abort();
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
        ScriptContext* setter = setters[op - 2].context;
        SetText(setter, "text", t);
        setter->CallFunction("Do");
        CheckStrings(setter);
        break;
    }
    case 6:
        for (const char* name : {"n", "f", "v", "res", "tokens"}) {
            Variable* v = context->GetVariable(name);
            v->Set(t, &v->value, a);
        }
        break;
    case 7:
        SetText(context, "text", t + (text.empty() ? 0 : 2 < text.size() ? 2 : text.size()));
        SetInt(context, "a", a);
        SetInt(context, "b", b);
        context->CallFunction("DoSubstr");
        break;
    case 8:
        SetText(context, "text", t);
        context->CallFunction("DoTrim");
        break;
    case 9: {
        const size_t half = text.size() / 2;
        SetText(context, "text", text.substr(0, half).c_str());
        SetText(context, "pattern", text.substr(half).c_str());
        SetInt(context, "a", a);
        context->CallFunction("DoFind");
        const int n = context->GetVariable("n")->value.i;
        if (n < -1 || n > static_cast<int>(half))
            std::abort();
        break;
    }
    default: {
        ScriptConsoleHandler console(nullptr, context);
        console.HandleLine(t);
        break;
    }
    }
    CheckStrings(context);
    return 0;
}
