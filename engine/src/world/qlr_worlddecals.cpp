// The world's decal operations: creating decals through the visual objects,
// the two sets of decals the world keeps (those that age and those that do
// not), ageing and releasing them, and drawing a surface's decal list into
// the pipeline.
#include <cmath>
#include <cstring>

#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_rendindexbuffer.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_decal.h"
#include "world/qlr_decalmaterials.h"
#include "world/qlr_decalterrain.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_landmarkdecal.h"
#include "world/qlr_worldterraindecalbuilder.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

namespace {

// Releases a decal to its pool, or frees it when there is no manager.
void ReleaseToPool(Decal* decal)
{
    if (DecalManager* manager = DecalManager::GetCurrent()) {
        manager->ReleaseDecal(decal);
        return;
    }
    if (List<Decal>* list = decal->GetList()) {
        list->Remove(decal);
        decal->SetList(nullptr);
    }
    for (uint i = 0; i < decal->GetNumChildren(); ++i)
        ReleaseToPool(decal->GetChild(i));
    delete decal;
}

// The 28-byte vertex of a decal.
struct PackedDecalVertex {
    float x, y, z;
    uchar normal[4];
    uchar tangent[4];
    uchar binormal[4];
    short u, v;
};
static_assert(sizeof(PackedDecalVertex) == 28, "decal vertices are 28 bytes");

void PackVector(uchar* out, const Vector3& v, uchar w)
{
    out[0] = PackDecalNormal(v.x);
    out[1] = PackDecalNormal(v.y);
    out[2] = PackDecalNormal(v.z);
    out[3] = w;
}

// A decal on a visual object: a terrain cuts its own triangles through the
// world's builder, any other object answers for itself.
Decal* AddDecalOn(VObject* object, DecalBase& projector, Entity* entity)
{
    if (auto* terrain = dynamic_cast<Terrain*>(object)) {
        WorldTerrainDecalBuilder builder(projector, entity);
        return static_cast<Decal*>(terrain->AddDecal(builder));
    }
    return static_cast<Decal*>(WorldVisual::Of(object)->AddDecal(projector, entity));
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

Decal* BaseWorld::CreateDecal(Entity* entity, const Vector3& position, const Vector3& direction, float backDepth,
                              float, float size, Material* material, float lifetime, uint flags)
{
    if (!DecalManager::GetCurrent() || !entity || !entity->GetInstance() || !material)
        return nullptr;
    VObject* object = entity->GetVObject();
    if (!object || !(dynamic_cast<Terrain*>(object) ? static_cast<Terrain*>(object)->DecalsSupport()
                                                     : WorldVisual::Of(object)->DecalsSupport()))
        return nullptr;

    // Decals draw with the decal variant of the material.
    Material* variant = material;
    bool ownVariant = false;
    if (!(material->GetCreationFlags() & MATVARIANT_DECAL)) {
        MaterialSystem* materials = material->GetMaterialSystem();
        variant = materials ? materials->GetMaterialForFormat(CStr(material->GetName()), MATVARIANT_DECAL) : nullptr;
        if (!variant)
            return nullptr;
        ownVariant = true;
    }

    auto makeProjector = [&](Entity* target, DecalBase& projector) {
        const Vector3 localPos = target->CoordToLocal(position);
        const Vector3 localDir = target->VectorToLocal(direction);
        BuildDecalProjector(localDir, flags, projector, localPos, size, backDepth);
        projector.material = variant;
        projector.entity = target;
        projector.lifetime = lifetime;
        projector.reserved = -1;
    };

    Decal* result = nullptr;
    for (Entity* child = entity->GetChildren(); child && !result; child = child->GetSibling()) {
        VObject* childObject = child->GetInstance() ? child->GetVObject() : nullptr;
        if (!childObject)
            continue;
        DecalBase projector;
        makeProjector(child, projector);
        if (!GetProjectorBounds(projector).Intersects(childObject->GetBoundingBox()))
            continue;
        BuildProjectorPlanes(projector);
        result = AddDecalOn(childObject, projector, child);
    }
    if (!result) {
        DecalBase projector;
        makeProjector(entity, projector);
        BuildProjectorPlanes(projector);
        result = AddDecalOn(object, projector, entity);
    }
    if (ownVariant)
        variant->Release();
    return result;
}

LandMarkDecal* BaseWorld::CreateLandMarkDecal(Entity* entity, const Vector3& position, const Vector3& normal,
                                              float size, float lifetime, Material* material,
                                              LandMarkDecal* previous, float value)
{
    DecalManager* manager = DecalManager::GetCurrent();
    if (!manager || !entity)
        return nullptr;
    VObject* object = entity->GetVObject();
    // Strips lie on the decal terrain's cells; a terrain of the same type
    // id without that face takes none.
    if (!object || object->GetTypeID() != DecalTerrain::TYPE_ID || !dynamic_cast<DecalTerrain*>(object))
        return nullptr;
    auto* decal = static_cast<LandMarkDecal*>(manager->AllocDecal(0, DECAL_LANDMARK, material, entity, 0));
    if (!decal)
        return nullptr;
    decal->ResetLocalBox();

    bool ok;
    if (previous && previous->HasGeometry()) {
        const Vector3 d = previous->GetLastDirection().Normalized();
        const Vector3 last = previous->GetLastPointWC();
        const Vector3 start = last - d * 32.0f;
        decal->SetLandMarkParams(size, lifetime, 0.0f);
        ok = decal->AddFirstPoint(entity->CoordToLocal(start), previous->GetLastNormal(), 0.0f);
        // The new strip overlaps the old end by 32 units; its texture runs on
        // from where the old one stood 32 units before its end.
        decal->m_fTexturePosition = previous->GetTexturePosition() - previous->GetTextureScale() * 32.0f;
        ok = ok && decal->AddPoint(last, previous->GetLastNormal(), previous->GetLastValue());
        ok = ok && decal->AddPoint(position, normal, value);
    } else {
        decal->SetLandMarkParams(size, lifetime, 0.0f);
        ok = decal->AddFirstPoint(entity->CoordToLocal(position), entity->VectorToLocal(normal), value);
    }
    if (ok)
        return decal;
    // A strip without geometry goes back to the pool; one with geometry is
    // finished and ages like any other.
    decal->Finalize(false, 0.0f);
    return nullptr;
}

// ---------------------------------------------------------------------------
// The world's sets

void BaseWorld::AddDecal(Decal* decal)
{
    if (!decal)
        return;
    if (decal->IsTemporal())
        m_LiveDecals.Insert(decal);
    else
        m_PermanentDecals.Insert(decal);
}

void BaseWorld::RemoveDecal(Decal* decal)
{
    if (!decal)
        return;
    if (decal->IsTemporal())
        m_LiveDecals.Remove(decal);
    else
        m_PermanentDecals.Remove(decal);
}

void BaseWorld::DestroyDecal(Decal* decal)
{
    if (!decal)
        return;
    RemoveDecal(decal);
    ReleaseToPool(decal);
}

void BaseWorld::DestroyDecalList(List<Decal>* list)
{
    if (!list)
        return;
    for (Decal* decal = list->GetFirst(); decal; decal = decal->GetNext()) {
        decal->MarkForRemove();
        decal->SetList(nullptr);
    }
    delete list;
}

void BaseWorld::ProcessDecals(float dt)
{
    for (uint i = 0; i < m_LiveDecals.Count();) {
        Decal* decal = m_LiveDecals[i];
        if (decal->GetLifeTime() >= 0.0f) {
            if (!decal->IsFinalized()) {
                ++i;
                continue;
            }
            if (!decal->UpdateLifeTime(dt))
                decal->MarkForRemove();
        }
        if (decal->IsMarked()) {
            m_LiveDecals.RemoveAt(i);
            ReleaseToPool(decal);
            continue;
        }
        ++i;
    }
}

void BaseWorld::RemoveDecals()
{
    for (Set<Decal*>* set : {&m_LiveDecals, &m_PermanentDecals}) {
        while (set->Count()) {
            Decal* decal = set->RemoveAt(set->Count() - 1);
            ReleaseToPool(decal);
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing

void BaseWorld::RenderDecals(Pipeline* pipeline, const List<Decal>* list, const Matrix43& objectMatrix,
                             const SArray<const ILight*, MAX_OBJECT_LIGHTS>* lights)
{
    if (!pipeline || !list)
        return;
    Vector3 eyeWorld(0.0f, 0.0f, 0.0f);
    if (MaterialSystem* materials = GetMaterialSystem()) {
        const Vector4& e = materials->GetVector(MV_EYE_POS);
        eyeWorld = Vector3(e.x, e.y, e.z);
    }
    const Vector3 rel = eyeWorld - objectMatrix.m[3];
    const Vector3 eye(Vector3::Dot(rel, objectMatrix.m[0]), Vector3::Dot(rel, objectMatrix.m[1]),
                      Vector3::Dot(rel, objectMatrix.m[2]));
    const float range = static_cast<float>(pipeline->GetDecalDistance());
    const float rangeSq = range * range;
    const ViewFrustum& view = pipeline->GetViewFrustum();
    Pipeline::DecalStats& stats = pipeline->GetDecalStats();

    for (Decal* decal = list->GetFirst(); decal;) {
        Decal* next = decal->GetNext();
        Decal* current = decal;
        decal = next;
        if (current->IsMarked())
            continue;
        const DecalMaterialInfo info = DecalMaterials::Read(current->GetMaterial());
        const int maxDistance = current->GetMaterial() ? current->GetMaterial()->GetMaxDistance() : 0x7FFFFFFF;
        const bool landmark = current->GetType() == DECAL_LANDMARK;

        if (landmark) {
            const AAB& box = static_cast<LandMarkDecal*>(current)->GetLocalBox();
            float distSq = 0.0f;
            for (int a = 0; a < 3; ++a) {
                const float d = eye[a] < box.min[a] ? box.min[a] - eye[a] : (eye[a] > box.max[a] ? eye[a] - box.max[a] : 0.0f);
                distSq += d * d;
            }
            if (distSq > rangeSq || FloatToInt(Sqrt(distSq)) > maxDistance)
                continue;
            const AAB world = AAB::Transform(box, objectMatrix);
            const Vector3 c = world.GetCenter();
            const Vector3 e = world.GetHalfSize();
            bool outside = false;
            for (uint p = 0; p < view.GetNumClipPlanes() && !outside; ++p) {
                const Vector4& n = view.GetClipPlane(static_cast<int>(p));
                outside = n.x * c.x + n.y * c.y + n.z * c.z - n.w + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y +
                              std::fabs(n.z) * e.z <
                          0.0f;
            }
            if (outside)
                continue;
        } else {
            const float radius = current->GetRadius();
            const float q = Vector3::DistanceSq(current->GetLocalPos(), eye) - radius * radius;
            if (q > rangeSq || (q > 0.0f && FloatToInt(Sqrt(q)) > maxDistance))
                continue;
            const Vector3 c = objectMatrix.TransformPoint(current->GetLocalPos());
            bool outside = false;
            for (uint p = 0; p < view.GetNumClipPlanes() && !outside; ++p)
                outside = ViewFrustum::Distance(view.GetClipPlane(static_cast<int>(p)), c) < -radius;
            if (outside)
                continue;
        }

        MeshItem* mesh = pipeline->BeginMesh(4, 0, current->GetMaterial(), 0, 0, nullptr);
        if (!mesh)
            continue;
        ++stats.decals;
        if (current->GetType() == DECAL_DYNAMIC)
            continue; // the mesh object draws it

        auto* s = static_cast<StaticDecal*>(current);
        auto* strip = landmark ? static_cast<LandMarkDecal*>(current) : nullptr;
        const bool growing = strip && !strip->IsFinalized();
        const uint indexCount = strip ? strip->GetIndexCount() : s->GetIndices().Count();
        const uint vertexCount = strip ? strip->GetVertexCount() : s->GetVertices().Count();
        if (indexCount == 0 || vertexCount == 0)
            continue;

        // Indices.
        IndexBuffer* ib = growing ? pipeline->GetFrameIndexBuffer() : pipeline->GetDecalIndexBuffer();
        if (!ib)
            continue;
        int indexOffset = s->m_iIndexOffset;
        if (growing || !ib->IsAllocated(static_cast<uint>(s->m_iIndexStamp), static_cast<uint>(s->m_iIndexOffset))) {
            uint stamp = 0;
            auto* out = static_cast<ushort*>(ib->BeginAlloc(s->GetIndices().Count(), &stamp));
            if (!out)
                continue;
            std::memcpy(out, s->GetIndices().GetData(), indexCount * sizeof(ushort));
            indexOffset = static_cast<int>(ib->EndAlloc());
            stats.indexBytes += indexCount * static_cast<uint>(sizeof(ushort));
            if (!growing) {
                s->m_iIndexOffset = indexOffset;
                s->m_iIndexStamp = static_cast<int>(stamp);
            }
        }

        // Vertices.
        VCache* cache = growing ? pipeline->GetDynamicCache() : pipeline->GetStaticCache();
        VCacheEntry frameEntry{0, 0xFFFFFFFFu};
        VCacheEntry& entry = growing ? frameEntry : s->m_CacheEntry;
        if (growing || !cache->IsValidEntry(entry)) {
            auto* out = static_cast<PackedDecalVertex*>(cache->Alloc(0, vertexCount, sizeof(PackedDecalVertex), &entry));
            if (!out)
                continue;
            const Array<DecalVertex>& vertices = s->GetVertices();
            for (uint i = 0; i < vertexCount; ++i) {
                PackedDecalVertex& v = out[i];
                const DecalVertex& src = vertices[i];
                v.x = src.position.x;
                v.y = src.position.y;
                v.z = src.position.z;
                if (strip) {
                    const LandMarkFrame& f = strip->GetFrames()[i];
                    const uchar alpha = static_cast<uchar>(f.alpha & 0xFF);
                    PackVector(v.normal, f.normal, alpha);
                    PackVector(v.tangent, f.tangent, alpha);
                    PackVector(v.binormal, f.binormal, alpha);
                } else {
                    PackVector(v.normal, s->GetNormal(), 0);
                    PackVector(v.tangent, s->GetTangent(), 0);
                    PackVector(v.binormal, s->GetBinormal(), 0);
                }
                v.u = PackDecalTexCoord(src.u);
                v.v = PackDecalTexCoord(src.v);
            }
            cache->EndAlloc();
            stats.vertexBytes += vertexCount * static_cast<uint>(sizeof(PackedDecalVertex));
        }

        mesh->startIndex = indexOffset;
        mesh->primitiveCount = static_cast<int>(indexCount / 3);
        mesh->userData = current;
        mesh->baseVertex = static_cast<int>(entry.offset / sizeof(PackedDecalVertex));
        mesh->vertexCount = static_cast<int>(vertexCount);
        mesh->indexBuffer = ib;
        mesh->vertexBuffer = cache->GetVertexBuffer();
        mesh->vertexStride = static_cast<ushort>(sizeof(PackedDecalVertex));
        mesh->meshFlags |= 0x20;

        if (lights && info.dynamicLights) {
            for (uint i = 0; i < lights->Count(); ++i)
                pipeline->InsertToLightSet(static_cast<uint>(mesh->sortKey), mesh, (*lights)[i]);
        }
        pipeline->InsertToAmbientSet(mesh);
    }
}

} // namespace qlr
