// What a world answers its terrains: its water level, its sun and the walk
// that enters their blocks into its leaves.
#include "terrain/qlr_terrainblock.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_bspmodel.h"

namespace qlr {

bool BaseWorld::GetTerrainWaterLevel(float& level) const
{
    if (!m_pWaterRenderer)
        return false;
    level = m_pWaterRenderer->GetWaterLevel();
    return true;
}

float BaseWorld::GetTerrainWaterDepthVisibility() const
{
    return m_pWaterRenderer ? m_pWaterRenderer->GetWaterDepthVisibility() : 32000.0f;
}

uint BaseWorld::GetTerrainSunDirection(Vector3& direction) const
{
    if (!m_pSkyRenderer)
        return 0;
    const Vector3& sun = m_pSkyRenderer->GetSunDirection();
    if (m_iTerrainSunStamp == 0 || !(sun == m_TerrainSun)) {
        m_TerrainSun = sun;
        ++m_iTerrainSunStamp;
    }
    direction = m_TerrainSun;
    return m_iTerrainSunStamp;
}

namespace {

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

} // namespace

void BaseWorld::LinkTerrainBlock(const AAB& terrainBox, TerrainBlock* block, bool link)
{
    _WNode* top = FindBBoxTopNode(nullptr, terrainBox);
    if (!top || !block)
        return;
    TerrainLinkIterator it(block, link);
    QuerySceneByAABB(top, block->GetBoundingBox(), &it);
}

} // namespace qlr
