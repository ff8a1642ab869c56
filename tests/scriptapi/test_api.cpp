// The engine's script API: its types, root classes, globals and constants as
// scripts see them after the first load.
#include <cstring>

#include "scriptapi_fixture.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_checkboxwidget.h"
#include "widgets/qlr_scriptedwidgeteventhandler.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_widget.h"
#include "support/identity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class APITest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_TRUE(Load("int unused;\n"));
    }
    uint Bits(const char* name)
    {
        const Variable* v = Global(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? static_cast<uint>(v->value.i) : 0u;
    }
};

TEST_F(APITest, ConstantsTheEdgesName)
{
    const std::pair<const char*, int> ints[] = {
        {"EV_ALL", -1},
        {"LMD_ERROR", -1},
        {"SOUND_NO_SHADER", -1},
        {"FILEATTR_INVALID", -1},
        {"EV_CONTACT", INT32_MIN},
        {"C_LEAF", INT32_MIN},
        {"SS_NOZWRITE", 2},
        {"SS_NOZUPDATE", 2},
        {"EV_TOUCH", 1},
        {"MS_Y", 5},
        {"FILEMODE_WRITE", 3},
        {"true", 1},
        {"NULL", 0},
        {"EP_ACTIVE_PARTICLES", 24},
    };
    for (const auto& [name, value] : ints) {
        const Variable* v = Global(name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->value.i, value) << name;
        EXPECT_EQ(v->kind, VT_INT) << name;
        EXPECT_TRUE(v->flags & VF_CONST) << name;
    }
    EXPECT_EQ(Bits("WF_CENTER"), Bits("WF_BLEND"));
    EXPECT_EQ(Bits("WF_VCENTER"), Bits("WF_ADDITIVE"));
    EXPECT_EQ(Bits("WF_RALIGN"), Bits("WF_SOURCEALPHA"));
    EXPECT_EQ(Bits("SURF_MATERIAL_MASK"), 0xFF000000u);
    EXPECT_EQ(FloatOf("TICK_PERIOD"), 0.06666667f);
    EXPECT_EQ(FloatOf("FLT_MAX"), 3.4028235e38f);
    EXPECT_EQ(FloatOf("FLT_MIN"), 1.1754944e-38f);
    // The multiline text widget has no constant; neither has EP_ 20.
    EXPECT_EQ(Global("MultilineTextWidgetTypeID"), nullptr);
}

TEST_F(APITest, ScriptsReadTheConstants)
{
    ASSERT_TRUE(Load("int r;\nvoid main() { r = EV_ALL + C_LEAF; }\n", true, "scripts/read.c"));
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("r"), INT32_MAX);
}

// The widgets declare their own constants, with the values their classes
// use, where the engine's order of constants has them: between the trace
// flags and the entity flags, so every global keeps its place.
TEST_F(APITest, WidgetConstantsComeFromTheWidgetsInTheirPlace)
{
    ASSERT_TRUE(Load("int n[12];\nvoid main()\n{\n n[0] = ButtonWidgetTypeID; n[1] = CheckBoxWidgetTypeID;\n"
                     " n[2] = WidgetTypeID; n[3] = FrameWidgetTypeID; n[4] = WF_NOFOCUS; n[5] = WF_DISABLED;\n"
                     " n[6] = WF_CUSTOMUV; n[7] = WF_CENTER; n[8] = ALIGN_BOTTOM; n[9] = VP_ISPLAYING;\n"
                     " n[10] = EditBoxWidgetTypeID; n[11] = WF_IGNOREPOINTER;\n}\n",
                     true, "scripts/widgets.c"))
        << LogText();
    ASSERT_TRUE(Run());
    const int expected[12] = {int(ButtonWidget::TYPE_ID), int(CheckBoxWidget::TYPE_ID), int(Widget::TYPE_ID),
                              int(WIDGETTYPE_FRAMEWIDGET), int(WF_NOFOCUS), int(WF_DISABLED), int(WF_CUSTOMUV),
                              int(TextWidget::WF_CENTER), int(ALIGN_BOTTOM), int(VP_ISPLAYING), 262,
                              int(WF_IGNOREPOINTER)};
    const int* n = static_cast<const int*>(Global("n")->value.p);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(n[i], expected[i]) << i;
    EXPECT_EQ(expected[0], 258);
    EXPECT_EQ(expected[4], 0x20000);

    const int first = context->GetVariableIndex("WidgetTypeID");
    ASSERT_GE(first, 0);
    EXPECT_EQ(context->GetVariableIndex("TRACE_TRANSPARENT_OCCLUDERS"), first - 1);
    // 21 type ids, 18 flags, 5 alignments and 6 video commands in a row.
    const std::pair<const char*, int> marks[] = {{"EditBoxWidgetTypeID", 20}, {"WF_SOURCEALPHA", 21},
                                                 {"WF_NOFOCUS", 38},          {"ALIGN_CENTER", 39},
                                                 {"VP_PLAY", 44},             {"VP_ISPLAYING", 49},
                                                 {"TFL_VISIBLE", 50}};
    for (const auto& [name, offset] : marks)
        EXPECT_EQ(context->GetVariableIndex(name), first + offset) << name;
    for (int i = first; i < first + 50; ++i) {
        const Variable* v = context->GetGlobalVariables()[uint(i)];
        EXPECT_EQ(v->kind, VT_INT) << v->name;
        EXPECT_TRUE(v->flags & VF_CONST) << v->name;
    }
}

namespace {

void DeclareTestConstants(QuellarScriptContext* context)
{
    EXPECT_TRUE(context->DeclareIntConstant("TEST_ADDED", 77));
    EXPECT_TRUE(context->DeclareIntConstant("TEST_ADDED", 78)); // declared before: keeps 77
    EXPECT_FALSE(context->DeclareIntConstant("FLT_MAX", 1));     // a float already
}

} // namespace

// A subsystem's constants are declared after the widgets', before the
// engine's entity flags, on every declaration of the API.
TEST_F(APITest, EnteredConstantDeclarersRunAfterTheWidgets)
{
    QuellarScriptContext::AddConstantDeclarer(DeclareTestConstants);
    QuellarScriptContext::ResetAPIDeclared();
    Recreate();
    const bool loaded = Load("int r;\nvoid main() { r = TEST_ADDED; }\n", true, "scripts/added.c");
    QuellarScriptContext::RemoveConstantDeclarer(DeclareTestConstants);
    ASSERT_TRUE(loaded) << LogText();
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("r"), 77);
    EXPECT_TRUE(Global("TEST_ADDED")->flags & VF_CONST);
    EXPECT_EQ(FloatOf("FLT_MAX"), 3.4028235e38f);
    const int added = context->GetVariableIndex("TEST_ADDED");
    EXPECT_EQ(context->GetVariableIndex("VP_ISPLAYING"), added - 1);
    EXPECT_EQ(context->GetVariableIndex("TFL_VISIBLE"), added + 1);

    QuellarScriptContext::ResetAPIDeclared();
    Recreate();
    ASSERT_TRUE(Load("int unused;\n", true, "scripts/again.c"));
    EXPECT_EQ(Global("TEST_ADDED"), nullptr);
    EXPECT_EQ(context->GetVariableIndex("VP_ISPLAYING") + 1, context->GetVariableIndex("TFL_VISIBLE"));
}

TEST_F(APITest, GlobalsAndTheirFirstValues)
{
    EXPECT_EQ(FloatOf("phys_FixedTick"), 0.016666668f);
    EXPECT_EQ(IntOf("phys_MaxIterations"), 5);
    for (const char* name : {"r_shape", "r_parallax", "r_normal", "r_display"})
        EXPECT_EQ(IntOf(name), 1) << name;
    const Variable* script = Global("g_Script");
    ASSERT_NE(script, nullptr);
    // It holds this context: a text pooled through it is found here.
    auto* held = dynamic_cast<ScriptContext*>(static_cast<Instance*>(script->value.p));
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(context->FindString("pooled through g_Script"), nullptr);
    held->AddString("pooled through g_Script");
    EXPECT_NE(context->FindString("pooled through g_Script"), nullptr);
    EXPECT_TRUE(script->flags & VF_PROTECTED);
    for (const char* name : {"ftime", "LMB", "RMB", "MMB", "MouseWheel", "JoyAxis", "JoySliders"})
        EXPECT_TRUE(Global(name)->flags & VF_PROTECTED) << name;
    EXPECT_EQ(Global("JoySliders")->ArraySize(), 16u);
    EXPECT_EQ(Global("JoyButtons")->ArraySize(), 16u);
    EXPECT_EQ(Global("JoyPOV")->ArraySize(), 4u);
    EXPECT_EQ(Global("g_strTraceShader")->kind, VT_STRING);
    // Protected: a script cannot assign them.
    EXPECT_FALSE(Load("void f() { ftime = 2; }\n", true, "scripts/assign.c"));
}

TEST_F(APITest, TypesAndRootClasses)
{
    VarType* vobject = context->FindType("vobject", false);
    VarType* hsound = context->FindType("hsound", false);
    ASSERT_NE(vobject, nullptr);
    ASSERT_NE(hsound, nullptr);
    EXPECT_EQ(vobject->GetVType(), 12);
    EXPECT_EQ(hsound->GetVType(), 13);

    Class* root = context->FindClass("_entity");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(identity::SerialOf(root), identity::SerialOf(context->GetRootEntityClass()));
    EXPECT_EQ(root->GetNativeSize(), sizeof(Entity));
    Class* handler = context->FindClass("ScriptedWidgetEventHandler");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetNativeSize(), sizeof(ScriptedWidgetEventHandler));
    Class* widget = context->FindClass("widget");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(identity::SerialOf(widget), identity::SerialOf(Widget::m_pClassPtr));
    EXPECT_EQ(widget->GetNativeSize(), sizeof(Widget));
    Class* module = context->FindClass("ScriptModule");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(identity::SerialOf(module), identity::SerialOf(ScriptModule::m_pClassPtr));
    for (Class* cls : {root, handler, widget, module})
        EXPECT_TRUE(cls->GetFlags() & CF_OPEN) << cls->GetName();

    // The context and the modules made after the API are instances of
    // "ScriptModule" whose value slots lie behind the whole object.
    EXPECT_EQ(identity::SerialOf(context->GetClass()), identity::SerialOf(module));
    EXPECT_EQ(context->GetISizeof(), sizeof(QuellarScriptContext));
    ScriptModule* child = context->CreateModule("child", nullptr, 4096);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(identity::SerialOf(child->GetClass()), identity::SerialOf(module));
    EXPECT_EQ(child->GetISizeof(), module->GetNativeSize());
    EXPECT_GE(child->GetISizeof(), sizeof(ScriptModule));
    child->Release();
}

TEST_F(APITest, DeclaredAgainAfterAResetKeepsTheClasses)
{
    Class* root = context->GetRootEntityClass();
    const Contact& contact = context->GetContact();
    EXPECT_EQ(contact.m_pMaterial1, nullptr);
    EXPECT_EQ(contact.m_pMaterial2, nullptr);
    EXPECT_EQ(contact.m_iMaterialType1 | contact.m_iMaterialType2, 0u);
    EXPECT_EQ(contact.m_Words[0] | contact.m_Words[3], 0u);
    EXPECT_EQ(contact.m_RelVelocityAfter.z, 0.0f);
    QuellarScriptContext::ResetAPIDeclared();
    ASSERT_TRUE(Load("int more;\n", true, "scripts/more.c")) << LogText();
    EXPECT_EQ(identity::SerialOf(context->GetRootEntityClass()), identity::SerialOf(root));
    EXPECT_EQ(identity::SerialOf(context->FindClass("_entity")), identity::SerialOf(root));
}

TEST_F(APITest, EntitiesOfScriptClassesAreEntities)
{
    ASSERT_TRUE(
        Load("class _entity\n{\n}\nclass Crate extends _entity\n{\n    int health;\n}\n", true, "scripts/crate.c"))
        << LogText();
    Instance* crate = context->New("Crate", true, nullptr);
    ASSERT_NE(crate, nullptr);
    auto* entity = static_cast<Entity*>(crate);
    EXPECT_EQ(entity->GetFlags(), static_cast<uint>(TFL_UPDATE)); // placed by its first update
    entity->SetID(7);
    // The member lies behind the entity's native part.
    IVariable* health = crate->GetIVariable("health");
    ASSERT_NE(health, nullptr);
    EXPECT_GE(reinterpret_cast<char*>(health), reinterpret_cast<char*>(crate) + sizeof(Entity));
    health->SetInt(3);
    EXPECT_EQ(entity->GetID(), 7u);
    crate->Delete();
}

TEST_F(APITest, DestroyingTheContextForgetsItsClasses)
{
    delete context;
    context = nullptr;
    EXPECT_EQ(ScriptModule::m_pClassPtr, nullptr);
    EXPECT_EQ(Widget::m_pClassPtr, nullptr);
    EXPECT_FALSE(QuellarScriptContext::IsAPIDeclared());
    EXPECT_EQ(g_pScript, nullptr);
    // A new context declares the API again on its first load.
    context = new QuellarScriptContext(pool = (delete pool, CreateStaticBuffer(POOL_SIZE, 0)));
    context->SetVMErrorHandler(&errors);
    ASSERT_TRUE(Load("int again;\n", true, "scripts/again.c"));
    EXPECT_NE(context->FindClass("_entity"), nullptr);
}

} // namespace
