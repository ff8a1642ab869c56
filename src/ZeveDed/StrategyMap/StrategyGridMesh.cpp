#include "ZeveDed/StrategyMap/StrategyGridMesh.h"

#include <cfloat>

#include "render/qlr_rendvertexbuffer.h"

namespace strategymap {

namespace {

// The positions of one family of lines: `lines` of them over the extent
// when plain, or the s - 1 fine lines of each of the lines - 1 cells.
class LineSpread {
public:
    LineSpread(float extent, std::int32_t lines, std::int32_t s)
        : m_step(extent / float(lines - 1)), m_start(-extent * 0.5f), m_count(lines), m_s(s)
    {
        if (s > 0) {
            m_step /= float(s);
            m_count = (lines - 1) * (s - 1);
        }
    }
    std::int32_t Count() const { return m_count; }
    // For i = 0, 1, ... in order: each cell's first fine line moves the start
    // one step on, past the plain line at the cell's border.
    float At(std::int32_t i)
    {
        if (m_s > 0 && i % (m_s - 1) == 0)
            m_start += m_step;
        return float(i) * m_step + m_start;
    }

private:
    float m_step;
    float m_start;
    std::int32_t m_count;
    std::int32_t m_s;
};

} // namespace

StrategyGridMesh::StrategyGridMesh(const char* materialName, std::int32_t linesAcross, std::int32_t linesAlong,
                                   std::int32_t subdivision)
    : VStrategyObject(materialName), m_linesAcross(linesAcross), m_linesAlong(linesAlong),
      m_subdivision(subdivision)
{
    m_primitiveType = LineList;
}

void StrategyGridMesh::SetSize(qlr::Entity* entity, float width, float height)
{
    // A grid left unbuilt (its buffer refused) is laid again.
    if (width == m_width && height == m_height && m_draw)
        return;
    m_width = width;
    m_height = height;
    Build(entity);
}

std::uint32_t StrategyGridMesh::CountVertices() const
{
    // A family needs two lines to spread over its extent.
    const std::int32_t a = m_linesAcross, b = m_linesAlong;
    if (a < 2 || b < 2)
        return 0;
    const std::int32_t s = m_subdivision == 1 ? 0 : m_subdivision;
    if (s < 0)
        return 0;
    return s > 0 ? std::uint32_t(2 * (s - 1) * (a + b - 2)) : std::uint32_t(2 * (a + b));
}

void StrategyGridMesh::Build(qlr::Entity* entity)
{
    const std::int32_t s = m_subdivision == 1 ? 0 : m_subdivision;
    const std::uint32_t count = CountVertices();
    m_geometry = Geometry{count, count / 2};
    m_draw = false;
    if (count == 0 || !SetBufferSizes(count, 0))
        return;
    auto* out = static_cast<Vertex*>(GetVertexBuffer()->Lock(0, count, DiscardLock));
    if (!out)
        return;

    qlr::AAB box(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    auto line = [&](const qlr::Vector3& a, const qlr::Vector3& b) {
        *out++ = Vertex{a, zero, 0.0f, 0.0f};
        *out++ = Vertex{b, zero, 1.0f, 1.0f};
        GrowBox(box, a);
        GrowBox(box, b);
    };
    const float halfWidth = m_width * 0.5f;
    const float halfHeight = m_height * 0.5f;
    LineSpread across(m_height, m_linesAcross, s);
    for (std::int32_t i = 0; i < across.Count(); ++i) {
        const float y = across.At(i);
        line(qlr::Vector3(-halfWidth, y, 0.0f), qlr::Vector3(halfWidth, y, 0.0f));
    }
    LineSpread along(m_width, m_linesAlong, s);
    for (std::int32_t i = 0; i < along.Count(); ++i) {
        const float x = along.At(i);
        line(qlr::Vector3(x, -halfHeight, 0.0f), qlr::Vector3(x, halfHeight, 0.0f));
    }
    GetVertexBuffer()->Unlock();

    m_draw = true;
    FinishBuild(entity, box);
}

} // namespace strategymap
