// Stand-in: a terrain as decals use it (DecalTerrain): a grid of 16-bit
// height samples (columns + 1 by rows + 1), square cells, the valid cell
// bounds and one decal list of at most 256 decals. Sample (i, j) lies at
// (i * cell size, j * cell size, height scale * sample - 32768). Tests make
// it and hand it to entities; it cuts the decals projected on it itself.
#pragma once

#include <vector>

#include "world/qlr_decalterrain.h"

namespace qlr {

class BaseWorld;

class QLR_API StandInDecalTerrain : public DecalTerrain {
public:
    static constexpr uint MAX_DECALS = 256;

    StandInDecalTerrain(uint columns, uint rows, float cellSize, float heightScale);
    // Decals still listed are marked for removal and forget the list.
    ~StandInDecalTerrain() override;

    float GetCellsPerUnit() const override { return m_fCellsPerUnit; }
    float GetCellSize() const { return m_fCellSize; }
    float GetHeightScale() const { return m_fHeightScale; }
    uint GetStride() const { return m_iColumns + 1; }
    const ushort* GetSamples() const { return m_Samples.data(); }
    void SetSample(uint i, uint j, ushort value) { m_Samples[j * GetStride() + i] = value; }
    Vector3 GetSamplePosition(int i, int j) const override;
    int GetFirstColumn() const override { return 0; }
    int GetLastColumn() const override { return static_cast<int>(m_iColumns) - 1; }
    int GetFirstRow() const override { return 0; }
    int GetLastRow() const override { return static_cast<int>(m_iRows) - 1; }
    List<Decal>** GetDecalList() override { return &m_pDecals; }
    const List<Decal>* GetDecals() const { return m_pDecals; }

    bool DecalsSupport() const override { return true; }
    // The triangles of the cells under the projector, clipped into one
    // static decal linked into the decal list.
    void* AddDecal(DecalBase& projector, Entity* entity) override;
    uint GetNumAddDecalCalls() const { return m_iAddDecalCalls; }
    // Destroys the decal list through the entity's world.
    void ReleaseData(BaseWorld* world);

private:
    uint m_iColumns;
    uint m_iRows;
    float m_fCellSize;
    float m_fCellsPerUnit;
    float m_fHeightScale;
    std::vector<ushort> m_Samples;
    List<Decal>* m_pDecals = nullptr;
    uint m_iAddDecalCalls = 0;
};

} // namespace qlr
