// The world AI's path-mesh graphs as the set-up makes them for the entities
// that show a model: one graph per model and mesh, shared by every entity
// of the model, one instance each placed by the entity's matrix; a mesh
// without connection or area nodes serves only an entity that asks for a
// standalone graph.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/PathMeshGraph.h"
#include "AILib/Pathfinding/PathMeshGraphInstance.h"
#include "ZeveDed/AI/PathMeshSetUp.h"
#include "models/qlr_meshobject.h"
#include "support/log_capture.h"

namespace pathmeshsetup_test {

using qlr::Vector3;

// One square polygon of 100 at the model's origin with the polygon flags.
qlr::XPathMesh Square(unsigned flags)
{
    qlr::XPathMesh mesh;
    mesh.name.Assign("deck", 4);
    mesh.value2 = 2;
    const float corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (int i = 0; i < 4; ++i) {
        mesh.points.Insert(qlr::XPathPoint{corners[i][0], corners[i][1], 0.0f, 0u});
        const ushort edge[4] = {static_cast<ushort>(i), static_cast<ushort>((i + 1) % 4), 0, 0xFFFF};
        for (ushort word : edge)
            mesh.quads.Insert(word);
        mesh.values.Insert(static_cast<ushort>(i));
    }
    mesh.links.Insert(qlr::XPathLink{0, 4, flags});
    mesh.box = qlr::AAB(-1.0f, -1.0f, -1.0f, 101.0f, 101.0f, 1.0f);
    return mesh;
}

qlr::Matrix43 At(const Vector3& position)
{
    qlr::Matrix43 m;
    m.SetIdentity();
    m[3] = position;
    return m;
}

bool Logged(const LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(PathMeshSetUp, TwoEntitiesOfOneModelShareOneGraphEachWithItsOwnPlacedInstance)
{
    PathMeshSetUp setUp;
    const qlr::XPathMesh deck = Square(PathMeshGraph::kConnectionPolygon);
    const qlr::Matrix43 west = At(Vector3(1000.0f, 0.0f, 0.0f)), east = At(Vector3(5000.0f, 0.0f, 0.0f));
    std::unique_ptr<PathMeshGraphInstance> first = setUp.BuildMeshGraph("Pier", 0, deck, false, west, nullptr);
    std::unique_ptr<PathMeshGraphInstance> second = setUp.BuildMeshGraph("Pier", 0, deck, false, east, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(setUp.GetSharedCount(), 1) << "the second entity's mesh is the cached graph";
    EXPECT_FALSE(first->IsStandalone());
    EXPECT_FALSE(second->IsStandalone());
    // Each instance stands where its entity does.
    EXPECT_LT(first->GetBounds().min.x, 1000.0f);
    EXPECT_GT(first->GetBounds().max.x, 1100.0f);
    EXPECT_LT(first->GetBounds().max.x, 5000.0f);
    EXPECT_GT(second->GetBounds().min.x, 4000.0f);
    EXPECT_LT(second->GetBounds().min.x, 5000.0f);
    EXPECT_EQ(first->GetShared().GetConnectionNodes().size(), second->GetShared().GetConnectionNodes().size());

    // Another mesh of the model, and the same mesh index of another model,
    // are graphs of their own.
    EXPECT_NE(setUp.BuildMeshGraph("Pier", 1, deck, false, west, nullptr), nullptr);
    EXPECT_NE(setUp.BuildMeshGraph("Jetty", 0, deck, false, west, nullptr), nullptr);
    EXPECT_EQ(setUp.GetSharedCount(), 3);
    setUp.Drop();
    EXPECT_EQ(setUp.GetSharedCount(), 0);
}

TEST(PathMeshSetUp, AMeshWithoutConnectionNodesServesOnlyAStandaloneRequest)
{
    PathMeshSetUp setUp;
    const qlr::XPathMesh plain = Square(0u);
    const qlr::Matrix43 here = At(Vector3(0.0f, 0.0f, 0.0f));
    {
        LogCapture log;
        EXPECT_EQ(setUp.BuildMeshGraph("Rock", 0, plain, false, here, nullptr), nullptr);
        EXPECT_TRUE(Logged(log, "3 WARNING: Navigation mesh Rock(deck) contains no connection nodes!"));
        EXPECT_EQ(setUp.GetSharedCount(), 0) << "a refused graph is not kept";
    }
    // An entity that asks for a standalone graph gets it, and keeps it
    // cached for the entities after it.
    std::unique_ptr<PathMeshGraphInstance> alone = setUp.BuildMeshGraph("Rock", 0, plain, true, here, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->IsStandalone());
    std::unique_ptr<PathMeshGraphInstance> joined = setUp.BuildMeshGraph("Rock", 0, plain, false, here, nullptr);
    ASSERT_NE(joined, nullptr);
    EXPECT_FALSE(joined->IsStandalone());
    EXPECT_EQ(setUp.GetSharedCount(), 1);
}

TEST(PathMeshSetUp, AMeshThatDoesNotBuildIsWarnedOfOnceAndGivesNoInstance)
{
    PathMeshSetUp setUp;
    qlr::XPathMesh broken = Square(PathMeshGraph::kConnectionPolygon);
    broken.values[2] = 9; // an edge past the edge table
    const qlr::Matrix43 here = At(Vector3(0.0f, 0.0f, 0.0f));
    LogCapture log;
    EXPECT_EQ(setUp.BuildMeshGraph("Wreck", 0, broken, true, here, nullptr), nullptr);
    EXPECT_EQ(setUp.BuildMeshGraph("Wreck", 0, broken, true, here, nullptr), nullptr);
    int warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.rfind("3 WARNING: Failed to build navigation graph from mesh Wreck(deck)!", 0) == 0 ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

} // namespace pathmeshsetup_test
