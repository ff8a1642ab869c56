#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/qlr_tparser.h"
#include "shell/qlr_scriptconsole.h"
#include "standins/qlr_scriptservices.h"
#include "support/engine_fixture.h"

using namespace qlr;

namespace {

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
    void TearDown() override { engine->RemoveEventHandler(&handler); }

    FakeModule first, second;
    FakeContext context;
    std::unique_ptr<TestEngine, EngineDeleter> engine{new TestEngine()};
    ScriptConsoleHandler handler{engine.get(), &context};
    ConsoleCapture log{engine.get()};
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
    const std::vector<std::string> expected = {"3", "12", "Kestrel", "Can't set variable"};
    EXPECT_EQ(log.Lines(), expected);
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
    EXPECT_TRUE(log.Lines().empty());
    ScriptConsoleHandler idle;
    EXPECT_EQ(idle.HandleLine("speed"), 0);
    EXPECT_EQ(idle.HandleEvent(ConsoleEvent("speed")), 0);
}

// The game registers the handler with the engine; the console widget sends
// each line as a console event, and nothing else reaches the script.
TEST_F(Console, ConsoleEventsFromTheEngineRunTheLine)
{
    EXPECT_EQ(handler.GetEngine(), engine.get());
    ASSERT_TRUE(engine->AddEventHandler(&handler));
    engine->SendEvent(ConsoleEvent("spawn 7 Tern"));
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(a.value, "7");
    EXPECT_EQ(b.value, "Tern");

    engine->SendEvent(ConsoleEvent("name Petrel"));
    EXPECT_EQ(name.value, "Petrel");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Petrel"});

    // Other events, and a console event without text, are passed over.
    engine->SendEvent(SetPausedEvent(true));
    engine->SendEvent(ConsoleEvent(nullptr));
    EXPECT_EQ(second.calls.size(), 1u);

    // The answer: 1 only when the context's own module took the line.
    ConsoleEvent own("speed 9");
    EXPECT_EQ(own.GetTypeID(), 20007u);
    EXPECT_STREQ(own.GetTypeName(), "ConsoleEvent");
    EXPECT_TRUE(own.HasType(20001));
    EXPECT_EQ(handler.HandleEvent(own), 1);
    EXPECT_EQ(speed.value, "9");
    EXPECT_EQ(handler.HandleEvent(ConsoleEvent("spawn 1")), 0);
    EXPECT_EQ(handler.HandleEvent(SetPausedEvent(true)), 0);
}

} // namespace
