#include "AILib/Pathfinding/NavGraphRegistry.h"

#include <algorithm>
#include <cstdio>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphFile.h"
#include "AILib/Pathfinding/NavGraphReader.h"
#include "AILib/Pathfinding/StampShape.h"
#include "AILib/Pathfinding/TerrainGrid.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_iff.h"

namespace {

const qlr::HunkID kVersion5Form("NV05");
const qlr::HunkID kHeadHunk("HEAD");
const qlr::HunkID kLevelHunk('L', 'V', 'L', '\0');
const qlr::HunkID kGraphHunk("GRPH");

const char* KindName(int kind)
{
    switch (kind) {
    case NavGraph::kGridKind:
        return "GridGraph";
    case NavGraph::kTerrainGridKind:
        return "TerrainGrid";
    default:
        return "QuadTreeGraph";
    }
}

// The hunk's identifier for a message, unprintable bytes as '?'.
std::string HunkText(const qlr::HunkID& id)
{
    std::string text(id.Bytes(), 4);
    for (char& c : text)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return text;
}

// Whether the hunk the input is in was read to its end (a hunk that runs
// past the end of a cut file counts as read when the file has ended).
bool AtHunkEnd(qlr::IFFInput& input, qlr::CInputStream& stream)
{
    return input.EndOfHunk() || stream.GetSize() <= 0;
}

} // namespace

NavGraphRegistry::NavGraphRegistry() = default;

NavGraphRegistry::~NavGraphRegistry() = default;

bool NavGraphRegistry::Fail(const char* name, const std::string& what)
{
    m_error = std::string(name ? name : "") + ": " + what;
    qlr::LogSeamF(4, "Navigation graph file %s", m_error.c_str());
    return false;
}

bool NavGraphRegistry::Load(const char* path, const qlr::BaseWorld* world)
{
    qlr::CFileInputStream stream(path);
    if (!stream.IsOpen())
        return Fail(path, "does not open");
    return Load(stream, path, world);
}

bool NavGraphRegistry::Load(qlr::CInputStream& stream, const char* name, const qlr::BaseWorld* world)
{
    m_error.clear();
    if (!name)
        name = "";
    qlr::IFFInput input;
    qlr::HunkID form;
    if (!input.Open(&stream, form)) {
        input.Close();
        return Fail(name, "is no IFF container");
    }
    const bool version5 = form == kVersion5Form;
    int version = NavGraph::kOldestFileVersion;
    int levels = -1;
    qlr::HunkID id;
    int length = input.BeginHunk(id);
    if (length >= 0) {
        if (id != kHeadHunk) {
            input.Close();
            return Fail(name, "first hunk \"" + HunkText(id) + "\" is not \"HEAD\"");
        }
        NavGraphReader head(input, "HEAD", length);
        if ((!version5 && !head.ReadInt32(version, "version")) || !head.ReadInt32(levels, "highest level")) {
            input.Close();
            return Fail(name, head.GetError());
        }
        if (version < NavGraph::kOldestFileVersion || version > NavGraph::kFileVersion)
            head.Fail("version", "file version not readable");
        else if (levels < -1 || levels >= kLevelCount)
            head.Fail("highest level", "level index outside 0 to 3");
        else if (!AtHunkEnd(input, stream))
            head.Fail("highest level", "hunk holds more than it should");
        if (head.Failed()) {
            input.Close();
            return Fail(name, head.GetError());
        }
        input.EndHunk(false);
        m_maxLevel = std::max(m_maxLevel, levels);
    }
    if (version != kCurrentVersion)
        qlr::LogSeamF(0, "WARNING: %s is outdated (file version is %d, current %d), please reexport!", name, version,
                      kCurrentVersion);

    for (int level = 0; level <= levels && (length = input.BeginHunk(id)) >= 0; ++level) {
        if (id != kLevelHunk) {
            input.Close();
            return Fail(name, "level hunk \"" + HunkText(id) + "\" is not \"LVL\"");
        }
        unsigned count = 0;
        {
            NavGraphReader levelHead(input, "LVL", length);
            if (!levelHead.ReadUInt32(count, "graph count")) {
                input.Close();
                return Fail(name, levelHead.GetError());
            }
        }
        for (unsigned i = 0; i < count && (length = input.BeginHunk(id)) >= 0; ++i) {
            if (id != kGraphHunk) {
                input.Close();
                return Fail(name, "graph hunk \"" + HunkText(id) + "\" is not \"GRPH\"");
            }
            NavGraphReader reader(input, "GRPH", length);
            int kind = -1;
            if (!reader.ReadInt32(kind, "graph type")) {
                input.Close();
                return Fail(name, reader.GetError());
            }
            std::unique_ptr<NavGraph> graph = NavGraphFile::MakeGraph(kind);
            if (!graph) {
                reader.Fail("graph type", "graph type not known");
                input.Close();
                return Fail(name, reader.GetError());
            }
            if (auto* terrainGrid = dynamic_cast<TerrainGrid*>(graph.get()))
                terrainGrid->SetLookupWorld(world);
            if (!graph->Read(reader, version) && !reader.Failed())
                reader.Fail("graph type", "graph body not read");
            if (!reader.Failed() && !AtHunkEnd(input, stream))
                reader.Fail("graph type", "hunk holds more than the graph's body");
            if (reader.Failed()) {
                input.Close();
                return Fail(name, reader.GetError());
            }
            Add(KindName(kind), graph, level);
            input.EndHunk(false);
        }
        if (!AtHunkEnd(input, stream)) {
            input.Close();
            char text[96];
            std::snprintf(text, sizeof text, "level %d holds more than its %u graphs", level, count);
            return Fail(name, text);
        }
        input.EndHunk(false);
    }
    input.Close();
    return true;
}

bool NavGraphRegistry::Add(const char* name, std::unique_ptr<NavGraph>& graph, int level)
{
    if (!graph || level < 0 || level >= kLevelCount)
        return false;
    m_maxLevel = std::max(m_maxLevel, level);
    std::vector<std::unique_ptr<NavGraph>>& list = m_levels[level];
    if (list.empty()) {
        list.push_back(std::move(graph));
        return true;
    }
    for (const std::unique_ptr<NavGraph>& g : list)
        if (g->GetBounds().Intersects(graph->GetBounds()))
            return g->AttachSubGraph(name, graph);
    list.insert(list.begin(), std::move(graph));
    return true;
}

NavGraph* NavGraphRegistry::GetGraph(int item, int level) const
{
    if (level < 0 || level > m_maxLevel || level >= kLevelCount || item < 0)
        return nullptr;
    const std::vector<std::unique_ptr<NavGraph>>& list = m_levels[level];
    return static_cast<size_t>(item) < list.size() ? list[static_cast<size_t>(item)].get() : nullptr;
}

int NavGraphRegistry::GetGraphCount(int level) const
{
    return level < 0 || level >= kLevelCount ? 0 : static_cast<int>(m_levels[level].size());
}

void NavGraphRegistry::UpdateAll()
{
    for (int pass = 0; pass < 2; ++pass)
        for (const std::vector<std::unique_ptr<NavGraph>>& list : m_levels)
            for (const std::unique_ptr<NavGraph>& graph : list)
                graph->Update();
}

void NavGraphRegistry::StopAllWorkers()
{
    for (const std::vector<std::unique_ptr<NavGraph>>& list : m_levels)
        for (const std::unique_ptr<NavGraph>& graph : list)
            graph->StopWorker();
}

void NavGraphRegistry::AddObstacle(const std::shared_ptr<const StampShape>& shape, int agentId)
{
    if (m_maxLevel < 0 || !shape)
        return;
    qlr::AAB box;
    shape->GetBounds(box);
    for (const std::unique_ptr<NavGraph>& graph : m_levels[0])
        if (graph->GetBounds().Intersects(box))
            graph->PostObstacle(shape, agentId);
}

void NavGraphRegistry::RemoveObstacle(const std::shared_ptr<const StampShape>& shape, int agentId, bool immediate)
{
    if (m_maxLevel < 0 || !shape)
        return;
    for (const std::unique_ptr<NavGraph>& graph : m_levels[0])
        graph->PostObstacleRemoval(shape, agentId, immediate);
}

void NavGraphRegistry::SetObstacleBlocking(StampShape& shape, int agentId, bool blocking)
{
    if (m_maxLevel < 0)
        return;
    for (const std::unique_ptr<NavGraph>& graph : m_levels[0])
        graph->SetObstacleBlocking(shape, agentId, blocking);
}

qlr::Vector3 NavGraphRegistry::Query(const qlr::Vector3& point, float radius, float heightTolerance,
                                     bool acceptUnblocked, const NavUnit* agent, const MoveRequest& request) const
{
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    if (m_levels[0].empty())
        return none;
    NavGraph& graph = *m_levels[0].back();
    const qlr::Vector3 at(point.x, point.y, point.z < 0.0f ? 0.0f : point.z);
    if (!graph.GetBounds().Contains(at))
        return point;
    const int node = graph.FindNode(at, radius, heightTolerance, agent, acceptUnblocked, true, request);
    if (node < 0)
        return none;
    const NavGraph* owner = graph.GetGraphOfNode(node);
    if (owner && owner != &graph && owner->GetGraphKind() == NavGraph::kPathMeshKind)
        return point;
    qlr::Vector3 position;
    graph.GetNodePosition(position, node);
    return position;
}

bool NavGraphRegistry::CanReach(const qlr::Vector3& from, const qlr::Vector3& to, float radius, float heightTolerance,
                                const NavUnit* agent) const
{
    MoveRequest request;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    if (Query(to, radius, heightTolerance, false, agent, request) == none)
        return false;
    return !(Query(from, radius * 0.1f, heightTolerance, true, agent, request) == none);
}
