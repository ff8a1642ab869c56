// Drawing mesh models: the groups of visible entities the world's render
// pass hands over, one level of one entity mesh by mesh (materials,
// distances, facing, per-mesh culling, mirrors, instancing, the card upload,
// vertex deformation, morphs, lights, environment maps and render lists),
// and the decals cut from the finest loaded level and drawn with it.
#include "models/qlr_meshrender.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_vertexdeform.h"
#include "math/qlr_tangent.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_meshobjectinstance.h"
#include "models/qlr_meshskinning.h"
#include "render/qlr_rendbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_vcache.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_decal.h"
#include "world/qlr_entity.h"
#include "world/qlr_light.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_visibleentity.h"
#include "world/qlr_wind.h"

namespace qlr {

namespace {

// The processor skinning of the models layer, as the table's entries.
void PreparePalette(const MeshObject* object, const MeshLOD* level, uint mesh, const Matrix43* nodes, Matrix34* out)
{
    object->PrepareMatrices(level, &level->GetMesh(mesh), nodes, out);
}

int SkinnedPositions(MeshObject* object, uint level, uint mesh, const Matrix34* palette, Vector4* out)
{
    return object->GetSkinnedMesh(level, mesh, palette, out);
}

bool DecalPositions(const XMesh& mesh, const Matrix34* palette, const ushort* vertices, uint count, Vector3* out)
{
    thread_local std::vector<SkinnedDecalVertex> posed;
    posed.resize(count);
    if (SkinDecalVertices(mesh, palette, vertices, count, posed.data()) != count)
        return false;
    for (uint i = 0; i < count; ++i)
        out[i] = posed[i].position;
    return true;
}

MeshSkinning DefaultSkinning()
{
    MeshSkinning skinning;
    skinning.prepareMatrices = PreparePalette;
    skinning.skinnedMesh = SkinnedPositions;
    skinning.decalVertices = DecalPositions;
    return skinning;
}

MeshSkinning g_Skinning = DefaultSkinning();

constexpr uint TRIANGLE_LIST = 4;
constexpr ushort VISIBLE_CLIPBITS = 0x3F;
constexpr ushort VISIBLE_FULLPASS = 0x4000;
constexpr ushort VISIBLE_SHADOWPASS = 0x8000;
constexpr uint INSTANCE_WIND = 0x100;
constexpr uint INSTANCE_INFO = 0x200;
constexpr uint INSTANCE_WAITTEXTURES = 0x4;
constexpr uint MATERIAL_PLANEMESH = 0x400000;
constexpr uint MESHITEM_DECAL = 0x20;
constexpr uint ENVMAP_PASS = 7;
constexpr uint DRAW_INSTANCE_LIMIT = 1024;
constexpr uint NEED_VIEW = MF_NEEDRENDERVIEW | MF_NEEDGUI;

MeshObjectInstance* MeshInstanceOf(VObjectInstance* instance)
{
    return instance && instance->HasType(TYPEID_MESHOBJECTINSTANCE) ? static_cast<MeshObjectInstance*>(instance)
                                                                      : nullptr;
}

MeshObjectAnimatedInstance* AnimatedOf(VObjectInstance* instance)
{
    return instance && instance->HasType(TYPEID_MESHOBJECTANIMATEDINSTANCE)
               ? static_cast<MeshObjectAnimatedInstance*>(instance)
               : nullptr;
}

// World to model space: the full inverse for matrices with a scaled axis,
// else rotation and translation undone.
Matrix43 ToModelSpace(const Entity* entity)
{
    const Matrix43& m = entity->IGetMatrix();
    if (entity->GetFlags() & TFL_SCALED)
        return m.Inverse();
    Matrix43 r;
    for (int i = 0; i < 3; ++i)
        r.m[i] = Vector3(m.m[0][i], m.m[1][i], m.m[2][i]);
    r.m[3] = r.TransformVector(m.m[3]).Negated();
    return r;
}

bool SphereTouchesBox(const Vector3& centre, float radius, const AAB& box)
{
    float d = 0.0f;
    for (int a = 0; a < 3; ++a) {
        float e = 0.0f;
        if (centre[a] < box.min[a])
            e = box.min[a] - centre[a];
        else if (centre[a] > box.max[a])
            e = centre[a] - box.max[a];
        d += e * e;
    }
    return d <= radius * radius;
}

void SetIdentityPalette(Matrix34* out, uint count)
{
    const Matrix34 identity{Matrix43(true)};
    for (uint i = 0; i < count; ++i)
        out[i] = identity;
}

// The palette of a mesh: from the skinning when it is there and the entity
// has nodes, else the identity.
void FillPalette(const MeshObject* object, const MeshLOD* lod, uint mesh, const Matrix43* nodes, Matrix34* out)
{
    const uint count = lod->GetMesh(mesh).paletteSize;
    if (!out || count == 0)
        return;
    if (nodes && g_Skinning.prepareMatrices)
        g_Skinning.prepareMatrices(object, lod, mesh, nodes, out);
    else
        SetIdentityPalette(out, count);
}

uchar NormalByte(float c)
{
    float b = 127.0f + 127.0f * c;
    if (!(b > 0.0f))
        b = 0.0f;
    if (b > 255.0f)
        b = 255.0f;
    return static_cast<uchar>(b);
}

// Per-thread work arrays that grow and stay, so that a frame allocates
// nothing per mesh once they are large enough.
struct WorkArrays {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector4> skinned;
    std::vector<int> slotOf;
    std::vector<ushort> vertices;
    std::vector<Vector3> frames; // normal, tangent, binormal per slot
};

WorkArrays& Work()
{
    thread_local WorkArrays work;
    return work;
}

} // namespace

void SetMeshSkinning(const MeshSkinning& skinning)
{
    g_Skinning = skinning;
}

const MeshSkinning& GetMeshSkinning()
{
    return g_Skinning;
}

uint MeshDepthSortKey(const Vector3& camera, const AAB& box, const Vector3& origin, const Vector3& direction,
                      int bias, uint id)
{
    double q[3];
    for (int a = 0; a < 3; ++a) {
        float c = camera[a];
        if (c < box.min[a])
            c = box.min[a];
        if (c > box.max[a])
            c = box.max[a];
        q[a] = std::trunc(static_cast<double>(c) / 96.0);
    }
    const double z = std::round((q[0] - origin.x) * direction.x + (q[1] - origin.y) * direction.y -
                                (q[2] - origin.z) * direction.z);
    constexpr double LOWEST = 2047.0 - 65535.0;
    int depth = 2047;
    if (z < LOWEST)
        depth = static_cast<int>(LOWEST);
    else if (z < 2047.0)
        depth = static_cast<int>(z);
    const uint distance = static_cast<uint>(2047 - depth);
    return (distance << 16) + (static_cast<uint>(bias) << 12) + id;
}

// ---------------------------------------------------------------------------
// Groups

bool MeshObject::Render(const TVisibleEntity& visible, Pipeline* pipeline)
{
    TVisibleEntity copy = visible;
    VisibleGroup group{0, 1, 0};
    return RenderGroup(&copy, 0, &group, pipeline);
}

bool MeshObject::RenderGroup(TVisibleEntity* visibles, uint first, VisibleGroup* group, Pipeline* pipeline)
{
    if (!visibles || !group || !pipeline || first >= group->end || !m_pLODs)
        return false;
    const TVisibleEntity& lead = visibles[first];
    const uint s = lead.lod.source;
    const uint t = lead.lod.target;
    if (s >= m_iNumLODs || t >= m_iNumLODs || !lead.entity)
        return false;
    MeshLOD* source = &m_pLODs[s];
    MeshLOD* target = &m_pLODs[t];
    if (source->GetNumMeshes() == 0 || target->GetNumMeshes() == 0)
        return false;
    source->Lock();
    target->Lock();
    if (GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
        Touch(GetTouchValue());

    const VObjectInstance* leadInstance = lead.entity->GetInstance();
    const bool crossfade = s != t && leadInstance && leadInstance->IsFlagSet(VIF_CROSSFADE);
    const uint bones = source->m_iPaletteTotal > target->m_iPaletteTotal ? source->m_iPaletteTotal
                                                                          : target->m_iPaletteTotal;

    // The levels' instancing slots for this frame: meshes x skins each.
    const uint frame = pipeline->GetFrameCount();
    const uint skins = GetNumSkins();
    for (MeshLOD* lod : {source, target}) {
        if (lod->m_iInstancingFrame == frame || skins == 0)
            continue;
        const uint count = lod->GetNumMeshes() * skins;
        const uint base = pipeline->AllocInstancedMeshes(count);
        // Without room for the level's slots its meshes are drawn this frame
        // with a record each.
        if (base == Pipeline::NO_SLOT)
            continue;
        for (uint i = 0; i < count; ++i)
            *pipeline->GetInstancedMeshes(base + i) = InstancedMesh{0, 0};
        lod->m_iInstancingFrame = frame;
        lod->m_iInstancingBase = base;
        lod->Touch(lod->GetTouchValue());
    }
    auto slotsOf = [&](MeshLOD* lod, uint skin) -> InstancedMesh* {
        if (lod->m_iInstancingFrame != frame || skin >= skins)
            return nullptr;
        return pipeline->GetInstancedMeshes(lod->m_iInstancingBase + skin * lod->GetNumMeshes());
    };

    // Wind of the group.
    const bool windy = (group->flags & VGROUP_WIND) != 0;
    WindInfo wind;
    float bend = 0.0f, height = 0.0f, inverseHeight = 0.0f, stiffness = 0.35f;
    if (windy) {
        if (BaseWorld* world = pipeline->GetWorld() ? pipeline->GetWorld() : lead.entity->GetWorld())
            world->WindPrepare(wind, 0.15f);
        const float w = wind.power / 704.0f;
        bend = 350.0f * (w < 1.0f ? w : 1.0f);
        height = m_BoundBox.max.z - m_BoundBox.min.z;
        inverseHeight = height != 0.0f ? 1.0f / height : 0.0f;
        const float h = height / 4800.0f;
        stiffness = 0.35f - (h < 0.2f ? h : 0.2f);
    }

    bool result = true;
    for (uint i = first; i < group->end; ++i) {
        const TVisibleEntity& visible = visibles[i];
        Entity* entity = visible.entity;
        VObjectInstance* base = entity ? entity->GetInstance() : nullptr;
        if (!base)
            continue;
        MeshObjectInstance* instance = MeshInstanceOf(base);
        MeshObjectAnimatedInstance* animated = AnimatedOf(base);
        const Matrix43* nodes = bones != 0 && animated ? animated->GetNodeTransforms() : nullptr;
        const uint skin = base->GetSkinIndex();

        auto prepare = [&](ModelContext* context) {
            if (base->IsFlagSet(INSTANCE_WIND))
                entity->PrepareInstanceInfo(wind, bend, height, inverseHeight, stiffness, group->flags, *context);
            else if (base->IsFlagSet(INSTANCE_INFO))
                entity->PrepareInstanceInfo(*context);
        };

        SArray<const ILight*, 64> lights;
        const bool shadowOnly = (visible.flags & (VISIBLE_FULLPASS | VISIBLE_SHADOWPASS)) == VISIBLE_SHADOWPASS;
        if (crossfade && !shadowOnly && visible.lod.blend > 0.0f) {
            ModelContext* context = pipeline->BeginObject(entity, visible.distance, &lights, MCF_CROSSFADE1, bones);
            if (!context) {
                result = false;
                break;
            }
            // The level left fades out as the one entered fades in.
            context->SetCrossfadeWeight(1.0f - visible.lod.blend);
            prepare(context);
            RenderLOD(pipeline, context, &lights, source, skin, entity, instance, nodes, visible.distance,
                      visible.flags, slotsOf(source, skin));
            // The level entered has bone matrices of its own: its palette
            // differs from the one of the level left.
            ModelContext* blended = pipeline->BeginObject(context, MCF_CROSSFADE2, bones);
            if (!blended) {
                result = false;
                break;
            }
            RenderLOD(pipeline, blended, &lights, target, skin, entity, instance, nodes, visible.distance,
                      visible.flags, slotsOf(target, skin));
        } else {
            ModelContext* context = pipeline->BeginObject(entity, visible.distance, &lights, 0, bones);
            if (!context) {
                result = false;
                break;
            }
            prepare(context);
            RenderLOD(pipeline, context, &lights, source, skin, entity, instance, nodes, visible.distance,
                      visible.flags, slotsOf(source, skin));
        }
    }

    source->Unlock();
    target->Unlock();
    return result;
}

// ---------------------------------------------------------------------------
// One level of one entity

bool MeshObject::RenderLOD(Pipeline* pipeline, ModelContext* context, const SArray<const ILight*, 64>* lights,
                           MeshLOD* lod, uint skin, const Entity* entity, MeshObjectInstance* instance,
                           const Matrix43* nodes, int distance, uint passFlags, InstancedMesh* instanced)
{
    const VObjectSkin* skinObject = skin < GetNumSkins() ? GetSkin(skin) : nullptr;
    if (!pipeline || !context || !lod || !entity || !skinObject)
        return false;
    pipeline->SetObject(context);
    const uint level = static_cast<uint>(lod - m_pLODs);
    const bool full = (passFlags & VISIBLE_FULLPASS) != 0;
    const Matrix43& world = entity->IGetMatrix();
    const Vector3& camera = pipeline->GetCameraMatrix().m[3];
    const uint frame = pipeline->GetFrameCount();
    const uint clipMask = passFlags & VISIBLE_CLIPBITS;
    const MeshObjectAnimatedInstance* animated = AnimatedOf(instance);

    bool haveModelSpace = false;
    Matrix43 modelSpace;
    bool haveDepth = false;
    AAB worldBox;

    uint firstBone = 0;
    const uint meshes = lod->GetNumMeshes();
    for (uint i = 0; i < meshes; ++i) {
        XMesh& mesh = lod->GetMesh(i);
        const uint meshFirstBone = firstBone;
        firstBone += mesh.paletteSize;

        // 1. material
        Material* material = AsMaterial(skinObject->GetMaterial(mesh.material));
        MaterialClass* cls = material ? material->GetMaterialClass() : nullptr;
        if (!cls)
            continue;
        if (context->IsFlagSet(MCF_CROSSFADE2) && !cls->CanCrossfade())
            continue;
        const uint flags = material->GetFlags();
        // 2. distance
        if (material->GetMaxDistance() < distance)
            continue;
        // 3. facing of planar meshes that show a view or a target
        if ((mesh.flags & XMF_PLANAR) && mesh.plane && (flags & MF_CULLING) && (flags & NEED_VIEW)) {
            const Vector3 normal = world.TransformVector(mesh.plane->basis.m[0]);
            const Vector3 local = mesh.positions
                                      ? Vector3(mesh.positions[0].x, mesh.positions[0].y, mesh.positions[0].z)
                                      : mesh.plane->centre;
            if (Vector3::Dot(camera - world.TransformPoint(local), normal) < 0.0f)
                continue;
        }
        // 4. per-mesh culling
        if (clipMask != VISIBLE_CLIPBITS && (meshes >= 31 || (flags & NEED_VIEW))) {
            const bool shadow = (passFlags & VISIBLE_SHADOWPASS) && instance && instance->IsShadowCaster() &&
                                pipeline->GetShadowPlanes() != 0;
            const ViewFrustum& frustum = shadow ? pipeline->GetShadowViewFrustum() : pipeline->GetViewFrustum();
            if (!frustum.TestAABB(AAB::Transform(mesh.box, world), clipMask))
                continue;
        }
        // 5. mirrors
        if (full && (flags & MF_MIRROR)) {
            if (pipeline->GetRenderType() == RENDER_REFLECTION || mesh.IsSkinned())
                continue;
            RenderMirror(pipeline, context, material, lod, i);
        }
        // 6. readiness
        if (instance && instance->IsFlagSet(INSTANCE_WAITTEXTURES) && !(flags & MF_TEXTURESREADY) &&
            !material->Touch(0.0f))
            continue;

        // 7. the draw record: shared with the frame's batch of this mesh, or
        // a new one
        InstancedMesh* slot = instanced ? &instanced[i] : nullptr;
        MeshItem* item = nullptr;
        if ((flags & MF_INSTANCED) && !mesh.morphs && slot && slot->frame == frame &&
            slot->mesh < pipeline->GetNumMeshes()) {
            item = pipeline->GetMesh(slot->mesh);
            if (mesh.paletteSize)
                FillPalette(this, lod, i, nodes, pipeline->GetMatrix(context, item));
        } else {
            Matrix34* palette = nullptr;
            item = pipeline->BeginMesh(TRIANGLE_LIST, 0, material, meshFirstBone, mesh.paletteSize, &palette);
            if (!item)
                continue;
            FillPalette(this, lod, i, nodes, palette);
            // 8. the card upload
            lod->UpdateTangentHWBuffers(this, pipeline, &mesh, item);
            FreeMainMemory(lod, &mesh);
            item->baseVertex = 0;
            item->weightsPerVertex = mesh.maxInfluence;
            item->userData = (flags & MATERIAL_PLANEMESH) ? static_cast<void*>(mesh.plane) : static_cast<void*>(&mesh);
            item->instanceLimit = DRAW_INSTANCE_LIMIT;
            if (slot) {
                slot->frame = frame;
                slot->mesh = static_cast<uint>(item - pipeline->GetMesh(0));
            }
            // 9. vertex deformation, else 10. morphs
            if ((flags & MF_VERTEXPROCESSING) && material->GetNumDeformFuncs() != 0) {
                ApplyVertexProcessing(pipeline, entity, item, lod, i, material);
            } else if (mesh.morphs && mesh.numMorphs && animated && mesh.positions && mesh.normals &&
                       mesh.tangentSpace) {
                bool any = false;
                for (uint k = 0; k < mesh.numMorphs && !any; ++k) {
                    const uint target = mesh.morphs[k].target;
                    any = target < animated->GetNumMorphs() && animated->GetMorphWeight(target) != 0.0f;
                }
                if (any) {
                    WorkArrays& work = Work();
                    work.positions.resize(mesh.vertices);
                    work.normals.resize(mesh.vertices);
                    for (uint v = 0; v < mesh.vertices; ++v) {
                        work.positions[v] = Vector3(mesh.positions[v].x, mesh.positions[v].y, mesh.positions[v].z);
                        work.normals[v] = mesh.normals[v].Unpack();
                    }
                    for (uint k = 0; k < mesh.numMorphs; ++k) {
                        const XMorph& morph = mesh.morphs[k];
                        const float w =
                            morph.target < animated->GetNumMorphs() ? animated->GetMorphWeight(morph.target) : 0.0f;
                        if (w == 0.0f || !morph.deltas)
                            continue;
                        for (uint d = 0; d < morph.count; ++d) {
                            const XMorphDelta& delta = morph.deltas[d];
                            if (delta.vertex >= mesh.vertices)
                                continue;
                            work.positions[delta.vertex] +=
                                Vector3(delta.delta[0], delta.delta[1], delta.delta[2]) * w;
                            work.normals[delta.vertex] += delta.normal.Unpack() * w;
                        }
                    }
                    const uint stride = mesh.TangentStride();
                    VCache* cache = pipeline->GetDynamicCache();
                    VCacheEntry entry;
                    auto* out = static_cast<uchar*>(cache->Alloc(0, mesh.tangents, stride, &entry));
                    if (out) {
                        MeshLOD::WriteTangentVertices(mesh, out);
                        const uint normalOffset = 12 + (mesh.IsSkinned() ? 8 : 0);
                        for (uint tv = 0; tv < mesh.tangents; ++tv) {
                            const uint p = mesh.tangentSpace[tv].position;
                            if (p >= mesh.vertices)
                                continue;
                            uchar* v = out + tv * stride;
                            std::memcpy(v, &work.positions[p], 12);
                            const Vector3& n = work.normals[p];
                            const uchar bytes[4] = {NormalByte(n.x), NormalByte(n.y), NormalByte(n.z), 0};
                            std::memcpy(v + normalOffset, bytes, 4);
                        }
                        cache->EndAlloc();
                        item->vertexBuffer = cache->GetVertexBuffer();
                        item->streamOffset = entry.offset;
                    }
                }
            }
        }

        // 11. lights
        if (lights) {
            for (uint l = 0; l < lights->Count(); ++l) {
                const ILight* light = (*lights)[l];
                if (!light)
                    continue;
                if (!mesh.IsSkinned() && (light->type == LT_POINT || light->type == LT_SPOT)) {
                    if (!haveModelSpace) {
                        modelSpace = ToModelSpace(entity);
                        haveModelSpace = true;
                    }
                    if (!SphereTouchesBox(modelSpace.TransformPoint(light->position), light->range, mesh.box))
                        continue;
                }
                if ((flags & MF_CASTSHADOW) && (light->flags & LFL_CASTSHADOW))
                    pipeline->InsertToShadowSet(item, light);
                if (full)
                    pipeline->InsertToLightSet(static_cast<uint>(item->sortKey), item, light);
            }
        }
        if (!full)
            continue;
        // 12. environment map
        if ((flags & MF_ACCEPTREFLECTION) && material->IsPassEnabled(ENVMAP_PASS) &&
            (context->IsFlagSet(MCF_ENVMAP) || (flags & MF_STATICENVMAP)))
            pipeline->InsertToEnvironmentSet(static_cast<uint>(item->sortKey), item, pipeline->GetEnvMap(context));
        // 13. render list
        int key = item->sortKey;
        if (material->GetSortType() >= SORT_TRANSLUCENT) {
            if (!haveDepth) {
                worldBox = entity->GetInstance() ? const_cast<Entity*>(entity)->GetInstance()->ComputeWorldBoundBox(world)
                                                 : AAB::Transform(m_BoundBox, world);
                haveDepth = true;
            }
            const Matrix43& cameraMatrix = pipeline->GetCameraMatrix();
            key = static_cast<int>(MeshDepthSortKey(camera, worldBox, pipeline->GetQuantizedCameraPos(),
                                                    cameraMatrix.m[0], material->GetSortBias(),
                                                    material->GetSortID()));
        }
        const bool near = distance < static_cast<int>(pipeline->GetDescription().depthTextureDistance) &&
                          (flags & MF_ZWRITE);
        if (near)
            pipeline->InsertToAmbientDepthSet(key, item);
        else
            pipeline->InsertToAmbientSet(key, item);
        // 14. decals of the finest loaded level
        if (level == m_iMinLoaded && instance && instance->GetDecalLists() &&
            distance < pipeline->GetDecalDistance()) {
            const List<Decal>* list = instance->GetDecalLists()[i];
            if (list && list->Count()) {
                if (mesh.IsSkinned()) {
                    RenderDecals(pipeline, world, &mesh, list, pipeline->GetMatrix(context, item), lights);
                } else if (BaseWorld* w = pipeline->GetWorld() ? pipeline->GetWorld() : entity->GetWorld()) {
                    w->RenderDecals(pipeline, list, world, lights);
                }
                pipeline->SetObject(context);
            }
        }
    }
    return true;
}

bool MeshObject::RenderMirror(Pipeline* pipeline, ModelContext* context, const Material*, MeshLOD* lod, uint index)
{
    const XMesh& mesh = lod->GetMesh(index);
    Mirror* mirror = pipeline->AddMirror();
    if (!mirror)
        return true; // the frame's mirrors are taken: drawn without one
    const Matrix43 world = context->GetWorldMatrix().ToMatrix43();
    Vector3 normal = mesh.plane ? world.TransformVector(mesh.plane->basis.m[0]) : world.m[2];
    normal.Normalize();
    const Vector3 local = mesh.positions ? Vector3(mesh.positions[0].x, mesh.positions[0].y, mesh.positions[0].z)
                                         : (mesh.plane ? mesh.plane->centre : Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 point = world.TransformPoint(local);
    mirror->Setup(normal, Vector3::Dot(normal, point), AAB::Transform(mesh.box, world),
                  pipeline->GetCameraMatrix().m[3]);
    return true;
}

void MeshObject::ApplyVertexProcessing(Pipeline* pipeline, const Entity* entity, MeshItem* item, MeshLOD* lod,
                                       uint index, const Material* material)
{
    const XMesh& mesh = lod->GetMesh(index);
    VertexBuffer* buffer = lod->m_pVertexBuffer;
    const uint stride = mesh.TangentStride();
    const uint size = mesh.tangents * stride;
    if (!buffer || mesh.tangents == 0 || uint64(mesh.vertexOffset) + size > lod->m_iVertexSize)
        return;
    VCache* cache = pipeline->GetDynamicCache();
    VCacheEntry entry;
    void* out = cache->Alloc(0, mesh.tangents, stride, &entry);
    if (!out)
        return;
    const void* in = buffer->Lock(mesh.vertexOffset, size, BUFFERLOCK_READONLY);
    if (!in) {
        cache->EndAlloc();
        return;
    }
    // The layouts of the two card formats: position, (skinned: weights and
    // bones,) normal, tangent, binormal, texture coordinates.
    const ushort extra = mesh.IsSkinned() ? 8 : 0;
    const VertexDeformLayout layout{static_cast<ushort>(stride), 0, static_cast<ushort>(12 + extra),
                                    {static_cast<ushort>(24 + extra), static_cast<ushort>(16 + extra),
                                     static_cast<ushort>(20 + extra)}};
    ApplyVertexDeforms(material, layout, mesh.tangents, in, out, const_cast<Entity*>(entity));
    buffer->Unlock();
    cache->EndAlloc();
    item->vertexBuffer = cache->GetVertexBuffer();
    item->streamOffset = entry.offset;
}

// ---------------------------------------------------------------------------
// Dynamic decals

void MeshObject::RenderDecals(Pipeline* pipeline, const Matrix43& matrix, const XMesh* mesh, const List<Decal>* list,
                              const Matrix34* palette, const SArray<const ILight*, 64>* lights)
{
    for (Decal* decal = list->GetFirst(); decal; decal = decal->GetNext()) {
        if (decal->GetType() == DECAL_DYNAMIC && decal->IsValid() && decal->IsTemporal())
            RenderDecal(static_cast<DynamicDecal*>(decal), pipeline, matrix, mesh, palette, lights);
    }
}

void MeshObject::RenderDecal(DynamicDecal* decal, Pipeline* pipeline, const Matrix43&, const XMesh* mesh,
                             const Matrix34* palette, const SArray<const ILight*, 64>*)
{
    const Array<DynamicDecalEntry>& entries = decal->GetEntries();
    const uint corners = entries.Count() - entries.Count() % 3;
    if (corners == 0 || !palette || !g_Skinning.decalVertices || !decal->GetMaterial())
        return;

    // The distinct mesh vertices the decal uses; a decal over more of them
    // than one draw takes is not drawn.
    WorkArrays& work = Work();
    work.slotOf.assign(mesh->vertices, -1);
    work.vertices.clear();
    for (uint c = 0; c < corners; ++c) {
        const uint v = entries[c].vertex;
        if (v >= mesh->vertices)
            return;
        if (work.slotOf[v] < 0) {
            if (work.vertices.size() >= MeshDecalLimits::DRAWN_VERTICES)
                return;
            work.slotOf[v] = static_cast<int>(work.vertices.size());
            work.vertices.push_back(static_cast<ushort>(v));
        }
    }
    const uint count = static_cast<uint>(work.vertices.size());
    work.positions.resize(count);
    if (!g_Skinning.decalVertices(*mesh, palette, work.vertices.data(), count, work.positions.data()))
        return;
    work.frames.assign(3 * count, Vector3(0.0f, 0.0f, 0.0f));
    for (uint c = 0; c < corners; c += 3) {
        const uint s0 = static_cast<uint>(work.slotOf[entries[c].vertex]);
        const uint s1 = static_cast<uint>(work.slotOf[entries[c + 1].vertex]);
        const uint s2 = static_cast<uint>(work.slotOf[entries[c + 2].vertex]);
        Matrix33 frame;
        frame.SetIdentity();
        TriangleTangentFrame(work.positions[s0], work.positions[s1], work.positions[s2],
                             Vector2(entries[c].u, entries[c].v), Vector2(entries[c + 1].u, entries[c + 1].v),
                             Vector2(entries[c + 2].u, entries[c + 2].v), frame);
        for (uint s : {s0, s1, s2})
            for (uint r = 0; r < 3; ++r)
                work.frames[3 * s + r] += frame.m[r];
    }

    MeshItem* item = pipeline->BeginMesh(TRIANGLE_LIST, 0, decal->GetMaterial(), 0, 0, nullptr);
    if (!item)
        return;
    constexpr uint STRIDE = 28;
    VCache* cache = pipeline->GetDynamicCache();
    VCacheEntry entry;
    auto* out = static_cast<uchar*>(cache->Alloc(0, corners, STRIDE, &entry));
    if (!out)
        return; // the record stays unfiled
    for (uint c = 0; c < corners; ++c) {
        const uint s = static_cast<uint>(work.slotOf[entries[c].vertex]);
        Vector3 axes[3];
        for (uint r = 0; r < 3; ++r) {
            axes[r] = work.frames[3 * s + r];
            const float length = axes[r].Length();
            if (length > 0.0f)
                axes[r] = axes[r] * (1.0f / length);
        }
        const Vector3 position = work.positions[s] + axes[0] * 0.125f;
        uchar* v = out + c * STRIDE;
        std::memcpy(v, &position, 12);
        for (uint r = 0; r < 3; ++r) {
            const uchar bytes[4] = {PackDecalNormal(axes[r].x), PackDecalNormal(axes[r].y),
                                    PackDecalNormal(axes[r].z), 0};
            std::memcpy(v + 12 + 4 * r, bytes, 4);
        }
        const short uv[2] = {PackDecalTexCoord(entries[c].u), PackDecalTexCoord(entries[c].v)};
        std::memcpy(v + 24, uv, 4);
    }
    cache->EndAlloc();
    item->meshFlags |= MESHITEM_DECAL;
    item->vertexBuffer = cache->GetVertexBuffer();
    item->streamOffset = entry.offset;
    item->vertexStride = STRIDE;
    item->vertexCount = static_cast<int>(corners);
    item->primitiveCount = static_cast<int>(corners / 3);
    item->indexBuffer = nullptr;
    item->startIndex = 0;
    item->baseVertex = 0;
    item->userData = decal;
    item->instanceLimit = DRAW_INSTANCE_LIMIT;
    pipeline->InsertToAmbientSet(item);
}

// ---------------------------------------------------------------------------
// Cutting decals

void* MeshObject::AddDecal(DecalBase& decal, Entity* entity)
{
    MeshObjectInstance* instance = entity ? MeshInstanceOf(entity->GetInstance()) : nullptr;
    if (!instance || !m_pLODs || m_iMinLoaded >= m_iNumLODs)
        return nullptr;
    const uint level = m_iMinLoaded;
    MeshLOD* lod = &m_pLODs[level];
    const VObjectSkin* skin = instance->GetSkinIndex() < GetNumSkins() ? GetSkin(instance->GetSkinIndex()) : nullptr;
    if (!skin || lod->GetNumMeshes() == 0)
        return nullptr;
    MeshObjectAnimatedInstance* animated = AnimatedOf(instance);
    const AAB box = GetProjectorBounds(decal);
    BaseWorld* world = entity->GetWorld();

    auto buffer = std::make_unique<DecalBuildBuffer>();
    WorkArrays& work = Work();
    std::vector<Matrix34> palette;
    Decal* result = nullptr;

    auto outsideOneFace = [&box](const Vector3* p) {
        for (int a = 0; a < 3; ++a) {
            if (p[0][a] < box.min[a] && p[1][a] < box.min[a] && p[2][a] < box.min[a])
                return true;
            if (p[0][a] > box.max[a] && p[1][a] > box.max[a] && p[2][a] > box.max[a])
                return true;
        }
        return false;
    };

    for (uint i = 0; i < lod->GetNumMeshes(); ++i) {
        XMesh& mesh = lod->GetMesh(i);
        const Material* material = AsMaterial(skin->GetMaterial(mesh.material));
        if (!material || !material->GetMaterialClass() ||
            (material->GetSurfParms() & MeshDecalLimits::NO_DECAL_SURFACES))
            continue;
        if (!mesh.indices || mesh.faces == 0)
            continue;
        const bool skinned = mesh.paletteSize != 0;
        if (skinned) {
            if (mesh.faces > MeshDecalLimits::SKINNED_FACES || mesh.tangents > MeshDecalLimits::SKINNED_TANGENTS)
                continue;
            if (!animated || !g_Skinning.prepareMatrices || !g_Skinning.skinnedMesh)
                continue;
            palette.resize(mesh.paletteSize);
            g_Skinning.prepareMatrices(this, lod, i, animated->GetNodeTransforms(), palette.data());
            if (work.skinned.size() < mesh.vertices)
                work.skinned.resize(mesh.vertices);
            if (!g_Skinning.skinnedMesh(this, level, i, palette.data(), work.skinned.data()))
                continue;
        } else {
            if (!box.Intersects(mesh.box) || mesh.faces > MeshDecalLimits::STATIC_FACES || !mesh.positions)
                continue;
        }

        buffer->vertexCount = 0;
        buffer->indexCount = 0;
        for (uint f = 0; f < mesh.faces; ++f) {
            const ushort* index = mesh.indices + 3 * f;
            Vector3 p[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                if (index[k] >= mesh.vertices) {
                    valid = false;
                    break;
                }
                if (skinned) {
                    const Vector4& s = work.skinned[index[k]];
                    p[k] = Vector3(s.x, s.y, s.z);
                } else {
                    const XPosition& s = mesh.positions[index[k]];
                    p[k] = Vector3(s.x, s.y, s.z);
                }
            }
            if (!valid)
                continue;
            const float facing = Vector3::Dot(Vector3::Cross(p[1] - p[0], p[2] - p[0]), decal.N);
            if (!(facing >= MeshDecalLimits::MIN_FACING) || outsideOneFace(p))
                continue;
            if (skinned)
                AddSourceTriangle(p, *buffer, decal, index);
            else
                AddClippedTriangle(*buffer, decal, p);
        }
        if (buffer->indexCount == 0)
            continue;
        Decal* made = skinned ? static_cast<Decal*>(BuildDynamicDecal(*buffer, decal))
                              : static_cast<Decal*>(BuildStaticDecal(*buffer, decal));
        if (!made)
            continue;
        List<Decal>** lists = instance->AllocDecalLists();
        if (!lists) {
            if (DecalManager* manager = DecalManager::GetCurrent())
                manager->ReleaseDecal(made);
            continue;
        }
        if (!result)
            result = made;
        else
            result->AddChild(made);
        made->Link(world, &lists[i],
                   skinned ? MeshDecalLimits::DYNAMIC_PER_MESH : MeshDecalLimits::STATIC_PER_MESH);
    }
    return result;
}

} // namespace qlr
