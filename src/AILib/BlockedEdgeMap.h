// The edges of a mesh navigation graph that obstacle shapes block: for each
// blocked edge (by its 16-bit index) the number of shapes that block it,
// kept as pairs sorted by edge index and searched by halving. Stamping a
// shape blocks, in edge index order, every edge its segment test refuses;
// removing it walks the map in order, lowers the count of each such edge
// and drops the entries that reach 0. The graph calls both under its lock.
#pragma once

#include <cstdint>

#include "common/qlr_containers.h"
#include "math/qlr_vector.h"

class BlockedEdgeMap {
public:
    // Whether the shape lets the segment between an edge's two (already
    // transformed) vertices pass.
    class SegmentTest {
    public:
        virtual bool IsSegmentClear(const qlr::Vector3& a, const qlr::Vector3& b) const = 0;

    protected:
        ~SegmentTest() = default;
    };
    // The graph's edges as the stamping walks them.
    class EdgeSource {
    public:
        virtual std::uint16_t GetEdgeCount() const = 0;
        virtual void GetEdgeSegment(std::uint16_t edge, qlr::Vector3& a, qlr::Vector3& b) const = 0;

    protected:
        ~EdgeSource() = default;
    };

    // One more shape blocks the edge.
    void BlockEdge(std::uint16_t edge);
    bool IsEdgeBlocked(std::uint16_t edge) const;
    // How many shapes block the edge; 0 when it is free.
    std::uint16_t GetBlockCount(std::uint16_t edge) const;
    std::uint32_t GetEntryCount() const { return m_entries.Count(); }

    void Stamp(const EdgeSource& edges, const SegmentTest& shape);
    void Unstamp(const EdgeSource& edges, const SegmentTest& shape);

private:
    using Entry = qlr::Pair<std::uint16_t, std::uint16_t>;
    qlr::Set<Entry> m_entries;
};
