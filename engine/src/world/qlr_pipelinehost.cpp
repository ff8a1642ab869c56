// The pipeline as the host of the material classes it draws with: what
// they ask of the drawn objects, the mesh items and their records, the
// view, its lights and targets, and the view's world.
#include "world/qlr_pipeline.h"

#include <cstdint>
#include <cstring>

#include "materials/qlr_material.h"
#include "render/qlr_rendrendertarget.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_decal.h"
#include "world/qlr_particlebatchemitor.h"
#include "world/qlr_fog.h"
#include "world/qlr_light.h"
#include "world/qlr_particlesystembase.h"
#include "resources/qlr_resourcemanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terraininstance.h"
#include "world/qlr_vspriteinstance.h"
#include "world/qlr_world.h"
#include "world/qlr_worldvisualinstance.h"

namespace qlr {

namespace {

const ModelContext* ContextOf(const DrawnObject* object)
{
    return static_cast<const ModelContext*>(object);
}

// The world's sky when it is a sky dome.
const SkyRenderer* SkyDomeOf(const BaseWorld* world)
{
    const SkyRenderer* sky = world ? world->GetSkyRenderer() : nullptr;
    return sky && sky->HasType(TYPEID_SKYDOMERENDERER) ? sky : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// The drawn object

Instance* Pipeline::ObjectInstance(const DrawnObject* object) const
{
    return ContextOf(object)->GetEntity();
}

void Pipeline::WorldRows(const DrawnObject* object, float out[3][4]) const
{
    std::memcpy(out, ContextOf(object)->GetWorldMatrix().m, sizeof(float) * 12);
}

Vector4 Pipeline::InstanceInfo(const DrawnObject* object) const
{
    return ContextOf(object)->GetInstanceInfo();
}

uint Pipeline::ObjectFlags(const DrawnObject* object) const
{
    return ContextOf(object)->GetFlags();
}

float Pipeline::Crossfade(const DrawnObject* object) const
{
    return ContextOf(object)->GetCrossfadeWeight();
}

// A mesh's bones start at the object's first matrix plus the mesh's own;
// none when the frame's pool does not hold them all.
const float* Pipeline::Bones(const DrawnObject* object, const IMesh* mesh, uint count) const
{
    const ModelContext* context = ContextOf(object);
    const uint64_t first = uint64_t(context->GetFirstMatrix()) + mesh->firstMatrix;
    if (first + count > GetDescription().maxMatrices)
        return nullptr;
    const Matrix34* m = GetMatrix(context, mesh);
    return m ? &m->m[0][0] : nullptr;
}

bool Pipeline::AmbientColors(const DrawnObject* object, MaterialAmbientColors* out) const
{
    // Without an object: the world's main light.
    const AmbientLight& light = object ? GetAmbientLight(ContextOf(object)) : GetAmbientLight();
    out->diffuse = light.diffuse;
    out->ambient = light.ambient;
    out->specular = light.specular;
    return true;
}

Vector3 Pipeline::AmbientDirection(const DrawnObject* object) const
{
    // Without an object: the world's main light, as for the colours.
    return (object ? GetAmbientLight(ContextOf(object)) : GetAmbientLight()).direction;
}

// "$nearestcube": the cube of the environment map the object was given.
Texture* Pipeline::EnvironmentCube(const DrawnObject* object) const
{
    const MEnvMap* map = GetEnvMap(ContextOf(object));
    return map ? map->texture : nullptr;
}

// "$rendertarget": the texture of the render-target widget the object shows.
Texture* Pipeline::ObjectRenderTarget(const DrawnObject* object) const
{
    WorldVisualInstance* instance = WorldVisualInstance::Of(ContextOf(object)->GetInstance());
    return instance ? instance->GetRTTexture() : nullptr;
}

// "$renderview": the target of the world camera the object shows.
Texture* Pipeline::CameraRenderTarget(const DrawnObject* object) const
{
    VObjectInstance* instance = ContextOf(object)->GetInstance();
    if (!GetWorld() || !instance)
        return nullptr;
    return GetWorld()->GetCameraRenderTarget(instance->GetCameraIndex());
}

bool Pipeline::SpriteSize(const DrawnObject* object, Vector2* out) const
{
    const auto* sprite = dynamic_cast<const VSpriteInstance*>(ContextOf(object)->GetInstance());
    if (!sprite)
        return false;
    *out = sprite->GetSize();
    return true;
}

TerrainDrawSource* Pipeline::DrawnTerrain(const DrawnObject* object) const
{
    const auto* instance = object ? dynamic_cast<const TerrainInstance*>(ContextOf(object)->GetInstance()) : nullptr;
    return instance ? instance->GetTerrain() : nullptr;
}

// ---------------------------------------------------------------------------
// Mesh items and their records

uint Pipeline::MeshFlags(const IMesh* mesh) const
{
    return mesh ? static_cast<const MeshItem*>(mesh)->meshFlags : 0;
}

void* Pipeline::MeshUserData(const IMesh* mesh) const
{
    return mesh ? static_cast<const MeshItem*>(mesh)->userData : nullptr;
}

bool Pipeline::MeshSecondStream(const IMesh* mesh, VertexBuffer** buffer, uint* stride) const
{
    const MeshItem* item = static_cast<const MeshItem*>(mesh);
    if (!item || !item->vertexBuffer2)
        return false;
    *buffer = item->vertexBuffer2;
    *stride = item->vertexStride2;
    return true;
}

bool Pipeline::DecalFade(const void* record, float* fade, float* lifeTime) const
{
    const auto* decal = static_cast<const Decal*>(record);
    *fade = decal->GetFadeTime();
    *lifeTime = decal->GetOwnLifeTime();
    return true;
}

bool Pipeline::Occluder(const void* record, AAB* box, Matrix43* placement) const
{
    const auto* occluder = static_cast<const WorldOccluder*>(record);
    *box = occluder->box;
    *placement = occluder->transform;
    return true;
}

// A particle batch carries its emitter's definition; the parameter texture
// comes from the current particle system's table.
bool Pipeline::ParticleEmitter(const void* record, Texture** parameters, float values[3]) const
{
    const auto* emitor = static_cast<const ParticleBatchEmitor*>(record);
    const ParticleSystemBase* particles = ParticleSystemBase::GetCurrent();
    *parameters = particles ? particles->GetParamTexture(emitor->GetParamRow()) : nullptr;
    values[0] = emitor->GetShaderParm();
    values[1] = emitor->GetSize();
    values[2] = emitor->GetStretch();
    return true;
}

bool Pipeline::TerrainInfo(const void* record, MaterialTerrainInfo* out) const
{
    const auto* terrain = static_cast<const Terrain*>(record);
    out->heightTexture = terrain->GetHeightTexture();
    out->width = terrain->GetFWidth();
    out->box = terrain->GetBoundingBox();
    return true;
}

// ---------------------------------------------------------------------------
// The light of a light pass

bool Pipeline::PassLight(const void* passData, MaterialLightParams* out) const
{
    const auto* light = static_cast<const ILight*>(passData);
    if (!light)
        return false;
    out->type = light->type;
    out->position = light->position;
    out->radius = light->range;
    out->direction = light->direction;
    out->cone = light->cone;
    out->diffuse = light->diffuse;
    out->specular = light->specular;
    return true;
}

// The light cube is the light's projected texture, its orientation the
// projection; the light casts shadows here when its shadow set is filled.
bool Pipeline::LightExtras(const void* passData, MaterialLightExtras* out) const
{
    const auto* light = static_cast<const ILight*>(passData);
    if (!light)
        return false;
    out->projected = light->GetLightCube();
    std::memcpy(out->projection, light->orientation.m, sizeof out->projection);
    const uint slot = light->pipelineSlot;
    out->shadowed = slot < MAX_LIGHTS && GetLight(slot) == light && IsShadowCaster(slot);
    return true;
}

// ---------------------------------------------------------------------------
// The view

bool Pipeline::DepthTextureDistance(uint* out) const
{
    *out = GetDescription().depthTextureDistance;
    return true;
}

uint Pipeline::ViewRenderType() const
{
    return uint(GetRenderType());
}

uint Pipeline::FrameCount() const
{
    return GetFrameCount();
}

bool Pipeline::CameraMatrix(Matrix43* out) const
{
    *out = GetCameraMatrix();
    return true;
}

bool Pipeline::TargetSize(float* width, float* height) const
{
    *width = GetTargetWidth();
    *height = GetTargetHeight();
    return true;
}

uint Pipeline::Reflections() const
{
    return GetDescription().reflections;
}

bool Pipeline::Sun(MaterialSun* out) const
{
    const AmbientLight& sun = GetAmbientLight();
    out->direction = sun.direction;
    out->diffuse = sun.diffuse;
    out->ambient = sun.ambient;
    out->intensity = sun.intensity;
    return true;
}

bool Pipeline::SunDirection(Vector3* out) const
{
    if (GetAmbientLightCount() < 2)
        return false;
    *out = GetAmbientLight().direction;
    return true;
}

// ---------------------------------------------------------------------------
// The view's world

double Pipeline::WorldTime() const
{
    return GetWorld() ? GetWorld()->GetTime() : 0.0;
}

double Pipeline::ElapsedTime() const
{
    return GetWorld() ? GetWorld()->GetElapsedTime() : 0.0;
}

bool Pipeline::FogParams(MaterialFogParams* out) const
{
    const BaseWorld* world = GetWorld();
    if (!world)
        return false;
    const AerialFog& fog = world->GetWorldFog();
    out->color = fog.GetColorParams();
    out->back = fog.GetBackColorParams();
    out->lerp = fog.GetLERPParams();
    out->mainDir = fog.GetMainDir();
    return true;
}

float Pipeline::HeightFogAt(float height) const
{
    return GetWorld() ? GetWorld()->GetWorldFog().GetHeightFog(height) : 0.0f;
}

bool Pipeline::Wind(float* power, Vector3* direction) const
{
    const BaseWorld* world = GetWorld();
    if (!world)
        return false;
    *power = world->GetWindPower();
    *direction = world->GetWindDir();
    return true;
}

bool Pipeline::WorldBox(AAB* out) const
{
    if (!GetWorld())
        return false;
    *out = GetWorld()->GetBoundBox();
    return true;
}

bool Pipeline::Sea(MaterialSea* out) const
{
    const BaseWorld* world = GetWorld();
    if (!world)
        return false;
    WaterSurfaceRenderer* surface = world->GetWaterSurfaceRenderer();
    out->hasWater = surface != nullptr;
    out->tickCount = surface ? surface->GetTickCount() : 0.0;
    WaterSurfaceRenderer* ocean = surface && surface->HasType(TYPEID_OCEANRENDERER) ? surface : nullptr;
    out->isOcean = ocean != nullptr;
    out->oceanMaterial = ocean ? ocean->GetMaterial() : nullptr;
    out->heightMap = ocean ? ocean->GetHeightMap() : nullptr;
    return true;
}

bool Pipeline::SkyLight(MaterialSkyLight* out) const
{
    const SkyRenderer* dome = SkyDomeOf(GetWorld());
    if (!dome)
        return false;
    out->intensity = dome->GetSkyLightIntensity();
    out->flash = dome->GetLightningLight().active != 0;
    out->flashFactor = dome->GetLightningLight().lightFactor;
    return true;
}

bool Pipeline::SkySpecularIntensity(float* out) const
{
    const SkyRenderer* dome = SkyDomeOf(GetWorld());
    if (!dome)
        return false;
    *out = dome->GetSpecularIntensity();
    return true;
}

uint Pipeline::TextureDetail() const
{
    return g_pResources ? g_pResources->GetTextureDetail() : 0;
}

bool Pipeline::SkyDomeColor(FColor* out) const
{
    const SkyRenderer* dome = SkyDomeOf(GetWorld());
    if (!dome)
        return false;
    const float k = dome->GetColorScale();
    const FColor& color = dome->GetColor();
    *out = FColor{color.r * k, color.g * k, color.b * k, color.a * k};
    return true;
}

// The sea reads the view's sun and targets, the world's clocks, box and
// camera, and the sky dome's colour and lightning. The terrain stand-in
// has no height texture, so no terrain is offered (OceanTerrain).
bool Pipeline::OceanWorld(MaterialOceanWorld* out) const
{
    if (GetAmbientLightCount() > 1) {
        const AmbientLight& sun = GetAmbientLight();
        out->sunDirection = sun.direction;
        out->sunDiffuse = sun.diffuse;
        out->sunSpecular = sun.specular;
        out->sunAmbient = sun.ambient;
    }
    out->targetWidth = static_cast<uint>(GetTargetWidth());
    out->targetHeight = static_cast<uint>(GetTargetHeight());
    out->reflections = GetDescription().reflections;
    out->reflectionTarget = ReflectionTarget();
    out->noise = PassTexture(MPT_SHADOWROT);
    const BaseWorld* world = GetWorld();
    if (!world)
        return true;
    out->updateTime = world->GetElapsedTime();
    if (const WaterSurfaceRenderer* water = world->GetWaterSurfaceRenderer()) {
        out->hasWaterSurface = true;
        out->waterTickCount = water->GetTickCount();
    }
    out->worldBox = world->GetBoundBox();
    const CameraParams& camera = world->GetCamera(world->GetCurrentCameraID());
    out->cameraNear = camera.m_fNearPlane;
    out->cameraFar = camera.m_fFarPlane;
    if (const SkyRenderer* sky = SkyDomeOf(world)) {
        out->hasSkyDome = true;
        out->skyColor = sky->GetColor();
        out->skyColorScale = sky->GetColorScale();
        out->skyLightIntensity = sky->GetSkyLightIntensity();
        out->lightning = sky->GetLightningLight().active != 0;
        out->lightningFactor = sky->GetLightningLight().lightFactor;
    }
    return true;
}

} // namespace qlr
