// The shape of compiled code: the instructions chosen for increments,
// constant subscripts, shared arrays, vector products, folded constants,
// decided conditions and calls, and golden listings of whole functions.
#include <climits>
#include <fstream>
#include <regex>
#include <sstream>

#include "code_fixture.h"
#include "script/qlr_scriptlisting.h"
#include "support/temp_folder.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class CodeShape : public CodeTest {};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Ops = std::vector<uint>;

TEST_F(CodeShape, AddingOrSubtractingOneIsAStep)
{
    ASSERT_TRUE(Build("int x; float f;\nvoid A() { x = x + 1; }\nvoid B() { x = 1 + x; }\nvoid C() { x = x - 1; }\n"
                      "void D() { x = 1 - x; }\nvoid E() { f = f + 1; }\nvoid F() { x++; --x; }\n"));
    EXPECT_EQ(Opcodes("A"), (Ops{OP_INC, OP_RTS}));
    EXPECT_EQ(Opcodes("B"), (Ops{OP_INC, OP_RTS}));
    EXPECT_EQ(Opcodes("C"), (Ops{OP_DEC, OP_RTS}));
    EXPECT_EQ(Opcodes("D"), (Ops{OP_SUBI, OP_RTS}));
    EXPECT_EQ(Opcodes("E"), (Ops{OP_ADDF, OP_RTS}));
    EXPECT_EQ(Opcodes("F"), (Ops{OP_INC, OP_DEC, OP_RTS}));
}

TEST_F(CodeShape, ConstantsFoldAboveLevelOne)
{
    const char* text = "int i; float f;\nvoid A() { i = 10 / 4; f = 10 / 4; i = 2 + 3 * 4; }\n";
    ASSERT_TRUE(Build(text));
    const auto moves = Stats("A", OP_IMOVE);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(static_cast<int>(moves[0]->Word(1)), 2);
    IVariable bits;
    bits.w = moves[1]->Word(1);
    EXPECT_EQ(bits.f, 2.5f);
    EXPECT_EQ(static_cast<int>(moves[2]->Word(1)), 20);
    EXPECT_EQ(Opcodes("A").size(), 4u);

    ASSERT_TRUE(Build(text, 1));
    EXPECT_EQ(Count("A", OP_DIVI), 1u);
    EXPECT_EQ(Count("A", OP_DIVF), 1u);
    EXPECT_EQ(Count("A", OP_IMOVE), 0u);
}

// A fold that would fault the compiler is left to the run time, which
// reports the division by zero (and wraps the smallest int over -1).
TEST_F(CodeShape, FaultingFoldsAreLeftToTheRunTime)
{
    ASSERT_TRUE(Build("int r;\nvoid A() { r = 1 / 0; }\nvoid B() { r = 7 % 0; }\n"
                      "void C() { r = -2147483648 / -1; }\nvoid D() { float f = 1.0 / 0; }\n"));
    EXPECT_EQ(Count("A", OP_DIVI), 1u);
    EXPECT_EQ(Count("B", OP_MODI), 1u);
    EXPECT_EQ(Count("C", OP_DIVI), 1u);
    EXPECT_EQ(Count("D", OP_DIVF), 1u);
    for (const char* f : {"A", "B", "D"}) {
        errors.reports.clear();
        Run(f);
        EXPECT_EQ(LastError(), "Division by zero") << f;
    }
    errors.reports.clear();
    Run("C");
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(IntOf("r"), INT_MIN);
}

TEST_F(CodeShape, ConstantSubscriptsAndArrays)
{
    ASSERT_TRUE(Build("int x; int t[10]; int u[];\nvoid A() { x = t[3]; }\nvoid B() { u = t; }\n"
                      "void C() { x = t[10]; }\nvoid D() { int i = 2; x = t[i]; }\n"));
    const auto reads = Stats("A", OP_IFV);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0]->Imm(), 3);
    EXPECT_EQ(Count("B", OP_MOVEA), 1u);
    // The run time checks the bounds.
    Run("C");
    EXPECT_EQ(LastError(), "Index out of range (10 >= 10)");
    // A subscript in a variable reads through ffv, straight into x.
    EXPECT_EQ(Count("D", OP_FFV), 1u);
    EXPECT_EQ(Count("D", OP_MOVE), 0u);
}

TEST_F(CodeShape, VectorProducts)
{
    ASSERT_TRUE(Build("vector v; vector w; float d;\nvoid A() { v = v * 0.5; }\nvoid B() { d = v * w; }\n"
                      "void C() { v = v * w; }\n"));
    EXPECT_EQ(Opcodes("A"), (Ops{OP_SCALEV, OP_RTS}));
    EXPECT_EQ(Opcodes("B"), (Ops{OP_DOTV, OP_RTS}));
    EXPECT_EQ(Opcodes("C"), (Ops{OP_CROSSV, OP_RTS}));
}

TEST_F(CodeShape, ConditionsOnConstantsAreDecided)
{
    const char* text = "const int A = 1; const int B = 2; int x;\nvoid T() { if (A < B) x = 1; }\n"
                       "void N() { if (A > B) x = 1; }\nvoid L() { while (B) x++; }\n";
    ASSERT_TRUE(Build(text));
    EXPECT_EQ(Opcodes("T"), (Ops{OP_IMOVE, OP_RTS}));
    EXPECT_EQ(Opcodes("N"), (Ops{OP_JUMP, OP_IMOVE, OP_RTS}));
    EXPECT_EQ(Opcodes("L"), (Ops{OP_INC, OP_JUMP, OP_RTS}));
    ASSERT_TRUE(Build(text, 1));
    EXPECT_EQ(Opcodes("T"), (Ops{OP_CMPI, OP_BGE, OP_IMOVE, OP_RTS}));
}

// A call saves the registers live at it: here the int register holding the
// product; the argument's register is taken over by the call.
TEST_F(CodeShape, ACallSavesTheLiveRegisters)
{
    ASSERT_TRUE(Build("int x;\nint Twice(int a) { return a * 2;\n}\nvoid A() { x = x * 3 + Twice(x + 1); }\n"
                      "void B() { float f = 2.5 * Twice(1); }\n"));
    const auto calls = Stats("A", OP_CALL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->Word(1), 0x1u);
    EXPECT_EQ(calls[0]->UImm() & ~CALL_REF_MASK, static_cast<uint>(CALL_COPY));
    const auto floats = Stats("B", OP_CALL);
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_EQ(floats[0]->Word(1), 0u); // the constant needs no register
    ASSERT_TRUE(Run("A"));
    EXPECT_EQ(IntOf("x"), 2);
}

// Sixteen live registers of a kind cannot be counted in a save mask; fifteen
// can.
TEST_F(CodeShape, SixteenLiveRegistersAtACallAreTooComplex)
{
    auto nested = [](int depth) {
        std::string e = "F(1)";
        for (int i = 0; i < depth; ++i)
            e = "1 + (" + e + ")";
        return "int r;\nint F(int a) { return a;\n}\nvoid main()\n{\n    r = " + e + ";\n}\n";
    };
    ASSERT_TRUE(Build(nested(15)));
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("r"), 16);
    EXPECT_FALSE(Build(nested(16)));
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(6, "Formula too complex")});
}

TEST_F(CodeShape, CallInstructionsFollowTheCallee)
{
    ASSERT_TRUE(Build("proto native int N(int a);\nproto int P(int a);\nint S(int a) { return a;\n}\n"
                      "class C\n{\n    proto native int M(int a);\n    proto int Q(int a);\n}\nC c; int x;\n"
                      "void A() { x = N(1) + P(2) + S(3) + c.M(4) + c.Q(5); thread S(6); }\n"));
    EXPECT_EQ(Count("A", OP_NCALL), 1u);
    EXPECT_EQ(Count("A", OP_NCALLI), 1u);
    EXPECT_EQ(Count("A", OP_CALL), 1u);
    EXPECT_EQ(Count("A", OP_TCALL), 1u);
    const auto icalls = Stats("A", OP_ICALL);
    ASSERT_EQ(icalls.size(), 2u);
    // Without a holder a prototype is called directly.
    EXPECT_EQ(icalls[0]->UImm() & CALL_DIRECT, static_cast<uint>(CALL_DIRECT));
    EXPECT_EQ(icalls[1]->UImm() & CALL_DIRECT, 0u);
    EXPECT_TRUE(Function("N")->IsFlagSet(FF_CALLED));
}

// Golden listing of functions that show the code the compiler chooses.
TEST_F(CodeShape, GoldenListing)
{
    const std::string dir = std::string(QLR_TEST_DATA_DIR) + "/scripts/";
    const std::string source = ReadFile(dir + "codegen_listing.c");
    TempFolder folder;
    const std::string path = folder.File("codegen.lst");
    EParser parser;
    ASSERT_EQ(parser.Parse(CStr("scripts/codegen.c"), source.c_str(), static_cast<int>(source.size())), PE_OK);
    compiler->SetListing(true);
    ASSERT_TRUE(compiler->Compile(&parser, context, module, path.c_str())) << log.lines[0];
    // Unnamed variables list by address ("[%p]", as short as the allocator
    // makes it; no zero leads it, as it does a listed index).
    const std::string text =
        std::regex_replace(ReadFile(path), std::regex("\\[0x[1-9a-f][0-9a-f]{6,}\\]"), "[tmp]");
    EXPECT_EQ(text, ReadFile(dir + "codegen_listing.lst")) << text;
}

} // namespace
