// Path-mesh navigation graphs against Detour's navigation mesh queries.
//
// The mesh: a winding deck of square polygons, 100 units a side, laid out
// as rows of 10 squares joined at alternate ends by one square, so that a
// straight walk leaves the deck where it cuts a corner. The same polygons
// become a path mesh (area polygons of type 5: a node at every polygon's
// centre) and a Detour navigation mesh of one tile (the polygons as they
// are, their neighbours across the shared edges, a bounding-volume tree).
//
// Node lookup: 4000 points on the deck. Ours is PathMeshGraph::FindNode
// (the nearest node a straight walk reaches), the peer
// dtNavMeshQuery::findNearestPoly in a box of 1 x 64 x 1 around the point.
// Walks: 4000 segments from a point on the deck to another within 300
// units that is on the deck too. Ours is CanWalkInMesh with the polygons
// at both ends found before, the peer raycast from the start's polygon;
// both count the walks that stay on the deck, and a smoke run fails when
// the counts differ by more than one in fifty.
//
// Graph build: the time BuildFromPathMesh takes on a deck of some 500 nodes
// (every vertex a corner node) is printed before the passes, with the
// graph's node and edge counts.
//
// Prints our time per query / the peer's (aim <= 1.0). Pin it to cores of
// its own (taskset -c N) on a shared machine.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/PathMeshGraph.h"
#include "models/qlr_meshobject.h"

namespace {

using qlr::Vector3;

constexpr float kSide = 100.0f;
constexpr int kRowLength = 10;
constexpr int kQueries = 4000;
constexpr float kReach = 300.0f;

// The squares of the deck by their lower left grid corner.
std::vector<std::pair<int, int>> DeckSquares(int rows)
{
    std::vector<std::pair<int, int>> squares;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kRowLength; ++c)
            squares.emplace_back(c, 2 * r);
        if (r + 1 < rows)
            squares.emplace_back(r % 2 ? 0 : kRowLength - 1, 2 * r + 1);
    }
    return squares;
}

// The path mesh of the squares: shared grid points are one vertex, a side
// two squares share one edge (its first polygon the one that made it).
qlr::XPathMesh MakeMesh(const std::vector<std::pair<int, int>>& squares, int type, unsigned vertexFlags)
{
    qlr::XPathMesh mesh;
    mesh.value2 = static_cast<unsigned>(type);
    std::map<std::pair<int, int>, ushort> vertices;
    std::map<std::pair<ushort, ushort>, ushort> edges;
    auto vertex = [&](int x, int y) {
        auto [it, made] = vertices.try_emplace({x, y}, static_cast<ushort>(mesh.points.Count()));
        if (made)
            mesh.points.Insert(qlr::XPathPoint{x * kSide, y * kSide, 0.0f, vertexFlags});
        return it->second;
    };
    for (std::size_t p = 0; p < squares.size(); ++p) {
        const auto [x, y] = squares[p];
        const ushort loop[4] = {vertex(x, y), vertex(x + 1, y), vertex(x + 1, y + 1), vertex(x, y + 1)};
        const ushort first = static_cast<ushort>(mesh.values.Count());
        for (int j = 0; j < 4; ++j) {
            const ushort a = loop[j], b = loop[(j + 1) % 4];
            const auto other = edges.find({b, a});
            if (other != edges.end()) {
                mesh.quads[other->second * 4u + 3] = static_cast<ushort>(p);
                mesh.values.Insert(other->second);
                continue;
            }
            const ushort e = static_cast<ushort>(mesh.quads.Count() / 4);
            for (ushort word : {a, b, static_cast<ushort>(p), static_cast<ushort>(0xFFFF)})
                mesh.quads.Insert(word);
            edges.emplace(std::make_pair(a, b), e);
            mesh.values.Insert(e);
        }
        mesh.links.Insert(qlr::XPathLink{first, 4, PathMeshGraph::kAreaPolygon});
    }
    Vector3 mn(1e9f, 1e9f, 0.0f), mx(-1e9f, -1e9f, 0.0f);
    for (const qlr::XPathPoint& v : mesh.points) {
        mn = Vector3(std::min(mn.x, v.x), std::min(mn.y, v.y), 0.0f);
        mx = Vector3(std::max(mx.x, v.x), std::max(mx.y, v.y), 0.0f);
    }
    mesh.box = qlr::AAB(mn - Vector3(1, 1, 1), mx + Vector3(1, 1, 1));
    return mesh;
}

// Detour's tile of the same polygons: its y is our z, its z our y; the
// vertices in cells of one unit from the box's corner.
struct DetourDeck {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;

    explicit DetourDeck(const qlr::XPathMesh& source)
    {
        const float x0 = source.box.min.x, y0 = source.box.min.y;
        std::vector<unsigned short> verts;
        for (const qlr::XPathPoint& v : source.points) {
            verts.push_back(static_cast<unsigned short>(v.x - x0));
            verts.push_back(0);
            verts.push_back(static_cast<unsigned short>(v.y - y0));
        }
        constexpr int nvp = 4;
        std::vector<unsigned short> polys;
        const unsigned count = source.links.Count();
        for (unsigned p = 0; p < count; ++p) {
            const qlr::XPathLink& run = source.links[p];
            unsigned short loop[nvp], across[nvp];
            for (int j = 0; j < nvp; ++j) {
                const ushort* e = &source.quads[source.values[run.a + j] * 4u];
                const bool firstSide = e[2] == p;
                loop[j] = firstSide ? e[0] : e[1];
                const ushort other = firstSide ? e[3] : e[2];
                across[j] = other == 0xFFFF ? 0xFFFF : other;
            }
            // Detour's polygons run the other way round; its edge j runs
            // from vertex j to j + 1.
            const unsigned short turned[nvp] = {loop[3], loop[2], loop[1], loop[0]};
            const unsigned short beyond[nvp] = {across[2], across[1], across[0], across[3]};
            polys.insert(polys.end(), turned, turned + nvp);
            polys.insert(polys.end(), beyond, beyond + nvp);
        }
        std::vector<unsigned short> flags(count, 1);
        std::vector<unsigned char> areas(count, 0);
        dtNavMeshCreateParams params = {};
        params.verts = verts.data();
        params.vertCount = static_cast<int>(source.points.Count());
        params.polys = polys.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = static_cast<int>(count);
        params.nvp = nvp;
        params.bmin[0] = x0;
        params.bmin[1] = -1.0f;
        params.bmin[2] = y0;
        params.bmax[0] = source.box.max.x;
        params.bmax[1] = 1.0f;
        params.bmax[2] = source.box.max.y;
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.5f;
        params.walkableClimb = 1.0f;
        params.cs = 1.0f;
        params.ch = 1.0f;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size))
            return;
        mesh = dtAllocNavMesh();
        if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            return;
        }
        query = dtAllocNavMeshQuery();
        if (!query || dtStatusFailed(query->init(mesh, 2048)))
            return;
        filter.setIncludeFlags(1);
        filter.setExcludeFlags(0);
    }
    ~DetourDeck()
    {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    DetourDeck(const DetourDeck&) = delete;
    DetourDeck& operator=(const DetourDeck&) = delete;

    static void At(const Vector3& p, float* out)
    {
        out[0] = p.x;
        out[1] = p.z;
        out[2] = p.y;
    }
    dtPolyRef Nearest(const Vector3& p) const
    {
        float at[3], nearest[3];
        At(p, at);
        const float extents[3] = {1.0f, 64.0f, 1.0f};
        dtPolyRef ref = 0;
        query->findNearestPoly(at, extents, &filter, &ref, nearest);
        return ref;
    }
    bool Walks(dtPolyRef start, const Vector3& from, const Vector3& to) const
    {
        float a[3], b[3], normal[3], t = 0.0f;
        At(from, a);
        At(to, b);
        dtPolyRef path[64];
        int n = 0;
        query->raycast(start, a, b, &filter, &t, normal, path, &n, 64);
        return t == FLT_MAX;
    }
};

struct Walk {
    Vector3 from, to;
    std::vector<std::uint16_t> fromPolygons, toPolygons;
    dtPolyRef start = 0;
};

struct Deck {
    qlr::XPathMesh mesh;
    PathMeshGraph graph;
    std::unique_ptr<DetourDeck> peer;
    std::vector<Vector3> points;
    std::vector<Walk> walks;
    bool ready = false;

    Deck() : mesh(MakeMesh(DeckSquares(8), 5, 0))
    {
        if (!PathMeshGraph::BuildFromPathMesh(mesh, graph, "bench"))
            return;
        peer = std::make_unique<DetourDeck>(mesh);
        if (!peer->query)
            return;
        const std::vector<std::pair<int, int>> squares = DeckSquares(8);
        std::mt19937 random(11);
        std::uniform_int_distribution<std::size_t> square(0, squares.size() - 1);
        std::uniform_real_distribution<float> inside(2.0f, kSide - 2.0f), reach(-kReach, kReach);
        auto onDeck = [&] {
            const auto [x, y] = squares[square(random)];
            return Vector3(x * kSide + inside(random), y * kSide + inside(random), 0.0f);
        };
        for (int i = 0; i < kQueries; ++i)
            points.push_back(onDeck());
        while (static_cast<int>(walks.size()) < kQueries) {
            Walk w;
            w.from = onDeck();
            w.to = w.from + Vector3(reach(random), reach(random), 0.0f);
            if (graph.FindPolygonsAt(w.from, w.fromPolygons) == 0 || graph.FindPolygonsAt(w.to, w.toPolygons) == 0)
                continue;
            w.start = peer->Nearest(w.from);
            if (!w.start)
                return;
            walks.push_back(std::move(w));
        }
        ready = true;
    }

    int FindOurs() const
    {
        const MoveRequest request;
        int found = 0;
        for (const Vector3& p : points)
            found += graph.FindNode(p, 0.0f, -1.0f, nullptr, false, false, request) >= 0 ? 1 : 0;
        return found;
    }
    int FindPeer() const
    {
        int found = 0;
        for (const Vector3& p : points)
            found += peer->Nearest(p) ? 1 : 0;
        return found;
    }
    int WalkOurs() const
    {
        int walked = 0;
        for (const Walk& w : walks)
            walked += graph.CanWalkInMesh(w.from, w.fromPolygons, w.to, w.toPolygons) ? 1 : 0;
        return walked;
    }
    int WalkPeer() const
    {
        int walked = 0;
        for (const Walk& w : walks)
            walked += peer->Walks(w.start, w.from, w.to) ? 1 : 0;
        return walked;
    }
};

Deck& TheDeck()
{
    static Deck deck;
    return deck;
}

void BM_FindNode_PathMeshGraph(benchmark::State& state)
{
    const Deck& deck = TheDeck();
    for (auto _ : state)
        benchmark::DoNotOptimize(deck.FindOurs());
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_FindNearestPoly_Detour(benchmark::State& state)
{
    const Deck& deck = TheDeck();
    for (auto _ : state)
        benchmark::DoNotOptimize(deck.FindPeer());
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_CanWalkInMesh_PathMeshGraph(benchmark::State& state)
{
    const Deck& deck = TheDeck();
    for (auto _ : state)
        benchmark::DoNotOptimize(deck.WalkOurs());
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_Raycast_Detour(benchmark::State& state)
{
    const Deck& deck = TheDeck();
    for (auto _ : state)
        benchmark::DoNotOptimize(deck.WalkPeer());
    state.SetItemsProcessed(state.iterations() * kQueries);
}

BENCHMARK(BM_FindNode_PathMeshGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNearestPoly_Detour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanWalkInMesh_PathMeshGraph)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast_Detour)->Unit(benchmark::kMicrosecond);

// Both sides find every point and agree on the walks.
bool CheckDeck()
{
    const Deck& deck = TheDeck();
    if (!deck.ready) {
        std::fprintf(stderr, "the deck could not be built on both sides\n");
        return false;
    }
    const int foundOurs = deck.FindOurs(), foundPeer = deck.FindPeer();
    const int walkedOurs = deck.WalkOurs(), walkedPeer = deck.WalkPeer();
    std::printf("node lookup: %d of %d points found by the graph, %d by Detour; walks: %d of %d stay on the deck "
                "for the graph, %d for Detour\n",
                foundOurs, kQueries, foundPeer, walkedOurs, kQueries, walkedPeer);
    if (foundOurs != kQueries || foundPeer != kQueries || std::abs(walkedOurs - walkedPeer) * 50 > kQueries) {
        std::fprintf(stderr, "the two sides disagree\n");
        return false;
    }
    return true;
}

// The build of a deck of about 500 nodes: every vertex a corner.
void ReportBuild()
{
    const qlr::XPathMesh mesh = MakeMesh(DeckSquares(15), 5, PathMeshGraph::kCornerVertex);
    double best = 1e30;
    int nodes = 0;
    std::size_t edges = 0;
    for (int run = 0; run < 5; ++run) {
        PathMeshGraph graph;
        const auto start = std::chrono::steady_clock::now();
        const bool built = PathMeshGraph::BuildFromPathMesh(mesh, graph, "bench");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!built)
            return;
        best = std::min(best, ms);
        nodes = graph.GetNodeCount();
        edges = graph.GetEdges().size();
    }
    std::printf("graph build: %d nodes, %zu edges from %u polygons in %.2f ms (best of 5)\n", nodes, edges,
                mesh.links.Count(), best);
}

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    if (!CheckDeck())
        return 1;
    ReportBuild();
    const std::vector<RatioPair> pairs = {
        {"path-mesh FindNode / Detour findNearestPoly (per point)", "BM_FindNode_PathMeshGraph",
         "BM_FindNearestPoly_Detour", 1.0},
        {"path-mesh CanWalkInMesh / Detour raycast (per segment)", "BM_CanWalkInMesh_PathMeshGraph",
         "BM_Raycast_Detour", 1.0},
    };
    return RunRatioMain(argc, argv, "items_per_second", pairs);
}
