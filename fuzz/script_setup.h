// What the fuzz programs that run a fixed script share: a VM error handler
// and a log sink that drop everything, and the compile of the script into a
// fresh module of the context.
#pragma once
#include <cstdlib>

#include "files/qlr_tparser.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptcontext.h"

namespace fuzz_setup {

struct QuietVM : qlr::VMErrorHandler {
    int Report(const char*) override { return 0; }
};

inline void DropLog(int, const char*, void*) {}

// Compiles the script (file name `file`, for the messages) into a new module
// "fuzz" of the context, whose VM errors go to `errors`. The script is the
// program's own: one that does not compile is the program's fault, so it
// aborts.
inline qlr::ScriptModule* CompileScript(qlr::ScriptContext* context, qlr::VMErrorHandler* errors, const char* file,
                                        const char* script, int length)
{
    qlr::ScriptModule* module = context->CreateModule("fuzz", nullptr, 1 << 15);
    context->SetVMErrorHandler(errors);
    static qlr::CCompiler* compiler = new qlr::CCompiler();
    qlr::EParser parser;
    if (!context->IsInitialized() || !module || !compiler ||
        parser.Parse(qlr::CStr(file), script, length) != qlr::PE_OK ||
        !compiler->Compile(&parser, context, module, nullptr))
        std::abort();
    return module;
}

} // namespace fuzz_setup
