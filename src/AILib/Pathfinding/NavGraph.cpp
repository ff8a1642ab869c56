#include "AILib/Pathfinding/NavGraph.h"

#include <algorithm>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavGraphReader.h"
#include "AILib/Pathfinding/NavShape.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "files/qlr_iff.h"

NavGraph::NavGraph() = default;

NavGraph::~NavGraph() = default;

void NavGraph::SetNodeCount(int count)
{
    m_nodeCount = count < 0 ? 0 : count;
}

void NavGraph::SetOwnNodeCount(int count)
{
    m_nodeCount = m_firstExtraNode = count < 0 ? 0 : count;
}

float NavGraph::GetHeight(float, float) const
{
    return kDefaultHeight;
}

NavGraph* NavGraph::GetGraphOfNode(int nodeId)
{
    if (nodeId < 0 || nodeId >= m_nodeCount)
        return nullptr;
    if (!IsExtraNode(nodeId))
        return this;
    const SubGraph* sub = FindSubGraphOfNode(nodeId);
    return sub ? sub->graph : nullptr;
}

NavGraph* NavGraph::GetSubGraph(int) const
{
    return nullptr;
}

int NavGraph::GetTileOfNode(int) const
{
    return 0;
}

float NavGraph::GetCellCost(std::uint8_t flags, const NavUnit* unit)
{
    const AITuningRecord* profile = unit ? unit->GetNavigationProfile() : nullptr;
    if (!profile) {
        if (flags & kRoad)
            return kRoadCost;
        return (flags & (kOpenGround | kMarked)) ? 1.0f : -1.0f;
    }
    const std::int32_t agent = profile->agentId;
    if (agent >= 1 && agent <= 4 && (flags & (kAgent1Blocked << (agent - 1))))
        return 0.0f;
    if (flags & kRoad)
        return kRoadCost;
    const bool mayPassMarked = profile->Has(AITuningRecord::kPassesMarkedCells);
    if (!(flags & kOpenGround) && ((flags & kBlocked) || ((flags & kMarked) && !mayPassMarked)))
        return -1.0f;
    return 1.0f;
}

int NavGraph::AttachSubGraph(NavGraph* graph)
{
    if (!graph || graph == this)
        return -1;
    m_subGraphs.push_back({graph, m_nodeCount});
    m_nodeCount += graph->GetNodeCount();
    return static_cast<int>(m_subGraphs.size()) - 1;
}

const NavGraph::SubGraph* NavGraph::GetSubGraphAt(int index) const
{
    if (index < 0 || index >= GetSubGraphCount())
        return nullptr;
    return &m_subGraphs[static_cast<size_t>(index)];
}

const NavGraph::SubGraph* NavGraph::FindSubGraphOfNode(int nodeId) const
{
    if (nodeId < m_firstExtraNode || nodeId >= m_nodeCount || m_subGraphs.empty())
        return nullptr;
    // The last sub-graph that starts at or before the node.
    const auto after = std::upper_bound(m_subGraphs.begin(), m_subGraphs.end(), nodeId,
                                        [](int id, const SubGraph& sub) { return id < sub.firstNode; });
    if (after == m_subGraphs.begin())
        return nullptr;
    const SubGraph& sub = *(after - 1);
    return nodeId - sub.firstNode < sub.graph->GetNodeCount() ? &sub : nullptr;
}

ObstacleLayer* NavGraph::AddObstacleLayer(int layerId)
{
    if (layerId == 0)
        return nullptr;
    std::unique_ptr<ObstacleLayer>& layer = m_layers[layerId];
    if (!layer)
        layer = std::make_unique<ObstacleLayer>(m_nodeCount);
    return layer.get();
}

ObstacleLayer* NavGraph::FindObstacleLayer(int layerId) const
{
    const auto it = m_layers.find(layerId);
    return it == m_layers.end() ? nullptr : it->second.get();
}

std::vector<int> NavGraph::GetObstacleLayerIds() const
{
    std::vector<int> ids;
    for (const auto& [id, layer] : m_layers)
        ids.push_back(id);
    return ids;
}

void NavGraph::AddStampedCells(const NavShape& shape, int layerId, const int* cells, int count)
{
    if (!cells || count <= 0)
        return;
    std::lock_guard<std::mutex> hold(m_stampedLock);
    std::vector<int>& list = m_stampedCells[{layerId, shape.GetSerial()}];
    for (int i = 0; i < count; ++i)
        if (std::find(list.begin(), list.end(), cells[i]) == list.end())
            list.push_back(cells[i]);
}

bool NavGraph::TakeStampedCells(const NavShape& shape, int layerId, std::vector<int>& out)
{
    std::lock_guard<std::mutex> hold(m_stampedLock);
    const auto it = m_stampedCells.find({layerId, shape.GetSerial()});
    if (it == m_stampedCells.end())
        return false;
    out = std::move(it->second);
    m_stampedCells.erase(it);
    return true;
}

std::vector<int> NavGraph::GetStampedCells(const NavShape& shape, int layerId) const
{
    std::lock_guard<std::mutex> hold(m_stampedLock);
    const auto it = m_stampedCells.find({layerId, shape.GetSerial()});
    return it == m_stampedCells.end() ? std::vector<int>() : it->second;
}

bool NavGraph::SetFileVersion(int version)
{
    if (version < kOldestFileVersion || version > kFileVersion)
        return false;
    m_fileVersion = version;
    return true;
}

bool NavGraph::Write(qlr::IFFOutput& output)
{
    WriteCommonBody(output);
    return true;
}

bool NavGraph::Read(NavGraphReader& input, int version)
{
    CommonBody body;
    if (!SetFileVersion(version))
        return input.Fail("version", "file version out of range");
    if (!ReadCommonBody(input, body))
        return false;
    ApplyCommonBody(body);
    return true;
}

void NavGraph::WriteCommonBody(qlr::IFFOutput& output) const
{
    // The file's order first, then layers added since.
    std::vector<int> ids;
    for (int id : m_fileLayerOrder)
        if (m_layers.count(id))
            ids.push_back(id);
    for (const auto& [id, layer] : m_layers)
        if (std::find(m_fileLayerOrder.begin(), m_fileLayerOrder.end(), id) == m_fileLayerOrder.end())
            ids.push_back(id);
    output.WriteInt32(m_firstExtraNode);
    output.WriteAAB(m_bounds);
    output.WriteInt32(static_cast<int>(ids.size()));
    for (int id : ids)
        output.WriteInt32(id);
}

bool NavGraph::ReadCommonBody(NavGraphReader& input, CommonBody& body) const
{
    int layers = 0;
    if (!input.ReadInt32(body.nodeCount, "node count"))
        return false;
    if (body.nodeCount < 0)
        return input.Fail("node count", "negative count");
    if (!input.ReadAAB(body.bounds, "bounds") || !input.ReadInt32(layers, "layer count"))
        return false;
    if (layers < 0)
        return input.Fail("layer count", "negative count");
    if (!input.Has(4ll * layers))
        return input.Fail("layer count", "more layer ids than the hunk holds");
    if (static_cast<long long>(layers) * body.nodeCount > kMaxLayerCells)
        return input.Fail("layer count", "layers too large for the node count");
    body.layerIds.clear();
    body.layerIds.reserve(static_cast<size_t>(layers));
    for (int i = 0; i < layers; ++i) {
        int id = 0;
        if (!input.ReadInt32(id, "layer id"))
            return false;
        if (id == 0 || std::find(body.layerIds.begin(), body.layerIds.end(), id) != body.layerIds.end())
            return input.Fail("layer id", "layer id 0 or given twice");
        body.layerIds.push_back(id);
    }
    return true;
}

void NavGraph::ApplyCommonBody(const CommonBody& body)
{
    SetOwnNodeCount(body.nodeCount);
    m_bounds = body.bounds;
    m_layers.clear();
    for (int id : body.layerIds)
        AddObstacleLayer(id);
    m_fileLayerOrder = body.layerIds;
}
