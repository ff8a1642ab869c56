// Animation graphs: nodes per anim-ID, edges between them, and the XML file
// of the graph's name.
#include <gtest/gtest.h>

#include <string>

#include "files/qlr_filesystem.h"
#include "models/models_fixture.h"
#include "models/qlr_animgraph.h"
#include "models/qlr_animsetdef.h"
#include "support/fs_fixture.h"

namespace qlr_test {
namespace {

// Anim-IDs sort by name: idle 0, run 1, walk 2.
const char* kDefs = "<defs><setdef name='Base'><anm id='walk'/><anm id='idle'/><anm id='run'/></setdef>"
                    "<setdef name='Other'><anm id='x'/></setdef></defs>";

// An edge told by the nodes it joins and the rate it was given; "none" for
// no edge.
std::string EdgeOf(const AnimGraph& graph, const AnimGraphEdge* edge)
{
    if (!edge)
        return "none";
    return std::string(graph.GetNodeName(edge->GetSrc())) + ">" + graph.GetNodeName(edge->GetDst()) + "@" +
           std::to_string(edge->GetParms().fps);
}

class AnimGraphTest : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        Write("anm/animsetdef.xml", kDefs);
        ASSERT_TRUE(system->LoadAnimsetDefinitions("anm/animsetdef.xml"));
        base = system->GetAnimsetDef("base");
        ASSERT_TRUE(base);
        baseRefs = base->RefCount();
    }
    void TearDown() override
    {
        if (base) {
            EXPECT_EQ(base->RefCount(), baseRefs); // every graph gave its reference back
            base->Release();
        }
        AnimTest::TearDown();
    }
    std::string Saved(const char* name) { return fsfix::Slurp(GetFileSystem()->Open(name, FILEMODE_READ)); }

    AnimsetDef* base = nullptr;
    int baseRefs = 0;
};

TEST_F(AnimGraphTest, NodesAndEdgesLinkByAnimIdIndex)
{
    AnimGraph graph(base);
    EXPECT_EQ(base->RefCount(), baseRefs + 1);
    ASSERT_EQ(graph.GetNodes().Count(), 3u);
    EXPECT_EQ(graph.GetZoomLevel(), 5u);
    AnimGraphNode* idle = graph.FindNode("IDLE"); // names ignore case
    AnimGraphNode* run = graph.FindNode("run");
    AnimGraphNode* walk = graph.FindNode("walk");
    ASSERT_TRUE(idle && run && walk);
    EXPECT_STREQ(graph.GetNodeName(graph.GetNode(0)), "idle");
    EXPECT_STREQ(graph.GetNodeName(walk), "walk");
    EXPECT_EQ(graph.FindNode("swim"), nullptr);

    AnimGraphEdge* ab = graph.CreateEdge(idle, run);
    EXPECT_EQ(ab->GetParms().fps, -1.0f);
    EXPECT_EQ(ab->GetParms().blendIn, -1.0f);
    ab->SetFPS(12.0f); // tells the edges of one pair apart below
    ASSERT_TRUE(graph.AddEdge(ab));
    AnimGraphEdge* again = graph.CreateEdge(idle, run);
    EXPECT_FALSE(graph.AddEdge(again)); // one edge per ordered pair
    graph.DestroyEdge(again);
    AnimGraphEdge* ba = graph.CreateEdge(run, idle);
    ba->SetFPS(30.0f);
    ASSERT_TRUE(graph.AddEdge(ba));
    EXPECT_EQ(graph.GetEdges().Count(), 2u);
    const std::string abText = EdgeOf(graph, ab);
    const std::string baText = EdgeOf(graph, ba);
    EXPECT_EQ(abText, "idle>run@" + std::to_string(12.0f));
    EXPECT_EQ(baText, "run>idle@" + std::to_string(30.0f));
    EXPECT_EQ(EdgeOf(graph, graph.GetEdge(0u, 1u)), abText);
    EXPECT_EQ(EdgeOf(graph, graph.GetEdge(run, idle)), baText);
    EXPECT_EQ(graph.GetEdge(0u, 7u), nullptr);
    EXPECT_EQ(EdgeOf(graph, idle->GetEdgeTo(run)), abText);
    EXPECT_EQ(EdgeOf(graph, run->GetEdgeFrom(idle)), abText);
    EXPECT_EQ(walk->GetEdgeFrom(idle), nullptr);

    // An edge between unlinked nodes is not there to remove.
    AnimGraphEdge* loose = graph.CreateEdge(walk, idle);
    EXPECT_FALSE(graph.RemoveEdge(loose));
    EXPECT_EQ(graph.GetEdges().Count(), 2u);
    graph.DestroyEdge(loose);

    // Removal moves the last entry into the gap.
    ASSERT_TRUE(graph.RemoveEdge(ab));
    EXPECT_EQ(EdgeOf(graph, graph.GetEdges()[0]), baText);
    EXPECT_EQ(idle->GetEdgeTo(run), nullptr);
    graph.DestroyEdge(ab);
    ASSERT_TRUE(graph.RemoveNode(idle));
    EXPECT_STREQ(graph.GetNodeName(graph.GetNodes()[0]), "walk");
    EXPECT_EQ(graph.FindNode("idle"), nullptr);
    EXPECT_FALSE(graph.RemoveNode(idle));
    EXPECT_FALSE(graph.AddNode(graph.CreateNode(1))); // "run" is registered: listed, not mapped
    EXPECT_EQ(graph.GetNodes().Count(), 3u);
    EXPECT_TRUE(graph.AddNode(idle));

    graph.Clear();
    EXPECT_EQ(graph.GetNodes().Count(), 0u);
    EXPECT_EQ(graph.GetEdges().Count(), 0u);
    EXPECT_EQ(graph.FindNode("run"), nullptr);
}

TEST_F(AnimGraphTest, SaveWritesTheDocumentAndLoadReadsItBack)
{
    {
        AnimGraph graph(base);
        graph.SetName("anm/crew.agr");
        graph.FindNode("walk")->SetGraphPos(12.9f, -3.7f);
        graph.FindNode("idle")->SetGraphPos(3e10f, std::nanf(""));
        AnimGraphEdge* e = graph.CreateEdge(graph.FindNode("walk"), graph.FindNode("idle"));
        e->SetFPS(24.0f);
        e->SetBlendIn(0.1234567f);
        e->SetBlendOut(0.5f);
        ASSERT_TRUE(graph.AddEdge(e));
        ASSERT_TRUE(graph.AddEdge(graph.CreateEdge(graph.FindNode("idle"), graph.FindNode("run"))));
        // Node order of the list is kept in the file.
        AnimGraphNode* idle = graph.FindNode("idle");
        ASSERT_TRUE(graph.RemoveNode(idle));
        ASSERT_TRUE(graph.AddNode(idle));
        graph.SetViewPos(1.5f, -2.25f);
        graph.SetZoomLevel(7);
        ASSERT_TRUE(graph.Save());
    }
    const std::string expected = "<animgraph version=\"1.0\" def=\"Base\">\n"
                                 "    <nodes>\n"
                                 "        <node name=\"walk\">\n"
                                 "            <editor GraphX=\"12\" GraphY=\"-3\" />\n"
                                 "        </node>\n"
                                 "        <node name=\"run\">\n"
                                 "            <editor GraphX=\"0\" GraphY=\"0\" />\n"
                                 "        </node>\n"
                                 "        <node name=\"idle\">\n"
                                 "            <editor GraphX=\"2147483647\" GraphY=\"0\" />\n"
                                 "        </node>\n"
                                 "    </nodes>\n"
                                 "    <edges>\n"
                                 "        <edge src=\"walk\" dst=\"idle\" fps=\"24.000000\" BlendIn=\"0.123457\" "
                                 "BlendOut=\"0.500000\" />\n"
                                 "        <edge src=\"idle\" dst=\"run\" fps=\"-1.000000\" BlendIn=\"-1.000000\" "
                                 "BlendOut=\"-1.000000\" />\n"
                                 "    </edges>\n"
                                 "    <editor ViewPosX=\"1.500000\" ViewPosY=\"-2.250000\" ZoomLevel=\"7\" />\n"
                                 "</animgraph>\n";
    EXPECT_EQ(Saved("anm/crew.agr"), expected);

    AnimGraph graph;
    graph.SetName("anm/crew.agr");
    ASSERT_TRUE(graph.Load());
    ASSERT_NE(graph.GetAnimsetDef(), nullptr);
    EXPECT_EQ(graph.GetAnimsetDef()->GetName(), CStr("Base"));
    EXPECT_EQ(base->RefCount(), baseRefs + 1); // the graph holds the loaded definition
    ASSERT_EQ(graph.GetNodes().Count(), 3u);
    EXPECT_STREQ(graph.GetNodeName(graph.GetNode(0)), "idle"); // anim-ID order again
    EXPECT_EQ(graph.FindNode("walk")->GetGraphPosX(), 12.0f);
    EXPECT_EQ(graph.FindNode("walk")->GetGraphPosY(), -3.0f);
    ASSERT_EQ(graph.GetEdges().Count(), 2u);
    const AnimGraphEdge* e = graph.GetEdge(graph.FindNode("walk"), graph.FindNode("idle"));
    ASSERT_TRUE(e);
    EXPECT_FLOAT_EQ(e->GetParms().blendIn, 0.123457f);
    EXPECT_EQ(e->GetParms().fps, 24.0f);
    EXPECT_EQ(graph.GetEdge(graph.FindNode("idle"), graph.FindNode("run"))->GetParms().fps, -1.0f);
    EXPECT_EQ(graph.GetViewPosY(), -2.25f);
    EXPECT_EQ(graph.GetZoomLevel(), 7u);
    EXPECT_EQ(base->RefCount(), baseRefs + 1);
    ASSERT_TRUE(graph.Load()); // a reload lets the first reference go
    EXPECT_EQ(base->RefCount(), baseRefs + 1);
}

TEST_F(AnimGraphTest, LoadDefaultsAndRefusals)
{
    const struct {
        const char* text;
        bool ok;
        bool hasDef;
        unsigned nodes, edges;
    } cases[] = {
        {"<animgraph def='base'/>", true, true, 3, 0},
        {"<animgraph def='base'><edges><edge src='run' dst='walk'/><edge src='run' dst='walk'/></edges>"
         "<junk/><editor/></animgraph>",
         true, true, 3, 1},
        {"<animgraph def='missing'/>", false, false, 0, 0},
        {"<animgraph/>", false, false, 0, 0},
        {"<animgraph def='base'><nodes><node name='swim'/></nodes></animgraph>", false, true, 3, 0},
        {"<animgraph def='base'><nodes><node/></nodes></animgraph>", false, true, 3, 0},
        {"<animgraph def='base'><edges><edge src='run' dst=''/></edges></animgraph>", false, true, 3, 0},
        {"<animgraph def='base'", false, true, 0, 0},
    };
    for (const auto& c : cases) {
        Write("anm/g.agr", c.text);
        AnimGraph graph(base);
        graph.SetName("anm/g.agr");
        EXPECT_EQ(graph.Load(), c.ok) << c.text;
        EXPECT_EQ(graph.GetAnimsetDef() != nullptr, c.hasDef) << c.text;
        EXPECT_EQ(graph.GetNodes().Count(), c.nodes) << c.text;
        EXPECT_EQ(graph.GetEdges().Count(), c.edges) << c.text;
        if (c.ok && c.edges) {
            const AnimGraphEdge* e = graph.GetEdges()[0];
            EXPECT_EQ(e->GetParms().fps, 30.0f);
            EXPECT_EQ(e->GetParms().blendOut, 0.0f);
            EXPECT_EQ(graph.GetZoomLevel(), 0u);
        }
    }
    AnimGraph unnamed;
    EXPECT_FALSE(unnamed.Load());
}

} // namespace
} // namespace qlr_test
