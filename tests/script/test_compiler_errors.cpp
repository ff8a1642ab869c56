// Compile errors: each logged once as "file(line) message" at level 4, the
// compile failing; how many are reported; the module after a failure.
#include <stdexcept>
#include <thread>

#include "compiler_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class CompileErrors : public CompilerTest {};

struct ErrorCase {
    const char* script;
    int line;
    const char* message;
};

std::string Parameters(int count)
{
    std::string list;
    for (int i = 1; i <= count; ++i)
        list += (i > 1 ? ", int p" : "int p") + std::to_string(i);
    return list;
}

TEST_F(CompileErrors, EachIsReportedWithFileAndLine)
{
    const std::string seventeen = "void F(" + Parameters(17) + ") { }\n";
    const ErrorCase cases[] = {
        {seventeen.c_str(), 1, "Too much parameters"},
        {"class A\n{\n    static void F() { const A self = this;\n    }\n}\n", 3,
         "'this' or 'super' intside static method is not valid"},
        {"int x;\nclass A\n{\n    int y;\n}\nvoid F() { const int z = this;\n}\n", 6,
         "'this' or 'super' outside class is not valid"},
        {"proto void F;\n", 1, "Expected '(' ,got ';'"},
        {"void F(int a {\n", 1, "Can't create variable ''"},
        {"int a[0x10];\n", 1, "Expected number type, got '0x10'"},
        {"int n;\nint a[n];\n", 2, "Expected number type, got 'n'"},
        {"class A {\n", 1, "Unexpected '{'"},
        {"class A\n{\n    void F(int a) { }\n}\nclass B extends A\n{\n    void F(float a) { }\n}\n", 7,
         "Overloaded function 'F' not compatible"},
        {"class A\n{\n    int F(int a) { }\n}\nclass B extends A\n{\n    float F(int a) { }\n}\n", 7,
         "Overloaded function 'F' not compatible"},
        {"class A\n{\n    int x;\n}\nclass B extends A\n{\n    float x;\n}\n", 7, "Variable 'x' type mismatch"},
        {"class A\n{\n}\nclass A;\n", 4, "Class 'A' already exists"},
        {"class int;\n", 1, "Class 'int' already exists"},
        {"void F() { }\nvoid F() { }\n", 2, "Multiple declaration of function 'F'"},
        {"proto void F();\nvoid F() { }\n", 2, "Multiple declaration of function 'F'"},
        {"class A\n{\n    void F();\n    void F() { }\n}\n", 4, "Multiple declaration of function 'F'"},
        {"void F(int a = 1, int b) { }\n", 1, "Misplaced non-default parameter b"},
        {"void F(local int a[]) { }\n", 1, "Cannot declare local[] variable 'a' as function parameter"},
        {"native void F() { }\n", 1, "Script function cannot be native"},
        {"local int x;\n", 1, "Local variable 'x' outside function"},
        {"class A\n{\n    int x = 1;\n}\n", 3, "Can't initialize class variable"},
        {"const int a[2] = {1, 2, 3};\n", 1, "Too many values"},
        {"int a[0];\n", 1, "Wrong array size"},
        {"const int N = -2;\nint a[N];\n", 2, "Wrong array size"},
        {"float f = 1.5;\nvoid G(int a = f) { }\n", 2, "Incompatible parameter 'f'"},
        {"class A\n{\n    int h;\n    void F(int a = h) { }\n}\n", 4, "Incompatible parameter 'h'"},
        {"proto int \"user32.dll\" MessageBoxA(int a);\n", 1, "Prototype error 'MessageBoxA'"},
        {"}\n", 1, "Block { } error"},
        {"x = 1;\n", 1, "Unknown type or code outside function"},
        {"const thing x;\n", 1, "Bad type 'thing'"},
        {"int& r;\n", 1, "Only class ref is supported. Not 'int'"},
        {"int float;\n", 1, "Variable name already used as type name"},
        {"int x;\nvoid F() { int x;\n}\n", 2, "Multiple declaration of variable 'x'"},
        {"class A extends Nowhere\n{\n}\n", 1, "Can't inherit class 'Nowhere'"},
        {"class B;\nclass A extends B\n{\n}\n", 2, "Can't inherit class 'B'"},
        {"class A\n{\n    int B;\n}\nclass B extends A\n{\n}\n", 5, "Can't inherit class 'A'"},
        {"class A\n{\n    void ~A() { }\n}\nclass B extends A\n{\n    void ~B(int x) { }\n}\n", 8,
         "Destructor '~B' must not have parameters"},
        {"class A\n{\n}\nvoid A::F() { }\n", 4, "Undefined function 'F'"},
        {"class A\n{\n    void F() { }\n}\nvoid A::F() { }\n", 5, "Function 'F' already has body"},
        {"void Nowhere::F() { }\n", 1, "Bad type 'Nowhere'"},
        {"void F() { void G() { }\n}\n", 1, "Out of sequence"},
        {"void F() { proto void G();\n}\n", 1, "Out of sequence"},
        {"int a[\n", 1, "Unexpected end of line"},
        // The end of the input is reported past the last line.
        {"const int a[2] = {1, 2\n", 2, "Unexpected end of file"},
        {"void F()\n{\n", 3, "Unexpected end of file"},
        {"void F()\n{\n    goto nowhere;\n    end:\n}\n", 3, "GOTO 'nowhere' without label"},
        {"void F()\n{\n    end:\n    end:\n}\n", 4, "Duplicate label 'end'"},
        {"const int a[2] = {1 2};\n", 1, "Error in parameters"},
        {"const int a = q;\n", 1, "Can't find variable 'q'"},
        {"const int a = \"text\";\n", 1, "Error in parameters"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.script);
        module->Cleanup();
        log.lines.clear();
        EXPECT_FALSE(Compile(c.script));
        ASSERT_EQ(log.lines.size(), 1u) << (log.lines.size() > 1 ? log.lines[1] : "");
        EXPECT_EQ(log.lines[0], Message(c.line, c.message));
    }
}

TEST_F(CompileErrors, OneMessagePerLineAndAtMost141)
{
    EXPECT_FALSE(Compile("int a[0];\nint b[0];\n"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{Message(1, "Wrong array size"), Message(2, "Wrong array size")}));

    log.lines.clear();
    module->Cleanup();
    EXPECT_FALSE(Compile("int a[0]; int b[0];\nint c;\n"));
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(1, "Wrong array size")});
    EXPECT_EQ(Global("b"), nullptr);
    EXPECT_NE(Global("c"), nullptr); // the next line compiles

    log.lines.clear();
    module->Cleanup();
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "int v" + std::to_string(i) + "[0];\n";
    EXPECT_FALSE(Compile(text));
    ASSERT_EQ(log.lines.size(), 141u);
    EXPECT_EQ(log.lines.back(), Message(141, "Wrong array size"));
}

TEST_F(CompileErrors, TheModuleCompilesAgainAfterCleanup)
{
    EXPECT_FALSE(Compile("class A\n{\n    int x;\n    void F(int a) {\n    }\n    int x[0];\n"));
    module->Cleanup();
    log.lines.clear();
    ASSERT_TRUE(Compile("class A\n{\n    int x;\n    void F(int a) {\n    }\n}\nint y;\n"));
    EXPECT_TRUE(log.lines.empty());
    Class* cls = ClassOf("A");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetNumVariables(), 1u);
    ASSERT_NE(cls->GetMethod("F"), nullptr);
    EXPECT_NE(cls->GetMethod("F")->GetCode(), nullptr);
    EXPECT_NE(Global("y"), nullptr);
}

// A statement the loop cannot take any further is reported, never looped
// over: a stray token after a complete declaration.
TEST_F(CompileErrors, TokensLeftAfterAStatementAreReported)
{
    EXPECT_FALSE(Compile("int a; ]\n"));
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(1, "Unknown type or code outside function")});
}

// A handler that throws out of the compiler: the compile reports "Compiler
// crashed" and fails, and the context's lock is free again.
class ThrowingHandler : public CParseErrorHandler {
public:
    void Report(const TModule*, int, const char* message) override
    {
        messages.emplace_back(message);
        if (messages.size() == 1)
            throw std::runtime_error("handler");
    }
    std::vector<std::string> messages;
};

TEST_F(CompileErrors, AnExceptionIsACrashReport)
{
    EParser parser;
    const char text[] = "int a[0];\nint b;\n";
    ASSERT_EQ(parser.Parse(CStr(SOURCE), text, static_cast<int>(sizeof text - 1)), PE_OK);
    ThrowingHandler handler;
    parser.SetErrorHandler(&handler);
    EXPECT_FALSE(compiler->Compile(&parser, context, module, nullptr));
    EXPECT_EQ(handler.messages, (std::vector<std::string>{"Wrong array size", "Compiler crashed"}));
    // Another thread can take the lock.
    bool taken = false;
    std::thread([&] {
        taken = context->GetMutex().TryLock();
        if (taken)
            context->GetMutex().Unlock();
    }).join();
    EXPECT_TRUE(taken);
}

// The compiler's limits are errors that name them; nothing is written past
// a table.
TEST_F(CompileErrors, LimitsOfOneFunction)
{
    // Nested scopes: 256 with the file level.
    std::string deep = "void F()\n{\n";
    for (int i = 0; i < 300; ++i)
        deep += "{\n";
    for (int i = 0; i < 300; ++i)
        deep += "}\n";
    deep += "}\n";
    EXPECT_FALSE(Compile(deep));
    // The file, the function and its body take three levels.
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(256, "Scopes nested too deep: more than 256")});

    // Labels and gotos: 256.
    log.lines.clear();
    module->Cleanup();
    std::string labels = "void F()\n{\n";
    for (int i = 0; i < 300; ++i)
        labels += "    l" + std::to_string(i) + ":\n";
    labels += "}\n";
    EXPECT_FALSE(Compile(labels));
    EXPECT_EQ(log.lines,
              std::vector<std::string>{Message(259, "Too many labels and gotos: more than 256 in one function")});
}

// The code buffer and the member references are filled directly.
TEST_F(CompileErrors, LimitsOfTheCodeBufferAndMemberReferences)
{
    EParser parser;
    const char text[] = "x\n";
    ASSERT_EQ(parser.Parse(CStr(SOURCE), text, 2), PE_OK);
    auto probe = std::make_unique<CompilerProbe>();
    ASSERT_NE(probe, nullptr);
    probe->SetOptimizationLevel(10);

    // 16,384 code words: the statement past them goes nowhere, once
    // reported; the function keeps no code.
    probe->Begin(context, module, nullptr);
    Funct* f = AddFunction(module, "F", {}, nullptr, FF_BODY);
    probe->Start(&parser, f, nullptr);
    for (uint i = 0; i < CCompiler::MAX_STATS / 4; ++i)
        probe->AddStat(OP_ADDI);
    EXPECT_EQ(probe->m_iWrite, CCompiler::MAX_STATS);
    ASSERT_NE(probe->AddStat(OP_ADDI), nullptr);
    probe->AddStat(OP_RTS);
    EXPECT_EQ(probe->m_iWrite, CCompiler::MAX_STATS);
    EXPECT_FALSE(probe->ParseEndOfFunc());
    EXPECT_EQ(f->GetCode(), nullptr);
    probe->End();
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(1, "Function too long: more than 16384 code words")});

    // 65,535 bytes of code: the 16-bit length cannot hold more.
    log.lines.clear();
    probe->Begin(context, module, nullptr);
    Funct* g = AddFunction(module, "G", {}, nullptr, FF_BODY);
    probe->Start(&parser, g, nullptr);
    while ((probe->m_iWrite + 1) * CODE_WORD <= CCompiler::MAX_CODE_BYTES)
        probe->AddStat(OP_RTS);
    EXPECT_FALSE(probe->ParseEndOfFunc());
    EXPECT_EQ(g->GetCode(), nullptr);
    probe->End();
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(1, "Function too long: more than 65535 bytes of code")});

    // 1,024 member references in one function.
    log.lines.clear();
    probe->Begin(context, module, nullptr);
    Class* cls = AddClass(module, "Big");
    for (int i = 0; i <= 1024; ++i)
        AddMember(module, cls, ("m" + std::to_string(i)).c_str(), "int");
    Funct* h = MakeFunction(module, "H", {}, nullptr, FF_BODY);
    ASSERT_TRUE(cls->AddMethod(h));
    probe->Start(&parser, h, cls);
    for (int i = 0; i < 1024; ++i) {
        Variable* ref = probe->FindVariable(("m" + std::to_string(i)).c_str(), h, cls, false);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->memberIndex, i);
    }
    // The same member again is the same reference: no new one is taken.
    const uint refs = probe->m_iNumRefVars;
    Variable* again = probe->FindVariable("m5", h, cls, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->memberIndex, 5);
    EXPECT_EQ(probe->m_iNumRefVars, refs);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(probe->FindVariable("m1024", h, cls, false), nullptr);
    probe->End();
    EXPECT_EQ(log.lines,
              std::vector<std::string>{Message(1, "Too many member references: more than 1024 in one function")});
}

// A module whose buffer runs out: errors, never a crash; the compile fails.
TEST_F(CompileErrors, AFullModuleBufferIsACompileError)
{
    ScriptModule* small = context->CreateModule("small", nullptr, 512);
    ASSERT_NE(small, nullptr);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "int variable_with_a_long_name_" + std::to_string(i) + "[4];\nvoid Function" + std::to_string(i) +
                "() { }\n";
    EParser parser;
    ASSERT_EQ(parser.Parse(CStr(SOURCE), text.c_str(), static_cast<int>(text.size())), PE_OK);
    EXPECT_FALSE(compiler->Compile(&parser, context, small, nullptr));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("Script module memory exhausted"), std::string::npos) << log.lines[0];
}

} // namespace
