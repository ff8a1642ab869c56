#include "world/qlr_decal.h"

#include <cmath>
#include <cstdint>

#include "materials/qlr_material.h"
#include "math/qlr_tangent.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_landmarkdecal.h"

namespace qlr {

DecalManager* DecalManager::s_pCurrent = nullptr;

// The builders fill the protected fields of the decals they make.
struct DecalAccess {
    static void Finish(Decal* decal, const DecalBase& projector, float radius)
    {
        decal->m_fRadius = radius;
        decal->m_fSize = projector.size;
        decal->m_fLifeTime = projector.lifetime;
        decal->m_LocalPos = projector.centre;
        decal->m_iFlags |= projector.flags | DECALF_FINALIZED;
    }
    static void SetFrame(StaticDecal* decal, const Vector3& n, const Vector3& t, const Vector3& b)
    {
        decal->m_Normal = n;
        decal->m_Tangent = t;
        decal->m_Binormal = b;
    }
};

// ---------------------------------------------------------------------------
// Decal

Decal::Decal(DecalType type, Material* material, Entity* entity, uint flags) : m_Type(type)
{
    BaseInit(material, entity, flags);
}

Decal::~Decal()
{
    DropMaterial();
}

void Decal::DropMaterial()
{
    if (m_pMaterial) {
        m_pMaterial->Unload();
        m_pMaterial->Release();
        m_pMaterial = nullptr;
    }
}

void Decal::BaseInit(Material* material, Entity* entity, uint flags)
{
    m_Serial.Renew();
    m_fLifeTime = 60.0f;
    m_iFlags = flags;
    m_fFadeTime = 2.0f;
    m_pParent = nullptr;
    m_pList = nullptr;
    m_Children.Clear();
    if (material) {
        material->AddRef();
        material->Load();
    }
    m_pMaterial = material;
    m_pEntity = entity;
    m_fRadius = 0.0f;
    m_LocalPos = Vector3(0.0f, 0.0f, 0.0f);
    m_pPrev = m_pNext = nullptr;
}

void Decal::Init(Material* material, Entity* entity, uint flags)
{
    BaseInit(material, entity, flags);
}

float Decal::GetFadeFactor() const
{
    const float life = GetLifeTime();
    if (m_fFadeTime != 0.0f && life >= 0.0f)
        return Min(life, m_fFadeTime) / m_fFadeTime;
    return 1.0f;
}

void Decal::MarkForRemove()
{
    Decal* target = m_pParent ? m_pParent : this;
    target->m_iFlags |= DECALF_REMOVE;
}

void Decal::AddChild(Decal* child)
{
    child->m_pParent = this;
    m_Children.Insert(child);
}

void Decal::Link(BaseWorld* world, List<Decal>** list, uint maxCount)
{
    if (!*list)
        *list = new List<Decal>();
    List<Decal>* surface = *list;
    m_pList = surface;

    // A new static decal covers older ones of its material that lie within
    // half its size.
    if (m_Type == DECAL_STATIC && surface->Count() > 2) {
        const float reach = (m_fSize * 0.5f) * (m_fSize * 0.5f);
        for (Decal* e = surface->GetFirst(); e;) {
            Decal* next = e->GetNext();
            if (e->IsFinalized() && e->m_pMaterial == m_pMaterial && e->IsTemporal() &&
                Vector3::DistanceSq(e->m_LocalPos, m_LocalPos) < reach) {
                surface->Remove(e);
                e->m_pList = nullptr;
                e->MarkForRemove();
            }
            e = next;
        }
    }
    // The list keeps at most maxCount decals: the oldest that may go, go.
    for (Decal* e = surface->GetFirst(); e && surface->Count() >= maxCount;) {
        Decal* next = e->GetNext();
        if (e->IsFinalized() && !e->m_pParent && e->IsTemporal()) {
            surface->Remove(e);
            e->m_pList = nullptr;
            e->MarkForRemove();
        }
        e = next;
    }
    surface->Append(this);
    if (!m_pParent && world)
        world->AddDecal(this);
}

// ---------------------------------------------------------------------------
// StaticDecal, DynamicDecal

StaticDecal::StaticDecal(Material* material, Entity* entity, uint flags, uint vertexCapacity, uint indexCapacity)
    : StaticDecal(DECAL_STATIC, material, entity, flags, vertexCapacity, indexCapacity)
{
}

StaticDecal::StaticDecal(DecalType type, Material* material, Entity* entity, uint flags, uint vertexCapacity,
                         uint indexCapacity)
    : Decal(type, material, entity, flags)
{
    m_Vertices.SetCapacity(vertexCapacity);
    m_Indices.SetCapacity(indexCapacity);
    StaticInit();
}

void StaticDecal::StaticInit()
{
    InvalidateCaches();
    m_Vertices.Clear();
    m_Indices.Clear();
}

void StaticDecal::Init(Material* material, Entity* entity, uint flags)
{
    Decal::Init(material, entity, flags);
    StaticInit();
}

DynamicDecal::DynamicDecal(Material* material, Entity* entity, uint flags, uint capacity)
    : Decal(DECAL_DYNAMIC, material, entity, flags)
{
    m_Entries.SetCapacity(capacity);
}

void DynamicDecal::Init(Material* material, Entity* entity, uint flags)
{
    Decal::Init(material, entity, flags);
    m_Entries.Clear();
}

// ---------------------------------------------------------------------------
// Projector and clipping

namespace {

Vector3 NormalizedOrZero(const Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

DecalPlane MakePlane(const Vector3& n, float d)
{
    return DecalPlane{n.x, n.y, n.z, d};
}

} // namespace

void BuildDecalProjector(const Vector3& direction, uint flags, DecalBase& projector, const Vector3& centre, float size,
                         float backDepth)
{
    projector.numPlanes = 0;
    projector.centre = centre;
    projector.front = direction;
    projector.size = size;
    projector.backDepth = backDepth;
    projector.flags = flags & ~DECALF_REMOVE;

    const float depth = direction.Length();
    projector.frontDepth = depth;
    projector.N = depth > 0.0f ? direction * (1.0f / depth) : direction;

    static const Vector3 axes[3] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};
    const Vector3* axis = &axes[2];
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(Vector3::Dot(projector.N, axes[i])) < 0.5f) {
            axis = &axes[i];
            break;
        }
    }
    projector.U = NormalizedOrZero(Vector3::Cross(projector.N, *axis));
    projector.V = NormalizedOrZero(Vector3::Cross(projector.N, projector.U));
    projector.back = projector.N * -backDepth;

    const float inv = size != 0.0f ? 1.0f / size : 0.0f;
    const Vector3 us = projector.U * inv;
    const Vector3 vs = projector.V * inv;
    projector.uPlane = MakePlane(us, Vector3::Dot(us, centre) - 0.5f);
    projector.vPlane = MakePlane(vs, Vector3::Dot(vs, centre) - 0.5f);

    const float h = size * 0.5f;
    const Vector3 hu = projector.U * h;
    const Vector3 hv = projector.V * h;
    projector.corners[0] = centre - hu - hv;
    projector.corners[1] = centre + hu - hv;
    projector.corners[2] = centre + hu + hv;
    projector.corners[3] = centre - hu + hv;
}

AAB GetProjectorBounds(const DecalBase& projector)
{
    AAB box(projector.centre, projector.centre);
    auto add = [&box](const Vector3& p) {
        for (int a = 0; a < 3; ++a) {
            box.min[a] = Min(box.min[a], p[a]);
            box.max[a] = Max(box.max[a], p[a]);
        }
    };
    for (const Vector3& c : projector.corners) {
        add(c);
        add(c + projector.back);
        add(c + projector.front);
    }
    return box;
}

void BuildProjectorPlanes(DecalBase& projector)
{
    const Vector3& N = projector.N;
    for (int i = 0; i < 4; ++i) {
        const Vector3& a = projector.corners[i];
        const Vector3& b = projector.corners[(i + 1) & 3];
        const Vector3 n = NormalizedOrZero(Vector3::Cross(N, b - a));
        projector.planes[i] = MakePlane(n, Vector3::Dot(n, a));
    }
    const float d0 = Vector3::Dot(N, projector.corners[0]);
    projector.planes[4] = MakePlane(N * -1.0f, -d0 - projector.frontDepth);
    projector.planes[5] = MakePlane(N, d0 - projector.backDepth);
    projector.numPlanes = 6;
}

uint ClipPolygonByPlane(const DecalPlane& plane, const Vector3* polygon, uint count, Vector3* output)
{
    if (count == 0)
        return 0;
    float dist[DECAL_MAX_CLIP_VERTICES + 1];
    const uint n = Min(count, DECAL_MAX_CLIP_VERTICES);
    uint inside = 0;
    for (uint i = 0; i < n; ++i) {
        dist[i] = plane.Distance(polygon[i]);
        if (dist[i] >= 0.0f)
            ++inside;
    }
    if (inside == 0)
        return 0;
    if (inside == n) {
        for (uint i = 0; i < n; ++i)
            output[i] = polygon[i];
        return n;
    }
    uint out = 0;
    for (uint i = 0; i < n && out < DECAL_MAX_CLIP_VERTICES; ++i) {
        const uint j = (i + 1) % n;
        if (dist[i] >= 0.0f)
            output[out++] = polygon[i];
        if (out >= DECAL_MAX_CLIP_VERTICES)
            break;
        if ((dist[i] >= 0.0f) != (dist[j] >= 0.0f))
            output[out++] = polygon[i] + (polygon[j] - polygon[i]) * (dist[i] / (dist[i] - dist[j]));
    }
    return out;
}

namespace {

// The triangle clipped by every plane of the projector; its vertex count.
uint ClipTriangle(const DecalBase& projector, const Vector3* triangle, Vector3* result)
{
    Vector3 scratch[2][DECAL_MAX_CLIP_VERTICES];
    for (int i = 0; i < 3; ++i)
        scratch[0][i] = triangle[i];
    uint count = 3;
    int from = 0;
    for (uint p = 0; p < projector.numPlanes && count; ++p) {
        count = ClipPolygonByPlane(projector.planes[p], scratch[from], count, scratch[1 - from]);
        from = 1 - from;
    }
    for (uint i = 0; i < count; ++i)
        result[i] = scratch[from][i];
    return count;
}

} // namespace

bool AddClippedTriangle(DecalBuildBuffer& buffer, const DecalBase& projector, const Vector3* triangle)
{
    Vector3 polygon[DECAL_MAX_CLIP_VERTICES];
    const uint n = ClipTriangle(projector, triangle, polygon);
    if (n < 3)
        return true;
    // A polygon that would reach either limit is dropped whole.
    if (buffer.vertexCount + n >= DecalBuildBuffer::MAX_VERTICES ||
        buffer.indexCount + 3 * (n - 2) >= DecalBuildBuffer::MAX_INDICES)
        return true;
    const uint first = buffer.vertexCount;
    for (uint i = 0; i < n; ++i)
        buffer.vertices[buffer.vertexCount++] = polygon[i];
    for (uint k = 1; k + 1 < n; ++k) {
        buffer.indices[buffer.indexCount++] = static_cast<ushort>(first);
        buffer.indices[buffer.indexCount++] = static_cast<ushort>(first + k);
        buffer.indices[buffer.indexCount++] = static_cast<ushort>(first + (k + 1) % n);
    }
    return true;
}

bool AddSourceTriangle(const Vector3* triangle, DecalBuildBuffer& buffer, const DecalBase& projector,
                       const ushort* vertexIndices)
{
    Vector3 polygon[DECAL_MAX_CLIP_VERTICES];
    const uint n = ClipTriangle(projector, triangle, polygon);
    if (n == 0)
        return false;
    if (n + buffer.indexCount >= DecalBuildBuffer::MAX_INDICES ||
        n + buffer.vertexCount >= DecalBuildBuffer::MAX_VERTICES)
        return true;
    for (int i = 0; i < 3; ++i) {
        buffer.vertices[buffer.vertexCount++] = triangle[i];
        buffer.indices[buffer.indexCount++] = vertexIndices[i];
    }
    return true;
}

// ---------------------------------------------------------------------------
// Builders

namespace {

float Radius(const DecalBuildBuffer& buffer, const Vector3& centre)
{
    float largest = 0.0f;
    for (uint i = 0; i < buffer.vertexCount; ++i)
        largest = Max(largest, Vector3::DistanceSq(buffer.vertices[i], centre));
    return Sqrt(largest);
}

} // namespace

StaticDecal* BuildStaticDecal(const DecalBuildBuffer& buffer, const DecalBase& projector)
{
    DecalManager* manager = DecalManager::GetCurrent();
    if (buffer.indexCount == 0 || !manager)
        return nullptr;
    auto* decal = static_cast<StaticDecal*>(
        manager->AllocDecal(buffer.vertexCount, DECAL_STATIC, projector.material, projector.entity, buffer.indexCount));
    if (!decal)
        return nullptr;
    Array<DecalVertex>& vertices = decal->GetVertices();
    for (uint i = 0; i < buffer.vertexCount; ++i) {
        const Vector3& p = buffer.vertices[i];
        vertices.Insert(DecalVertex{p, projector.GetU(p), projector.GetV(p)});
    }
    Array<ushort>& indices = decal->GetIndices();
    for (uint i = 0; i < buffer.indexCount; ++i)
        indices.Insert(buffer.indices[i]);

    Vector3 n(0.0f, 0.0f, 0.0f), t(0.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 0.0f);
    for (uint i = 0; i + 2 < buffer.indexCount; i += 3) {
        const DecalVertex& a = vertices[buffer.indices[i]];
        const DecalVertex& c = vertices[buffer.indices[i + 1]];
        const DecalVertex& d = vertices[buffer.indices[i + 2]];
        Matrix33 frame;
        TriangleTangentFrame(a.position, c.position, d.position, Vector2(a.u, a.v), Vector2(c.u, c.v),
                             Vector2(d.u, d.v), frame);
        n += frame[0];
        t += frame[1];
        b += frame[2];
    }
    DecalAccess::SetFrame(decal, NormalizedOrZero(n), NormalizedOrZero(t), NormalizedOrZero(b));
    DecalAccess::Finish(decal, projector, Radius(buffer, projector.centre));
    return decal;
}

DynamicDecal* BuildDynamicDecal(const DecalBuildBuffer& buffer, const DecalBase& projector)
{
    DecalManager* manager = DecalManager::GetCurrent();
    if (buffer.indexCount == 0 || !manager)
        return nullptr;
    auto* decal = static_cast<DynamicDecal*>(
        manager->AllocDecal(buffer.vertexCount, DECAL_DYNAMIC, projector.material, projector.entity, 0));
    if (!decal)
        return nullptr;
    for (uint i = 0; i < buffer.vertexCount; ++i) {
        const Vector3& p = buffer.vertices[i];
        decal->GetEntries().Insert(DynamicDecalEntry{buffer.indices[i], projector.GetU(p), projector.GetV(p)});
    }
    DecalAccess::Finish(decal, projector, Radius(buffer, projector.centre));
    return decal;
}

short PackDecalTexCoord(float c)
{
    const float scaled = 1024.0f * c;
    std::int64_t whole = 0;
    if (std::isfinite(scaled)) {
        // Truncation through a wide integer keeps every value in range.
        const double clamped = Max(-9.0e18, Min(9.0e18, static_cast<double>(scaled)));
        whole = static_cast<std::int64_t>(clamped);
    }
    return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(whole) & 0xFFFFu));
}

uchar PackDecalNormal(float c)
{
    float v = 127.0f + 127.0f * c;
    if (!(v > 0.0f))
        v = 0.0f;
    if (v > 255.0f)
        v = 255.0f;
    return static_cast<uchar>(v);
}

// ---------------------------------------------------------------------------
// DecalManager

DecalManager::DecalManager()
{
    if (!s_pCurrent)
        s_pCurrent = this;
}

DecalManager::~DecalManager()
{
    for (List<Decal>& pool : m_Pools) {
        while (Decal* decal = pool.GetFirst()) {
            pool.Remove(decal);
            delete decal;
        }
    }
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

Decal* DecalManager::AllocDecal(uint vertices, DecalType type, Material* material, Entity* entity, uint indices)
{
    if (type >= NUM_POOLS)
        return nullptr;
    List<Decal>& pool = m_Pools[type];
    // What a pooled decal held in its last use tells whether it is big enough.
    for (Decal* decal = pool.GetFirst(); decal; decal = decal->GetNext()) {
        bool fits = true;
        if (type == DECAL_STATIC) {
            auto* s = static_cast<StaticDecal*>(decal);
            fits = s->GetVertices().Count() >= vertices && s->GetIndices().Count() >= indices;
        } else if (type == DECAL_DYNAMIC) {
            fits = static_cast<DynamicDecal*>(decal)->GetEntries().Count() >= vertices;
        }
        if (fits) {
            pool.Remove(decal);
            decal->Init(material, entity, 0);
            m_HandedOut.Insert(decal);
            return decal;
        }
    }
    Decal* made = nullptr;
    switch (type) {
    case DECAL_STATIC:
        made = new StaticDecal(material, entity, 0, vertices, indices);
        break;
    case DECAL_DYNAMIC:
        made = new DynamicDecal(material, entity, 0, vertices);
        break;
    case DECAL_LANDMARK:
        made = new LandMarkDecal(entity, material, 0);
        break;
    }
    if (made)
        m_HandedOut.Insert(made);
    return made;
}

Decal* DecalManager::FindHandedOut(const void* handle) const
{
    const uint serial = HandleSerial::FromHandle(handle);
    for (uint i = 0; handle && i < m_HandedOut.Count(); ++i)
        if (m_HandedOut[i]->GetHandleSerial() == serial)
            return m_HandedOut[i];
    return nullptr;
}

void DecalManager::ReleaseDecal(Decal* decal)
{
    if (!decal)
        return;
    m_HandedOut.Remove(decal);
    if (decal->m_pList) {
        decal->m_pList->Remove(decal);
        decal->m_pList = nullptr;
    }
    decal->DropMaterial();
    for (Decal* child : decal->m_Children)
        ReleaseDecal(child);
    decal->m_Children.Clear();
    decal->m_pParent = nullptr;
    const uint type = decal->GetType();
    if (type < NUM_POOLS && m_Pools[type].Count() < POOL_SIZE)
        m_Pools[type].Append(decal);
    else
        delete decal;
}

} // namespace qlr
