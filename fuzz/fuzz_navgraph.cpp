// Navigation graph files against outside bytes: the frame and the bodies of
// grid, terrain-grid and quad-tree graphs. A file that loads is written
// again in its version, loaded back (nothing discarded) and written once
// more: the two writes are the same bytes. Then each loaded quad-tree
// graph's node-form tree is edited at points taken from the input: a cell
// blocked there fails the point query there, and a cell given a type ends
// the query on a node of that type (or on the full node).
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/navgraph): the sample
// files of versions 5, 10, 12, 13 and 15.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/NavGraphFile.h"
#include "AILib/Pathfinding/QuadNodeFinder.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "fuzz_seeds.h"
#include "support/navgraph_samples.h"

namespace {

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    for (int version : {5, 10, 12, 13, 15})
        inputs.push_back(navgraph_samples::SampleFile(version));
    return inputs;
}

// Edits the tree at points from the input's bytes and checks what the
// point query answers there afterwards.
void EditTree(TypeQuadTree& tree, const uint8_t* data, size_t size)
{
    const qlr::Vector2 min = tree.GetMin(), max = tree.GetMax();
    for (size_t k = 0; k + 2 < size && k < 24; k += 3) {
        const qlr::Vector2 p(min.x + (max.x - min.x) * (static_cast<float>(data[k]) / 255.0f),
                             min.y + (max.y - min.y) * (static_cast<float>(data[k + 1]) / 255.0f));
        QuadNodeFinder finder(tree.GetFullNode());
        if (data[k + 2] & 1) {
            tree.MarkFull(p);
            if (tree.GetRoot() && tree.QueryPoint(p, &finder))
                __builtin_trap();
        } else {
            const auto type = static_cast<std::uint8_t>(4 + data[k + 2] % 200);
            tree.SetType(p, type);
            if (tree.QueryPoint(p, &finder) && tree.GetValue(finder.GetNode()) != type)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    const navgraph_samples::Bytes file(data, data + size);
    NavGraphFile::Loaded loaded;
    if (!navgraph_samples::Load(file, loaded))
        return 0;
    const navgraph_samples::Bytes first = navgraph_samples::WriteFile(navgraph_samples::Levels(loaded), loaded.version);
    if (first.empty())
        __builtin_trap();
    NavGraphFile::Loaded again;
    if (!navgraph_samples::Load(first, again) || again.discarded != 0)
        __builtin_trap();
    if (navgraph_samples::WriteFile(navgraph_samples::Levels(again), again.version) != first)
        __builtin_trap();
    for (auto& level : loaded.levels)
        for (auto& graph : level)
            if (graph->GetGraphKind() == NavGraph::kQuadTreeKind) {
                auto& quad = static_cast<QuadTreeGraph&>(*graph);
                if (!quad.GetPackedTree())
                    EditTree(*quad.GetNodeTree(), data, size);
            }
    return 0;
}
