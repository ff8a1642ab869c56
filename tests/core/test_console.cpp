#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/qlr_tparser.h"
#include "core/qlr_logseam.h"
#include "core/qlr_scriptconsole.h"
#include "core/qlr_scriptservices.h"

using namespace qlr;

namespace {

struct LogCapture {
    static void Sink(int level, const char* text, void* user)
    {
        static_cast<LogCapture*>(user)->lines.push_back(std::to_string(level) + " " + text);
    }
    LogCapture() { previous = SetLogSeamSink(&Sink, this, &previousUser); }
    ~LogCapture() { SetLogSeamSink(previous, previousUser); }
    std::vector<std::string> lines;
    LogSeamSink previous;
    void* previousUser;
};

// An integer variable takes numbers; a string variable takes quoted strings.
class FakeVariable : public Variable {
public:
    FakeVariable(ushort type, const char* initial) : value(initial) { m_iType = type; }
    bool Set(const TToken& token, int) override
    {
        if (m_iType == VT_STRING) {
            if (token.type != TT_QSTRING)
                return false;
            value = token.text;
            return true;
        }
        if (token.type != TT_NUMBER)
            return false;
        value = token.text;
        return true;
    }
    void GetValueText(char* buffer, int size) const override { std::snprintf(buffer, size, "%s", value.c_str()); }

    std::string value;
};

class FakeModule : public ScriptModule {
public:
    std::map<std::string, Variable*> variables;
    std::vector<std::string> strings; // the pooled texts
    std::vector<std::pair<const char*, Function>> functions;
    std::vector<int> calls;

    Variable* GetVariable(const char* name) override
    {
        auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second;
    }
    const char* FindString(const char* text) override
    {
        for (const std::string& s : strings)
            if (s == text)
                return s.c_str();
        return nullptr;
    }
    int FindFunction(const char* pooled) override
    {
        for (size_t i = 0; i < functions.size(); ++i)
            if (functions[i].first == pooled)
                return static_cast<int>(i);
        return -1;
    }
    Function* GetFunction(int index) override { return &functions[static_cast<size_t>(index)].second; }
    void TCall(int index, Instance* instance) override
    {
        EXPECT_EQ(instance, nullptr);
        calls.push_back(index);
    }

    void AddFunction(const char* name, std::vector<Variable*>& params)
    {
        strings.reserve(16);
        strings.push_back(name);
        functions.push_back({strings.back().c_str(), Function{static_cast<int>(params.size()), params.data()}});
    }
};

class FakeContext : public ScriptContext {
public:
    FakeModule own;
    std::vector<ScriptModule*> modules;

    Variable* GetVariable(const char* name) override { return own.GetVariable(name); }
    const char* FindString(const char* text) override { return own.FindString(text); }
    int FindFunction(const char* pooled) override { return own.FindFunction(pooled); }
    Function* GetFunction(int index) override { return own.GetFunction(index); }
    void TCall(int index, Instance* instance) override { own.TCall(index, instance); }
    int GetNumModules() override { return static_cast<int>(modules.size()); }
    ScriptModule* GetModule(int index) override { return modules[static_cast<size_t>(index)]; }
};

class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        context.own.variables["speed"] = &speed;
        context.own.variables["name"] = &name;
        context.modules = {&first, &second};
        params = {&a, &b};
        second.AddFunction("spawn", params);
    }

    FakeVariable speed{8, "3"};
    FakeVariable name{VT_STRING, ""};
    FakeVariable a{8, "0"}, b{VT_STRING, ""};
    std::vector<Variable*> params;
    FakeModule first, second;
    FakeContext context;
    ScriptConsoleHandler handler{&context};
    LogCapture log;
};

TEST_F(Console, VariableShownAndSet)
{
    EXPECT_EQ(handler.HandleLine("speed"), 1);
    EXPECT_EQ(handler.HandleLine("speed 12"), 1);
    EXPECT_EQ(speed.value, "12");
    // A bare word is given to a string variable as a quoted string.
    EXPECT_EQ(handler.HandleLine("name Kestrel extra"), 1);
    EXPECT_EQ(name.value, "Kestrel");
    EXPECT_EQ(handler.HandleLine("speed fast"), 1);
    EXPECT_EQ(speed.value, "12");
    const std::vector<std::string> expected = {"0 3", "0 12", "0 Kestrel", "0 Can't set variable"};
    EXPECT_EQ(log.lines, expected);
}

TEST_F(Console, FunctionOfALaterModuleRunsThere)
{
    EXPECT_EQ(handler.HandleLine("spawn 4 Gull surplus"), 0); // taken by the second module
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0], 1); // table index plus one
    EXPECT_EQ(a.value, "4");
    EXPECT_EQ(b.value, "Gull");
    // Missing arguments leave the parameters as they were.
    EXPECT_EQ(handler.HandleLine("spawn 5"), 0);
    EXPECT_EQ(a.value, "5");
    EXPECT_EQ(b.value, "Gull");
    EXPECT_EQ(second.calls.size(), 2u);
    EXPECT_TRUE(first.calls.empty());
}

TEST_F(Console, EmptyAndUnknownLinesDoNothing)
{
    EXPECT_EQ(handler.HandleLine(""), 0);
    EXPECT_EQ(handler.HandleLine("   // only a comment"), 0);
    EXPECT_EQ(handler.HandleLine("nothing here"), 0);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_TRUE(log.lines.empty());
    ScriptConsoleHandler idle;
    EXPECT_EQ(idle.HandleLine("speed"), 0);
}

} // namespace
