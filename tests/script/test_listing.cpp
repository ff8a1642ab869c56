// The bytecode listing: assembled code with every layout rule against a
// golden file, and the listing a compile writes.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "compiler_fixture.h"
#include "script/qlr_scriptlisting.h"
#include "support/script_assembler.h"
#include "support/temp_folder.h"

using namespace qlr;
using namespace qlr_test;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Golden(const char* name)
{
    return ReadFile(std::string(QLR_TEST_DATA_DIR) + "/scripts/" + name);
}

class Listing : public CompilerTest {};

TEST_F(Listing, AssembledCodeFollowsEveryRule)
{
    using A = ScriptAssembler;
    // The operands live in one module, the code in another, so that the
    // code's offsets depend on nothing else.
    ScriptModule* data = context->CreateModule("data", nullptr, 1 << 14);
    ScriptModule* code = context->CreateModule("code", nullptr, 1 << 14);
    ASSERT_TRUE(data && code);
    TempFolder folder;
    const std::string path = folder.File("ship.lst");
    compiler->SetListing(true);
    compiler->Begin(context, code, path.c_str());
    ASSERT_TRUE(compiler->IsListing());
    ASSERT_TRUE(ScriptListing::IsOpen());

    DebugInfo* info = code->GetDebugInfo();
    ASSERT_NE(info, nullptr);
    info->AddDebugLine("scripts/ship.c", 10, 0);
    info->AddDebugLine("scripts/ship.c", 12, 0);
    info->AddDebugLine("scripts/dock.c", 3, 0);

    VarType* intT = context->GetIntType();
    auto named = [&](VarType* type, const char* name, int count = 1, ushort flags = 0) {
        Variable* v = data->AllocVariable(type, count, true, flags);
        v->name = data->AddString(name);
        return v;
    };
    Variable* count = named(intT, "count");
    Variable* speed = named(context->GetFloatType(), "speed");
    Variable* table = named(intT, "table", 8, VF_INLINE);
    Variable* position = named(context->GetVectorType(), "position", 0);
    Variable* title = named(context->GetStringType(), "title");
    Variable* temp = data->AllocVariable(intT, 1, true, 0);
    Variable* five = data->AddConstantI(5);
    Variable* rate = data->AddConstantF(2.5f);
    const TToken corner{"1 2 3", TT_QSTRING, 0};
    const TToken hello{"hi", TT_QSTRING, 0};
    Variable* vectorConst = data->AddConstant(context->GetVectorType(), &corner, false);
    Variable* textConst = data->AddConstant(context->GetStringType(), &hello, false);
    Variable* reg = context->GetRegister(ScriptContext::REG_INT, 0);
    Variable* creg = context->GetRegister(ScriptContext::REG_CLASS, 0);

    Class* ship = AddClass(data, "Ship");
    AddMember(data, ship, "hull", "int");
    AddMethod(data, ship, "Dock");
    Variable* holder = named(ship, "ship");
    const int method = MethodRef(code, ship, 1, holder);
    int report = 0;
    AddScriptFunction(data, "Report", {intT}, nullptr, FF_PROTO, &report);
    const int function = FunctionRef(code, data, report);
    const int member = code->AddMemberRef(&holder->value, ship->GetVariable("hull"));
    ASSERT_TRUE(method >= 0 && function >= 0 && member == 0);

    A a(code);
    const int back = a.NewLabel();
    const int ahead = a.NewLabel();
    a.Line(0); // the first marker names its file
    a.Imove(A::IntBits(7), A::V(count));
    a.Imove(A::FloatBits(1.5f), A::V(speed));
    a.Line(1); // the same file: no second comment, a new line number
    a.Bind(back);
    a.Op3(OP_MOVE, A::V(five), A::V(temp));
    a.Op3(OP_MOVE, A::Ref(member), A::V(reg));
    a.Op3(OP_MOVE, A::V(rate), A::V(speed));
    a.Op3(OP_CITF, A::V(count), A::V(speed));
    a.Op3(OP_MOVEV, A::V(vectorConst), A::V(position));
    a.Op3(OP_MOVES, A::V(textConst), A::V(title));
    a.Op3(OP_IFV, A::V(table), A::V(reg), 3);
    a.Op3(OP_ITV, A::V(reg), A::V(table), 2);
    a.Op4(OP_FFV, A::V(table), A::V(reg), A::V(count));
    a.Op4(OP_CTV, A::V(reg), A::V(table), A::V(count));
    a.Op4(OP_CLAMPI, A::V(five), A::V(count), A::V(temp));
    a.Op4(OP_ADDI, A::V(count), A::V(five), A::V(reg));
    a.Inc(A::V(count));
    a.Stack(OP_PUSH, count);
    a.Call(method, 0, 0, {A::V(count)});
    a.NCall(OP_NCALL, function, {five});
    a.New(data, ship->GetIndex(), A::V(creg));
    a.Delete(A::V(holder));
    a.Wait(A::V(speed));
    a.Wait();
    a.Branch(OP_BEQ, ahead);
    a.Jump(back);
    a.Bind(ahead);
    a.Nop();
    a.Line(2); // another file
    a.Raw(80, 0, {0, 0, 0});
    a.Rts();
    const Stat* placed = a.Place(nullptr);
    ASSERT_NE(placed, nullptr);

    Funct* launch = AddScriptFunction(data, "Launch", {}, nullptr);
    ScriptListing::Add(ship, launch);
    ScriptListing::AddSourceLine(1);
    ScriptListing::AddSourceLine(1); // the line just written: nothing
    const char* at = reinterpret_cast<const char*>(placed);
    const char* end = at + a.Words().size() * sizeof(CodeWord);
    while (at < end) {
        const auto* stat = reinterpret_cast<const Stat*>(at);
        ScriptListing::Add(stat);
        const uint fixed = Stat::FixedWords(stat->Opcode());
        at += fixed ? fixed * CODE_WORD : stat->Length();
    }
    compiler->End();
    EXPECT_FALSE(ScriptListing::IsOpen());

    std::string text = ReadFile(path);
    char address[64];
    std::snprintf(address, sizeof address, "[%p]", static_cast<const void*>(temp));
    ReplaceAll(text, address, "[{tmp}]");
    EXPECT_EQ(text, Golden("listing_assembled.lst")) << text;
}

// A compile with the listing flag lists each function at its end, with the
// source line of each statement; functions after an error are not listed.
TEST_F(Listing, ACompileListsItsFunctions)
{
    TempFolder folder;
    const std::string path = folder.File("game.lst");
    const char text[] = "void F()\n{\n    goto end;\n    end:\n}\nclass A\n{\n    void M() { }\n}\n"
                        "int bad[0];\nvoid G() { }\n";
    EParser parser;
    ASSERT_EQ(parser.Parse(CStr(SOURCE), text, static_cast<int>(sizeof text - 1)), PE_OK);
    compiler->SetListing(true);
    EXPECT_FALSE(compiler->Compile(&parser, context, module, path.c_str()));

    const auto base = reinterpret_cast<const char*>(module->GetStaticBuffer()->GetData());
    auto offset = [&](const Funct* f, uint word) {
        return static_cast<uint>(reinterpret_cast<const char*>(f->GetCode()) - base) + word * CODE_WORD;
    };
    const Funct* f = Function("F");
    const Funct* m = ClassOf("A")->GetMethod("M");
    ASSERT_TRUE(f && m && f->GetCode() && m->GetCode());
    char expected[1024];
    std::snprintf(expected, sizeof expected,
                  "F()\n//%s 3 \n000003:0x%08x:\tjump\t0x%06x\n//%s 5 \n000005:0x%08x:\trts\n"
                  "A::M()\n//%s 8 \n000008:0x%08x:\trts\n",
                  SOURCE, offset(f, 0), offset(f, 1), SOURCE, offset(f, 1), SOURCE, offset(m, 0));
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_NE(Function("G")->GetCode(), nullptr); // compiled, not listed
}

TEST_F(Listing, AListingThatCannotOpenIsDropped)
{
    compiler->SetListing(true);
    EParser parser;
    const char text[] = "void F() { }\n";
    ASSERT_EQ(parser.Parse(CStr(SOURCE), text, static_cast<int>(sizeof text - 1)), PE_OK);
    EXPECT_TRUE(compiler->Compile(&parser, context, module, "/nonexistent/folder/game.lst"));
    EXPECT_FALSE(compiler->IsListing());
    EXPECT_FALSE(ScriptListing::IsOpen());
}

} // namespace
