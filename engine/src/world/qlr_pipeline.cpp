// The pipeline base: pools, frames, objects, meshes, sort keys, filing,
// lights, environment maps and ambient records.
#include "world/qlr_pipeline.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_light.h"
#include "world/qlr_world.h"

namespace qlr {

namespace {

// The fast reciprocal estimate (about 12 bits), refined once.
float FastReciprocal(float x)
{
    uint bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x7EF311C7u - bits;
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r * (2.0f - x * r);
}

template <class T> T* AllocZeroed(uint count)
{
    if (count == 0)
        return nullptr;
    void* block = MemoryManager::Alloc(static_cast<uint>(sizeof(T)) * count);
    if (!block)
        return nullptr;
    std::memset(block, 0, sizeof(T) * count);
    return static_cast<T*>(block);
}

void PublishDepthRange(uint range)
{
    if (MaterialSystem* materials = GetMaterialSystem())
        materials->SetScalar(MV_DEPTH_RANGE, static_cast<float>(range));
}

} // namespace

Pipeline::Pipeline(Renderer* renderer, const PipelineDescription& description)
    : m_pRenderer(renderer), m_Description(description)
{
    m_pObjects = AllocZeroed<ModelContext>(description.maxObjects);
    for (uint i = 0; m_pObjects && i < description.maxObjects; ++i)
        ::new (&m_pObjects[i]) ModelContext();
    if (!m_pObjects)
        m_Description.maxObjects = 0;
    m_pMatrices = AllocZeroed<Matrix34>(description.maxMatrices);
    if (!m_pMatrices)
        m_Description.maxMatrices = 0;
    m_pMeshes = AllocZeroed<MeshItem>(description.maxMeshes);
    if (!m_pMeshes)
        m_Description.maxMeshes = 0;
    m_iInstancedCapacity = description.instancedMeshes;
    m_pInstanced = AllocZeroed<InstancedMesh>(m_iInstancedCapacity);
    if (!m_pInstanced)
        m_iInstancedCapacity = 0;
    if (renderer && renderer->GetDXDevice()) {
        m_StaticCache.Init(description.staticVertexBytes, description.staticIndexCount, description.staticPairs);
        m_DynamicCache.Init(description.dynamicVertexBytes, description.dynamicIndexCount, description.dynamicPairs);
    }
    m_Sets = new PipelineSet[NUM_SETS];
    for (uint g : {0u, 4u}) {
        GetAmbientSet(g).entries.SetCapacity(128);
        GetAmbientDepthSet(g).entries.SetCapacity(128);
    }
    PublishDepthRange(m_Description.depthRange);
}

Pipeline::~Pipeline()
{
    delete[] m_Sets;
    MemoryManager::Free(m_pObjects);
    MemoryManager::Free(m_pMatrices);
    MemoryManager::Free(m_pMeshes);
    MemoryManager::Free(m_pInstanced);
}

// ---------------------------------------------------------------------------
// Frames

void Pipeline::BeginFrame(BaseWorld* world, RenderType type, uint camera, const ViewFrustum& frustum)
{
    ++m_iFrame;
    m_DecalStats = DecalStats();
    m_RenderType = type;
    m_pWorld = world;
    m_iCamera = camera;
    if (world && camera < BaseWorld::NUM_CAMERAS)
        m_CameraMatrix = world->GetCamera(camera).m_Camera;
    const Vector3& eye = m_CameraMatrix.m[3];
    m_QuantizedCamera = Vector3(std::trunc(eye.x * (1.0f / 96.0f)), std::trunc(eye.y * (1.0f / 96.0f)),
                                std::trunc(eye.z * (1.0f / 96.0f)));

    m_iMirrors = 0;
    GetShadowSet(0).entries.Clear();
    for (uint g = 0; g < MAX_SORT_NUM; ++g) {
        GetAmbientSet(g).entries.Clear();
        GetAmbientDepthSet(g).entries.Clear();
        GetEnvironmentSetNoMap(g).entries.Clear();
    }
    m_iUsedGroups = 0;
    m_iMeshes = 0;
    m_iMatrices = 0;
    m_iObjects = 0;
    m_iInstancedUsed = 0;
    m_iCameraMask = 0;
    m_pCurrentObject = nullptr;
    m_iDLights = 0;
    m_LightRecords.Clear();
    m_ActiveEnvMaps.Clear();

    if (m_AmbientLights.Capacity() < 50)
        m_AmbientLights.SetCapacity(50);
    m_AmbientLights.Clear();
    AmbientLight zero;
    std::memset(&zero, 0, sizeof zero);
    m_AmbientLights.Insert(zero);
    AmbientLight sun = zero;
    const WorldLight* worldLight = world ? world->GetWorldLight() : nullptr;
    if (worldLight) {
        // The sun's brightness follows the aperture of the camera this view
        // is seen through.
        const float k = world->UpdateWorldLightHDR(camera);
        auto scale = [k](const FColor& c) { return FColor{c.r * k, c.g * k, c.b * k, c.a}; };
        sun.flags = worldLight->flags;
        sun.direction = worldLight->direction;
        sun.diffuse = scale(worldLight->diffuse);
        sun.specular = scale(worldLight->specular);
        sun.ambient = scale(worldLight->ambient);
        sun.intensity = k;
    }
    m_AmbientLights.Insert(sun);
    if (worldLight)
        InsertLight(worldLight);

    MaterialSystem* materials = GetMaterialSystem();
    if (materials)
        materials->BeginFrame(m_CameraMatrix, static_cast<uint>(type));

    m_ViewFrustum = frustum;
    m_ShadowFrustum = frustum;
    if (m_Description.shadowMapSize != 0) {
        const float D = materials ? materials->GetScalar(MV_SHADOW_MAX_DISTANCE) : 6200.0f;
        const Vector3 sunDir = worldLight ? worldLight->direction : Vector3(0.0f, 0.0f, -1.0f);
        // The planes the light moved: there the shadow-caster frustum
        // reaches beyond the view.
        m_iShadowPlanes = m_ShadowFrustum.EnlargeByDirectionalLight(sunDir, D);
        Vector3 n(-m_CameraMatrix.m[0].x, -m_CameraMatrix.m[0].y, 0.0f);
        n.Normalize();
        const float c = std::fmax(0.0f, Vector3::Dot(sunDir, n));
        m_fMaxShadowCasterDistance = D + c * D;
    } else {
        m_iShadowPlanes = 0;
        m_fMaxShadowCasterDistance = 0.0f;
    }
    m_DynamicCache.Advance();
    PublishDepthRange(m_Description.depthRange);
    UpdateCurrentTargetExtents();
}

void Pipeline::EndFrame()
{
    m_iLightStat += m_LightRecords.Count();
    m_iLastFrameObjects = m_iObjects;
    m_iObjects = 0;
    if (MaterialSystem* materials = GetMaterialSystem())
        materials->EndFrame();
}

void Pipeline::UpdateCurrentTargetExtents()
{
    if (m_pRenderer && m_pRenderer->GetDXDevice()) {
        m_fTargetWidth = static_cast<float>(m_pRenderer->GetTargetWidth());
        m_fTargetHeight = static_cast<float>(m_pRenderer->GetTargetHeight());
    }
}

// ---------------------------------------------------------------------------
// Lights and environment maps

uint Pipeline::InsertLight(const ILight* light)
{
    if (light->pipelineStamp == m_iFrame)
        return light->pipelineSlot;
    light->pipelineStamp = m_iFrame;
    light->pipelineSlot = NO_SLOT;
    if (light->lightingLevel > m_Description.lightLevel || m_LightRecords.Count() >= MAX_LIGHTS)
        return NO_SLOT;
    if (light->type != LT_DIRECTIONAL) {
        const float radius = light->range;
        if (radius == 0.0f)
            return NO_SLOT;
        if (light->type == LT_SPOT && light->cone == 1.0f)
            return NO_SLOT;
        const float distance = Vector3::Distance(m_CameraMatrix.m[3], light->position);
        if (2.0f * radius * FastReciprocal(distance + 5.0f) * m_fTargetHeight < 30.0f)
            return NO_SLOT;
        for (uint i = 0; i < m_ViewFrustum.GetNumClipPlanes(); ++i)
            if (ViewFrustum::Distance(m_ViewFrustum.GetClipPlane(static_cast<int>(i)), light->position) < -radius)
                return NO_SLOT;
    }
    const uint slot = m_LightRecords.Count();
    LightRecord record;
    record.casters = AAB(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f);
    record.light = light;
    m_LightRecords.Insert(record);
    GetShadowSet(slot).entries.Clear();
    for (uint g = 0; g < MAX_SORT_NUM; ++g)
        GetLightSet(g, slot).entries.Clear();
    light->pipelineSlot = slot;
    return slot;
}

uint Pipeline::InsertEnvMap(MEnvMap* map)
{
    if (map->stamp == m_iFrame)
        return map->slot;
    map->stamp = m_iFrame;
    map->slot = NO_SLOT;
    // The object's map index is a byte and the sets exist for 64 maps: the
    // 65th map of a view gets no slot.
    if (m_ActiveEnvMaps.Count() >= MAX_ENVMAPS)
        return NO_SLOT;
    const uint slot = m_ActiveEnvMaps.Count();
    m_ActiveEnvMaps.Insert(map);
    for (uint g = 0; g < MAX_SORT_NUM; ++g)
        GetEnvironmentSet(g, slot).entries.Clear();
    map->slot = slot;
    return slot;
}

MEnvMap* Pipeline::GetEnvMap(const ModelContext* object) const
{
    // An object without a map keeps index 0: it must not get the first map.
    const uint i = object->GetEnvMapIndex();
    return object->IsFlagSet(MCF_ENVMAP) && i < m_ActiveEnvMaps.Count() ? m_ActiveEnvMaps[i] : nullptr;
}

bool Pipeline::AddDLight(const ILight* light)
{
    if (m_iDLights >= MAX_DLIGHTS)
        return false;
    m_DLights[m_iDLights++] = light;
    return true;
}

Mirror* Pipeline::AddMirror()
{
    return m_iMirrors < MAX_MIRRORS ? &m_Mirrors[m_iMirrors++] : nullptr;
}

AmbientLight* Pipeline::SetAmbientLight()
{
    // The object's record index is a byte: no room past 256 records.
    if (m_AmbientLights.Count() >= MAX_AMBIENT_LIGHTS)
        return nullptr;
    AmbientLight record;
    std::memset(&record, 0, sizeof record);
    const uint index = static_cast<uint>(m_AmbientLights.Insert(record));
    if (m_pCurrentObject)
        m_pCurrentObject->SetAmbientLight(index);
    return &m_AmbientLights[index];
}

// ---------------------------------------------------------------------------
// Objects

uint Pipeline::AllocObject()
{
    if (m_iObjects >= m_Description.maxObjects)
        return NO_SLOT;
    ModelContext& object = m_pObjects[m_iObjects];
    object.m_pEntity = nullptr;
    object.m_pInstance = nullptr;
    object.m_iFlags = 0;
    return m_iObjects++;
}

ModelContext* Pipeline::BeginObject(Entity* entity, int unused, SArray<const ILight*, 64>* lights, uint flags,
                                    uint matrices)
{
    if (m_iObjects >= m_Description.maxObjects)
        return nullptr;
    ModelContext* object = BeginObjectInternal(m_iObjects, entity, unused, lights, flags, matrices);
    if (object)
        ++m_iObjects;
    return object;
}

ModelContext* Pipeline::BeginObject(uint index, Entity* entity, int unused, SArray<const ILight*, 64>* lights,
                                    uint flags, uint matrices)
{
    if (index >= m_Description.maxObjects)
        return nullptr;
    return BeginObjectInternal(index, entity, unused, lights, flags, matrices);
}

ModelContext* Pipeline::BeginObjectInternal(uint index, Entity* entity, int, SArray<const ILight*, 64>* lights,
                                            uint flags, uint matrices)
{
    // Matrices that do not fit the rest of the pool would overwrite those of
    // earlier objects of the frame: such an object is refused.
    if (matrices != 0 && (matrices > m_Description.maxMatrices || m_iMatrices > m_Description.maxMatrices - matrices))
        return nullptr;
    ModelContext* object = &m_pObjects[index];
    m_pCurrentObject = object;
    if ((flags & MCF_IDENTITY) || !entity)
        object->m_WorldMatrix = Matrix34(Matrix43(true));
    else
        object->m_WorldMatrix = Matrix34(entity->IGetMatrix());
    object->m_InstanceInfo = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    object->m_iFlags = flags;
    object->m_iAmbientLight = 0;
    object->m_iEnvMap = 0;
    object->m_iShadowDistance = 0;
    object->m_iLightsSet = 0;
    object->m_iFirstMatrix = static_cast<ushort>(matrices != 0 ? m_iMatrices : 0);
    m_iMatrices += matrices;
    VObjectInstance* instance = entity ? entity->GetInstance() : nullptr;
    if (instance && m_pWorld && (instance->NeedsAmbientLight() || instance->AcceptsLight()))
        m_pWorld->SetupLights(this, object, instance, entity, lights);
    object->m_pEntity = entity;
    object->m_pInstance = instance;
    object->m_fCrossfade = 0.0f;
    if (instance && instance->NeedEnvMap()) {
        // The instance keeps the world's record (MEnvMap) it was given.
        MEnvMap* map = static_cast<MEnvMap*>(instance->GetEnvMap());
        if (!map && m_pWorld) {
            // The map nearest to the entity; the instance keeps it (or none,
            // and asks again next time) for the views that follow.
            map = m_pWorld->GetEnvMap(m_pWorld->FindEnvMapIndex(entity, entity->GetOrigin()));
            instance->SetEnvMap(map);
        }
        if (map) {
            const uint slot = InsertEnvMap(map);
            if (slot != NO_SLOT) {
                object->m_iFlags |= MCF_ENVMAP;
                object->m_iEnvMap = static_cast<uchar>(slot);
            }
        }
    }
    return object;
}

ModelContext* Pipeline::BeginObject(const ModelContext* source, uint flags, uint matrices)
{
    if (m_iObjects >= m_Description.maxObjects)
        return nullptr;
    if (matrices != 0 && (matrices > m_Description.maxMatrices || m_iMatrices > m_Description.maxMatrices - matrices))
        return nullptr;
    ModelContext* object = &m_pObjects[m_iObjects++];
    *object = *source;
    if (matrices != 0) {
        object->m_iFirstMatrix = static_cast<ushort>(m_iMatrices);
        m_iMatrices += matrices;
    }
    object->m_iFlags = flags | (source->m_iFlags & MCF_IDENTITY);
    if (flags & MCF_CROSSFADE2)
        object->m_fCrossfade = 1.0f - source->m_fCrossfade;
    m_pCurrentObject = object;
    return object;
}

Matrix34* Pipeline::GetMatrix(const ModelContext* object, const IMesh* mesh) const
{
    return &m_pMatrices[object->GetFirstMatrix() + mesh->firstMatrix];
}

uint Pipeline::AllocInstancedMeshes(uint count)
{
    if (count > NO_SLOT - m_iInstancedUsed)
        return NO_SLOT;
    while (m_iInstancedUsed + count > m_iInstancedCapacity)
        if (!GrowInstancedMeshes())
            return NO_SLOT;
    const uint first = m_iInstancedUsed;
    m_iInstancedUsed += count;
    return first;
}

bool Pipeline::GrowInstancedMeshes()
{
    if (m_iInstancedCapacity > (NO_SLOT >> 1) / static_cast<uint>(sizeof(InstancedMesh)))
        return false;
    const uint capacity = m_iInstancedCapacity ? 2 * m_iInstancedCapacity : 16;
    InstancedMesh* records = AllocZeroed<InstancedMesh>(capacity);
    if (!records)
        return false;
    if (m_pInstanced) {
        std::memcpy(records, m_pInstanced, sizeof(InstancedMesh) * m_iInstancedUsed);
        MemoryManager::Free(m_pInstanced);
    }
    m_pInstanced = records;
    m_iInstancedCapacity = capacity;
    return true;
}

// ---------------------------------------------------------------------------
// Meshes and keys

int Pipeline::MakeSortKey(const Material* material, int subKey)
{
    const uint bias = static_cast<uint>(material->GetSortBias());
    const uint id = material->GetSortID();
    const uint sub = static_cast<uint>(subKey);
    if (material->GetSortType() < SORT_TRANSLUCENT)
        return static_cast<int>((bias << OPAQUE_BIAS_SHIFT) + (id << OPAQUE_SORTID_SHIFT) + sub);
    return static_cast<int>((bias << TRANSP_BIAS_SHIFT) + (id << TRANSP_SORTID_SHIFT) + sub);
}

int Pipeline::MakeTranslucentKey(const Material* material, const AAB& box) const
{
    const Vector3& eye = m_CameraMatrix.m[3];
    Vector3 q;
    for (int i = 0; i < 3; ++i) {
        const float c = eye[i] < box.min[i] ? box.min[i] : (eye[i] > box.max[i] ? box.max[i] : eye[i]);
        q[i] = std::trunc(c * (1.0f / 96.0f));
    }
    const Vector3 axis(m_CameraMatrix.m[0].x, m_CameraMatrix.m[0].y, -m_CameraMatrix.m[0].z);
    float depth = Vector3::Dot(q - m_QuantizedCamera, axis);
    // Far behind the camera the term only has to stay a number lround can
    // take.
    if (!(depth > -1048576.0f))
        depth = -1048576.0f;
    long z = std::lround(depth);
    if (z > 2047)
        z = 2047;
    const uint distance = static_cast<uint>(2047 - z);
    return static_cast<int>((distance << TRANSP_DISTANCE_SHIFT) +
                            (static_cast<uint>(material->GetSortBias()) << TRANSP_BIAS_SHIFT) + material->GetSortID());
}

MeshItem* Pipeline::BeginMesh(uint primitiveType, int subKey, Material* material, uint firstMatrix,
                              uint matrixCount, Matrix34** matrices)
{
    if (!material || !material->GetMaterialClass())
        return nullptr;
    material->Touch(0.0f);
    MeshItem* mesh = AllocMeshItem();
    if (!mesh)
        return nullptr;
    mesh->primitiveType = static_cast<ushort>(primitiveType);
    mesh->vertexStride = 0;
    mesh->indexBuffer = nullptr;
    mesh->vertexBuffer = nullptr;
    mesh->vertexBuffer2 = nullptr;
    mesh->vertexStride2 = 0;
    mesh->instanceStreamOffset = 0;
    mesh->streamOffset = 0;
    mesh->firstMatrix = static_cast<ushort>(firstMatrix);
    mesh->matrixCount = static_cast<uchar>(matrixCount);
    if (matrixCount != 0 && matrices && m_pCurrentObject)
        *matrices = &m_pMatrices[m_pCurrentObject->GetFirstMatrix() + firstMatrix];
    mesh->meshFlags = 0;
    mesh->material = material;
    mesh->sortKey = MakeSortKey(material, subKey);
    if (material->NeedsRenderView() && m_pCurrentObject && m_pCurrentObject->GetInstance())
        m_iCameraMask |= 1u << (m_pCurrentObject->GetInstance()->GetCameraIndex() & 31);
    m_iUsedGroups |= 1u << GroupOf(mesh);
    return mesh;
}

// ---------------------------------------------------------------------------
// Filing

uint Pipeline::GroupOf(const MeshItem* mesh)
{
    const uint type = mesh->material->GetSortType();
    return type < MAX_SORT_NUM ? type : MAX_SORT_NUM - 1;
}

void Pipeline::File(PipelineSet& set, MeshItem* mesh, int key)
{
    set.entries.Insert(SetEntry{mesh, m_pCurrentObject, key});
}

void Pipeline::InsertToAmbientSet(MeshItem* mesh)
{
    File(GetAmbientSet(GroupOf(mesh)), mesh, mesh->sortKey);
}

void Pipeline::InsertToAmbientSet(int key, MeshItem* mesh)
{
    File(GetAmbientSet(GroupOf(mesh)), mesh, key);
}

void Pipeline::InsertToAmbientDepthSet(MeshItem* mesh)
{
    File(GetAmbientDepthSet(GroupOf(mesh)), mesh, mesh->sortKey);
}

void Pipeline::InsertToAmbientDepthSet(int key, MeshItem* mesh)
{
    File(GetAmbientDepthSet(GroupOf(mesh)), mesh, key);
}

void Pipeline::InsertToShadowSet(MeshItem* mesh, const ILight* light)
{
    const uint slot = light->pipelineSlot;
    if (light->pipelineStamp == m_iFrame && slot < MAX_LIGHTS)
        File(GetShadowSet(slot), mesh, mesh->sortKey);
}

void Pipeline::InsertToShadowSet(MeshItem* mesh, const ILight* light, const AAB& box)
{
    InsertToShadowSet(mesh, light);
    AddShadowCasterBounds(light, box);
}

void Pipeline::AddShadowCasterBounds(const ILight* light, const AAB& box)
{
    const uint slot = light->pipelineSlot;
    if (light->pipelineStamp != m_iFrame || slot >= m_LightRecords.Count())
        return;
    AAB& b = m_LightRecords[slot].casters;
    for (int i = 0; i < 3; ++i) {
        b.min[i] = std::fmin(b.min[i], box.min[i]);
        b.max[i] = std::fmax(b.max[i], box.max[i]);
    }
}

void Pipeline::InsertToLightSet(uint key, MeshItem* mesh, const ILight* light)
{
    const uint slot = light->pipelineSlot;
    if (light->pipelineStamp == m_iFrame && slot < MAX_LIGHTS)
        File(GetLightSet(GroupOf(mesh), slot), mesh, static_cast<int>(key));
}

void Pipeline::InsertToEnvironmentSet(uint key, MeshItem* mesh, MEnvMap* map)
{
    if (!map) {
        File(GetEnvironmentSetNoMap(GroupOf(mesh)), mesh, static_cast<int>(key));
        return;
    }
    if (map->stamp == m_iFrame && map->slot < MAX_ENVMAPS)
        File(GetEnvironmentSet(GroupOf(mesh), map->slot), mesh, static_cast<int>(key));
}

// ---------------------------------------------------------------------------
// The set order

bool SetEntryLess(const SetEntry& a, const SetEntry& b)
{
    if (a.key != b.key)
        return a.key < b.key;
    if (a.mesh != b.mesh)
        return reinterpret_cast<uintptr_t>(a.mesh) < reinterpret_cast<uintptr_t>(b.mesh);
    const uint fa = a.object ? a.object->GetFlags() : 0;
    const uint fb = b.object ? b.object->GetFlags() : 0;
    if (fa != fb)
        return fa < fb;
    const uintptr_t ea = a.object ? reinterpret_cast<uintptr_t>(a.object->GetEntity()) : 0;
    const uintptr_t eb = b.object ? reinterpret_cast<uintptr_t>(b.object->GetEntity()) : 0;
    return ea < eb;
}

void SortSetEntries(SetEntry* entries, uint count)
{
    if (count < 2)
        return;
    struct Range {
        SetEntry* lo;
        SetEntry* hi; // inclusive
    };
    Range stack[64];
    uint top = 0;
    SetEntry* lo = entries;
    SetEntry* hi = entries + count - 1;
    for (;;) {
        const size_t size = static_cast<size_t>(hi - lo) + 1;
        if (size <= 8) {
            // Repeated selection of the largest into the end of the run.
            for (SetEntry* end = hi; end > lo; --end) {
                SetEntry* largest = lo;
                for (SetEntry* p = lo + 1; p <= end; ++p)
                    if (SetEntryLess(*largest, *p))
                        largest = p;
                std::swap(*largest, *end);
            }
        } else {
            SetEntry* mid = lo + size / 2;
            if (SetEntryLess(*mid, *lo))
                std::swap(*mid, *lo);
            if (SetEntryLess(*hi, *lo))
                std::swap(*hi, *lo);
            if (SetEntryLess(*hi, *mid))
                std::swap(*hi, *mid);
            std::swap(*mid, *(lo + 1));
            const SetEntry pivot = *(lo + 1);
            SetEntry* i = lo + 1;
            SetEntry* j = hi;
            for (;;) {
                do
                    ++i;
                while (SetEntryLess(*i, pivot));
                do
                    --j;
                while (SetEntryLess(pivot, *j));
                if (i >= j)
                    break;
                std::swap(*i, *j);
            }
            std::swap(*(lo + 1), *j);
            // Parts [lo, j-1] and [j+1, hi]: the larger waits on the stack,
            // the smaller goes first.
            Range left{lo, j - 1};
            Range right{j + 1, hi};
            const bool leftSmaller = (left.hi - left.lo) < (right.hi - right.lo);
            const Range& first = leftSmaller ? left : right;
            const Range& second = leftSmaller ? right : left;
            if (second.lo < second.hi)
                stack[top++] = second;
            if (first.lo < first.hi) {
                lo = first.lo;
                hi = first.hi;
                continue;
            }
        }
        if (top == 0)
            return;
        --top;
        lo = stack[top].lo;
        hi = stack[top].hi;
    }
}

} // namespace qlr
