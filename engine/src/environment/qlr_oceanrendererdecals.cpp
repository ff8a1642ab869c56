// The ocean renderer's wakes: adding one, the shared quad buffers, the step
// that ages, grows, moves, removes and culls them, and their instanced
// batches by material, plain and reflected.
#include <cmath>
#include <cstdint>

#include "environment/qlr_oceanrenderer.h"
#include "materials/qlr_material.h"
#include "math/qlr_random.h"
#include "math/qlr_roundtoint.h"
#include "plat_gfx9.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

constexpr uint DECAL_WRITE_ONLY = 8;
constexpr uint DECAL_STRIDE = 12;
constexpr uint DECAL_QUAD_VERTICES = 4;
constexpr uint DECAL_QUAD_INDICES = 6;
constexpr uint DECAL_SET_ROOM = 200;

// One corner of a decal quad: its position on the unit square and, twice,
// the number of its quad's first instance register.
struct DecalCorner {
    float x, y;
    uint16_t first, again;
};
static_assert(sizeof(DecalCorner) == DECAL_STRIDE);

float WorldNow(const OceanRenderer& ocean)
{
    const BaseWorld* world = ocean.GetWorld();
    return world ? static_cast<float>(world->GetElapsedTime()) : 0.0f;
}

} // namespace

void OceanRenderer::AddWaterDecal(const WaterDecalDesc& desc, float lifetime)
{
    const float now = WorldNow(*this);
    WaterDecal decal;
    decal.time = now;
    decal.startTime = now;
    decal.endTime = now + lifetime;
    decal.inverseLifetime = 1.0f / lifetime;
    // A lifetime of 0 or less (or one too short for its inverse) has no
    // finite age: such a decal is spent from the start and goes at the next
    // step.
    if (!(lifetime > 0.0f) || !std::isfinite(decal.inverseLifetime)) {
        decal.inverseLifetime = 0.0f;
        decal.endTime = -INFINITY;
    }
    decal.phaseX = NextRandomUnit();
    decal.phaseY = NextRandomUnit();
    decal.age = 1.0f;
    decal.desc = desc;
    m_Decals.Insert(decal);
}

void OceanRenderer::InitializeDecalBuffers()
{
    Renderer* renderer = g_pRender;
    VertexBuffer* vertices = renderer ? renderer->CreateVertexBuffer(DECAL_WRITE_ONLY, DecalBatch * DECAL_QUAD_VERTICES,
                                                                    DECAL_STRIDE, CStr("OceanRenderDecals"))
                                      : nullptr;
    if (m_pDecalVB)
        m_pDecalVB->Release();
    m_pDecalVB = vertices;
    if (auto* v = m_pDecalVB ? static_cast<DecalCorner*>(m_pDecalVB->Lock(0, 0, 0)) : nullptr) {
        static const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
        for (uint q = 0; q < DecalBatch; ++q)
            for (const auto& c : corners)
                *v++ = DecalCorner{c[0], c[1], static_cast<uint16_t>(2 * q), static_cast<uint16_t>(2 * q)};
        m_pDecalVB->Unlock();
    }

    if (m_pDecalIB)
        m_pDecalIB->Release();
    m_pDecalIB = renderer ? renderer->CreateIndexBuffer(INDEXFORMAT_16, DECAL_WRITE_ONLY,
                                                         DecalBatch * DECAL_QUAD_INDICES, CStr("OceanRenderDecals"))
                          : nullptr;
    if (auto* i = m_pDecalIB ? static_cast<uint16_t*>(m_pDecalIB->Lock(0, 0, 0)) : nullptr) {
        for (uint q = 0; q < DecalBatch; ++q) {
            const auto base = static_cast<uint16_t>(4 * q);
            const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                      base, uint16_t(base + 2), uint16_t(base + 3)};
            for (uint16_t index : quad)
                *i++ = index;
        }
        m_pDecalIB->Unlock();
    }
}

void OceanRenderer::SimulateDecals(Pipeline* pipeline)
{
    const Material* sea = GetMaterial();
    const float lift =
        sea ? sea->GetScalar(OceanMat::MV_OCEAN_HEIGHT_OFFS) + sea->GetScalar(OceanMat::MV_OCEAN_USER_HEIGHT) : 0.0f;
    const bool reflections = pipeline->GetDescription().reflections != 0;
    const uint passes = reflections ? 2 : 1;
    const float now = WorldNow(*this);
    InitRenderSet();
    const float limit = GetWaterLevel() + 10.0f;
    const ViewFrustum& frustum = pipeline->GetViewFrustum();

    for (uint i = 0; i < m_Decals.Count();) {
        WaterDecal& d = m_Decals[i];
        // The time of the previous step: a decal is drawn on the step that
        // passes its end and removed on the next. The slot takes the last
        // decal, which is looked at next.
        if (d.time > d.endTime) {
            m_Decals.RemoveAtSwap(i);
            continue;
        }
        ++i;
        d.time = now;
        const float elapsed = now - d.startTime;
        float age = d.inverseLifetime * elapsed;
        if (age > 1.0f)
            age = 1.0f;
        d.age = age;
        WaterDecalDesc& desc = d.desc;
        desc.currentPosition.x = desc.velocity.x * elapsed + desc.position.x;
        desc.currentPosition.y = desc.velocity.y * elapsed + desc.position.y;
        const float radius = desc.sizeGrowth * age + desc.size;
        if (!frustum.TestSphere(desc.currentPosition, radius))
            continue;
        const bool reflected = reflections && limit > desc.currentPosition.z;

        WatDecalInstanceData data;
        data.x = desc.currentPosition.x;
        data.y = desc.currentPosition.y;
        data.z = desc.currentPosition.z < 1.0f ? desc.currentPosition.z + lift : desc.currentPosition.z;
        data.fade = 1.0f - age;
        data.angle = desc.angle;
        data.size = desc.size + desc.sizeGrowth * age;
        data.animationX = static_cast<float>(RoundToInt(desc.animation.x * 1000.0f)) + d.phaseX;
        data.animationY = static_cast<float>(RoundToInt(desc.animation.y * 1000.0f)) + d.phaseY;
        FindRenderSet(desc.material, reflected).Insert(data);
    }

    for (uint k = 0; k < passes; ++k) {
        Array<RenderSet>& sets = k == 0 ? m_PlainSets : m_ReflectedSets;
        for (const RenderSet& set : sets) {
            const uint count = set.instances->Count();
            auto* material = const_cast<Material*>(set.material);
            const WatDecalInstanceData* data = set.instances->GetData();
            uint first = 0;
            for (; first + DecalBatch <= count; first += DecalBatch)
                RenderAllInstances(pipeline, data + first, DecalBatch, material, k == 1);
            if (first < count)
                RenderAllInstances(pipeline, data + first, count - first, material, k == 1);
        }
    }
}

void OceanRenderer::InitRenderSet()
{
    for (RenderSet& set : m_PlainSets)
        set.instances->Clear();
    for (RenderSet& set : m_ReflectedSets)
        set.instances->Clear();
}

Array<OceanRenderer::WatDecalInstanceData>& OceanRenderer::FindRenderSet(const Material* material, bool reflected)
{
    Array<RenderSet>& sets = reflected ? m_ReflectedSets : m_PlainSets;
    const auto key = reinterpret_cast<std::uintptr_t>(material);
    uint lo = 0, hi = sets.Count();
    while (lo < hi) {
        const uint mid = (lo + hi) / 2;
        const auto at = reinterpret_cast<std::uintptr_t>(sets[mid].material);
        if (at == key)
            return *sets[mid].instances;
        if (at < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    auto* instances = new Array<WatDecalInstanceData>();
    instances->SetCapacity(DECAL_SET_ROOM);
    sets.Insert(RenderSet{material, instances});
    // Into its sorted place.
    for (uint i = sets.Count() - 1; i > lo; --i) {
        const RenderSet moved = sets[i - 1];
        sets[i - 1] = sets[i];
        sets[i] = moved;
    }
    return *instances;
}

void OceanRenderer::DestroyRenderSets(Array<RenderSet>& sets)
{
    for (RenderSet& set : sets)
        delete set.instances;
    sets.Clear();
    sets.SetCapacity(0);
}

void OceanRenderer::RenderAllInstances(Pipeline* pipeline, const WatDecalInstanceData* instances, uint count,
                                       Material* material, bool reflected)
{
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLELIST, 0, material, 0, 0, nullptr);
    if (!mesh)
        return;
    mesh->meshFlags |= reflected ? DecalReflectedFlag : DecalPlainFlag;
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    mesh->vertexStride = DECAL_STRIDE;
    mesh->primitiveCount = static_cast<int>(2 * count);
    mesh->vertexCount = static_cast<int>(DECAL_QUAD_VERTICES * count);
    mesh->vertexBuffer = m_pDecalVB;
    mesh->indexBuffer = m_pDecalIB;
    mesh->userData = const_cast<WatDecalInstanceData*>(instances);
    pipeline->InsertToAmbientSet(mesh);
    ++m_iDecalBatches;
}

void OceanRenderer::RenderDecal(Pipeline* pipeline, const WaterDecal& decal)
{
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLESTRIP, 0, decal.desc.material, 0, 0, nullptr);
    if (!mesh)
        return;
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    mesh->vertexStride = 4;
    mesh->vertexCount = 4;
    mesh->primitiveCount = 2;
    mesh->vertexBuffer = nullptr;
    mesh->indexBuffer = nullptr;
    mesh->userData = const_cast<WaterDecal*>(&decal);
    pipeline->InsertToAmbientSet(mesh);
}

} // namespace qlr
