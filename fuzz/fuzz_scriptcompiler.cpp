// Script source through EParser and the compiler into a fresh module: no
// crash, every failed compile has logged at least one line, and the module
// compiles a correct script again after Cleanup.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptcontext.h"

using namespace qlr;

namespace {

// The input is the whole script: includes are refused.
class FuzzParser : public EParser {
public:
    bool IncludeAllowed(const char*) override { return false; }
};

int g_lines = 0;

void CountLine(int, const char*, void*)
{
    ++g_lines;
}

const char kCorrect[] = "class Probe\n{\n    int x;\n    void F(int a = 1) { }\n}\n"
                        "const int N = 3;\nint table[N];\nvoid G()\n{\n    goto end;\n    end:\n}\n";

// Compiles the text into the module; false when it does not parse.
bool Compile(CCompiler* compiler, ScriptContext* context, ScriptModule* module, const char* text, size_t size,
             bool& result)
{
    FuzzParser parser;
    if (parser.Parse(CStr("fuzz.c"), text, static_cast<int>(size)) != PE_OK)
        return false;
    result = compiler->Compile(&parser, context, module, nullptr);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogSeamSink previous = SetLogSeamSink(&CountLine, nullptr);
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, 0);
    auto* context = new ScriptContext(pool);
    ScriptModule* module = context->CreateModule("fuzz", nullptr, 1 << 15);
    // One compiler serves every input: Begin prepares it for each.
    static CCompiler* compiler = new CCompiler();
    if (!context->IsInitialized() || !module || !compiler)
        std::abort();
    compiler->SetOptimizationLevel(10);

    g_lines = 0;
    bool result = false;
    if (Compile(compiler, context, module, reinterpret_cast<const char*>(data), size, result) && !result &&
        g_lines == 0)
        std::abort(); // a failure nobody was told about

    module->Cleanup();
    g_lines = 0;
    if (!Compile(compiler, context, module, kCorrect, sizeof kCorrect - 1, result) || !result || g_lines != 0)
        std::abort();

    delete context;
    delete pool;
    SetLogSeamSink(previous, nullptr);
    return 0;
}
