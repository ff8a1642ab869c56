// The scope stack and its closing rules, pending jumps and breaks, filled
// the way statements fill them.
#include "compiler_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

// Whether found is the scope expected: a count set in the expected one is
// read in the one found; the count is put back after.
bool IsSameCompilerScope(const CCompiler::Scope* found, CCompiler::Scope* expected)
{
    if (!found || !expected)
        return false;
    const uint kept = expected->numStats;
    expected->numStats = ~found->numStats;
    const bool seen = found->numStats == expected->numStats;
    expected->numStats = kept;
    return seen;
}

class Scopes : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        ASSERT_EQ(parser.Parse(CStr(SOURCE), "x\n", 2), PE_OK);
        probe.reset(new CompilerProbe());
        ASSERT_NE(probe, nullptr);
        probe->Begin(context, module, nullptr);
        function = AddFunction(module, "F", {}, nullptr, FF_BODY);
        probe->Start(&parser, function, nullptr);
    }
    void TearDown() override
    {
        probe->End();
        probe.reset();
        CompilerTest::TearDown();
    }
    // Writes a statement and answers its position.
    uint Write(uint opcode)
    {
        const uint at = probe->m_iWrite;
        probe->AddStat(opcode);
        return at;
    }
    int Imm(uint position) { return probe->StatAt(position)->Imm(); }

    EParser parser;
    std::unique_ptr<CompilerProbe> probe;
    Funct* function = nullptr;
};

// A loop holding a break and an if: one statement closes the if (its exit
// jump lands after its body) and then the loop (a jump back to its start;
// the break lands after that jump).
TEST_F(Scopes, OneStatementClosesAnIfAndThenALoop)
{
    const uint depth = probe->m_iDepth;
    CCompiler::Scope* loop = probe->BeginScope(CCompiler::SCOPE_LOOP);
    Write(OP_INC);
    const uint brk = Write(OP_JUMP);
    ASSERT_TRUE(probe->AddBreakRef(loop, brk));
    loop->numStats = 2;
    CCompiler::Scope* cond = probe->BeginScope(CCompiler::SCOPE_IF);
    const uint branch = Write(OP_BEQ);
    ASSERT_TRUE(probe->AddJump(cond, 0, branch));
    Write(OP_INC);
    cond->numStats = 1;
    EXPECT_TRUE(IsSameCompilerScope(probe->FindScope(0), loop));
    EXPECT_TRUE(IsSameCompilerScope(probe->FindScope(CCompiler::SCOPE_IF), cond));
    EXPECT_FALSE(IsSameCompilerScope(probe->FindScope(CCompiler::SCOPE_IF), loop));

    probe->ApplyClosingRules();
    EXPECT_EQ(probe->m_iDepth, depth);
    const uint back = 6;
    ASSERT_EQ(probe->m_iWrite, back + 1);
    EXPECT_EQ(probe->StatAt(back)->Opcode(), static_cast<uint>(OP_JUMP));
    EXPECT_EQ(Imm(branch), static_cast<int>(back - branch));
    EXPECT_EQ(Imm(back), -static_cast<int>(back));
    EXPECT_EQ(Imm(brk), static_cast<int>(back + 1 - brk));
    EXPECT_TRUE(log.lines.empty());
}

// At most one if or else scope closes per statement; scopes without a
// statement stay open.
TEST_F(Scopes, OnlyOneIfClosesPerStatement)
{
    const uint depth = probe->m_iDepth;
    probe->BeginScope(CCompiler::SCOPE_IF)->numStats = 1;
    probe->BeginScope(CCompiler::SCOPE_ELSE)->numStats = 1;
    probe->BeginScope(CCompiler::SCOPE_IF);
    probe->ApplyClosingRules();
    EXPECT_EQ(probe->m_iDepth, depth + 3); // the innermost has no statement
    probe->GetScope()->numStats = 1;
    probe->ApplyClosingRules();
    EXPECT_EQ(probe->m_iDepth, depth + 2);
    probe->ApplyClosingRules();
    EXPECT_EQ(probe->m_iDepth, depth + 1);
    probe->ApplyClosingRules();
    EXPECT_EQ(probe->m_iDepth, depth);
    // A block is not closed by the rules.
    probe->BeginScope(CCompiler::SCOPE_BLOCK)->numStats = 1;
    probe->ApplyClosingRules();
    EXPECT_EQ(probe->m_iDepth, depth + 1);
}

TEST_F(Scopes, PendingJumpsAndBreaksHaveTheirLimits)
{
    CCompiler::Scope* cond = probe->BeginScope(CCompiler::SCOPE_IF);
    for (uint i = 0; i < CCompiler::MAX_PENDING_JUMPS; ++i)
        ASSERT_TRUE(probe->AddJump(cond, 1, Write(OP_BNE)));
    EXPECT_FALSE(probe->AddJump(cond, 1, Write(OP_BNE)));
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(1, "Formula too complex")});

    log.lines.clear();
    parser.ClearErrors();
    CCompiler::Scope* loop = probe->BeginScope(CCompiler::SCOPE_LOOP);
    for (uint i = 0; i < CCompiler::MAX_BREAKS; ++i)
        ASSERT_TRUE(probe->AddBreakRef(loop, Write(OP_JUMP)));
    EXPECT_FALSE(probe->AddBreakRef(loop, Write(OP_JUMP)));
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(1, "Too much breaks per scope")});
    EXPECT_EQ(loop->numBreaks, CCompiler::MAX_BREAKS);
}

} // namespace
