#include <cmath>
#include <cstring>

#include "script_fixture.h"
#include "support/instance_identity.h"

using namespace qlr;
using namespace qlr_test;
using identity::IsSameText;
using identity::IsSameVariable;
using identity::IsSameWord;
using identity::TypeKeyOf;

namespace {

class Variables : public ScriptTest {
protected:
    Variable* Global(const char* name, VarType* type, int count = 1, short flags = 0)
    {
        Variable* v = context->AddVariable(name, type, count, flags);
        EXPECT_NE(v, nullptr);
        return v;
    }
};

TEST_F(Variables, IntsAndHandlesFromText)
{
    Variable* v = Global("v", context->GetIntType());
    struct Case {
        const char* text;
        bool result;
        int value;
    };
    const Case cases[] = {
        {"0x1F", true, 31},       {"0X1F", true, 0},                     // "%d" reads the 0 before the X
        {"12abc", true, 12},      {" -7", true, -7}, {"abc", false, 12}, // nothing read: the old value stays
        {"4294967295", true, -1},
    };
    for (const Case& c : cases) {
        if (c.text[0] == 'a')
            v->value.SetInt(12);
        EXPECT_EQ(v->Set(c.text, &v->value, 0), c.result) << c.text;
        EXPECT_EQ(v->value.GetInt(), c.value) << c.text;
    }
    EXPECT_FALSE(v->Set(static_cast<const char*>(nullptr), &v->value, 0));

    // "#" names a type: its address, or 0 for a name no module knows.
    EXPECT_TRUE(v->Set("#int", &v->value, 0));
    EXPECT_EQ(TypeKeyOf(static_cast<const VarType*>(v->value.GetPtr())), TypeKeyOf(context->GetIntType()));
    EXPECT_FALSE(v->Set("#nosuchtype", &v->value, 0));
    EXPECT_EQ(v->value.GetPtr(), nullptr);

    // A handle slot holds the whole address too.
    VarType* handle = context->AddType("hsound", static_cast<VType>(13), 4);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetSize(), sizeof(void*));
    Variable* h = Global("h", handle);
    EXPECT_TRUE(h->Set("#float", &h->value, 0));
    EXPECT_EQ(TypeKeyOf(static_cast<const VarType*>(h->value.GetPtr())), TypeKeyOf(context->GetFloatType()));
    EXPECT_TRUE(h->Set("0x10", &h->value, 0));
    EXPECT_EQ(h->value.w, 0x10u);
}

TEST_F(Variables, OtherKindsFromText)
{
    Variable* f = Global("f", context->GetFloatType());
    f->value.SetFloat(3.0f);
    EXPECT_TRUE(f->Set(static_cast<const char*>(nullptr), &f->value, 0));
    EXPECT_EQ(f->value.GetFloat(), 0.0f);
    EXPECT_TRUE(f->Set("2.5x", &f->value, 0));
    EXPECT_EQ(f->value.GetFloat(), 2.5f);

    Variable* v = Global("vec", context->GetVectorType(), 0);
    EXPECT_TRUE(v->Set("1 2.5 -3", &v->value, 0));
    const float* xyz = static_cast<const float*>(v->value.p);
    EXPECT_EQ(xyz[0], 1.0f);
    EXPECT_EQ(xyz[1], 2.5f);
    EXPECT_EQ(xyz[2], -3.0f);
    EXPECT_FALSE(v->Set("4 5", &v->value, 0));
    EXPECT_EQ(xyz[0], 1.0f);

    Variable* s = Global("s", context->GetStringType());
    EXPECT_TRUE(s->Set("hello", &s->value, 0));
    EXPECT_TRUE(IsSameText(context->AddString("hello"), s->value.GetString())); // interned
    EXPECT_TRUE(context->IsStatic(s->value.GetString()));

    Variable* c = Global("c", context->GetClassType());
    EXPECT_FALSE(c->Set("1", &c->value, 0));
}

TEST_F(Variables, SetFromTokensByKind)
{
    Variable* i = Global("i", context->GetIntType());
    Variable* f = Global("f", context->GetFloatType());
    Variable* s = Global("s", context->GetStringType());
    Variable* v = Global("v", context->GetVectorType(), 0);
    struct Case {
        Variable* target;
        TToken token;
        bool result;
    };
    const Case cases[] = {
        {i, {"42", TT_NUMBER, 0}, true},     {i, {"0x10", TT_HEXADECIMAL, 0}, true},
        {i, {"abc", TT_STRING, 0}, false},   {i, {"#float", TT_STRING, 0}, true},
        {f, {"1.5", TT_NUMBER, 0}, true},    {f, {"1.5", TT_QSTRING, 0}, false},
        {s, {"text", TT_QSTRING, 0}, true},  {s, {"text", TT_STRING, 0}, false},
        {v, {"1 2 3", TT_QSTRING, 0}, true}, {v, {"1", TT_NUMBER, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.target->Set(&c.token, &c.target->value, 0), c.result) << c.token.text;
    EXPECT_EQ(TypeKeyOf(static_cast<const VarType*>(i->value.GetPtr())), TypeKeyOf(context->GetFloatType()));
    EXPECT_EQ(f->value.GetFloat(), 1.5f);
    EXPECT_STREQ(s->value.GetString(), "text");
}

TEST_F(Variables, ElementsOutsideTheStorageAreRefused)
{
    VarType* intType = context->GetIntType();
    Variable* a = Global("a", intType, 3, VF_INLINE);
    EXPECT_TRUE(a->Set("7", &a->value, 2));
    EXPECT_EQ(static_cast<int*>(a->value.p)[2], 7);
    EXPECT_FALSE(a->Set("7", &a->value, 3));
    EXPECT_FALSE(a->Set("7", &a->value, -1));
    // Packed int elements hold 32 bits: no room for a type's address.
    EXPECT_FALSE(a->Set("#int", &a->value, 0));

    Variable* one = Global("one", intType);
    EXPECT_FALSE(one->Set("7", &one->value, 1));

    Variable* vectors = Global("vs", context->GetVectorType(), 2);
    EXPECT_TRUE(vectors->Set("1 1 1", &vectors->value, 1));
    EXPECT_FALSE(vectors->Set("1 1 1", &vectors->value, 2));
}

TEST_F(Variables, ArraySizeAndStorage)
{
    Variable* single = Global("single", context->GetVectorType(), 0);
    EXPECT_EQ(single->arrayLength, 0);
    EXPECT_EQ(single->elementCount, 3);
    EXPECT_EQ(single->ArraySize(), 3u);
    EXPECT_TRUE(single->IsPtr());
    Variable* four = Global("four", context->GetVectorType(), 4);
    EXPECT_EQ(four->ArraySize(), 12u);
    EXPECT_EQ(four->StorageBytes(), 48u);

    // Int, float and vector elements stay packed; strings take a pointer each.
    Variable* ints = Global("ints", context->GetIntType(), 10, VF_INLINE);
    EXPECT_EQ(ints->StorageBytes(), 40u);
    Variable* texts = Global("texts", context->GetStringType(), 3, VF_INLINE);
    EXPECT_EQ(texts->StorageBytes(), 3 * sizeof(void*));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(texts->value.p) % alignof(void*), 0u);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(IsSameText(context->GetEmptyString(), static_cast<char**>(texts->value.p)[k]));

    // Records and pointer storage come aligned out of the 4-byte pool.
    for (int k = 0; k < 5; ++k) {
        context->AddString(k % 2 ? "odd" : "x");
        Variable* r = context->AllocVariable();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % alignof(Variable), 0u);
        EXPECT_EQ(r->typeIndex, Variable::NO_TYPE);
        EXPECT_EQ(r->kind, VT_VOID);
        EXPECT_EQ(r->memberIndex, -1);
        ASSERT_NE(r->module, nullptr);
        EXPECT_EQ(r->module->GetParentModule(), nullptr); // the root
        EXPECT_EQ(identity::ModuleNameOf(r->module), identity::ModuleNameOf(context));
    }
}

TEST_F(Variables, ZeroKeepsBuffersAndCleanupHonoursOwned)
{
    Variable* s = Global("s", context->GetStringType());
    char* text = context->AllocString(6, "hello");
    s->value.SetPtr(text);
    s->Zero(&s->value);
    EXPECT_TRUE(IsSameText(text, s->value.GetString()));
    EXPECT_EQ(text[0], 0);

    // Setting a literal releases the allocated text; Zero makes a static
    // text the shared empty string.
    s->Set("lit", &s->value, 0);
    EXPECT_EQ(context->GetFreeStringCount(0), 1u);
    s->Zero(&s->value);
    EXPECT_TRUE(IsSameText(context->GetEmptyString(), s->value.GetString()));

    // Owned: Cleanup leaves the text to its owner.
    char* owned = context->AllocString(4, "own");
    s->value.SetPtr(owned);
    s->flags |= VF_OWNED;
    context->freed.clear();
    s->Cleanup();
    EXPECT_TRUE(IsSameText(owned, s->value.GetString()));
    EXPECT_TRUE(context->freed.empty());

    s->flags &= static_cast<ushort>(~VF_OWNED);
    s->Cleanup();
    EXPECT_TRUE(IsSameText(context->GetEmptyString(), s->value.GetString()));
    EXPECT_EQ(context->GetFreeStringCount(0), 1u); // back on the free list (it was taken from there)

    // Other kinds: inline storage and words become 0.
    Variable* ints = Global("ints", context->GetIntType(), 3, VF_INLINE);
    static_cast<int*>(ints->value.p)[1] = 9;
    ints->Zero(&ints->value);
    EXPECT_EQ(static_cast<int*>(ints->value.p)[1], 0);
}

TEST_F(Variables, CopyByKind)
{
    Variable* a = Global("a", context->GetIntType(), 4, VF_INLINE);
    Variable* b = Global("b", context->GetIntType(), 2, VF_INLINE);
    context->Copy(a, b);
    ASSERT_NE(b->value.p, nullptr);
    static_cast<int*>(a->value.p)[0] = 11;
    EXPECT_EQ(static_cast<int*>(b->value.p)[0], 11);
    EXPECT_EQ(b->ArraySize(), 4u);
    static_cast<int*>(b->value.p)[3] = 5;
    EXPECT_EQ(static_cast<int*>(a->value.p)[3], 5);

    Variable* v1 = Global("v1", context->GetVectorType(), 0);
    Variable* v2 = Global("v2", context->GetVectorType(), 0);
    v1->Set("1 2 3", &v1->value, 0);
    context->Copy(v1, v2);
    EXPECT_EQ(static_cast<float*>(v2->value.p)[2], 3.0f);
    static_cast<float*>(v1->value.p)[2] = 9.0f; // storage of its own
    EXPECT_EQ(static_cast<float*>(v2->value.p)[2], 3.0f);

    Variable* s1 = Global("s1", context->GetStringType());
    Variable* s2 = Global("s2", context->GetStringType());
    s1->value.SetPtr(context->AllocString(6, "heap!"));
    context->Copy(s1, s2);
    EXPECT_FALSE(IsSameText(s1->value.GetString(), s2->value.GetString()));
    EXPECT_STREQ(s2->value.GetString(), "heap!");
    s1->Set("lit", &s1->value, 0);
    context->Copy(s1, s2); // a literal is shared, the old copy released
    EXPECT_TRUE(IsSameText(s1->value.GetString(), s2->value.GetString()));
    EXPECT_EQ(context->GetFreeStringCount(0), 2u);
}

TEST_F(Variables, OperandsAndMemberReferences)
{
    // Below 0x4000 an operand indexes the member references.
    Variable* unknown = nullptr;
    EXPECT_EQ(context->_GetVariable2(reinterpret_cast<const void*>(0x3FFF), unknown), nullptr);
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].rfind("Instance variable index out of range", 0), 0u);

    Class* cls = AddClass(context, "Holder");
    Variable* x = AddMember(context, cls, "x", "int");
    AddMember(context, cls, "y", "float");
    Variable* holder = context->AddVariable("h", cls, 1, 0);
    const int ref = context->AddMemberRef(&holder->value, x);
    ASSERT_GE(ref, 0);
    EXPECT_EQ(context->AddMemberRef(&holder->value, x), ref); // no duplicates

    const void* operand = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(ref));
    EXPECT_EQ(context->_GetVariable(operand), nullptr);
    ASSERT_EQ(errors.reports.size(), 2u);
    EXPECT_EQ(errors.reports[1].rfind("NULL pointer to instance", 0), 0u);

    Instance* object = context->New(cls, false, nullptr);
    holder->value.SetPtr(object);
    Variable* member = nullptr;
    Instance** at = nullptr;
    IVariable* slot = context->_GetVariable3(operand, member, at);
    EXPECT_TRUE(IsSameWord(slot, object->GetIVariable(0u)));
    EXPECT_TRUE(IsSameVariable(member, x));
    ASSERT_NE(at, nullptr);
    ASSERT_NE(identity::InstanceSerialOf(object), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(*at), identity::InstanceSerialOf(object));

    // From 0x4000 on an operand is a Variable and its own value.
    EXPECT_TRUE(IsSameWord(context->_GetVariable(holder), &holder->value));
    EXPECT_TRUE(IsSameWord(context->_GetVariable3(holder, member, at), &holder->value));
    EXPECT_TRUE(IsSameVariable(member, holder));
    EXPECT_EQ(at, nullptr);
    object->Delete();
}

} // namespace
