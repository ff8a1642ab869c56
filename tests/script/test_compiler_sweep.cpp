// Allocation-failure sweep of the script compiler: every heap request of a
// context's making and of a compile is refused in turn; each run must fail
// (the compile answers false, the context is not initialised) or compile
// the same code, and give back every block.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "script/qlr_funct.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "support/alloc_sweep.h"

using namespace qlr;

namespace {

const char kSweptScript[] = "const int N = 3;\n"
                            "int table[N];\n"
                            "string greeting = \"ahoy\";\n"
                            "class Ship\n{\n    int crew;\n    float speed;\n"
                            "    void Board(int n = 2) { crew = crew + n; }\n}\n"
                            "int Sum(int a, int b)\n{\n    local int t = a + b;\n    return t * 2;\n}\n"
                            "void Fill()\n{\n    int i;\n    for (i = 0; i < N; i++)\n        table[i] = Sum(i, 1);\n}\n";

// Keeps the errors off the output; a run that reported one failed.
struct QuietErrors : VMErrorHandler {
    int reports = 0;
    int Report(const char*) override
    {
        ++reports;
        return 0;
    }
};

void DropLine(int, const char*, void*) {}

// Makes a context over a pool of its own, compiles the script into a module
// and runs Fill; the result names every function with its code size and
// the table it filled.
SweepOutcome CompileAndRun()
{
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, 0);
    if (!pool)
        return SweepOutcome::Failed();
    std::string text;
    bool ok = false;
    {
        QuietErrors errors;
        auto* context = new ScriptContext(pool);
        ScriptModule* module = context && context->IsInitialized() ? context->CreateModule("sweep", nullptr, 1 << 15)
                                                                    : nullptr;
        if (module) {
            context->SetVMErrorHandler(&errors);
            CCompiler compiler;
            compiler.SetOptimizationLevel(10);
            EParser parser;
            ok = parser.Parse(CStr("sweep.c"), kSweptScript, static_cast<int>(sizeof kSweptScript - 1)) == PE_OK &&
                 compiler.Compile(&parser, context, module, nullptr) && module->CheckLinking(nullptr);
        }
        if (ok) {
            for (Funct* f : module->GetGlobalFunctions())
                if (f && f->GetName())
                    text += std::string(f->GetName()) + ":" + std::to_string(f->GetCodeSize()) + " ";
            Class* ship = module->FindClass("Ship");
            text += ship ? "Ship " : "no Ship ";
            module->CallFunction("Fill");
            ok = errors.reports == 0;
        }
        if (ok) {
            const Variable* table = module->GetVariable("table");
            for (int i = 0; table && i < 3; ++i)
                text += std::to_string(static_cast<const int*>(table->value.p)[i]) + " ";
        }
        delete context;
    }
    delete pool;
    return ok ? SweepOutcome::Result(text) : SweepOutcome::Failed();
}

} // namespace

TEST(CompilerSweep, ACompileThatMemoryRefusesFailsOrGivesTheSameCode)
{
    void* previousUser = nullptr;
    LogSeamSink previous = SetLogSeamSink(&DropLine, nullptr, &previousUser);
    CParser::Init();
    const SweepOutcome plain = CompileAndRun();
    ASSERT_TRUE(plain.result.has_value());
    EXPECT_NE(plain.result->find("Sum:"), std::string::npos);
    EXPECT_NE(plain.result->find("2 4 6"), std::string::npos) << *plain.result;
    ExpectCleanSweep("script compile", CompileAndRun);
    SetLogSeamSink(previous, previousUser);
}
