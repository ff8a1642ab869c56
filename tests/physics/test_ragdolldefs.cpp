// Ragdoll definitions: the statements of the definitions file, their
// parameters and the errors that stop a load, against a small bone registry
// and one physics material.
#include "models/qlr_animationsystem.h"
#include "physics_fixture.h"
#include "support/fs_fixture.h"

namespace qlr_test {
namespace {

class RagdollDefTest : public PhysicsManagerTest {
protected:
    void SetUp() override
    {
        PhysicsManagerTest::SetUp();
        animation = new AnimationSystem();
        animation->SetCurrent();
        for (char* bone : boneTexts)
            ASSERT_NE(animation->FindOrCreateBone(CStr(bone)), nullptr);
        flesh = manager->CloneMaterial(CStr("material/flesh"), 0, nullptr);
        ASSERT_GT(MaterialNumber(flesh), 0);
        ASSERT_EQ(MaterialNumber(manager->FindMaterial("material/flesh")), MaterialNumber(flesh));
    }
    void TearDown() override
    {
        delete animation;
        PhysicsManagerTest::TearDown();
    }
    bool Ragdolls(const std::string& text)
    {
        return manager->LoadRagdollsText("physics/ragdolls.h", text.c_str(), static_cast<int>(text.size()));
    }
    bool Has(int level, const std::string& text)
    {
        for (const std::string& line : Logged(level))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    const RagdollDef* Def(const char* name) { return manager->FindRagdoll(name); }
    void ClearLog() { log.lines.clear(); }

    // The registry keeps the texts it is given: these.
    char boneTexts[5][8] = {"Pelvis", "Spine", "Head", "L_Arm", "R_Arm"};
    AnimationSystem* animation = nullptr;
    BulletPhysicsMaterial* flesh = nullptr;
};

const char* const HUMAN = "// a ragdoll of three bones and an added one\n"
                          "ragdoll \"Human\"\n"
                          "{\n"
                          "    bone \"pelvis\", true, 2\n"
                          "    {\n"
                          "        fixedjoint\n"
                          "        Bone \"Spine\", TRUE, 1.5\n"
                          "        {\n"
                          "            hingejoint \"1 0 0\", -30, 60, 0.9\n"
                          "            BALLJOINT \"0 0 1\", 30, 45, 0.5\n"
                          "            addbone \"HeadTip\", \"0 0 12.5\", false\n"
                          "            {\n"
                          "                fixedjoint\n"
                          "            }\n"
                          "        }\n"
                          "        bone \"Head\", false\n"
                          "    }\n"
                          "    geometry \"PELVIS\", \"spine\", 8, \"material/flesh\"\n"
                          "}\n";

TEST_F(RagdollDefTest, DefinitionReadsBonesGeometriesAndJoints)
{
    ASSERT_TRUE(Ragdolls(HUMAN)) << LogText();
    ASSERT_EQ(manager->GetRagdolls().Count(), 1u);
    const RagdollDef* def = Def("human");
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->name.cstr(), "Human");

    // Skeleton bones take the registry's spelling; an added bone keeps its own.
    struct BoneRow {
        const char* name;
        const char* parent;
        Vector3 offset;
        bool added;
        float mass;
        bool dynamic;
    } bones[] = {
        {"Pelvis", nullptr, Vector3(0, 0, 0), false, 2.0f, true},
        {"Spine", "Pelvis", Vector3(0, 0, 0), false, 1.5f, true},
        {"HeadTip", "Spine", Vector3(0, 0, 12.5f), true, 0.0f, false},
        {"Head", "Pelvis", Vector3(0, 0, 0), false, 0.0f, false},
    };
    ASSERT_EQ(def->bones.Count(), std::size(bones));
    for (uint i = 0; i < def->bones.Count(); ++i) {
        const RagdollBoneDef& got = def->bones[i];
        const BoneRow& want = bones[i];
        EXPECT_STREQ(got.name, want.name) << i;
        if (want.parent)
            EXPECT_STREQ(got.parent, want.parent) << i;
        else
            EXPECT_EQ(got.parent, nullptr) << i;
        EXPECT_EQ(got.offset, want.offset) << i;
        EXPECT_EQ(got.added, want.added) << i;
        EXPECT_FLOAT_EQ(got.mass, want.mass) << i;
        EXPECT_EQ(got.dynamic, want.dynamic) << i;
    }
    ASSERT_EQ(def->geometries.Count(), 1u);
    EXPECT_STREQ(def->geometries[0].first, "Pelvis");
    EXPECT_STREQ(def->geometries[0].second, "Spine");
    EXPECT_FLOAT_EQ(def->geometries[0].radius, 8.0f);
    EXPECT_EQ(MaterialNumber(def->geometries[0].material), MaterialNumber(flesh));

    // Skeleton bone names are the registry's own texts: a change made to the
    // texts the registry holds shows in the definition.
    const uint pelvis = animation->GetBoneIndex(CStr("Pelvis"));
    ASSERT_LT(pelvis, animation->GetNumBones());
    boneTexts[0][0] = 'Q';
    boneTexts[1][0] = 'Z';
    EXPECT_STREQ(animation->GetBoneName(pelvis), "Qelvis");
    EXPECT_STREQ(def->bones[0].name, "Qelvis");
    EXPECT_STREQ(def->bones[1].name, "Zpine");
    EXPECT_STREQ(def->bones[1].parent, "Qelvis");
    EXPECT_STREQ(def->geometries[0].first, "Qelvis");
    EXPECT_STREQ(def->geometries[0].second, "Zpine");
    boneTexts[0][0] = 'P';
    boneTexts[1][0] = 'S';

    struct JointRow {
        int type;
        const char* bone;
        Vector3 vector;
        float a, b, c;
    } joints[] = {
        {RAGDOLL_JOINT_FIXED, "Pelvis", Vector3(0, 0, 0), 0, 0, 0},
        {RAGDOLL_JOINT_HINGE, "Spine", Vector3(1, 0, 0), -30, 60, 0.9f},
        {RAGDOLL_JOINT_BALL, "Spine", Vector3(0, 0, 1), 30, 45, 0.5f},
        {RAGDOLL_JOINT_FIXED, "HeadTip", Vector3(0, 0, 0), 0, 0, 0},
    };
    ASSERT_EQ(def->joints.Count(), std::size(joints));
    for (uint i = 0; i < def->joints.Count(); ++i) {
        const RagdollJointDef& got = def->joints[i];
        EXPECT_EQ(got.type, joints[i].type) << i;
        EXPECT_STREQ(got.bone, joints[i].bone) << i;
        EXPECT_EQ(got.vector, joints[i].vector) << i;
        EXPECT_FLOAT_EQ(got.a, joints[i].a) << i;
        EXPECT_FLOAT_EQ(got.b, joints[i].b) << i;
        EXPECT_FLOAT_EQ(got.c, joints[i].c) << i;
    }
}

TEST_F(RagdollDefTest, LaterDefinitionOfANameIsKeptButNotFound)
{
    ASSERT_TRUE(Ragdolls("ragdoll \"Human\"\n{\n bone \"Pelvis\", true\n}\n"
                         "ragdoll \"human\"\n{\n bone \"Spine\", true\n bone \"Head\", true\n}\n"
                         "ragdoll \"Other\"\n{\n}\n"))
        << LogText();
    const Array<RagdollDef*>& all = manager->GetRagdolls();
    ASSERT_EQ(all.Count(), 3u);
    EXPECT_STREQ(all[1]->name.cstr(), "human");
    EXPECT_EQ(all[1]->bones.Count(), 2u);
    // The definitions' names tell them apart ("Human" is not "human").
    const auto nameOf = [](const RagdollDef* def) { return def ? def->name.cstr() : nullptr; };
    EXPECT_STREQ(nameOf(all[0]), "Human");
    EXPECT_STREQ(nameOf(Def("Human")), "Human");
    EXPECT_STREQ(nameOf(Def("HUMAN")), "Human");
    EXPECT_STREQ(nameOf(Def("other")), "Other");
    EXPECT_STREQ(nameOf(all[2]), "Other");
    EXPECT_EQ(Def("nobody"), nullptr);
    EXPECT_EQ(Def(nullptr), nullptr);
}

TEST_F(RagdollDefTest, BoneFlagsAndMasses)
{
    // A bool is an identifier: "true" in any case is true, any other
    // identifier false; anything else fails the load.
    struct Case {
        const char* line;
        bool loads;
        bool dynamic;
        float mass;
    } cases[] = {
        {"bone \"Pelvis\", true, 3", true, true, 3.0f},
        {"bone \"Pelvis\", TRUE", true, true, 0.0f},
        {"bone \"Pelvis\", True, 0x10", true, true, 16.0f},
        {"bone \"Pelvis\", yes, -2.5", true, false, -2.5f},
        {"bone \"Pelvis\", false, 4 ignored tokens", true, false, 4.0f},
        {"bone \"Pelvis\", 1", false, false, 0.0f},
        {"bone \"Pelvis\", \"true\"", false, false, 0.0f},
        {"bone \"Pelvis\", true, heavy", false, false, 0.0f},
        {"bone \"Pelvis\", true 3", false, false, 0.0f},
        {"bone \"Pelvis\"", false, false, 0.0f},
        {"bone Pelvis, true", false, false, 0.0f},
    };
    for (const Case& k : cases) {
        const bool loaded = Ragdolls(std::string("ragdoll \"R\"\n{\n") + k.line + "\n}\n");
        EXPECT_EQ(loaded, k.loads) << k.line << "\n" << LogText();
        const RagdollDef* def = Def("R");
        ASSERT_NE(def, nullptr) << k.line;
        if (!k.loads) {
            EXPECT_EQ(def->bones.Count(), 0u) << k.line;
            continue;
        }
        ASSERT_EQ(def->bones.Count(), 1u) << k.line;
        EXPECT_EQ(def->bones[0].dynamic, k.dynamic) << k.line;
        EXPECT_FLOAT_EQ(def->bones[0].mass, k.mass) << k.line;
    }
}

TEST_F(RagdollDefTest, ParameterErrorsNameTheExpectedType)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"ragdoll \"R\"\n{\nbone \"Pelvis\", 1\n}\n", "Expected string type, got '1'"},
        {"ragdoll \"R\"\n{\nbone \"Pelvis\", true, heavy\n}\n", "Expected number type, got 'heavy'"},
        {"ragdoll R\n", "Expected quoted string type, got 'R'"},
        {"ragdoll \"R\"\n{\nbone \"Pelvis\", true\n{\naddbone \"Tip\", 1, true\n}\n}\n",
         "Expected quoted string type, got '1'"},
        {"ragdoll \"R\"\n{\nbone \"Pelvis\", true\n{\nhingejoint \"1 0 0\", 1, 2\n}\n}\n", "Unexpected end of line"},
        {"ragdoll \"R\"\n{\nbone \"Pelvis\" true\n}\n", "Expected ',' ,got 'true'"},
    };
    for (const Case& k : cases) {
        ClearLog();
        EXPECT_FALSE(Ragdolls(k.text)) << k.text;
        EXPECT_TRUE(Has(4, k.message)) << k.text << "\n" << LogText();
        // The parser's report carries the file and line.
        EXPECT_TRUE(Has(4, "physics/ragdolls.h(")) << LogText();
    }
}

TEST_F(RagdollDefTest, StatementsOutOfPlace)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        // Joints and added bones only inside a bone's block.
        {"ragdoll \"R\"\n{\nhingejoint \"1 0 0\", 1, 2, 3\n}\n", "Out of sequence"},
        {"ragdoll \"R\"\n{\nfixedjoint\n}\n", "Out of sequence"},
        {"ragdoll \"R\"\n{\naddbone \"Tip\", \"0 0 1\", true\n}\n", "Out of sequence"},
        // Nothing but a definition outside one, and no definition inside one.
        {"ragdoll \"R\"\n{\n}\nbone \"Pelvis\", true\n", "Out of sequence"},
        {"{\n", "Out of sequence"},
        {"ragdoll \"R\"\nragdoll \"S\"\n", "Out of sequence"},
        {"ragdoll \"R\"\n{\nunknown 1\n}\n", "Out of sequence"},
        // A closing brace with no block open.
        {"ragdoll \"R\"\n}\n", "Out of sequence"},
        // Inside a bone's block a keyword the file does not know.
        {"ragdoll \"R\"\n{\nbone \"Pelvis\", true\n{\nspring 1\n}\n}\n", "Error in parameters"},
    };
    for (const Case& k : cases) {
        ClearLog();
        EXPECT_FALSE(Ragdolls(k.text)) << k.text;
        EXPECT_TRUE(Has(4, k.message)) << k.text << "\n" << LogText();
    }
}

TEST_F(RagdollDefTest, BlocksNestAsDeepAsASkeletonAndNoDeeper)
{
    auto nested = [](int depth) {
        std::string text = "ragdoll \"Deep\"\n";
        for (int i = 0; i < depth; ++i)
            text += "{\nbone \"Spine\", true\n";
        for (int i = 0; i < depth; ++i)
            text += "}\n";
        return text;
    };
    ASSERT_TRUE(Ragdolls(nested(96))) << LogText();
    const RagdollDef* def = Def("Deep");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->bones.Count(), 96u);
    EXPECT_STREQ(def->bones[95].parent, "Spine");
    ClearLog();
    EXPECT_FALSE(Ragdolls(nested(97)));
    EXPECT_TRUE(Has(4, "Out of sequence")) << LogText();
    EXPECT_EQ(Def("Deep")->bones.Count(), 96u);
}

TEST_F(RagdollDefTest, UnknownBonesAreDroppedAndUnknownReferencesFail)
{
    // A bone the registry does not hold is dropped with a line, and what
    // its block holds stays with it, not with a neighbour.
    ASSERT_TRUE(Ragdolls("ragdoll \"R\"\n{\nbone \"Pelvis\", true\n{\nbone \"Tail\", true, 2\n{\n"
                         "fixedjoint\nbone \"Spine\", true\n}\n}\n}\n"))
        << LogText();
    EXPECT_TRUE(Has(4, "LoadRagdolls: Cannot found bone 'Tail'")) << LogText();
    const RagdollDef* def = Def("R");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->bones.Count(), 2u);
    EXPECT_STREQ(def->bones[1].name, "Spine");
    EXPECT_STREQ(def->bones[1].parent, "Tail");
    ASSERT_EQ(def->joints.Count(), 1u);
    EXPECT_STREQ(def->joints[0].bone, "Tail");

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"ragdoll \"R\"\n{\nbone \"Tail\", true\ngeometry \"Tail\", \"Pelvis\", 4, \"material/flesh\"\n}\n",
         "LoadRagdolls: R can't found bone 'Tail'"},
        // A bone defined only further down.
        {"ragdoll \"R\"\n{\nbone \"Pelvis\", true\ngeometry \"Pelvis\", \"Spine\", 4, \"material/flesh\"\n"
         "bone \"Spine\", true\n}\n",
         "LoadRagdolls: R can't found bone 'Spine'"},
        // A bone of another definition.
        {"ragdoll \"Q\"\n{\nbone \"Head\", true\n}\nragdoll \"R\"\n{\nbone \"Pelvis\", true\n"
         "geometry \"Pelvis\", \"Head\", 4, \"material/flesh\"\n}\n",
         "LoadRagdolls: R can't found bone 'Head'"},
        {"ragdoll \"R\"\n{\nbone \"Pelvis\", true\nbone \"Spine\", true\n"
         "geometry \"Pelvis\", \"Spine\", 4, \"material/stone\"\n}\n",
         "LoadRagdolls: R can't found material 'material/stone'"},
    };
    for (const Case& k : cases) {
        ClearLog();
        EXPECT_FALSE(Ragdolls(k.text)) << k.text;
        EXPECT_TRUE(Has(4, k.message)) << k.text << "\n" << LogText();
    }
}

TEST_F(RagdollDefTest, FailedLoadKeepsWhatWasReadBeforeAndANewLoadReplacesAll)
{
    EXPECT_FALSE(Ragdolls("ragdoll \"A\"\n{\nbone \"Pelvis\", true\n}\n"
                          "ragdoll \"B\"\n{\nbone \"Spine\", true\nbone \"Head\", 7\n}\n"
                          "ragdoll \"C\"\n{\n}\n"));
    ASSERT_EQ(manager->GetRagdolls().Count(), 2u);
    ASSERT_NE(Def("A"), nullptr);
    ASSERT_NE(Def("B"), nullptr);
    EXPECT_EQ(Def("B")->bones.Count(), 1u);
    EXPECT_EQ(Def("C"), nullptr);

    // A text that does not parse (a quote left open) changes nothing.
    EXPECT_FALSE(Ragdolls("ragdoll \"D\n{\n}\n"));
    EXPECT_EQ(manager->GetRagdolls().Count(), 2u);

    ASSERT_TRUE(Ragdolls("ragdoll \"D\"\n{\n}\n"));
    EXPECT_EQ(manager->GetRagdolls().Count(), 1u);
    EXPECT_EQ(Def("A"), nullptr);
    EXPECT_NE(Def("D"), nullptr);
}

TEST_F(RagdollDefTest, FileThroughTheFileSystem)
{
    fsfix::Write(folder.File("data/physics/ragdolls.h"), HUMAN);
    ASSERT_TRUE(manager->LoadRagdolls("physics/ragdolls.h")) << LogText();
    EXPECT_NE(Def("Human"), nullptr);
    EXPECT_FALSE(manager->LoadRagdolls("physics/missing.h"));
    EXPECT_FALSE(manager->LoadRagdolls(nullptr));
    EXPECT_NE(Def("Human"), nullptr);
    // A comment alone holds no definitions.
    fsfix::Write(folder.File("data/physics/ragdolls.h"), "// none yet\n");
    EXPECT_TRUE(manager->LoadRagdolls("physics/ragdolls.h")) << LogText();
    EXPECT_EQ(manager->GetRagdolls().Count(), 0u);
}

TEST_F(RagdollDefTest, WithoutAnAnimationSystemNothingIsRead)
{
    delete animation;
    animation = nullptr;
    EXPECT_FALSE(Ragdolls(HUMAN));
    EXPECT_EQ(manager->GetRagdolls().Count(), 0u);
}

} // namespace
} // namespace qlr_test
