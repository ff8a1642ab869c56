// The occlusion-query natives through scripts: queries made in the current
// world and reached through the "OcclusionQuery" methods, queries a script
// keeps after destroying or deleting them, objects of the class the script
// made itself, and a script class the queries cannot live in.
#include <algorithm>
#include <string>
#include <vector>

#include "scriptapi_fixture.h"
#include "world/qlr_occlusionquery.h"
#include "support/identity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "class OcclusionQuery\n{\n"
    " proto native int GetResult(int view);\n"
    " proto native void Destroy();\n"
    " proto native void SetPosition(vector position);\n"
    "}\n"
    "proto native OcclusionQuery CreateOcclusionQuery(vector position, float size);\n"
    "OcclusionQuery q; OcclusionQuery q2; OcclusionQuery own; int r; int r2; int r3;\n";

class OcclusionNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        world.SetCurrent();
    }
    void TearDown() override
    {
        world.Cleanup();
        ScriptAPITest::TearDown();
    }
    bool RunMain(const std::string& body)
    {
        errors.reports.clear();
        return Load(std::string(kDecls) + "void main()\n{\n" + body + "\n}\n") && Run();
    }
    OcclusionQuery* QueryOf(const char* name)
    {
        return static_cast<OcclusionQuery*>(static_cast<Instance*>(Global(name)->value.p));
    }

    PlainWorld world;
};

TEST_F(OcclusionNativesTest, AQueryIsMadeInTheCurrentWorldAndAnswersThroughItsMethods)
{
    ASSERT_TRUE(RunMain("q = CreateOcclusionQuery(\"1 2 3\", 4);\n"
                        "r = q.GetResult(0); r2 = q.GetResult(0); r3 = q.GetResult(32);\n"
                        "q.SetPosition(\"5 6 7\");"))
        << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    OcclusionQuery* query = QueryOf("q");
    ASSERT_NE(query, nullptr);
    ASSERT_NE(identity::SerialOf(query), 0u);
    EXPECT_EQ(identity::SerialOf(OcclusionQuery::FromInstance(query)), identity::SerialOf(query));
    EXPECT_EQ(identity::SerialOf(query->GetWorld()), identity::SerialOf(&world));
    EXPECT_EQ(identity::SerialOf(query->GetClass()), identity::SerialOf(context->FindClass("OcclusionQuery")));
    EXPECT_EQ(world.GetNumOcclusionQueries(), 1u);
    EXPECT_EQ(query->GetPosition(), Vector3(5, 6, 7));
    EXPECT_EQ(query->GetSize(), 4.0f);
    // Asked once, then waiting for the render; view 32 is nobody's.
    EXPECT_EQ(IntOf("r"), -1);
    EXPECT_EQ(IntOf("r2"), -1);
    EXPECT_EQ(IntOf("r3"), -1);
    EXPECT_TRUE(query->NeedUpdate(0));
}

TEST_F(OcclusionNativesTest, QueriesAScriptKeepsAfterDestroyingThemDoNothing)
{
    ASSERT_TRUE(RunMain("q = CreateOcclusionQuery(\"0 0 0\", 1); q2 = CreateOcclusionQuery(\"0 0 0\", 1);\n"
                        "q.GetResult(1);\n"
                        "q.Destroy();\n"
                        "r = q.GetResult(1); q.SetPosition(\"9 9 9\"); q.Destroy();\n"
                        "OcclusionQuery alias = q2; delete q2; r2 = alias.GetResult(0); alias.Destroy();"))
        << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("r"), -1);
    EXPECT_EQ(IntOf("r2"), -1);
    EXPECT_EQ(Global("q2")->value.p, nullptr); // "delete" clears the variable
    EXPECT_EQ(world.GetNumOcclusionQueries(), 0u);
    OcclusionQuery* kept = QueryOf("q");
    EXPECT_EQ(OcclusionQuery::FromInstance(kept), nullptr);
}

// A query a script destroyed but still holds does not lend its memory to
// the next query made: what the script does through its old handle leaves
// the new query alone.
TEST_F(OcclusionNativesTest, TheNextQueryIsNotMadeWhereAQueryAScriptHoldsWent)
{
    ASSERT_TRUE(RunMain("q = CreateOcclusionQuery(\"1 1 1\", 1); q.Destroy();\n"
                        "q2 = CreateOcclusionQuery(\"2 2 2\", 1);\n"
                        "q.SetPosition(\"9 9 9\"); r = q.GetResult(0); q.Destroy();"))
        << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("r"), -1);
    OcclusionQuery* next = OcclusionQuery::FromInstance(QueryOf("q2"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetPosition(), Vector3(2, 2, 2));
    EXPECT_FALSE(next->NeedUpdate(0));
    EXPECT_EQ(world.GetNumOcclusionQueries(), 1u);
}

TEST_F(OcclusionNativesTest, ObjectsTheScriptMadeItselfAreNoQueries)
{
    ASSERT_TRUE(RunMain("own = new OcclusionQuery; r = own.GetResult(0); own.SetPosition(\"1 1 1\");\n"
                        "own.Destroy(); delete own;"))
        << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("r"), -1);
    EXPECT_EQ(world.GetNumOcclusionQueries(), 0u);
}

TEST_F(OcclusionNativesTest, NoQueryWithoutAWorldOrWithAClassThatHasMembers)
{
    BaseWorld::m_pCurrent = nullptr;
    ASSERT_TRUE(RunMain("q = CreateOcclusionQuery(\"0 0 0\", 1); if (!q) r = 1;")) << LogText();
    EXPECT_EQ(IntOf("r"), 1);

    // Script members would lie inside the query's own fields.
    world.SetCurrent();
    Recreate();
    ASSERT_TRUE(Load("class OcclusionQuery\n{\n int extra;\n proto native int GetResult(int view);\n}\n"
                     "proto native OcclusionQuery CreateOcclusionQuery(vector position, float size);\n"
                     "OcclusionQuery q; int r;\n"
                     "void main()\n{\n q = CreateOcclusionQuery(\"0 0 0\", 1); if (!q) r = 1;\n}\n"));
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("r"), 1);
    EXPECT_EQ(world.GetNumOcclusionQueries(), 0u);
    EXPECT_NE(LogText().find("OcclusionQuery: the script class declares members"), std::string::npos) << LogText();
}

// A refused class is told of once, however many queries it refuses; the
// scripts loaded again make a new class (the allocator may give it the
// memory of the last one), which is told of once in its turn.
TEST_F(OcclusionNativesTest, EachRefusedClassIsToldOfOnce)
{
    const char* const kWarning = "OcclusionQuery: the script class declares members; queries are made without it";
    for (int load = 1; load <= 3; ++load) {
        SCOPED_TRACE(load);
        Recreate();
        ASSERT_TRUE(Load("class OcclusionQuery\n{\n int extra;\n proto native int GetResult(int view);\n}\n"
                         "proto native OcclusionQuery CreateOcclusionQuery(vector position, float size);\n"
                         "OcclusionQuery q; OcclusionQuery q2;\n"
                         "void main()\n{\n q = CreateOcclusionQuery(\"0 0 0\", 1);"
                         " q2 = CreateOcclusionQuery(\"0 0 0\", 1);\n}\n"));
        ASSERT_TRUE(Run());
        EXPECT_EQ(Global("q")->value.p, nullptr);
        const std::vector<std::string> warnings = Logged(3);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), kWarning), load) << LogText();
    }
    EXPECT_EQ(world.GetNumOcclusionQueries(), 0u);
}

} // namespace
