#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "files/qlr_tparser.h"
#include "shell/qlr_scriptconsole.h"
#include "common/qlr_staticbuffer.h"
#include "script/qlr_scriptcontext.h"
#include "support/engine_fixture.h"
#include "support/script_assembler.h"
#include "common/qlr_stream.h"

using namespace qlr;

namespace {

// A script context with globals of its own and of two modules.
class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        pool = CreateStaticBuffer(1 << 18, 0);
        ASSERT_NE(pool, nullptr);
        context = new ScriptContext(pool);
        ASSERT_TRUE(context->IsInitialized());
        speed = context->AddVariable("speed", context->GetIntType(), 1, 0);
        speed->value.SetInt(3);
        name = context->AddVariable("name", context->GetStringType(), 1, 0);
        first = context->CreateModule("first", nullptr, 1 << 14);
        second = context->CreateModule("second", nullptr, 1 << 14);
        depth = second->AddVariable("depth", context->GetFloatType(), 1, 0);
        ASSERT_TRUE(speed && name && first && second && depth);
        handler = ScriptConsoleHandler(engine.get(), context);
    }
    void TearDown() override
    {
        engine->RemoveEventHandler(&handler);
        engine->SetOutputStream(nullptr);
        delete context;
        delete pool;
    }

    StaticBuffer* pool = nullptr;
    ScriptContext* context = nullptr;
    Variable* speed = nullptr;
    Variable* name = nullptr;
    Variable* depth = nullptr;
    ScriptModule* first = nullptr;
    ScriptModule* second = nullptr;
    std::unique_ptr<TestEngine, EngineDeleter> engine{new TestEngine()};
    ScriptConsoleHandler handler{engine.get(), nullptr};
    ConsoleCapture log{engine.get()};
};

TEST_F(Console, VariableShownAndSet)
{
    EXPECT_EQ(handler.HandleLine("speed"), 1);
    EXPECT_EQ(handler.HandleLine("speed 12"), 1);
    EXPECT_EQ(speed->value.GetInt(), 12);
    // A bare word is given to a string variable as a quoted string.
    EXPECT_EQ(handler.HandleLine("name Kestrel extra"), 1);
    EXPECT_STREQ(name->value.GetString(), "Kestrel");
    EXPECT_EQ(handler.HandleLine("speed fast"), 1);
    EXPECT_EQ(speed->value.GetInt(), 12);
    const std::vector<std::string> expected = {"speed = 3", "speed = 12", "name = 'Kestrel'", "Can't set variable"};
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(Console, VariableOfALaterModuleIsSetThere)
{
    EXPECT_EQ(handler.HandleLine("depth 2.5 surplus"), 0); // taken by the second module
    EXPECT_EQ(depth->value.GetFloat(), 2.5f);
    EXPECT_EQ(handler.HandleLine("depth"), 0);
    const std::vector<std::string> expected = {"depth = 2.5", "depth = 2.5"};
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(Console, AFunctionRunsWithItsArgumentsFromTheLine)
{
    // Greet (int count, string who): count goes to "speed", who to "name".
    qlr_test::ScriptAssembler a(first);
    Funct* greet =
        qlr_test::AddScriptFunction(first, "Greet", {context->GetIntType(), context->GetStringType()}, nullptr);
    a.Op3(OP_MOVE, a.V(greet->GetVariable(0u)), a.V(speed));
    a.Op3(OP_MOVES, a.V(greet->GetVariable(1u)), a.V(name));
    a.Rts();
    ASSERT_NE(a.Place(greet), nullptr);
    EXPECT_EQ(handler.HandleLine("Greet 41 Tern"), 0); // taken by the module "first"
    EXPECT_EQ(speed->value.GetInt(), 41);
    EXPECT_STREQ(name->value.GetString(), "Tern");
    // Missing words leave the parameters as they are; a word that does not
    // fit stops the call.
    EXPECT_EQ(handler.HandleLine("Greet 5"), 0);
    EXPECT_EQ(speed->value.GetInt(), 5);
    EXPECT_STREQ(name->value.GetString(), "Tern");
    EXPECT_EQ(handler.HandleLine("Greet many Owl"), 0);
    EXPECT_EQ(speed->value.GetInt(), 5);
    const std::vector<std::string> expected = {"Can't set variable"};
    EXPECT_EQ(log.Lines(), expected);
}

TEST_F(Console, EmptyAndUnknownLinesDoNothing)
{
    EXPECT_EQ(handler.HandleLine(""), 0);
    EXPECT_EQ(handler.HandleLine("   // only a comment"), 0);
    EXPECT_EQ(handler.HandleLine("nothing here"), 0);
    EXPECT_TRUE(log.Lines().empty());
    ScriptConsoleHandler idle;
    EXPECT_EQ(idle.HandleLine("speed"), 0);
    EXPECT_EQ(idle.HandleEvent(ConsoleEvent("speed")), 0);
}

// The game registers the handler with the engine; the console widget sends
// each line as a console event, and nothing else reaches the script.
TEST_F(Console, ConsoleEventsFromTheEngineRunTheLine)
{
    // The handler holds the fixture's engine (a flag set on it shows through
    // the handler's) and its context (the one with the fixture's modules).
    ASSERT_NE(handler.GetEngine(), nullptr);
    engine->SetForceUpdate(true);
    EXPECT_TRUE(handler.GetEngine()->GetForceUpdate());
    engine->SetForceUpdate(false);
    EXPECT_FALSE(handler.GetEngine()->GetForceUpdate());
    ASSERT_NE(handler.GetScriptContext(), nullptr);
    std::vector<std::string> modules;
    for (uint i = 0; i < handler.GetScriptContext()->GetNumModules(); ++i)
        if (const char* module = handler.GetScriptContext()->GetModule(i)->GetName().cstr())
            modules.emplace_back(module);
    std::sort(modules.begin(), modules.end());
    EXPECT_EQ(modules, (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(engine->AddEventHandler(&handler));
    engine->SendEvent(ConsoleEvent("depth 7"));
    EXPECT_EQ(depth->value.GetFloat(), 7.0f);

    engine->SendEvent(ConsoleEvent("name Petrel"));
    EXPECT_STREQ(name->value.GetString(), "Petrel");
    const std::vector<std::string> expected = {"depth = 7", "name = 'Petrel'"};
    EXPECT_EQ(log.Lines(), expected);

    // Other events, and a console event without text, are passed over.
    engine->SendEvent(SetPausedEvent(true));
    engine->SendEvent(ConsoleEvent(nullptr));
    EXPECT_EQ(log.Lines().size(), 2u);

    // The answer: 1 only when the context's own module took the line.
    ConsoleEvent own("speed 9");
    EXPECT_EQ(own.GetTypeID(), 20007u);
    EXPECT_STREQ(own.GetTypeName(), "ConsoleEvent");
    EXPECT_TRUE(own.HasType(20001));
    EXPECT_EQ(handler.HandleEvent(own), 1);
    EXPECT_EQ(speed->value.GetInt(), 9);
    EXPECT_EQ(handler.HandleEvent(ConsoleEvent("depth 1")), 0);
    EXPECT_EQ(handler.HandleEvent(SetPausedEvent(true)), 0);
}

} // namespace
