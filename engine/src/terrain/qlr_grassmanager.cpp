#include "terrain/qlr_grassmanager.h"

#include "terrain/qlr_grassmaterialmanager.h"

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

void GrassManager::FlattenGrass(const Vector2& centre, float radius, bool)
{
    ++m_iFlattens;
    m_LastFlattenCentre = centre;
    m_fLastFlattenRadius = radius;
}

} // namespace qlr
