// Script source through EParser and the compiler into a fresh module: no
// crash, every failed compile has logged at least one line, and the module
// compiles a correct script again after Cleanup. A script that compiles and
// links has its functions without parameters run, each in a thread that may
// wait, under an instruction budget, and its waiting threads resumed a few
// times: run-time errors end their runs with a message, never a fault.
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

// Run-time errors are counted and control goes back to the interpreter,
// which ends the run.
struct CountingHandler : VMErrorHandler {
    int Report(const char*) override
    {
        ++reports;
        return 0;
    }
    int reports = 0;
};

int g_lines = 0;

void CountLine(int, const char*, void*)
{
    ++g_lines;
}

constexpr uint64 kBudget = 20000; // instructions per function run and per pass
constexpr int kMaxRuns = 4;       // functions run per input
constexpr int kPasses = 3;        // thread passes after the runs

const char kCorrect[] = "class Probe\n{\n    int x;\n    void F(int a = 1) { x = a;\n    }\n}\n"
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

// Runs the module's functions that take no parameters.
void RunFunctions(ScriptContext* context, ScriptModule* module)
{
    Array<Funct*>& functions = module->GetGlobalFunctions();
    int runs = 0;
    for (uint i = 0; i < functions.Count() && runs < kMaxRuns; ++i) {
        Funct* f = functions[i];
        if (!f || !f->GetCode() || f->GetNumParameters() != 0 || !f->GetName())
            continue;
        ++runs;
        context->SetInstructionBudget(kBudget);
        module->CallTFunction(f->GetName());
    }
    for (int pass = 0; pass < kPasses; ++pass) {
        context->SetInstructionBudget(kBudget);
        context->ProcessThreads(1.0f, 0);
    }
    context->ClearInstructionBudget();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogSeamSink previous = SetLogSeamSink(&CountLine, nullptr);
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, 0);
    auto* context = new ScriptContext(pool);
    ScriptModule* module = context->CreateModule("fuzz", nullptr, 1 << 15);
    CountingHandler handler;
    context->SetVMErrorHandler(&handler);
    // One compiler serves every input: Begin prepares it for each.
    static CCompiler* compiler = new CCompiler();
    if (!context->IsInitialized() || !module || !compiler)
        std::abort();
    compiler->SetOptimizationLevel(10);

    g_lines = 0;
    bool result = false;
    const bool parsed = Compile(compiler, context, module, reinterpret_cast<const char*>(data), size, result);
    if (parsed && !result && g_lines == 0)
        std::abort(); // a failure nobody was told about
    if (parsed && result && module->CheckLinking(nullptr))
        RunFunctions(context, module);

    // Threads that still wait go before the code they wait in.
    context->CleanupThreads();
    module->Cleanup();
    g_lines = 0;
    if (!Compile(compiler, context, module, kCorrect, sizeof kCorrect - 1, result) || !result || g_lines != 0)
        std::abort();

    delete context;
    delete pool;
    SetLogSeamSink(previous, nullptr);
    return 0;
}
