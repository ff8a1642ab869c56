// Path-mesh navigation graphs from outside bytes: the input is read as an
// XOB6 model file, and every path mesh the model carries is built into a
// graph. A mesh the build refuses leaves the graph empty and says so with
// one warning; a built one has every node and edge inside its tables and
// answers the queries (node lookup with its probe spiral, neighbours, walks
// between the nodes, an instance with an obstacle stamped and removed)
// without fault.
//
// The build is quadratic in the nodes, and the sample grids of large
// polygons give many: meshes of more than 16 polygons, and sampled meshes
// (types 0 to 2) with vertices beyond 256 of the origin, are read but not
// built, so that an input stays fast.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/pathmesh).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/PathMeshGraph.h"
#include "AILib/Pathfinding/PathMeshGraphInstance.h"
#include "AILib/Pathfinding/StampShape.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "fuzz_seeds.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"

using namespace qlr;

namespace {

constexpr float kSampledReach = 256.0f;
constexpr unsigned kMostPolygons = 16;

int g_refusals = 0;
void CountRefusals(int level, const char* text, void*)
{
    if (level == 3 && text && std::strstr(text, "WARNING: Failed to build navigation graph from mesh"))
        ++g_refusals;
}

// A box in the plane that blocks the segments meeting it.
struct Box : StampShape {
    AAB box;
    explicit Box(const AAB& b) : box(b) {}
    void GetBounds(AAB& out) const override { out = box; }
    bool IsPointClear(const Vector3& p, const NavUnit*) const override
    {
        return p.x < box.min.x || p.x > box.max.x || p.y < box.min.y || p.y > box.max.y;
    }
};

// The three polygons of a deck and its door: two area polygons side by
// side, a connection polygon on top of the first.
xob6::PathMesh Deck(xob6::Model& model, uint32_t type)
{
    xob6::PathMesh p(model.Name("deck"));
    p.value2 = type;
    const float v[9][2] = {{0, 0}, {200, 0}, {200, 100}, {40, 100}, {0, 100}, {250, 0}, {250, 100}, {40, 160}, {0, 160}};
    for (int i = 0; i < 9; ++i)
        p.points.push_back(xob6::PathPoint{{v[i][0], v[i][1], 0.0f}, i < 2 ? 4u : 0u});
    p.quads = {{0, 1, 0, 0xFFFF}, {1, 2, 0, 1},      {2, 3, 0, 0xFFFF}, {3, 4, 0, 2},
               {4, 0, 0, 0xFFFF}, {1, 5, 1, 0xFFFF}, {5, 6, 1, 0xFFFF}, {6, 2, 1, 0xFFFF},
               {3, 7, 2, 0xFFFF}, {7, 8, 2, 0xFFFF}, {8, 4, 2, 0xFFFF}};
    p.values = {0, 1, 2, 3, 4, 5, 6, 7, 1, 3, 8, 9, 10};
    p.links = {{0, 5, 4}, {5, 4, 4}, {9, 4, 1}};
    return p;
}

// A model of one level, a quad of "wood".
xob6::Model Plain()
{
    xob6::Model m;
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(m, "wood"));
    m.lods.push_back(lod);
    return m;
}

std::vector<std::vector<uint8_t>> Seeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (uint32_t type : {0u, 2u, 5u}) {
        xob6::Model m = Plain();
        m.paths.push_back(Deck(m, type));
        seeds.push_back(xob6::Write(m));
    }
    // Two meshes, the second with an edge past its table (refused).
    xob6::Model two = Plain();
    two.paths.push_back(Deck(two, 2));
    two.paths.push_back(Deck(two, 1));
    two.paths[1].values[4] = 40;
    seeds.push_back(xob6::Write(two));
    return seeds;
}

void Setup()
{
    static const bool done = [] {
        g_pStatic = CreateStaticBuffer(1 << 18, 0);
        SetLogSeamSink(CountRefusals, nullptr);
        auto* animation = new AnimationSystem();
        animation->SetCurrent();
        auto* materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        fuzz_seeds::WriteSeeds(Seeds(), ".xob");
        return true;
    }();
    (void)done;
}

bool Buildable(const XPathMesh& mesh)
{
    if (mesh.links.Count() > kMostPolygons)
        return false;
    const auto type = static_cast<int32_t>(mesh.value2);
    if (type < 0 || type > 2)
        return true;
    for (const XPathPoint& v : mesh.points)
        if (!(std::fabs(v.x) <= kSampledReach && std::fabs(v.y) <= kSampledReach && std::fabs(v.z) <= kSampledReach))
            return false;
    return true;
}

void WorkOver(const std::shared_ptr<PathMeshGraph>& graph)
{
    const int count = graph->GetNodeCount();
    if (count != static_cast<int>(graph->GetNodes().size()) || count > PathMeshGraph::kMaxIndex)
        __builtin_trap();
    for (const auto& edge : graph->GetEdges())
        if (edge.first < 0 || edge.second < 0 || edge.first >= count || edge.second >= count)
            __builtin_trap();
    for (const PathMeshNode& node : graph->GetNodes())
        for (std::int16_t e : node.edges)
            if (e < 0 || static_cast<std::size_t>(e) >= graph->GetEdges().size())
                __builtin_trap();
    for (int i : graph->GetConnectionNodes())
        if (i < 0 || i >= count)
            __builtin_trap();
    for (int i : graph->GetAreaNodes())
        if (i < 0 || i >= count)
            __builtin_trap();

    const MoveRequest request;
    NeighbourLink links[NeighbourLink::kBufferSize];
    const AAB& box = graph->GetMesh()->box;
    graph->FindNode(box.GetCenter(), 200.0f, -1.0f, nullptr, false, false, request);
    for (int i = 0; i < count && i < 64; ++i) {
        const int n = graph->GetNeighbours(i, links, nullptr, request);
        if (n < 0 || n > NeighbourLink::kBufferSize)
            __builtin_trap();
        Vector3 a, b;
        graph->GetNodePosition(a, i);
        graph->GetNodePosition(b, (i * 7 + 3) % count);
        graph->CanWalkStraight(a, b);
    }

    Matrix43 matrix;
    matrix.SetIdentity();
    matrix.m[3] = Vector3(100.0f, -50.0f, 10.0f);
    std::unique_ptr<PathMeshGraphInstance> instance = PathMeshGraphInstance::CreateInstance(graph, &matrix);
    if (!instance)
        __builtin_trap();
    const Box shape(AAB(box.min + matrix.m[3], box.GetCenter() + matrix.m[3]));
    instance->StampObstacle(shape, 0);
    for (int i = 0; i < count && i < 16; ++i)
        instance->GetNeighbours(i, links, nullptr, request);
    instance->RemoveObstacle(shape, 0);
    for (std::size_t e = 0; e < graph->GetEdges().size(); ++e)
        if (instance->GetBlockCount(static_cast<int>(e)) != 0)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup();
    if (size > (1u << 16))
        return 0;
    MeshObject model;
    model.SetName("fuzz.xob");
    CBufferInputStream stream(data, static_cast<int>(size));
    if (!model.Load(&stream))
        return 0;
    for (uint i = 0; i < model.GetNumPathMeshes(); ++i) {
        const XPathMesh* mesh = model.GetPathMesh(i);
        if (!mesh || !Buildable(*mesh))
            continue;
        auto graph = std::make_shared<PathMeshGraph>();
        g_refusals = 0;
        if (PathMeshGraph::BuildFromPathMesh(*mesh, *graph, "fuzz")) {
            if (g_refusals != 0)
                __builtin_trap();
            WorkOver(graph);
        } else if (g_refusals != 1 || graph->GetNodeCount() != 0 || graph->GetMesh()) {
            __builtin_trap();
        }
    }
    return 0;
}
