#include "AILib/Pathfinding/NavGraphFile.h"

#include <cstdio>

#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/NavGraphReader.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/TerrainGrid.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"

namespace {

const qlr::HunkID kNavFormType("NAVG");
const qlr::HunkID kNavHeadHunk("HEAD");
const qlr::HunkID kNavLevelHunk("LEVL");
const qlr::HunkID kNavGraphHunk("GRPH");

std::string NavHunkName(const qlr::HunkID& id)
{
    return std::string(id.Bytes(), 4);
}

} // namespace

std::unique_ptr<NavGraph> NavGraphFile::MakeGraph(int kind)
{
    switch (kind) {
    case NavGraph::kGridKind:
        return std::make_unique<GridGraph>();
    case NavGraph::kTerrainGridKind:
        return std::make_unique<TerrainGrid>();
    case NavGraph::kQuadTreeKind:
        return std::make_unique<QuadTreeGraph>();
    default:
        return nullptr;
    }
}

bool NavGraphFile::Write(qlr::COutputStream& stream, const std::vector<std::vector<NavGraph*>>& levels, int version)
{
    qlr::IFFOutput output;
    if (!output.Create(&stream, kNavFormType))
        return false;
    bool ok = true;
    output.BeginHunk(kNavHeadHunk);
    output.WriteInt32(version);
    output.WriteInt32(static_cast<int>(levels.size()));
    output.EndHunk();
    for (const std::vector<NavGraph*>& level : levels) {
        output.BeginHunk(kNavLevelHunk);
        for (NavGraph* graph : level) {
            if (!graph || !graph->SetFileVersion(version)) {
                ok = false;
                continue;
            }
            output.BeginHunk(kNavGraphHunk);
            output.WriteInt32(graph->GetGraphKind());
            ok = graph->Write(output) && ok;
            output.EndHunk();
        }
        output.EndHunk();
    }
    output.Close();
    return ok;
}

bool NavGraphFile::Load(qlr::CInputStream& stream, const qlr::BaseWorld* world, Loaded& out)
{
    out = Loaded();
    qlr::IFFInput input;
    qlr::HunkID form;
    if (!input.Open(&stream, form) || form != kNavFormType) {
        out.messages.emplace_back("not a navigation graph file");
        input.Close();
        return false;
    }
    qlr::HunkID id;
    int length = input.BeginHunk(id);
    if (length < 0 || id != kNavHeadHunk) {
        out.messages.emplace_back("no \"HEAD\" hunk at the start");
        input.Close();
        return false;
    }
    int levels = 0;
    {
        NavGraphReader head(input, "HEAD", length);
        if (!head.ReadInt32(out.version, "version") || !head.ReadInt32(levels, "level count") ||
            ((out.version < NavGraph::kOldestFileVersion || out.version > NavGraph::kFileVersion) &&
             !head.Fail("version", "file version not known")) ||
            ((levels < 0 || levels > kMaxLevels) && !head.Fail("level count", "level count out of range"))) {
            out.messages.push_back(head.GetError());
            input.Close();
            return false;
        }
    }
    input.EndHunk(true);
    bool ok = true;
    for (int level = 0; level < levels && ok; ++level) {
        length = input.BeginHunk(id);
        if (length < 0 || id != kNavLevelHunk) {
            char text[96];
            std::snprintf(text, sizeof text, "level %d of %d missing", level, levels);
            out.messages.emplace_back(text);
            ok = false;
            break;
        }
        out.levels.emplace_back();
        int graphs = 0;
        while ((length = input.BeginHunk(id)) >= 0) {
            if (id != kNavGraphHunk || graphs >= kMaxGraphsPerLevel) {
                out.messages.push_back("hunk \"" + NavHunkName(id) + "\" skipped in a level");
                input.EndHunk(true);
                continue;
            }
            ++graphs;
            NavGraphReader reader(input, "GRPH", length);
            int kind = -1;
            std::unique_ptr<NavGraph> graph;
            if (reader.ReadInt32(kind, "kind")) {
                graph = MakeGraph(kind);
                if (!graph) {
                    reader.Fail("kind", "graph kind not known");
                    out.messages.push_back(reader.GetError());
                    ok = false;
                    input.EndHunk(true);
                    break;
                }
                if (auto* terrainGrid = dynamic_cast<TerrainGrid*>(graph.get()))
                    terrainGrid->SetLookupWorld(world);
                if (!graph->Read(reader, out.version) && !reader.Failed())
                    reader.Fail("kind", "graph body not read");
            }
            if (reader.Failed()) {
                out.messages.push_back(reader.GetError());
                ++out.discarded;
            } else {
                out.levels.back().push_back(std::move(graph));
            }
            input.EndHunk(true);
        }
        input.EndHunk(true);
    }
    input.Close();
    return ok;
}
