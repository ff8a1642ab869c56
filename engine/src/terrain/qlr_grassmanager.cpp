#include "terrain/qlr_grassmanager.h"

#include "core/qlr_logseam.h"
#include "files/qlr_iff.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"

namespace qlr {

GrassManager::GrassManager(const Terrain* terrain, float range) : m_pTerrain(terrain), m_fRange(range)
{
    if (g_pGrassMaterialManager) {
        g_pGrassMaterialManager->Register(this);
        m_bValid = true;
    }
}

GrassManager::GrassManager(const GrassManager& other)
    : m_pTerrain(other.m_pTerrain), m_bValid(other.m_bValid), m_bRebuildPosition(other.m_bRebuildPosition),
      m_bDisabled(other.m_bDisabled), m_CameraPos(other.m_CameraPos), m_iFrame(other.m_iFrame),
      m_ClusterRects(other.m_ClusterRects), m_Compiled(other.m_Compiled), m_iClusters(other.m_iClusters),
      m_fClusterSize(other.m_fClusterSize), m_fClusterRadius(other.m_fClusterRadius),
      m_fBlockUSize(other.m_fBlockUSize), m_fMatQuadSize(other.m_fMatQuadSize), m_TileConsts(other.m_TileConsts),
      m_RenderList(other.m_RenderList), m_fRange(other.m_fRange), m_bRebuild(other.m_bRebuild)
{
    // A copy is a manager of its own: it registers as one.
    if (m_bValid && g_pGrassMaterialManager)
        g_pGrassMaterialManager->Register(this);
}

GrassManager::~GrassManager()
{
    if (g_pGrassMaterialManager)
        g_pGrassMaterialManager->Unregister(this);
}

void GrassManager::ClearCompilationInfo()
{
    if (!m_Compiled.IsStatic())
        m_Compiled.Release();
}

bool GrassManager::LoadClusterInfo(const void* bytes, uint length)
{
    const uint64 columns = static_cast<uint64>(m_iClusters) * (m_pTerrain ? m_pTerrain->GetBlockCountX() : 0);
    const uint64 rows = static_cast<uint64>(m_iClusters) * (m_pTerrain ? m_pTerrain->GetBlockCountY() : 0);
    if (!bytes || length != 4 + 8 * columns * rows) {
        LogSeamF(0, "GrassManager::Load -> inconsistent data file");
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(bytes);
    auto little = [](const uint8_t* p, int count) {
        uint32_t v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = (v << 8) | p[i];
        return v;
    };
    if (little(data, 4) != 1) {
        LogSeamF(0, "GrassManager::Load -> bad version");
        return false;
    }
    ClearCompilationInfo();
    if (!columns || !rows)
        return true;
    Array2D<ClusterInfo> clusters(static_cast<uint>(columns), static_cast<uint>(rows));
    for (uint i = 0; i < clusters.GetItemsCount(); ++i) {
        const uint8_t* record = data + 4 + 8 * static_cast<size_t>(i);
        ClusterInfo& info = clusters.GetData()[i];
        info.first = static_cast<int32_t>(little(record, 4));
        info.a = static_cast<uint16_t>(little(record + 4, 2));
        info.b = static_cast<uint16_t>(little(record + 6, 2));
    }
    m_Compiled.SetData(clusters.GetData(), static_cast<uint>(columns), static_cast<uint>(rows), true);
    return true;
}

bool GrassManager::SaveClusterInfo(IFFOutput& output) const
{
    const uint64 columns = static_cast<uint64>(m_iClusters) * (m_pTerrain ? m_pTerrain->GetBlockCountX() : 0);
    const uint64 rows = static_cast<uint64>(m_iClusters) * (m_pTerrain ? m_pTerrain->GetBlockCountY() : 0);
    if (!IsCompiled() || m_Compiled.GetSizeX() != columns || m_Compiled.GetSizeY() != rows) {
        LogSeamF(0, "GrassManager::Save -> inconsistent data file");
        return false;
    }
    output.BeginHunk("GRAS");
    output.WriteUInt32(1u);
    for (uint i = 0; i < m_Compiled.GetItemsCount(); ++i) {
        const ClusterInfo& info = m_Compiled.GetData()[i];
        output.WriteInt32(info.first);
        output.WriteUInt16(info.a);
        output.WriteUInt16(info.b);
    }
    output.EndHunk();
    return true;
}

void GrassManager::FlattenGrass(const Vector2& centre, float radius, bool)
{
    ++m_iFlattens;
    m_LastFlattenCentre = centre;
    m_fLastFlattenRadius = radius;
}

} // namespace qlr
