// The world natives through scripts: entity lookup and named entities,
// sphere queries and the list they fill, light handles, camera slots and
// the land-mark trail parameters.
#include <cmath>

#include "scriptapi_fixture.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"
#include "world/qlr_landmarkdecal.h"
#include "world/qlr_worldrenderers.h"

using namespace qlr;
using namespace qlr_test;

namespace {

// A world whose sphere query offers every entity it holds, in order.
class OfferingWorld : public PlainWorld {
public:
    bool QueryEntitiesBySphere(_WNode*, const Vector3&, float, EntityIterator* it, uint) override
    {
        for (Entity* e = GetNextEntity(nullptr, nullptr); e; e = GetNextEntity(e, nullptr)) {
            if (!it->OnEntity(e))
                return false;
        }
        return true;
    }
    // Answers with the scripted result and keeps what it was asked.
    bool TraceMove(_WNode*, const Vector3& from, const Vector3& to, MTrace* trace) override
    {
        asked = *trace;
        askedFrom = from;
        askedTo = to;
        ignoredFirst = trace->IsIgnored(firstEntity);
        if (!hit) {
            trace->end = to;
            trace->fraction = 1.0f;
            return false;
        }
        trace->end = answer.end;
        trace->fraction = answer.fraction;
        trace->hitEntity = answer.hitEntity;
        trace->plane = answer.plane;
        trace->contents = answer.contents;
        trace->surfaceFlags = answer.surfaceFlags;
        trace->bone = answer.bone;
        return true;
    }

    bool hit = false;
    BaseTrace answer;
    BaseTrace asked;
    Vector3 askedFrom, askedTo;
    Entity* firstEntity = nullptr;
    bool ignoredFirst = false;
};

const char* kDecls = "class _entity\n{\n}\nclass Crate extends _entity\n{\n}\n"
                     "proto native int SphereQuery(vector centre, float radius, _entity list[], int maximum, int flags);\n"
                     "proto native int GetNumActiveEntities(_entity e);\n"
                     "proto native void AddNamedEntity(_entity e, string name);\n"
                     "proto native int RemoveNamedEntity(_entity e, string name);\n"
                     "proto native _entity FindNamedEntity(_entity e, string name);\n"
                     "proto native float GetWorldTime();\n"
                     "proto native int AddLight(_entity owner, int type, int flags, float radius, vector colour);\n"
                     "proto native int RemoveLight(int light);\n"
                     "proto native int SetLightFlags(int light, int flags);\n"
                     "proto native int ClearLightFlags(int light, int flags);\n"
                     "proto native int SetLightEx(int light, float radius, vector colour);\n"
                     "proto native int SetLightCone(int light, float angle);\n"
                     "proto native void SetCameraFarPlane(int camera, float far);\n"
                     "proto native void SetCameraVerticalFOV(int camera, float fov);\n"
                     "proto native void GetCamera(int camera, float m[]);\n"
                     "proto native void SetCameraEx(int camera, float m[]);\n"
                     "proto native void SetListenerCamera(int camera);\n"
                     "proto native void SetGlobalLandMarkParams(float a, float b, float c);\n"
                     "proto native int IsBoxVisible(int a, int b, int c);\n"
                     "proto native float TraceLine(_entity ignore, vector from, inout vector to, out _entity hit,"
                     " out float plane[4], out int content, out int surface);\n"
                     "proto native vector GetLastLandMarkPoint(int decal);\n"
                     "proto native int IsLandMarkFinalized(int decal);\n"
                     "proto native int AddPointToLandMarkDecal(int decal, vector p, vector d, float v);\n"
                     "proto native void FinalizeLandMarkDecal(int decal, int flag, float v);\n"
                     "proto native void RemoveDecal(int decal);\n"
                     "proto native int SetCurrentMap(int w);\n"
                     "proto native vector UnprojectVector(int camera, float x, float y, out vector dir);\n"
                     "proto native int P2PVisibilityEx(vector a, vector b, int flags);\n"
                     "proto native int VisEntities(vector a, vector b, float c, float d, _entity list[], int maximum, int flags);\n"
                     "proto native _entity GetActiveEntity(_entity e, int index);\n"
                     "proto native void SetCamera(vector position, vector angles);\n"
                     "proto native int SetCameraPostProcessEffect(int camera, int index, string a, string b);\n"
                     "_entity a0; _entity a1; _entity a2;\n"
                     "vector last; vector origin; vector dir;\n"
                     "vector to; _entity hit; float plane[4]; int content; int surface;\n"
                     "const vector cto = \"9 9 9\"; const int ccontent = 4;\n"
                     "_entity e; _entity found; _entity two[2]; _entity five[5];\n"
                                          "int n; int m; int k; int l; int l2; float f; float short3[3]; float cam[12];\n";

class WorldNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        world = new OfferingWorld();
        world->SetCurrent();
    }
    void TearDown() override
    {
        world->UnloadEntities();
        world->Release();
        ScriptAPITest::TearDown();
    }
    // Loads the declarations with the body of main, makes count crates (the
    // first one in "e") and runs main.
    bool RunMain(const std::string& body, int count = 1)
    {
        errors.reports.clear();
        if (!Load(std::string(kDecls) + "void main()\n{\n" + body + "\n}\n"))
            return false;
        for (int i = 0; i < count; ++i) {
            Instance* crate = context->New("Crate", true, nullptr);
            if (!crate)
                return false;
            crates.push_back(static_cast<Entity*>(crate));
        }
        if (count > 0) {
            Global("e")->value.SetPtr(static_cast<Instance*>(crates[0]));
            world->firstEntity = crates[0];
        }
        return Run();
    }

    // A fresh context; the entities of the old one go first.
    void Fresh()
    {
        world->UnloadEntities();
        crates.clear();
        Recreate();
    }

    OfferingWorld* world = nullptr;
    std::vector<Entity*> crates;
};

TEST_F(WorldNativesTest, SphereQueryStopsAtTheMaximumAndTheListLength)
{
    ASSERT_TRUE(RunMain("n = SphereQuery(\"0 0 0\", 10, five, 2, 0);\n"
                        "m = SphereQuery(\"0 0 0\", 10, two, 5, 0);\n"
                        "k = SphereQuery(\"0 0 0\", 10, five, 5, 0x100);\n"
                        "l = SphereQuery(\"0 0 0\", 10, five, -1, 0);",
                        5))
        << LogText();
    EXPECT_EQ(IntOf("n"), 2);
    EXPECT_EQ(IntOf("m"), 2); // a list of two holds two, whatever the maximum
    EXPECT_EQ(IntOf("k"), 0); // nobody carries the flag
    EXPECT_EQ(IntOf("l"), 0);
    auto* five = static_cast<Instance**>(Global("five")->value.p);
    ASSERT_TRUE(identity::SerialOf(crates[0]) && identity::SerialOf(crates[1]));
    EXPECT_EQ(EntitySerialOf(five[0]), identity::SerialOf(crates[0]));
    EXPECT_EQ(EntitySerialOf(five[1]), identity::SerialOf(crates[1]));
}

TEST_F(WorldNativesTest, SphereQueryIntoAListOfIntsStoresNothing)
{
    ASSERT_TRUE(Load("class _entity\n{\n}\nclass Crate extends _entity\n{\n}\n"
                     "proto native int SphereQuery(vector centre, float radius, int list[], int maximum, int flags);\n"
                     "int ints[2]; int n;\nvoid main()\n{\n ints[1] = 5;\n n = SphereQuery(\"0 0 0\", 1, ints, 2, 0);\n}\n"));
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(context->New("Crate", true, nullptr), nullptr);
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("n"), 0);
    EXPECT_EQ(static_cast<const int*>(Global("ints")->value.p)[1], 5);
}

TEST_F(WorldNativesTest, SphereQueryKeepsOnlyEntitiesWithEveryFlag)
{
    ASSERT_TRUE(Load(std::string(kDecls) + "void main()\n{\n n = SphereQuery(\"0 0 0\", 1, five, 5, 0x300);\n}\n"));
    std::vector<Instance*> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(context->New("Crate", true, nullptr));
    static_cast<Entity*>(made[1])->SetFlags(0x300);
    static_cast<Entity*>(made[2])->SetFlags(0x100);
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("n"), 1);
    ASSERT_NE(EntitySerialOf(made[1]), 0u);
    EXPECT_EQ(EntitySerialOf(static_cast<Instance**>(Global("five")->value.p)[0]), EntitySerialOf(made[1]));
}

TEST_F(WorldNativesTest, TraceLineWritesOutputsAndSetsTheTraceGlobals)
{
    world->hit = true;
    world->answer.end = Vector3(1.0f, 2.0f, 3.0f);
    world->answer.fraction = 0.25f;
    world->answer.plane = MPlane(Vector3(0.0f, 0.0f, 1.0f), 7.0f);
    world->answer.contents = 5;
    world->answer.surfaceFlags = 9;
    world->answer.bone = -5;
    ASSERT_TRUE(Load(std::string(kDecls) +
                     "void main()\n{\n to = \"10 0 0\";\n"
                     " f = TraceLine(e, \"0 0 0\", to, hit, plane, content, surface);\n}\n"));
    auto* crate = static_cast<Entity*>(context->New("Crate", true, nullptr));
    auto* other = static_cast<Entity*>(context->New("Crate", true, nullptr));
    world->answer.hitEntity = other;
    world->firstEntity = crate;
    Global("e")->value.SetPtr(static_cast<Instance*>(crate));
    ASSERT_TRUE(Run()) << LogText();
    EXPECT_FLOAT_EQ(FloatOf("f"), 0.25f);
    EXPECT_EQ(FloatsOf("to", 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    ASSERT_NE(identity::SerialOf(other), 0u);
    EXPECT_EQ(EntitySerialOf(Global("hit")->value.p), identity::SerialOf(other));
    EXPECT_EQ(FloatsOf("plane", 4), (std::vector<float>{0.0f, 0.0f, 1.0f, 7.0f}));
    EXPECT_EQ(IntOf("content"), 5);
    EXPECT_EQ(IntOf("surface"), 9);
    EXPECT_EQ(IntOf("g_iTraceBone"), -1);
    EXPECT_EQ(IntOf("g_iTraceContent"), 5);
    EXPECT_EQ(IntOf("g_iTraceSurfparm"), 9);
    EXPECT_EQ(TextOf("g_strTraceShader"), "");
    // The record the world was given.
    EXPECT_EQ(world->asked.flags, 80u);
    EXPECT_EQ(world->asked.entityMask, 0xFFFFFFFFu);
    EXPECT_TRUE(world->ignoredFirst);
    EXPECT_FLOAT_EQ(world->askedTo.x, 10.0f);
}

TEST_F(WorldNativesTest, TraceLineLeavesConstantOutputsAndMissesReadEmpty)
{
    world->hit = true;
    world->answer.end = Vector3(1.0f, 2.0f, 3.0f);
    world->answer.fraction = 0.5f;
    world->answer.contents = 6;
    world->answer.bone = 3;
    ASSERT_TRUE(RunMain(std::string("f = TraceLine(NULL, \"0 0 0\", cto, hit, plane, ccontent, surface);"), 0))
        << LogText();
    EXPECT_FLOAT_EQ(FloatOf("f"), 0.5f);
    EXPECT_EQ(FloatsOf("cto", 3), (std::vector<float>{9.0f, 9.0f, 9.0f}));
    EXPECT_EQ(IntOf("ccontent"), 4);
    EXPECT_EQ(IntOf("g_iTraceContent"), 6);
    EXPECT_EQ(IntOf("g_iTraceBone"), 3);

    world->hit = false;
    Fresh();
    ASSERT_TRUE(RunMain("f = TraceLine(NULL, \"0 0 0\", to, hit, plane, content, surface);", 0)) << LogText();
    EXPECT_FLOAT_EQ(FloatOf("f"), 1.0f);
    EXPECT_EQ(TextOf("g_strTraceShader"), "");
    EXPECT_EQ(Global("hit")->value.p, nullptr);
}

TEST_F(WorldNativesTest, NamedEntitiesAndTheEntityCheck)
{
    ASSERT_TRUE(RunMain("AddNamedEntity(e, \"gate\");\nfound = FindNamedEntity(e, \"gate\");\n"
                        "n = RemoveNamedEntity(e, \"gate\");\nm = RemoveNamedEntity(e, \"gate\");\n"
                        "k = GetNumActiveEntities(e);"))
        << LogText();
    ASSERT_NE(identity::SerialOf(crates[0]), 0u);
    EXPECT_EQ(EntitySerialOf(Global("found")->value.p), identity::SerialOf(crates[0]));
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_EQ(IntOf("m"), 0);
    EXPECT_EQ(IntOf("k"), static_cast<int>(world->GetNumActiveEntities()));
    EXPECT_TRUE(errors.reports.empty());

    // Null entities raise the null-pointer error where the check applies.
    const char* nullCalls[] = {"k = GetNumActiveEntities(NULL);", "AddNamedEntity(NULL, \"x\");",
                               "n = RemoveNamedEntity(NULL, \"x\");", "found = FindNamedEntity(NULL, \"x\");"};
    for (const char* call : nullCalls) {
        Fresh();
        ASSERT_TRUE(RunMain(call, 0)) << call;
        EXPECT_EQ(errors.First(), ScriptContext::RTE_NullPointerError) << call;
    }
}

TEST_F(WorldNativesTest, LightHandlesNamingNothingDoNothing)
{
    ASSERT_TRUE(RunMain("n = SetLightFlags(0, 4);\nm = SetLightFlags(257, 4);\nk = SetLightEx(257, 5, \"255 0 0\");\n"
                        "l = RemoveLight(0);\nl2 = SetLightCone(123456, 30);"))
        << LogText();
    EXPECT_EQ(IntOf("n"), 0);
    EXPECT_EQ(IntOf("m"), 0);
    EXPECT_EQ(IntOf("k"), 0);
    EXPECT_EQ(IntOf("l"), 1);
    EXPECT_EQ(IntOf("l2"), 0);
    EXPECT_EQ(world->GetNumDLights(), 0u);
}

TEST_F(WorldNativesTest, AddLightKeepsTheColourSetLightExDividesIt)
{
    ASSERT_TRUE(RunMain("n = AddLight(e, 1, LFL_DYNAMIC, 8, \"0.5 0.25 2\");\n"
                        "m = AddLight(e, 1, LFL_DYNAMIC, 8, \"1 1 1\");\n"
                        "k = SetLightEx(m, 12, \"255 51 0\");\nl = ClearLightFlags(m, LFL_DYNAMIC);"))
        << LogText();
    // The script holds the lights' serials in ints; the world's handles are
    // the slots.
    void* first = world->FindLightHandle(reinterpret_cast<void*>(static_cast<std::uintptr_t>(IntOf("n"))));
    void* second = world->FindLightHandle(reinterpret_cast<void*>(static_cast<std::uintptr_t>(IntOf("m"))));
    EXPECT_EQ(first, reinterpret_cast<void*>(static_cast<std::uintptr_t>(1)));
    EXPECT_EQ(second, reinterpret_cast<void*>(static_cast<std::uintptr_t>(2)));
    ASSERT_TRUE(world->IsLightValid(first));
    ASSERT_TRUE(world->IsLightValid(second));
    const FColor& kept = world->GetLightDiffuseColor(first);
    EXPECT_FLOAT_EQ(kept.r, 0.5f);
    EXPECT_FLOAT_EQ(kept.g, 0.25f);
    EXPECT_FLOAT_EQ(kept.b, 2.0f);
    EXPECT_FLOAT_EQ(kept.a, 1.0f);
    EXPECT_EQ(IntOf("k"), 1);
    const FColor& divided = world->GetLightSpecularColor(second);
    EXPECT_FLOAT_EQ(divided.r, 1.0f);
    EXPECT_FLOAT_EQ(divided.g, 0.2f);
    EXPECT_FLOAT_EQ(divided.b, 0.0f);
    EXPECT_FLOAT_EQ(world->GetLightRange(second), 12.0f);
}

// A light made after one went takes its slot (dynamic) or, often, its
// memory (static): the old light's handle, kept in an int, reaches neither,
// and neither does the world's own slot number or address.
TEST_F(WorldNativesTest, AnOldLightHandleDoesNotReachTheLightInItsPlace)
{
    for (const char* kind : {"LFL_DYNAMIC", "0"}) {
        SCOPED_TRACE(kind);
        Fresh();
        ASSERT_TRUE(RunMain(std::string("n = AddLight(e, 2, ") + kind + ", 8, \"1 1 1\");\nl = RemoveLight(n);\n" +
                            "m = AddLight(e, 2, " + kind + ", 8, \"1 1 1\");\nk = SetLightEx(n, 30, \"255 0 0\");\n" +
                            "l2 = SetLightCone(n, 40);\nRemoveLight(n);"))
            << LogText();
        EXPECT_NE(IntOf("n"), IntOf("m"));
        EXPECT_EQ(IntOf("k"), 0);
        EXPECT_EQ(IntOf("l2"), 0);
        void* light = world->FindLightHandle(reinterpret_cast<void*>(static_cast<std::uintptr_t>(IntOf("m"))));
        ASSERT_NE(light, nullptr);
        EXPECT_FLOAT_EQ(world->GetLightRange(light), 8.0f);
        EXPECT_FLOAT_EQ(world->GetLightDiffuseColor(light).g, 1.0f);
        // The world's handle is no script handle.
        EXPECT_EQ(world->FindLightHandle(light), nullptr);
        world->DestroyLight(light);
    }
}

TEST_F(WorldNativesTest, CameraSlotsAndIndicesOutsideTheTable)
{
    ASSERT_TRUE(RunMain("SetCameraFarPlane(1, 0);\nSetCameraFarPlane(2, 500);\nSetCameraVerticalFOV(3, 70);\n"
                        "SetCameraFarPlane(32, 0);\nSetCameraFarPlane(-1, 0);\nSetCameraVerticalFOV(99, 1);\n"
                        "SetListenerCamera(40);\nSetListenerCamera(5);\n"
                        "n = SetCameraPostProcessEffect(40, 0, \"glow\", \"m\");\n"
                        "m = SetCameraPostProcessEffect(0, -1, \"glow\", \"m\");\n"
                        "short3[0] = 7;\nGetCamera(0, short3);\nGetCamera(-3, cam);\nSetCameraEx(1, short3);"))
        << LogText();
    EXPECT_FLOAT_EQ(world->GetCamera(1).m_fFarPlane, 320000.0f);
    EXPECT_FLOAT_EQ(world->GetCamera(2).m_fFarPlane, 500.0f);
    EXPECT_FLOAT_EQ(world->GetCamera(3).m_fFOV, 70.0f);
    EXPECT_EQ(world->GetListenerCamera(), 5u);
    EXPECT_EQ(IntOf("n"), 0);
    EXPECT_EQ(IntOf("m"), 0);
    // A matrix array shorter than twelve floats is neither read nor written.
    EXPECT_EQ(FloatsOf("short3", 3), (std::vector<float>{7.0f, 0.0f, 0.0f}));
}

TEST_F(WorldNativesTest, UnprojectVectorGivesAnUnnormalisedDirection)
{
    CameraParams slot;
    slot.m_Camera.m[0] = Vector3(1.0f, 0.0f, 0.0f);
    slot.m_Camera.m[1] = Vector3(0.0f, 0.0f, 1.0f);
    slot.m_Camera.m[2] = Vector3(0.0f, 1.0f, 0.0f);
    slot.m_Camera.m[3] = Vector3(5.0f, 6.0f, 7.0f);
    slot.m_fViewportWidth = 200.0f;
    slot.m_fViewportHeight = 100.0f;
    world->SetCamera(2, slot);
    const CameraParams& stored = world->GetCamera(2);
    const float p00 = stored.m_Projection.m[0].x;
    const float p11 = stored.m_Projection.m[1].y;
    ASSERT_NE(p00, 0.0f);
    ASSERT_NE(p11, 0.0f);
    ASSERT_NE(stored.m_fViewportWidth, 0.0f);
    ASSERT_TRUE(RunMain("origin = UnprojectVector(2, 200, 0, dir);\nlast = UnprojectVector(40, 1, 1, to);", 0))
        << LogText();
    EXPECT_EQ(FloatsOf("origin", 3), (std::vector<float>{5.0f, 6.0f, 7.0f}));
    // The corner (200, 0): u = 1 / P00, v = 1 / P11, plus the forward axis.
    const std::vector<float> dir = FloatsOf("dir", 3);
    EXPECT_NEAR(dir[0], (2.0f * 200.0f / stored.m_fViewportWidth - 1.0f) / p00, 1e-5f);
    EXPECT_NEAR(dir[1], 1.0f, 1e-5f);
    EXPECT_NEAR(dir[2], 1.0f / p11, 1e-5f);
    EXPECT_EQ(FloatsOf("last", 3), (std::vector<float>{0.0f, 0.0f, 0.0f})); // camera 40 is no slot
}

TEST_F(WorldNativesTest, VisibilityOnAWorldWithoutPartition)
{
    ASSERT_TRUE(RunMain("n = P2PVisibilityEx(\"0 0 0\", \"1 0 0\", TRACE_NOTRACE);\n"
                        "m = P2PVisibilityEx(\"0 0 0\", \"1 0 0\", 0);\n"
                        "k = VisEntities(\"0 0 0\", \"1 0 0\", 1, 100, five, 5, 0);"))
        << LogText();
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_EQ(IntOf("m"), 0); // the plain world's trace reports nothing
    EXPECT_EQ(IntOf("k"), 0);
}

TEST_F(WorldNativesTest, ActiveEntitiesByIndexAndCameraMatrices)
{
    ASSERT_TRUE(Load(std::string(kDecls) + "void main()\n{\n a0 = GetActiveEntity(e, 0);\n"
                     " a1 = GetActiveEntity(e, -1);\n a2 = GetActiveEntity(e, 1);\n"
                     " SetCamera(\"1 2 3\", \"0 0 0\");\n GetCamera(0, cam);\n cam[9] = 40;\n SetCameraEx(4, cam);\n}\n"));
    auto* crate = static_cast<Entity*>(context->New("Crate", true, nullptr));
    Global("e")->value.SetPtr(static_cast<Instance*>(crate));
    const uint active = world->GetNumActiveEntities();
    ASSERT_TRUE(Run()) << LogText();
    for (const uint index : {0u, 1u}) {
        const void* got = Global(index ? "a2" : "a0")->value.p;
        if (active > index) {
            ASSERT_NE(identity::SerialOf(world->GetActiveEntity(index)), 0u) << index;
            EXPECT_EQ(EntitySerialOf(got), identity::SerialOf(world->GetActiveEntity(index))) << index;
        } else {
            EXPECT_EQ(got, nullptr) << index;
        }
    }
    EXPECT_EQ(Global("a1")->value.p, nullptr); // negative indices name nothing
    const std::vector<float> cam = FloatsOf("cam", 12);
    EXPECT_EQ(std::vector<float>(cam.begin() + 9, cam.end()), (std::vector<float>{40.0f, 2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(world->GetCamera(4).m_Camera.m[3].x, 40.0f);
    EXPECT_FLOAT_EQ(world->GetCamera(4).m_Camera.m[3].z, 3.0f);
}

TEST_F(WorldNativesTest, LandMarkParametersAndConstantAnswers)
{
    ASSERT_TRUE(RunMain("SetGlobalLandMarkParams(2, 3, 60);\nn = IsBoxVisible(0, -1, 5);\nf = GetWorldTime();"))
        << LogText();
    EXPECT_FLOAT_EQ(LandMarkDecal::m_fMinPathRegLengthSQ, 4.0f);
    EXPECT_FLOAT_EQ(LandMarkDecal::m_fMaxSegmentLengthSQ, 9.0f);
    EXPECT_NEAR(LandMarkDecal::m_fMaxSegmentAngle, 0.5f, 1e-6f);
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_FLOAT_EQ(FloatOf("f"), static_cast<float>(world->GetTime()));
}

TEST_F(WorldNativesTest, DecalAndWorldValuesNamingNothingGiveNeutralAnswers)
{
    ASSERT_TRUE(RunMain("last = GetLastLandMarkPoint(12345);\nn = IsLandMarkFinalized(0);\n"
                        "m = AddPointToLandMarkDecal(77, \"1 1 1\", \"0 0 1\", 1);\nFinalizeLandMarkDecal(77, 1, 2);\n"
                        "RemoveDecal(77);\nk = SetCurrentMap(4242);"))
        << LogText();
    EXPECT_EQ(FloatsOf("last", 3), (std::vector<float>{-65535.0f, -65535.0f, -65535.0f}));
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_EQ(IntOf("m"), 0);
    ASSERT_NE(identity::SerialOf(world), 0u);
    EXPECT_EQ(identity::SerialOf(BaseWorld::m_pCurrent),
              identity::SerialOf(world)); // an unknown world is not made current
    EXPECT_TRUE(errors.reports.empty());
}

} // namespace
