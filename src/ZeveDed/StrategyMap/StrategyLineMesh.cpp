#include "ZeveDed/StrategyMap/StrategyLineMesh.h"

#include <cstdint>

#include "ZeveDed/StrategyMap/StripRecord.h"

namespace strategymap {

void StrategyLineMesh::SetLine(qlr::Entity* entity, const qlr::Vector2& start, const qlr::Vector2& end,
                               float startWidth, float endWidth, bool oneSided, bool force)
{
    if (!force && start.x == m_start.x && start.y == m_start.y && end.x == m_end.x && end.y == m_end.y &&
        startWidth == m_startWidth && endWidth == m_endWidth && oneSided == m_oneSided)
        return;
    m_start = start;
    m_end = end;
    m_startWidth = startWidth;
    m_endWidth = endWidth;
    m_oneSided = oneSided;

    StripRecord records[2];
    if (oneSided)
        StripRecord::OneSidedBand(start, end, startWidth, endWidth, 0.0f, 1.0f, records);
    else
        StripRecord::CentredBand(start, end, startWidth * 0.5f, endWidth * 0.5f, 0.0f, 1.0f, records);

    const qlr::Vector3 first(records[0].centre.x, records[0].centre.y, 0.0f);
    qlr::AAB box(first, first);
    Vertex vertices[4];
    for (std::uint32_t w = 0; w < 4; ++w) {
        const StripRecord& record = records[w / 2];
        const std::uint32_t s = w % 2;
        vertices[w] = Vertex{qlr::Vector3(record.centre.x, record.centre.y, 0.0f),
                             qlr::Vector3(record.offset[s].x, record.offset[s].y, 0.0f), record.u[s], record.v[s]};
        const qlr::Vector2 corner = record.centre + record.offset[s];
        GrowBox(box, qlr::Vector3(corner.x, corner.y, 0.0f));
    }
    static constexpr std::uint16_t indices[6] = {0, 1, 2, 2, 3, 1};

    m_geometry = Geometry{4, 2};
    m_draw = SetBufferSizes(4, 6) && UploadGeometry(GetVertexBuffer(), vertices, 4, GetIndexBuffer(), indices, 6);
    FinishBuild(entity, box);
}

void StrategyLineMesh::Rebuild()
{
    SetLine(nullptr, m_start, m_end, m_startWidth, m_endWidth, m_oneSided, true);
}

} // namespace strategymap
