// Landmark decals: strips laid on a terrain point by point (the track a
// wheel or foot leaves). The strip grows segment by segment, each segment
// clipped against the terrain's cell triangles; a short, straight segment
// is stretched, otherwise closed and a new one begun. While it grows it is
// drawn from the per-frame buffers; once finalized from the static caches,
// and it ages like any decal.
#pragma once
#include "world/qlr_decal.h"

namespace qlr {

class DecalTerrain;

// What IsValidForAdding answers.
enum LandMarkDecalAdd : uint {
    LANDMARK_ADD = 0,      // the point goes on this decal
    LANDMARK_CONTINUE = 1, // a new decal continuing this one is needed
    LANDMARK_NEW = 2,      // too far: a new decal starts afresh
};

// The frame and opacity of one strip vertex.
struct LandMarkFrame {
    Vector3 normal;
    Vector3 tangent;
    Vector3 binormal;
    int alpha; // 0-255
};

class QLR_API LandMarkDecal : public StaticDecal {
public:
    static constexpr uint INITIAL_CAPACITY = 200;
    static constexpr uint MAX_TERRAIN_DECALS = 256;
    static constexpr uint MAX_STRIP_INDICES = 60000;
    static constexpr int MAX_CELL_SPAN = 4;

    static float m_fMinPathRegLengthSQ;
    static float m_fMaxSegmentLengthSQ;
    static float m_fMaxSegmentAngle;
    static float m_fMaxPathLength;

    LandMarkDecal(Entity* entity, Material* material, uint flags);
    void Init(Material* material, Entity* entity, uint flags) override;

    // Position and normal in world space; false once the decal is finalized.
    bool AddPoint(const Vector3& position, const Vector3& normal, float value);
    void Finalize(bool extend, float extendLength);
    LandMarkDecalAdd IsValidForAdding(Entity* entity, Material* material, const Vector3& position) const;
    Vector3 GetLastPointWC() const;
    bool HasGeometry() const { return m_iIndexCount != 0; }
    void SetLandMarkParams(float size, float lifetime, float texturePosition);
    static void SetGlobalParams(float minPathRegLength, float maxSegmentLength, float maxSegmentAngleDegrees);

    uint GetPointCount() const { return m_iPointCount; }
    const AAB& GetLocalBox() const { return m_LocalBox; }
    void ResetLocalBox();
    const Vector3& GetLastNormal() const { return m_LastNormal; }
    float GetLastValue() const { return m_fLastValue; }
    const Vector3& GetLastPoint() const { return m_LastPoint; }
    const Vector3& GetRegisteredPoint() const { return m_RegisteredPoint; }
    const Vector3& GetLastDirection() const { return m_LastDirection; }
    const Vector3& GetLeftEdge() const { return m_LeftEdge; }
    const Vector3& GetRightEdge() const { return m_RightEdge; }
    float GetTextureScale() const { return m_fTextureScale; }
    float GetTexturePosition() const { return m_fTexturePosition; }
    float GetLength() const { return m_fLength; }
    uint GetSegmentFirstVertex() const { return m_iSegmentFirstVertex; }
    uint GetSegmentFirstIndex() const { return m_iSegmentFirstIndex; }
    uint GetVertexCount() const { return m_iVertexCount; }
    uint GetIndexCount() const { return m_iIndexCount; }
    void GetCellRange(int& firstColumn, int& lastColumn, int& firstRow, int& lastRow) const
    {
        firstColumn = m_iCellX0;
        lastColumn = m_iCellX1;
        firstRow = m_iCellY0;
        lastRow = m_iCellY1;
    }
    const Array<LandMarkFrame>& GetFrames() const { return m_Frames; }

protected:
    friend class BaseWorld;
    // Entity space.
    bool AddFirstPoint(const Vector3& point, const Vector3& normal, float value);
    bool RebuildSegment(const Vector3& point, const Vector3& normal, Vector3 direction, float value);
    void LocalInit();

private:
    DecalTerrain* GetTerrain() const;
    void ComputeTextureScale();
    void SetCellRangeTo(const Vector3& a, const Vector3& b, const Vector3& c);
    void ExtendCellRange(const Vector3& p);
    void SetFinalized() { m_iFlags |= DECALF_FINALIZED; }

    uint m_iPointCount = 0;
    AAB m_LocalBox;
    Vector3 m_LastNormal = Vector3(0.0f, 0.0f, 0.0f);
    float m_fLastValue = 0.0f;
    Vector3 m_LastPoint = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_RegisteredPoint = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_LastDirection = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_LeftEdge = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_RightEdge = Vector3(0.0f, 0.0f, 0.0f);
    float m_fTextureScale = 0.0f;
    float m_fStartDistance = 0.0f;
    float m_fTexturePosition = 0.0f;
    float m_fLength = 0.0f;
    uint m_iSegmentFirstVertex = 0;
    uint m_iSegmentFirstIndex = 0;
    uint m_iVertexCount = 0;
    uint m_iIndexCount = 0;
    bool m_bFirstSegment = false;
    bool m_bForced = false;
    bool m_bTextureSizeUnknown = false;
    int m_iCellX0 = 0;
    int m_iCellX1 = -1;
    int m_iCellY0 = 0;
    int m_iCellY1 = -1;
    Array<LandMarkFrame> m_Frames;
};

} // namespace qlr
