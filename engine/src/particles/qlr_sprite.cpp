#include "particles/qlr_sprite.h"

#include <cmath>

#include "materials/qlr_material.h"
#include "math/qlr_intersection.h"
#include "particles/qlr_loadspriteresource.h"
#include "plat_gfx9.h"
#include "world/qlr_entity.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_tracecontact.h"
#include "world/qlr_visibleentity.h"
#include "world/qlr_vspriteinstance.h"

namespace qlr {

Sprite::Sprite()
{
    Init();
}

Sprite::~Sprite()
{
    Sprite::Unload();
}

void Sprite::Init()
{
    SetBoundingBox(AAB(0, 0, 0, 0, 0, 0), 0.0f);
    m_fEstimateArea = 0.0f;
    m_iMaxDistance = 0x7FFFFFFF;
    m_iBatchSlot = -1;
    m_iBatchFrame = 0;
    m_pBatchPipeline = nullptr;
}

void Sprite::Unload()
{
    for (Material* m : m_Materials) {
        m->Unload();
        m->Release();
    }
    m_Materials.clear();
    m_Frames.clear();
}

LoadResource* Sprite::CreateResourceLoader()
{
    return new LoadSpriteResource(this);
}

bool Sprite::Load(CInputStream* stream)
{
    // A private loader: a background request still pending stays the
    // sprite's.
    LoadResource* pending = GetPendingRequest();
    bool loaded;
    {
        LoadSpriteResource loader(this);
        loaded = loader.Load(stream);
        if (loaded)
            loader.Apply();
    }
    SetPendingRequest(pending);
    if (!loaded) {
        Unload();
        Init();
    }
    return loaded;
}

void Sprite::Apply(LoadSpriteResource& loader)
{
    SetBoundingBox(loader.m_Box, loader.m_fRadius);
    m_iMaxDistance = loader.m_iMaxDistance;
    m_fHalfWidth = loader.m_fHalfWidth;
    m_fHalfHeight = loader.m_fHalfHeight;
    m_Direction = loader.m_Direction;
    m_Frames.swap(loader.m_Frames);
    m_Materials.swap(loader.m_Materials);
}

VObjectInstance* Sprite::AllocInstance(VObjectOwner* owner, CStr)
{
    auto* instance = new VSpriteInstance(this, owner);
    instance->UpdateFlags();
    instance->SetSize(m_fHalfWidth, m_fHalfHeight);
    instance->SetDirection(m_Direction);
    return instance;
}

SkinMaterial* Sprite::GetMaterial(uint i) const
{
    return i < m_Materials.size() ? m_Materials[i] : nullptr;
}

SkinMaterial* Sprite::GetMaterial(uint, uint i) const
{
    return GetMaterial(i);
}

Material* Sprite::GetFrameMaterial() const
{
    return m_Frames.empty() || m_Frames[0] >= m_Materials.size() ? nullptr : m_Materials[m_Frames[0]];
}

bool Sprite::Render(const TVisibleEntity& entry, Pipeline* pipeline)
{
    Material* material = GetFrameMaterial();
    if (!material || !pipeline || !entry.entity)
        return false;
    // One instanced-mesh slot a pipeline frame, shared by every entity.
    const uint frame = pipeline->GetFrameCount();
    if (m_pBatchPipeline != pipeline || m_iBatchFrame != frame) {
        const uint slot = pipeline->AllocInstancedMeshes(1);
        m_iBatchSlot = slot == Pipeline::NO_SLOT ? -1 : int(slot);
        m_iBatchFrame = frame;
        m_pBatchPipeline = pipeline;
        // No mesh of this frame yet.
        if (m_iBatchSlot >= 0)
            *pipeline->GetInstancedMeshes(slot) = InstancedMesh{frame + 1, 0};
    }

    ModelContext* object = pipeline->BeginObject(entry.entity, 0, nullptr, 0, 0);
    if (!object)
        return false;
    VObjectInstance* instance = entry.entity->GetInstance();
    const Vector3 direction = instance && instance->HasType(TYPEID_VSPRITEINSTANCE)
                                  ? static_cast<VSpriteInstance*>(instance)->GetDirection()
                                  : m_Direction;
    object->SetInstanceInfo() =
        Vector4(direction.x, direction.y, direction.z, entry.entity->GetParent() ? 1.0f : 0.0f);

    InstancedMesh* record = m_iBatchSlot >= 0 ? pipeline->GetInstancedMeshes(uint(m_iBatchSlot)) : nullptr;
    MeshItem* mesh = nullptr;
    if (record && record->frame == frame && record->mesh < pipeline->GetNumMeshes())
        mesh = pipeline->GetMesh(record->mesh);
    if (!mesh) {
        mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLELIST, 0, material, 0, 0, nullptr);
        if (!mesh) {
            pipeline->EndObject();
            return false;
        }
        mesh->vertexStride = 0;
        mesh->vertexBuffer = nullptr;
        mesh->indexBuffer = nullptr;
        mesh->baseVertex = 0;
        mesh->startIndex = 0;
        mesh->vertexCount = 4;
        mesh->primitiveCount = 2;
        mesh->weightsPerVertex = 0;
        mesh->userData = nullptr;
        mesh->meshFlags = MESH_FLAGS;
        mesh->instanceLimit = INSTANCE_LIMIT;
        if (record)
            *record = InstancedMesh{frame, uint(mesh - pipeline->GetMesh(0))};
    }
    pipeline->InsertToAmbientSet(mesh);
    pipeline->EndObject();
    return true;
}

bool Sprite::RenderGroup(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline)
{
    return RenderEachInView(entries, first, group, pipeline);
}

bool Sprite::TraceLine(const Entity* entity, const Vector3& start, const Vector3& end, TraceContact* contact)
{
    Material* material = GetFrameMaterial();
    if (!entity || !material)
        return false;
    const Vector3 segment = end - start;
    const float length = segment.Length();
    // A segment of no length meets nothing (its quad would have no size).
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    const Vector3 d = segment * (1.0f / length);

    // The quad faces the segment; its axes keep the length of E.
    Vector3 a(0.0f, 0.0f, 1.0f);
    if (std::fabs(d.x) < 0.5f)
        a = Vector3(1.0f, 0.0f, 0.0f);
    else if (std::fabs(d.y) < 0.5f)
        a = Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 e = Vector3::Cross(d, a);
    const Vector3 f = Vector3::Cross(e, d);
    const Vector3 g = Vector3::Cross(d, f);

    const Vector3& c = entity->GetOrigin();
    const Vector3 w = f * m_fHalfWidth, h = g * m_fHalfHeight;
    const Vector3 p0 = c - w - h, p1 = c + w - h, p2 = c + w + h, p3 = c - w + h;
    // F x G runs along D: the normal toward the start is its negation.
    const Vector3 n = Vector3::Cross(g, f);

    const float toStart = Vector3::Dot(n, start - c);
    const float toEnd = Vector3::Dot(n, end - c);
    if (toEnd >= 0.0f)
        return false;
    const float t = toStart / (toStart - toEnd);
    // A quad behind the start (the segment moving away from it) is not met.
    if (t >= 1.0f || t < 0.0f)
        return false;
    float u = 0.0f, v = 0.0f;
    if (!IntersectionLineTriangle(start, d, p0, p1, p2, &u, &v) &&
        !IntersectionLineTriangle(start, d, p0, p2, p3, &u, &v))
        return false;

    if (contact) {
        const float nl = n.Length();
        const Vector3 unit = nl > 0.0f ? n * (1.0f / nl) : n;
        contact->fraction = t;
        contact->position = start + segment * t;
        contact->normal = unit;
        // Both triangles start at the first corner.
        contact->planeDistance = Vector3::Dot(unit, p0);
        contact->materialName = material->GetName();
        contact->originalMaterialName = material->GetName();
        contact->surfaceParameters = material->GetSurfParms();
        contact->materialFlags = material->GetFlags();
        contact->content = 0;
        contact->triangle = 0;
        contact->mesh = 0;
    }
    return true;
}

} // namespace qlr
