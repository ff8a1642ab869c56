// Set-up of the code generation tests: scripts compiled into the module at
// a chosen optimisation level, their functions run on the interpreter, and
// the globals they leave read back; the instructions a function was
// compiled into, for tests of the code's shape.
#pragma once
#include <string>
#include <vector>

#include "compiler_fixture.h"

namespace qlr_test {

class CodeTest : public CompilerTest {
protected:
    // Compiles the text into a module cleaned first, at the level.
    bool Build(const std::string& text, int level = 10)
    {
        module->Cleanup();
        log.lines.clear();
        errors.reports.clear();
        compiler->SetOptimizationLevel(level);
        return Compile(text);
    }
    // Runs the module's global function in a thread that may not wait;
    // false when it is missing.
    bool Run(const char* function = "main") { return module->CallFunction(function) != nullptr; }

    int IntOf(const char* name)
    {
        const Variable* v = Global(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.GetInt() : 0;
    }
    float FloatOf(const char* name)
    {
        const Variable* v = Global(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.GetFloat() : 0.0f;
    }
    // The first line of the last run-time error report.
    std::string LastError() const
    {
        if (errors.reports.empty())
            return "";
        const std::string& r = errors.reports.back();
        return r.substr(0, r.find('\n'));
    }

    // Builds the script at level 10 and at level 0 and runs each build
    // twice (a run must leave nothing that changes the next): every run ends
    // with the error, the global "depth" counted as far as it got.
    void ExpectEveryRunEndsWith(const std::string& script, const char* error, int depth)
    {
        for (int level : {10, 0}) {
            SCOPED_TRACE("at level " + std::to_string(level));
            ASSERT_TRUE(Build(script, level)) << (log.lines.empty() ? "" : log.lines[0]);
            for (int run = 0; run < 2; ++run) {
                errors.reports.clear();
                Global("depth")->value.SetInt(0);
                Run();
                EXPECT_EQ(LastError(), error);
                EXPECT_EQ(IntOf("depth"), depth);
            }
        }
    }

    // The opcodes of a compiled function, in order; a method as
    // "Class::Method".
    std::vector<uint> Opcodes(const std::string& name)
    {
        const Funct* f = FindCode(name);
        std::vector<uint> ops;
        if (!f || !f->GetCode())
            return ops;
        const char* at = reinterpret_cast<const char*>(f->GetCode());
        const char* end = at + f->GetCodeSize();
        while (at < end) {
            const auto* stat = reinterpret_cast<const Stat*>(at);
            ops.push_back(stat->Opcode());
            const uint fixed = Stat::FixedWords(stat->Opcode());
            const uint length = fixed ? fixed * CODE_WORD : stat->Length();
            if (length == 0)
                break;
            at += length;
        }
        return ops;
    }
    // The instructions of a function with the given opcode.
    std::vector<const Stat*> Stats(const std::string& name, uint opcode)
    {
        const Funct* f = FindCode(name);
        std::vector<const Stat*> found;
        if (!f || !f->GetCode())
            return found;
        const char* at = reinterpret_cast<const char*>(f->GetCode());
        const char* end = at + f->GetCodeSize();
        while (at < end) {
            const auto* stat = reinterpret_cast<const Stat*>(at);
            if (stat->Opcode() == opcode)
                found.push_back(stat);
            const uint fixed = Stat::FixedWords(stat->Opcode());
            const uint length = fixed ? fixed * CODE_WORD : stat->Length();
            if (length == 0)
                break;
            at += length;
        }
        return found;
    }
    size_t Count(const std::string& name, uint opcode) { return Stats(name, opcode).size(); }

    const Funct* FindCode(const std::string& name)
    {
        const size_t colons = name.find("::");
        if (colons == std::string::npos)
            return Function(name.c_str());
        Class* cls = ClassOf(name.substr(0, colons).c_str());
        return cls ? cls->GetMethod(name.substr(colons + 2).c_str()) : nullptr;
    }
};

} // namespace qlr_test
