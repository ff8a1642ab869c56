// The world's lights: the world light, static and dynamic lights by handle,
// light-cube textures, destruction, the per-object light gathering and the
// save form of the light records.
#include <cmath>
#include <cstdint>

#include "core/qlr_logseam.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"

namespace qlr {

const float BaseWorld::MIN_DIRECT_LIGHT_ANGLE = -std::sin(0.2617994f);

namespace {

constexpr float kPi = 3.14159265358979f;

const FColor kNoColour = {0.0f, 0.0f, 0.0f, 0.0f};
const Vector3 kNoVector = Vector3(0.0f, 0.0f, 0.0f);

FColor Opaque(const FColor& c)
{
    return FColor{c.r, c.g, c.b, 1.0f};
}

void ReleaseTexture(Texture* texture)
{
    if (texture)
        texture->Release();
}

} // namespace

// ---------------------------------------------------------------------------
// Records

ILight::ILight()
{
    orientation = Matrix34(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
}

ILight::~ILight()
{
    ReleaseTexture(m_pLightCube);
}

void ILight::SetLightCube(Texture* texture)
{
    Texture* old = m_pLightCube;
    m_pLightCube = texture;
    if (old != texture)
        ReleaseTexture(old);
}

void ILight::Serialize(SerializeOutputAdapter& out) const
{
    out.WriteUInt32(static_cast<uint>(type));
    out.WriteUInt32(flags);
    out.WriteVector3(position);
    out.WriteFloat(range);
    out.WriteVector3(direction);
    out.WriteFloat(cone);
    out.WriteVector4(diffuse);
    out.WriteVector4(specular);
    out.WriteVector4(ambient);
    out.WriteString(CStr(m_pLightCube ? m_pLightCube->GetName() : nullptr));
}

void ILight::Serialize(SerializeInputAdapter& in)
{
    type = static_cast<LightType>(in.ReadUInt32());
    flags = in.ReadUInt32();
    in.ReadVector3(position);
    range = in.ReadFloat();
    in.ReadVector3(direction);
    cone = in.ReadFloat();
    in.ReadVector4(diffuse);
    in.ReadVector4(specular);
    in.ReadVector4(ambient);
    const char* name = in.ReadString();
    Texture* texture = nullptr;
    if (name && !in.HasReadError() && g_pResources)
        texture = Texture::From(g_pResources->CreateTextureFromFile(CStr(name), 0x4000405u, 0, 0));
    SetLightCube(texture);
    if (in.HasReadError())
        SetLightCube(nullptr);
}

void StaticLight::RemoveInteractions()
{
    while (LightInteraction* node = interactions)
        node->Destroy();
}

void WorldLight::Serialize(SerializeOutputAdapter& out) const
{
    ILight::Serialize(out);
    out.WriteFloat(hdrBrightness);
    out.WriteFloat(hdrMultiplier);
}

void WorldLight::Serialize(SerializeInputAdapter& in)
{
    ILight::Serialize(in);
    hdrBrightness = in.ReadFloat();
    hdrMultiplier = in.ReadFloat();
    if (in.HasReadError())
        SetLightCube(nullptr);
}

// ---------------------------------------------------------------------------
// The world light

void BaseWorld::SetWorldLight(const FColor& ambient, const FColor& diffuse, const FColor& specular,
                              const Vector3& direction, float hdrMultiplier, bool castShadow)
{
    if (!m_pWorldLight) {
        m_pWorldLight = new WorldLight();
        if (!m_pWorldLight)
            return;
    }
    WorldLight& light = *m_pWorldLight;
    light.type = LT_DIRECTIONAL;
    light.ambient = Opaque(ambient);
    light.diffuse = Opaque(diffuse);
    light.specular = Opaque(specular);
    light.hdrMultiplier = hdrMultiplier;
    Vector3 d = direction;
    if (d.z > MIN_DIRECT_LIGHT_ANGLE)
        d.z = MIN_DIRECT_LIGHT_ANGLE;
    else if (d.z < -1.0f)
        d.z = -1.0f;
    if (d.Length() > 0.0f)
        d.Normalize();
    light.direction = d;
    light.SetFlags(LFL_WORLDLIGHT);
    if (castShadow)
        light.SetFlags(LFL_CASTSHADOW);
    else
        light.ClearFlags(LFL_CASTSHADOW);
}

void BaseWorld::UpdateWorldLight(float brightness)
{
    if (m_pWorldLight && brightness >= 0.25f && brightness <= 4.0f)
        m_pWorldLight->hdrBrightness = brightness;
}

float BaseWorld::UpdateWorldLightHDR(uint camera)
{
    if (!m_pWorldLight)
        return 1.0f;
    if (ViewCamera::Aperture* aperture = GetCameraAperture(camera))
        m_pWorldLight->hdrBrightness = aperture->worldLightFactor;
    return m_pWorldLight->hdrBrightness;
}

// ---------------------------------------------------------------------------
// Creation

namespace {

// A static light of the given shape with both colours set; not yet linked.
StaticLight* NewStaticLight(LightType type, const Vector3& position, const Vector3& direction, uint flags,
                            float range, const FColor& colour)
{
    StaticLight* light = new StaticLight();
    if (!light)
        return nullptr;
    light->type = type;
    light->position = position;
    light->direction = direction;
    light->flags = flags;
    light->range = range;
    light->diffuse = light->specular = Opaque(colour);
    return light;
}

} // namespace

void* BaseWorld::KeepNewLight(StaticLight* light)
{
    if (!light)
        return nullptr;
    if (m_StaticLights.Insert(light) < 0) {
        delete light;
        return nullptr;
    }
    Link(light);
    return light;
}

void* BaseWorld::CreateLight(LightType type, const Vector3& position, const Vector3& direction, uint flags,
                             float range, const FColor& colour)
{
    return KeepNewLight(NewStaticLight(type, position, direction, flags, range, colour));
}

void* BaseWorld::CreatePointLight(const Vector3& position, uint flags, float range, const FColor& colour)
{
    return CreateLight(LT_POINT, position, Vector3(0.0f, 0.0f, -1.0f), flags, range, colour);
}

void* BaseWorld::CreateSpotLight(const Vector3& position, const Vector3& direction, float coneDegrees, uint flags,
                                 float range, const FColor& colour)
{
    // The cone is set before the light is linked, so the spatial structure
    // sees its final shape.
    StaticLight* light = NewStaticLight(LT_SPOT, position, direction, flags, range, colour);
    if (light)
        light->cone = std::cos(coneDegrees * kPi / 180.0f);
    return KeepNewLight(light);
}

void* BaseWorld::CreateDirectionalLight(const Vector3& direction, uint flags, const FColor& colour)
{
    return CreateLight(LT_DIRECTIONAL, Vector3(0.0f, 0.0f, 0.0f), direction, flags, 0.0f, colour);
}

StaticLight* BaseWorld::AddLight(StaticLight* light)
{
    if (!light || m_StaticLights.Find(light) >= 0 || m_StaticLights.Insert(light) < 0)
        return light;
    Link(light);
    return light;
}

void* BaseWorld::CreateDLight(LightType type, Entity* owner, uint flags, float range, const FColor& colour)
{
    if (m_iNumDLights >= NUM_DLIGHTS)
        return nullptr;
    for (uint slot = 0; slot < NUM_DLIGHTS; ++slot) {
        if (m_DLights[slot])
            continue;
        DynamicLight* light = new DynamicLight();
        if (!light)
            return nullptr;
        light->type = type;
        light->owner = owner;
        light->diffuse = light->specular = Opaque(colour);
        light->range = range;
        light->flags = flags | LFL_DYNAMIC;
        m_DLights[slot] = light;
        ++m_iNumDLights;
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot + 1));
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Handles

ILight* BaseWorld::Handle2Light(void* handle) const
{
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
    if (value >= 1 && value <= NUM_DLIGHTS)
        return m_DLights[value - 1];
    if (!handle)
        return nullptr;
    // Only an address the world holds is a light: a stale or foreign value
    // is never dereferenced.
    if (handle == static_cast<void*>(m_pWorldLight))
        return m_pWorldLight;
    for (StaticLight* light : m_StaticLights) {
        if (handle == static_cast<void*>(light))
            return light;
    }
    return nullptr;
}

void* BaseWorld::GetLightScriptHandle(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? light->serial.ToHandle() : nullptr;
}

void* BaseWorld::FindLightHandle(const void* scriptHandle) const
{
    if (!scriptHandle)
        return nullptr;
    const uint serial = HandleSerial::FromHandle(scriptHandle);
    for (uint slot = 0; slot < NUM_DLIGHTS; ++slot)
        if (m_DLights[slot] && m_DLights[slot]->serial.Get() == serial)
            return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot + 1));
    if (m_pWorldLight && m_pWorldLight->serial.Get() == serial)
        return m_pWorldLight;
    for (StaticLight* light : m_StaticLights)
        if (light->serial.Get() == serial)
            return light;
    return nullptr;
}

template <class F> void BaseWorld::Relink(void* handle, F&& change)
{
    ILight* light = Handle2Light(handle);
    if (!light)
        return;
    // The kind follows from the handle, not from the flags a caller may
    // change; the world light is never linked.
    StaticLight* linked = nullptr;
    if (!IsDLightHandle(handle) && light != m_pWorldLight)
        linked = static_cast<StaticLight*>(light);
    if (linked)
        Unlink(linked);
    change(*light);
    if (linked)
        Link(linked);
}

bool BaseWorld::GetLightParams(void* handle, LightParams& out) const
{
    const ILight* light = Handle2Light(handle);
    if (!light)
        return false;
    out = *light;
    return true;
}

void BaseWorld::FreeStaticLight(StaticLight* light)
{
    Unlink(light);
    light->RemoveInteractions();
    delete light; // gives back its light-cube texture
}

void BaseWorld::DestroyLight(void* handle)
{
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
    if (value >= 1 && value <= NUM_DLIGHTS) {
        DynamicLight*& slot = m_DLights[value - 1];
        if (slot) {
            delete slot;
            slot = nullptr;
            --m_iNumDLights;
        }
        return;
    }
    for (uint i = 0; i < m_StaticLights.Count(); ++i) {
        if (static_cast<void*>(m_StaticLights[i]) == handle) {
            StaticLight* light = m_StaticLights.RemoveAtSwap(i);
            FreeStaticLight(light);
            return;
        }
    }
}

void BaseWorld::DestroyDLights()
{
    for (DynamicLight*& slot : m_DLights) {
        delete slot;
        slot = nullptr;
    }
    m_iNumDLights = 0;
}

void BaseWorld::SetLightLUPTexture(void* handle, CStr name)
{
    ILight* light = Handle2Light(handle);
    if (!light)
        return;
    Texture* texture = nullptr;
    if (name.cstr() && name.cstr()[0] && g_pResources) {
        texture = Texture::From(g_pResources->CreateTextureFromFile(name, 0x405u, 0, 0));
        if (texture && texture->GetD3DTexture() && !texture->IsCube()) {
            LogSeamF(4, "Trying to set 2D texture '%s' as light-cube", texture->GetName());
            texture->Release();
            texture = nullptr;
        }
    }
    light->SetLightCube(texture);
}

uint BaseWorld::SetLightCameraMask(void* handle, uint mask)
{
    ILight* light = Handle2Light(handle);
    if (!light)
        return 0;
    const uint old = light->cameraMask;
    light->cameraMask = mask;
    return old;
}

uint BaseWorld::GetLightCameraMask(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? light->cameraMask : 0;
}

void BaseWorld::SetLightLightingLevel(void* handle, uint level)
{
    if (ILight* light = Handle2Light(handle))
        light->lightingLevel = static_cast<uchar>(level & 0xFF);
}

void BaseWorld::SetLightDiffuseColor(void* handle, const FColor& colour)
{
    if (ILight* light = Handle2Light(handle))
        light->diffuse = colour;
}

void BaseWorld::SetLightSpecularColor(void* handle, const FColor& colour)
{
    if (ILight* light = Handle2Light(handle))
        light->specular = colour;
}

void BaseWorld::SetLightAmbientColor(void* handle, const FColor& colour)
{
    if (ILight* light = Handle2Light(handle))
        light->ambient = colour;
}

const FColor& BaseWorld::GetLightDiffuseColor(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? light->diffuse : kNoColour;
}

const FColor& BaseWorld::GetLightSpecularColor(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? light->specular : kNoColour;
}

const FColor& BaseWorld::GetLightAmbientColor(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? light->ambient : kNoColour;
}

void BaseWorld::SetLightRange(void* handle, float range)
{
    Relink(handle, [&](ILight& l) { l.range = range; });
}

float BaseWorld::GetLightRange(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? light->range : 0.0f;
}

uint BaseWorld::SetLightFlags(void* handle, uint flags)
{
    ILight* light = Handle2Light(handle);
    return light ? light->SetFlags(flags) : 0;
}

uint BaseWorld::ClearLightFlags(void* handle, uint flags)
{
    ILight* light = Handle2Light(handle);
    return light ? light->ClearFlags(flags) : 0;
}

void BaseWorld::SetLightPosition(void* handle, const Vector3& position)
{
    Relink(handle, [&](ILight& l) { l.position = position; });
}

const Vector3& BaseWorld::GetLightPosition(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? light->position : kNoVector;
}

void BaseWorld::SetLightDirection(void* handle, const Vector3& direction)
{
    Relink(handle, [&](ILight& l) { l.direction = direction; });
}

const Vector3& BaseWorld::GetLightDirection(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? light->direction : kNoVector;
}

void BaseWorld::SetLightOrientation(void* handle, const Matrix43& m)
{
    if (IsDLightHandle(handle))
        return;
    Relink(handle, [&](ILight& l) {
        l.position = m[3];
        l.orientation = Matrix34(m);
        l.direction = m[0];
    });
}

void BaseWorld::SetLightCone(void* handle, float degrees)
{
    Relink(handle, [&](ILight& l) { l.cone = std::cos(degrees * kPi / 180.0f); });
}

float BaseWorld::GetLightCone(void* handle) const
{
    const ILight* light = Handle2Light(handle);
    return light ? std::acos(light->cone) * 180.0f / kPi : 0.0f;
}

// ---------------------------------------------------------------------------
// Per-object lights

void BaseWorld::SetupLights(Pipeline* pipeline, ModelContext* context, VObjectInstance* instance, Entity* entity,
                            SArray<const ILight*, MAX_OBJECT_LIGHTS>* lights)
{
    if (instance->IsFlagSet(VIF_INTERACTIONSDIRTY)) {
        instance->RemoveAllInteractions(true);
        FindLightInteractions(entity);
        instance->ClearFlags(VIF_INTERACTIONSDIRTY);
    }
    if (!lights) {
        context->MarkLightsSet();
        return;
    }
    for (LightInteraction* node = instance->GetInteractions(); node; node = node->nextInInstance) {
        StaticLight* light = StaticLight::From(node->light);
        if (IsLightVisible(light, pipeline->GetCamera()) && pipeline->InsertLight(light) != Pipeline::NO_SLOT) {
            lights->Add(light);
            if (lights->Count() >= MAX_OBJECT_LIGHTS) {
                context->MarkLightsSet();
                return;
            }
        }
    }
    uint mask = instance->GetDLights(m_iFrameCount);
    for (uint i = 0; mask && i < 32 && lights->Count() < MAX_OBJECT_LIGHTS; ++i, mask >>= 1) {
        if (!(mask & 1u) || i >= pipeline->GetNumDLights())
            continue;
        const ILight* light = pipeline->GetDLight(i);
        if (light && pipeline->InsertLight(light) != Pipeline::NO_SLOT)
            lights->Add(light);
    }
    context->MarkLightsSet();
}

} // namespace qlr
