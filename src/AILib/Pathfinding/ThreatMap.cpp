#include "AILib/Pathfinding/ThreatMap.h"

#include <algorithm>
#include <cmath>

#include "AILib/Pathfinding/ThreatMapWorld.h"
#include "AILib/Pathfinding/ThreatUnit.h"

namespace {

constexpr float kBoxHeight = 32000.0f;

float ClampThreat(float value)
{
    return std::clamp(value, 0.0f, ThreatMap::kMaxThreat);
}

bool IsZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

int CellsAlong(float extent, float cellSize)
{
    return std::max(static_cast<int>(std::floor(extent / cellSize)), 1);
}

} // namespace

ThreatMap::ThreatMap(const qlr::AAB& box, float cellSize, std::uint32_t side, const ThreatMapWorld* world)
    : m_side(side), m_world(world), m_cellSize(cellSize)
{
    const float half = cellSize * 0.5f;
    m_bounds.min = qlr::Vector3(cellSize * std::floor(box.min.x / cellSize) - half,
                                cellSize * std::floor(box.min.y / cellSize) - half, -kBoxHeight);
    m_bounds.max = qlr::Vector3(cellSize * std::ceil(box.max.x / cellSize) + half,
                                cellSize * std::ceil(box.max.y / cellSize) + half, kBoxHeight);
    m_columns = CellsAlong(m_bounds.max.x - m_bounds.min.x, cellSize);
    m_rows = CellsAlong(m_bounds.max.y - m_bounds.min.y, cellSize);
    m_cellCount = m_columns * m_rows;
    m_values = std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(m_cellCount));
}

ThreatMap::~ThreatMap() = default;

bool ThreatMap::CellOf(const qlr::Vector3& point, int& column, int& row) const
{
    if (!m_bounds.Contains(point))
        return false;
    column = std::clamp(static_cast<int>((point.x - m_bounds.min.x) / m_cellSize), 0, m_columns - 1);
    row = std::clamp(static_cast<int>((point.y - m_bounds.min.y) / m_cellSize), 0, m_rows - 1);
    return true;
}

qlr::Vector3 ThreatMap::CellCentre(int index) const
{
    const int column = index % m_columns;
    const int row = index / m_columns;
    const float x = m_bounds.min.x + static_cast<float>(column) * m_cellSize + m_cellSize * 0.5f;
    const float y = m_bounds.min.y + static_cast<float>(row) * m_cellSize + m_cellSize * 0.5f;
    float z = 0.0f;
    if (!m_world || !m_world->GetGroundHeight(x, y, z))
        z = 0.0f;
    return qlr::Vector3(x, y, z);
}

float ThreatMap::Sample(const qlr::Vector3& point) const
{
    int column = 0;
    int row = 0;
    if (!CellOf(point, column, row))
        return 0.0f;
    return GetValue(row * m_columns + column);
}

float ThreatMap::UnitThreat(const ThreatUnit& unit, const qlr::Vector3& point, const qlr::Vector3& from)
{
    qlr::Vector3 p = from;
    if (IsZero(p))
        unit.GetThreatPosition(p);
    const float range = unit.GetThreatRange();
    const float dx = point.x - p.x;
    const float dy = point.y - p.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > range)
        return 0.0f;
    const float base = unit.GetThreatFirepower() * 0.5f;
    if (d < 1.0f)
        return base;
    return base * (1.0f - d / range);
}

void ThreatMap::Stamp(const ThreatUnit& unit, const qlr::Vector3& position, float range, bool add)
{
    qlr::AAB box(position.x - range, position.y - range, position.z - range, position.x + range, position.y + range,
                 position.z + range);
    box.min.x = std::max(box.min.x, m_bounds.min.x);
    box.min.y = std::max(box.min.y, m_bounds.min.y);
    box.max.x = std::min(box.max.x, m_bounds.max.x);
    box.max.y = std::min(box.max.y, m_bounds.max.y);
    const qlr::Vector3 size = box.GetSize();
    if (size.x * size.x + size.y * size.y + size.z * size.z < m_cellSize * m_cellSize * 0.25f)
        return;
    int c0 = 0;
    int r0 = 0;
    int c1 = 0;
    int r1 = 0;
    if (!CellOf(box.min, c0, r0) || !CellOf(box.max, c1, r1))
        return;
    for (int row = r0; row <= r1; ++row)
        for (int column = c0; column <= c1; ++column) {
            const int index = row * m_columns + column;
            const float threat = UnitThreat(unit, CellCentre(index), position);
            SetValue(index, ClampThreat(add ? GetValue(index) + threat : GetValue(index) - threat));
        }
}

bool ThreatMap::RebuildStep()
{
    if (m_progress == 0) {
        m_units.clear();
        if (m_world)
            m_world->GatherThreatUnits(m_side, m_units);
    }
    if (m_progress < m_cellCount) {
        const qlr::Vector3 centre = CellCentre(m_progress);
        float sum = 0.0f;
        for (const std::uint32_t serial : m_units) {
            const ThreatUnit* unit = m_world ? m_world->FindThreatUnit(serial) : nullptr;
            if (unit && unit->IsThreatAlive())
                sum += UnitThreat(*unit, centre, qlr::Vector3(0.0f, 0.0f, 0.0f));
        }
        SetValue(m_progress, ClampThreat(sum));
        ++m_progress;
        return false;
    }
    m_progress = 0;
    return true;
}
