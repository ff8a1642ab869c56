#include "world/qlr_baseworld.h"

#include <cmath>
#include <cstring>

#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_services.h"
#include "core/qlr_timer.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_postprocessmanagerbase.h"
#include "world/qlr_worldmanager.h"

namespace qlr {

BaseWorld* BaseWorld::m_pCurrent = nullptr;
float BaseWorld::m_fTickStart = 0.0f;
float BaseWorld::m_fRadiusLODScale = 1.0f;
float BaseWorld::m_fUserRadiusLODScale = 0.0f;
Renderer* BaseWorld::s_pRenderer = nullptr;
namespace {

// The named material with a reference the caller owns. A material that the
// lookup creates comes with the registry's own reference, which stays the
// registry's: the caller takes one more.
Material* HoldMaterial(MaterialSystem* materials, CStr name)
{
    if (Material* found = materials->FindMaterial(name))
        return found;
    Material* created = materials->GetMaterial(name);
    if (created)
        created->AddRef();
    return created;
}

} // namespace
BaseWorld::ScriptFrameHook BaseWorld::s_pScriptFrame = nullptr;

namespace {

// The performance-counter time of the last progress report, shared by all
// worlds.
uint64 g_LastProgress = 0;

// The camera that indices 32 and above read: free and neutral.
const ViewCamera& NeutralCamera()
{
    static const ViewCamera camera;
    return camera;
}

ScriptContext* ContextOf(const Instance* instance)
{
    const Class* cls = instance ? instance->GetClass() : nullptr;
    ScriptModule* module = cls ? cls->GetModule() : nullptr;
    ScriptContext* context = module ? module->GetContext() : nullptr;
    return context ? context : ScriptContext::m_pCurrent;
}

} // namespace

// ---------------------------------------------------------------------------
// Life

BaseWorld::BaseWorld() : m_Fog(this)
{
    m_Fog.m_Type = FOG_NONE;
    m_EntityList.Init();
    m_pShapes = new ShapeCollection();
    if (MaterialSystem* materials = GetMaterialSystem())
        m_pCommonMaterial = HoldMaterial(materials, CStr("__EngineCommon__"));
    const FColor black{0.0f, 0.0f, 0.0f, 1.0f};
    SetWorldLight(black, black, black, Vector3(0.0f, 0.0f, -1.0f), 1.0f, true);
    if (ScriptContext* context = ScriptContext::m_pCurrent)
        m_pEntityEventHandler = context->GetEntityEventHandler();
}

Material* BaseWorld::GetOccluderMat()
{
    // Asked for every occluder in every frame: the class is looked up by
    // name once, and a class that is not there is not looked for again.
    if (m_pOccluderMaterial)
        return m_pOccluderMaterial;
    MaterialSystem* materials = GetMaterialSystem();
    if (!materials || m_bOccluderLookedUp)
        return nullptr;
    m_bOccluderLookedUp = true;
    MaterialClass* cls = materials->FindMaterialClass(CStr("OccluderMat"));
    if (!cls)
        return nullptr;
    Material* material = HoldMaterial(materials, CStr("__OccluderInternal"));
    if (!material)
        return nullptr;
    if (material->GetMaterialClass() != cls && !material->SetMaterialClass(cls)) {
        material->Release();
        return nullptr;
    }
    material->Finalize();
    m_pOccluderMaterial = material;
    return material;
}

BaseWorld::~BaseWorld()
{
    if (m_pManager)
        m_pManager->RemoveWorld(this);
    if (m_pCurrent == this)
        m_pCurrent = nullptr;
    ClearNamedEntities();
    delete m_pShapes; // no longer the current collection, if it was
    m_pShapes = nullptr;
    // Threads still listed here lose their list, not their run.
    while (ScriptThread* thread = m_pScriptThreads)
        thread->SetOwner(thread->GetOwnerKey(), thread->GetOwner(), nullptr);
    if (m_pOccluderMaterial)
        m_pOccluderMaterial->Release();
    if (m_pCommonMaterial)
        m_pCommonMaterial->Release();
    // What Cleanup would have given back, when it did not run: the world owns
    // these and nothing else frees them. A derived world has gone already,
    // so nothing is unlinked here.
    for (StaticLight* light : m_StaticLights) {
        light->RemoveInteractions();
        delete light;
    }
    m_StaticLights.Clear();
    ReleaseWorldLight();
    DestroyDLights();
    DestroyOcclusionQueries();
    RemoveDecals();
    delete m_pSkyRenderer;
    m_pSkyRenderer = nullptr;
    for (ViewCamera& camera : m_Cameras) {
        if (camera.m_pRenderTarget) {
            camera.m_pRenderTarget->Release();
            camera.m_pRenderTarget = nullptr;
        }
    }
    for (auto& cameraSlots : m_PostProcess) {
        for (PostProcessRef& slot : cameraSlots)
            ReleaseSlot(slot);
    }
}

void BaseWorld::MakeCurrent(BaseWorld* world)
{
    if (world)
        world->SetCurrent();
    else
        m_pCurrent = nullptr;
}

void BaseWorld::ReleaseWorldLight()
{
    // Not linked: the world light only loses its interactions.
    if (m_pWorldLight) {
        m_pWorldLight->RemoveInteractions();
        delete m_pWorldLight;
        m_pWorldLight = nullptr;
    }
}

void BaseWorld::Serialize(SerializeOutputAdapter& out)
{
    out.WriteString(GetName());
    out.WriteDouble(GetTime());
    out.WriteDouble(m_dTimeSlice);
}

void BaseWorld::Serialize(SerializeInputAdapter& in)
{
    const char* name = in.ReadString();
    SetName(name ? name : "");
    m_dTime = in.ReadDouble();
    m_dTimeSlice = in.ReadDouble();
}

void BaseWorld::AddThread(Instance* owner, ScriptThread* thread)
{
    if (!thread)
        return;
    ScriptThread** head = owner ? owner->GetThreadListHead() : &m_pScriptThreads;
    thread->SetOwner(GetThreadKey(), owner, head);
}

// ---------------------------------------------------------------------------
// Entities

void BaseWorld::AddEntity(Entity* entity)
{
    if (!entity)
        return;
    // An entity is listed once. One made through its class is in the
    // current world already, and a second AddEntity (as a derived
    // constructor gives it) changes nothing; linking it again would list it
    // twice. One in another world's list stays there.
    if (!entity->m_Chain.IsEmpty()) {
        if (entity->m_pWorld != this)
            LogSeamText(3, "AddEntity: the entity is in another world");
        return;
    }
    entity->m_pWorld = this;
    entity->m_Chain.InsertAfter(&m_EntityList);
    if (entity->m_iID)
        InsertIDEntry(entity);
    if (entity->m_iFlags & TFL_ACTIVE)
        m_ActiveSet.Insert(entity);
    ++m_iNumEntities;
}

void BaseWorld::RemoveEntity(Entity* entity)
{
    if (!entity)
        return;
    m_NotVisibleSet.Remove(entity);
    m_ActiveSet.Remove(entity);
    Unlink(entity, true);
    entity->m_pWorld = nullptr;
    entity->m_Chain.Unlink();
    if (entity->m_iID)
        RemoveIDEntry(entity);
    --m_iNumEntities;
    delete entity->m_pPhysics;
    entity->m_pPhysics = nullptr;
}

void BaseWorld::RemoveIDEntry(Entity* entity)
{
    if (m_IDMap.Find(entity->m_iID) == entity)
        m_IDMap.Remove(entity->m_iID);
}

void BaseWorld::InsertIDEntry(Entity* entity)
{
    m_IDMap.Insert(entity->m_iID, entity);
}

Entity* BaseWorld::GetNextEntity(const Entity* after, const Class* cls) const
{
    // An entity that is no longer in this world has no place in its order.
    if (after && after->m_pWorld != this)
        return nullptr;
    // Entities are linked at the head: the backward walk is the order of
    // addition.
    const CLink* link = after ? after->m_Chain.prev : m_EntityList.prev;
    for (; link != &m_EntityList; link = link->prev) {
        Entity* entity = Entity::FromEntityChain(link);
        if (entity->IsDeleted())
            continue;
        if (cls) {
            const Class* c = entity->GetClass();
            while (c && c != cls)
                c = c->GetSuper();
            if (!c)
                continue;
        }
        return entity;
    }
    return nullptr;
}

void BaseWorld::SetWorldEntity(Entity* entity)
{
    if (entity == m_pWorldEntity)
        return;
    m_pWorldEntity = entity;
    if (!entity)
        return;
    entity->SetObject(GetInternalObject(CStr("*0")), nullptr);
    // A world without an internal object gives its entity no instance to
    // flag.
    if (VObjectInstance* instance = entity->GetInstance())
        instance->SetFlags(VIF_NEEDENVMAP);
}

void BaseWorld::InsertNamedEntity(CStr name, Entity* entity)
{
    if (!name.cstr() || !entity)
        return;
    m_NamedSet.Insert(entity);
    if (m_NameMap.FindEntry(name.cstr()))
        return;
    // The caller's text may go (a script string, a source's name): the
    // table keeps its own copy.
    const size_t length = std::strlen(name.cstr());
    auto* copy = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(length + 1)));
    if (!copy)
        return;
    std::memcpy(copy, name.cstr(), length + 1);
    if (!m_NameMap.Insert(copy, entity))
        MemoryManager::Free(copy);
}

void BaseWorld::RemoveNamedEntity(CStr name, Entity* entity)
{
    m_NamedSet.Remove(entity);
    if (!name.cstr())
        return;
    const auto* entry = m_NameMap.FindEntry(name.cstr());
    // A name that another entity holds stays with it.
    if (!entry || entry->value != entity)
        return;
    char* key = const_cast<char*>(entry->key);
    m_NameMap.Remove(key);
    MemoryManager::Free(key);
}

void BaseWorld::ForgetNames(const Entity* entity)
{
    if (!m_NameMap.Count())
        return;
    for (uint i = 0; i < m_NameMap.GetCapacity(); ++i) {
        const auto& entry = m_NameMap.GetEntry(i);
        if (entry.state != HASH_USED || entry.value != entity)
            continue;
        char* key = const_cast<char*>(entry.key);
        m_NameMap.Remove(key);
        MemoryManager::Free(key);
    }
}

void BaseWorld::ClearNamedEntities()
{
    for (uint i = 0; i < m_NameMap.GetCapacity(); ++i) {
        const auto& entry = m_NameMap.GetEntry(i);
        if (entry.state == HASH_USED)
            MemoryManager::Free(const_cast<char*>(entry.key));
    }
    m_NameMap.Clear();
    m_NamedSet.Clear();
}

Entity* BaseWorld::FindNamedEntity(CStr name) const
{
    if (!name.cstr())
        return nullptr;
    Entity* entity = nullptr;
    return m_NameMap.Find(name.cstr(), entity) ? entity : nullptr;
}

int BaseWorld::FindTick(const Entity* entity, uint& at) const
{
    int lo = 0;
    int hi = static_cast<int>(m_Ticks.Count()) - 1;
    const auto key = reinterpret_cast<std::uintptr_t>(entity);
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const auto value = reinterpret_cast<std::uintptr_t>(m_Ticks[static_cast<uint>(mid)].entity);
        if (key < value)
            hi = mid - 1;
        else if (key > value)
            lo = mid + 1;
        else
            return mid;
    }
    at = static_cast<uint>(lo);
    return -1;
}

void BaseWorld::SetEntityTick(Entity* entity, float interval, float elapsed)
{
    uint at;
    const int i = FindTick(entity, at);
    if (i >= 0) {
        TickRecord& record = m_Ticks[static_cast<uint>(i)];
        if (elapsed >= 0.0f)
            record.elapsed = elapsed;
        record.interval = interval;
        return;
    }
    if (elapsed < 0.0f) {
        // Spreads the first ticks of new records over the interval. A zero
        // interval, which ticks every frame, has nothing to spread over: it
        // starts at 0 and leaves the start of the next record as it was
        // (dividing by it would leave both not a number).
        const float sum = m_fTickStart + interval;
        const double quotient = static_cast<double>(sum) / static_cast<double>(interval);
        if (std::isfinite(quotient)) {
            elapsed = static_cast<float>(quotient - std::floor(quotient));
            m_fTickStart = elapsed;
        } else {
            elapsed = 0.0f;
        }
    }
    if (m_Ticks.Insert(TickRecord{entity, elapsed, interval}) < 0)
        return;
    for (uint k = m_Ticks.Count() - 1; k > at; --k)
        m_Ticks[k] = m_Ticks[k - 1];
    m_Ticks[at] = TickRecord{entity, elapsed, interval};
}

void BaseWorld::RemoveEntityTick(Entity* entity)
{
    uint at;
    const int i = FindTick(entity, at);
    if (i >= 0)
        m_Ticks.RemoveAt(static_cast<uint>(i));
}

bool BaseWorld::GetEntityTick(Entity* entity, float& interval, float& elapsed) const
{
    uint at;
    const int i = FindTick(entity, at);
    if (i < 0)
        return false;
    interval = m_Ticks[static_cast<uint>(i)].interval;
    elapsed = m_Ticks[static_cast<uint>(i)].elapsed;
    return true;
}

void BaseWorld::FreeEntity(Entity* entity)
{
    RemoveEntity(entity);
    // No record may outlive its entity.
    RemoveEntityTick(entity);
    m_NamedSet.Remove(entity);
    ForgetNames(entity);
    if (m_pWorldEntity == entity)
        m_pWorldEntity = nullptr;
    if (ScriptContext* context = ContextOf(entity))
        context->FreeInstance(entity, true);
}

void BaseWorld::FreeDeletedEntities()
{
    while (m_DeleteList.Count()) {
        // Taken one at a time: freeing may queue no further entities, but the
        // list stays consistent either way.
        Entity* entity = m_DeleteList.RemoveAt(0);
        FreeEntity(entity);
    }
}

void BaseWorld::UnloadEntities()
{
    BaseWorld* previous = m_pCurrent;
    SetCurrent();
    m_NotVisibleSet.Clear();
    m_ActiveSet.Clear();
    ClearNamedEntities();
    // Every entity of the list is freed exactly once, queued for deletion or
    // not (deleted entities stay listed until they are freed).
    while (!m_EntityList.IsEmpty()) {
        Entity* entity = Entity::FromEntityChain(m_EntityList.prev);
        Progress(0, false);
        if (!entity->IsDeleted())
            entity->Delete();
        FreeEntity(entity);
    }
    m_DeleteList.Clear();
    m_pWorldEntity = nullptr;
    m_iNumEntities = 0;
    MakeCurrent(previous);
}

// ---------------------------------------------------------------------------
// Clock, progress, files

double BaseWorld::UpdateTimer(double slice, double time)
{
    if (slice > 0.1)
        slice = 0.1;
    m_dTimeSlice = slice;
    m_dElapsedTime += slice;
    m_dTime = time;
    return slice;
}

bool BaseWorld::Progress(int value, bool force)
{
    if (!Timer::IsInitialized())
        Timer::Init();
    const uint64 now = Timer::GetTicks();
    const uint64 frequency = Timer::GetFrequency();
    const uint64 ticks = now >= g_LastProgress ? now - g_LastProgress : 0;
    const double ms = frequency ? static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency) : 0.0;
    if (force || ms > 30.0) {
        BaseWorld* previous = m_pCurrent;
        Timer::PushTime();
        if (EngineService* engine = GetEngineService())
            engine->SendEvent(LoadWorldProgressEvent(this, static_cast<uint>(value), static_cast<uint>(ms)));
        const uint64 handlers = Timer::PopTick(false);
        MakeCurrent(previous);
        g_LastProgress = now + handlers;
    }
    return true;
}

char* BaseWorld::GetWorldDirectory(char* dst, size_t size) const
{
    if (!dst || !size)
        return nullptr;
    const char* name = GetName().cstr();
    const size_t length = name ? std::strlen(name) : 0;
    if (!name || length >= size) {
        dst[0] = 0;
        return nullptr;
    }
    std::memcpy(dst, name, length + 1);
    char* dot = std::strrchr(dst, '.');
    if (!dot)
        return nullptr;
    *dot = 0;
    return dst;
}

void BaseWorld::AddVisibleGroup(uint end, uint flags, uint value)
{
    m_VisibleGroups.Insert(VisibleGroup{static_cast<ushort>(flags), static_cast<ushort>(end), value});
}

// ---------------------------------------------------------------------------
// Rendering

void BaseWorld::RaiseWorldProcess()
{
    Entity* worldEntity = m_pWorldEntity;
    if (!worldEntity || !(worldEntity->GetEventMask() & EV_WORLDPROCESS) || worldEntity->IsDeleted())
        return;
    const int frame = static_cast<int>(m_iFrameCount);
    worldEntity->EOnWorldProcess(worldEntity, frame);
    BaseWorld* world = worldEntity->GetWorld();
    if (world && world->m_pEntityEventHandler)
        world->m_pEntityEventHandler->HandleEvent(
            EntityEvent(worldEntity, worldEntity, EV_WORLDPROCESS, static_cast<uint>(frame)));
}

bool BaseWorld::Render(Pipeline* pipeline, uint camera)
{
    if (camera >= NUM_CAMERAS)
        return false;
    ++m_iRendering;
    if (m_iLockCount >= 1) {
        --m_iRendering;
        return false;
    }
    const MaterialSystem* materials = GetMaterialSystem();
    m_fRadiusLODScale = m_fUserRadiusLODScale != 0.0f ? m_fUserRadiusLODScale
                                                      : (materials ? materials->GetScalar(MV_OBJECT_LOD_SCALE) : 1.0f);
    // An environment map whose cube got a new device texture since its last
    // capture (a fresh one, or one a device reset replaced) is captured
    // again where it stands.
    for (uint i = 0; i < GetNumEnvMaps(); ++i) {
        MEnvMap* map = GetEnvMap(i);
        if (!map || !map->texture || map->texture->GetID() == map->version)
            continue;
        CaptureEnvMap(pipeline, map->position, map->texture);
        map->version = map->texture->GetID();
    }
    if (m_pCurrent && m_pCurrent != this && m_pCurrent->IsRendering()) {
        --m_iRendering;
        return false;
    }
    ++m_iLockCount;
    SetCurrent();

    RaiseWorldProcess();

    m_iRecursionLevel = 0;
    ViewCamera& view = m_Cameras[camera];
    if (s_pRenderer) {
        const RenderViewport& viewport = s_pRenderer->GetViewport();
        view.m_fViewportX = static_cast<float>(viewport.x);
        view.m_fViewportY = static_cast<float>(viewport.y);
        view.m_fViewportWidth = static_cast<float>(viewport.width);
        view.m_fViewportHeight = static_cast<float>(viewport.height);
    }
    if (materials)
        view.m_Projection = materials->GetMatrix(MV_PROJECT_MATRIX);
    view.m_bProjectionValid = 1;
    if (s_pRenderer)
        s_pRenderer->ClearRenderTarget(m_bClearRT ? 7u : 0u, nullptr, 0, 1.0f, 0);

    RenderPass(pipeline, camera, nullptr, RENDER_NORMAL);
    if (pipeline && s_pRenderer) {
        pipeline->SetTargetExtents(static_cast<float>(s_pRenderer->GetTargetWidth()),
                                   static_cast<float>(s_pRenderer->GetTargetHeight()));
    }

    const PostProcessRef* active[NUM_POSTPROCESS];
    const uint count = GetActivePostprocesses(camera, active);
    for (uint i = 0; i < count; ++i) {
        active[i]->effect->Render(GetPostProcessStage(i, count), pipeline, camera, this, active[i]->userData, active[i]->material);
    }
    if (m_pWorldEventHandler)
        m_pWorldEventHandler->HandleEvent(WorldAfterPostProcessEvent(this, camera, pipeline));
    --m_iLockCount;
    --m_iRendering;
    return true;
}

void BaseWorld::RenderSkyBox(Pipeline* pipeline, uint camera, RenderType type)
{
    if (!m_bSkyBox || camera >= NUM_CAMERAS)
        return;
    const ViewFrustum empty;
    const ViewFrustum& frustum = pipeline ? pipeline->GetViewFrustum() : empty;
    if (m_pSkyRenderer && m_pSkyRenderer->IsVisibleInCamera(camera))
        m_pSkyRenderer->Render(pipeline, m_Cameras[camera], frustum, type);
    if (m_pWaterRenderer && m_pWaterRenderer->IsVisibleInCamera(camera))
        m_pWaterRenderer->Render(pipeline, m_Cameras[camera], frustum, type);
}

void BaseWorld::SetSkyRenderer(SkyRenderer* sky)
{
    if (m_pSkyRenderer && m_pSkyRenderer != sky)
        delete m_pSkyRenderer;
    m_pSkyRenderer = sky;
    if (sky)
        sky->SetWorld(this);
}

void BaseWorld::SetWaterSurfaceRenderer(WaterSurfaceRenderer* water)
{
    if (m_pWaterRenderer && m_pWaterRenderer != water)
        m_pWaterRenderer->Release();
    m_pWaterRenderer = water;
    if (water)
        water->SetWorld(this);
}

void BaseWorld::AddWaterDecal(const WaterDecalDesc* desc, float lifetime, Entity*)
{
    if (desc && m_pWaterRenderer && m_pWaterRenderer->HasType(TYPEID_OCEANRENDERER))
        m_pWaterRenderer->AddWaterDecal(*desc, lifetime);
}

void BaseWorld::ReleaseSlot(PostProcessRef& slot)
{
    if (slot.effect && slot.userData)
        slot.effect->FreeUserData(slot.userData);
    if (slot.material) {
        slot.material->Unload();
        slot.material->Release();
    }
    if (slot.effect)
        slot.effect->Release();
    slot = PostProcessRef{nullptr, nullptr, nullptr};
}

void BaseWorld::SetPostprocessEffect(uint slot, PostProcessEffect* effect, uint cameraMask, Material* material)
{
    if (slot >= NUM_POSTPROCESS)
        return;
    for (int c = NUM_CAMERAS - 1; c >= 0; --c) {
        if (!(cameraMask & (1u << c)))
            continue;
        PostProcessRef& ref = m_PostProcess[c][slot];
        void* userData = nullptr;
        if (effect) {
            effect->AddRef();
            userData = effect->AllocUserData(material);
        }
        if (material) {
            material->AddRef();
            material->Load();
        }
        ReleaseSlot(ref);
        ref = PostProcessRef{effect, material, userData};
    }
}

bool BaseWorld::SetCameraPostProcessEffect(uint camera, uint slot, CStr effectName, CStr materialName)
{
    if (camera >= NUM_CAMERAS || slot >= NUM_POSTPROCESS)
        return false;
    PostProcessManagerBase* effects = PostProcessManagerBase::GetCurrent();
    MaterialSystem* materials = GetMaterialSystem();
    if (!effects || !materials)
        return false;
    Material* material = HoldMaterial(materials, materialName);
    if (!material)
        return false;
    PostProcessEffect* effect = effects->FindOrCreate(effectName);
    if (!effect) {
        material->Release();
        return false;
    }
    SetPostprocessEffect(slot, effect, 1u << camera, material);
    material->Release();
    effect->Release();
    return true;
}

uint BaseWorld::GetActivePostprocesses(uint camera, const PostProcessRef** out) const
{
    uint count = 0;
    if (camera >= NUM_CAMERAS)
        return 0;
    for (uint slot = 0; slot < NUM_POSTPROCESS; ++slot) {
        if (m_PostProcess[camera][slot].effect)
            out[count++] = &m_PostProcess[camera][slot];
    }
    return count;
}

// ---------------------------------------------------------------------------
// Cameras

const CameraParams& BaseWorld::GetCamera(uint i) const
{
    return i < NUM_CAMERAS ? m_Cameras[i] : NeutralCamera();
}

uint BaseWorld::AllocCamera(uint i)
{
    if (i == 0xFFFFFFFFu) {
        for (uint c = 0; c < NUM_CAMERAS; ++c) {
            if (m_Cameras[c].m_Type == PROJ_NONE) {
                m_Cameras[c].m_Type = PROJ_PERSPECTIVE;
                return c;
            }
        }
        return 0xFFFFFFFFu;
    }
    if (i >= NUM_CAMERAS)
        return 0xFFFFFFFFu;
    if (m_Cameras[i].m_Type == PROJ_NONE)
        m_Cameras[i].m_Type = PROJ_PERSPECTIVE;
    return i;
}

void BaseWorld::FreeCamera(uint i)
{
    if (i < NUM_CAMERAS)
        m_Cameras[i].m_Type = PROJ_NONE;
}

void BaseWorld::SetCameraType(uint i, ProjType type)
{
    if (i < NUM_CAMERAS)
        m_Cameras[i].m_Type = type;
}

void BaseWorld::SetCamera(uint i, const Vector3& angles, const Vector3& position)
{
    if (i >= NUM_CAMERAS)
        return;
    ViewCamera& camera = m_Cameras[i];
    camera.m_Camera.SetMatrix33(Matrix33::FromAngles(angles.z, angles.x, angles.y, 1.0f));
    camera.m_Camera.m[3] = position;
    camera.UpdateViewMatrix();
    if (camera.m_Type == PROJ_NONE)
        camera.m_Type = PROJ_PERSPECTIVE;
}

void BaseWorld::SetCamera(uint i, const Matrix43& transform)
{
    if (AllocCamera(i) >= NUM_CAMERAS)
        return;
    m_Cameras[i].m_Camera = transform;
    m_Cameras[i].UpdateViewMatrix();
}

void BaseWorld::SetCamera(uint i, const CameraParams& params)
{
    if (i < NUM_CAMERAS)
        static_cast<CameraParams&>(m_Cameras[i]) = params;
}

void BaseWorld::SetCameraVerticalFOV(uint i, float degrees)
{
    if (i >= NUM_CAMERAS)
        return;
    m_Cameras[i].m_fFOV = degrees;
    m_Cameras[i].m_bProjectionValid = 0;
}

void BaseWorld::SetCameraFarPlane(uint i, float f)
{
    if (i >= NUM_CAMERAS)
        return;
    m_Cameras[i].m_fFarPlane = f == 0.0f ? 320000.0f : f;
    m_Cameras[i].m_bProjectionValid = 0;
}

void BaseWorld::SetCameraNearPlane(uint i, float n)
{
    if (i >= NUM_CAMERAS)
        return;
    m_Cameras[i].m_fNearPlane = n == 0.0f ? 1.5f : n;
    m_Cameras[i].m_bProjectionValid = 0;
}

void BaseWorld::SetCameraRenderTarget(uint i, uint size)
{
    if (i >= NUM_CAMERAS)
        return;
    if (size == 0)
        size = 512;
    else if (size >= 1024)
        size = 1024;
    ViewCamera& camera = m_Cameras[i];
    const uint height = size * 3 / 4;
    if (camera.m_pRenderTarget && camera.m_pRenderTarget->GetWidth() >= size &&
        camera.m_pRenderTarget->GetHeight() >= height)
        return;
    if (!s_pRenderer)
        return;
    if (camera.m_pRenderTarget) {
        camera.m_pRenderTarget->Release();
        camera.m_pRenderTarget = nullptr;
    }
    camera.m_pRenderTarget =
        s_pRenderer->CreateRenderTarget(size, height, s_pRenderer->GetSetupFormat(), 75, 0, 0, 0, 0, CStr("CameraRT"));
}

RenderTarget* BaseWorld::GetCameraRenderTarget(uint i) const
{
    if (i >= NUM_CAMERAS || m_Cameras[i].m_Type == PROJ_NONE)
        return nullptr;
    return m_Cameras[i].m_pRenderTarget;
}

ViewCamera::Aperture* BaseWorld::GetCameraAperture(uint i)
{
    return i < NUM_CAMERAS ? &m_Cameras[i].GetAperture() : nullptr;
}

uint BaseWorld::SetCurrentCamera(uint i)
{
    const uint previous = m_iCurrentCamera;
    if (i >= NUM_CAMERAS)
        return previous;
    m_iCurrentCamera = i;
    m_CurrentCameraPos = m_Cameras[i].m_Camera.m[3];
    return previous;
}

// ---------------------------------------------------------------------------
// Light and fog

void BaseWorld::SetWorldFog(const FColor& colour, const FColor& back, float linearScale, float linearOffset,
                            const Vector3& direction, float value, float fallOff, float density, float bias)
{
    m_Fog.Set(colour, back, linearScale, linearOffset, direction, value, fallOff, density, bias);
}

// ---------------------------------------------------------------------------
// Cleanup

void BaseWorld::Cleanup()
{
    SetCurrent();
    for (ViewCamera& camera : m_Cameras) {
        if (camera.m_pRenderTarget) {
            camera.m_pRenderTarget->Release();
            camera.m_pRenderTarget = nullptr;
        }
    }
    UnloadEntities();
    while (ScriptThread* thread = m_pScriptThreads)
        thread->Kill();
    DestroyOcclusionQueries();
    RemoveDecals();
    for (auto& cameraSlots : m_PostProcess) {
        for (PostProcessRef& slot : cameraSlots)
            ReleaseSlot(slot);
    }
    while (m_StaticLights.Count()) {
        StaticLight* light = m_StaticLights.RemoveAtSwap(m_StaticLights.Count() - 1);
        FreeStaticLight(light);
    }
    ReleaseWorldLight();
    if (m_pScriptModule) {
        m_pScriptModule->Release();
        m_pScriptModule = nullptr;
    }
    m_iLightCount = 0;
    m_iLightInteractionCount = 0;
    m_iCubeCount = 0;
    m_iTraceCount = 1;
    m_iFrameCount = 1;
}

} // namespace qlr
