#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

#include "script_fixture.h"
#include "script/qlr_scriptvalue.h"
#include "script/qlr_watchman.h"
#include "script/qlr_watchparm.h"
#include "script/qlr_watchpointer.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class ValueText : public ScriptTest {
protected:
    std::string Text(const Variable* v, bool withType = false, uint size = 2048)
    {
        std::vector<char> buffer(size);
        const uint length = FormatScriptValue(v, buffer.data(), size, withType);
        EXPECT_EQ(length, std::strlen(buffer.data()));
        return buffer.data();
    }
};

TEST_F(ValueText, ScalarsArraysAndPadding)
{
    Variable* a = context->AddVariable("a", context->GetIntType(), 3, VF_INLINE);
    int* ints = static_cast<int*>(a->value.p);
    ints[0] = 1;
    ints[1] = 2;
    ints[2] = 3;
    EXPECT_EQ(Text(a), "a = {1,2,3}");
    EXPECT_EQ(Text(a, true), "int a = {     1,2,3}");

    Variable* r = context->GetRegister(ScriptContext::REG_INT, 0);
    r->value.SetInt(-5);
    EXPECT_EQ(Text(r), "-5");
    EXPECT_EQ(Text(r, true), "int           -5");

    Variable* f = context->AddVariable("f", context->GetFloatType(), 1, 0);
    f->value.SetFloat(0.5f);
    EXPECT_EQ(Text(f), "f = 0.5");
    Variable* s = context->AddVariable("s", context->GetStringType(), 1, 0);
    s->Set("x", &s->value, 0);
    EXPECT_EQ(Text(s), "s = 'x'");
    Variable* v = context->AddVariable("v", context->GetVectorType(), 0, 0);
    v->Set("1 2.5 -3", &v->value, 0);
    EXPECT_EQ(Text(v, true), "vector v =    <1,2.5,-3>");
    Variable* vs = context->AddVariable("vs", context->GetVectorType(), 2, 0);
    vs->Set("1 2 3", &vs->value, 0);
    EXPECT_EQ(Text(vs), "vs = {<1,2,3>,<0,0,0>}");

    Class* cls = AddClass(context, "Ship");
    Variable* c = context->AddVariable("c", cls, 1, 0);
    EXPECT_EQ(Text(c), "c = NULL");
    Instance* ship = context->New(cls, false, nullptr);
    c->value.SetPtr(ship);
    char pointer[64];
    std::snprintf(pointer, sizeof pointer, "c = Ship<%p>", static_cast<void*>(ship));
    EXPECT_EQ(Text(c), pointer);
    Variable* ref = context->AddVariable("ref", context->GetClassRefType(), 1, 0);
    EXPECT_EQ(Text(ref), "ref = NULL");
    ref->value.SetPtr(c);
    EXPECT_EQ(Text(ref), std::string("ref") + (pointer + 1));

    // Deleting clears the script's reference; one kept outside scripts and
    // put back reads INVALID, the memory untouched.
    context->keep = true;
    ship->Delete();
    EXPECT_EQ(Text(c), "c = NULL");
    c->value.SetPtr(ship);
    EXPECT_EQ(Text(c), "c = INVALID");
    c->value.SetPtr(nullptr);
    context->keep = false;

    // Visual-object handles are named by the context; others show their bits.
    VarType* vobject = context->AddType("vobject", static_cast<VType>(12), 4);
    Variable* h = context->AddVariable("h", vobject, 1, 0);
    EXPECT_EQ(Text(h), "h = NULL");
    int crate = 0;
    context->namedHandle = &crate;
    h->value.SetPtr(&crate);
    EXPECT_EQ(Text(h), "h = 'crate'");
    h->value.w = 0xBEEF;
    EXPECT_EQ(Text(h), "h = 'beef'");
}

TEST_F(ValueText, LongValuesStopAndNeverOverrun)
{
    Variable* many = context->AddVariable("many", context->GetIntType(), 400, VF_INLINE);
    for (int i = 0; i < 400; ++i)
        static_cast<int*>(many->value.p)[i] = i;
    const std::string text = Text(many, false, 4096);
    EXPECT_GT(text.size(), 1000u);
    EXPECT_LT(text.size(), 1020u);
    EXPECT_EQ(text.substr(text.size() - 4), "...}");

    // One long string: cut to the buffer, always terminated.
    std::string long_text(5000, 'y');
    Variable* s = context->AddVariable("s", context->GetStringType(), 1, 0);
    s->Set(long_text.c_str(), &s->value, 0);
    const std::string cut = Text(s, true, 64);
    EXPECT_EQ(cut.size(), 63u);
    EXPECT_EQ(cut.substr(0, 18), "string s =    'yyy");

    // In an array the closing still shows.
    Variable* texts = context->AddVariable("texts", context->GetStringType(), 3, VF_INLINE);
    texts->Set(long_text.c_str(), &texts->value, 0);
    const std::string closed = Text(texts, false, 100);
    EXPECT_LE(closed.size(), 99u);
    EXPECT_EQ(closed.substr(0, 13), "texts = {'yyy");
    EXPECT_EQ(closed.substr(closed.size() - 4), "...}");

    char one[1];
    EXPECT_EQ(FormatScriptValue(s, one, 1, true), 0u);
    EXPECT_EQ(one[0], 0);
}

// A traced native object.
struct ShipWatch : WatchHandler {
    const char* GetTypeName(const void*) override { return "Ship"; }
    const char* GetObjectName(const void*) override { return "Kestrel"; }
    const char* GetValue(const void*) override { return "afloat"; }
};

class Watches : public ::testing::Test {
protected:
    void SetUp() override
    {
        Watchman::Init();
        Watchman::Enable();
    }
    void TearDown() override
    {
        Watchman::Disable();
        Watchman::Clear();
    }
    static std::string Address(const void* p)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%p", p);
        return text;
    }
};

TEST_F(Watches, RegistryLinesAndParameters)
{
    int ship = 0;
    int other = 0;
    ShipWatch handler;
    LogCapture log;
    Watchman::Add("ship.cpp", 12, &ship, &handler);
    Watchman::Add("ship.cpp", 13, &ship, nullptr); // already registered: keeps its handler
    WatchHandler* found = Watchman::Find(&ship);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetTypeName(&ship), "Ship");
    EXPECT_STREQ(found->GetObjectName(&ship), "Kestrel");
    EXPECT_EQ(Watchman::GetNumRegistered(), 1u);

    WatchParm half(0.5);
    EXPECT_STREQ(half.GetTypeName(), "double");
    EXPECT_STREQ(half.GetValue(), "0.500000");
    const void* target = &ship;
    WatchPointer pointer(&target);
    const void* stranger = &other;
    WatchPointer unknown(&stranger);
    Watchman::Call(&ship, "Vessel::Fire", "ship.cpp", 20, 3, &half, &pointer, &unknown);
    Watchman::Call(&other, "Fire", "ship.cpp", 21, 0); // not registered: nothing
    Watchman::Remove("ship.cpp", 30, &ship);
    Watchman::Destroy("ship.cpp", 31, &ship); // gone already: nothing
    const std::string at = Address(&ship);
    char bits[32];
    std::snprintf(bits, sizeof bits, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&other)));
    const std::vector<std::string> expected = {
        "1 ship.cpp(12) : Watch Add Ship " + at + " 'Kestrel'",
        "1 ship.cpp(20) : Watch Call " + at + " Ship::Fire 'Kestrel'\n",
        "1 \tparam double 0.500000",
        "1 \tparam Ship afloat 'Kestrel'\n",
        std::string("1 \tparam pointer ") + bits,
        "1 ship.cpp(30) : Watch Remove Ship " + at + " 'Kestrel'",
    };
    EXPECT_EQ(log.lines, expected);

    // Disabled: the registry still works, nothing is logged; a break request
    // is used up by the next operation.
    Watchman::Disable();
    log.lines.clear();
    Watchman::EnableBreak(true);
    Watchman::Add("ship.cpp", 40, &ship, &handler);
    EXPECT_FALSE(Watchman::m_bBreakOn);
    Watchman::Destroy("ship.cpp", 41, &ship);
    EXPECT_EQ(Watchman::GetNumRegistered(), 0u);
    EXPECT_TRUE(log.lines.empty());
}

// Traced objects that carry their handlers, at different places in their
// blocks: a handler kept past its object's end would be read in the middle
// of the object made later in the same block.
struct Vessel {
    ShipWatch watch;
};
struct BoatWatch : WatchHandler {
    const char* GetTypeName(const void*) override { return "Boat"; }
    const char* GetObjectName(const void*) override { return "Pinnace"; }
    const char* GetValue(const void*) override { return "moored"; }
};
struct Boat {
    double draught[4] = {1.0, 2.0, 3.0, 4.0};
    BoatWatch watch;
};

// An object that ends without telling the registry takes its entry with its
// handler; an object made afterwards in the same block registers afresh and
// is traced under its own handler.
TEST_F(Watches, AnEntryGoesWithItsHandler)
{
    alignas(std::max_align_t) unsigned char block[sizeof(Vessel) > sizeof(Boat) ? sizeof(Vessel) : sizeof(Boat)];
    auto* vessel = new (block) Vessel();
    Watchman::Add("ship.cpp", 50, vessel, &vessel->watch);
    ASSERT_EQ(Watchman::GetNumRegistered(), 1u);
    vessel->~Vessel(); // no Destroy: the handler's end is the registry's news
    ASSERT_EQ(Watchman::GetNumRegistered(), 0u);
    EXPECT_EQ(Watchman::Find(block), nullptr);

    auto* boat = new (block) Boat();
    LogCapture log;
    Watchman::Add("boat.cpp", 60, boat, &boat->watch);
    Watchman::Call(boat, "Boat::Moor", "boat.cpp", 61, 0);
    WatchHandler* found = Watchman::Find(boat);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetObjectName(boat), "Pinnace");
    const std::string at = Address(boat);
    const std::vector<std::string> expected = {
        "1 boat.cpp(60) : Watch Add Boat " + at + " 'Pinnace'",
        "1 boat.cpp(61) : Watch Call " + at + " Boat::Moor 'Pinnace'\n",
    };
    EXPECT_EQ(log.lines, expected);
    boat->~Boat();
    EXPECT_EQ(Watchman::GetNumRegistered(), 0u);
}

TEST_F(Watches, ParameterKinds)
{
    const float xyz[3] = {1.0f, -2.0f, 0.25f};
    struct Case {
        WatchParm parm;
        const char* type;
        const char* value;
    };
    Case cases[] = {
        {WatchParm(true), "bool", "true"},
        {WatchParm(false), "bool", "false"},
        {WatchParm(-3), "int", "-3"},
        {WatchParm(1.5f), "float", "1.500000"},
        {WatchParm(static_cast<short>(-7)), "short", "-7"},
        {WatchParm(40000u), "unsigned int", "40000"},
        {WatchParm(static_cast<unsigned short>(65535)), "unsigned short", "65535"},
        {WatchParm(xyz), "Vector3", "1.000000 -2.000000 0.250000"},
    };
    for (Case& c : cases) {
        EXPECT_STREQ(c.parm.GetTypeName(), c.type);
        EXPECT_STREQ(c.parm.GetValue(), c.value);
    }
    int word = 0x2a;
    WatchPointer pointer(&word);
    EXPECT_STREQ(pointer.GetTypeName(), "pointer");
    EXPECT_TRUE(pointer.IsPtr());
}

} // namespace
