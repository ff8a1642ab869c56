// Stand-in: a block of the stand-in terrain: its terrain and box, whether
// it is disabled, its static lights, its trace stamp and its dynamic-light
// marks; a light reaches it unless a test says otherwise (SetLit).
#pragma once

#include <vector>

#include "world/qlr_terrainblock.h"

namespace qlr {

class QLR_API StandInTerrainBlock : public TerrainBlock {
public:
    StandInTerrainBlock() = default;
    StandInTerrainBlock(Terrain* terrain, const AAB& box) : m_pTerrain(terrain), m_Box(box) {}
    Terrain* GetTerrain() const override { return m_pTerrain; }
    const AAB& GetBoundingBox() const override { return m_Box; }
    bool IsDisabled() const override { return m_bDisabled; }
    void SetDisabled(bool disabled) { m_bDisabled = disabled; }
    void AddSLight(ILight* light) override { m_SLights.push_back(light); }
    void RemoveSLight(ILight* light) override;
    bool SetTraceCount(uint stamp) override;
    bool MarkDynamicLight(ILight*, uint mask, uint frame) override;
    uint GetVisFrame() const override { return m_iVisibleFrame; }
    void SetVisFrame(uint frame) override { m_iVisibleFrame = frame; }
    const std::vector<ILight*>& GetSLights() const { return m_SLights; }
    uint GetLightMask() const { return m_iLightMask; }
    void SetLit(bool lit) { m_bLit = lit; }
    // The frame the block was last handed to its terrain as visible.
    uint m_iVisibleFrame = 0;

private:
    Terrain* m_pTerrain = nullptr;
    AAB m_Box = AAB(0, 0, 0, 0, 0, 0);
    bool m_bDisabled = false;
    std::vector<ILight*> m_SLights;
    uint m_iTraceCount = 0;
    uint m_iLightMask = 0;
    uint m_iLightFrame = 0;
    bool m_bLit = true;
};

} // namespace qlr
