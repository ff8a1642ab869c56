#include "AILib/Pathfinding/NavGraph.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphReader.h"
#include "AILib/Pathfinding/StampShape.h"
#include "AILib/Pathfinding/SubGraphFiling.h"
#include "AILib/Pathfinding/NavTemplateSource.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "files/qlr_iff.h"

namespace {

std::uint32_t DrawRecordSerial()
{
    static std::atomic<std::uint32_t> next{0};
    std::uint32_t serial = next.fetch_add(1, std::memory_order_relaxed) + 1;
    while (serial == 0)
        serial = next.fetch_add(1, std::memory_order_relaxed) + 1;
    return serial;
}

} // namespace

NavGraph::NavGraph() = default;

NavGraph::~NavGraph()
{
    // Sub-graphs go first to last; the ones still to go forget their links
    // into each one before it goes.
    for (size_t i = 0; i < m_subGraphs.size(); ++i) {
        Unfile(*m_subGraphs[i]);
        for (size_t j = i + 1; j < m_subGraphs.size(); ++j)
            m_subGraphs[j]->graph->DropPeerLinksTo(m_subGraphs[i]->graph.get());
        m_subGraphs[i]->graph.reset();
    }
}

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

float NavGraph::GetLineCost(int, int, const NavUnit*, const MoveRequest&) const
{
    return 1.0f;
}

NavGraph* NavGraph::GetGraphOfNode(int nodeId)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (nodeId < 0 || nodeId >= m_nodeCount)
        return nullptr;
    if (!IsSubGraphId(nodeId))
        return this;
    const SubGraphRecord* sub = FindSubGraphRecord(nodeId);
    return sub ? sub->graph.get() : nullptr;
}

NavGraph* NavGraph::GetSubGraph(int) const
{
    return nullptr;
}

int NavGraph::GetTileOfNode(int) const
{
    return 0;
}

float NavGraph::GetTraversalFactor(std::uint8_t flags, const NavUnit* unit)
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

int NavGraph::Attach(std::unique_ptr<NavGraph> graph)
{
    if (!graph || graph.get() == this)
        return -1;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto record = std::make_unique<SubGraphRecord>();
    record->container = this;
    record->firstNode = m_nodeCount;
    record->serial = DrawRecordSerial();
    const int ids = graph->GetIdCount();
    record->graph = std::move(graph);
    if (m_filing) {
        record->filing = m_filing;
        record->filedBounds = record->graph->GetBounds();
        m_filing->FileSubGraph(record->serial, record->filedBounds);
    }
    m_subGraphs.push_back(std::move(record));
    SetNodeCount(m_nodeCount + ids);
    return static_cast<int>(m_subGraphs.size()) - 1;
}

void NavGraph::Detach(int index)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= GetSubGraphCount())
        return;
    std::unique_ptr<SubGraphRecord> record = std::move(m_subGraphs[static_cast<size_t>(index)]);
    m_subGraphs.erase(m_subGraphs.begin() + index);
    for (const std::unique_ptr<SubGraphRecord>& other : m_subGraphs)
        other->graph->DropPeerLinksTo(record->graph.get());
    Unfile(*record);
}

void NavGraph::Unfile(SubGraphRecord& record)
{
    if (!record.filing)
        return;
    record.filing->UnfileSubGraph(record.serial, record.filedBounds);
    record.filing = nullptr;
}

const NavGraph::SubGraph* NavGraph::GetSubGraphAt(int index) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= GetSubGraphCount())
        return nullptr;
    return m_subGraphs[static_cast<size_t>(index)].get();
}

SubGraphRecord* NavGraph::FindSubGraphRecord(int nodeId) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (nodeId < m_firstExtraNode || nodeId >= m_nodeCount || m_subGraphs.empty())
        return nullptr;
    // The last sub-graph that starts at or before the node.
    const auto after =
        std::upper_bound(m_subGraphs.begin(), m_subGraphs.end(), nodeId,
                         [](int id, const std::unique_ptr<SubGraphRecord>& sub) { return id < sub->firstNode; });
    if (after == m_subGraphs.begin())
        return nullptr;
    SubGraphRecord& sub = **(after - 1);
    return nodeId - sub.firstNode < sub.graph->GetIdCount() ? &sub : nullptr;
}

bool NavGraph::IsCompatible(const NavGraph& other) const
{
    return m_agentType == -1 || other.m_agentType == -1 || m_agentType == other.m_agentType;
}

bool NavGraph::AttachSubGraph(const char*, std::unique_ptr<NavGraph>& sub)
{
    if (!sub || sub.get() == this)
        return false;
    NavGraph* joined = sub.get();
    if (!sub->m_standalone) {
        if (sub->m_connectionNodes.empty() && sub->m_areaNodes.empty())
            return false;
        if (!sub->m_connectionNodes.empty()) {
            const NavUnit* agent =
                sub->m_agentType == -1 || !m_templates ? nullptr : m_templates->GetTemplateUnit(sub->m_agentType);
            MoveRequest request;
            request.SetFlag(MoveRequest::kWeightHeuristic, false);
            // Container node -> the sub-graph node it joins (the first pair
            // found for a container node stays).
            std::map<int, int> pairs;
            NeighbourLink links[NeighbourLink::kBufferSize];
            const qlr::Vector3 centre = sub->m_bounds.GetCenter();
            for (int c : sub->m_connectionNodes) {
                qlr::Vector3 p;
                sub->GetNodePosition(p, c);
                const int count = sub->GetNeighbours(c, links, nullptr, request);
                if (count <= 0)
                    continue;
                qlr::Vector3 d(0.0f, 0.0f, 0.0f);
                for (int i = 0; i < count && i < NeighbourLink::kBufferSize; ++i) {
                    qlr::Vector3 q;
                    sub->GetNodePosition(q, links[i].to.nodeId);
                    d += (p - q).Normalized();
                }
                if (d.Normalize() == 0.0f) {
                    const qlr::Vector3 away = p - centre;
                    d = std::fabs(away.y) < std::fabs(away.x) ? qlr::Vector3(away.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f)
                                                              : qlr::Vector3(0.0f, away.y < 0.0f ? -1.0f : 1.0f, 0.0f);
                }
                for (int k = 0; k < kLinkProbes; ++k) {
                    const qlr::Vector3 probe = p + d * (static_cast<float>(k) * kLinkProbeStep);
                    const int n = FindNode(probe, -1.0f, -1.0f, agent, false, false, request);
                    if (n < 0 || IsWalledIn(n, agent, request))
                        continue;
                    qlr::Vector3 at;
                    GetNodePosition(at, n);
                    if (probe.z - at.z < kLinkHeightLimit)
                        pairs.emplace(n, c);
                    break;
                }
            }
            if (pairs.empty())
                return false;
            const int index = Attach(std::move(sub));
            for (const auto& [n, c] : pairs)
                AddLink(n, c, index);
        } else {
            Attach(std::move(sub));
        }
    } else {
        Attach(std::move(sub));
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const std::unique_ptr<SubGraphRecord>& record : m_subGraphs)
        if (record->graph.get() != joined && record->graph->IsCompatible(*joined))
            record->graph->ConnectPeer(*joined);
    return true;
}

bool NavGraph::IsWalledIn(int node, const NavUnit* agent, const MoveRequest& request) const
{
    // Only the graph's own neighbours count: a link to another sub-graph is
    // no way out onto this graph.
    NeighbourLink links[NeighbourLink::kBufferSize];
    const int count = std::min(GetNeighbours(node, links, agent, request), NeighbourLink::kBufferSize);
    for (int i = 0; i < count; ++i)
        if (links[i].to.nodeId >= 0 && !IsSubGraphId(links[i].to.nodeId))
            return false;
    return true;
}

void NavGraph::ConnectPeer(NavGraph& other)
{
    if (&other == this || m_areaNodes.empty() || other.m_areaNodes.empty())
        return;
    const bool meshes = GetGraphKind() == kPathMeshKind && other.GetGraphKind() == kPathMeshKind;
    const float reach = meshes ? kMeshPeerDistance : kPeerDistance;
    for (int a : m_areaNodes) {
        qlr::Vector3 pa;
        GetNodePosition(pa, a);
        for (int b : other.m_areaNodes) {
            qlr::Vector3 pb;
            other.GetNodePosition(pb, b);
            const float dx = pa.x - pb.x, dy = pa.y - pb.y;
            if (dx * dx + dy * dy > reach * reach)
                continue;
            if (meshes && std::fabs(pa.z - pb.z) > kMeshPeerHeight)
                continue;
            m_peerLinks.emplace(a, NavPeerLink{&other, b});
            other.m_peerLinks.emplace(b, NavPeerLink{this, a});
        }
    }
}

void NavGraph::Update()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (int i = 0; i < GetSubGraphCount();) {
        const NavGraph& sub = *m_subGraphs[static_cast<size_t>(i)]->graph;
        if (!sub.m_standalone && sub.m_connectionNodes.empty() && sub.m_peerLinks.empty())
            Detach(i);
        else
            ++i;
    }
    for (const std::unique_ptr<SubGraphRecord>& record : m_subGraphs)
        record->graph->Update();
}

NavPeerLink NavGraph::GetPeerLink(int node) const
{
    const auto it = m_peerLinks.find(node);
    return it == m_peerLinks.end() ? NavPeerLink() : it->second;
}

void NavGraph::DropPeerLinksTo(const NavGraph* graph)
{
    for (auto it = m_peerLinks.begin(); it != m_peerLinks.end();)
        it = it->second.graph == graph ? m_peerLinks.erase(it) : std::next(it);
}

bool NavGraph::AddAgent(int agentId, std::unique_ptr<AgentOverlay>& overlay)
{
    if (!overlay)
        return false;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    std::unique_ptr<AgentOverlay>& slot = m_agents[agentId];
    if (slot)
        return false;
    slot = std::move(overlay);
    OnAgentAdded(slot.get());
    return true;
}

AgentOverlay* NavGraph::FindAgent(int agentId) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    const auto it = m_agents.find(agentId);
    return it == m_agents.end() ? nullptr : it->second.get();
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

bool NavGraph::IsBlockedByLayers(int nodeId, bool anyLayer, int layerId) const
{
    if (!anyLayer) {
        const ObstacleLayer* layer = FindObstacleLayer(layerId);
        return layer && layer->GetCost(nodeId) <= 0.0f;
    }
    for (const auto& [id, layer] : m_layers)
        if (layer->GetCost(nodeId) <= 0.0f)
            return true;
    return false;
}

void NavGraph::AddStampedCells(const StampShape& shape, int layerId, const int* cells, int count)
{
    if (!cells || count <= 0)
        return;
    std::lock_guard<std::mutex> hold(m_stampedLock);
    std::vector<int>& list = m_stampedCells[{layerId, shape.GetSerial()}];
    for (int i = 0; i < count; ++i)
        if (std::find(list.begin(), list.end(), cells[i]) == list.end())
            list.push_back(cells[i]);
}

bool NavGraph::TakeStampedCells(const StampShape& shape, int layerId, std::vector<int>& out)
{
    std::lock_guard<std::mutex> hold(m_stampedLock);
    const auto it = m_stampedCells.find({layerId, shape.GetSerial()});
    if (it == m_stampedCells.end())
        return false;
    out = std::move(it->second);
    m_stampedCells.erase(it);
    return true;
}

std::vector<int> NavGraph::GetStampedCells(const StampShape& shape, int layerId) const
{
    std::lock_guard<std::mutex> hold(m_stampedLock);
    const auto it = m_stampedCells.find({layerId, shape.GetSerial()});
    return it == m_stampedCells.end() ? std::vector<int>() : it->second;
}

void NavGraph::RunObstacleJob(const StampShape& shape, int layerId, bool add, std::uint64_t)
{
    if (add)
        StampObstacle(shape, layerId);
    else
        RemoveObstacle(shape, layerId);
}

void NavGraph::PostObstacle(const std::shared_ptr<const StampShape>& shape, int layerId)
{
    if (shape)
        StampObstacle(*shape, layerId);
}

void NavGraph::PostObstacleRemoval(const std::shared_ptr<const StampShape>& shape, int layerId, bool)
{
    if (shape)
        RemoveObstacle(*shape, layerId);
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
    std::lock_guard<std::recursive_mutex> hold(m_lock);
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
    std::lock_guard<std::recursive_mutex> hold(m_lock);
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
