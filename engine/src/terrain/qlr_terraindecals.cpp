// A decal on the terrain: the height field's triangles under the decal's
// box, in the terrain's local frame, go to the world's decal builder, and
// the decal joins the list of the block under its position.
#include <algorithm>

#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraindecalbuilder.h"

namespace qlr {

void* Terrain::AddDecal(TerrainDecalBuilder& builder)
{
    if (!m_pHeights || m_iColumns < 2 || m_iRows < 2)
        return nullptr;
    // The owner block: the block under the decal's position.
    const Vector3 at = builder.GetEntityMatrix().TransformPoint(builder.GetDecalPosition());
    const float sx = (at.x - m_Translation.x) * m_fInvUnitScale;
    const float sy = (at.y - m_Translation.y) * m_fInvUnitScale;
    if (!(sx >= 0.0f && sy >= 0.0f && sx < m_fColumns && sy < m_fRows))
        return nullptr;
    TerrainBlock* owner =
        GetBlock(static_cast<uint>(sx) >> m_iBlockShift, static_cast<uint>(sy) >> m_iBlockShift);
    if (!owner)
        return nullptr;

    // The box in samples and raw heights.
    const AAB box = builder.GetDecalBox();
    const float minX = box.min.x * m_fInvUnitScale;
    const float minY = box.min.y * m_fInvUnitScale;
    const float maxX = box.max.x * m_fInvUnitScale;
    const float maxY = box.max.y * m_fInvUnitScale;
    const float minZ = (box.min.z + SAMPLE_ZERO) * m_fInvHeightScale;
    const float maxZ = (box.max.z + SAMPLE_ZERO) * m_fInvHeightScale;
    const float lastX = m_fColumns - 1.0f;
    const float lastY = m_fRows - 1.0f;
    if (!(minX < lastX && maxX > 0.0f && minY < lastY && maxY > 0.0f))
        return nullptr;
    const int x0 = std::max(0, static_cast<int>(std::max(minX, 0.0f)));
    const int y0 = std::max(0, static_cast<int>(std::max(minY, 0.0f)));
    const int x1 = std::min(static_cast<int>(m_iColumns) - 1, static_cast<int>(std::min(maxX, lastX)) + 1) - 1;
    const int y1 = std::min(static_cast<int>(m_iRows) - 1, static_cast<int>(std::min(maxY, lastY)) + 1) - 1;

    const auto inside = [minZ, maxZ](float h) { return minZ <= h && h <= maxZ; };
    const auto local = [this](int x, int y, float h) {
        return Vector3(static_cast<float>(x) * m_fUnitScale, static_cast<float>(y) * m_fUnitScale,
                       h * m_fHeightScale - static_cast<float>(SAMPLE_ZERO));
    };
    bool open = true;
    for (int y = y0; y <= y1 && open; ++y) {
        for (int x = x0; x <= x1 && open; ++x) {
            if (m_bHolesLoaded && IsHole(x, y))
                continue;
            // Which sides of the diagonal Y - X = y - x the box reaches.
            const float d = static_cast<float>(y - x);
            const bool below = maxY - minX < d;
            const bool above = minY - maxX > d;
            const uint16_t* row = m_pHeights + static_cast<size_t>(y) * m_iColumns + x;
            const float h00 = row[0];
            const float h10 = row[1];
            const float h01 = row[m_iColumns];
            const float h11 = row[m_iColumns + 1];
            const bool diagonal = inside(h00) || inside(h11);
            const bool second = !below && (diagonal || inside(h01) || (h01 - minZ) * (h00 - minZ) <= 0.0f ||
                                           (h11 - minZ) * (h01 - minZ) <= 0.0f);
            const bool first = !above && (diagonal || inside(h10) || (h10 - minZ) * (h00 - minZ) <= 0.0f ||
                                          (h11 - minZ) * (h10 - minZ) <= 0.0f);
            if (second) {
                const Vector3 t[3] = {local(x + 1, y + 1, h11), local(x, y, h00), local(x, y + 1, h01)};
                open = builder.AddTriangle(t);
            }
            if (first && open) {
                const Vector3 t[3] = {local(x + 1, y, h10), local(x, y, h00), local(x + 1, y + 1, h11)};
                open = builder.AddTriangle(t);
            }
        }
    }
    return builder.BuildAndLink(owner->GetDecalList());
}

} // namespace qlr
