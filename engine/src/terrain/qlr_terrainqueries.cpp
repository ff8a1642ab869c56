// The questions the game, the physics, decals and the terrain's own code
// ask of a terrain: heights, triangles and planes under a point, blocks,
// quad materials, holes, disabled blocks, the area estimate and the LOD
// bias of the blocks in a box.
#include <cmath>

#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainquadmaterial.h"

namespace qlr {

float Terrain::GetHeightTC(float x, float y) const
{
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    const double fx = static_cast<double>(x) - ix;
    const double fy = static_cast<double>(y) - iy;
    const uint16_t* row = m_pHeights + static_cast<size_t>(iy) * m_iColumns + ix;
    const double h00 = row[0];
    const double h10 = row[1];
    const double h01 = row[m_iColumns];
    const double h11 = row[m_iColumns + 1];
    // The quad is split on its diagonal from (ix, iy) to (ix + 1, iy + 1).
    if (fx > fy)
        return static_cast<float>(h00 + (h10 - h00) * fx + (h11 - h10) * fy);
    return static_cast<float>(h00 + (h01 - h00) * fy + (h11 - h01) * fx);
}

bool Terrain::WorldToTerrCoordTest(float x, float y, float& tx, float& ty) const
{
    if (!m_pHeights)
        return false;
    const float ax = (x - m_Translation.x) * m_fInvUnitScale;
    const float ay = (y - m_Translation.y) * m_fInvUnitScale;
    // The far edges are outside, and so is anything that is no number.
    if (!(ax >= 0.0f && ax < m_fColumns - 1.0f && ay >= 0.0f && ay < m_fRows - 1.0f))
        return false;
    tx = ax;
    ty = ay;
    return true;
}

bool Terrain::GetHeightWC(float x, float y, float& z) const
{
    float tx, ty;
    if (!WorldToTerrCoordTest(x, y, tx, ty))
        return false;
    z = m_fHeightScale * GetHeightTC(tx, ty) + m_Translation.z;
    return true;
}

void Terrain::GetQuadHeights(int x, int y, float& h00, float& h10, float& h01, float& h11) const
{
    const uint16_t* row = m_pHeights + static_cast<size_t>(y) * m_iColumns + x;
    h00 = row[0];
    h10 = row[1];
    h01 = row[m_iColumns];
    h11 = row[m_iColumns + 1];
}

void Terrain::GetTriangleTC(float x, float y, Vector3& a, Vector3& b, Vector3& c) const
{
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    float h00, h10, h01, h11;
    GetQuadHeights(ix, iy, h00, h10, h01, h11);
    const float fx0 = static_cast<float>(ix);
    const float fy0 = static_cast<float>(iy);
    a = Vector3(fx0, fy0, h00);
    if ((y - x) + static_cast<float>(ix - iy) > 0.0f) {
        b = Vector3(fx0, fy0 + 1.0f, h01);
        c = Vector3(fx0 + 1.0f, fy0 + 1.0f, h11);
    } else {
        b = Vector3(fx0 + 1.0f, fy0 + 1.0f, h11);
        c = Vector3(fx0 + 1.0f, fy0, h10);
    }
}

bool Terrain::GetTriangleWC(const Vector3& point, Vector3& a, Vector3& b, Vector3& c) const
{
    float tx, ty;
    if (!WorldToTerrCoordTest(point.x, point.y, tx, ty))
        return false;
    GetTriangleTC(tx, ty, a, b, c);
    a = TerrToWorldCoord(a);
    b = TerrToWorldCoord(b);
    c = TerrToWorldCoord(c);
    return true;
}

// The plane through the triangle under the point, from its two slopes: a
// triangle's up normal is (-dz/dx, -dz/dy, 1), normalised.
bool Terrain::GetPlaneWC(const Vector3& point, MPlane& plane) const
{
    float tx, ty;
    if (!WorldToTerrCoordTest(point.x, point.y, tx, ty))
        return false;
    const int ix = static_cast<int>(tx);
    const int iy = static_cast<int>(ty);
    float h00, h10, h01, h11;
    GetQuadHeights(ix, iy, h00, h10, h01, h11);
    // Slopes in raw heights a quad; the diagonal as in GetTriangleTC.
    float sx, sy;
    if ((ty - tx) + static_cast<float>(ix - iy) > 0.0f) {
        sx = h11 - h01;
        sy = h01 - h00;
    } else {
        sx = h10 - h00;
        sy = h11 - h10;
    }
    const float k = m_fHeightScale * m_fInvUnitScale;
    const float a = -sx * k;
    const float b = -sy * k;
    const float inv = 1.0f / std::sqrt(a * a + b * b + 1.0f);
    const Vector3 n(a * inv, b * inv, inv);
    const Vector3 corner = TerrToWorldCoord(Vector3(static_cast<float>(ix), static_cast<float>(iy), h00));
    plane = MPlane(n, n.x * corner.x + n.y * corner.y + n.z * corner.z, 0);
    return true;
}

// --- blocks

TerrainBlock* Terrain::GetBlock(uint x, uint y) const
{
    return x < m_Blocks.GetSizeX() && y < m_Blocks.GetSizeY() ? m_Blocks.GetItem(x, y) : nullptr;
}

TerrainBlock* Terrain::GetBlock(uint index) const
{
    return index < m_Blocks.GetItemsCount() ? m_Blocks.GetItem(index) : nullptr;
}

void Terrain::ComputeBlockPosTC(float x, float y, int& bx, int& by) const
{
    bx = static_cast<int>(x) >> m_iBlockShift;
    by = static_cast<int>(y) >> m_iBlockShift;
}

void Terrain::ComputeBlockPosWC(const Vector3& point, int& bx, int& by) const
{
    float tx, ty;
    WorldToTerrCoord(point.x, point.y, tx, ty);
    ComputeBlockPosTC(tx, ty, bx, by);
}

bool Terrain::GetBlockPosTC(float x, float y, int& bx, int& by) const
{
    if (!(x >= 0.0f && x < m_fColumns - 1.0f && y >= 0.0f && y < m_fRows - 1.0f))
        return false;
    ComputeBlockPosTC(x, y, bx, by);
    return true;
}

bool Terrain::GetBlockPosWC(const Vector3& point, int& bx, int& by) const
{
    float tx, ty;
    WorldToTerrCoord(point.x, point.y, tx, ty);
    return GetBlockPosTC(tx, ty, bx, by);
}

bool Terrain::GetBlockPos(int x, int y, int& bx, int& by) const
{
    if (x < 0 || y < 0 || x > static_cast<int>(m_iColumns) - 1 || y > static_cast<int>(m_iRows) - 1)
        return false;
    bx = x >> m_iBlockShift;
    by = y >> m_iBlockShift;
    return true;
}

TerrainBlock* Terrain::GetBlockTC(float x, float y) const
{
    int bx, by;
    return GetBlockPosTC(x, y, bx, by) ? GetBlock(static_cast<uint>(bx), static_cast<uint>(by)) : nullptr;
}

TerrainBlock* Terrain::GetBlockWC(const Vector3& point) const
{
    int bx, by;
    return GetBlockPosWC(point, bx, by) ? GetBlock(static_cast<uint>(bx), static_cast<uint>(by)) : nullptr;
}

TerrainBlock* Terrain::GetLeftBlock(const TerrainBlock* block) const
{
    return block->GetBlockX() < 1 ? nullptr : GetBlock(block->GetBlockX() - 1, block->GetBlockY());
}

TerrainBlock* Terrain::GetRightBlock(const TerrainBlock* block) const
{
    return block->GetBlockX() >= static_cast<int>(m_iBlocksX) - 1
               ? nullptr
               : GetBlock(block->GetBlockX() + 1, block->GetBlockY());
}

TerrainBlock* Terrain::GetBottomBlock(const TerrainBlock* block) const
{
    return block->GetBlockY() < 1 ? nullptr : GetBlock(block->GetBlockX(), block->GetBlockY() - 1);
}

TerrainBlock* Terrain::GetTopBlock(const TerrainBlock* block) const
{
    return block->GetBlockY() >= static_cast<int>(m_iBlocksY) - 1
               ? nullptr
               : GetBlock(block->GetBlockX(), block->GetBlockY() + 1);
}

// --- quad materials

TerrainQuadMaterial* Terrain::GetBlockQuadMaterial(int bx, int by) const
{
    return m_QuadMaterials.GetItem(static_cast<uint>(bx), static_cast<uint>(by));
}

Material* Terrain::GetQuadMaterialTC(float x, float y) const
{
    const TerrainBlock* block = GetBlockTC(x, y);
    if (!block || !block->GetQuadMaterials())
        return nullptr;
    return block->GetQuadMaterials()->GetMaterial(x - static_cast<float>(block->GetPosX()),
                                                  y - static_cast<float>(block->GetPosY()));
}

Material* Terrain::GetQuadMaterialWC(float x, float y) const
{
    float tx, ty;
    WorldToTerrCoord(x, y, tx, ty);
    return GetQuadMaterialTC(tx, ty);
}

uint Terrain::GetQuadPhysMaterialTC(float x, float y) const
{
    const TerrainBlock* block = GetBlockTC(x, y);
    return block ? block->GetQuadPhysMaterial(static_cast<int>(x), static_cast<int>(y)) : 0;
}

uint Terrain::GetQuadPhysMaterialWC(float x, float y) const
{
    float tx, ty;
    WorldToTerrCoord(x, y, tx, ty);
    return GetQuadPhysMaterialTC(tx, ty);
}

bool Terrain::IsMaterialUsed(const Material* material) const
{
    if (!material || !m_pMaterials)
        return false;
    const Array<Material*>& layers = m_pMaterials->GetLayers();
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i) {
        const TerrainBlock* block = m_Blocks.GetItem(i);
        if (!block)
            continue;
        for (uint k = 0; k < block->GetLayersCount(); ++k) {
            const uint layer = block->GetLayerMaterial(k);
            if (layer < layers.Count() && layers[layer] == material)
                return true;
        }
    }
    return false;
}

// --- the area estimate

// Each quad with some corner above the level adds the part of it above:
// all of it when no corner is below, else the share of the positive
// heights in the sum of the absolute ones.
float Terrain::Get2DAreaEstimation(float level, bool force)
{
    if (!force && m_fArea > -1e10f)
        return m_fArea;
    if (!m_pHeights || m_iColumns < 2 || m_iRows < 2)
        return 0.0f;
    const float t = level + static_cast<float>(SAMPLE_ZERO);
    double sum = 0.0;
    for (uint y = 0; y + 1 < m_iRows; ++y)
        for (uint x = 0; x + 1 < m_iColumns; ++x) {
            const uint16_t* row = m_pHeights + static_cast<size_t>(y) * m_iColumns + x;
            const float c[4] = {row[0] - t, row[m_iColumns] - t, row[1] - t, row[m_iColumns + 1] - t};
            float positive = 0.0f;
            float negative = 0.0f;
            float lowest = c[0];
            for (float v : c) {
                if (v > 0.0f)
                    positive += v;
                else
                    negative -= v;
                lowest = v < lowest ? v : lowest;
            }
            if (!(positive > 0.0f))
                continue;
            sum += lowest < 0.0f ? positive / (negative + positive) : 1.0f;
        }
    const float cell = m_fUnitScale * m_fUnitScale;
    m_fArea = static_cast<float>(static_cast<double>(cell) * sum);
    return m_fArea;
}

// --- holes and disabled blocks

bool Terrain::IsHole(int x, int y) const
{
    if (!m_bHolesLoaded || x < 0 || y < 0 || x >= static_cast<int>(m_iColumns) - 1 ||
        y >= static_cast<int>(m_iRows) - 1)
        return false;
    const TerrainBlock* block =
        GetBlock(static_cast<uint>(x) >> m_iBlockShift, static_cast<uint>(y) >> m_iBlockShift);
    if (!block)
        return false;
    if (block->IsDisabled())
        return true;
    if (!block->HolesEnabled())
        return false;
    return block->IsHole(x - block->GetPosX(), y - block->GetPosY());
}

bool Terrain::IsHole(float x, float y) const
{
    float tx, ty;
    if (!m_bHolesLoaded || !WorldToTerrCoordTest(x, y, tx, ty))
        return false;
    return IsHole(static_cast<int>(tx), static_cast<int>(ty));
}

bool Terrain::IsHoleTC(float x, float y) const
{
    if (!(x >= 0.0f && y >= 0.0f))
        return false;
    return IsHole(static_cast<int>(x), static_cast<int>(y));
}

void Terrain::SetHole(float x, float y)
{
    float tx, ty;
    if (!WorldToTerrCoordTest(x, y, tx, ty))
        return;
    TerrainBlock* block = GetBlockTC(tx, ty);
    if (!block)
        return;
    if (!block->HolesEnabled())
        block->EnableHoles();
    block->SetHole(static_cast<int>(tx) - block->GetPosX(), static_cast<int>(ty) - block->GetPosY());
}

void Terrain::ResetHole(float x, float y)
{
    float tx, ty;
    if (!WorldToTerrCoordTest(x, y, tx, ty))
        return;
    TerrainBlock* block = GetBlockTC(tx, ty);
    if (!block || !block->HolesEnabled())
        return;
    block->ResetHole(static_cast<int>(tx) - block->GetPosX(), static_cast<int>(ty) - block->GetPosY());
    block->RebuildHoleCache();
    if (!block->AreHoles())
        block->DisableHoles();
}

bool Terrain::HasBlockHoles(int bx, int by) const
{
    return m_Blocks.GetItem(static_cast<uint>(bx), static_cast<uint>(by))->HolesEnabled();
}

const uint* Terrain::GetHoleMask(int bx, int by) const
{
    return m_Blocks.GetItem(static_cast<uint>(bx), static_cast<uint>(by))->GetHoleMask();
}

void Terrain::ReleaseBlockHoles(int bx, int by)
{
    m_Blocks.GetItem(static_cast<uint>(bx), static_cast<uint>(by))->DisableHoles();
}

void Terrain::ReleaseAllHoles()
{
    for (uint i = 0; i < m_Blocks.GetItemsCount(); ++i)
        if (m_Blocks.GetItem(i)->HolesEnabled())
            m_Blocks.GetItem(i)->DisableHoles();
}

void Terrain::DisableBlock(int bx, int by)
{
    m_Blocks.GetItem(static_cast<uint>(bx), static_cast<uint>(by))->DisableBlock();
}

void Terrain::EnableBlock(int bx, int by)
{
    m_Blocks.GetItem(static_cast<uint>(bx), static_cast<uint>(by))->EnableBlock();
}

bool Terrain::IsBlockDisabled(int bx, int by) const
{
    return m_Blocks.GetItem(static_cast<uint>(bx), static_cast<uint>(by))->IsDisabled();
}

void Terrain::SetBlockLODBias(const AAB& box, float bias)
{
    if (m_Blocks.IsEmpty())
        return;
    float x0, y0, x1, y1;
    WorldToTerrCoord(box.min.x, box.min.y, x0, y0);
    WorldToTerrCoord(box.max.x, box.max.y, x1, y1);
    if (!(x0 < m_fColumns - 1.0f && y0 < m_fRows - 1.0f && x1 > 0.0f && y1 > 0.0f))
        return;
    ClampCoordTC(x0, y0);
    ClampCoordTC(x1, y1);
    int bx0, by0, bx1, by1;
    ComputeBlockPosTC(x0, y0, bx0, by0);
    ComputeBlockPosTC(x1, y1, bx1, by1);
    bx1 = bx1 < static_cast<int>(m_iBlocksX) ? bx1 : static_cast<int>(m_iBlocksX) - 1;
    by1 = by1 < static_cast<int>(m_iBlocksY) ? by1 : static_cast<int>(m_iBlocksY) - 1;
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx) {
            TerrainBlock* block = m_Blocks.GetItem(static_cast<uint>(bx), static_cast<uint>(by));
            if (bias > block->GetLODBias())
                block->SetLODBias(bias);
        }
}

} // namespace qlr
