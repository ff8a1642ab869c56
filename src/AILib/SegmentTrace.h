// Traces a segment against the AI objects of the cells a query visits and
// keeps the nearest hit in the caller's record. An object that lies in
// several cells is traced once per query: the trace stamps each object it
// tries with the query's stamp (ObjectIndex::DrawStamp) and skips objects
// that carry it already.
#pragma once

#include <cstdint>

#include "AILib/QueryVisitor.h"
#include "AILib/Pathfinding/SegmentHit.h"

class SegmentTrace : public QueryVisitor {
public:
    SegmentTrace(SegmentHit* best, std::uint32_t stamp, const qlr::Vector3& from, const qlr::Vector3& to)
        : m_pBest(best), m_stamp(stamp), m_from(from), m_to(to)
    {
    }

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    SegmentHit* m_pBest;
    std::uint32_t m_stamp;
    qlr::Vector3 m_from;
    qlr::Vector3 m_to;
};
