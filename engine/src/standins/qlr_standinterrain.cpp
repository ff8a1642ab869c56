#include "standins/qlr_standinterrain.h"

#include <algorithm>
#include <cmath>

#include "world/qlr_bspmodel.h"
#include "world/qlr_entitysource.h"
#include "world/qlr_world.h"

namespace qlr {

StandInTerrain::~StandInTerrain()
{
    UnlinkFromBSP();
}

RenderTarget* StandInTerrain::AdvanceShadowMap(Pipeline*, Vector4& out)
{
    ++m_iShadowMapRequests;
    const float w = m_Box.max.x - m_Box.min.x;
    const float h = m_Box.max.y - m_Box.min.y;
    if (!m_pShadowMap || w <= 0.0f || h <= 0.0f) {
        out = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        return nullptr;
    }
    out = Vector4(1.0f / w, 1.0f / h, m_Box.min.x, m_Box.min.y);
    return m_pShadowMap;
}

void StandInTerrain::Build(const Vector3& corner, int width, int height, float unitScale)
{
    const float ex = corner.x + unitScale * static_cast<float>(width);
    const float ey = corner.y + unitScale * static_cast<float>(height);
    m_Box = AAB(corner.x, corner.y, corner.z, ex, ey, corner.z);
    m_iBlocksX = (static_cast<uint>(width) + BLOCK_VERTICES - 1) / BLOCK_VERTICES;
    m_iBlocksY = (static_cast<uint>(height) + BLOCK_VERTICES - 1) / BLOCK_VERTICES;
    const float step = unitScale * static_cast<float>(BLOCK_VERTICES);
    m_Blocks.clear();
    m_QuadMaterials.clear();
    m_QuadMaterials.resize(static_cast<size_t>(m_iBlocksX) * m_iBlocksY);
    m_BlockMaxHeights.assign(static_cast<size_t>(m_iBlocksX) * m_iBlocksY, corner.z);
    m_Blocks.reserve(static_cast<size_t>(m_iBlocksX) * m_iBlocksY);
    for (uint y = 0; y < m_iBlocksY; ++y) {
        for (uint x = 0; x < m_iBlocksX; ++x) {
            const float x0 = corner.x + step * static_cast<float>(x);
            const float y0 = corner.y + step * static_cast<float>(y);
            m_Blocks.emplace_back(this,
                                  AAB(x0, y0, corner.z, std::min(x0 + step, ex), std::min(y0 + step, ey), corner.z));
        }
    }
    m_iSizeX = width + 1;
    m_iSizeY = height + 1;
    m_fCellSize = unitScale;
    m_fInvCellSize = 1.0f / unitScale;
    m_Origin = Vector3(corner.x, corner.y, 0.0f);
    const long level = std::clamp(std::lround(corner.z) + SAMPLE_ZERO, 0L, 65535L);
    m_Heights.assign(static_cast<size_t>(m_iSizeX) * static_cast<size_t>(m_iSizeY), static_cast<uint16_t>(level));
    m_fMinHeight = m_fMaxHeight = static_cast<float>(level - SAMPLE_ZERO);
    std::fill(m_BlockMaxHeights.begin(), m_BlockMaxHeights.end(), m_fMaxHeight);
}

void StandInTerrain::SetHeightMap(const uint16_t* samples)
{
    std::copy(samples, samples + m_Heights.size(), m_Heights.begin());
    m_fMinHeight = 65535.0f;
    m_fMaxHeight = -65535.0f;
    for (uint by = 0; by < m_iBlocksY; ++by) {
        for (uint bx = 0; bx < m_iBlocksX; ++bx) {
            // A block's cells and the vertices on its far edges.
            const int x0 = static_cast<int>(bx << BLOCK_SHIFT);
            const int y0 = static_cast<int>(by << BLOCK_SHIFT);
            const int x1 = std::min(x0 + static_cast<int>(BLOCK_VERTICES), m_iSizeX - 1);
            const int y1 = std::min(y0 + static_cast<int>(BLOCK_VERTICES), m_iSizeY - 1);
            float lo = 65535.0f;
            float hi = -65535.0f;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    lo = std::min(lo, GetHeight(x, y));
                    hi = std::max(hi, GetHeight(x, y));
                }
            m_BlockMaxHeights[by * m_iBlocksX + bx] = hi;
            m_fMinHeight = std::min(m_fMinHeight, lo);
            m_fMaxHeight = std::max(m_fMaxHeight, hi);
        }
    }
}

uint StandInTerrain::GetBlockIndexOfPoint(int x, int y) const
{
    const uint bx = std::min(static_cast<uint>(std::max(x, 0)) >> BLOCK_SHIFT, m_iBlocksX - 1);
    const uint by = std::min(static_cast<uint>(std::max(y, 0)) >> BLOCK_SHIFT, m_iBlocksY - 1);
    return by * m_iBlocksX + bx;
}

void StandInTerrain::GetBlockOrigin(int x, int y, int& originX, int& originY) const
{
    const uint bx = m_iBlocksX ? std::min(static_cast<uint>(std::max(x, 0)) >> BLOCK_SHIFT, m_iBlocksX - 1) : 0;
    const uint by = m_iBlocksY ? std::min(static_cast<uint>(std::max(y, 0)) >> BLOCK_SHIFT, m_iBlocksY - 1) : 0;
    originX = static_cast<int>(bx << BLOCK_SHIFT);
    originY = static_cast<int>(by << BLOCK_SHIFT);
}

void StandInTerrain::SetPhysType(int x, int y, uint type)
{
    if (m_Blocks.empty() || x < 0 || y < 0 || x >= m_iSizeX || y >= m_iSizeY)
        return;
    std::unique_ptr<StandInTerrainQuadMaterial>& material = m_QuadMaterials[GetBlockIndexOfPoint(x, y)];
    if (!material)
        material = std::make_unique<StandInTerrainQuadMaterial>();
    int ox = 0;
    int oy = 0;
    GetBlockOrigin(x, y, ox, oy);
    material->SetType(x - ox, y - oy, type);
}

uint StandInTerrain::GetQuadPhysMaterialTC(float u, float v) const
{
    if (m_Blocks.empty())
        return 0;
    // The grid point at or below the coordinates; outside the grid the edge.
    auto point = [](float t, int size) {
        const float at = t * static_cast<float>(size - 1);
        if (!(at > 0.0f))
            return 0;
        return at >= static_cast<float>(size - 1) ? size - 1 : static_cast<int>(at);
    };
    const int x = point(u, m_iSizeX);
    const int y = point(v, m_iSizeY);
    const TerrainQuadMaterial* material = GetQuadMaterial(GetBlockIndexOfPoint(x, y));
    if (!material)
        return 0;
    int ox = 0;
    int oy = 0;
    GetBlockOrigin(x, y, ox, oy);
    return material->GetPhysMaterial(x - ox, y - oy);
}

namespace {

// The segment from a to b meets the triangle (c0, c1, c2): fraction and
// barycentric coordinates, edges widened by the tolerance.
bool SegmentTriangle(const Vector3& a, const Vector3& b, const Vector3& c0, const Vector3& c1, const Vector3& c2,
                     float tolerance, float& t, float& bu, float& bv)
{
    const Vector3 d = b - a;
    const Vector3 e1 = c1 - c0;
    const Vector3 e2 = c2 - c0;
    const Vector3 p = Vector3::Cross(d, e2);
    const float det = Vector3::Dot(e1, p);
    if (!(std::fabs(det) > 1e-12f))
        return false;
    const float inv = 1.0f / det;
    const Vector3 s = a - c0;
    bu = Vector3::Dot(s, p) * inv;
    if (bu < -tolerance || bu > 1.0f + tolerance)
        return false;
    const Vector3 q = Vector3::Cross(s, e1);
    bv = Vector3::Dot(d, q) * inv;
    if (bv < -tolerance || bu + bv > 1.0f + tolerance)
        return false;
    t = Vector3::Dot(e2, q) * inv;
    return t >= 0.0f && t <= 1.0f;
}

} // namespace

bool StandInTerrain::TestTerrainQuadSimple(const Vector3& start, const Vector3& end, TerrainTriangle& out, int cellX,
                                           int cellY, float tolerance) const
{
    if (cellX < 0 || cellY < 0 || cellX >= m_iSizeX - 1 || cellY >= m_iSizeY - 1)
        return false;
    const float x0 = static_cast<float>(cellX);
    const float y0 = static_cast<float>(cellY);
    const Vector3 p00(x0, y0, GetHeight(cellX, cellY));
    const Vector3 p10(x0 + 1.0f, y0, GetHeight(cellX + 1, cellY));
    const Vector3 p01(x0, y0 + 1.0f, GetHeight(cellX, cellY + 1));
    const Vector3 p11(x0 + 1.0f, y0 + 1.0f, GetHeight(cellX + 1, cellY + 1));
    // The two triangles as the physics shape makes them.
    const Vector3 triangles[2][3] = {{p11, p10, p00}, {p00, p11, p01}};
    bool hit = false;
    for (const auto& c : triangles) {
        float t, bu, bv;
        if (!SegmentTriangle(start, end, c[0], c[1], c[2], tolerance, t, bu, bv) || (hit && !(t < out.fraction)))
            continue;
        hit = true;
        out.corners[0] = c[0];
        out.corners[1] = c[1];
        out.corners[2] = c[2];
        out.fraction = t;
        const Vector3 at = start + (end - start) * t;
        out.u = at.x / static_cast<float>(m_iSizeX - 1);
        out.v = at.y / static_cast<float>(m_iSizeY - 1);
    }
    return hit;
}

bool StandInTerrain::TestIntersectionTTT(const Vector3& start, const Vector3& end, const Vector3&,
                                         TerrainTriangle& out, uint) const
{
    if (m_iSizeX < 2 || m_iSizeY < 2)
        return false;
    // Walks the cells the segment's shadow crosses, nearest first; the
    // walk is bounded by the grid.
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const int lastX = m_iSizeX - 2;
    const int lastY = m_iSizeY - 2;
    auto cell = [](float c, int last) {
        if (!(c > 0.0f))
            return 0;
        return c >= static_cast<float>(last) ? last : static_cast<int>(c);
    };
    int x = cell(start.x, lastX);
    int y = cell(start.y, lastY);
    const int endX = cell(end.x, lastX);
    const int endY = cell(end.y, lastY);
    const int stepX = dx > 0.0f ? 1 : -1;
    const int stepY = dy > 0.0f ? 1 : -1;
    const float big = 3.0e38f;
    const float deltaX = dx != 0.0f ? std::fabs(1.0f / dx) : big;
    const float deltaY = dy != 0.0f ? std::fabs(1.0f / dy) : big;
    float nextX =
        dx != 0.0f ? ((stepX > 0 ? static_cast<float>(x + 1) - start.x : start.x - static_cast<float>(x)) * deltaX)
                   : big;
    float nextY =
        dy != 0.0f ? ((stepY > 0 ? static_cast<float>(y + 1) - start.y : start.y - static_cast<float>(y)) * deltaY)
                   : big;
    for (int guard = m_iSizeX + m_iSizeY; guard > 0; --guard) {
        if (TestTerrainQuadSimple(start, end, out, x, y, 0.001f))
            return true;
        if (x == endX && y == endY)
            return false;
        if (x != endX && (y == endY || nextX < nextY)) {
            x += stepX;
            nextX += deltaX;
        } else {
            y += stepY;
            nextY += deltaY;
        }
        if (x < 0 || y < 0 || x > lastX || y > lastY)
            return false;
    }
    return false;
}

bool StandInTerrain::_OBBIntersection(const AAB& box, const Matrix43* matrix, const AAB*) const
{
    const AAB b = matrix ? AAB::Transform(box, *matrix) : box;
    return b.min.x <= m_Box.max.x && b.max.x >= m_Box.min.x && b.min.y <= m_Box.max.y && b.max.y >= m_Box.min.y &&
           b.min.z <= GetGround();
}

int StandInTerrain::IsPointVisibleWC(const Vector3& start, const Vector3& end, void*, uint) const
{
    const float g = GetGround();
    const float a = start.z - g;
    const float b = end.z - g;
    if ((a > 0.0f && b > 0.0f) || (a < 0.0f && b < 0.0f) || a == b)
        return 0;
    const float t = a / (a - b);
    const float x = start.x + (end.x - start.x) * t;
    const float y = start.y + (end.y - start.y) * t;
    return x >= m_Box.min.x && x <= m_Box.max.x && y >= m_Box.min.y && y <= m_Box.max.y ? 1 : 0;
}

bool StandInTerrain::InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask)
{
    if (m_iVisibleFrame != frame) {
        m_iVisibleFrame = frame;
        ResetVisibleBlocks();
    }
    m_Visible.push_back(VisibleBlock{block, distance, windMask});
    ++m_iVisibleBlocks;
    return true;
}

void StandInTerrain::Prepare(Pipeline*, const ViewFrustum&, const CameraParams&, uint, uint)
{
    ++m_iPrepares;
}

void StandInTerrain::Render(Pipeline*, const ViewFrustum&, uint)
{
    ++m_iRenders;
}

namespace {

bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class TerrainLinkIterator : public SceneIterator {
public:
    TerrainLinkIterator(TerrainBlock* block, bool link) : m_pBlock(block), m_bLink(link) {}
    bool OnLeaf(_WNode* node) override
    {
        if (!node->contents)
            return true;
        auto* leaf = static_cast<MLeaf*>(node);
        if (m_bLink)
            leaf->InsertObject(m_pBlock, LOBJ_TERRAIN);
        else
            leaf->RemoveObject(m_pBlock);
        return true;
    }

private:
    TerrainBlock* m_pBlock;
    bool m_bLink;
};

void WalkBlocks(StandInTerrain* terrain, BaseWorld* world, bool link)
{
    if (!world)
        return;
    _WNode* top = world->FindBBoxTopNode(nullptr, terrain->GetBoundingBox());
    if (!top)
        return;
    for (uint y = 0; y < terrain->GetBlockCountY(); ++y) {
        for (uint x = 0; x < terrain->GetBlockCountX(); ++x) {
            TerrainBlock* block = terrain->GetBlock(x, y);
            if (block->IsDisabled())
                continue;
            TerrainLinkIterator it(block, link);
            world->QuerySceneByAABB(top, block->GetBoundingBox(), &it);
        }
    }
}

} // namespace

bool StandInTerrain::Load(const EntitySource* source, CStr, CStr)
{
    if (!source)
        return false;
    const Vector3 coords = source->GetVectorDef(CStr("coords"), Vector3(0, 0, 0));
    const int width = source->GetIntDef(CStr("width"), 0);
    const int height = source->GetIntDef(CStr("height"), 0);
    const float scale = source->GetFloatDef(CStr("unitscale"), 0.0f);
    if (!Finite(coords) || width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE ||
        !std::isfinite(scale) || scale <= 0.0f || !std::isfinite(coords.x + scale * static_cast<float>(width)) ||
        !std::isfinite(coords.y + scale * static_cast<float>(height)))
        return false;
    UnlinkFromBSP();
    Build(coords, width, height, scale);
    LinkToBSP();
    return true;
}

void StandInTerrain::LinkToBSP()
{
    WalkBlocks(this, m_pWorld, true);
    m_bLinked = true;
}

void StandInTerrain::UnlinkFromBSP()
{
    if (!m_bLinked)
        return;
    WalkBlocks(this, m_pWorld, false);
    m_bLinked = false;
}

bool StandInTerrain::Trace(BaseTrace* trace)
{
    const float g = GetGround();
    const float s = trace->start.z + trace->mins.z - g;
    const float e = trace->end.z + trace->mins.z - g;
    auto inside = [this](const Vector3& p) {
        return p.x >= m_Box.min.x && p.x <= m_Box.max.x && p.y >= m_Box.min.y && p.y <= m_Box.max.y;
    };
    if (s < 0.0f) {
        if (!inside(trace->start))
            return true;
        trace->startSolid = 1;
        trace->fraction = 0.0f;
    } else if (e < 0.0f) {
        float f = (s - World::EPSILON) / (s - e);
        f = f < 0.0f ? 0.0f : f;
        if (f >= trace->fraction || !inside(trace->start + (trace->end - trace->start) * f))
            return true;
        trace->fraction = f;
    } else {
        return true;
    }
    trace->contents = C_SOLID;
    trace->surfaceFlags = 0;
    trace->material = nullptr;
    trace->plane = MPlane(Vector3(0, 0, 1), g, 0x80000008u);
    return false;
}

namespace {

// The world makes its terrains through this maker.
[[maybe_unused]] const bool g_bChosen = Terrain::SetMaker(
    [](BaseWorld* world, TERRAIN_MODE mode) -> Terrain* { return new StandInTerrain(world, mode); });

} // namespace

} // namespace qlr
