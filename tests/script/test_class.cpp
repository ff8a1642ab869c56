#include <new>
#include <string>

#include "script_fixture.h"
#include "script/qlr_scriptvalue.h"
#include "support/identity.h"
#include "support/instance_identity.h"

using namespace qlr;
using namespace qlr_test;
using identity::IsSameFunction;
using identity::IsSameText;
using identity::SerialOf;

namespace {

// A native object built over instance memory; it records its construction
// argument and what its methods and destructor saw.
struct Probe : Instance {
    Probe(const Class* cls, const void* arg) : Instance(cls), tag(arg ? *static_cast<const int*>(arg) : -1) {}
    ~Probe() override { trace += "~"; }

    void A() { trace += "A"; }
    void B() { trace += "B"; }
    void C() { trace += "C"; }
    void WithArgs(int number, const char* text) { trace += std::to_string(number) + text; }

    int tag;
    static std::string trace;
};
std::string Probe::trace;

struct ProbeClass : Class {
    ProbeClass(ScriptModule* module, const char* name, Class* super)
        : Class(module, name, static_cast<uint>(sizeof(Probe)), super)
    {
    }
    void Initialize(Instance* instance, const void* arg) const override
    {
        if (instance)
            new (instance) Probe(this, arg);
    }
    Class* NewInheritedClass(ScriptModule* module, const char* name) override
    {
        return new ProbeClass(module, name, this);
    }
};

class Classes : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Probe::trace.clear();
    }

    // A constructor (or destructor) method bound to a native.
    template <class M> void Bind(Class* cls, const char* name, M method, bool destructor = false)
    {
        Funct* f = AddMethod(context, cls, name);
        const uint index = static_cast<uint>(cls->GetMethodIndex(name)) + 1;
        if (destructor)
            cls->SetDestructor(index);
        else
            cls->SetConstructor(index);
        ASSERT_TRUE(IsSameFunction(context->LinkMethod(cls->GetName(), name, method), f));
    }
};

TEST_F(Classes, ChainOfThreeSharesIndices)
{
    Class* a = AddClass(context, "A");
    Variable* ax = AddMember(context, a, "ax", "int");
    Funct* fa = AddMethod(context, a, "Run");
    Class* b = AddClass(context, "B", a);
    Variable* bx = AddMember(context, b, "bx", "float");
    Class* c = AddClass(context, "C", b);
    Variable* cx = AddMember(context, c, "cx", "string");

    ASSERT_TRUE(SerialOf(a) && SerialOf(b));
    EXPECT_EQ(SerialOf(a->GetTopSuper()), SerialOf(a));
    EXPECT_EQ(SerialOf(c->GetTopSuper()), SerialOf(a));
    EXPECT_EQ(SerialOf(c->GetSuper()), SerialOf(b));
    EXPECT_EQ(ax->memberIndex, 0);
    EXPECT_EQ(bx->memberIndex, 1);
    EXPECT_EQ(cx->memberIndex, 2);
    EXPECT_TRUE(identity::IsSameVariable(c->GetVariable("ax"), ax)); // through the super's own names
    EXPECT_EQ(c->GetVariableIndex("bx"), 1);
    EXPECT_EQ(a->GetVariable("cx"), nullptr);
    EXPECT_EQ(a->GetVariableIndex("cx"), -1);
    EXPECT_EQ(c->GetVariablesSize(), 3 * sizeof(IVariable));

    // An override keeps its super's index; only the subclass's array holds it.
    Funct* fc = MakeFunction(context, "Run", {}, nullptr);
    const int index = c->GetMethodIndex("Run");
    ASSERT_EQ(index, 0);
    c->SetMethod(static_cast<uint>(index), fc);
    EXPECT_EQ(a->GetMethodIndex("Run"), 0);
    EXPECT_TRUE(IsSameFunction(c->GetMethod("Run"), fc));
    EXPECT_TRUE(IsSameFunction(b->GetMethod("Run"), fa));
    EXPECT_FALSE(IsSameFunction(b->GetMethod("Run"), fc));
    EXPECT_EQ(a->GetMethodIndex("Missing"), -1);
    EXPECT_EQ(c->GetMethod("Missing"), nullptr);

    Instance* object = context->New(b, false, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->InstanceOf(b));
    EXPECT_TRUE(object->InstanceOf(a));
    EXPECT_FALSE(object->InstanceOf(c));
    EXPECT_TRUE(c->IsInherited(a));
    EXPECT_FALSE(a->IsInherited(c));
    const std::string copy = "A"; // equal text, another pointer
    EXPECT_TRUE(c->IsInherited(copy.c_str()));
    EXPECT_FALSE(b->IsInherited("C"));
    object->Delete();
    c->SetMethod(0, fa);
    delete fc;
}

TEST_F(Classes, InstanceLayoutAndClearing)
{
    Class* cls = AddClass(context, "Layout");
    AddMember(context, cls, "n", "int");
    AddMember(context, cls, "ints", "int", 3);
    AddMember(context, cls, "s", "string");
    AddMember(context, cls, "texts", "string", 2);
    AddMember(context, cls, "v", "vector", 0);
    EXPECT_EQ(cls->GetNativeSize(), sizeof(Instance));

    Instance* object = context->New(cls, false, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(identity::SerialOf(object->GetClass()), identity::SerialOf(cls));
    EXPECT_EQ(object->GetISizeof(), cls->GetNativeSize());
    EXPECT_EQ(object->GetThreads(), nullptr);
    EXPECT_EQ(context->GetStats()->instances, 1u);
    auto* begin = reinterpret_cast<char*>(object);
    auto* end = begin + cls->GetSizeof();
    for (uint i : {1u, 3u, 4u}) { // members with inline storage point inside the block
        auto* at = static_cast<char*>(object->GetIVariable(i)->p);
        EXPECT_GE(at, begin + cls->GetNativeSize() + 5 * sizeof(IVariable));
        EXPECT_LT(at, end);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(void*), 0u);
    }
    EXPECT_TRUE(IsSameText(context->GetEmptyString(), object->GetIVariable("s")->GetString()));
    EXPECT_TRUE(IsSameText(context->GetEmptyString(), static_cast<char**>(object->GetIVariable("texts")->p)[1]));
    EXPECT_EQ(object->GetIVariable("missing"), nullptr);

    object->GetIVariable("n")->SetInt(5);
    object->GetIVariable("s")->SetPtr(context->AllocString(4, "abc"));
    object->Delete();
    EXPECT_EQ(context->GetStats()->instances, 0u);
    EXPECT_EQ(context->GetFreeStringCount(0), 1u); // the member's text went back
}

TEST_F(Classes, PoolKeepsUpToItsLimit)
{
    Class* cls = AddClass(context, "Pooled");
    AddMember(context, cls, "s", "string");
    AddMember(context, cls, "n", "int");
    cls->SetPoolLimit(2);
    cls->SetPoolLimit(5000);
    EXPECT_EQ(cls->GetPoolLimit(), Class::MAX_POOL_LIMIT);
    cls->SetPoolLimit(2);

    Instance* objects[3];
    for (Instance*& o : objects)
        o = context->New(cls, false, nullptr);
    char* text = context->AllocString(4, "abc");
    objects[0]->GetIVariable(0u)->SetPtr(text);
    objects[0]->GetIVariable(1u)->SetInt(7);

    context->keep = true;
    for (Instance* o : objects)
        o->Delete();
    EXPECT_EQ(cls->GetPoolCount(), 2u);
    ASSERT_EQ(context->freed.size(), 1u);
    // The block given back is the one marked as freed, the third: the
    // pooled two are not marked.
    EXPECT_EQ(static_cast<const Instance*>(context->freed[0])->GetISizeof(), Instance::FREED_SIZEOF);
    EXPECT_EQ(objects[2]->GetISizeof(), Instance::FREED_SIZEOF); // kept by the test's FreeMem
    EXPECT_NE(objects[0]->GetISizeof(), Instance::FREED_SIZEOF);
    EXPECT_NE(objects[1]->GetISizeof(), Instance::FREED_SIZEOF);
    EXPECT_FALSE(IsValidInstancePointer(objects[0]));
    char out[64];
    FormatInstancePointer(out, sizeof out, objects[2]);
    EXPECT_STREQ(out, "INVALID");

    // Reuse clears the slots but keeps an allocated text's buffer: the
    // instance made in the first one's block holds its text's buffer.
    const uint memory = context->GetStats()->memory;
    Instance* again = context->New(cls, false, nullptr);
    Instance* other = context->New(cls, false, nullptr);
    EXPECT_EQ(cls->GetPoolCount(), 0u);
    EXPECT_EQ(context->GetStats()->memory, memory); // both came out of the pool
    Instance* reused = IsSameText(text, again->GetIVariable(0u)->GetString()) ? again : other;
    ASSERT_TRUE(IsSameText(text, reused->GetIVariable(0u)->GetString()));
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(reused->GetIVariable(1u)->GetInt(), 0);
    EXPECT_TRUE(IsValidInstancePointer(reused));
    EXPECT_EQ(context->GetStats()->instances, 2u);
    again->Delete();
    other->Delete();
    context->keep = false;
}

TEST_F(Classes, ConstructorsAndDestructorsRunFromTheBase)
{
    Class* a = new ProbeClass(context, "PA", nullptr);
    ASSERT_TRUE(context->AddClass(a, 0));
    Bind(a, "PA", &Probe::A);
    Bind(a, "~PA", &Probe::A, true);
    Class* b = AddClass(context, "PB", a);
    Bind(b, "PB", &Probe::B);
    Class* c = AddClass(context, "PC", b);
    Bind(c, "PC", &Probe::C);
    Bind(c, "~PC", &Probe::C, true);
    EXPECT_EQ(c->GetNativeSize(), a->GetNativeSize());
    EXPECT_EQ(c->GetMethodIndex("PA"), 0); // inherited methods keep their index

    const int tag = 42;
    Instance* object = context->New(c, true, &tag);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<Probe*>(object)->tag, 42);
    EXPECT_EQ(Probe::trace, "ABC");
    EXPECT_EQ(context->GetCurrThread()->GetStackPos(), 0);

    // Without the flag no constructor runs; a chain without any runs none.
    Instance* plain = context->New("PB", false, nullptr);
    EXPECT_EQ(Probe::trace, "ABC");
    EXPECT_EQ(static_cast<Probe*>(plain)->tag, -1);

    Probe::trace.clear();
    object->Delete();
    EXPECT_EQ(Probe::trace, "AC~");
    plain->Delete();
    EXPECT_TRUE(errors.reports.empty());

    Class* none = AddClass(context, "NoCtor");
    Instance* quiet = context->New("NoCtor", true, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(identity::SerialOf(quiet->GetClass()), identity::SerialOf(none));
    quiet->Delete();
    EXPECT_EQ(context->New("Missing", true, nullptr), nullptr);
    EXPECT_EQ(context->New("int", true, nullptr), nullptr);
}

TEST_F(Classes, ConstructorArgumentsResolveMemberReferences)
{
    Class* cls = new ProbeClass(context, "Args", nullptr);
    ASSERT_TRUE(context->AddClass(cls, 0));
    Funct* ctor = MakeFunction(context, "Args", {context->GetIntType(), context->GetStringType()}, nullptr);
    ASSERT_TRUE(cls->AddMethod(ctor));
    cls->SetConstructor(1);
    ASSERT_TRUE(IsSameFunction(context->LinkMethod("Args", "Args", &Probe::WithArgs), ctor));

    // The text comes from a member of another instance, through a reference.
    Class* source = AddClass(context, "Source");
    Variable* member = AddMember(context, source, "label", "string");
    Variable* holder = context->AddVariable("src", source, 1, 0);
    Instance* from = context->New(source, false, nullptr);
    holder->value.SetPtr(from);
    from->GetIVariable(0u)->SetPtr(context->AddString("-x"));
    const int ref = context->AddMemberRef(&holder->value, member);
    Variable* number = context->AddConstantI(17);

    const void* args[] = {number, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(ref))};
    Instance* object = context->New(cls, args);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Probe::trace, "17-x");

    // A reference whose holder is empty is an error; the other argument
    // still arrives.
    holder->value.SetPtr(nullptr);
    Instance* second = context->New(cls, args);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].rfind("NULL pointer to instance", 0), 0u);
    EXPECT_EQ(Probe::trace, "17-x17-x");
    object->Delete();
    second->Delete();
    from->Delete();
}

TEST_F(Classes, AConstructorWithoutCodeIsReported)
{
    Class* cls = AddClass(context, "Scripted");
    AddMethod(context, cls, "Scripted", FF_BODY);
    cls->SetConstructor(1);
    Instance* object = context->New(cls, true, nullptr);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].rfind("Function 'Scripted' has no code", 0), 0u);
    EXPECT_EQ(context->GetCurrThread()->GetStackPos(), 0);
    object->Delete();
}

TEST_F(Classes, SixtyFourthFrameIsAStackOverflow)
{
    Class* cls = new ProbeClass(context, "Deep", nullptr);
    ASSERT_TRUE(context->AddClass(cls, 0));
    Bind(cls, "Deep", &Probe::A);
    Instance* object = context->New(cls, false, nullptr);
    ScriptThread* thread = context->GetCurrThread();
    Funct* filler = cls->GetMethod(0u);
    for (int i = 0; i < ScriptThread::MAX_FRAMES - 1; ++i)
        ASSERT_NE(thread->PushStack(filler, object), nullptr);
    EXPECT_EQ(thread->PushStack(filler, object), nullptr);
    context->CallConstructors(cls, object, nullptr);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].rfind("Stack overflow", 0), 0u);
    EXPECT_EQ(Probe::trace, "");
    context->Run(thread, thread->GetStack(1), 0); // unwinds the fillers
    EXPECT_EQ(thread->GetStackPos(), 0);
    EXPECT_EQ(Probe::trace, std::string(ScriptThread::MAX_FRAMES - 1, 'A'));
    object->Delete();
}

} // namespace
