// The instruction set on assembled code: compare flags through the
// branches, arithmetic with its wrapping and guarded edges, element access
// with bounds, strings, vectors, and the unnamed opcodes.
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "support/instance_identity.h"
#include "vm_fixture.h"

namespace qlr_test {
namespace {

class Opcodes : public VMTest {
protected:
    // Which of bge, bgt, ble, blt, beq, bne jump after the instruction.
    std::string Jumps(const std::function<void(A&)>& compare)
    {
        static const std::pair<uint, const char*> branches[] = {{OP_BGE, "bge"}, {OP_BGT, "bgt"}, {OP_BLE, "ble"},
                                                                {OP_BLT, "blt"}, {OP_BEQ, "beq"}, {OP_BNE, "bne"}};
        std::string taken;
        for (const auto& branch : branches) {
            const uint op = branch.first;
            const char* const name = branch.second;
            Variable* jumped = Int(0);
            EXPECT_TRUE(Run([&](A& a) {
                const int yes = a.NewLabel();
                compare(a);
                a.Branch(op, yes);
                a.Rts();
                a.Bind(yes);
                a.Imove(1, A::V(jumped));
                a.Rts();
            }));
            if (jumped->value.GetInt())
                taken += taken.empty() ? name : std::string(" ") + name;
        }
        return taken;
    }
    static constexpr const char* kGreater = "bge bgt bne"; // flags 0x00
    static constexpr const char* kLess = "ble blt bne";    // 0x01
    static constexpr const char* kEqual = "bge ble beq";   // 0x40
};

TEST_F(Opcodes, CompareFlagsReachTheBranches)
{
    struct Case {
        const char* what;
        std::function<void(A&)> compare;
        const char* jumps;
    };
    const float nan = std::nanf("");
    Variable* same = Str("same", true);
    Variable* twin = Str("same", true);
    Variable* bogus = module->AllocVariable(StrT(), 1, true, 0);
    bogus->value.SetPtr(reinterpret_cast<void*>(std::uintptr_t(0x10))); // never read
    Variable* scratch = Int(0);
    const Case cases[] = {
        // The wrapped difference decides, not the order of the values.
        {"cmpi 1, INT_MIN", [&](A& a) { a.Op3(OP_CMPI, A::V(Int(1)), A::V(Int(INT_MIN))); }, kGreater},
        {"cmpi 5, 3", [&](A& a) { a.Op3(OP_CMPI, A::V(Int(5)), A::V(Int(3))); }, kLess},
        {"cmpi 3, 3", [&](A& a) { a.Op3(OP_CMPI, A::V(Int(3)), A::V(Int(3))); }, kEqual},
        {"cmpf -0, 0", [&](A& a) { a.Op3(OP_CMPF, A::V(Float(-0.0f)), A::V(Float(0.0f))); }, kEqual},
        {"cmpf 2, 1", [&](A& a) { a.Op3(OP_CMPF, A::V(Float(2.0f)), A::V(Float(1.0f))); }, kLess},
        {"cmpf NaN", [&](A& a) { a.Op3(OP_CMPF, A::V(Float(nan)), A::V(Float(1.0f))); }, kGreater},
        {"cmpf max, -max", [&](A& a) { a.Op3(OP_CMPF, A::V(Float(-FLT_MAX)), A::V(Float(FLT_MAX))); }, kGreater},
        {"cmpv equal", [&](A& a) { a.Op3(OP_CMPV, A::V(Vec(1, 2, 3)), A::V(Vec(1, 2, 3))); }, kEqual},
        {"cmpv differ", [&](A& a) { a.Op3(OP_CMPV, A::V(Vec(1, 2, 3)), A::V(Vec(1, 2, 4))); }, kGreater},
        {"cmps twins", [&](A& a) { a.Op3(OP_CMPS, A::V(same), A::V(twin)); }, kEqual},
        {"cmps one address", [&](A& a) { a.Op3(OP_CMPS, A::V(bogus), A::V(bogus)); }, kEqual},
        {"cmps b against a", [&](A& a) { a.Op3(OP_CMPS, A::V(Str("b")), A::V(Str("a"))); }, kLess},
        {"andi zero", [&](A& a) { a.Op4(OP_ANDI, A::V(Int(0x0F)), A::V(Int(0x30)), A::V(scratch)); }, kEqual},
        {"andi negative", [&](A& a) { a.Op4(OP_ANDI, A::V(Int(-1)), A::V(Int(INT_MIN)), A::V(scratch)); }, kLess},
        {"ori positive", [&](A& a) { a.Op4(OP_ORI, A::V(Int(1)), A::V(Int(2)), A::V(scratch)); }, kGreater},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Jumps(c.compare), c.jumps) << c.what;
    bogus->value.SetPtr(context->GetEmptyString());
    EXPECT_TRUE(errors.reports.empty());
}

// Instances, functions and handles are compared as whole 64-bit addresses:
// two that differ only above bit 31 are different, and one whose low half is
// zero is not null. The addresses are set straight into the values and never
// read, so the cases do not depend on where the heap puts anything.
TEST_F(Opcodes, IntegerCompareOfAddressesTakesTheWholeWord)
{
    if constexpr (sizeof(void*) < 8)
        GTEST_SKIP() << "addresses fit 32 bits";
    Class* cls = AddClass(module, "Thing");
    std::vector<Variable*> fakes;
    auto Address = [&](VarType* type, std::uint64_t address) {
        Variable* v = module->AllocVariable(type, 1, true, 0);
        v->value.SetPtr(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)));
        fakes.push_back(v);
        return v;
    };
    VarType* func = context->GetFuncType();
    struct Case {
        const char* what;
        Variable* a;
        Variable* b;
        const char* jumps;
    };
    const Case cases[] = {
        {"instances, same low half", Address(cls, 0x100000040), Address(cls, 0x200000040), kGreater},
        {"instances, same low half, other order", Address(cls, 0x200000040), Address(cls, 0x100000040), kLess},
        {"one instance twice", Address(cls, 0x300000040), Address(cls, 0x300000040), kEqual},
        {"instance with a zero low half against null", Int(0), Address(cls, 0x100000000), kGreater},
        {"null against an instance with a zero low half", Address(cls, 0x100000000), Int(0), kLess},
        {"null against null", Address(cls, 0), Int(0), kEqual},
        {"functions, same low half", Address(func, 0x500000010), Address(func, 0x600000010), kGreater},
        {"ints still compare their own 32 bits", Int(7), Int(7), kEqual},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Jumps([&](A& a) { a.Op3(OP_CMPI, A::V(c.a), A::V(c.b)); }), c.jumps) << c.what;
    for (Variable* v : fakes)
        v->value.SetPtr(nullptr);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Opcodes, IntegerArithmeticWrapsAndGuardsItsEdges)
{
    struct Case {
        uint op;
        int a, b, expected;
    };
    const Case cases[] = {
        {OP_ADDI, INT_MAX, 1, INT_MIN},
        {OP_SUBI, INT_MIN, 1, INT_MAX},
        {OP_MULI, 65536, 65536, 0},
        {OP_MULI, -7, 6, -42},
        {OP_DIVI, -7, 2, -3},
        {OP_DIVI, INT_MIN, -1, INT_MIN},
        {OP_MODI, -7, 3, -1},
        {OP_MODI, INT_MIN, -1, 0},
        {OP_LSLI, 1, 33, 2},
        {OP_LSLI, 1, 31, INT_MIN},
        {OP_ASRI, -8, 1, -4},
        {OP_ASRI, INT_MIN, 63, -1},
        {OP_EORI, 0x0F0F, 0x00FF, 0x0FF0},
        {OP_ANDI, 6, 3, 2},
        {OP_ORI, 4, 1, 5},
    };
    for (const Case& c : cases) {
        Variable* out = Int(12345);
        EXPECT_TRUE(Run([&](A& a) {
            a.Op4(c.op, A::V(Int(c.a)), A::V(Int(c.b)), A::V(out));
            a.Rts();
        }));
        EXPECT_EQ(out->value.GetInt(), c.expected) << OpcodeMnemonic(c.op) << " " << c.a << ", " << c.b;
        EXPECT_EQ(out->value.w, static_cast<uint32_t>(c.expected)); // the word's upper half stays clear
    }
    Variable* counter = Int(INT_MAX);
    EXPECT_TRUE(Run([&](A& a) {
        a.Inc(A::V(counter));
        a.Rts();
    }));
    EXPECT_EQ(counter->value.GetInt(), INT_MIN);
    Variable* clamped = Int(50);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op4(OP_CLAMPI, A::V(Int(-5)), A::V(Int(10)), A::V(clamped));
        a.Rts();
    }));
    EXPECT_EQ(clamped->value.GetInt(), 10);
    EXPECT_TRUE(errors.reports.empty());
}

// A remainder by a constant or a product into a register, then added to
// something: the two instructions may run as one, which must leave every
// word as the two leave it, whichever side of the addition the register is
// on and wherever the sum goes. Each case runs as plain code and under an
// instruction budget, where every instruction runs by itself.
TEST_F(Opcodes, AnOperationIntoARegisterThenAddedLeavesWhatEachStepLeaves)
{
    enum Target { kOther, kAddend, kRegister };
    struct Case {
        uint op;
        int a, b, addend;
        bool registerFirst; // the register is the addition's first operand
        Target target;
    };
    const Case cases[] = {
        {OP_MODI, 1234, 7, 10, false, kOther},     {OP_MODI, -17, 5, 100, true, kOther},
        {OP_MODI, INT_MIN, -3, 1, false, kAddend}, {OP_MODI, 9, 1, INT_MAX, true, kRegister},
        {OP_MODI, INT_MAX, 2, INT_MAX, false, kOther}, {OP_MULI, 65536, 65537, INT_MAX, true, kOther},
        {OP_MULI, -7, 6, 50, false, kAddend},      {OP_MULI, 3, 4, -12, true, kRegister},
    };
    Variable* const reg = context->GetRegister(ScriptContext::REG_INT, 2);
    for (const Case& c : cases) {
        const uint32_t r = c.op == OP_MODI ? static_cast<uint32_t>(c.a % c.b)
                                           : static_cast<uint32_t>(c.a) * static_cast<uint32_t>(c.b);
        const int sum = static_cast<int>(r + static_cast<uint32_t>(c.addend));
        for (bool budget : {false, true}) {
            Variable* addend = Int(c.addend);
            Variable* other = Int(12345);
            Variable* target = c.target == kOther ? other : c.target == kAddend ? addend : reg;
            reg->value.SetInt(-1);
            if (budget)
                context->SetInstructionBudget(1000);
            EXPECT_TRUE(Run([&](A& a) {
                // The divisor a literal, the factors plain ints.
                a.Op4(c.op, A::V(Int(c.a)), A::V(Int(c.b, c.op == OP_MODI ? VF_CONST : 0)), A::V(reg));
                if (c.registerFirst)
                    a.Op4(OP_ADDI, A::V(reg), A::V(addend), A::V(target));
                else
                    a.Op4(OP_ADDI, A::V(addend), A::V(reg), A::V(target));
                a.Rts();
            }));
            context->ClearInstructionBudget();
            const std::string what = std::string(OpcodeMnemonic(c.op)) + " " + std::to_string(c.a) + ", " +
                                     std::to_string(c.b) + (budget ? " (one by one)" : "");
            EXPECT_EQ(target->value.w, static_cast<uint32_t>(sum)) << what;
            if (c.target != kRegister) {
                EXPECT_EQ(reg->value.w, r) << what;
            }
            if (c.target != kAddend) {
                EXPECT_EQ(addend->value.GetInt(), c.addend) << what;
            }
            if (c.target != kOther) {
                EXPECT_EQ(other->value.GetInt(), 12345) << what;
            }
        }
    }

    // An addition whose operand cannot be reached reports after the
    // remainder is in its register.
    Class* cls = AddClass(module, "Empty");
    AddMember(module, cls, "n", "int");
    Variable* holder = module->AddVariable("nobody", cls, 1, 0);
    const int ref = module->AddMemberRef(&holder->value, cls->GetVariable(0u));
    Variable* after = Int(0);
    reg->value.SetInt(-1);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op4(OP_MODI, A::V(Int(23)), A::V(Int(10, VF_CONST)), A::V(reg));
        a.Op4(OP_ADDI, A::V(reg), A::Ref(ref), A::V(Int(0)));
        a.Imove(1, A::V(after));
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "NULL pointer to instance");
    EXPECT_EQ(reg->value.GetInt(), 3);
    EXPECT_EQ(after->value.GetInt(), 0);
}

// A loop whose body is a float product into a register added to something,
// closed by a counter step, a compare and a branch: it may run as one
// record with its values held aside, which must leave every word and the
// flags as the instructions leave them, whatever words the operands share,
// whichever way the branch goes round, and however the counter wraps. Each
// case runs as plain code and under an instruction budget.
TEST_F(Opcodes, AMultiplyAddLoopLeavesWhatEachStepLeaves)
{
    // Four floats; the operands name them by number. The loop either starts
    // with its body and branches back to it (top), or is laid out as a for
    // statement is: a jump to the test, the step, the test with a branch
    // out, the body and a jump back to the step (guarded).
    struct Case {
        const char* what;
        bool guarded;
        int a, b, x, c; // product = F[a] * F[b] into the register; F[c] = product + F[x]
        uint branch;
        bool counterFirst; // cmpi counter, limit (flags from limit - counter); else cmpi limit, counter
        int start, limit, step;
    };
    const Case cases[] = {
        {"sum is the next factor, blt back", false, 0, 1, 2, 0, OP_BLT, false, 0, 40, 1},
        {"as a for statement, bge out", true, 0, 1, 2, 0, OP_BGE, false, 0, 40, 1},
        {"as a for statement counted down, bge out", true, 0, 1, 2, 0, OP_BGE, true, 10, 3, -1},
        {"factor that stays, ble back by twos", false, 3, 1, 2, 0, OP_BLE, false, 0, 9, 2},
        {"sum is the second factor", false, 3, 0, 2, 0, OP_BLT, false, 0, 12, 1},
        {"sum is the addend", false, 0, 1, 0, 0, OP_BLT, false, 0, 12, 1},
        {"the sum squared", false, 0, 0, 2, 0, OP_BLT, false, 0, 6, 1},
        {"counter compared first, bgt back", false, 0, 1, 2, 0, OP_BGT, true, 0, 30, 1},
        {"counted down to zero, bne back", false, 0, 1, 2, 0, OP_BNE, false, 20, 0, -1},
        {"counter wraps, bne back", false, 0, 1, 2, 0, OP_BNE, false, INT_MAX - 3, INT_MIN + 2, 1},
        {"beq back runs once", false, 0, 1, 2, 0, OP_BEQ, false, 0, 100, 1},
        {"bge back runs to the end", false, 0, 1, 2, 0, OP_BGE, true, 0, 25, 3},
    };
    const float initial[4] = {0.25f, 1.000001f, 0.5f, -3.0f};
    auto taken = [](uint branch, uint flags) {
        switch (branch) {
        case OP_BGE:
            return !(flags & CMP_LESS);
        case OP_BGT:
            return flags == CMP_GREATER;
        case OP_BLE:
            return (flags & (CMP_LESS | CMP_EQUAL)) != 0;
        case OP_BLT:
            return flags == CMP_LESS;
        case OP_BEQ:
            return flags == CMP_EQUAL;
        default:
            return !(flags & CMP_EQUAL);
        }
    };
    Variable* const reg = context->GetRegister(ScriptContext::REG_FLOAT, 0);
    for (const Case& c : cases) {
        // What the instructions leave, one after the other.
        float f[4];
        std::memcpy(f, initial, sizeof f);
        float product = -1.0f;
        int n = c.start;
        auto flagsNow = [&] {
            const int d = static_cast<int>(c.counterFirst ? static_cast<uint32_t>(c.limit) - static_cast<uint32_t>(n)
                                                          : static_cast<uint32_t>(n) - static_cast<uint32_t>(c.limit));
            return d == 0 ? CMP_EQUAL : d < 0 ? CMP_LESS : CMP_GREATER;
        };
        auto body = [&] {
            product = f[c.a] * f[c.b];
            f[c.c] = product + f[c.x];
            n = static_cast<int>(static_cast<uint32_t>(n) + static_cast<uint32_t>(c.step));
        };
        uint flags;
        if (c.guarded) {
            flags = flagsNow();
            while (!taken(c.branch, flags)) {
                body();
                flags = flagsNow();
            }
        } else {
            do {
                body();
                flags = flagsNow();
            } while (taken(c.branch, flags));
        }
        for (bool budget : {false, true}) {
            Variable* v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = Float(initial[k]);
            Variable* counter = Int(c.start);
            Variable* limit = Int(c.limit);
            Variable* outcome = Int(0);
            reg->value.SetFloat(-1.0f);
            if (budget)
                context->SetInstructionBudget(100000);
            EXPECT_TRUE(Run([&](A& a) {
                auto compare = [&] {
                    if (c.counterFirst)
                        a.Op3(OP_CMPI, A::V(counter), A::V(limit));
                    else
                        a.Op3(OP_CMPI, A::V(limit), A::V(counter));
                };
                auto step = [&] {
                    if (c.step == 1)
                        a.Inc(A::V(counter));
                    else if (c.step == -1)
                        a.Dec(A::V(counter));
                    else
                        a.Op4(OP_ADDI, A::V(counter), A::V(Int(c.step, VF_CONST)), A::V(counter));
                };
                auto multiplyAdd = [&] {
                    a.Op4(OP_MULF, A::V(v[c.a]), A::V(v[c.b]), A::V(reg));
                    a.Op4(OP_ADDF, A::V(reg), A::V(v[c.x]), A::V(v[c.c]));
                };
                const int top = a.NewLabel(), test = a.NewLabel(), out = a.NewLabel();
                if (c.guarded) {
                    a.Jump(test);
                    a.Bind(top);
                    step();
                    a.Bind(test);
                    compare();
                    a.Branch(c.branch, out);
                    multiplyAdd();
                    a.Jump(top);
                } else {
                    a.Bind(top);
                    multiplyAdd();
                    step();
                    compare();
                    a.Branch(c.branch, top);
                }
                a.Bind(out);
                // The flags the loop left: 1 less, 2 equal, 3 greater.
                const int less = a.NewLabel(), equal = a.NewLabel();
                a.Branch(OP_BLT, less);
                a.Branch(OP_BEQ, equal);
                a.Imove(3, A::V(outcome));
                a.Rts();
                a.Bind(less);
                a.Imove(1, A::V(outcome));
                a.Rts();
                a.Bind(equal);
                a.Imove(2, A::V(outcome));
                a.Rts();
            }));
            context->ClearInstructionBudget();
            const std::string what = std::string(c.what) + (budget ? " (one by one)" : "");
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(v[k]->value.w, static_cast<uint64_t>(std::bit_cast<uint32_t>(f[k]))) << what << ": F" << k;
            EXPECT_EQ(reg->value.w, static_cast<uint64_t>(std::bit_cast<uint32_t>(product))) << what;
            EXPECT_EQ(counter->value.GetInt(), n) << what;
            EXPECT_EQ(limit->value.GetInt(), c.limit) << what;
            EXPECT_EQ(outcome->value.GetInt(), flags == CMP_LESS ? 1 : flags == CMP_EQUAL ? 2 : 3) << what;
        }
    }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Opcodes, DivisionByZeroEndsTheRun)
{
    for (uint op : {OP_DIVI, OP_MODI, OP_DIVF}) {
        const bool isFloat = op == OP_DIVF;
        Variable* after = Int(0);
        Variable* out = Int(99);
        errors.reports.clear();
        EXPECT_TRUE(Run([&](A& a) {
            a.Op4(op, A::V(isFloat ? Float(1.0f) : Int(7)), A::V(isFloat ? Float(0.0f) : Int(0)), A::V(out));
            a.Imove(1, A::V(after));
            a.Rts();
        }));
        EXPECT_EQ(LastError(), "Division by zero") << OpcodeMnemonic(op);
        EXPECT_EQ(after->value.GetInt(), 0) << "the run went on after the error";
        EXPECT_EQ(out->value.GetInt(), 99);
    }
    // Without a handler the run ends all the same.
    context->SetVMErrorHandler(nullptr);
    Variable* after = Int(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op4(OP_MODI, A::V(Int(1)), A::V(Int(0)), A::V(Int(0)));
        a.Imove(1, A::V(after));
        a.Rts();
    }));
    EXPECT_EQ(after->value.GetInt(), 0);
    EXPECT_EQ(context->GetCurrThread()->GetStackPos(), 0);
}

TEST_F(Opcodes, FloatArithmeticAndConversions)
{
    struct Case {
        uint op;
        float a, b, expected;
    };
    const Case cases[] = {
        {OP_ADDF, 0.1f, 0.2f, 0.1f + 0.2f},
        {OP_SUBF, 1.0f, 1e-8f, 1.0f},
        {OP_MULF, 3.0f, -0.5f, -1.5f},
        {OP_DIVF, 1.0f, 3.0f, 1.0f / 3.0f},
    };
    for (const Case& c : cases) {
        Variable* out = Float(0.0f);
        EXPECT_TRUE(Run([&](A& a) {
            a.Op4(c.op, A::V(Float(c.a)), A::V(Float(c.b)), A::V(out));
            a.Rts();
        }));
        EXPECT_EQ(out->value.GetFloat(), c.expected) << OpcodeMnemonic(c.op);
    }
    // cfti truncates toward zero; NaN and values out of range give INT_MIN.
    const std::pair<float, int> toInt[] = {
        {-2.7f, -2},      {2.7f, 2}, {-2147483648.0f, INT_MIN}, {2147483648.0f, INT_MIN}, {std::nanf(""), INT_MIN},
        {-1e30f, INT_MIN}};
    for (const auto& c : toInt) {
        const float f = c.first;
        const int expected = c.second;
        Variable* out = Int(0);
        EXPECT_TRUE(Run([&](A& a) {
            a.Op3(OP_CFTI, A::V(Float(f)), A::V(out));
            a.Rts();
        }));
        EXPECT_EQ(out->value.GetInt(), expected) << f;
    }
    Variable* real = Float(0.0f);
    Variable* clamped = Float(-3.0f);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op3(OP_CITF, A::V(Int(-16777217)), A::V(real));
        a.Op4(OP_CLAMPF, A::V(Float(-1.0f)), A::V(Float(1.0f)), A::V(clamped));
        a.Rts();
    }));
    EXPECT_EQ(real->value.GetFloat(), -16777216.0f);
    EXPECT_EQ(clamped->value.GetFloat(), -1.0f);
}

TEST_F(Opcodes, VectorOperations)
{
    // dotv sums y, x, z in double: 2^24 + 1 - 2^24 is 1, not 0.
    Variable* dot = Float(0.0f);
    Variable* cross = Vec(1, 2, 3);
    Variable* sum = Vec(0, 0, 0);
    Variable* scaled = Vec(0, 0, 0);
    Variable* copy = Vec(0, 0, 0);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op4(OP_DOTV, A::V(Vec(1, 4096, 4096)), A::V(Vec(1, 4096, -4096)), A::V(dot));
        a.Op4(OP_CROSSV, A::V(cross), A::V(Vec(4, 5, 6)), A::V(cross)); // C is A
        a.Op4(OP_ADDV, A::V(Vec(1, 2, 3)), A::V(Vec(10, 20, 30)), A::V(sum));
        a.Op4(OP_SUBV, A::V(sum), A::V(Vec(1, 1, 1)), A::V(sum));
        a.Op4(OP_SCALEV, A::V(sum), A::V(Float(0.5f)), A::V(scaled));
        a.Op3(OP_MOVEV, A::V(scaled), A::V(copy));
        a.Rts();
    }));
    EXPECT_EQ(dot->value.GetFloat(), 1.0f);
    EXPECT_EQ(std::vector<float>(Floats(cross), Floats(cross) + 3), (std::vector<float>{-3, 6, -3}));
    EXPECT_EQ(std::vector<float>(Floats(sum), Floats(sum) + 3), (std::vector<float>{10, 21, 32}));
    EXPECT_EQ(std::vector<float>(Floats(copy), Floats(copy) + 3), (std::vector<float>{5, 10.5f, 16}));
}

TEST_F(Opcodes, SizeofCountsElements)
{
    Variable* one = Int(-1);
    Variable* four = Int(-1);
    Variable* ten = Int(-1);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op3(OP_SIZEOF, A::V(Vec(0, 0, 0)), A::V(one));
        a.Op3(OP_SIZEOF, A::V(Array(VecT(), 4)), A::V(four));
        a.Op3(OP_SIZEOF, A::V(Array(IntT(), 10)), A::V(ten));
        a.Rts();
    }));
    EXPECT_EQ(one->value.GetInt(), 1);
    EXPECT_EQ(four->value.GetInt(), 4);
    EXPECT_EQ(ten->value.GetInt(), 10);
}

TEST_F(Opcodes, ElementsStayInsideTheirArrays)
{
    Variable* ints = Array(IntT(), 10);
    Variable* vectors = Array(VecT(), 4);
    for (int i = 0; i < 10; ++i)
        Ints(ints)[i] = i * 11;
    for (int i = 0; i < 12; ++i)
        Floats(vectors)[i] = static_cast<float>(i);
    Variable* got = Int(0);
    Variable* word = Int(0);
    Variable* component = Float(0);
    Variable* element = Vec(0, 0, 0);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op3(OP_IFV, A::V(ints), A::V(got), 9);
        a.Op3(OP_ITV, A::V(Int(-5)), A::V(ints), 0);
        a.Op4(OP_FFV, A::V(ints), A::V(word), A::V(Int(3)));
        a.Op4(OP_FTV, A::V(Int(77)), A::V(ints), A::V(Int(4)));
        a.Op3(OP_IFV, A::V(element), A::V(component), 2); // a vector's components are words
        a.Op4(OP_CFV, A::V(vectors), A::V(element), A::V(Int(3)));
        a.Op4(OP_CTV, A::V(Vec(-1, -2, -3)), A::V(vectors), A::V(Int(0)));
        a.Rts();
    }));
    EXPECT_EQ(got->value.GetInt(), 99);
    EXPECT_EQ(Ints(ints)[0], -5);
    EXPECT_EQ(word->value.GetInt(), 33);
    EXPECT_EQ(Ints(ints)[4], 77);
    EXPECT_EQ(component->value.GetFloat(), 0.0f);
    EXPECT_EQ(std::vector<float>(Floats(element), Floats(element) + 3), (std::vector<float>{9, 10, 11}));
    EXPECT_EQ(std::vector<float>(Floats(vectors), Floats(vectors) + 4), (std::vector<float>{-1, -2, -3, 3}));
    EXPECT_TRUE(errors.reports.empty());

    // One past the end, for constant and variable subscripts alike; the
    // vector array counts its vectors, not its floats.
    struct Case {
        const char* what;
        std::function<void(A&)> access;
        const char* error;
    };
    const Case cases[] = {
        {"ifv 10", [&](A& a) { a.Op3(OP_IFV, A::V(ints), A::V(got), 10); }, "Index out of range (10 >= 10)"},
        {"itv -1", [&](A& a) { a.Op3(OP_ITV, A::V(got), A::V(ints), -1); }, "Index out of range (65535 >= 10)"},
        {"ffv 10", [&](A& a) { a.Op4(OP_FFV, A::V(ints), A::V(got), A::V(Int(10))); },
         "Index out of range (10 >= 10)"},
        {"ftv -1", [&](A& a) { a.Op4(OP_FTV, A::V(got), A::V(ints), A::V(Int(-1))); },
         "Index out of range (-1 >= 10)"},
        {"cfv 10", [&](A& a) { a.Op4(OP_CFV, A::V(ints), A::V(got), A::V(Int(10))); },
         "Index out of range (10 >= 10)"},
        {"cfv v 4", [&](A& a) { a.Op4(OP_CFV, A::V(vectors), A::V(element), A::V(Int(4))); },
         "Index out of range (4 >= 4)"},
        {"ctv v 11", [&](A& a) { a.Op4(OP_CTV, A::V(element), A::V(vectors), A::V(Int(11))); },
         "Index out of range (11 >= 4)"},
    };
    for (const Case& c : cases) {
        Variable* after = Int(0);
        EXPECT_TRUE(Run([&](A& a) {
            c.access(a);
            a.Imove(1, A::V(after));
            a.Rts();
        }));
        EXPECT_EQ(LastError(), c.error) << c.what;
        EXPECT_EQ(after->value.GetInt(), 0) << c.what;
    }
}

TEST_F(Opcodes, StringsMoveAndConcatenate)
{
    Variable* a1 = Str("ab", true);
    Variable* literal = Str("lit");
    Variable* target = Str("", false);
    Variable* owned = Str("own");
    owned->flags |= VF_OWNED;
    Variable* forced = Str("", false);
    Variable* joined = Str("x");
    Variable* texts = Array(StrT(), 3);
    static_cast<const char**>(texts->value.p)[1] = module->AddString("second");
    Variable* picked = Str("old", true);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op4(OP_ADDS, A::V(a1), A::V(Str("cd")), A::V(a1)); // C is A
        a.Op3(OP_MOVES, A::V(literal), A::V(target));
        a.Op3(OP_MOVES, A::V(owned), A::V(forced)); // an owned source is copied
        a.Op4(OP_ADDS, A::V(joined), A::V(a1), A::V(joined));
        a.Op4(OP_CFV, A::V(texts), A::V(picked), A::V(Int(1)));
        a.Op4(OP_CTV, A::V(a1), A::V(texts), A::V(Int(2)));
        a.Rts();
    }));
    EXPECT_STREQ(a1->value.GetString(), "abcd");
    EXPECT_TRUE(identity::IsSameText(literal->value.GetString(), target->value.GetString())); // shared
    EXPECT_STREQ(forced->value.GetString(), "own");
    EXPECT_FALSE(identity::IsSameText(owned->value.GetString(), forced->value.GetString()));
    EXPECT_STREQ(joined->value.GetString(), "xabcd");
    EXPECT_TRUE(identity::IsSameText(static_cast<const char**>(texts->value.p)[1],
                                     picked->value.GetString())); // a literal is shared
    const char* stored = static_cast<const char**>(texts->value.p)[2];
    EXPECT_STREQ(stored, "abcd");
    EXPECT_FALSE(identity::IsSameText(a1->value.GetString(), stored)); // an allocated text is copied
    EXPECT_TRUE(errors.reports.empty());
}

// Two texts of 2 GiB each joined would need 4 GiB and a byte: a 32-bit sum of
// their lengths wraps to 1 and the join writes far past the target. The join
// is refused instead and the target keeps its text. The long text is one
// 1 MiB page of 'a' mapped again and again (2 GiB of addresses, 1 MiB of
// memory), ended by a zero page.
TEST_F(Opcodes, AJoinTooLongForALengthWordIsRefused)
{
    if constexpr (sizeof(void*) < 8)
        GTEST_SKIP() << "no room for a 2 GiB text";
    constexpr size_t kChunk = size_t(1) << 20;
    constexpr size_t kHalf = size_t(1) << 31;
    const int fd = memfd_create("qlr_long_text", 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kChunk), 0);
    void* fill = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(fill, MAP_FAILED);
    std::memset(fill, 'a', kChunk);
    munmap(fill, kChunk);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* region = static_cast<char*>(
        mmap(nullptr, kHalf + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    ASSERT_NE(region, MAP_FAILED);
    bool mapped = true;
    for (size_t at = 0; at < kHalf && mapped; at += kChunk)
        mapped = mmap(region + at, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
    mapped = mapped && mmap(region + kHalf, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                            -1, 0) != MAP_FAILED;
    close(fd);
    if (!mapped) {
        munmap(region, kHalf + page);
        GTEST_SKIP() << "the long text could not be mapped";
    }

    Variable* longText = module->AllocVariable(StrT(), 1, true, 0);
    longText->value.SetPtr(region);
    Variable* joined = Str("kept", true);
    Variable* literal = Str("short");
    EXPECT_TRUE(Run([&](A& a) {
        a.Op4(OP_ADDS, A::V(longText), A::V(longText), A::V(joined));
        a.Op4(OP_ADDS, A::V(longText), A::V(longText), A::V(literal));
        a.Rts();
    }));
    EXPECT_STREQ(joined->value.GetString(), "kept");
    EXPECT_STREQ(literal->value.GetString(), "short");
    longText->value.SetPtr(nullptr);
    munmap(region, kHalf + page);
}

TEST_F(Opcodes, MovesAndReferences)
{
    Variable* zero = Int(0);
    Variable* fromNull = Int(55);
    Variable* number = Int(1234);
    Variable* pointer = Int(0);
    Variable* back = Int(0);
    Variable* copy = Int(0);
    Variable* bits = Float(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op3(OP_MOVEFR, A::V(zero), A::V(fromNull)); // 0 stores 0, address 0 is not read
        a.Op3(OP_MOVETR, A::V(number), A::V(pointer));
        a.Op3(OP_MOVEFR, A::V(pointer), A::V(back));
        a.Op3(OP_MOVEI, A::V(number), A::V(copy));
        a.Imove(A::FloatBits(2.5f), A::V(bits));
        a.Rts();
    }));
    EXPECT_EQ(fromNull->value.w, 0u);
    EXPECT_EQ(back->value.GetInt(), 1234);
    // The reference reaches the number's own word.
    ASSERT_NE(pointer->value.p, nullptr);
    number->value.SetInt(4321);
    EXPECT_EQ(static_cast<const IVariable*>(pointer->value.p)->GetInt(), 4321);
    EXPECT_EQ(copy->value.GetInt(), 1234);
    EXPECT_EQ(bits->value.GetFloat(), 2.5f);
}

TEST_F(Opcodes, ArraysShareAndRefuseResizing)
{
    Variable* source = Array(IntT(), 5);
    Variable* direct = Array(IntT(), 2);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op3(OP_MOVEA, A::V(source), A::V(direct));
        a.Rts();
    }));
    EXPECT_EQ(direct->ArraySize(), 5u);
    // One storage: an element written through the source is read through
    // the target.
    ASSERT_NE(direct->value.p, nullptr);
    static_cast<int*>(source->value.p)[1] = 77;
    EXPECT_EQ(static_cast<const int*>(direct->value.p)[1], 77);

    Variable* local = module->AllocVariable(IntT(), 2, true, VF_INLINE | VF_LOCAL);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op3(OP_MOVEA, A::V(source), A::V(local));
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "Attempt to resize local array");

    Class* cls = AddClass(module, "Holder");
    AddMember(module, cls, "items", "int", 3);
    Variable* holder = module->AddVariable("h", cls, 1, 0);
    holder->value.SetPtr(module->New(cls, false, nullptr));
    const int ref = module->AddMemberRef(&holder->value, cls->GetVariable(0u));
    EXPECT_TRUE(Run([&](A& a) {
        a.Op3(OP_MOVEA, A::V(source), A::Ref(ref));
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "Attempt to resize instanced array");
    static_cast<Instance*>(holder->value.p)->Delete();
}

TEST_F(Opcodes, UnnamedOpcodesAreSteppedOverButResolveTheirOperands)
{
    Variable* after = Int(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.Op3(OP_NONE3, A::V(Int(1)), A::V(Int(2)));
        a.Op4(OP_NONE4, A::V(Int(1)), A::V(Int(2)), A::V(Int(3)));
        for (uint op = OP_COUNT; op <= 255; ++op)
            a.Op4(op, A::V(Int(1)), A::V(Int(2)), A::V(Int(3)));
        a.Raw(OP_LINE, 5, {});
        a.Raw(OP_NOP, 0, {A::V(Int(0)), A::V(Int(0))}); // the length steps over its words
        a.Imove(1, A::V(after));
        a.Rts();
    }));
    EXPECT_EQ(after->value.GetInt(), 1);
    EXPECT_TRUE(errors.reports.empty());

    // A member reference whose holder is empty reports, even here.
    Class* cls = AddClass(module, "Empty");
    AddMember(module, cls, "n", "int");
    Variable* holder = module->AddVariable("nobody", cls, 1, 0);
    const int ref = module->AddMemberRef(&holder->value, cls->GetVariable(0u));
    for (uint op : {uint(OP_NONE3), uint(OP_NONE4), 200u}) {
        errors.reports.clear();
        after->value.SetInt(0);
        EXPECT_TRUE(Run([&](A& a) {
            if (op == OP_NONE3)
                a.Op3(op, A::V(Int(1)), A::Ref(ref));
            else
                a.Op4(op, A::V(Int(1)), A::V(Int(2)), A::Ref(ref));
            a.Imove(1, A::V(after));
            a.Rts();
        }));
        EXPECT_EQ(LastError(), "NULL pointer to instance") << op;
        EXPECT_EQ(after->value.GetInt(), 0) << op;
    }
}

TEST_F(Opcodes, MemberReferencesReachTheHeldInstance)
{
    Class* cls = AddClass(module, "Ship");
    AddMember(module, cls, "speed", "int");
    AddMember(module, cls, "heading", "vector");
    Variable* holder = module->AddVariable("ship", cls, 1, 0);
    Instance* first = module->New(cls, false, nullptr);
    Instance* second = module->New(cls, false, nullptr);
    const int speed = module->AddMemberRef(&holder->value, cls->GetVariable(0u));
    const int heading = module->AddMemberRef(&holder->value, cls->GetVariable(1u));
    int index = 0;
    Function(
        "Tune",
        [&](A& a) {
            a.Op4(OP_ADDI, A::Ref(speed), A::V(Int(5)), A::Ref(speed));
            a.Op3(OP_MOVEV, A::V(Vec(1, 2, 3)), A::Ref(heading));
            a.Rts();
        },
        {}, nullptr, &index);
    holder->value.SetPtr(first);
    EXPECT_TRUE(module->TCall(index, nullptr));
    EXPECT_TRUE(module->TCall(index, nullptr));
    holder->value.SetPtr(second);
    EXPECT_TRUE(module->TCall(index, nullptr));
    EXPECT_EQ(first->GetIVariable(0u)->GetInt(), 10);
    EXPECT_EQ(second->GetIVariable(0u)->GetInt(), 5);
    EXPECT_EQ(static_cast<float*>(second->GetIVariable(1u)->p)[2], 3.0f);
    first->Delete();
    second->Delete();
    EXPECT_TRUE(errors.reports.empty());
}

} // namespace
} // namespace qlr_test
