// Bad code in function bodies: each mistake is reported once, on its line,
// with its text, and the compile fails; the next line compiles on.
#include "code_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class CodeErrors : public CodeTest {};

struct ErrorCase {
    const char* body; // the statements of F, from line 4 on
    int line;
    const char* message;
};

// Declarations on lines 1 to 3 that the cases use.
const char kHeader[] = "int a; int b; int n[4]; vector v; float f; string s;\n"
                       "class A\n{ int x; }\n";

std::string Script(const char* body)
{
    return std::string(kHeader) + "void F()\n{\n" + body + "\n}\n";
}

TEST_F(CodeErrors, EachIsReportedOnItsLine)
{
    const ErrorCase cases[] = {
        {"a <<= 1;", 6, "Unexpected token '<<='"},
        {"if (a + 1 > b) a = 1;", 6, "Expected compare operator but got this '+'"},
        {"if (1 == a) a = 1;", 6, "Can't find variable '1'"},
        {"f = v[3];", 6, "Subscript out of range on variable v"},
        {"f = n[1][2][3];", 6, "Subscript out of range on variable n"},
        {"v = f * v;", 6, "Incompatible parameter 'f'"},
        {"A p = new A();", 6, "Unexpected '('"},
        {"A p = new B;", 6, "Can't find class B"},
        {"a = (a + b) * 2;", 6, "Bad type 'a'"},
        {"a = b c;", 6, "Unexpected 'c'"},
        {"s = s - s;", 6, "Unknown operator '-'"},
        {"if (F()) a = 1;", 6, "Can't condition 'void' type"},
        {"else a = 1;", 6, "Misplaced ELSE"},
        {"break;", 6, "Misplaced break/case/continue"},
        {"continue;", 6, "Misplaced break/case/continue"},
        {"case 1: a = 1;", 6, "Misplaced break/case/continue"},
        {"a = q;", 6, "Can't find variable 'q'"},
        {"G();", 6, "Undefined function 'G'"},
        {"a = f.x;", 6, "Variable 'f' is not a class pointer"},
        {"A p; p.y = 1;", 6, "Can't find variable 'y'"},
        {"this.x = 1;", 6, "'this' or 'super' outside class is not valid"},
        {"a = -s;", 6, "Bad type 'string'"},
        {"a = -n[1];", 6, "TEMP_ERROR: nesmis pouzivat '-' pred polem"},
        {"n[1]++;", 6, "TEMP_ERROR: nesmis pouzivat '--/++' na poli"},
        {"++f;", 6, "Unknown operator '++'"},
        {"n[1] += 2;", 6, "TEMP_ERROR: nepouzivej += atd. na poli"},
        {"v *= v;", 6, "Internal compiler error qlr_scriptcompiler : 0"},
        {"__void = 1;", 6, "Trying to modify write protected variable '__void'"},
        {"A p = 5;", 6, "Only NULL assignment to class pointer is allowed"},
        {"delete a;", 6, "Incompatible parameter 'on delete'"},
        {"clamp s < 1, 2 >;", 6, "Incompatible parameter 's'"},
        {"thread a;", 6, "Expected thread function name"},
        {"goto", 6, "Unexpected end of line"},
        {"return 1;", 6, "Unexpected '1'"},
        {"Wait(a == );", 6, "Unexpected token ')'"},
        {"if (a", 6, "Unexpected end of line"},
        {"for (a = 0 a < 1; a++) b = 1;", 6, "Unexpected 'a'"},
        {"switch (a) { case s: b = 1; }", 6, "Incompatible parameter ''"},
        {"int t[2] = {1, a + 1, 3};", 6, "Too many values"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_FALSE(Build(Script(c.body)));
        ASSERT_FALSE(log.lines.empty());
        std::string message = c.message;
        // The line of the compiler's own source varies.
        if (message.rfind("Internal compiler error", 0) == 0) {
            EXPECT_EQ(log.lines[0].substr(0, log.lines[0].rfind(':')),
                      Message(c.line, message.substr(0, message.rfind(':'))));
            continue;
        }
        EXPECT_EQ(log.lines[0], Message(c.line, c.message));
    }
}

TEST_F(CodeErrors, TheMirroredFormsCompile)
{
    for (const char* body :
         {"if (b < a + 1) a = 1;", "if (a) a = 1;\nelse a = 2;", "A p = new A;", "A p = 0;", "a = b * (a + 2);",
          "a = (int)f;", "f = v * v;", "v = v * f;", "n[1] = -a;", "f = -v[1];", "func g = F; g = &F;"}) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(Build(Script(body))) << (log.lines.empty() ? "" : log.lines[0]);
    }
}

TEST_F(CodeErrors, ReturnsMustFitTheFunction)
{
    EXPECT_FALSE(Build("int F()\n{\n    return;\n}\nvoid G()\n{\n    return 1;\n}\n"));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{Message(3, "Function must return value"), Message(7, "Unexpected '1'")}));
}

// "return" and the end of the line in a function with a result: both the
// cut line and the missing value are said.
TEST_F(CodeErrors, AReturnCutByTheLineEnd)
{
    EXPECT_FALSE(Build("int F()\n{\n    return\n}\n"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{Message(3, "Unexpected end of line"),
                                                   Message(3, "Function must return value")}));
}

// Operands nested in one another past the bound (signs, casts, increments)
// are a compile error, not a compiler that runs out of stack.
TEST_F(CodeErrors, DeeplyNestedOperandsAreRefused)
{
    const std::pair<const char*, int> prefixes[] = {{"-", 60000}, {"(int)", 20000}, {"++", 60000}};
    for (const auto& p : prefixes) {
        SCOPED_TRACE(p.first);
        std::string line = "    a = ";
        for (int i = 0; i < p.second; ++i)
            line += std::string(p.first) + " ";
        EXPECT_FALSE(Build(Script((line + "b;").c_str())));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], Message(6, "Expression nested too deep: more than 256 operands"));
    }
    // Well inside the bound it compiles.
    std::string line = "    a = ";
    for (int i = 0; i < 200; ++i)
        line += "- ";
    EXPECT_TRUE(Build(Script((line + "b;").c_str()))) << (log.lines.empty() ? "" : log.lines[0]);
}

TEST_F(CodeErrors, CallsAreChecked)
{
    const char* header =
        "proto void P(int a);\nint S(int a, int b = 2) { return a;\n}\n"
        "class C\n{\n    void C() { }\n    private void Hidden() { }\n    private void ~C() { }\n}\n"
        "class D\n{\n}\nC c; D d;\nvoid Take(C k) { }\nvoid Rows(int k[]) { }\n";
    const ErrorCase cases[] = {
        {"Rows(1);", 18, "Incompatible parameter '1'"},
        {"thread P(1);", 18, "Cannot create thread out of non-script function 'P'"},
        {"S();", 18, "Not enough parameters"},
        {"S(1, 2, 3);", 18, "Too much parameters"},
        {"S(1 2);", 18, "Unexpected '2'"},
        {"c.Hidden();", 18, "Method 'Hidden' is private"},
        {"c.C();", 18, "Cannot call constructor or destructor 'C' method directly!"},
        {"Take(d);", 18, "Types 'C' and 'D' are unrelated"},
        {"c = d;", 18, "Types 'C' and 'D' are unrelated"},
        {"delete c;", 18, "Method '~C' is private"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_FALSE(Build(std::string(header) + "void F()\n{\n" + c.body + "\n}\n"));
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines[0], Message(c.line, c.message));
    }
}

// Seventeen operands that each hold a register: the seventeenth is refused
// once, and the next line compiles.
TEST_F(CodeErrors, SeventeenLiveRegistersAreTooComplex)
{
    std::string e = "a";
    for (int i = 0; i < 17; ++i)
        e = "a + (" + e + ")";
    EXPECT_FALSE(Build("int a;\nvoid F()\n{\n    a = " + e + ";\n    a = 2;\n}\nint after;\n"));
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(4, "Formula too complex")});
    EXPECT_NE(Function("F")->GetCode(), nullptr);
    EXPECT_NE(Global("after"), nullptr);
}

// A single value stored over an array, or arithmetic on one, would leave the
// array pointing anywhere.
TEST_F(CodeErrors, ArraysTakeOnlyArrays)
{
    for (const char* body : {"n = 5;", "n = a;", "n = n + 1;", "a = n * 2;", "n += 1;"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(Build(Script(body)));
        EXPECT_EQ(log.lines, std::vector<std::string>{Message(6, "Mixed value and array")});
    }
    // Nothing (the constant 0) may take an array's place.
    EXPECT_TRUE(Build(Script("n = 0;")));
}

// Stepping a text, a vector's floats or an instance address would leave it
// pointing anywhere.
TEST_F(CodeErrors, OnlyNumbersStep)
{
    for (const char* body : {"s++;", "v--;", "A p; p++;"}) {
        SCOPED_TRACE(body);
        EXPECT_FALSE(Build(Script(body)));
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines[0].substr(0, log.lines[0].find('\'')), Message(6, "Unknown operator "));
    }
}

} // namespace
