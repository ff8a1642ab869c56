// Animation-set definitions, animation info and hooks, and the script
// action handler.
#include <gtest/gtest.h>

#include <string>

#include "models/models_fixture.h"
#include "models/qlr_animhooks.h"
#include "models/qlr_animsetdef.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace qlr_test {
namespace {

const char* kDefs =
    "<defs>"
    "<setdef name='Base'>"
    "  <attributes><attribute name='speed' type='float'/><attribute name='speed' type='int'/>"
    "    <attribute name='tag' type='Float'/><attribute type='int'/></attributes>"
    "  <actions><action name='Step' handler='script' param='int'/><action name='Swim' handler='script' param='float'/>"
    "    <action name='Say' handler='script' param='string'/><action name='Plain' handler='sound' param='int'/>"
    "    <action name='Bare' handler=''/><action name='Nothing'/></actions>"
    "  <anm id='walk'>walk text</anm><anm id='idle'/><anm id='run'><!-- c --></anm><anm>no id</anm>"
    "</setdef>"
    "<setdef name='Child' parent='BASE'>"
    "  <anm id='walk'>other text</anm><anm id='aim'>aim</anm>"
    "</setdef>"
    "<setdef name='Orphan' parent='Later'><attributes><attribute name='x'/></attributes></setdef>"
    "<setdef name='Later'><anm id='z'/></setdef>"
    "<other name='ignored'/>"
    "</defs>";

const char* kScript = "int fired;\nint got;\nint swum = -1;\nstring gots;\nint shared = 5;\n"
                      "class _entity\n{\n    string _name;\n}\n"
                      "class Actor extends _entity\n{\n"
                      "    void Step(int n)\n    {\n        fired = fired + 1;\n        got = n;\n    }\n"
                      "    void Swim(int n)\n    {\n        fired = fired + 1;\n        swum = n;\n    }\n"
                      "    void Say(string s)\n    {\n        fired = fired + 1;\n        gots = s;\n    }\n"
                      "    void Plain()\n    {\n        fired = fired + 100;\n    }\n"
                      "}\n"
                      "class Other extends _entity\n{\n"
                      "    void Other1()\n    {\n    }\n"
                      "    void Step(int n)\n    {\n        fired = fired + 1000;\n    }\n"
                      "}\n";

class HookTest : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        BaseWorld::m_pCurrent = nullptr;
        ASSERT_TRUE(Load(kScript)) << LogText();
        handler = new ScriptAnimHandler(context, "script");
        system->AddActionHandler(handler);
        Write("anm/animsetdef.xml", kDefs);
        ASSERT_TRUE(system->LoadAnimsetDefinitions("anm/animsetdef.xml"));
        base = system->GetAnimsetDef("base");
        ASSERT_TRUE(base);
    }
    void TearDown() override
    {
        ReleaseRef(base);
        system->RemoveActionHandler(handler);
        delete handler;
        AnimTest::TearDown();
    }
    Entity* Spawn(const char* cls)
    {
        Class* c = context->FindClass(cls);
        EXPECT_NE(c, nullptr) << cls;
        return c ? static_cast<Entity*>(c->New(nullptr)) : nullptr;
    }
    uint Action(const char* name) { return base->GetActionIndex(name); }

    ScriptAnimHandler* handler = nullptr;
    AnimsetDef* base = nullptr;
};

} // namespace

TEST_F(HookTest, DefinitionsKeepSortedNamesAndInheritFromEarlierOnes)
{
    EXPECT_EQ(system->GetAnimsetDefs().Count(), 4u);
    EXPECT_EQ(base->RefCount(), 2);
    // Sorted byte-wise: upper case before lower case.
    const char* actions[] = {"Bare", "Nothing", "Plain", "Say", "Step", "Swim"};
    ASSERT_EQ(base->GetActions().Count(), 6u);
    for (uint i = 0; i < 6; ++i)
        EXPECT_STREQ(base->GetAction(i).name, actions[i]);
    const struct {
        const char* action;
        const char* handler;
        uint param;
    } actionCases[] = {{"Step", "script", 2}, {"Swim", "script", 3}, {"Say", "script", 5},
                       {"Plain", "sound", 2}, {"Bare", "", 0},       {"Nothing", nullptr, 0}};
    for (const auto& c : actionCases) {
        const AnimAction& a = base->GetAction(Action(c.action));
        EXPECT_EQ(CStr(a.handler), CStr(c.handler)) << c.action;
        EXPECT_EQ(a.paramType, c.param) << c.action;
    }
    const struct {
        const char* name;
        uint type;
    } attributeCases[] = {{"speed", 3}, {"tag", 0}}; // the first "speed" wins; "Float" is no type
    ASSERT_EQ(base->GetAttributes().Count(), 2u);
    for (const auto& c : attributeCases) {
        ASSERT_TRUE(base->GetAttribute(c.name)) << c.name;
        EXPECT_EQ(base->GetAttribute(c.name)->type, c.type) << c.name;
    }
    EXPECT_STREQ(base->GetAttributeName(1), "tag");

    const struct {
        const char* def;
        const char* id;
        uint index;
        const char* value;
    } idCases[] = {
        {"Base", "idle", 0, nullptr},        {"Base", "run", 1, nullptr}, // a comment gives no value
        {"Base", "walk", 2, "walk text"},    {"Base", "Walk", 0xFFFFFFFFu, nullptr},
        {"Child", "aim", 0, "aim"},          {"Child", "walk", 3, "walk text"}, // the parent's text stays
        {"Child", "idle", 1, nullptr},       {"Orphan", "z", 0xFFFFFFFFu, nullptr},
        {"Later", "z", 0, nullptr},
    };
    for (const auto& c : idCases) {
        AnimsetDef* def = system->GetAnimsetDef(c.def);
        ASSERT_TRUE(def) << c.def;
        EXPECT_EQ(def->GetIndex(c.id), c.index) << c.def << " " << c.id;
        if (c.index != 0xFFFFFFFFu) {
            EXPECT_EQ(CStr(def->GetDefs()[c.index].value), CStr(c.value)) << c.def << " " << c.id;
        }
        def->Release();
    }
    AnimsetDef* child = system->GetAnimsetDef("child");
    EXPECT_EQ(child->GetActions().Count(), 6u); // inherited
    EXPECT_EQ(child->GetActionIndex("Step"), 4u);
    child->Release();
    EXPECT_EQ(system->GetAnimsetDef("nothing"), nullptr);
    // Definitions are read once.
    EXPECT_FALSE(system->LoadAnimsetDefinitions("anm/animsetdef.xml"));
}

TEST_F(HookTest, LoadReadsAtMost256AnimIdsAndAnswersWhetherItFoundOne)
{
    std::string text = "<setdef>";
    for (int i = 0; i < 300; ++i)
        text += i == 3 ? "<anm/>" : "<anm id='a" + std::to_string(1000 + i) + "'/>";
    text += "</setdef>";
    TiXmlDocument document;
    document.Parse(text.c_str());
    ASSERT_FALSE(document.Error());
    AnimsetDef def(CStr("many"), nullptr);
    EXPECT_TRUE(def.Load(document.RootElement()));
    EXPECT_EQ(def.GetDefs().Count(), 256u);
    EXPECT_EQ(def.GetIndex("a1256"), 255u); // the 257th element, the 256th with an id
    EXPECT_EQ(def.GetIndex("a1257"), 0xFFFFFFFFu);

    TiXmlDocument noIds;
    noIds.Parse("<setdef><attributes><attribute name='k' type='int'/></attributes><anm/></setdef>");
    AnimsetDef other(CStr(), nullptr);
    EXPECT_FALSE(other.Load(noIds.RootElement()));
    EXPECT_EQ(other.GetAttributeIndex("k"), 0u); // kept all the same
    EXPECT_EQ(other.GetName().cstr(), nullptr);
}

TEST_F(HookTest, HooksOrderByFrameActionAndParameterWithoutDuplicates)
{
    AnimInfo info;
    EXPECT_EQ(info.GetFPS(), 0.0f);
    EXPECT_EQ(info.AddAnimHook(base, 5.0f, Action("Say"), "b"), 0u);
    EXPECT_EQ(info.AddAnimHook(base, 2.0f, Action("Say"), "x"), 0u);
    EXPECT_EQ(info.AddAnimHook(base, 5.0f, Action("Plain"), nullptr), 1u);
    EXPECT_EQ(info.AddAnimHook(base, 5.0f, Action("Say"), "a"), 2u);
    EXPECT_EQ(info.AddAnimHook(base, 5.0f, Action("Say"), "a"), 2u); // the same hook again
    EXPECT_EQ(info.AddAnimHook(base, 5.0f, 99, "a"), 0xFFFFFFFFu);
    const struct {
        float frame;
        const char* action;
        const char* param;
    } order[] = {{2.0f, "Say", "x"}, {5.0f, "Plain", nullptr}, {5.0f, "Say", "a"}, {5.0f, "Say", "b"}};
    ASSERT_EQ(info.GetAnimHooks().Count(), 4u);
    for (uint i = 0; i < 4; ++i) {
        EXPECT_EQ(info.GetAnimHook(i).frame, order[i].frame) << i;
        EXPECT_STREQ(info.GetAnimHook(i).action, order[i].action) << i;
        EXPECT_EQ(CStr(info.GetAnimHook(i).param), CStr(order[i].param)) << i;
    }
    info.RemoveAnimHook(0);
    EXPECT_EQ(info.GetAnimHooks().Count(), 3u);

    // Attribute values by index.
    info.SetAttributeValue(3, "c");
    info.SetAttributeValue(1, "a");
    info.SetAttributeValue(3, nullptr);
    EXPECT_TRUE(info.IsAttributeSet(3));
    EXPECT_EQ(info.GetAttributeValue(3), CStr(""));
    EXPECT_EQ(info.GetAttributeValue(1), CStr("a"));
    EXPECT_EQ(info.GetAttributeValue(2).cstr(), nullptr);
    EXPECT_EQ(info.GetAttributes()[0].index, 1u);
    info.RemoveAttribute(1);
    EXPECT_FALSE(info.IsAttributeSet(1));
    AnimInfo copy(info);
    EXPECT_EQ(copy.GetAnimHooks().Count(), 3u);
    EXPECT_EQ(copy.GetAttributeValue(3), CStr(""));
}

TEST_F(HookTest, TheScriptHandlerResolvesParametersOfItsOwnActions)
{
    AnimInfo info;
    const struct {
        const char* action;
        const char* param;
        int kind;    // of the value; 0 for none
        bool global; // the value is the script global of that name
        bool scripted;
    } cases[] = {
        {"Step", "12", VT_INT, false, true},  {"Swim", "2.5", VT_FLOAT, false, true},
        {"Say", "hello", VT_STRING, false, true}, {"Step", "shared", VT_INT, true, true},
        {"Step", "", 0, false, true},         {"Plain", "12", 0, false, false},
        {"Nothing", "12", 0, false, false},
    };
    for (const auto& c : cases) {
        uint at = info.AddAnimHook(base, 1.0f, Action(c.action), c.param);
        ASSERT_NE(at, 0xFFFFFFFFu) << c.action;
        const AnimHook& hook = info.GetAnimHook(at);
        EXPECT_EQ(hook.scripted, c.scripted) << c.action << " " << c.param;
        EXPECT_EQ(hook.method, 0u);
        if (!c.kind) {
            EXPECT_EQ(hook.value, nullptr) << c.action << " " << c.param;
            continue;
        }
        ASSERT_NE(hook.value, nullptr) << c.action << " " << c.param;
        EXPECT_EQ(hook.value->kind, c.kind) << c.action;
        EXPECT_EQ(hook.value == Global(c.param), c.global) << c.action;
        if (!c.global) {
            EXPECT_TRUE(hook.value->IsConst()) << c.action;
        }
    }
    uint twelve = info.AddAnimHook(base, 1.0f, Action("Step"), "12");
    EXPECT_EQ(info.GetAnimHook(twelve).value->value.i, 12);
    EXPECT_FLOAT_EQ(info.GetAnimHook(info.AddAnimHook(base, 1.0f, Action("Swim"), "2.5")).value->value.f, 2.5f);
}

TEST_F(HookTest, LinkedHooksRunTheEntitysMethodWithTheirValue)
{
    AnimInfo info;
    info.AddAnimHook(base, 1.0f, Action("Step"), "shared");
    info.AddAnimHook(base, 2.0f, Action("Swim"), "2.5"); // float value, int parameter: not passed
    info.AddAnimHook(base, 3.0f, Action("Say"), "hello");
    info.AddAnimHook(base, 4.0f, Action("Plain"), nullptr); // another handler's action: never linked
    info.AddAnimHook(base, 5.0f, Action("Bare"), nullptr);
    Entity* actor = Spawn("Actor");
    Entity* other = Spawn("Other");
    ASSERT_TRUE(actor && other);

    uint actions[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    system->LinkActions(actor, &info, actions);
    Class* cls = actor->GetClass();
    EXPECT_EQ(actions[0], static_cast<uint>(cls->GetMethodIndex("Step")));
    EXPECT_EQ(actions[1], static_cast<uint>(cls->GetMethodIndex("Swim")));
    EXPECT_EQ(actions[2], static_cast<uint>(cls->GetMethodIndex("Say")));
    EXPECT_EQ(actions[3], 0xFFFFFFFFu);
    EXPECT_EQ(actions[4], 0xFFFFFFFFu);

    Global("shared")->value.SetInt(9); // the hook sees the global as it is when it fires
    for (uint i = 0; i < 5; ++i)
        if (actions[i] != 0xFFFFFFFFu)
            system->HandleAction(actor, actions[i], info.GetAnimHook(i));
    EXPECT_EQ(IntOf("fired"), 3);
    EXPECT_EQ(IntOf("got"), 9);
    EXPECT_EQ(IntOf("swum"), 0); // Swim's float value did not reach its int parameter
    EXPECT_EQ(TextOf("gots"), "hello");
    // A method number beyond the class: not run.
    system->HandleAction(actor, 999, info.GetAnimHook(0));
    EXPECT_EQ(IntOf("fired"), 3);

    // Another class re-resolves the shared method number.
    uint again[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    system->LinkActions(other, &info, again);
    EXPECT_EQ(again[0], static_cast<uint>(other->GetClass()->GetMethodIndex("Step")));
    EXPECT_EQ(again[1], 0xFFFFFFFFu); // no such method
    system->HandleAction(other, again[0], info.GetAnimHook(0));
    EXPECT_EQ(IntOf("fired"), 1003);
    actor->Delete();
    other->Delete();
}

} // namespace qlr_test
