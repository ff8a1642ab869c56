#include <cmath>
#include <cstdint>

#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matoccluder.h"
#include "plat_gfx9.h"
#include "render/qlr_rendrendertarget.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_occluders.h"
#include "world/qlr_particlesystembase.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_postprocesseffect.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_pipelineterrainsink.h"
#include "terrain/qlr_terrainblock.h"
#include "world/qlr_world.h"
#include "world/qlr_worldculling.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

namespace {

// Masked box test against a frustum: false when the box lies outside a
// plane of the mask; clears the bits of the planes that hold it wholly.
bool TestMasked(const ViewFrustum& frustum, const AAB& box, uint& mask)
{
    if (!mask)
        return true;
    return frustum.TestAABBUpdate(box, mask);
}

bool ValidBox(const AAB& box)
{
    return box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z;
}

struct WalkEntry {
    _WNode* node;
    uint mask;
};

// An occluder in the view draws its box into the depth passes through the
// world's occluder material (none while that class is not registered). The
// item belongs to no object and carries the occluder as its record.
void FileOccluderMesh(Pipeline* pipeline, BaseWorld* world, WorldOccluder& occluder)
{
    if (!pipeline || !world)
        return;
    if (!pipeline->GetViewFrustum().TestAABB(AAB::Transform(occluder.box, occluder.transform)))
        return;
    Material* material = world->GetOccluderMat();
    if (!material)
        return;
    ModelContext* object = pipeline->GetCurrentObject();
    pipeline->EndObject();
    if (MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLELIST, 0, material, 0, 0, nullptr)) {
        mesh->vertexStride = static_cast<ushort>(OccluderMat::VERTEX_STRIDE);
        mesh->streamOffset = 0;
        mesh->baseVertex = 0;
        mesh->startIndex = 0;
        mesh->vertexCount = static_cast<int>(OccluderMat::BOX_VERTICES);
        mesh->primitiveCount = static_cast<int>(OccluderMat::BOX_VERTICES / 3);
        mesh->weightsPerVertex = 0;
        mesh->userData = &occluder;
        mesh->instanceLimit = 1;
        pipeline->InsertToAmbientDepthSet(mesh);
    }
    pipeline->SetObject(object);
}

} // namespace

void BSPModel::RenderLeaf(Pipeline* pipeline, MLeaf* leaf, uint mask, const Vector3& eye, const Matrix43& camera,
                          uint cameraIndex, uint frame)
{
    if (!leaf)
        return;
    for (uint i = 0; i < leaf->objects.Count(); ++i) {
        const LeafObject& link = leaf->objects[i];
        if (link.kind == LOBJ_OCCLUDER) {
            auto* occluder = static_cast<WorldOccluder*>(link.object);
            if (occluder->frame == frame)
                continue;
            occluder->frame = frame;
            AddOccluderVolume(pipeline, camera, *occluder);
            FileOccluderMesh(pipeline, m_pWorld, *occluder);
        } else if (link.kind == LOBJ_TERRAIN) {
            auto* block = static_cast<TerrainBlock*>(link.object);
            if (block->GetVisFrame() == frame)
                continue;
            Terrain* terrain = block->GetTerrain();
            if (!terrain || block->IsDisabled())
                continue;
            // A terrain without an entity is seen by every camera.
            if (const Entity* entity = Entity::From(terrain->GetEntity())) {
                if (!(entity->GetFlags() & TFL_VISIBLE))
                    continue;
                const VObjectInstance* instance = entity->GetInstance();
                if (instance && !instance->IsVisibleInCamera(cameraIndex))
                    continue;
            }
            const AAB& box = block->GetBoundingBox();
            if (!TestBoxAgainstOccluders(box))
                continue;
            if (mask && pipeline && !pipeline->GetViewFrustum().TestAABB(box, mask))
                continue;
            const float distance = DistanceToBox(eye, box);
            const uint wind = leaf->windStamp == m_pWorld->GetWindCount() ? leaf->windMask : 0u;
            if (terrain->InsertVisibleBlock(block, frame, distance, wind))
                block->SetVisFrame(frame);
        }
    }
}

void World::RenderNode(Pipeline* pipeline, _WNode* node, uint mask)
{
    ResetOccluderTables();
    if (!pipeline)
        return;
    if (!node)
        node = m_Model.GetRootNode();
    if (!node)
        return;
    const float shadowRange = pipeline->GetDescription().shadowMapSize != 0 ? ShadowMaxDistance() : -99999.0f;
    const Vector3 eye = m_CurrentCameraPos;
    const Matrix43& camera = pipeline->GetCameraMatrix();
    const ViewFrustum& view = pipeline->GetViewFrustum();
    const ViewFrustum& shadow = pipeline->GetShadowViewFrustum();
    const uint frame = GetFrameCount();
    const uint wind = GetWindCount();

    Array<WalkEntry> stack;
    stack.Insert(WalkEntry{node, mask});
    while (stack.Count()) {
        WalkEntry entry = stack.RemoveAt(stack.Count() - 1);
        for (;;) {
            _WNode* current = entry.node;
            if (entry.mask && !TestMasked(shadow, current->bounds, entry.mask))
                break;
            if (!TestBoxAgainstOccluders(current->bounds))
                break;
            if (!current->IsLeaf()) {
                auto* inner = static_cast<MNode*>(current);
                const uint near = eye[static_cast<int>(inner->axis)] >= inner->distance ? 0u : 1u;
                if (inner->children[near ^ 1u]) {
                    // Visited after the near side: its bounds can be on
                    // their way meanwhile.
                    __builtin_prefetch(&inner->children[near ^ 1u]->bounds);
                    stack.Insert(WalkEntry{inner->children[near ^ 1u], entry.mask});
                }
                if (!inner->children[near])
                    break;
                entry.node = inner->children[near];
                continue;
            }
            auto* leaf = static_cast<MLeaf*>(current);
            // The lists are read after the leaf's objects.
            if (leaf->statics)
                __builtin_prefetch(leaf->statics);
            m_Model.RenderLeaf(pipeline, leaf, entry.mask, eye, camera, m_iCurrentCamera, frame);

            if (leaf->statics && leaf->statics->entities.Count()) {
                StaticEntityList* list = leaf->statics;
                const float d = DistanceToBox(eye, list->bounds);
                const bool isNear = shadowRange > d;
                uint remaining = entry.mask;
                if (TestMasked(isNear ? shadow : view, list->bounds, remaining)) {
                    OccluderRef* refs = nullptr;
                    const int count = CollectOccluderRefs(list->bounds, &refs);
                    if (count >= 0) {
                        StaticEntityCullJob::Args args;
                        args.mask = remaining;
                        args.list = list;
                        args.distance = d;
                        args.near = isNear ? 1 : 0;
                        args.entryMask = entry.mask;
                        args.windMask = leaf->windStamp == wind ? leaf->windMask : 0u;
                        args.refs = count ? refs : nullptr;
                        args.numRefs = static_cast<uint>(count);
                        SubmitCullJob(args);
                    }
                }
            }
            if (leaf->dynamics && leaf->dynamics->entities.Count()) {
                DynamicEntityList* list = leaf->dynamics;
                if (!list->boundsValid) {
                    if (!list->ComputeVisibleBounds())
                        list->bounds = AAB(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f,
                                           -9999999.0f);
                    list->boundsValid = 1;
                }
                if (ValidBox(list->bounds)) {
                    const float d = DistanceToBox(eye, list->bounds);
                    const bool isNear = shadowRange > d;
                    uint remaining = entry.mask;
                    if (TestMasked(isNear ? shadow : view, list->bounds, remaining)) {
                        OccluderRef* refs = nullptr;
                        const int count = CollectOccluderRefs(list->bounds, &refs);
                        if (count >= 0) {
                            DynamicEntityCullJob::Args args;
                            args.mask = remaining;
                            args.list = list;
                            args.refs = count ? refs : nullptr;
                            args.numRefs = static_cast<uint>(count);
                            SubmitCullJob(args);
                        }
                    }
                }
            }
            break;
        }
    }
}

void World::CollectVisible(Pipeline* pipeline)
{
    GetNextFrameCount();
    m_VisibleEntities.Clear();
    m_VisibleGroups.Clear();
    for (uint i = 0; i < m_Terrains.Count(); ++i)
        if (m_Terrains[i])
            m_Terrains[i]->ResetVisibleBlocks();
    PublishCullPass(this, pipeline, m_iCurrentCamera);
    const uint planes = pipeline ? pipeline->GetViewFrustum().GetNumClipPlanes() : 0u;
    RenderNode(pipeline, nullptr, (1u << planes) - 1u);
}

// ---------------------------------------------------------------------------
// The pass

namespace {

// The reflection camera of the water surface.
constexpr uint REFLECTION_CAMERA = 21;
// The sky renderer's mark of a reflection pass.
constexpr uint SKY_REFLECTION = 0x200000;
// The renderer's statistics counter of world passes.
constexpr uint RENDERSTAT_WORLDPASSES = 0;

// The 4 x 4 form of an affine transform (row vectors).
Matrix44 ToMatrix44(const Matrix43& m)
{
    Matrix44 r;
    for (int i = 0; i < 4; ++i)
        r.m[i] = Vector4(m.m[i], i == 3 ? 1.0f : 0.0f);
    return r;
}

} // namespace

float World::PassFarDistance(uint camera) const
{
    const float distance = m_Fog.m_fValue;
    if (m_Fog.m_Type == FOG_AERIAL && distance > 0.0f && m_Cameras[camera].m_fFarPlane > distance)
        return distance;
    return -1.0f;
}

float World::PassAspect() const
{
    const MaterialSystem* materials = GetMaterialSystem();
    const float aspect = materials ? materials->GetScalar(MV_ASPECT) : 0.0f;
    return aspect > 0.0f ? aspect : 1.0f;
}

void World::RenderTargetCameras(Pipeline* pipeline, uint camera)
{
    Renderer* renderer = s_pRenderer;
    uint mask = m_iRenderTargetCameras & ~(1u << camera);
    bool pushed = false;
    const RenderViewport saved = renderer ? renderer->GetViewport() : RenderViewport{0, 0, 0, 0, 0.0f, 1.0f};
    MaterialSystem* materials = GetMaterialSystem();
    for (uint i = 1; i < NUM_CAMERAS && mask; ++i) {
        RenderTarget* target = m_Cameras[i].GetRenderTarget();
        if (!target || !(mask & (1u << i)))
            continue;
        mask &= ~(1u << i);
        const uint width = target->GetWidth();
        const uint height = target->GetHeight();
        Matrix44 projection;
        m_Cameras[i].SetupProjectionMatrix(projection, height ? static_cast<float>(width) / height : 1.0f);
        if (renderer) {
            if (!pushed)
                pushed = renderer->PushRenderTarget(0, target, 0, 0);
            else
                renderer->SetRenderTarget(0, target, 0, 0);
            renderer->SetViewport(RenderViewport{0, 0, width, height, 0.0f, 1.0f});
        }
        const bool view = materials && materials->PushProjection(0, 0, static_cast<int>(width), static_cast<int>(height),
                                                            projection, m_Cameras[i].m_fNearPlane,
                                                            m_Cameras[i].m_fFarPlane);
        if (renderer)
            renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH, nullptr, 0, 1.0f, 0);
        RenderPass(pipeline, i, nullptr, RENDER_CAMERA_TARGET);
        target->Resolve(0, nullptr, nullptr);
        if (view)
            materials->PopProjection();
        ++m_iRenderTargetDraws;
    }
    if (pushed && renderer) {
        renderer->PopRenderTarget(0);
        renderer->SetViewport(saved);
    }
    m_iRenderTargetCameras = 0;
}

void World::RenderReflection(Pipeline* pipeline, uint camera)
{
    const float level = m_pWaterRenderer->GetWaterLevel();
    ViewCamera& mirror = m_Cameras[REFLECTION_CAMERA];
    static_cast<CameraParams&>(mirror) = m_Cameras[camera];
    Matrix43& m = mirror.m_Camera;
    for (int i = 0; i < 3; ++i)
        m.m[i].z = -m.m[i].z;
    m.m[3].z = 2.0f * level - m.m[3].z;
    mirror.UpdateViewMatrix();

    uint savedSky = 0;
    if (m_pSkyRenderer) {
        savedSky = m_pSkyRenderer->GetFlags();
        m_pSkyRenderer->SetFlags(savedSky | SKY_REFLECTION);
    }
    const float aspect = PassAspect();
    const ViewFrustum frustum = mirror.SetupFrustum(aspect, PassFarDistance(camera));

    // Clip plane 0: z = level - 4 in the mirrored camera's clip space.
    Matrix44 projection;
    mirror.SetupProjectionMatrix(projection, aspect);
    const Matrix44 viewProjection = ToMatrix44(mirror.m_View) * projection;
    Matrix44 inverse;
    float clip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (viewProjection.GetInverse(inverse)) {
        const Vector4 plane(0.0f, 0.0f, 1.0f, -(level - 4.0f));
        for (int i = 0; i < 4; ++i)
            clip[i] = inverse.m[i].x * plane.x + inverse.m[i].y * plane.y + inverse.m[i].z * plane.z +
                      inverse.m[i].w * plane.w;
    }
    m_ReflectionClipPlane = Vector4(clip[0], clip[1], clip[2], clip[3]);
    Renderer* renderer = s_pRenderer;
    auto* defaultPipeline = dynamic_cast<DefaultPipeline*>(pipeline);
    RenderTarget* target = defaultPipeline && renderer ? defaultPipeline->InitReflectionTexture() : nullptr;
    bool pushed = false;
    if (renderer) {
        renderer->SetClipPlane(0, clip);
        if (target)
            pushed = renderer->PushRenderTarget(0, target, 0, 0);
        renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH, nullptr, 0, 1.0f, 0);
    }
    RenderPass(pipeline, REFLECTION_CAMERA, &frustum, RENDER_REFLECTION);
    if (target)
        target->Resolve(0, nullptr, nullptr);
    if (renderer) {
        if (pushed)
            renderer->PopRenderTarget(0);
        renderer->SetClipPlane(0, nullptr);
    }
    if (m_pSkyRenderer)
        m_pSkyRenderer->SetFlags(savedSky);
    m_CurrentCameraPos = m_Cameras[camera].m_Camera.m[3];
    ++m_iReflectionDraws;
}

void World::ApplyDefaultFog()
{
    const AAB& bounds = m_BoundBox;
    float h = 2.0f * std::fmax(bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y);
    if (!(h >= 1.0f))
        h = 1.0f;
    const float span = 1.1f * h - h;
    const FColor white{1.0f, 1.0f, 1.0f, 1.0f};
    SetWorldFog(white, white, 1.0f / span, -h / span, Vector3(0.0f, 0.0f, 1.0f), -1.0f, 0.0f, 0.0f, 0.0f);
}

void World::ApplyWorldLight(SkyRenderer* sky)
{
    // Only a sky dome hands out the world's light and fog.
    if (!sky || !sky->HasType(TYPEID_SKYDOMERENDERER))
        return;
    SkyRenderer* dome = sky;
    SetWorldLight(dome->GetFinalAmbientColor(), dome->GetFinalDiffuseColor(), dome->GetFinalSpecularColor(),
                  dome->GetSkyLightDirection().Negated(), dome->GetSkyLightIntensity(), true);
    SetWorldFog(dome->GetFogFrontColor(), dome->GetFogBackColor(), dome->GetFogLinearScale(), dome->GetFogLinearOffset(),
                dome->GetSunDirection().Negated(), dome->GetFogValue(), dome->GetFogFallOff(),
                dome->GetFogDensity(), dome->GetFogBias());
}

void World::RenderPass(Pipeline* pipeline, uint camera, const ViewFrustum* frustum, RenderType type)
{
    if (!pipeline || camera >= NUM_CAMERAS)
        return;
    // 1. the camera and the nesting
    const uint savedCamera = SetCurrentCamera(camera);
    ++m_iRecursionLevel;
    SetCurrent();
    Renderer* renderer = s_pRenderer;
    const bool outermost = m_iRecursionLevel == 1;

    // 2, 3. nested passes first: they finish before this walk starts
    if (type == RENDER_NORMAL && outermost)
        RenderTargetCameras(pipeline, camera);
    if (outermost && pipeline->GetDescription().reflections && type == RENDER_NORMAL && m_pWaterRenderer)
        RenderReflection(pipeline, camera);

    // 4. events, light and fog of the outermost pass
    if (outermost) {
        if (m_pWorldEventHandler)
            m_pWorldEventHandler->HandleEvent(WorldBeforeRenderEvent(this, camera, type, pipeline));
        if (renderer)
            ++renderer->GetStats().counters[RENDERSTAT_WORLDPASSES];
        if (m_pSkyRenderer)
            ApplyWorldLight(m_pSkyRenderer);
        else
            ApplyDefaultFog();
    }

    // 5. the frame
    GetNextLightCount();
    GetNextCubeCount();
    const ViewFrustum view = frustum ? *frustum : m_Cameras[camera].SetupFrustum(PassAspect(), PassFarDistance(camera));
    pipeline->BeginFrame(this, type, camera, view);

    // 6. the particles' object of this frame
    if (ParticleSystemBase* particles = ParticleSystemBase::GetCurrent())
        particles->BeginRender(pipeline);

    // 7. visibility bookkeeping
    GetNextFrameCount();
    m_bSkyBox = false;
    if (!m_Model.UpdatePVS(camera, m_CurrentCameraPos) && (m_pSkyRenderer || m_pWaterRenderer))
        m_bSkyBox = true;
    GatherDLights(pipeline);
    m_VisibleEntities.Clear();
    m_VisibleGroups.Clear();
    for (uint i = 0; i < m_Terrains.Count(); ++i)
        if (m_Terrains[i])
            m_Terrains[i]->ResetVisibleBlocks();

    // 8. the walk; the culling jobs start on the job thread
    PublishCullPass(this, pipeline, camera);
    RenderNode(pipeline, nullptr, (1u << pipeline->GetViewFrustum().GetNumClipPlanes()) - 1u);

    // 9. terrains on this thread meanwhile
    const uint frame = GetFrameCount();
    for (uint i = 0; i < m_Terrains.Count(); ++i) {
        Terrain* terrain = m_Terrains[i];
        if (!terrain || terrain->GetVisFrame() != frame)
            continue;
        terrain->Prepare(pipeline, pipeline->GetViewFrustum(), m_Model.GetHearabilityVersion(), frame);
        PipelineTerrainSink sink(pipeline);
        terrain->Render(&sink, pipeline->GetViewFrustum(), static_cast<uint>(type));
    }

    // 10. the sky and the camera's post-processes in the world entity's
    // object
    if (m_pWorldEntity && pipeline->BeginObject(m_pWorldEntity, 0, nullptr, 0, 0)) {
        if (type <= 6 || type == RENDER_WIREFRAME)
            RenderSkyBox(pipeline, camera, type);
        if (outermost) {
            const PostProcessRef* active[NUM_POSTPROCESS];
            const uint count = GetActivePostprocesses(camera, active);
            for (uint i = 0; i < count; ++i)
                active[i]->effect->BeforeRender(pipeline, camera, this, active[i]->userData, active[i]->material);
        }
        pipeline->EndObject();
    }

    // 11. the jobs drain
    FinishCulling();

    // 12, 13. the visible entities, then the particles
    if (outermost && m_pWorldEventHandler)
        m_pWorldEventHandler->HandleEvent(WorldAfterVisibilityEvent(this, camera, type, pipeline));
    if (ParticleSystemBase* particles = ParticleSystemBase::GetCurrent())
        particles->BeginSimulation(this);
    RenderEntities(pipeline, camera, m_iRecursionLevel, type);
    if (ParticleSystemBase* particles = ParticleSystemBase::GetCurrent()) {
        particles->EndSimulation(this);
        particles->RenderParticles(pipeline);
    }

    // 14. the frame closes
    pipeline->Render();
    pipeline->EndFrame();
    if (m_pWorldEventHandler)
        m_pWorldEventHandler->HandleEvent(WorldAfterRenderEvent(this, camera, type, pipeline));
    if (renderer)
        renderer->ReleaseReferences();

    // 15. the cameras this frame used draw at the start of the next one
    SetCurrentCamera(savedCamera);
    m_iRenderTargetCameras = pipeline->CameraMask();
    --m_iRecursionLevel;
}

void World::RenderEntities(Pipeline* pipeline, uint, int recursion, RenderType)
{
    const uint frame = GetFrameCount();
    uint start = 0;
    for (uint g = 0; g < m_VisibleGroups.Count(); ++g) {
        VisibleGroup& group = m_VisibleGroups[g];
        const uint end = group.end < m_VisibleEntities.Count() ? group.end : m_VisibleEntities.Count();
        if (end <= start)
            continue;
        if ((group.flags & VGROUP_EVENT) && recursion < 2) {
            for (uint i = start; i < end; ++i) {
                // The entry's flags are compared with 4, which culling
                // never produces: every entry of the group is considered.
                if (m_VisibleEntities[i].flags == 4)
                    continue;
                Entity* entity = m_VisibleEntities[i].entity;
                if (!(entity->GetEventMask() & EV_VISIBLE))
                    continue;
                if (m_pWorldEntity && ((m_pWorldEntity->GetFlags() | entity->GetFlags()) & 0x80000000u))
                    continue;
                entity->EOnVisible(m_pWorldEntity, static_cast<int>(frame));
                BaseWorld* world = entity->GetWorld();
                if (EventHandler* handler = world ? world->GetEntityEventHandler() : nullptr)
                    handler->HandleEvent(EntityEvent(entity, m_pWorldEntity, EV_VISIBLE, frame));
            }
        }
        VObject* model = m_VisibleEntities[start].entity->GetInstance()->GetVObject();
        WorldVisual::Of(model)->RenderGroup(m_VisibleEntities.GetData(), start, &group, pipeline);
        start = end;
    }
    if (recursion <= 1) {
        for (uint i = 0; i < m_NotVisibleSet.Count(); ++i) {
            Entity* entity = m_NotVisibleSet[i];
            if ((entity->GetEventMask() & EV_NOTVISIBLE) && entity->GetRenderFrame() != frame)
                entity->ThrowEvent(m_pWorldEntity, EV_NOTVISIBLE,
                                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(frame)));
        }
    }
}

} // namespace qlr
