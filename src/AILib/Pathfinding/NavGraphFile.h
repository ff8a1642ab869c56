// The navigation graph file's frame around the graph bodies: a chunk file of
// form "NAVG" holding a "HEAD" hunk (Int32 file version, Int32 level count),
// then one "LEVL" hunk per level, each holding one "GRPH" hunk per graph:
// an Int32 kind (0 grid, 1 terrain grid, 3 quad tree) and the graph's body.
//
// A kind the loader does not know fails the whole load; a graph whose body
// does not read is discarded alone, with its message kept, and the load
// goes on with the next graph.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/Pathfinding/NavGraph.h"

namespace qlr {
class BaseWorld;
class CInputStream;
class COutputStream;
} // namespace qlr

class NavGraphFile {
public:
    static constexpr int kMaxLevels = 64;
    static constexpr int kMaxGraphsPerLevel = 1024;

    struct Loaded {
        int version = 0;
        std::vector<std::vector<std::unique_ptr<NavGraph>>> levels;
        // One per discarded graph, and the reason of a failed load.
        std::vector<std::string> messages;
        int discarded = 0;
    };

    // Writes the levels' graphs in the given file version (each graph takes
    // it); false when a graph cannot be written in it or the stream is not
    // open. The stream is closed at the end.
    static bool Write(qlr::COutputStream& stream, const std::vector<std::vector<NavGraph*>>& levels,
                      int version = NavGraph::kFileVersion);
    // Reads a whole file; terrain grids look their terrains up in the world
    // (may be null: they are then discarded). False, with the reason in
    // the messages, when the frame is not sound. The stream is closed.
    static bool Load(qlr::CInputStream& stream, const qlr::BaseWorld* world, Loaded& out);

    // An empty graph of a kind, or null for a kind not known.
    static std::unique_ptr<NavGraph> MakeGraph(int kind);
};
