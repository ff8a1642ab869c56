#include "standins/qlr_terrainstandin.h"

#include <algorithm>
#include <cmath>

namespace qlr {

Terrain::~Terrain() { UnlinkFromBSP(); }

RenderTarget* Terrain::AdvanceShadowMap(Pipeline*, Vector4& out)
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

void Terrain::Build(const Vector3& corner, int width, int height, float unitScale)
{
    const float ex = corner.x + unitScale * static_cast<float>(width);
    const float ey = corner.y + unitScale * static_cast<float>(height);
    m_Box = AAB(corner.x, corner.y, corner.z, ex, ey, corner.z);
    m_iBlocksX = (static_cast<uint>(width) + BLOCK_VERTICES - 1) / BLOCK_VERTICES;
    m_iBlocksY = (static_cast<uint>(height) + BLOCK_VERTICES - 1) / BLOCK_VERTICES;
    const float step = unitScale * static_cast<float>(BLOCK_VERTICES);
    m_Blocks.clear();
    m_Blocks.reserve(static_cast<size_t>(m_iBlocksX) * m_iBlocksY);
    for (uint y = 0; y < m_iBlocksY; ++y) {
        for (uint x = 0; x < m_iBlocksX; ++x) {
            const float x0 = corner.x + step * static_cast<float>(x);
            const float y0 = corner.y + step * static_cast<float>(y);
            m_Blocks.emplace_back(this, AAB(x0, y0, corner.z, std::min(x0 + step, ex), std::min(y0 + step, ey),
                                            corner.z));
        }
    }
}

bool Terrain::_OBBIntersection(const AAB& box, const Matrix43* matrix, const AAB*) const
{
    const AAB b = matrix ? AAB::Transform(box, *matrix) : box;
    return b.min.x <= m_Box.max.x && b.max.x >= m_Box.min.x && b.min.y <= m_Box.max.y && b.max.y >= m_Box.min.y &&
           b.min.z <= GetGround();
}

int Terrain::IsPointVisibleWC(const Vector3& start, const Vector3& end, void*, uint) const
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

bool Terrain::InsertVisibleBlock(TerrainBlock* block, uint frame, float distance, uint windMask)
{
    if (m_iVisibleFrame != frame) {
        m_iVisibleFrame = frame;
        ResetVisibleBlocks();
    }
    m_Visible.push_back(VisibleBlock{block, distance, windMask});
    ++m_iVisibleBlocks;
    return true;
}

void Terrain::Prepare(Pipeline*, const ViewFrustum&, const CameraParams&, uint, uint) { ++m_iPrepares; }

void Terrain::Render(Pipeline*, const ViewFrustum&, uint) { ++m_iRenders; }

} // namespace qlr
