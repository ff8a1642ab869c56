// A class one module declares ahead without a body and another module
// (its child) gives a body of its own: the child calls methods on the
// parent's values of that class as on its own class, and compares and
// stores them without the run time refusing them.
#include <gtest/gtest.h>

#include <string>

#include "code_fixture.h"

namespace qlr_test {
namespace {

class DeclaredAhead : public CodeTest {
protected:
    void SetUp() override
    {
        CodeTest::SetUp();
        // The parent module: the agent hands out a handler of a class it
        // only names.
        ASSERT_TRUE(Build("class Handler;\n"
                          "class Agent\n{\n    Handler held;\n"
                          "    Handler GetHandler()\n    {\n        return held;\n    }\n}\n"))
            << (log.lines.empty() ? "" : log.lines[0]);
        child = context->CreateModule("ai", module, 1 << 18);
        ASSERT_NE(child, nullptr);
        // The child's own class of that name, made ahead as a module's set-up
        // makes its native classes, for its script to give the body.
        auto* own = new Class(child, "Handler", 16, nullptr);
        ASSERT_TRUE(child->AddClass(own, 0));
        own->SetFlags(own->GetFlags() | CF_OPEN);
    }
    void TearDown() override
    {
        if (child)
            child->Release();
        CodeTest::TearDown();
    }
    bool CompileChild(const std::string& text)
    {
        EParser parser;
        if (parser.Parse(CStr(SOURCE), text.c_str(), static_cast<int>(text.size())) != PE_OK)
            return false;
        return compiler->Compile(&parser, context, child, nullptr);
    }
    int ChildInt(const char* name)
    {
        const Variable* v = child->GetVariable(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.GetInt() : 0;
    }

    ScriptModule* child = nullptr;
};

TEST_F(DeclaredAhead, TheChildCallsItsOwnClassesMethodsOnTheParentsValues)
{
    ASSERT_TRUE(CompileChild("class Handler\n{\n    int n;\n    Handler top;\n"
                             "    int Count()\n    {\n        return n;\n    }\n"
                             "    Handler GetTop()\n    {\n        return top;\n    }\n}\n"
                             "class Keeper\n{\n    Agent agent;\n}\n"
                             "int count;\nint same;\nint differ;\nint stored;\n"
                             "void main()\n{\n"
                             "    Handler h = new Handler;\n    h.n = 7;\n    h.top = h;\n"
                             "    Keeper k = new Keeper;\n    k.agent = new Agent;\n    k.agent.held = h;\n"
                             "    count = k.agent.GetHandler().Count();\n"
                             // Both sides of the compare are results of the
                             // same function, the first kept while the second
                             // is called.
                             "    if (k.agent.GetHandler().GetTop() == k.agent.GetHandler())\n        same = 1;\n"
                             "    if (k.agent.GetHandler().GetTop() != k.agent.GetHandler())\n        differ = 1;\n"
                             "    Handler back = k.agent.GetHandler();\n    stored = back.n;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    errors.reports.clear();
    ASSERT_NE(child->CallFunction("main"), nullptr);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(ChildInt("count"), 7);
    EXPECT_EQ(ChildInt("same"), 1);
    EXPECT_EQ(ChildInt("differ"), 0);
    EXPECT_EQ(ChildInt("stored"), 7);
}

TEST_F(DeclaredAhead, WithoutABodyAnywhereTheMethodStaysUndefined)
{
    EXPECT_FALSE(CompileChild("int f(Agent a)\n{\n    return a.GetHandler().Count();\n}\n"));
    bool told = false;
    for (const std::string& line : log.lines)
        told = told || line.find("Undefined function 'Count'") != std::string::npos;
    EXPECT_TRUE(told) << (log.lines.empty() ? "no log" : log.lines[0]);
}

} // namespace
} // namespace qlr_test
