#include "ZeveDed/Strategy/VStrategyGrid.h"

#include <cfloat>
#include <cmath>

#include "core/qlr_logseam.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_entity.h"

namespace {

// Writes the line from a to b: two vertices without a normal, texture
// coordinates (0, 0) and (1, 1).
VStrategyObject::Vertex* WriteLine(VStrategyObject::Vertex* out, const qlr::Vector3& a, const qlr::Vector3& b)
{
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    *out++ = {a, zero, 0.0f, 0.0f};
    *out++ = {b, zero, 1.0f, 1.0f};
    return out;
}

void AddToBox(qlr::AAB& box, const qlr::Vector3& point)
{
    for (int i = 0; i < 3; ++i) {
        box.min[i] = std::fmin(box.min[i], point[i]);
        box.max[i] = std::fmax(box.max[i], point[i]);
    }
}

// The positions of the lines across one extent: `lines` of them from -size / 2
// to size / 2 when plain; with s subdivisions the s - 1 inner lines of each
// of the lines - 1 cells.
struct LineSpread {
    float step;
    float start;
    std::uint32_t count;
    std::uint32_t s;

    LineSpread(float size, std::uint32_t lines, std::uint32_t subdivisions)
        : step(size / float(lines - 1)), start(-size * 0.5f), count(lines), s(subdivisions)
    {
        if (s > 0) {
            step /= float(s);
            count = (lines - 1) * (s - 1);
        }
    }
    // Called for i = 0, 1, ... in order: each cell's first inner line moves
    // the start one step on, past the cell's border.
    float At(std::uint32_t i)
    {
        if (s > 0 && i % (s - 1) == 0)
            start += step;
        return float(i) * step + start;
    }
};

} // namespace

VStrategyGrid::VStrategyGrid(const char* materialName, std::uint32_t rowCount, std::uint32_t columnCount,
                             std::uint32_t subdivisions)
    : VStrategyObject(materialName), m_rowCount(rowCount), m_columnCount(columnCount), m_subdivisions(subdivisions)
{
    m_primitiveType = LineList;
}

std::unique_ptr<game::StrategyGridLines> VStrategyGrid::Make(const char* material, unsigned rows, unsigned columns,
                                                             unsigned subdivisions)
{
    return std::make_unique<VStrategyGrid>(material, rows, columns, subdivisions);
}

void VStrategyGrid::SetSize(qlr::Entity* entity, float sizeX, float sizeY)
{
    if (sizeX == m_sizeX && sizeY == m_sizeY && m_built)
        return;
    m_sizeX = sizeX;
    m_sizeY = sizeY;
    Rebuild(entity);
}

std::uint32_t VStrategyGrid::CountVertices() const
{
    if (m_rowCount < 2 || m_columnCount < 2)
        return 0;
    const std::uint32_t s = m_subdivisions == 1 ? 0 : m_subdivisions;
    if (s > 0)
        return 2 * ((m_columnCount - 1) * (s - 1) + (m_rowCount - 1) * (s - 1));
    return 2 * (m_rowCount + m_columnCount);
}

void VStrategyGrid::Rebuild(qlr::Entity* entity)
{
    if (m_subdivisions == 1)
        m_subdivisions = 0;
    const std::uint32_t s = m_subdivisions;
    m_built = false;
    if (m_rowCount < 2 || m_columnCount < 2) {
        if (!m_toldTooFew)
            qlr::LogSeamF(4, "!!! Strategy grid of %u rows and %u columns: a grid needs two of each, none is built",
                          m_rowCount, m_columnCount);
        m_toldTooFew = true;
        m_geometry = Geometry();
        return;
    }
    const std::uint32_t n = CountVertices();
    m_geometry.vertexCount = n;
    m_geometry.start = 0;
    m_geometry.primitiveCount = n / 2;
    if (!CreateBuffers(n))
        return;
    auto* out = static_cast<Vertex*>(GetVertexBuffer()->Lock(0, n, DiscardLock));
    if (!out)
        return;

    qlr::AAB box(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    const float halfX = m_sizeX * 0.5f;
    const float halfY = m_sizeY * 0.5f;
    LineSpread rows(m_sizeY, m_rowCount, s);
    for (std::uint32_t i = 0; i < rows.count; ++i) {
        const float y = rows.At(i);
        const qlr::Vector3 a(-halfX, y, 0.0f), b(halfX, y, 0.0f);
        AddToBox(box, a);
        AddToBox(box, b);
        out = WriteLine(out, a, b);
    }
    // The lines along y stay inside the box of those along x.
    LineSpread columns(m_sizeX, m_columnCount, s);
    for (std::uint32_t j = 0; j < columns.count; ++j) {
        const float x = columns.At(j);
        out = WriteLine(out, qlr::Vector3(x, -halfY, 0.0f), qlr::Vector3(x, halfY, 0.0f));
    }
    GetVertexBuffer()->Unlock();

    m_built = true;
    SetBoundingBox(box, (box.max - box.min).Length() * 0.5f);
    if (entity)
        entity->DirtyFlags(0);
}
