// The world natives that run script code or reach other subsystems: the
// script filter of TraceLineEx, traces against one entity's object, screen
// projection of camera slots and cube-map capture without a pipeline.
#include <cmath>

#include "scriptapi_fixture.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

// A world whose trace offers each of its entities, in order, to the
// record's filter and hits the first one the filter lets through.
class FilteringWorld : public PlainWorld {
public:
    bool TraceMove(_WNode*, const Vector3& from, const Vector3& to, MTrace* trace) override
    {
        asked = *trace;
        ++traces;
        trace->start = from;
        trace->end = to;
        trace->fraction = 1.0f;
        passed.clear();
        for (Entity* e = GetNextEntity(nullptr, nullptr); e; e = GetNextEntity(e, nullptr)) {
            if (trace->Filter(e))
                passed.push_back(e);
        }
        if (passed.empty())
            return false;
        trace->hitEntity = passed.front();
        trace->end = from + (to - from) * 0.5f;
        trace->fraction = 0.5f;
        trace->contents = 3;
        trace->surfaceFlags = 4;
        trace->plane = MPlane(Vector3(1.0f, 0.0f, 0.0f), 2.0f);
        return true;
    }

    BaseTrace asked;
    int traces = 0;
    std::vector<Entity*> passed;
};

const char* kDecls =
    "class _entity\n{\n}\nclass Crate extends _entity\n{\n}\n"
    "class Judge\n{\n int calls;\n int Pass(_entity c, vector a, vector b)\n {\n  calls++;\n  return 1;\n }\n}\n"
    "proto native float TraceLineEx(vector from, inout vector to, vector mins, vector maxs, out _entity hit,"
    " out float plane[4], out int content, out int surface, int flags, int filteron, func filter);\n"
    "proto native int TraceLineToEntity(_entity e, vector from, vector to, _entity contact);\n"
    "proto native vector ProjectVector(int camera, _entity e, vector p);\n"
    "proto native void UpdateCubeMap(_entity e, int size, string name);\n"
    "_entity e; _entity hit; _entity seen1; _entity skip; Judge judge;\n"
    "vector to; vector va; vector vb; vector p0; vector p1; vector p2;\n"
    "const vector cto = \"9 9 9\"; const int ccontent = 8;\n"
    "float plane[4]; float f; int content; int surface; int seen; int n; int m;\n"
    "int Accept(_entity c, vector a, vector b)\n{\n seen++;\n if (seen == 1) seen1 = c;\n va = a;\n vb = b;\n"
    " if (c == skip) return 0;\n return 1;\n}\n"
    "int Count(_entity c)\n{\n seen++;\n return 0;\n}\n";

class TraceFilterTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        world = new FilteringWorld();
        world->SetCurrent();
    }
    void TearDown() override
    {
        world->UnloadEntities();
        world->Release();
        ScriptAPITest::TearDown();
    }
    // Loads the declarations and main, makes count crates (the first in "e",
    // the second in "skip") and runs main.
    bool RunMain(const std::string& body, int count = 3)
    {
        errors.reports.clear();
        if (!Load(std::string(kDecls) + "void main()\n{\n" + body + "\n}\n"))
            return false;
        for (int i = 0; i < count; ++i)
            crates.push_back(static_cast<Entity*>(context->New("Crate", true, nullptr)));
        if (count > 0)
            Global("e")->value.SetPtr(static_cast<Instance*>(crates[0]));
        if (count > 1)
            Global("skip")->value.SetPtr(static_cast<Instance*>(crates[1]));
        return Run();
    }

    FilteringWorld* world = nullptr;
    std::vector<Entity*> crates;
};

TEST_F(TraceFilterTest, AGlobalFilterJudgesEachCandidateWithTheSegment)
{
    ASSERT_TRUE(RunMain("to = \"10 0 0\";\n"
                        "f = TraceLineEx(\"2 0 0\", to, \"-1 -2 -3\", \"1 2 3\", hit, plane, content, surface, 0x50, 1,"
                        " Accept);"))
        << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("seen"), 3);
    ASSERT_NE(identity::SerialOf(crates[0]), 0u);
    EXPECT_EQ(EntitySerialOf(Global("seen1")->value.p), identity::SerialOf(crates[0]));
    EXPECT_EQ(FloatsOf("va", 3), (std::vector<float>{2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(FloatsOf("vb", 3), (std::vector<float>{10.0f, 0.0f, 0.0f}));
    // The refused second crate is not among those that may be hit.
    std::vector<unsigned> passed;
    for (const Entity* e : world->passed)
        passed.push_back(identity::SerialOf(e));
    EXPECT_EQ(passed, (std::vector<unsigned>{identity::SerialOf(crates[0]), identity::SerialOf(crates[2])}));
    // The record: flags as given, a swept box, every entity bit, nobody ignored.
    EXPECT_EQ(world->asked.flags, 0x50u);
    EXPECT_EQ(world->asked.entityMask, 0xFFFFFFFFu);
    EXPECT_EQ(world->asked.value, 2u);
    EXPECT_EQ(world->asked.mins, Vector3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(world->asked.maxs, Vector3(1.0f, 2.0f, 3.0f));
    // The outputs.
    EXPECT_FLOAT_EQ(FloatOf("f"), 0.5f);
    EXPECT_EQ(FloatsOf("to", 3), (std::vector<float>{6.0f, 0.0f, 0.0f}));
    EXPECT_EQ(EntitySerialOf(Global("hit")->value.p), identity::SerialOf(crates[0]));
    EXPECT_EQ(FloatsOf("plane", 4), (std::vector<float>{1.0f, 0.0f, 0.0f, 2.0f}));
    EXPECT_EQ(IntOf("content"), 3);
    EXPECT_EQ(IntOf("surface"), 4);
    // Unlike TraceLine it leaves the trace globals alone.
    EXPECT_EQ(IntOf("g_iTraceContent"), 0);
}

TEST_F(TraceFilterTest, FilterOffOrRefusingAndConstantOutputs)
{
    // Filter off: the function is never run and everybody may be hit.
    ASSERT_TRUE(RunMain("f = TraceLineEx(\"0 0 0\", cto, \"0 0 0\", \"0 0 0\", hit, plane, ccontent, surface, 0x10, 0,"
                        " Count);"))
        << LogText();
    EXPECT_EQ(IntOf("seen"), 0);
    EXPECT_EQ(world->passed.size(), 3u);
    EXPECT_EQ(FloatsOf("cto", 3), (std::vector<float>{9.0f, 9.0f, 9.0f}));
    EXPECT_EQ(IntOf("ccontent"), 8);
    EXPECT_EQ(IntOf("surface"), 4); // writable outputs are still written

    // A filter that refuses everybody: a miss with fraction 1.
    world->UnloadEntities();
    crates.clear();
    Recreate();
    ASSERT_TRUE(RunMain("to = \"4 0 0\";\nf = TraceLineEx(\"0 0 0\", to, \"0 0 0\", \"0 0 0\", hit, plane, content,"
                        " surface, 0x10, 1, Count);"))
        << LogText();
    EXPECT_EQ(IntOf("seen"), 3);
    EXPECT_TRUE(world->passed.empty());
    EXPECT_FLOAT_EQ(FloatOf("f"), 1.0f);
    EXPECT_EQ(FloatsOf("to", 3), (std::vector<float>{4.0f, 0.0f, 0.0f}));
}

TEST_F(TraceFilterTest, AMethodFilterRunsOnItsInstanceAndAnEmptyHolderRaises)
{
    ASSERT_TRUE(RunMain("judge = new Judge;\nto = \"1 0 0\";\n"
                        "f = TraceLineEx(\"0 0 0\", to, \"0 0 0\", \"0 0 0\", hit, plane, content, surface, 0x10, 1,"
                        " judge.Pass);\nn = judge.calls;"))
        << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("n"), 3);
    EXPECT_EQ(world->passed.size(), 3u);

    // No instance in the holder: the null-pointer error, and no trace.
    world->UnloadEntities();
    crates.clear();
    Recreate();
    world->traces = 0;
    ASSERT_TRUE(RunMain("f = TraceLineEx(\"0 0 0\", to, \"0 0 0\", \"0 0 0\", hit, plane, content, surface, 0x10, 1,"
                        " judge.Pass);"));
    EXPECT_EQ(errors.First(), ScriptContext::RTE_NullPointerError);
    EXPECT_EQ(world->traces, 0);
}

TEST_F(TraceFilterTest, TraceLineToEntityNeedsAnEntityWithAnObject)
{
    ASSERT_TRUE(RunMain("n = TraceLineToEntity(e, \"0 0 0\", \"1 0 0\", NULL);", 1)) << LogText();
    EXPECT_EQ(IntOf("n"), 0); // no visual instance
    EXPECT_TRUE(errors.reports.empty());

    world->UnloadEntities();
    crates.clear();
    Recreate();
    ASSERT_TRUE(RunMain("n = TraceLineToEntity(NULL, \"0 0 0\", \"1 0 0\", NULL);", 0));
    EXPECT_EQ(errors.First(), ScriptContext::RTE_NullPointerError);
}

TEST_F(TraceFilterTest, ProjectVectorThroughCameraSlots)
{
    // Camera 0 looks down +x from (0, 0, 0) (axes: x forward, then the
    // screen's sides); camera 2 the same, for points in the entity's space.
    CameraParams slot;
    slot.m_Camera.m[0] = Vector3(1.0f, 0.0f, 0.0f);
    slot.m_Camera.m[1] = Vector3(0.0f, 1.0f, 0.0f);
    slot.m_Camera.m[2] = Vector3(0.0f, 0.0f, 1.0f);
    slot.m_Camera.m[3] = Vector3(0.0f, 0.0f, 0.0f);
    slot.m_fViewportX = 10.0f;
    slot.m_fViewportY = 20.0f;
    slot.m_fViewportWidth = 200.0f;
    slot.m_fViewportHeight = 100.0f;
    world->SetCamera(0, slot);
    world->SetCamera(2, slot);
    ASSERT_TRUE(Load(std::string(kDecls) + "void main()\n{\n p0 = ProjectVector(0, NULL, \"50 0 0\");\n"
                                           " p1 = ProjectVector(2, e, \"0 0 0\");\n"
                                           " p2 = ProjectVector(40, e, \"50 0 0\");\n}\n"));
    auto* crate = static_cast<Entity*>(context->New("Crate", true, nullptr));
    ASSERT_TRUE(crate->SetOrigin(50.0f, 0.0f, 0.0f));
    Global("e")->value.SetPtr(static_cast<Instance*>(crate));
    ASSERT_TRUE(Run()) << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    // A point straight ahead lands in the middle of the viewport.
    const std::vector<float> p0 = FloatsOf("p0", 3);
    EXPECT_NEAR(p0[0], 10.0f + 100.0f, 1e-3f);
    EXPECT_NEAR(p0[1], 20.0f + 50.0f, 1e-3f);
    EXPECT_GT(p0[2], 0.0f);
    // The entity's origin is that same point.
    EXPECT_EQ(FloatsOf("p1", 3), p0);
    EXPECT_EQ(FloatsOf("p2", 3), (std::vector<float>{0.0f, 0.0f, 0.0f})); // camera 40 is no slot
}

TEST_F(TraceFilterTest, ProjectVectorAndUpdateCubeMapCheckTheirEntity)
{
    const char* calls[] = {"p1 = ProjectVector(1, NULL, \"0 0 0\");", "UpdateCubeMap(NULL, 2, \"bay\");"};
    for (const char* call : calls) {
        world->UnloadEntities();
        crates.clear();
        Recreate();
        ASSERT_TRUE(RunMain(call, 0)) << call;
        EXPECT_EQ(errors.First(), ScriptContext::RTE_NullPointerError) << call;
    }
    // Without the engine's pipeline nothing is captured and nothing fails.
    world->UnloadEntities();
    crates.clear();
    Recreate();
    ASSERT_TRUE(RunMain("UpdateCubeMap(e, 2, \"bay\");", 1));
    EXPECT_TRUE(errors.reports.empty());
}

} // namespace
