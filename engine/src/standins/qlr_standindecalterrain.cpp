#include "standins/qlr_standindecalterrain.h"

#include "world/qlr_baseworld.h"

namespace qlr {

namespace {

// A list whose object goes away before ReleaseData: its decals are marked
// and forget it, so that the world's release does not reach the freed list.
void DropDecalList(List<Decal>* list)
{
    if (!list)
        return;
    for (Decal* decal = list->GetFirst(); decal; decal = decal->GetNext()) {
        decal->MarkForRemove();
        decal->SetList(nullptr);
    }
    delete list;
}

} // namespace

StandInDecalTerrain::StandInDecalTerrain(uint columns, uint rows, float cellSize, float heightScale)
    : m_iColumns(columns), m_iRows(rows), m_fCellSize(cellSize),
      m_fCellsPerUnit(cellSize != 0.0f ? 1.0f / cellSize : 0.0f), m_fHeightScale(heightScale),
      m_Samples(static_cast<size_t>(columns + 1) * (rows + 1), ushort(32768))
{
    m_BoundBox = AAB(0.0f, 0.0f, -1.0f, columns * cellSize, rows * cellSize, 1.0f);
}

StandInDecalTerrain::~StandInDecalTerrain()
{
    DropDecalList(m_pDecals);
}

Vector3 StandInDecalTerrain::GetSamplePosition(int i, int j) const
{
    const ushort sample = m_Samples[static_cast<size_t>(j) * GetStride() + static_cast<size_t>(i)];
    return Vector3(static_cast<float>(i) * m_fCellSize, static_cast<float>(j) * m_fCellSize,
                   m_fHeightScale * static_cast<float>(sample) - 32768.0f);
}

void* StandInDecalTerrain::AddDecal(DecalBase& projector, Entity* entity)
{
    ++m_iAddDecalCalls;
    const AAB box = GetProjectorBounds(projector);
    const int x0 = Max(GetFirstColumn(), FloatToInt(box.min.x * m_fCellsPerUnit));
    const int x1 = Min(GetLastColumn(), FloatToInt(box.max.x * m_fCellsPerUnit));
    const int y0 = Max(GetFirstRow(), FloatToInt(box.min.y * m_fCellsPerUnit));
    const int y1 = Min(GetLastRow(), FloatToInt(box.max.y * m_fCellsPerUnit));
    auto* buffer = new DecalBuildBuffer();
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vector3 a[3] = {GetSamplePosition(x, y), GetSamplePosition(x + 1, y + 1), GetSamplePosition(x + 1, y)};
            const Vector3 b[3] = {GetSamplePosition(x, y), GetSamplePosition(x, y + 1), GetSamplePosition(x + 1, y + 1)};
            AddClippedTriangle(*buffer, projector, a);
            AddClippedTriangle(*buffer, projector, b);
        }
    }
    StaticDecal* decal = BuildStaticDecal(*buffer, projector);
    delete buffer;
    if (decal)
        decal->Link(entity ? entity->GetWorld() : nullptr, &m_pDecals, MAX_DECALS);
    return decal;
}

void StandInDecalTerrain::ReleaseData(BaseWorld* world)
{
    if (m_pDecals && world) {
        world->DestroyDecalList(m_pDecals);
        m_pDecals = nullptr;
    }
}

} // namespace qlr
