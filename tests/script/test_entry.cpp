// Calls into script from native code: functions by name with variable
// arguments, methods by name and index, TCall, and the script method
// "Call" of a module.
#include <cstring>
#include <string>

#include "support/instance_identity.h"
#include "vm_fixture.h"

namespace qlr_test {
namespace {

ScriptModule* g_module = nullptr;
void CallNative(IVariable** args, Variable* result)
{
    g_module->_Call(args, result);
}

class Entry : public VMTest {};

TEST_F(Entry, FunctionsAreFoundInTheModuleOnly)
{
    Variable* ran = Int(0);
    AddScriptFunction(context, "Parent", {}, nullptr);
    Function(
        "Own",
        [&](A& a) {
            a.Inc(A::V(ran));
            a.Rts();
        },
        {}, IntT());
    EXPECT_EQ(module->CallFunction("Parent"), nullptr);
    EXPECT_EQ(module->CallFunction("NoModuleHasThisName"), nullptr);
    EXPECT_EQ(ran->value.GetInt(), 0);
    Variable* result = module->CallFunction("Own");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(identity::IsSameVariable(result, module->GetFunction("Own")->GetReturnVariable()));
    EXPECT_EQ(ran->value.GetInt(), 1);

    Class* cls = AddClass(module, "Plain");
    Instance* object = module->New(cls, false, nullptr);
    EXPECT_EQ(object->CallMethod("Missing"), nullptr);
    EXPECT_EQ(object->CallMethod(3u), nullptr);
    object->Delete();
}

// Callers name functions by the same buffers again and again: a buffer
// whose text changed, and a name that was missing before a function took it,
// reach the function the text names now.
TEST_F(Entry, NamesAreFoundByTheirTextWhateverBufferHoldsThem)
{
    Variable* ran = Int(0);
    const auto counting = [&](const char* name, int step) {
        Function(
            name,
            [&, step](A& a) {
                a.Op4(OP_ADDI, A::V(ran), A::V(Int(step)), A::V(ran));
                a.Rts();
            },
            {}, IntT());
    };
    counting("One", 1);
    counting("Ten", 10);
    char name[8] = "One";
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(module->CallFunction(name), nullptr);
    EXPECT_EQ(ran->value.GetInt(), 2);
    std::memcpy(name, "Ten", 4);
    ASSERT_NE(module->CallFunction(name), nullptr);
    EXPECT_EQ(ran->value.GetInt(), 12);
    std::memcpy(name, "Tea", 4);
    EXPECT_EQ(module->CallFunction(name), nullptr);
    counting("Tea", 100);
    ASSERT_NE(module->CallFunction(name), nullptr);
    EXPECT_EQ(ran->value.GetInt(), 112);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Entry, ArgumentsArriveAsTheirKindsCTypes)
{
    Class* cls = AddClass(module, "Target");
    Funct* take = AddScriptFunction(module, "Take", {FloatT(), IntT(), StrT(), StrT(), VecT(), cls}, IntT());
    Variable* ints = Array(IntT(), 3);
    take->AddVariable(ints); // an array parameter shares the caller's elements
    take->SetNumParameters(7);
    {
        A a(module);
        a.Op3(OP_CFTI, A::V(take->GetVariable(0u)), A::V(take->GetReturnVariable()));
        a.Rts();
        a.Place(take);
    }
    Instance* object = module->New(cls, false, nullptr);
    const char* literal = module->AddString("a literal");
    std::string native = "built by native code";
    const float vector[3] = {1, 2, 3};
    int elements[3] = {4, 5, 6};
    Variable* result = module->CallFunction("Take", 7.75f, -3, literal, native.c_str(), vector, object, elements);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->value.GetInt(), 7);
    EXPECT_EQ(take->GetVariable(0u)->value.GetFloat(), 7.75f);
    EXPECT_EQ(take->GetVariable(1u)->value.GetInt(), -3);
    EXPECT_TRUE(identity::IsSameText(literal, take->GetVariable(2u)->value.GetString()));
    EXPECT_STREQ(take->GetVariable(3u)->value.GetString(), "built by native code");
    native[0] = 'B'; // the caller's text changes, the parameter's copy does not
    EXPECT_STREQ(take->GetVariable(3u)->value.GetString(), "built by native code");
    EXPECT_EQ(std::vector<float>(Floats(take->GetVariable(4u)), Floats(take->GetVariable(4u)) + 3),
              (std::vector<float>{1, 2, 3}));
    ASSERT_NE(identity::InstanceSerialOf(object), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(static_cast<Instance*>(take->GetVariable(5u)->value.p)),
              identity::InstanceSerialOf(object));
    // The array arrives as the caller's own elements.
    ASSERT_NE(take->GetVariable(6u)->value.p, nullptr);
    elements[1] = 55;
    EXPECT_EQ(static_cast<const int*>(take->GetVariable(6u)->value.p)[1], 55);
    take->GetVariable(6u)->value.SetPtr(nullptr);
    object->Delete();
}

TEST_F(Entry, MethodsByNameAndIndex)
{
    Class* cls = AddClass(module, "Crew");
    Variable* which = Int(0);
    Method(cls, "First", [&](A& a) {
        a.Imove(10, A::V(which));
        a.Rts();
    });
    Method(cls, "Second",
           [&](A& a) {
               a.Imove(11, A::V(which));
               a.Rts();
           },
           -1, {IntT()});
    Instance* object = module->New(cls, false, nullptr);
    object->CallMethod(1u, 5);
    EXPECT_EQ(which->value.GetInt(), 11);
    EXPECT_EQ(cls->GetMethod(1u)->GetVariable(0u)->value.GetInt(), 5);
    object->CallMethod("First");
    EXPECT_EQ(which->value.GetInt(), 10);

    // TCall counts from 1.
    Function("F1", [&](A& a) {
        a.Imove(20, A::V(which));
        a.Rts();
    });
    Function("F2", [&](A& a) {
        a.Imove(21, A::V(which));
        a.Rts();
    });
    EXPECT_TRUE(module->TCall(2, nullptr));
    EXPECT_EQ(which->value.GetInt(), 21);
    // And a method through a holder.
    Variable* holder = module->AddVariable("crew", cls, 1, 0);
    holder->value.SetPtr(object);
    EXPECT_TRUE(module->TCall(1, reinterpret_cast<Instance**>(&holder->value.p)));
    EXPECT_EQ(which->value.GetInt(), 10);
    object->Delete();
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Entry, WaitingDependsOnTheEntryPoint)
{
    Variable* after = Int(0);
    Function("Pause", [&](A& a) {
        a.Wait();
        a.Imove(1, A::V(after));
        a.Rts();
    });
    module->CallFunction("Pause");
    EXPECT_EQ(LastError(), "Cannot stop main thread");
    EXPECT_EQ(after->value.GetInt(), 0);
    EXPECT_EQ(context->GetFirstThread(), nullptr);
    errors.reports.clear();

    // A method that waits returns at once; its thread is the instance's.
    Class* cls = AddClass(module, "Patient");
    Method(cls, "Pause", [&](A& a) {
        a.Wait();
        a.Imove(2, A::V(after));
        a.Rts();
    });
    Instance* object = module->New(cls, false, nullptr);
    object->CallMethod("Pause");
    EXPECT_EQ(after->value.GetInt(), 0);
    ASSERT_EQ(threads->stored.size(), 1u);
    ASSERT_NE(identity::InstanceSerialOf(object), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(threads->stored[0].owner), identity::InstanceSerialOf(object));
    ASSERT_NE(identity::ThreadUseOf(threads->stored[0].thread), 0u);
    EXPECT_EQ(identity::ThreadUseOf(threads->stored[0].thread), identity::ThreadUseOf(context->GetFirstThread()));
    context->ProcessThreads(1.0f, 0);
    EXPECT_EQ(after->value.GetInt(), 2);
    EXPECT_TRUE(errors.reports.empty());
    object->Delete();
}

TEST_F(Entry, CallRunsByNameWithOneValue)
{
    Class* cls = AddClass(module, "Radio");
    Variable* heard = Int(0);
    Funct* tune = MakeScriptFunction(module, "Tune", {IntT()}, nullptr);
    ASSERT_TRUE(cls->AddMethod(tune));
    {
        A a(module);
        a.Op3(OP_MOVE, A::V(tune->GetVariable(0u)), A::V(heard));
        a.Rts();
        a.Place(tune);
    }
    Instance* object = module->New(cls, false, nullptr);
    Variable* value = Int(42);
    Variable* name = Str("Tune");
    Variable result;
    result.value.SetInt(-1);
    IVariable instanceWord;
    instanceWord.SetPtr(object);
    IVariable* args[3] = {&instanceWord, &name->value, &value->value};
    // Outside a native call no declaration is known: the value is not passed.
    module->_Call(args, &result);
    EXPECT_EQ(result.value.GetInt(), 1);
    EXPECT_EQ(heard->value.GetInt(), 0);

    // From script, through an argument-array native bound to "Call".
    Funct* call = AddScriptFunction(module, "Call", {context->GetClassType(), StrT(), IntT()}, IntT(), FF_PROTO);
    g_module = module;
    ASSERT_TRUE(identity::IsSameFunction(module->LinkFunction("Call", &CallNative), call));
    Variable* holder = Int(0);
    holder->value.SetPtr(object);
    const int index = module->GetFunctionIndex("Call") + 1;
    EXPECT_TRUE(Run([&](A& a) {
        a.ICall(FunctionRef(module, module, index), CALL_DIRECT, {A::V(holder), A::V(name), A::V(value)});
        a.Rts();
    }));
    EXPECT_EQ(heard->value.GetInt(), 42);
    EXPECT_EQ(call->GetReturnVariable()->value.GetInt(), 1);

    Variable* unknown = Str("Static");
    IVariable* missing[3] = {&instanceWord, &unknown->value, &value->value};
    module->_Call(missing, &result);
    EXPECT_EQ(result.value.GetInt(), 0);
    object->Delete();
    EXPECT_TRUE(errors.reports.empty());
}

} // namespace
} // namespace qlr_test
