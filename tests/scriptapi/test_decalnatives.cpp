// The decal natives through scripts on the decal manager and a stand-in
// terrain: decals and trails made by material name, the four answers of
// CanAddToLandMarkDecal, and decal handles that outlive their decal.
#include <cmath>

#include "../world/decal_fixture.h"
#include "../materials/material_identity.h"
#include "support/identity.h"

using namespace qlr;
using namespace decal_fixture;

namespace {

// The entities are the fixture's hooks, set into globals of a script class.
const char* kDecls =
    "class _entity\n{\n}\n"
    "proto native int CreateDecal(_entity e, vector p, vector d, float a, float b, float c, string m, float l, int f);\n"
    "proto native int CreateLandMarkDecal(_entity e, vector p, vector d, float a, float b, string m, int previous,"
    " float c);\n"
    "proto native int CanAddToLandMarkDecal(int decal, _entity e, string m, vector p);\n"
    "proto native int AddPointToLandMarkDecal(int decal, vector p, vector d, float v);\n"
    "proto native void FinalizeLandMarkDecal(int decal, int flag, float v);\n"
    "proto native int IsLandMarkFinalized(int decal);\n"
    "proto native vector GetLastLandMarkPoint(int decal);\n"
    "proto native void RemoveDecal(int decal);\n"
    "_entity g; _entity other; int d; int d2; int plainDecal; int none; int n;\n"
    "int valid; int far; int diff; int missing; int nodecal; int ofplain; int finalized; vector last;\n";

// A flat terrain of 10 x 10 cells of 20 units under "g", which takes both
// trails and plain decals, and a plain hook in "other".
struct DecalNativesTest : DecalTest {
    StandInDecalTerrain terrain{10, 10, 20.0f, 1.0f};
    Entity* ground = nullptr;
    Entity* other = nullptr;

    float savedParams[3] = {LandMarkDecal::m_fMinPathRegLengthSQ, LandMarkDecal::m_fMaxSegmentLengthSQ,
                            LandMarkDecal::m_fMaxSegmentAngle};

    void SetUp() override
    {
        DecalTest::SetUp();
        // Trails of segments up to 64 units, points 4 units apart.
        LandMarkDecal::SetGlobalParams(4.0f, 64.0f, 10.0f);
        ground = NewHook();
        ground->SetObject(&terrain, "");
        other = NewHook();
    }
    void TearDown() override
    {
        terrain.ReleaseData(world);
        DecalTest::TearDown();
        LandMarkDecal::m_fMinPathRegLengthSQ = savedParams[0];
        LandMarkDecal::m_fMaxSegmentLengthSQ = savedParams[1];
        LandMarkDecal::m_fMaxSegmentAngle = savedParams[2];
    }
    // Loads the declarations, main and the other functions given, sets the
    // globals naming the entities and runs main.
    bool RunMain(const std::string& body, const std::string& functions = "")
    {
        errors.reports.clear();
        if (!Load(std::string(kDecls) + functions + "void main()\n{\n" + body + "\n}\n"))
            return false;
        Global("g")->value.SetPtr(static_cast<Instance*>(ground));
        Global("other")->value.SetPtr(static_cast<Instance*>(other));
        return Run();
    }
    // The live decal a script global's handle names.
    Decal* DecalOf(const char* name) { return manager->FindHandedOut(Global(name)->value.p); }
};

TEST_F(DecalNativesTest, CanAddToLandMarkDecalAnswersInItsFourCases)
{
    ASSERT_TRUE(RunMain("d = CreateLandMarkDecal(g, \"10 10 0\", \"0 0 1\", 2, 10, \"decals/mark\", 0, 1);\n"
                        "valid = CanAddToLandMarkDecal(d, g, \"decals/mark\", \"12 10 0\");\n"
                        "far = CanAddToLandMarkDecal(d, g, \"decals/mark\", \"150 10 0\");\n"
                        "diff = CanAddToLandMarkDecal(d, other, \"decals/mark\", \"12 10 0\");\n"
                        "missing = CanAddToLandMarkDecal(d, g, \"decals/none\", \"12 10 0\");\n"
                        "nodecal = CanAddToLandMarkDecal(0, g, \"decals/mark\", \"12 10 0\");\n"
                        "n = AddPointToLandMarkDecal(d, \"20 10 0\", \"0 0 1\", 1);\n"
                        "last = GetLastLandMarkPoint(d);\nFinalizeLandMarkDecal(d, 0, 0);\n"
                        "finalized = IsLandMarkFinalized(d);\n"
                        "diff = diff * 10 + CanAddToLandMarkDecal(d, g, \"decals/mark\", \"22 10 0\");"))
        << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    auto* trail = static_cast<LandMarkDecal*>(DecalOf("d"));
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->GetType(), DECAL_LANDMARK);
    EXPECT_TRUE(material_identity::SameCounted(trail->GetMaterial(), variant));
    EXPECT_EQ(IntOf("valid"), 0);
    EXPECT_EQ(IntOf("far"), 2); // 140 units: beyond 1.9 x the squared segment length
    EXPECT_EQ(IntOf("diff"), 11); // another entity, then a finalized trail
    EXPECT_EQ(IntOf("missing"), -1);
    EXPECT_EQ(IntOf("nodecal"), -1);
    EXPECT_EQ(IntOf("n"), 1);
    const Vector3 last = trail->GetLastPointWC();
    EXPECT_EQ(FloatsOf("last", 3), (std::vector<float>{last.x, last.y, last.z}));
    EXPECT_NE(last.x, -65535.0f);
    EXPECT_EQ(IntOf("finalized"), 1);
    EXPECT_TRUE(world->IsLiveDecal(trail));
}

TEST_F(DecalNativesTest, DecalsByMaterialNameAndTheEntityCheck)
{
    const int references = variant->RefCount();
    ASSERT_TRUE(RunMain("plainDecal = CreateDecal(g, \"50 50 1\", \"0 0 -2\", 1, 0, 2, \"decals/mark\", 10, 0);\n"
                        "none = CreateDecal(g, \"50 50 1\", \"0 0 -2\", 1, 0, 2, \"decals/none\", 10, 0);\n"
                        "n = CreateLandMarkDecal(g, \"10 10 0\", \"0 0 1\", 2, 10, \"decals/none\", 0, 1);\n"
                        "ofplain = CanAddToLandMarkDecal(plainDecal, g, \"decals/mark\", \"0 0 0\");\n"
                        "finalized = IsLandMarkFinalized(plainDecal);\nlast = GetLastLandMarkPoint(plainDecal);"))
        << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    Decal* made = DecalOf("plainDecal");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(material_identity::SameCounted(made->GetMaterial(), variant));
    EXPECT_EQ(identity::SerialOf(made->GetEntity()), identity::SerialOf(ground));
    EXPECT_TRUE(world->IsLiveDecal(made));
    EXPECT_EQ(DecalOf("none"), nullptr);
    EXPECT_EQ(DecalOf("n"), nullptr);
    // A plain decal is no trail.
    EXPECT_EQ(IntOf("ofplain"), -1);
    EXPECT_EQ(IntOf("finalized"), 1);
    EXPECT_EQ(FloatsOf("last", 3), (std::vector<float>{-65535.0f, -65535.0f, -65535.0f}));
    // The lookups gave their references back: only the decal holds one more.
    EXPECT_EQ(variant->RefCount(), references + 1);

}

TEST_F(DecalNativesTest, TheMaterialIsLookedUpBeforeTheEntityCheck)
{
    ASSERT_TRUE(RunMain("", "void NullDecal()\n{\n d = CreateDecal(NULL, \"0 0 1\", \"0 0 -2\", 1, 0, 2,"
                            " \"decals/mark\", 10, 0);\n}\n"
                            "void NullTrail()\n{\n d = CreateLandMarkDecal(NULL, \"0 0 0\", \"0 0 1\", 2, 10,"
                            " \"decals/mark\", 0, 1);\n}\n"
                            "void NullUnknown()\n{\n d = CreateDecal(NULL, \"0 0 1\", \"0 0 -2\", 1, 0, 2,"
                            " \"decals/none\", 10, 0);\n}\n"))
        << LogText();
    const int references = variant->RefCount();
    const struct {
        const char* function;
        bool raises;
    } cases[] = {{"NullDecal", true}, {"NullTrail", true}, {"NullUnknown", false}};
    for (const auto& c : cases) {
        errors.reports.clear();
        Run(c.function);
        EXPECT_EQ(errors.First(), c.raises ? ScriptContext::RTE_NullPointerError : "") << c.function;
        EXPECT_EQ(DecalOf("d"), nullptr) << c.function;
        EXPECT_EQ(variant->RefCount(), references) << c.function;
    }
}

TEST_F(DecalNativesTest, AHandleOfADecalGivenBackNamesNothing)
{
    // A trail finalized before it had geometry goes back to the pool; a
    // removed decal too. Their handles then do nothing.
    ASSERT_TRUE(RunMain("d = CreateLandMarkDecal(g, \"10 10 0\", \"0 0 1\", 2, 10, \"decals/mark\", 0, 1);\n"
                        "FinalizeLandMarkDecal(d, 0, 0);\n"
                        "n = AddPointToLandMarkDecal(d, \"20 10 0\", \"0 0 1\", 1);\n"
                        "finalized = IsLandMarkFinalized(d);\n"
                        "valid = CanAddToLandMarkDecal(d, g, \"decals/mark\", \"12 10 0\");\n"
                        "d2 = CreateDecal(g, \"50 50 1\", \"0 0 -2\", 1, 0, 2, \"decals/mark\", 10, 0);\n"
                        "RemoveDecal(d2);\nRemoveDecal(d2);"))
        << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("n"), 0);
    EXPECT_EQ(IntOf("finalized"), 1);
    EXPECT_EQ(IntOf("valid"), -1);
    EXPECT_EQ(DecalOf("d"), nullptr);
    EXPECT_EQ(DecalOf("d2"), nullptr);
    EXPECT_EQ(world->GetNumLiveDecals(), 0u);
}

// The pool hands a decal given back out again: the handle of its first use
// does not reach its second, and the decal's address is no handle.
TEST_F(DecalNativesTest, AnOldHandleDoesNotReachTheDecalHandedOutAgain)
{
    ASSERT_TRUE(RunMain("d = CreateDecal(g, \"50 50 1\", \"0 0 -2\", 1, 0, 2, \"decals/mark\", 10, 0);\n"
                        "RemoveDecal(d);\n"
                        "d2 = CreateDecal(g, \"50 50 1\", \"0 0 -2\", 1, 0, 2, \"decals/mark\", 10, 0);",
                        "void RemoveOld()\n{\n RemoveDecal(d);\n}\n"
                        "void RemoveNew()\n{\n RemoveDecal(d2);\n}\n"))
        << LogText();
    ASSERT_TRUE(errors.reports.empty()) << errors.First();
    Decal* again = DecalOf("d2");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(Global("d")->value.p, Global("d2")->value.p);
    Run("RemoveOld");
    EXPECT_TRUE(world->IsLiveDecal(again));
    ASSERT_NE(identity::SerialOf(again), 0u);
    EXPECT_EQ(identity::SerialOf(DecalOf("d2")), identity::SerialOf(again));
    Global("d")->value.SetPtr(again);
    Run("RemoveOld");
    EXPECT_TRUE(world->IsLiveDecal(again));
    Run("RemoveNew");
    EXPECT_FALSE(world->IsLiveDecal(again));
}

} // namespace
