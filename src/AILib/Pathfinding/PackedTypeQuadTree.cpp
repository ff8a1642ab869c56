#include "AILib/Pathfinding/PackedTypeQuadTree.h"

#include <utility>

#include "AILib/Pathfinding/NavGraphReader.h"
#include "files/qlr_iff.h"

namespace {

std::uint32_t PackedWordAt(const std::vector<std::uint8_t>& data, long long o)
{
    const auto at = static_cast<size_t>(o);
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) | (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

} // namespace

long long PackedTypeQuadTree::ChildOffset(const std::vector<std::uint8_t>& data, unsigned leafOffset, long long o, int i)
{
    const std::uint8_t bits = data[static_cast<size_t>(o) + 4];
    if (!(bits & (0x01u << i)) || (bits & (0x10u << i)))
        return -1;
    int k = 0;
    for (int j = 0; j < i; ++j)
        if ((bits & (0x01u << j)) && !(bits & (0x10u << j)))
            ++k;
    const long long first = o + (PackedWordAt(data, o) & 0xFFFFFFu);
    return first < static_cast<long long>(leafOffset) ? first + kInnerSize * k : first + k;
}

long long PackedTypeQuadTree::OffsetOf(Node node) const
{
    const auto* p = static_cast<const std::uint8_t*>(node);
    if (!p || m_data.empty() || p < m_data.data() || p >= m_data.data() + m_data.size())
        return -1;
    return p - m_data.data();
}

QuadTree::Node PackedTypeQuadTree::GetRoot() const
{
    return m_data.size() > static_cast<size_t>(kRootOffset) ? m_data.data() + kRootOffset : nullptr;
}

bool PackedTypeQuadTree::IsLeaf(Node node) const
{
    if (node == &m_full)
        return true;
    const long long o = OffsetOf(node);
    return o >= static_cast<long long>(m_leafOffset);
}

QuadTree::Node PackedTypeQuadTree::GetChild(Node node, int quadrant) const
{
    const long long o = OffsetOf(node);
    if (o < 0 || o >= static_cast<long long>(m_leafOffset) || quadrant < 0 || quadrant > 3)
        return nullptr;
    const std::uint8_t bits = m_data[static_cast<size_t>(o) + 4];
    if ((bits & (0x01u << quadrant)) && (bits & (0x10u << quadrant)))
        return &m_full;
    const long long child = ChildOffset(m_data, m_leafOffset, o, quadrant);
    return child < 0 ? nullptr : m_data.data() + child;
}

bool PackedTypeQuadTree::HasChild(Node node, int quadrant) const
{
    const long long o = OffsetOf(node);
    if (o < 0 || o >= static_cast<long long>(m_leafOffset) || quadrant < 0 || quadrant > 3)
        return false;
    return (m_data[static_cast<size_t>(o) + 4] & (0x01u << quadrant)) != 0;
}

std::uint8_t PackedTypeQuadTree::GetValue(Node node) const
{
    if (node == &m_full)
        return kFullValue;
    const long long o = OffsetOf(node);
    if (o < 0)
        return 0;
    // An inner node's value is the word's high byte.
    return o >= static_cast<long long>(m_leafOffset) ? m_data[static_cast<size_t>(o)]
                                                     : static_cast<std::uint8_t>(PackedWordAt(m_data, o) >> 24);
}

const char* PackedTypeQuadTree::Check(const std::vector<std::uint8_t>& data, unsigned leafOffset, unsigned nodeCount,
                                  unsigned innerCount, int maxDepth, const char*& field)
{
    const unsigned long long n = data.size();
    field = "tree byte count";
    if (n != static_cast<unsigned long long>(nodeCount) + 4ull * innerCount)
        return "byte count is not node count + 4 x inner node count";
    field = "leaf offset";
    if (static_cast<unsigned long long>(leafOffset) != 5ull * innerCount || leafOffset > n)
        return "leaf offset is not where the inner nodes end";
    field = "inner node count";
    if (innerCount > nodeCount)
        return "more inner nodes than nodes";
    field = "tree node data";
    // Depth of every inner node reached from the root; children lie after
    // their parents, so one pass in offset order sees every parent first.
    std::vector<int> depth(innerCount, 0);
    if (innerCount > 1)
        depth[1] = 1;
    for (unsigned i = 0; i < innerCount; ++i) {
        const long long o = 5ll * i;
        for (int q = 0; q < 4; ++q) {
            const long long child = ChildOffset(data, leafOffset, o, q);
            if (child < 0)
                continue;
            if (child <= o || child >= static_cast<long long>(n))
                return "child distance beyond the node data";
            if (child < static_cast<long long>(leafOffset)) {
                if (child % kInnerSize != 0)
                    return "child distance between inner nodes";
                if (depth[i] > 0) {
                    const int d = depth[i] + 1;
                    if (d > maxDepth)
                        return "tree deeper than the grid allows";
                    int& slot = depth[static_cast<size_t>(child / kInnerSize)];
                    if (d > slot)
                        slot = d;
                }
            } else if (depth[i] > 0 && depth[i] + 1 > maxDepth) {
                return "tree deeper than the grid allows";
            }
        }
    }
    return nullptr;
}

bool PackedTypeQuadTree::Assign(std::vector<std::uint8_t> data, unsigned leafOffset, unsigned nodeCount,
                            unsigned innerCount, int maxDepth)
{
    const char* field = nullptr;
    if (Check(data, leafOffset, nodeCount, innerCount, maxDepth, field))
        return false;
    m_data = std::move(data);
    m_leafOffset = leafOffset;
    m_nodeCount = nodeCount;
    m_innerCount = innerCount;
    return true;
}

void PackedTypeQuadTree::WriteBody(qlr::IFFOutput& output) const
{
    QuadTree::Write(output);
    output.WriteUInt32(static_cast<unsigned>(m_data.size()));
    if (!m_data.empty())
        output.Write(m_data.data(), static_cast<int>(m_data.size()));
    output.WriteUInt32(m_leafOffset);
    output.WriteUInt32(m_nodeCount);
    output.WriteUInt32(m_innerCount);
}

bool PackedTypeQuadTree::ReadBody(NavGraphReader& input, int maxDepth)
{
    qlr::Vector2 min(0.0f, 0.0f), max(0.0f, 0.0f);
    unsigned n = 0, leafOffset = 0, nodeCount = 0, innerCount = 0;
    if (!input.ReadVector2(min, "tree rectangle") || !input.ReadVector2(max, "tree rectangle") ||
        !input.ReadUInt32(n, "tree byte count"))
        return false;
    if (!input.Has(static_cast<long long>(n) + 12))
        return input.Fail("tree byte count", "more node data than the hunk holds");
    std::vector<std::uint8_t> data(n);
    if (n > 0 && !input.ReadBytes(data.data(), static_cast<int>(n), "tree node data"))
        return false;
    if (!input.ReadUInt32(leafOffset, "leaf offset") || !input.ReadUInt32(nodeCount, "tree node count") ||
        !input.ReadUInt32(innerCount, "inner node count"))
        return false;
    const char* field = nullptr;
    if (const char* fault = Check(data, leafOffset, nodeCount, innerCount, maxDepth, field))
        return input.Fail(field, fault);
    SetBounds(min, max);
    m_data = std::move(data);
    m_leafOffset = leafOffset;
    m_nodeCount = nodeCount;
    m_innerCount = innerCount;
    return true;
}
