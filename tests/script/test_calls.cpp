// Calls inside the interpreter: frames, register saves, methods through
// holders, constructors and destructors, delete of a running instance,
// script threads started with tcall, native calls, and the error path.
#include <new>
#include <stdexcept>
#include <vector>

#include "support/instance_identity.h"
#include "vm_fixture.h"

namespace qlr_test {
namespace {

// A native class: its objects keep a total that a native method adds to.
struct Counter : Instance {
    explicit Counter(const Class* cls) : Instance(cls) {}
    int total = 0;
    int Add(int amount) { return total += amount; }
};

class CounterClass : public Class {
public:
    explicit CounterClass(ScriptModule* module)
        : Class(module, module->AddString("Counter"), sizeof(Counter), nullptr)
    {
    }
    void Initialize(Instance* instance, const void*) const override
    {
        if (instance)
            new (instance) Counter(this);
    }
};

ScriptContext* g_context = nullptr;
const Variable* g_parmDef = nullptr;
int g_argument = 0;
float Half(float x)
{
    return x / 2;
}
void Boom()
{
    throw std::runtime_error("native failure");
}
void Inspect(IVariable** args, Variable*)
{
    g_parmDef = g_context->GetParmDef(0);
    g_argument = args[0]->GetInt();
}
// The declarations a one-parameter native sees past its parameter.
std::vector<const Variable*> g_past;
void Probe(IVariable** args, Variable*)
{
    g_parmDef = g_context->GetParmDef(0);
    g_argument = args[0]->GetInt();
    for (uint index : {1u, 2u, 3u, 40u})
        g_past.push_back(g_context->GetParmDef(index));
}
void Meddle()
{
    g_context->SetThis(nullptr);
}
ScriptModule* g_module = nullptr;
// Calls back into script, which makes a native call of its own, and then
// asks for its own argument's declaration.
void Nest(IVariable**, Variable*)
{
    g_module->CallFunction("Inner");
    g_parmDef = g_context->GetParmDef(0);
}

class Calls : public VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        g_context = context;
    }
    Variable* Reg(ScriptContext::RegisterKind kind, int i) const { return context->GetRegister(kind, i); }
};

TEST_F(Calls, RegisterSavesFollowTheMask)
{
    int clobber = 0;
    Function(
        "Clobber",
        [&](A& a) {
            for (int r = 0; r < 3; ++r)
                a.Imove(100 + r, A::V(Reg(ScriptContext::REG_INT, r)));
            a.Imove(A::FloatBits(9.0f), A::V(Reg(ScriptContext::REG_FLOAT, 0)));
            a.Rts();
        },
        {}, nullptr, &clobber);
    const int ref = FunctionRef(module, module, clobber);
    EXPECT_TRUE(Run([&](A& a) {
        for (int r = 0; r < 3; ++r)
            a.Imove(1 + r, A::V(Reg(ScriptContext::REG_INT, r)));
        a.Imove(A::FloatBits(0.5f), A::V(Reg(ScriptContext::REG_FLOAT, 0)));
        a.Call(ref, 0, 0x12, {});
        a.Rts();
    }));
    EXPECT_EQ(Reg(ScriptContext::REG_INT, 0)->value.GetInt(), 1);
    EXPECT_EQ(Reg(ScriptContext::REG_INT, 1)->value.GetInt(), 2);
    EXPECT_EQ(Reg(ScriptContext::REG_INT, 2)->value.GetInt(), 102); // not in the mask
    EXPECT_EQ(Reg(ScriptContext::REG_FLOAT, 0)->value.GetFloat(), 0.5f);
    EXPECT_EQ(context->GetCurrThread()->GetDataCount(), 0);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Calls, SavedStringsComeBackOwnedByTheRegister)
{
    Variable* s0 = Reg(ScriptContext::REG_STRING, 0);
    Variable* s1 = Reg(ScriptContext::REG_STRING, 1);
    s0->value.SetPtr(Text("hello"));
    const char* literal = module->AddString("literal");
    s1->value.SetPtr(literal);
    Variable* other = Str("a longer text than hello", true);
    int clobber = 0;
    Function(
        "Strings",
        [&](A& a) {
            a.Op3(OP_MOVES, A::V(other), A::V(s0));
            a.Op3(OP_MOVES, A::V(other), A::V(s1));
            a.Rts();
        },
        {}, nullptr, &clobber);
    const int ref = FunctionRef(module, module, clobber);
    int caller = 0;
    Function(
        "Caller",
        [&](A& a) {
            a.Call(ref, 0, 0x2000, {});
            a.Rts();
        },
        {}, nullptr, &caller);
    EXPECT_TRUE(module->TCall(caller, nullptr));
    EXPECT_STREQ(s0->value.GetString(), "hello");
    // Again, with the thread record and string blocks warm: nothing stays.
    const uint memory = context->GetStats()->memory;
    EXPECT_TRUE(module->TCall(caller, nullptr));
    EXPECT_STREQ(s0->value.GetString(), "hello");
    EXPECT_FALSE(context->IsStatic(s0->value.p));
    EXPECT_FALSE(identity::IsSameText(context->GetEmptyString(), s0->value.GetString()));
    EXPECT_TRUE(identity::IsSameText(literal, s1->value.GetString()));
    EXPECT_EQ(context->GetStats()->memory, memory);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Calls, TheSixtyFourthFrameIsAStackOverflow)
{
    int deep = 0;
    Variable* depth = Int(0);
    Funct* f = AddScriptFunction(module, "Deep", {}, nullptr, FF_BODY, &deep);
    A a(module);
    a.Inc(A::V(depth));
    a.Call(FunctionRef(module, module, deep), 0, 0x1, {});
    a.Rts();
    a.Place(f);
    EXPECT_TRUE(module->TCall(deep, nullptr));
    EXPECT_EQ(LastError(), "Stack overflow");
    EXPECT_EQ(depth->value.GetInt(), ScriptThread::MAX_FRAMES - 1);
    EXPECT_EQ(context->GetCurrThread()->GetStackPos(), 0);

    // The data stack refuses what does not fit.
    Variable* big = Array(IntT(), 600);
    errors.reports.clear();
    Variable* after = Int(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.Stack(OP_PUSH, big, 600);
        a.Stack(OP_PUSH, big, 600);
        a.Imove(1, A::V(after));
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "Stack overflow");
    EXPECT_EQ(after->value.GetInt(), 0);
}

TEST_F(Calls, PushAndPopRestoreLocals)
{
    Variable* number = Int(7, VF_LOCAL);
    Variable* texts = Array(StrT(), 2);
    auto** slots = static_cast<const char**>(texts->value.p);
    slots[0] = Text("first");
    slots[1] = module->AddString("second");
    Variable* vectors = Array(VecT(), 2);
    Floats(vectors)[4] = 4.0f;
    Variable* other = Str("changed", true);
    EXPECT_TRUE(Run([&](A& a) {
        a.Stack(OP_PUSH, number);
        a.Stack(OP_PUSHS, texts, 2);
        a.Stack(OP_PUSHV, vectors, 2);
        a.Imove(99, A::V(number));
        a.Op4(OP_CTV, A::V(other), A::V(texts), A::V(Int(0)));
        a.Op4(OP_CTV, A::V(other), A::V(texts), A::V(Int(1)));
        a.Op4(OP_CTV, A::V(Vec(9, 9, 9)), A::V(vectors), A::V(Int(1)));
        a.Stack(OP_POPV, vectors, 2);
        a.Stack(OP_POPS, texts, 2);
        a.Stack(OP_POP, number);
        a.Rts();
    }));
    EXPECT_EQ(number->value.GetInt(), 7);
    EXPECT_STREQ(slots[0], "first");
    EXPECT_TRUE(identity::IsSameText(module->AddString("second"), slots[1]));
    EXPECT_EQ(Floats(vectors)[4], 4.0f);
    EXPECT_EQ(Floats(vectors)[3], 0.0f);
    EXPECT_EQ(context->GetCurrThread()->GetDataCount(), 0);
    EXPECT_TRUE(errors.reports.empty());

    // Pops need what they take; blocks stay inside their Variables.
    EXPECT_TRUE(Run([&](A& a) {
        a.Stack(OP_POP, number);
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "Stack underflow");
    EXPECT_TRUE(Run([&](A& a) {
        a.Stack(OP_PUSH, number, 2);
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "Index out of range (2 >= 1)");
    EXPECT_EQ(context->GetCurrThread()->GetDataCount(), 0);
}

TEST_F(Calls, AHolderOfASubclassRunsTheOverride)
{
    Variable* said = Int(0);
    Variable* self = Int(0);
    Class* base = AddClass(module, "Base");
    const int speak = Method(base, "Speak", [&](A& a) {
        a.Imove(1, A::V(said));
        a.Rts();
    });
    Class* derived = AddClass(module, "Derived", base);
    Method(
        derived, "Speak",
        [&](A& a) {
            a.Imove(2, A::V(said));
            a.Op3(OP_MOVE, A::V(context->GetThis()), A::V(self));
            a.Rts();
        },
        speak - 1);
    Variable* holder = module->AddVariable("pet", base, 1, 0);
    Instance* object = module->New(derived, false, nullptr);
    holder->value.SetPtr(object);
    const int ref = MethodRef(module, base, speak, holder);
    Variable* after = Int(-1);
    EXPECT_TRUE(Run([&](A& a) {
        a.Call(ref, 0, 0, {});
        a.Op3(OP_MOVE, A::V(context->GetThis()), A::V(after));
        a.Rts();
    }));
    EXPECT_EQ(said->value.GetInt(), 2);
    ASSERT_NE(identity::InstanceSerialOf(object), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(static_cast<Instance*>(self->value.p)), identity::InstanceSerialOf(object));
    EXPECT_EQ(after->value.w, 0u); // back in a global function
    // An empty holder and a method index past the class are errors.
    holder->value.SetPtr(nullptr);
    EXPECT_TRUE(Run([&](A& a) {
        a.Call(ref, 0, 0, {});
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "NULL pointer to instance");
    holder->value.SetPtr(object);
    const int missing = MethodRef(module, base, 9, holder);
    EXPECT_TRUE(Run([&](A& a) {
        a.Call(missing, 0, 0, {});
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "Calling nonexistent function on class 'Derived'");
    object->Delete();
}

TEST_F(Calls, ConstructorsAndDestructorsRunFromTheMostBasicClass)
{
    Variable* trace = Int(0);
    auto step = [&](int digit) {
        return [&, digit](A& a) {
            a.Op4(OP_MULI, A::V(trace), A::V(Int(10)), A::V(trace));
            a.Op4(OP_ADDI, A::V(trace), A::V(Int(digit)), A::V(trace));
            a.Rts();
        };
    };
    Class* ca = AddClass(module, "CA");
    ca->SetConstructor(static_cast<uint>(Method(ca, "CA", step(1))));
    ca->SetDestructor(static_cast<uint>(Method(ca, "~CA", step(1))));
    Class* cb = AddClass(module, "CB", ca);
    // B's constructor takes a parameter that C's list does not reach.
    Variable* seen = Int(-1);
    Funct* ctorB = MakeScriptFunction(module, "CB", {IntT()}, nullptr, FF_BODY);
    ASSERT_TRUE(cb->AddMethod(ctorB));
    Variable* parameter = ctorB->GetVariable(0u);
    parameter->value.SetInt(7);
    {
        A a(module);
        a.Op3(OP_MOVE, A::V(parameter), A::V(seen));
        step(2)(a);
        a.Place(ctorB);
    }
    cb->SetConstructor(cb->GetNumMethods());
    Class* cc = AddClass(module, "CC", cb);
    cc->SetConstructor(static_cast<uint>(Method(cc, "CC", step(3))));
    cc->SetDestructor(static_cast<uint>(Method(cc, "~CC", step(3))));
    Variable* holder = module->AddVariable("made", cc, 1, 0);
    Variable* between = Int(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.New(module, cc->GetIndex(), A::V(holder));
        a.Op3(OP_MOVE, A::V(trace), A::V(between));
        a.Imove(0, A::V(trace));
        a.Delete(A::V(holder));
        a.Rts();
    }));
    EXPECT_EQ(between->value.GetInt(), 123);
    EXPECT_EQ(seen->value.GetInt(), 0); // cleared, not read from the code
    EXPECT_EQ(trace->value.GetInt(), 13);
    EXPECT_EQ(holder->value.p, nullptr);
    EXPECT_EQ(context->GetStats()->instances, 0u);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Calls, DeletingTheRunningInstanceReturnsFromItsFrames)
{
    Class* node = AddClass(module, "Node");
    Variable* holder = module->AddVariable("node", node, 1, 0);
    Variable* mainAfter = Int(0);
    Variable* outerAfter = Int(0);
    Variable* innerAfter = Int(0);
    const int outer = Method(node, "Outer", [](A&) {});
    const int inner = Method(node, "Inner", [&](A& a) {
        a.Delete(A::V(holder));
        a.Imove(1, A::V(innerAfter));
        a.Rts();
    });
    {
        A a(module);
        a.Call(MethodRef(module, node, inner, holder), 0, 0, {});
        a.Imove(1, A::V(outerAfter));
        a.Rts();
        a.Place(node->GetMethod(static_cast<uint>(outer - 1)));
    }
    const int ref = MethodRef(module, node, outer, holder);
    EXPECT_TRUE(Run([&](A& a) {
        a.New(module, node->GetIndex(), A::V(holder));
        a.Call(ref, 0, 0, {});
        a.Imove(1, A::V(mainAfter));
        a.Rts();
    }));
    EXPECT_EQ(mainAfter->value.GetInt(), 1);
    EXPECT_EQ(outerAfter->value.GetInt(), 0);
    EXPECT_EQ(innerAfter->value.GetInt(), 0);
    EXPECT_EQ(holder->value.p, nullptr);
    EXPECT_EQ(context->GetThis()->value.p, nullptr);
    EXPECT_TRUE(errors.reports.empty());

    // delete of nothing, or of something that is no instance.
    EXPECT_TRUE(Run([&](A& a) {
        a.Delete(A::V(holder));
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "NULL pointer to instance");
    Class* huge = new Class(module, module->AddString("Huge"), 0x30000, nullptr);
    ASSERT_TRUE(module->AddClass(huge, 0));
    alignas(Instance) unsigned char fake[sizeof(Instance)];
    Instance* bogus = new (fake) Instance(huge);
    Variable* pointer = module->AddVariable("bogus", node, 1, 0);
    pointer->value.SetPtr(bogus);
    EXPECT_TRUE(Run([&](A& a) {
        a.Delete(A::V(pointer));
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "Suspicious instance size upon delete.");
    pointer->value.SetPtr(nullptr);
}

TEST_F(Calls, ThreadsStartedByTCall)
{
    Variable* shared = Int(0);
    int quick = 0;
    Function(
        "Quick",
        [&](A& a) {
            a.Imove(5, A::V(shared));
            a.Rts();
        },
        {IntT()}, nullptr, &quick);
    Funct* quickFunction = module->GetFunction(static_cast<uint>(quick - 1));
    Variable* observed = Int(0);
    Variable* argument = Int(42);
    EXPECT_TRUE(Run([&](A& a) {
        a.TCall(FunctionRef(module, module, quick), {A::V(argument)});
        a.Op3(OP_MOVE, A::V(shared), A::V(observed));
        a.Rts();
    }));
    EXPECT_EQ(observed->value.GetInt(), 5);
    EXPECT_EQ(quickFunction->GetVariable(0u)->value.GetInt(), 42);
    EXPECT_TRUE(threads->stored.empty());
    EXPECT_EQ(context->GetFirstThread(), nullptr);

    // One that waits is handed to StoreThread with the callee's instance.
    Class* sleeper = AddClass(module, "Sleeper");
    Variable* woke = Int(0);
    const int nap = Method(sleeper, "Nap", [&](A& a) {
        a.Wait();
        a.Imove(1, A::V(woke));
        a.Rts();
    });
    Variable* holder = module->AddVariable("sleeper", sleeper, 1, 0);
    Instance* object = module->New(sleeper, false, nullptr);
    holder->value.SetPtr(object);
    Variable* afterStart = Int(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.TCall(MethodRef(module, sleeper, nap, holder), {});
        a.Imove(1, A::V(afterStart));
        a.Rts();
    }));
    EXPECT_EQ(afterStart->value.GetInt(), 1);
    EXPECT_EQ(woke->value.GetInt(), 0);
    ASSERT_EQ(threads->stored.size(), 1u);
    ASSERT_NE(identity::InstanceSerialOf(object), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(threads->stored[0].owner), identity::InstanceSerialOf(object));
    ASSERT_NE(identity::ThreadUseOf(threads->stored[0].thread), 0u);
    EXPECT_EQ(identity::ThreadUseOf(context->GetFirstThread()), identity::ThreadUseOf(threads->stored[0].thread));
    context->ProcessThreads(1.0f, 0);
    EXPECT_EQ(woke->value.GetInt(), 1);
    EXPECT_EQ(context->GetFirstThread(), nullptr);
    object->Delete();
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Calls, NativeCalls)
{
    // ncall: a float result stays a float.
    int half = 0;
    Funct* halfFunction = AddScriptFunction(module, "Half", {FloatT()}, FloatT(), FF_NATIVE, &half);
    ASSERT_TRUE(identity::IsSameFunction(module->LinkFunction("Half", &Half), halfFunction));
    Variable* result = Float(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.NCall(OP_NCALL, FunctionRef(module, module, half), {Float(3.0f)});
        a.Op3(OP_MOVE, A::V(halfFunction->GetReturnVariable()), A::V(result));
        a.Rts();
    }));
    EXPECT_EQ(result->value.GetFloat(), 1.5f);

    // ncalli on the instance a holder holds.
    auto* cls = new CounterClass(module);
    ASSERT_TRUE(module->AddClass(cls, 0));
    Funct* add = MakeScriptFunction(module, "Add", {IntT()}, IntT(), FF_NATIVE);
    ASSERT_TRUE(cls->AddMethod(add));
    ASSERT_TRUE(identity::IsSameFunction(module->LinkMethod("Counter", "Add", &Counter::Add), add));
    Variable* holder = module->AddVariable("counter", cls, 1, 0);
    auto* counter = static_cast<Counter*>(module->New(cls, false, nullptr));
    holder->value.SetPtr(counter);
    const int addRef = MethodRef(module, cls, 1, holder);
    EXPECT_TRUE(Run([&](A& a) {
        a.NCall(OP_NCALLI, addRef, {Int(4)});
        a.NCall(OP_NCALLI, addRef, {Int(5)});
        a.Rts();
    }));
    EXPECT_EQ(counter->total, 9);
    EXPECT_EQ(add->GetReturnVariable()->value.GetInt(), 9);
    holder->value.SetPtr(nullptr);
    EXPECT_TRUE(Run([&](A& a) {
        a.NCall(OP_NCALLI, addRef, {Int(4)});
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "NULL pointer to instance");
    counter->Delete();
    errors.reports.clear();

    // `this` comes back after a native that changed it.
    int meddle = 0;
    AddScriptFunction(module, "Meddle", {}, nullptr, FF_NATIVE, &meddle);
    ASSERT_NE(module->LinkFunction("Meddle", &Meddle), nullptr);
    Class* host = AddClass(module, "Host");
    Variable* seen = Int(0);
    const int visit = Method(host, "Visit", [&](A& a) {
        a.NCall(OP_NCALL, FunctionRef(module, module, meddle), {});
        a.Op3(OP_MOVE, A::V(context->GetThis()), A::V(seen));
        a.Rts();
    });
    Instance* visitor = module->New(host, false, nullptr);
    const Variable* none = visitor->CallMethod(static_cast<unsigned>(visit - 1));
    EXPECT_EQ(none, nullptr); // the method returns nothing
    ASSERT_NE(identity::InstanceSerialOf(visitor), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(static_cast<Instance*>(seen->value.p)),
              identity::InstanceSerialOf(visitor));
    visitor->Delete();
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Calls, ParameterDeclarationsOfTheCallInProgress)
{
    // The native lives in the context; the call and its member reference in
    // the module.
    Funct* inspect = MakeScriptFunction(context, "Inspect", {IntT()}, nullptr, FF_PROTO);
    const int inspectIndex = context->AddFunction(inspect) + 1;
    ASSERT_TRUE(identity::IsSameFunction(context->LinkFunction("Inspect", &Inspect), inspect));
    Class* ship = AddClass(module, "Ship");
    AddMember(module, ship, "crew", "int");
    Variable* holder = module->AddVariable("ship", ship, 1, 0);
    Instance* object = module->New(ship, false, nullptr);
    object->GetIVariable(0u)->SetInt(31);
    holder->value.SetPtr(object);
    const int crew = module->AddMemberRef(&holder->value, ship->GetVariable(0u));
    const int ref = FunctionRef(module, context, inspectIndex);
    for (uint flags : {uint(CALL_RESOLVE), uint(CALL_RESOLVE | CALL_DIRECT)}) {
        g_parmDef = nullptr;
        g_argument = 0;
        EXPECT_TRUE(Run([&](A& a) {
            a.ICall(ref, flags, {A::Ref(crew)});
            a.Rts();
        }));
        EXPECT_TRUE(identity::IsSameVariable(g_parmDef, ship->GetVariable(0u))) << flags;
        EXPECT_EQ(g_argument, 31) << flags;
    }
    Variable* direct = Int(8);
    EXPECT_TRUE(Run([&](A& a) {
        a.ICall(ref, CALL_DIRECT, {A::V(direct)});
        a.Rts();
    }));
    EXPECT_TRUE(identity::IsSameVariable(g_parmDef, direct));
    EXPECT_EQ(g_argument, 8);
    EXPECT_EQ(ScriptContext::m_pParms, nullptr);

    // A native that calls back into script still sees its own arguments.
    g_module = module;
    Function("Inner", [&](A& a) {
        a.ICall(ref, CALL_DIRECT, {A::V(Int(99))});
        a.Rts();
    });
    Funct* nest = AddScriptFunction(module, "Nest", {IntT()}, nullptr, FF_PROTO);
    ASSERT_TRUE(identity::IsSameFunction(module->LinkFunction("Nest", &Nest), nest));
    Variable* own = Int(5);
    const int nestRef = FunctionRef(module, module, module->GetFunctionIndex("Nest") + 1);
    EXPECT_TRUE(Run([&](A& a) {
        a.ICall(nestRef, 0, {A::V(own)});
        a.Rts();
    }));
    EXPECT_EQ(g_argument, 99);
    EXPECT_TRUE(identity::IsSameVariable(g_parmDef, own));
    object->Delete();
    EXPECT_TRUE(errors.reports.empty());
}

// The operand words of a call end with the native's parameters: what
// follows them (here the next call and its argument) is not a declaration.
TEST_F(Calls, NoParameterDeclarationPastTheNativesParameters)
{
    Funct* probe = MakeScriptFunction(context, "Probe", {IntT()}, nullptr, FF_PROTO);
    const int probeIndex = context->AddFunction(probe) + 1;
    ASSERT_TRUE(identity::IsSameFunction(context->LinkFunction("Probe", &Probe), probe));
    const int ref = FunctionRef(module, context, probeIndex);
    Variable* first = Int(1);
    Variable* second = Int(2);
    const struct {
        const char* form;
        std::function<void(A&, Variable*)> call;
    } forms[] = {
        {"icall", [&](A& a, Variable* v) { a.ICall(ref, 0, {A::V(v)}); }},
        {"icall direct", [&](A& a, Variable* v) { a.ICall(ref, CALL_DIRECT, {A::V(v)}); }},
        {"ncall", [&](A& a, Variable* v) { a.NCall(OP_NCALL, ref, {v}); }},
    };
    for (const auto& form : forms) {
        g_past.clear();
        EXPECT_TRUE(Run([&](A& a) {
            form.call(a, first);
            form.call(a, second);
            a.Rts();
        })) << form.form;
        EXPECT_TRUE(identity::IsSameVariable(g_parmDef, second)) << form.form;
        EXPECT_EQ(g_argument, 2) << form.form;
        ASSERT_EQ(g_past.size(), 8u) << form.form;
        for (const Variable* past : g_past)
            EXPECT_EQ(past, nullptr) << form.form;
    }
    EXPECT_EQ(ScriptContext::m_pParms, nullptr);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Calls, AThrowingNativeIsAnUnhandledException)
{
    int boom = 0;
    AddScriptFunction(module, "Boom", {}, nullptr, FF_NATIVE, &boom);
    ASSERT_NE(module->LinkFunction("Boom", &Boom), nullptr);
    Variable* after = Int(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.NCall(OP_NCALL, FunctionRef(module, module, boom), {});
        a.Imove(1, A::V(after));
        a.Rts();
    }));
    EXPECT_EQ(LastError(), "Unhandled exception");
    EXPECT_EQ(after->value.GetInt(), 0);
}

TEST_F(Calls, AnErrorUnwindsToTheStartOfTheRun)
{
    int failing = 0;
    Function(
        "Failing",
        [&](A& a) {
            a.Imove(555, A::V(Reg(ScriptContext::REG_INT, 0)));
            a.Op4(OP_DIVI, A::V(Int(1)), A::V(Int(0)), A::V(Int(0)));
            a.Rts();
        },
        {}, nullptr, &failing);
    const int ref = FunctionRef(module, module, failing);
    Variable* after = Int(0);
    EXPECT_TRUE(Run([&](A& a) {
        a.Imove(3, A::V(Reg(ScriptContext::REG_INT, 0)));
        a.Call(ref, 0, 0x1, {});
        a.Imove(1, A::V(after));
        a.Rts();
    }));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_NE(errors.reports[0].find("Function: 'Failing'"), std::string::npos);
    EXPECT_EQ(after->value.GetInt(), 0);
    EXPECT_EQ(Reg(ScriptContext::REG_INT, 0)->value.GetInt(), 3); // the popped frame restored its saves
    EXPECT_EQ(context->GetCurrThread()->GetStackPos(), 0);
    EXPECT_EQ(context->GetCurrThread()->GetDataCount(), 0);

    // A wait inside a constructor is refused, even in a thread that may wait.
    Class* waiter = AddClass(module, "Waiter");
    waiter->SetConstructor(static_cast<uint>(Method(waiter, "Waiter", [](A& a) {
        a.Wait();
        a.Rts();
    })));
    Variable* made = module->AddVariable("made", waiter, 1, 0);
    int maker = 0;
    Function(
        "Maker",
        [&](A& a) {
            a.New(module, waiter->GetIndex(), A::V(made));
            a.Imove(1, A::V(after));
            a.Rts();
        },
        {}, nullptr, &maker);
    errors.reports.clear();
    module->CallTFunction("Maker");
    EXPECT_EQ(LastError(), "Cannot wait inside a nested call");
    EXPECT_EQ(after->value.GetInt(), 0);
    EXPECT_EQ(context->GetFirstThread(), nullptr);
    ASSERT_NE(made->value.p, nullptr); // made all the same, so that it can go
    static_cast<Instance*>(made->value.p)->Delete();
}

} // namespace
} // namespace qlr_test
