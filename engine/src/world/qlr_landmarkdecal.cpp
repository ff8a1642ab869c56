#include "world/qlr_landmarkdecal.h"

#include <cmath>

#include "math/qlr_tangent.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_decalmaterials.h"
#include "world/qlr_decalterrain.h"

namespace qlr {

float LandMarkDecal::m_fMinPathRegLengthSQ = 16.0f;
float LandMarkDecal::m_fMaxSegmentLengthSQ = 4096.0f;
float LandMarkDecal::m_fMaxSegmentAngle = 0.98480775f; // cos 10 degrees
float LandMarkDecal::m_fMaxPathLength = 1600.0f;

namespace {

constexpr float kEpsilon = 0.00001f;

// Whether the line through C and D crosses the segment A-B, in x and y.
// Parallel lines never cross.
bool Crosses(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    const float d1x = b.x - a.x, d1y = b.y - a.y;
    const float d2x = d.x - c.x, d2y = d.y - c.y;
    const float den = d1x * d2y - d1y * d2x;
    if (std::fabs(den) < kEpsilon)
        return false;
    const float t = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / den;
    return t >= 0.0f && t <= 1.0f;
}

DecalPlane PlaneOf(const Vector3& n, float d)
{
    return DecalPlane{n.x, n.y, n.z, d};
}

// A plane through p0 and p1 that contains `up`, facing `inside`.
DecalPlane SidePlane(const Vector3& p0, const Vector3& p1, const Vector3& up, const Vector3& inside)
{
    Vector3 n = Vector3::Cross(p1 - p0, up);
    n.Normalize();
    DecalPlane plane = PlaneOf(n, Vector3::Dot(n, p0));
    if (plane.Distance(inside) < 0.0f)
        plane = PlaneOf(n * -1.0f, -plane.w);
    return plane;
}

} // namespace

LandMarkDecal::LandMarkDecal(Entity* entity, Material* material, uint flags)
    : StaticDecal(DECAL_LANDMARK, material, entity, flags, INITIAL_CAPACITY, INITIAL_CAPACITY),
      m_LocalBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)
{
    m_Frames.SetCapacity(INITIAL_CAPACITY);
}

void LandMarkDecal::Init(Material* material, Entity* entity, uint flags)
{
    StaticDecal::Init(material, entity, flags);
    LocalInit();
}

void LandMarkDecal::LocalInit()
{
    m_iPointCount = 0;
    m_Frames.Clear();
    m_fLength = 0.0f;
    m_fTexturePosition = 0.0f;
    m_iSegmentFirstVertex = 0;
    m_iSegmentFirstIndex = 0;
    // The drawn counts index the arrays just emptied.
    m_iVertexCount = 0;
    m_iIndexCount = 0;
    m_fLastValue = 0.0f;
    m_bForced = false;
    m_bFirstSegment = false;
    m_bTextureSizeUnknown = false;
    m_iCellX0 = m_iCellY0 = 0;
    m_iCellX1 = m_iCellY1 = -1;
}

void LandMarkDecal::ResetLocalBox()
{
    m_LocalBox = AAB(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f);
}

void LandMarkDecal::SetLandMarkParams(float size, float lifetime, float texturePosition)
{
    m_fSize = size;
    m_fLifeTime = lifetime;
    m_fTexturePosition = texturePosition;
}

void LandMarkDecal::SetGlobalParams(float minPathRegLength, float maxSegmentLength, float maxSegmentAngleDegrees)
{
    m_fMinPathRegLengthSQ = minPathRegLength * minPathRegLength;
    m_fMaxSegmentLengthSQ = maxSegmentLength * maxSegmentLength;
    m_fMaxSegmentAngle = static_cast<float>(std::cos(static_cast<double>(maxSegmentAngleDegrees) * 3.14159265358979 / 180.0));
}

DecalTerrain* LandMarkDecal::GetTerrain() const
{
    VObject* object = m_pEntity ? m_pEntity->GetVObject() : nullptr;
    // The terrain itself shares the type id: only the decal terrain's face
    // counts.
    return object && object->GetTypeID() == DecalTerrain::TYPE_ID ? dynamic_cast<DecalTerrain*>(object) : nullptr;
}

Vector3 LandMarkDecal::GetLastPointWC() const
{
    return m_pEntity ? m_pEntity->IGetMatrix().TransformPoint(m_LastPoint) : m_LastPoint;
}

void LandMarkDecal::ComputeTextureScale()
{
    const DecalMaterialInfo info = DecalMaterials::Read(m_pMaterial);
    const float w = static_cast<float>(info.textureWidth);
    const float h = static_cast<float>(info.textureHeight);
    m_bTextureSizeUnknown = info.textureWidth < 2 && info.textureHeight < 2;
    // A texture without a size yet counts as square.
    const float ratio = (w > 0.0f && h > 0.0f) ? h / w : 1.0f;
    m_fTextureScale = (m_fSize != 0.0f ? 1.0f / m_fSize : 0.0f) / ratio;
}

void LandMarkDecal::ExtendCellRange(const Vector3& p)
{
    DecalTerrain* terrain = GetTerrain();
    const float c = terrain ? terrain->GetCellsPerUnit() : 1.0f;
    const int x = FloatToInt(p.x * c);
    const int y = FloatToInt(p.y * c);
    if (m_iCellX1 < m_iCellX0 || m_iCellY1 < m_iCellY0) {
        m_iCellX0 = m_iCellX1 = x;
        m_iCellY0 = m_iCellY1 = y;
        return;
    }
    m_iCellX0 = Min(m_iCellX0, x);
    m_iCellX1 = Max(m_iCellX1, x);
    m_iCellY0 = Min(m_iCellY0, y);
    m_iCellY1 = Max(m_iCellY1, y);
}

void LandMarkDecal::SetCellRangeTo(const Vector3& a, const Vector3& b, const Vector3& c)
{
    m_iCellX0 = m_iCellY0 = 0;
    m_iCellX1 = m_iCellY1 = -1;
    ExtendCellRange(a);
    ExtendCellRange(b);
    ExtendCellRange(c);
}

bool LandMarkDecal::AddFirstPoint(const Vector3& point, const Vector3& normal, float value)
{
    if (!GetTerrain()) {
        SetFinalized();
        return false;
    }
    m_iCellX0 = m_iCellY0 = 0;
    m_iCellX1 = m_iCellY1 = -1;
    ExtendCellRange(point);
    m_LastPoint = m_RegisteredPoint = point;
    m_LastNormal = normal;
    m_fLastValue = value;
    m_iSegmentFirstVertex = m_iSegmentFirstIndex = 0;
    m_iVertexCount = m_iIndexCount = 0;
    m_bFirstSegment = true;
    m_fTexturePosition = 0.0f;
    for (int a = 0; a < 3; ++a) {
        m_LocalBox.min[a] = Min(m_LocalBox.min[a], point[a]);
        m_LocalBox.max[a] = Max(m_LocalBox.max[a], point[a]);
    }
    m_iPointCount = 1;
    ComputeTextureScale();
    return true;
}

bool LandMarkDecal::AddPoint(const Vector3& position, const Vector3& normal, float value)
{
    if (IsFinalized() || !m_pEntity)
        return false;
    const Vector3 P = m_pEntity->CoordToLocal(position);
    const Vector3 N = m_pEntity->VectorToLocal(normal);
    const Vector3 delta = P - m_LastPoint;
    const float deltaSq = delta.LengthSquared();
    if (!m_bForced && deltaSq < m_fMinPathRegLengthSQ)
        return true;
    Vector3 dir = delta;
    if (deltaSq > 0.0f)
        dir = delta * (1.0f / Sqrt(deltaSq));
    const float half = m_fSize * 0.5f;

    if (m_bFirstSegment) {
        m_LastDirection = dir;
        m_fStartDistance = Vector3::Dot(dir, m_LastPoint);
        const Vector3 side = Vector3::Cross(dir, m_LastNormal) * half;
        m_LeftEdge = m_LastPoint + side;
        m_RightEdge = m_LastPoint - side;
        SetCellRangeTo(m_LastPoint, m_LeftEdge, m_RightEdge);
        m_iSegmentFirstVertex = m_iSegmentFirstIndex = 0;
        m_RegisteredPoint = P;
        if (RebuildSegment(P, N, dir, value)) {
            m_bFirstSegment = false;
            if (DecalTerrain* terrain = GetTerrain())
                Link(m_pEntity->GetWorld(), terrain->GetDecalList(), MAX_TERRAIN_DECALS);
        }
        return true;
    }

    const float segmentSq = Vector3::DistanceSq(P, m_LastPoint);
    bool reverse = false;
    if (!m_bForced && segmentSq < m_fMaxSegmentLengthSQ) {
        const Vector3 r = (P - m_RegisteredPoint).Normalized();
        reverse = Vector3::Dot(m_LastDirection, r) < 0.0f;
        if (Vector3::Dot(m_LastDirection, dir) > m_fMaxSegmentAngle && !reverse) {
            m_RegisteredPoint = P;
            RebuildSegment(P, N, dir, value);
            return true;
        }
    }
    // The segment closes at P.
    const bool ok = RebuildSegment(P, N, dir, value);
    m_fLength += Sqrt(segmentSq);
    if (m_fLength > m_fMaxPathLength || m_iSegmentFirstIndex > MAX_STRIP_INDICES || !ok ||
        m_iCellX1 - m_iCellX0 > MAX_CELL_SPAN || m_iCellY1 - m_iCellY0 > MAX_CELL_SPAN)
        SetFinalized();
    if (m_bTextureSizeUnknown) {
        const DecalMaterialInfo info = DecalMaterials::Read(m_pMaterial);
        if (info.textureWidth > 1 || info.textureHeight > 1)
            ComputeTextureScale();
    }
    m_fTexturePosition += (Vector3::Dot(m_LastDirection, P) - m_fStartDistance) * m_fTextureScale;
    m_fLastValue = value;
    if (reverse && Vector3::Dot(m_LastDirection, dir) > 0.0f)
        dir = dir * -1.0f;
    m_LastDirection = dir;
    m_fStartDistance = Vector3::Dot(dir, P);
    m_LastNormal = N;
    m_LastPoint = m_RegisteredPoint = P;
    const Vector3 side = Vector3::Cross(dir, N) * half;
    m_LeftEdge = P + side;
    m_RightEdge = P - side;
    m_iSegmentFirstVertex = m_iVertexCount;
    m_iSegmentFirstIndex = m_iIndexCount;
    SetCellRangeTo(P, m_LeftEdge, m_RightEdge);
    return !IsFinalized();
}

bool LandMarkDecal::RebuildSegment(const Vector3& point, const Vector3& normal, Vector3 direction, float value)
{
    DecalTerrain* terrain = GetTerrain();
    if (!terrain)
        return false;
    const Vector3 side = Vector3::Cross(direction, normal) * (m_fSize * 0.5f);
    const Vector3 newLeft = point + side;
    const Vector3 newRight = point - side;

    // A quad whose sides cross is twisted: no geometry.
    if (Crosses(newLeft, newRight, m_LeftEdge, m_RightEdge) || Crosses(newLeft, m_LeftEdge, newRight, m_RightEdge))
        return false;

    DecalBase projector;
    projector.planes[0] = PlaneOf(m_LastDirection, m_fStartDistance);
    projector.planes[1] = SidePlane(m_LeftEdge, newLeft, m_LastNormal, m_LastPoint);
    projector.planes[2] = SidePlane(m_RightEdge, newRight, m_LastNormal, m_LastPoint);
    projector.planes[3] = PlaneOf(direction * -1.0f, -Vector3::Dot(direction, point));
    projector.numPlanes = 4;

    ExtendCellRange(newLeft);
    ExtendCellRange(newRight);
    m_iCellX0 = Max(m_iCellX0, terrain->GetFirstColumn());
    m_iCellX1 = Min(m_iCellX1, terrain->GetLastColumn());
    m_iCellY0 = Max(m_iCellY0, terrain->GetFirstRow());
    m_iCellY1 = Min(m_iCellY1, terrain->GetLastRow());
    if (m_iCellX1 < m_iCellX0 || m_iCellY1 < m_iCellY0) {
        m_iCellX0 = m_iCellY0 = 0;
        m_iCellX1 = m_iCellY1 = -1;
    }

    auto* buffer = new DecalBuildBuffer();
    for (int y = m_iCellY0; y <= m_iCellY1; ++y) {
        for (int x = m_iCellX0; x <= m_iCellX1; ++x) {
            const Vector3 a[3] = {terrain->GetSamplePosition(x, y), terrain->GetSamplePosition(x + 1, y + 1),
                                  terrain->GetSamplePosition(x + 1, y)};
            const Vector3 b[3] = {terrain->GetSamplePosition(x, y), terrain->GetSamplePosition(x, y + 1),
                                  terrain->GetSamplePosition(x + 1, y + 1)};
            AddClippedTriangle(*buffer, projector, a);
            AddClippedTriangle(*buffer, projector, b);
        }
    }
    // Indices are 16-bit: a strip whose vertices they cannot reach takes no
    // more geometry.
    if (buffer->indexCount == 0 || m_iSegmentFirstVertex + buffer->vertexCount > 0xFFFFu) {
        delete buffer;
        return false;
    }

    Vector3 a = Vector3::Cross(direction, m_LastNormal);
    a.Normalize();
    const float aLast = Vector3::Dot(a, m_LastPoint);
    const float vStart = m_fTexturePosition;
    const float vEnd = m_fTexturePosition + (Vector3::Dot(m_LastDirection, point) - m_fStartDistance) * m_fTextureScale;
    const float endDistance = Vector3::Dot(direction, point);
    for (uint i = 0; i < buffer->vertexCount; ++i) {
        const Vector3& p = buffer->vertices[i];
        for (int k = 0; k < 3; ++k) {
            m_LocalBox.min[k] = Min(m_LocalBox.min[k], p[k]);
            m_LocalBox.max[k] = Max(m_LocalBox.max[k], p[k]);
        }
        const float u = (Vector3::Dot(a, p) - aLast) / m_fSize + 0.5f;
        const float ds = Vector3::Dot(m_LastDirection, p) - m_fStartDistance;
        const float de = endDistance - Vector3::Dot(direction, p);
        const float t = (ds + de) != 0.0f ? ds / (ds + de) : 0.0f;
        const float v = (ds + de) != 0.0f ? vStart + t * (vEnd - vStart) : vStart;
        float alpha = m_fLastValue + t * (value - m_fLastValue);
        alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
        const DecalVertex vertex{p, u, v};
        const LandMarkFrame frame{Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0),
                                  static_cast<int>(std::lround(alpha * 255.0f))};
        const uint slot = m_iSegmentFirstVertex + i;
        if (slot < m_Vertices.Count()) {
            m_Vertices[slot] = vertex;
            m_Frames[slot] = frame;
        } else {
            m_Vertices.Insert(vertex);
            m_Frames.Insert(frame);
        }
    }
    m_iVertexCount = m_iSegmentFirstVertex + buffer->vertexCount;

    for (uint j = 0; j + 2 < buffer->indexCount; j += 3) {
        const uint i0 = m_iSegmentFirstVertex + buffer->indices[j];
        const uint i1 = m_iSegmentFirstVertex + buffer->indices[j + 1];
        const uint i2 = m_iSegmentFirstVertex + buffer->indices[j + 2];
        const DecalVertex& v0 = m_Vertices[i0];
        const DecalVertex& v1 = m_Vertices[i1];
        const DecalVertex& v2 = m_Vertices[i2];
        Matrix33 frame;
        TriangleTangentFrame(v0.position, v1.position, v2.position, Vector2(v0.u, v0.v), Vector2(v1.u, v1.v),
                             Vector2(v2.u, v2.v), frame);
        for (uint index : {i0, i1, i2}) {
            m_Frames[index].normal += frame[0];
            m_Frames[index].tangent += frame[1];
            m_Frames[index].binormal += frame[2];
        }
    }
    for (uint i = m_iSegmentFirstVertex; i < m_iVertexCount; ++i) {
        m_Frames[i].normal.Normalize();
        m_Frames[i].tangent.Normalize();
        m_Frames[i].binormal.Normalize();
    }

    for (uint j = 0; j < buffer->indexCount; ++j) {
        const ushort index = static_cast<ushort>(m_iSegmentFirstVertex + buffer->indices[j]);
        const uint slot = m_iSegmentFirstIndex + j;
        if (slot < m_Indices.Count())
            m_Indices[slot] = index;
        else
            m_Indices.Insert(index);
    }
    m_iIndexCount = m_iSegmentFirstIndex + buffer->indexCount;
    delete buffer;
    InvalidateCaches();
    return true;
}

void LandMarkDecal::Finalize(bool extend, float extendLength)
{
    if (m_iIndexCount == 0) {
        if (DecalManager* manager = DecalManager::GetCurrent())
            manager->ReleaseDecal(this);
        return;
    }
    if (extend && !IsFinalized() && m_pEntity) {
        // The closing point lies extendLength on along the strip, taken
        // into world space with the entity's matrix.
        const Matrix43& m = m_pEntity->IGetMatrix();
        const Vector3 end = m.TransformPoint(m_LastPoint + m_LastDirection.Normalized() * extendLength);
        const Vector3 up = m.TransformVector(m_LastNormal);
        m_bForced = true;
        AddPoint(end, up, 0.0f);
        m_bForced = false;
    }
    SetFinalized();
    InvalidateVertexCache();
}

LandMarkDecalAdd LandMarkDecal::IsValidForAdding(Entity* entity, Material* material, const Vector3& position) const
{
    if (Vector3::DistanceSq(GetLastPointWC(), position) > m_fMaxSegmentLengthSQ * 1.9f)
        return LANDMARK_NEW;
    if (IsFinalized() || entity != m_pEntity || material != m_pMaterial)
        return LANDMARK_CONTINUE;
    return LANDMARK_ADD;
}

} // namespace qlr
