#include <new>
#include <string>

#include "script_fixture.h"
#include "support/identity.h"
#include "support/instance_identity.h"

using namespace qlr;
using namespace qlr_test;
using identity::IsSameFunction;
using identity::IsSameVariable;
using identity::SerialOf;

namespace {

// Native objects of the bound class "Unit" and its script subclasses.
struct UnitObject : Instance {
    UnitObject(const Class* cls, const void*) : Instance(cls) {}
    int Damage(int amount)
    {
        health -= amount;
        return health;
    }
    float Ratio(float scale) const { return static_cast<float>(health) * scale; }
    void Reset(IVariable** args, Variable* result)
    {
        health = args[0]->GetInt();
        result->value.SetInt(health * 2);
    }
    int health = 100;
};

struct UnitClass : Class {
    UnitClass(ScriptModule* module, const char* name, Class* super)
        : Class(module, name, static_cast<uint>(sizeof(UnitObject)), super)
    {
    }
    void Initialize(Instance* instance, const void* arg) const override
    {
        if (instance)
            new (instance) UnitObject(this, arg);
    }
    Class* NewInheritedClass(ScriptModule* module, const char* name) override
    {
        return new UnitClass(module, name, this);
    }
};

struct Handle {
    int id;
};

// Natives of every argument and result kind.
int Add(int a, int b)
{
    return a + b;
}
float Scale(float a, float b)
{
    return a * b;
}
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3::Cross(a, b);
}
const char* Echo(const char* text)
{
    return text;
}
Instance* Pick(Instance* a, Instance* b, bool second)
{
    return second ? b : a;
}
Handle* Next(Handle* h)
{
    return h + 1;
}
int Sum(const int* values, float* scaled, const char** names, Instance** objects)
{
    scaled[0] = scaled[0] * 2.0f;
    names[1] = names[0];
    return values[0] + values[3] + (objects[1] ? 1000 : 0);
}
void Out(int& number, float& real, IVariable* any)
{
    number = 9;
    real = 0.25f;
    any->SetInt(-3);
}
bool IsEmpty(const char* text)
{
    return !text[0];
}
Variable* Same(Variable* reference)
{
    return reference;
}
void RawSum(IVariable** args, Variable* result)
{
    result->value.SetInt(args[0]->GetInt() + args[1]->GetInt());
}

std::string g_heapText;
const char* HeapText()
{
    return g_heapText.c_str();
}

class Binding : public ScriptTest {
protected:
    // Runs a bound native with its parameters as they stand.
    Variable* Call(Funct* f, Instance* self = nullptr)
    {
        IVariable* args[16] = {};
        for (uint i = 0; i < f->GetNumParameters(); ++i)
            args[i] = &f->GetVariable(i)->value;
        f->CallNative(self, args, f->GetReturnVariable());
        return f->GetReturnVariable();
    }
    Variable* Param(Funct* f, uint i) { return f->GetVariable(i); }
};

TEST_F(Binding, NativesGetAndReturnExactValues)
{
    VarType* i = context->GetIntType();
    VarType* f = context->GetFloatType();
    VarType* v = context->GetVectorType();
    VarType* s = context->GetStringType();
    VarType* c = context->GetClassType();

    Funct* add = AddFunction(context, "Add", {i, i}, i);
    ASSERT_TRUE(IsSameFunction(context->LinkFunction("Add", &Add), add));
    Param(add, 0)->value.SetInt(2000000000);
    Param(add, 1)->value.SetInt(147483647);
    EXPECT_EQ(Call(add)->value.GetInt(), 2147483647);
    Param(add, 1)->value.SetInt(-2000000007);
    EXPECT_EQ(Call(add)->value.GetInt(), -7);

    Funct* scale = AddFunction(context, "Scale", {f, f}, f);
    ASSERT_NE(context->LinkFunction("Scale", &Scale), nullptr);
    Param(scale, 0)->value.SetFloat(1.5f);
    Param(scale, 1)->value.SetFloat(-0.1f);
    EXPECT_EQ(Call(scale)->value.GetFloat(), 1.5f * -0.1f);

    Funct* cross = AddFunction(context, "Cross", {v, v}, v);
    ASSERT_NE(context->LinkFunction("Cross", &Cross), nullptr);
    Param(cross, 0)->Set("1 0 0", &Param(cross, 0)->value, 0);
    Param(cross, 1)->Set("0 1 0", &Param(cross, 1)->value, 0);
    const float* z = static_cast<const float*>(Call(cross)->value.p);
    EXPECT_EQ(z[0], 0.0f);
    EXPECT_EQ(z[1], 0.0f);
    EXPECT_EQ(z[2], 1.0f);

    // A text result: a module literal is shared, other text copied into the
    // result's own buffer, an owned result kept as given.
    Funct* echo = AddFunction(context, "Echo", {s}, s);
    ASSERT_NE(context->LinkFunction("Echo", &Echo), nullptr);
    Param(echo, 0)->Set("literal", &Param(echo, 0)->value, 0);
    const uint memory = context->GetStats()->memory;
    const char* literal = Call(echo)->value.GetString();
    EXPECT_STREQ(literal, "literal");
    EXPECT_TRUE(context->IsStatic(literal)); // the pooled text, no copy of it
    EXPECT_TRUE(context->GetStaticBuffer()->IsAllocated(literal));
    EXPECT_EQ(context->GetStats()->memory, memory);
    Funct* heap = AddFunction(context, "HeapText", {}, s);
    ASSERT_NE(context->LinkFunction("HeapText", &HeapText), nullptr);
    g_heapText = "built by native code";
    const char* copy = Call(heap)->value.GetString();
    EXPECT_STREQ(copy, "built by native code");
    EXPECT_FALSE(context->IsStatic(copy));
    g_heapText[0] = 'B'; // the native's text changes, the copy does not
    EXPECT_STREQ(copy, "built by native code");
    g_heapText = "shorter";
    const uint copied = context->GetStats()->memory;
    EXPECT_STREQ(Call(heap)->value.GetString(), "shorter");
    EXPECT_STREQ(copy, "shorter"); // the buffer is reused
    EXPECT_EQ(context->GetStats()->memory, copied);
    heap->GetReturnVariable()->Cleanup();
    heap->GetReturnVariable()->flags |= VF_OWNED;
    const char* owned = Call(heap)->value.GetString();
    EXPECT_STREQ(owned, "shorter");
    g_heapText[0] = 'S'; // the native's own text, as it changes
    EXPECT_STREQ(owned, "Shorter");

    Funct* empty = AddFunction(context, "IsEmpty", {s}, i);
    ASSERT_NE(context->LinkFunction("IsEmpty", &IsEmpty), nullptr);
    EXPECT_EQ(Call(empty)->value.GetInt(), 1);

    Class* unitClass = AddClass(context, "Thing");
    Instance* one = context->New(unitClass, false, nullptr);
    Instance* two = context->New(unitClass, false, nullptr);
    Funct* pick = AddFunction(context, "Pick", {c, c, i}, c);
    ASSERT_NE(context->LinkFunction("Pick", &Pick), nullptr);
    Param(pick, 0)->value.SetPtr(one);
    Param(pick, 1)->value.SetPtr(two);
    Param(pick, 2)->value.SetInt(1);
    ASSERT_NE(identity::InstanceSerialOf(two), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(static_cast<Instance*>(Call(pick)->value.GetPtr())),
              identity::InstanceSerialOf(two));

    VarType* handle = context->AddType("hthing", static_cast<VType>(13), 4);
    Handle handles[2] = {{1}, {2}};
    Funct* next = AddFunction(context, "Next", {handle}, handle);
    ASSERT_NE(context->LinkFunction("Next", &Next), nullptr);
    Param(next, 0)->value.SetPtr(&handles[0]);
    const auto* following = static_cast<const Handle*>(Call(next)->value.GetPtr());
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(following->id, 2);

    // Arrays arrive as their elements.
    Funct* sum = MakeFunction(context, "Sum", {}, i);
    Variable* ints = ArrayParam(context, i, 4);
    Variable* floats = ArrayParam(context, f, 2);
    Variable* names = ArrayParam(context, s, 2);
    Variable* objects = ArrayParam(context, c, 2);
    for (Variable* p : {ints, floats, names, objects})
        sum->AddVariable(p);
    sum->SetNumParameters(4);
    context->AddFunction(sum);
    ASSERT_NE(context->LinkFunction("Sum", &Sum), nullptr);
    static_cast<int*>(ints->value.p)[0] = 5;
    static_cast<int*>(ints->value.p)[3] = 7;
    static_cast<float*>(floats->value.p)[0] = 1.25f;
    names->Set("first", &names->value, 0);
    static_cast<Instance**>(objects->value.p)[1] = one;
    EXPECT_EQ(Call(sum)->value.GetInt(), 1012);
    EXPECT_EQ(static_cast<float*>(floats->value.p)[0], 2.5f);
    EXPECT_STREQ(static_cast<char**>(names->value.p)[1], "first");

    // References write through to the argument; class& gives its Variable.
    Funct* out = AddFunction(context, "Out", {i, f, context->GetVoidType()}, nullptr);
    ASSERT_NE(context->LinkFunction("Out", &Out), nullptr);
    Call(out);
    EXPECT_EQ(Param(out, 0)->value.GetInt(), 9);
    EXPECT_EQ(Param(out, 1)->value.GetFloat(), 0.25f);
    EXPECT_EQ(Param(out, 2)->value.GetInt(), -3);
    Funct* same = AddFunction(context, "Same", {context->GetClassRefType()}, context->GetClassRefType());
    ASSERT_NE(context->LinkFunction("Same", &Same), nullptr);
    Param(same, 0)->value.SetPtr(ints);
    EXPECT_TRUE(IsSameVariable(static_cast<Variable*>(Call(same)->value.GetPtr()), ints));

    // The argument-array form is bound as it is.
    Funct* raw = AddFunction(context, "RawSum", {i, i}, i);
    ASSERT_NE(context->LinkFunction("RawSum", &RawSum), nullptr);
    Param(raw, 0)->value.SetInt(40);
    Param(raw, 1)->value.SetInt(2);
    EXPECT_EQ(Call(raw)->value.GetInt(), 42);

    one->Delete();
    two->Delete();
}

TEST_F(Binding, ContradictingThunksAreRefused)
{
    VarType* i = context->GetIntType();
    VarType* f = context->GetFloatType();
    VarType* s = context->GetStringType();
    AddFunction(context, "Add", {i, f}, i);
    AddFunction(context, "Scale", {f}, f);
    AddFunction(context, "Echo", {s}, i);
    AddFunction(context, "IsEmpty", {i}, i);
    Funct* sum = MakeFunction(context, "Sum", {}, i);
    for (VarType* t : {i, f, s})
        sum->AddVariable(ArrayParam(context, t, 2));
    sum->AddVariable(context->AllocVariable(context->GetClassType(), 1, true, 0)); // not an array
    sum->SetNumParameters(4);
    context->AddFunction(sum);

    LogCapture log;
    EXPECT_EQ(context->LinkFunction("Add", &Add), nullptr);     // float declared, int taken
    EXPECT_EQ(context->LinkFunction("Scale", &Scale), nullptr); // arity
    EXPECT_EQ(context->LinkFunction("Echo", &Echo), nullptr);   // int result declared
    EXPECT_EQ(context->LinkFunction("IsEmpty", &IsEmpty), nullptr);
    EXPECT_EQ(context->LinkFunction("Sum", &Sum), nullptr);
    const std::vector<std::string> expected = {
        "4 Cannot link native 'Add': argument 2 does not fit the declared 'float'",
        "4 Cannot link native 'Scale': it takes 2 arguments, the script declares 1",
        "4 Cannot link native 'Echo': the result does not fit the declared 'int'",
        "4 Cannot link native 'IsEmpty': argument 1 does not fit the declared 'int'",
        "4 Cannot link native 'Sum': argument 4 does not fit the declared 'class'",
    };
    EXPECT_EQ(log.lines, expected);
    EXPECT_FALSE(context->GetFunction("Add")->IsLinked());

    // Unknown names bind nothing, silently; a function with a body refuses.
    log.lines.clear();
    EXPECT_EQ(context->LinkFunction("Nowhere", &Add), nullptr);
    EXPECT_TRUE(log.lines.empty());
    AddFunction(context, "Scripted", {i, i}, i, FF_BODY);
    EXPECT_EQ(context->LinkFunction("Scripted", &Add), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"4 Cannot link native 'Scripted': the script gives it a body"});
}

TEST_F(Binding, MethodsBoundInABaseServeSubclasses)
{
    Class* base = new UnitClass(context, "Unit", nullptr);
    ASSERT_TRUE(context->AddClass(base, 0));
    Funct* damage = MakeFunction(context, "Damage", {context->GetIntType()}, context->GetIntType());
    ASSERT_TRUE(base->AddMethod(damage));
    Funct* ratio = MakeFunction(context, "Ratio", {context->GetFloatType()}, context->GetFloatType(), FF_NATIVE);
    ASSERT_TRUE(base->AddMethod(ratio));
    Funct* reset = MakeFunction(context, "Reset", {context->GetIntType()}, context->GetIntType());
    ASSERT_TRUE(base->AddMethod(reset));
    Funct* scripted = MakeFunction(context, "Think", {}, nullptr, FF_BODY);
    ASSERT_TRUE(base->AddMethod(scripted));
    Class* plain = AddClass(context, "Scout", base);
    Class* overriding = AddClass(context, "Gunner", base);
    Funct* own = MakeFunction(context, "Damage", {context->GetIntType()}, context->GetIntType());
    overriding->SetMethod(0, own);

    EXPECT_TRUE(IsSameFunction(context->LinkMethod("Unit", "Damage", &UnitObject::Damage), damage));
    EXPECT_TRUE(IsSameFunction(context->LinkMethod("Unit", "Ratio", &UnitObject::Ratio), ratio));
    EXPECT_TRUE(IsSameFunction(context->LinkMethod("Unit", "Reset", &UnitObject::Reset), reset));
    EXPECT_TRUE(plain->GetMethod("Damage")->IsLinked());
    EXPECT_FALSE(overriding->GetMethod("Damage")->IsLinked());
    EXPECT_EQ(context->LinkMethod("Unit", "Think", &UnitObject::Damage), nullptr); // a script body
    EXPECT_EQ(context->LinkMethod("Unit", "Missing", &UnitObject::Damage), nullptr);
    EXPECT_EQ(context->LinkMethod("Nobody", "Damage", &UnitObject::Damage), nullptr);
    EXPECT_EQ(context->LinkMethod("int", "Damage", &UnitObject::Damage), nullptr);

    Instance* scout = context->New(plain, false, nullptr);
    damage->GetVariable(0)->value.SetInt(30);
    Call(plain->GetMethod("Damage"), scout);
    EXPECT_EQ(damage->GetReturnVariable()->value.GetInt(), 70);
    ratio->GetVariable(0)->value.SetFloat(0.5f);
    EXPECT_EQ(Call(ratio, scout)->value.GetFloat(), 35.0f);
    reset->GetVariable(0)->value.SetInt(11);
    EXPECT_EQ(Call(reset, scout)->value.GetInt(), 22);
    EXPECT_EQ(static_cast<UnitObject*>(scout)->health, 11);
    scout->Delete();
    overriding->SetMethod(0, damage);
    delete own;
}

// Reports of the parser, as "line: text".
struct ParserReports : CParseErrorHandler {
    void Report(const TModule*, int, const char* message) override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

TEST_F(Binding, CheckLinkingNamesCalledUnboundFunctions)
{
    ScriptModule* module = context->CreateModule("game", nullptr, 1 << 16);
    AddFunction(module, "Lost", {}, nullptr);
    AddFunction(module, "Spare", {}, nullptr, FF_PROTO); // never called
    Funct* bound =
        AddFunction(module, "Found", {context->GetIntType(), context->GetIntType()}, context->GetIntType());
    ASSERT_NE(module->LinkFunction("Found", &Add), nullptr);
    Funct* body = AddFunction(module, "Body", {}, nullptr, FF_BODY | FF_CALLED);
    body->SetCode(reinterpret_cast<const Stat*>(module->GetStaticBuffer()->GetData()), 4);
    Class* ship = AddClass(module, "Ship");
    AddMethod(module, ship, "Sail");
    AddFunction(context, "RootLost", {}, nullptr);
    EXPECT_TRUE(bound->IsLinked());

    EParser parser;
    ParserReports reports;
    parser.SetErrorHandler(&reports);
    EXPECT_FALSE(module->CheckLinking(&parser));
    const std::vector<std::string> expected = {"Linker error: Function 'Lost' is not linked",
                                               "Linker error: Function 'Ship::Sail' is not linked"};
    EXPECT_EQ(reports.lines, expected); // the root is not reached
    EXPECT_TRUE(parser.HasErrors());

    // Once the module is clean, the walk goes on to the root; without a
    // parser the reports go to the log.
    ASSERT_NE(module->LinkFunction("Lost", &RawSum), nullptr);
    ASSERT_NE(module->LinkMethod("Ship", "Sail", &UnitObject::Reset), nullptr);
    LogCapture log;
    EXPECT_FALSE(module->CheckLinking(nullptr));
    EXPECT_EQ(log.lines, std::vector<std::string>{"4 Linker error: Function 'RootLost' is not linked"});
    ASSERT_NE(context->LinkFunction("RootLost", &RawSum), nullptr);
    EXPECT_TRUE(module->CheckLinking(nullptr));
}

TEST_F(Binding, BindClassSwapsTheNativeClassIn)
{
    Class* unit = AddClass(context, "Unit");
    Variable* hp = AddMember(context, unit, "hp", "int");
    Funct* fire = AddMethod(context, unit, "Fire");
    Class* tank = AddClass(context, "Tank", unit);
    Variable* armor = AddMember(context, tank, "armor", "float");
    AddClass(context, "Heavy", tank);
    Class* open = AddClass(context, "Open", unit);
    open->SetFlags(CF_OPEN);
    AddClass(context, "Below", open);
    ScriptModule* child = context->CreateModule("child", nullptr, 1 << 16);
    AddClass(child, "Far", tank);
    const uint unitIndex = unit->GetIndex();
    const uint tankIndex = tank->GetIndex();

    // Refused: a name of another kind, an unknown name, another module.
    Class* notAClass = new UnitClass(context, "int", nullptr);
    EXPECT_FALSE(context->BindClass(notAClass, 0));
    delete notAClass;
    Class* unknown = new UnitClass(context, "Stranger", nullptr);
    EXPECT_FALSE(context->BindClass(unknown, 0));
    delete unknown;
    Class* elsewhere = new UnitClass(child, "Unit", nullptr);
    EXPECT_FALSE(child->BindClass(elsewhere, 0));
    delete elsewhere;

    Class* native = new UnitClass(context, "Unit", context->FindClass("Unit")->GetSuper());
    ASSERT_TRUE(context->BindClass(native, 0x100));
    EXPECT_EQ(SerialOf(context->FindClass("Unit")), SerialOf(native));
    EXPECT_EQ(native->GetIndex(), unitIndex);
    EXPECT_EQ(native->GetFlags(), 0x100u | CF_BOUND);
    EXPECT_TRUE(IsSameVariable(native->GetVariable("hp"), hp));
    EXPECT_TRUE(IsSameFunction(native->GetMethod("Fire"), fire));
    EXPECT_EQ(native->GetNativeSize(), sizeof(UnitObject));

    // Script subclasses are made again by the native class (a class object
    // of its kind), same members, methods and indices.
    Class* newTank = context->FindClass("Tank");
    ASSERT_NE(newTank, nullptr);
    EXPECT_NE(dynamic_cast<UnitClass*>(newTank), nullptr);
    EXPECT_EQ(newTank->GetIndex(), tankIndex);
    ASSERT_NE(SerialOf(native), 0u);
    EXPECT_EQ(SerialOf(newTank->GetSuper()), SerialOf(native));
    EXPECT_EQ(SerialOf(newTank->GetTopSuper()), SerialOf(native));
    EXPECT_TRUE(IsSameVariable(newTank->GetVariable("armor"), armor));
    EXPECT_EQ(armor->memberIndex, 1);
    EXPECT_TRUE(IsSameFunction(newTank->GetMethod("Fire"), fire));
    Class* newHeavy = context->FindClass("Heavy");
    ASSERT_NE(newHeavy, nullptr);
    EXPECT_NE(dynamic_cast<UnitClass*>(newHeavy), nullptr);
    EXPECT_EQ(SerialOf(newHeavy->GetSuper()), SerialOf(newTank));
    EXPECT_EQ(SerialOf(newHeavy->GetTopSuper()), SerialOf(native));
    // An open class keeps its object; its own subclasses are made again
    // (plain classes as before, under it).
    EXPECT_EQ(SerialOf(context->FindClass("Open")), SerialOf(open));
    EXPECT_EQ(SerialOf(open->GetSuper()), SerialOf(native));
    ASSERT_NE(context->FindClass("Below"), nullptr);
    EXPECT_EQ(SerialOf(context->FindClass("Below")->GetSuper()), SerialOf(open));
    // A subclass in a module below follows too.
    Class* newFar = child->FindClass("Far");
    ASSERT_NE(newFar, nullptr);
    EXPECT_NE(dynamic_cast<UnitClass*>(newFar), nullptr);
    EXPECT_EQ(SerialOf(newFar->GetSuper()), SerialOf(newTank));

    // Instances of a subclass carry the native part.
    Instance* object = context->New("Heavy", false, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetISizeof(), sizeof(UnitObject));
    EXPECT_EQ(static_cast<UnitObject*>(object)->health, 100);
    object->GetIVariable("armor")->SetFloat(2.5f);
    EXPECT_EQ(object->GetIVariable(1u)->GetFloat(), 2.5f);
    object->Delete();
}

// A lookup a call site keeps gives what FindClass gives after each kind of
// change of the type tables, not the class it found before.
TEST_F(Binding, AKeptClassFollowsTheTypeTable)
{
    using Change = void (*)(ScriptModule* top, ScriptModule* below);
    auto bindUnit = [](ScriptModule* top, ScriptModule*) {
        EXPECT_TRUE(top->BindClass(new UnitClass(top, "Unit", nullptr), 0));
    };
    struct Case {
        const char* what;
        const char* name; // the name the site keeps
        bool askBelow;    // the site asks the module below
        Change change;
    };
    const Case cases[] = {
        {"the class bound", "Unit", false, bindUnit},
        {"its super bound: the subclass made again", "Tank", false, bindUnit},
        {"the super bound above: a subclass below made again", "Far", true, bindUnit},
        {"a class declared ahead given its body", "Ahead", false,
         [](ScriptModule* top, ScriptModule*) {
             Class* body = top->FindClass("Unit")->NewInheritedClass(top, top->AddString("Ahead"));
             EXPECT_TRUE(top->ReplaceType(top->FindClass("Ahead")->GetIndex(), body));
         }},
        {"a class added under a name that had none", "Later", true,
         [](ScriptModule* top, ScriptModule*) { EXPECT_NE(top->AddType("Later", VT_CLASS, 0), nullptr); }},
        {"a native class registered", "Later", false,
         [](ScriptModule* top, ScriptModule*) { EXPECT_TRUE(top->AddClass(new UnitClass(top, "Later", nullptr), 0)); }},
        {"the module emptied", "Far", true, [](ScriptModule*, ScriptModule* below) { below->Cleanup(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptModule* top = context->CreateModule("top", nullptr, 1 << 16);
        ScriptModule* below = context->CreateModule("below", top, 1 << 16);
        ASSERT_NE(below, nullptr);
        Class* unit = AddClass(top, "Unit");
        AddMember(top, unit, "hp", "int");
        Class* tank = AddClass(top, "Tank", unit);
        AddClass(below, "Far", tank);
        AddClass(top, "Ahead")->SetFlags(CF_OPEN);
        top->AddString("Later");

        ScriptModule* asker = c.askBelow ? below : top;
        ScriptModule::KeptClass kept;
        const unsigned before = SerialOf(asker->FindClassKept(c.name, kept));
        EXPECT_EQ(before, SerialOf(asker->FindClass(c.name)));
        c.change(top, below);
        const unsigned now = SerialOf(asker->FindClass(c.name));
        EXPECT_NE(now, before);
        EXPECT_EQ(SerialOf(asker->FindClassKept(c.name, kept)), now);
        below->Release();
        top->Release();
    }

    // One slot asked by another module gives that module's answer.
    ScriptModule* first = context->CreateModule("first", nullptr, 1 << 16);
    ScriptModule* second = context->CreateModule("second", nullptr, 1 << 16);
    Class* own1 = AddClass(first, "Unit");
    Class* own2 = AddClass(second, "Unit");
    ScriptModule::KeptClass kept;
    ASSERT_NE(SerialOf(own1), 0u);
    ASSERT_NE(SerialOf(own2), 0u);
    EXPECT_EQ(SerialOf(first->FindClassKept("Unit", kept)), SerialOf(own1));
    EXPECT_EQ(SerialOf(second->FindClassKept("Unit", kept)), SerialOf(own2));
    second->Release();
    first->Release();
}

} // namespace
