// The entity natives through scripts: flags with the engine's top bits
// kept out, event masks and thrown events, the hierarchy, matrix rows and
// whole matrices with their checked rows and lengths, and NaN placement.
#include <cmath>
#include <limits>

#include "scriptapi_fixture.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_entity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "int got; int n; int m; int k; int l;\n"
    "class _entity\n{\n int EOnTouch(_entity other, int extra) { return 0;\n }\n}\n"
    "class Crate extends _entity\n{\n int EOnTouch(_entity other, int extra)\n {\n  got = extra;\n  return 1;\n }\n}\n"
    "proto native int AddChild(_entity parent, _entity child, int pivot);\n"
    "proto native int RemoveChild(_entity parent, _entity child);\n"
    "proto native int ClearFlags(_entity e, int flags);\n"
    "proto native int GetFlags(_entity e);\n"
    "proto native int SetFlags(_entity e, int flags);\n"
    "proto native int SetEventMask(_entity e, int mask);\n"
    "proto native int GetEventMask(_entity e);\n"
    "proto native int ClearEventMask(_entity e, int mask);\n"
    "proto native void Throw(_entity target, _entity sender, int event, int extra);\n"
    "proto native vector GetOrigin(_entity e);\n"
    "proto native vector GetAngles(_entity e);\n"
    "proto native vector GetMatrix(_entity e, int row);\n"
    "proto native void GetMatrix4(_entity e, out vector rows[]);\n"
    "proto native void SetOrigin(_entity e, vector origin);\n"
    "proto native int SetMatrix(_entity e, vector matrix[4]);\n"
    "proto native void SetAngles(_entity e, vector angles);\n"
    "proto native int UpdateEntity(_entity e);\n"
    "proto native void GetBoundBox(_entity e, out vector mins, out vector maxs);\n"
    "proto native void GetCBoundBox(_entity e, out vector mins, out vector maxs);\n"
    "proto native int SetRenderViewMask(_entity e, int mask);\n"
    "proto native void SetFixedLOD(_entity e, int lod);\n"
    "vector mins; vector maxs; vector bmins; vector bmaxs; const vector cmins = \"7 7 7\";\n"
    "_entity e; _entity f;\n"
    "vector two[2]; vector seven[7]; vector row; vector origin; vector angles; vector bad; vector mat[4];\n"
    "const vector crows = \"9 9 9\";\n";

class EntityNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        world = new PlainWorld();
        world->SetCurrent();
    }
    void TearDown() override
    {
        world->UnloadEntities();
        world->Release();
        ScriptAPITest::TearDown();
    }
    // Loads the declarations with main and the other functions given and
    // makes two crates, "e" and "f".
    bool LoadMain(const std::string& body, const std::string& functions = "")
    {
        errors.reports.clear();
        if (!Load(std::string(kDecls) + functions + "void main()\n{\n" + body + "\n}\n"))
            return false;
        e = static_cast<Entity*>(context->New("Crate", true, nullptr));
        f = static_cast<Entity*>(context->New("Crate", true, nullptr));
        if (!e || !f)
            return false;
        Global("e")->value.SetPtr(static_cast<Instance*>(e));
        Global("f")->value.SetPtr(static_cast<Instance*>(f));
        return true;
    }
    std::vector<float> Vec(const Vector3& v) { return {v.x, v.y, v.z}; }

    PlainWorld* world = nullptr;
    Entity* e = nullptr;
    Entity* f = nullptr;
};

TEST_F(EntityNativesTest, FlagsKeepTheEngineBitsOutAndEventsNeedTheMask)
{
    world->SetEntityEventHandler(context->GetEventDispatcher());
    ASSERT_TRUE(LoadMain("n = SetFlags(e, -268435455);\nm = GetFlags(e);\nk = ClearFlags(e, -1);\n"
                         "l = SetEventMask(e, EV_TOUCH);\nThrow(e, f, EV_TOUCH, 42);\nThrow(f, e, EV_TOUCH, 7);"))
        << LogText();
    const uint before = e->GetFlags();
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    // 0xF0000001: of the script's bits only bit 0 is set; the old flags
    // come back without bits 28-31, GetFlags shows the engine's own.
    EXPECT_EQ(static_cast<uint>(IntOf("n")), before & 0x0FFFFFFFu);
    const uint flags = static_cast<uint>(IntOf("m"));
    EXPECT_EQ(flags & 0x0FFFFFFFu, (before & 0x0FFFFFFFu) | 1u);
    EXPECT_EQ(flags & (1u << 30), 1u << 30);
    EXPECT_EQ(flags & ((1u << 31) | (1u << 28)), 0u);
    // Clearing every bit clears only the script's: the entity is not deleted.
    EXPECT_EQ(e->GetFlags() & 0x0FFFFFFFu, 0u);
    EXPECT_FALSE(e->IsDeleted());
    EXPECT_EQ(e->GetFlags() & (1u << 30), 1u << 30);
    // The event reached the entity that listens, not the other one.
    EXPECT_EQ(IntOf("got"), 42);
    EXPECT_EQ(e->GetEventMask() & 1u, 1u);
}

TEST_F(EntityNativesTest, MatrixRowsAndArraysAreChecked)
{
    ASSERT_TRUE(LoadMain("GetMatrix4(e, two);\nGetMatrix4(e, seven);\nrow = GetMatrix(e, 3);",
                         "void Row4()\n{\n row = GetMatrix(e, 4);\n}\n"
                         "void RowMinus()\n{\n row = GetMatrix(e, -1);\n}\n"
                         "void ConstRows()\n{\n GetMatrix4(e, crows);\n}\n"))
        << LogText();
    Matrix43 m(true);
    m.m[0] = Vector3(0.0f, 1.0f, 0.0f);
    m.m[1] = Vector3(-1.0f, 0.0f, 0.0f);
    m.m[3] = Vector3(5.0f, 6.0f, 7.0f);
    e->SetMatrix(m);
    for (int i = 0; i < 7; ++i)
        static_cast<Vector3*>(Global("seven")->value.p)[i] = Vector3(-3.0f, -3.0f, -3.0f);
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    const auto* two = static_cast<const Vector3*>(Global("two")->value.p);
    const auto* seven = static_cast<const Vector3*>(Global("seven")->value.p);
    EXPECT_EQ(two[0], e->IGetMatrix().m[0]);
    EXPECT_EQ(two[1], e->IGetMatrix().m[1]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seven[i], e->IGetMatrix().m[i]) << i;
    EXPECT_EQ(seven[4], Vector3(-3.0f, -3.0f, -3.0f)); // four rows, no more
    EXPECT_EQ(FloatsOf("row", 3), Vec(e->IGetMatrix().m[3]));

    for (const char* function : {"Row4", "RowMinus", "ConstRows"}) {
        errors.reports.clear();
        Run(function);
        EXPECT_EQ(errors.First(), ScriptContext::RTE_WrongParameterValue) << function;
    }
    EXPECT_EQ(FloatsOf("crows", 3), (std::vector<float>{9.0f, 9.0f, 9.0f}));
}

TEST_F(EntityNativesTest, NaNPlacementIsRefusedButANaNMatrixIsReportedAndApplied)
{
    ASSERT_TRUE(LoadMain("", "void Origin()\n{\n SetOrigin(e, bad);\n}\n"
                             "void Angles()\n{\n SetAngles(e, bad);\n}\n"
                             "void Matrix()\n{\n n = SetMatrix(e, mat);\n}\n"
                             "void Fine()\n{\n SetOrigin(e, \"1 2 3\");\n origin = GetOrigin(e);\n}\n"))
        << LogText();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    *static_cast<Vector3*>(Global("bad")->value.p) = Vector3(0.0f, nan, 0.0f);
    const Matrix43 placed = e->IGetMatrix();
    const struct {
        const char* function;
        const char* report;
    } refused[] = {{"Origin", "SetOrigin() has NAN origin"}, {"Angles", "SetAngles() has NAN angles"}};
    for (const auto& c : refused) {
        errors.reports.clear();
        Run(c.function);
        EXPECT_EQ(errors.First(), c.report) << c.function;
        EXPECT_EQ(std::memcmp(&e->IGetMatrix(), &placed, sizeof placed), 0) << c.function;
    }

    auto* rows = static_cast<Vector3*>(Global("mat")->value.p);
    rows[0] = Vector3(1.0f, 0.0f, 0.0f);
    rows[1] = Vector3(0.0f, 1.0f, 0.0f);
    rows[2] = Vector3(0.0f, 0.0f, 1.0f);
    rows[3] = Vector3(8.0f, std::numeric_limits<float>::infinity(), 0.0f);
    errors.reports.clear();
    Run("Matrix");
    EXPECT_EQ(errors.First(), "SetMatrix() contains NAN");
    EXPECT_EQ(e->IGetMatrix().m[3].x, 8.0f);

    errors.reports.clear();
    Run("Fine");
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(FloatsOf("origin", 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST_F(EntityNativesTest, HierarchyAndTheEntityCheck)
{
    ASSERT_TRUE(LoadMain("n = AddChild(e, f, -1);\nm = RemoveChild(e, f);\nk = RemoveChild(e, f);",
                         "void Self()\n{\n n = AddChild(e, e, -1);\n}\n"
                         "void NullParent()\n{\n n = AddChild(NULL, f, -1);\n}\n"
                         "void NullFlags()\n{\n n = GetFlags(NULL);\n}\n"
                         "void NullThrow()\n{\n Throw(e, NULL, EV_TOUCH, 1);\n}\n"
                         "void NullUpdate()\n{\n n = UpdateEntity(NULL);\n}\n"))
        << LogText();
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_EQ(IntOf("m"), 1);
    EXPECT_EQ(IntOf("k"), 0);
    EXPECT_EQ(f->GetParent(), nullptr);

    const struct {
        const char* function;
        std::string report;
    } cases[] = {{"Self", "AddChild: Child == Parent"},
                 {"NullParent", ScriptContext::RTE_NullPointerError},
                 {"NullFlags", ScriptContext::RTE_NullPointerError},
                 {"NullThrow", ScriptContext::RTE_NullPointerError},
                 {"NullUpdate", ScriptContext::RTE_NullPointerError}};
    for (const auto& c : cases) {
        errors.reports.clear();
        Run(c.function);
        EXPECT_EQ(errors.First(), c.report) << c.function;
    }
    EXPECT_EQ(f->GetParent(), nullptr);
}

TEST_F(EntityNativesTest, VisualObjectBoundsViewMaskAndFixedLevel)
{
    ASSERT_TRUE(LoadMain("GetBoundBox(e, mins, maxs);\nGetBoundBox(f, bmins, bmaxs);\nGetCBoundBox(e, cmins, bmaxs);\n"
                         "n = SetRenderViewMask(e, 6);\nm = SetRenderViewMask(e, 1);\nk = SetRenderViewMask(f, 6);\n"
                         "SetFixedLOD(e, -1);\nSetFixedLOD(f, 3);"))
        << LogText();
    VObject model;
    model.SetBoundingBox(AAB(-1, -2, 0, 3, 4, 0), 3.7f);
    ASSERT_NE(e->SetObject(&model, ""), nullptr);
    const uint views = e->GetInstance()->GetCameraMask();
    *static_cast<Vector3*>(Global("bmins")->value.p) = Vector3(5.0f, 5.0f, 5.0f);
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    const AAB& loaded = model.GetOriginalBoundingBox();
    EXPECT_EQ(FloatsOf("mins", 3), Vec(loaded.min));
    EXPECT_EQ(FloatsOf("maxs", 3), Vec(loaded.max));
    EXPECT_EQ(FloatsOf("bmins", 3), (std::vector<float>{0.0f, 0.0f, 0.0f})); // no object: zeros
    EXPECT_EQ(FloatsOf("cmins", 3), (std::vector<float>{7.0f, 7.0f, 7.0f})); // a constant stays
    EXPECT_EQ(FloatsOf("bmaxs", 3), Vec(e->GetBBox().max));
    EXPECT_EQ(static_cast<uint>(IntOf("n")), views);
    EXPECT_EQ(IntOf("m"), 6);
    EXPECT_EQ(IntOf("k"), 0); // no instance
    EXPECT_EQ(e->GetInstance()->GetCameraMask(), 1u);
    EXPECT_EQ(e->GetInstance()->GetForceLOD(), 255u);
    e->SetObject(nullptr, nullptr);
}

} // namespace
