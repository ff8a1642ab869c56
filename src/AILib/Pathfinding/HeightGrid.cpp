#include "AILib/Pathfinding/HeightGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AILib/Pathfinding/GridLine.h"
#include "math/qlr_intersection.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"
#include "world/qlr_world.h"

namespace {

float SnapDown(float value, float step)
{
    return step * std::floor(value / step) - step * 0.5f;
}

float SnapUp(float value, float step)
{
    return step * std::ceil(value / step) + step * 0.5f;
}

std::int8_t ClampValue(float value)
{
    return static_cast<std::int8_t>(std::clamp(value, static_cast<float>(HeightGrid::kNoHeight),
                                               static_cast<float>(HeightGrid::kMaxValue)));
}

int Side(float extent, float cell)
{
    return std::max(static_cast<int>(std::floor(extent / cell)), 1);
}

} // namespace

HeightGrid::HeightGrid(const qlr::AAB& box, float cellSize, float heightScale)
    : m_box(qlr::Vector3(SnapDown(box.min.x, cellSize), SnapDown(box.min.y, cellSize), kBoxBottom),
            qlr::Vector3(SnapUp(box.max.x, cellSize), SnapUp(box.max.y, cellSize), kBoxTop)),
      m_cellSize(cellSize), m_heightScale(heightScale), m_columns(Side(m_box.max.x - m_box.min.x, cellSize)),
      m_rows(Side(m_box.max.y - m_box.min.y, cellSize))
{
    m_cells.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), kNoHeight);
}

std::int8_t HeightGrid::GetCell(int column, int row) const
{
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return kNoHeight;
    return m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                   static_cast<std::size_t>(column)];
}

void HeightGrid::SetCell(int column, int row, std::int8_t value)
{
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return;
    m_cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column)] =
        value;
}

bool HeightGrid::CellOf(const qlr::Vector3& point, int& column, int& row) const
{
    const float cx = std::floor((point.x - m_box.min.x) / m_cellSize);
    const float cy = std::floor((point.y - m_box.min.y) / m_cellSize);
    // NaN fails both tests.
    if (!(cx >= 0.0f && cx < static_cast<float>(m_columns)) || !(cy >= 0.0f && cy < static_cast<float>(m_rows)))
        return false;
    column = static_cast<int>(cx);
    row = static_cast<int>(cy);
    return true;
}

qlr::Vector3 HeightGrid::CellCentre(int column, int row) const
{
    return qlr::Vector3(m_box.min.x + static_cast<float>(column) * m_cellSize + m_cellSize * 0.5f,
                        m_box.min.y + static_cast<float>(row) * m_cellSize + m_cellSize * 0.5f, 0.0f);
}

void HeightGrid::BuildFromTerrain(const qlr::Terrain& terrain)
{
    const float h = m_cellSize * 0.5f;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c) {
            const qlr::Vector3 centre = CellCentre(c, r);
            const float xs[5] = {centre.x, centre.x - h, centre.x + h, centre.x - h, centre.x + h};
            const float ys[5] = {centre.y, centre.y - h, centre.y - h, centre.y + h, centre.y + h};
            float highest = -std::numeric_limits<float>::max();
            bool answered = false;
            for (int i = 0; i < 5; ++i) {
                float z = 0.0f;
                if (terrain.GetHeightWC(xs[i], ys[i], z)) {
                    highest = std::max(highest, z);
                    answered = true;
                }
            }
            if (answered)
                SetCell(c, r, ClampValue(std::ceil(highest / m_heightScale)));
        }
}

float HeightGrid::TraceEntity(qlr::Entity* entity, const qlr::Vector3& from, const qlr::Vector3& to) const
{
    auto* world = entity ? dynamic_cast<qlr::World*>(entity->GetWorld()) : nullptr;
    if (!world)
        return 1.0f;
    qlr::MTrace trace;
    trace.flags = kTraceFlags;
    trace.SetSegment(from, to);
    if (world->ClipToEntity(entity, &trace))
        return 1.0f;
    return trace.fraction;
}

void HeightGrid::Stamp(qlr::Entity* entity, const qlr::AAB& box, bool raise)
{
    const float top = box.max.z;
    // Things below sea level do not count.
    if (!(top > 0.0f))
        return;
    const qlr::Vector3 snappedMin(SnapDown(box.min.x, m_cellSize), SnapDown(box.min.y, m_cellSize),
                                  SnapDown(box.min.z, m_heightScale));
    const qlr::Vector3 snappedMax(SnapUp(box.max.x, m_cellSize), SnapUp(box.max.y, m_cellSize),
                                  SnapUp(box.max.z, m_heightScale));
    // A box beside the grid would otherwise be clamped onto its border cells.
    if (snappedMax.x <= m_box.min.x || snappedMin.x >= m_box.max.x || snappedMax.y <= m_box.min.y ||
        snappedMin.y >= m_box.max.y)
        return;
    auto range = [this](float from, float to, float origin, int count, int& first, int& last) {
        first = std::clamp(static_cast<int>((from - origin) / m_cellSize), 0, count - 1);
        last = std::clamp(static_cast<int>((to - origin) / m_cellSize), 0, count - 1);
    };
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    range(snappedMin.x, snappedMax.x, m_box.min.x, m_columns, c0, c1);
    range(snappedMin.y, snappedMax.y, m_box.min.y, m_rows, r0, r1);
    if (raise) {
        const std::int8_t v = ClampValue(std::ceil(top / m_heightScale));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (GetCell(c, r) < v)
                    SetCell(c, r, v);
        return;
    }
    const float d = kTraceOffset * m_cellSize;
    const float offsets[4][2] = {{d, d}, {-d, d}, {-d, -d}, {d, -d}};
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const qlr::Vector3 centre = CellCentre(c, r);
            float height = CellHeight(c, r);
            for (const auto& offset : offsets) {
                const qlr::Vector3 from(centre.x + offset[0], centre.y + offset[1], snappedMax.z);
                const qlr::Vector3 to(centre.x + offset[0], centre.y + offset[1], snappedMin.z);
                const float fraction = TraceEntity(entity, from, to);
                if (fraction < 1.0f)
                    height = std::max(height, from.z + (to.z - from.z) * fraction);
            }
            SetCell(c, r, static_cast<std::int8_t>(std::lround(std::clamp(
                              height / m_heightScale, static_cast<float>(kNoHeight), static_cast<float>(kMaxValue)))));
        }
}

void HeightGrid::StampEntity(qlr::Entity* entity, bool raise)
{
    if (entity)
        Stamp(entity, entity->ComputeBoundBox(), raise);
}

void HeightGrid::StampEntityLowered(qlr::Entity* entity, float lowering)
{
    if (!entity)
        return;
    qlr::AAB box = entity->GetBBox();
    box.max.z -= lowering;
    Stamp(entity, box, true);
}

bool HeightGrid::HitCell(int column, int row, const qlr::Vector3& from, const qlr::Vector3& to,
                         SegmentHit& best) const
{
    const float h = CellHeight(column, row);
    const qlr::Vector3 centre = CellCentre(column, row);
    const qlr::Vector3 g(centre.x, centre.y, h);
    // The neighbours up, right, down and left, each at its own height (the
    // cell's where it lies outside the grid).
    auto neighbourHeight = [&](int c, int r) {
        return c < 0 || c >= m_columns || r < 0 || r >= m_rows ? h : CellHeight(c, r);
    };
    const qlr::Vector3 n[4] = {
        qlr::Vector3(g.x, g.y + m_cellSize, neighbourHeight(column, row + 1)),
        qlr::Vector3(g.x + m_cellSize, g.y, neighbourHeight(column + 1, row)),
        qlr::Vector3(g.x, g.y - m_cellSize, neighbourHeight(column, row - 1)),
        qlr::Vector3(g.x - m_cellSize, g.y, neighbourHeight(column - 1, row)),
    };
    const float low = std::min(from.z, to.z);
    if (low > h && low > n[0].z && low > n[1].z && low > n[2].z && low > n[3].z)
        return false;
    const qlr::Vector3 delta = to - from;
    const float length = delta.Length();
    if (!(length > 0.0f))
        return false;
    const qlr::Vector3 direction = delta * (1.0f / length);
    bool found = false;
    for (int i = 0; i < 4; ++i) {
        const qlr::Vector3 e1 = n[(i + 1) % 4] - g;
        const qlr::Vector3 e2 = n[i] - g;
        float u = 0.0f, v = 0.0f;
        if (!qlr::IntersectionLineTriangleEdges(from, direction, g, e1, e2, &u, &v))
            continue;
        qlr::Vector3 normal = qlr::Vector3::Cross(e1, e2);
        const float normalLength = normal.Length();
        if (!(normalLength > 0.0f))
            continue;
        normal = normal * (1.0f / normalLength);
        const float a = qlr::Vector3::Dot(normal, from) - qlr::Vector3::Dot(normal, g);
        const float b = qlr::Vector3::Dot(normal, to) - qlr::Vector3::Dot(normal, g);
        if (a == b)
            continue;
        float fraction = a / (a - b);
        // The engine's test takes the whole line: a crossing behind the
        // start is no hit of the segment (only rounding is clamped).
        if (fraction < -kFractionSlack)
            continue;
        fraction = std::clamp(fraction, 0.0f, 1.0f);
        if (fraction < 1.0f && fraction < best.fraction) {
            best.fraction = fraction;
            best.normal = normal;
            found = true;
        }
    }
    return found;
}

void HeightGrid::IntersectSegment(SegmentHit& hit, const qlr::Vector3& from, const qlr::Vector3& to) const
{
    hit = SegmentHit();
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!CellOf(from, c0, r0) || !CellOf(to, c1, r1))
        return;
    GridLine line(c0, r0, c1, r1);
    int c = 0, r = 0;
    while (line.Next(c, r))
        if (HitCell(c, r, from, to, hit)) {
            hit.point = from + (to - from) * hit.fraction;
            return;
        }
}

bool HeightGrid::GetHeight(const qlr::Vector3& point, float& height, const NavUnit*) const
{
    int c = 0, r = 0;
    if (!CellOf(point, c, r))
        return false;
    // The grid's own cast: the point is in the grid's frame already.
    SegmentHit hit;
    HeightGrid::IntersectSegment(hit, qlr::Vector3(point.x, point.y, m_box.max.z),
                                 qlr::Vector3(point.x, point.y, m_box.min.z));
    height = hit.IsHit() ? hit.point.z : 0.0f;
    return true;
}
