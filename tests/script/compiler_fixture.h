// Set-up of the compiler tests: a module under the test context, a compiler
// on the heap at the engine's optimisation level, script text compiled
// through EParser, and the compile errors as the log receives them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "plat_file.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcompiler.h"
#include "script_fixture.h"

namespace qlr_test {

// The compiler's own machinery, opened for the tests that fill its tables
// directly: a function is made current as a definition would make it.
class CompilerProbe : public CCompiler {
public:
    using CCompiler::AddBreakRef;
    using CCompiler::AddJump;
    using CCompiler::AddStat;
    using CCompiler::ApplyClosingRules;
    using CCompiler::BeginScope;
    using CCompiler::FindScope;
    using CCompiler::FindVariable;
    using CCompiler::GetScope;
    using CCompiler::m_iDepth;
    using CCompiler::m_iNumRefVars;
    using CCompiler::m_iWrite;
    using CCompiler::ParseEndOfFunc;
    using CCompiler::PatchJump;
    using CCompiler::StatAt;

    void Start(CParser* parser, Funct* function, Class* cls)
    {
        m_pParser = parser;
        parser->ClearErrors();
        parser->BeginLine(0);
        m_pCurrentClass = cls;
        StartFunction(function);
        BeginFunctionBody();
    }
};

class CompilerTest : public ScriptTest {
protected:
    // A source name that names no file: messages carry it as it is.
    static constexpr const char* SOURCE = "memory/test.c";

    void SetUp() override
    {
        ScriptTest::SetUp();
        module = context->CreateModule("game", nullptr, 1 << 18);
        ASSERT_NE(module, nullptr);
        compiler.reset(new CCompiler());
        ASSERT_NE(compiler, nullptr);
        compiler->SetOptimizationLevel(10);
    }
    void TearDown() override
    {
        compiler.reset();
        ScriptTest::TearDown();
    }

    // Parses the text and compiles it into the module; false also when the
    // text does not parse.
    bool Compile(const std::string& text, const char* name = SOURCE)
    {
        EParser parser;
        if (parser.Parse(CStr(name), text.c_str(), static_cast<int>(text.size())) != PE_OK)
            return false;
        return compiler->Compile(&parser, context, module, nullptr);
    }
    // Parses and compiles a file.
    bool CompileFile(const std::string& path)
    {
        EParser parser;
        if (parser.Parse(CStr(path.c_str()), true) != PE_OK)
            return false;
        return compiler->Compile(&parser, context, module, nullptr);
    }

    // The log line of a compile error.
    static std::string Message(int line, const std::string& text, const char* name = SOURCE)
    {
        return "4 " + std::string(name) + "(" + std::to_string(line) + ") " + text;
    }
    // A file's name as EParser reports it: its absolute path.
    static std::string Absolute(const std::string& path)
    {
        char out[4096];
        return plat::GetAbsolutePath(path.c_str(), out, sizeof out) ? out : path;
    }

    Variable* Global(const char* name) { return module->GetVariable(name); }
    Class* ClassOf(const char* name) { return module->FindClass(name); }
    Funct* Function(const char* name) { return module->GetFunction(name); }
    int Ints(const Variable* v, uint i) const { return static_cast<const int*>(v->value.p)[i]; }
    float Floats(const Variable* v, uint i) const { return static_cast<const float*>(v->value.p)[i]; }

    ScriptModule* module = nullptr;
    std::unique_ptr<CCompiler> compiler;
    LogCapture log;
};

} // namespace qlr_test
