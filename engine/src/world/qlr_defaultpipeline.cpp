// The default pipeline: settings and resources, the frame on the job
// threads, and the walk that draws one set through the material classes.
#include "world/qlr_defaultpipeline.h"

#include <cstdlib>
#include <cstring>

#include "core/qlr_services.h"
#include "core/qlr_threadmanager.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_vertexdeclaration.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"

namespace qlr {

namespace {

// Reads an integer attribute, creating it with its default text when
// missing; text that is not a number reads as 0.
int ReadSetting(TiXmlElement* element, const char* name, const char* defaultText)
{
    const char* text = element->Attribute(name, static_cast<const char*>(nullptr)).cstr();
    if (!text) {
        element->SetAttribute(name, defaultText);
        text = defaultText;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (value > 0x7FFFFFFFL)
        return 0x7FFFFFFF;
    if (value < -0x7FFFFFFFL)
        return -0x7FFFFFFF;
    return static_cast<int>(value);
}

TiXmlElement* FindOrCreateChild(TiXmlElement* parent, const char* name)
{
    if (TiXmlElement* child = parent->FirstChildElement(name))
        return child;
    auto* child = new TiXmlElement(name);
    parent->LinkEndChild(child);
    return child;
}

class SortJob : public CThreadJob {
public:
    explicit SortJob(PipelineSet* set) : m_pSet(set) {}
    int Run() override
    {
        SortSetEntries(m_pSet->entries.GetData(), m_pSet->entries.Count());
        return 0;
    }

private:
    PipelineSet* m_pSet;
};

} // namespace

class RenderAllJob : public CThreadJob {
public:
    explicit RenderAllJob(DefaultPipeline* pipeline) : m_pPipeline(pipeline) {}
    int Run() override
    {
        m_pPipeline->RenderAll();
        return 0;
    }

private:
    DefaultPipeline* m_pPipeline;
};

DefaultPipeline::DefaultPipeline(Renderer* renderer, const PipelineDescription& description)
    : Pipeline(renderer, description)
{
    IRenderer* device = Device();
    if (device) {
        const Define cube("CUBE", nullptr);
        const Define xdepth("XDEPTH", nullptr);
        const Define outTex("OUT_TEX", "1");
        if (MaterialSystem* materials = GetMaterialSystem()) {
            const char* const passThru[] = {"PASSTHRU", nullptr};
            m_pCopyColor = materials->GetSuperShader(CStr("ps_copycolor"), PROFILE_PS_2_0, passThru, nullptr);
            if (m_pCopyColor)
                m_pCopyColor->PreloadAll();
        }
        m_pCopyCube = device->GetPShader(CStr("ps_copycolor"), PROFILE_PS_2_0, &cube, 1);
        m_pWidgetVS = device->GetVShader(CStr("vs_widget"), PROFILE_VS_2_0, &xdepth, 1);
        m_pScreenSpaceVS = device->GetVShader(CStr("vs_screenspace"), PROFILE_VS_2_0, &outTex, 1);
        m_pColorPS = device->GetPShader(CStr("ps_color"), PROFILE_PS_2_0, nullptr, 0);

        if (g_pResources) {
            m_pRotMatrixTexture =
                Texture::From(g_pResources->LoadAnyTexture(CStr("shaders/textures/rotmatrix.dds"), 0x2008, 0, 0));
            m_pShadowRotTexture =
                Texture::From(g_pResources->LoadAnyTexture(CStr("shaders/textures/noise32x32.dds"), 0x2008, 0, 0));
        }

        // Random rotations for the omni shadow filter from the engine's
        // shared random sequence.
        m_pOmniShadowRotTexture = device->CreateTextureWithFormat(CStr(), 32, 32, plat::gfx9::FMT_A8R8G8B8, 0x2008, 0);
        if (m_pOmniShadowRotTexture) {
            uint x = 1;
            auto next = [&x]() {
                x = x * 214013u + 2531011u;
                return static_cast<float>((x >> 16) & 0x7FFF);
            };
            auto toByte = [](float c) {
                float v = c * 127.5f + 127.5f;
                v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
                return static_cast<uint>(v);
            };
            for (uint y = 0; y < 32; ++y)
                for (uint xx = 0; xx < 32; ++xx) {
                    const float a = next() / 32767.0f * 6.2831853f;
                    const float b = next() / 32767.0f * 6.2831853f;
                    const uint argb = toByte(std::cos(b)) << 24 | toByte(std::cos(a) * std::cos(b)) << 16 |
                                      toByte(std::sin(a) * std::cos(b)) << 8 | toByte(std::sin(b));
                    m_pOmniShadowRotTexture->FillColor(argb, xx, y, 1, 1);
                }
        }

        VertexDeclaration quad;
        quad.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_POSITION, 0);
        quad.Append(0, DECLTYPE_FLOAT2, DECLUSAGE_TEXCOORD, 0);
        quad.End();
        m_iQuadDeclaration = device->CreateVertexDeclaration(quad);
        VertexDeclaration indexed;
        indexed.Append(0, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
        indexed.Append(0, DECLTYPE_FLOAT1, DECLUSAGE_BLENDINDICES, 0);
        indexed.End();
        m_iIndexedDeclaration = device->CreateVertexDeclaration(indexed);

        for (uint i = 0; i < 5; ++i)
            m_OverdrawStates[i] = device->CreateDepthStencilState(DepthStencilStateDef(
                false, false, CMPFUNC_ALWAYS, true, false, STENCILOP_KEEP,
                STENCILOP_KEEP, STENCILOP_KEEP, CMPFUNC_NOTEQUAL, 0xFF, 1u << i));
    }
    for (uint l = 0; l < MAX_LIGHTS; ++l) {
        GetShadowSet(l).entries.SetCapacity(32);
        GetLightSet(0, l).entries.SetCapacity(32);
    }
}

DefaultPipeline::~DefaultPipeline()
{
    MaterialSystem* materials = GetMaterialSystem();
    if (materials) {
        if (m_pDepthTexture)
            materials->ReleaseRenderTarget(m_iDepthHandle);
        if (m_pReflectionTexture)
            materials->ReleaseRenderTarget(m_iReflectionHandle);
    }
    if (m_pShadowMap)
        m_pShadowMap->Release();
    if (m_pOmniShadowMap)
        m_pOmniShadowMap->Release();
    for (Texture* t : {m_pShadowRotTexture, m_pOmniShadowRotTexture, m_pRotMatrixTexture})
        if (t)
            t->Release();
    if (m_pCopyColor)
        m_pCopyColor->Release();
    for (RenderShader* s : {static_cast<RenderShader*>(m_pCopyCube), static_cast<RenderShader*>(m_pWidgetVS),
                            static_cast<RenderShader*>(m_pScreenSpaceVS), static_cast<RenderShader*>(m_pColorPS)})
        if (s)
            s->Release();
}

IRenderer* DefaultPipeline::Device() const
{
    return m_pRenderer && m_pRenderer->GetDXDevice() ? static_cast<IRenderer*>(m_pRenderer) : nullptr;
}

// ---------------------------------------------------------------------------
// Settings

bool DefaultPipeline::OnChangeSettings(SettingsElement* element)
{
    TiXmlElement* settings = TiXmlElement::From(element);
    if (!settings)
        return true;
    TiXmlElement* video = FindOrCreateChild(settings, "video");
    TiXmlElement* render = FindOrCreateChild(settings, "render");
    static const uint sizes[4] = {0, 1024, 2048, 4096};
    int shadow = ReadSetting(video, "shadow", "0");
    if (shadow < 0 || shadow > 3)
        shadow = 3;
    const uint size = sizes[shadow];
    IRenderer* device = Device();
    if (device && (size != m_Description.shadowMapSize || !m_pShadowMap || !m_bSettingsRead)) {
        if (m_pShadowMap)
            m_pShadowMap->Release();
        if (m_pOmniShadowMap)
            m_pOmniShadowMap->Release();
        m_pShadowMap = nullptr;
        m_pOmniShadowMap = nullptr;
        const uint mapSize = size ? size : 64;
        m_pShadowMap = device->CreateRenderTarget(mapSize, mapSize, plat::gfx9::FMT_G16R16F, plat::gfx9::FMT_D24X8, 0,
                                                  RTUSAGE_RENDERTARGET, 0, 0, CStr("ShadowMap"));
        if (!m_pShadowMap)
            m_pShadowMap = device->CreateRenderTarget(512, 512, plat::gfx9::FMT_G16R16F, plat::gfx9::FMT_D16, 0,
                                                      RTUSAGE_RENDERTARGET, 0, 0, CStr("ShadowMap"));
        int omni = ReadSetting(video, "omnishadow", "0");
        uint omniSize = omni == 0 ? size / 2 : (omni == 1 ? 1024 : (omni == 2 ? 2048 : 4096));
        while (omniSize > 128 && !m_pOmniShadowMap) {
            m_pOmniShadowMap = device->CreateRenderTarget(omniSize, omniSize, plat::gfx9::FMT_R32F,
                                                          plat::gfx9::FMT_D24X8, 0, RTUSAGE_RENDERTARGET, 0,
                                                          RTFLAG_CUBE, CStr("OmniShadowMap"));
            omniSize /= 2;
        }
        MaterialSystem* materials = GetMaterialSystem();
        m_pOmniShadowTexture = m_pOmniShadowMap ? static_cast<Texture*>(m_pOmniShadowMap)
                                                : (materials ? materials->GetTexture(MV_WHITE_CUBE_TEXTURE) : nullptr);
        m_iCleanFaces = 0;
    }
    m_Description.shadowMapSize = size;
    m_bSettingsRead = true;
    int level = ReadSetting(video, "llevel", "2");
    m_Description.lightLevel = static_cast<uint>(level < 0 ? 0 : (level > 2 ? 2 : level));
    int reflections = ReadSetting(render, "reflections", "0");
    m_Description.reflections = static_cast<uint>(reflections < 0 ? 0 : (reflections > 3 ? 3 : reflections));
    return true;
}

RenderTarget* DefaultPipeline::InitReflectionTexture()
{
    MaterialSystem* materials = GetMaterialSystem();
    if (m_Description.reflections == 0 || !materials || !Device()) {
        if (m_pReflectionTexture && materials)
            materials->ReleaseRenderTarget(m_iReflectionHandle);
        m_pReflectionTexture = nullptr;
        return nullptr;
    }
    const uint shift = 3 - m_Description.reflections;
    const uint width = m_pRenderer->GetTargetWidth() >> shift;
    const uint height = m_pRenderer->GetTargetHeight() >> shift;
    if (m_pReflectionTexture && m_pReflectionTexture->GetWidth() == width && m_pReflectionTexture->GetHeight() == height)
        return m_pReflectionTexture;
    if (m_pReflectionTexture)
        materials->ReleaseRenderTarget(m_iReflectionHandle);
    m_pReflectionTexture = materials->GetRenderTarget(width, height, plat::gfx9::FMT_A8R8G8B8, plat::gfx9::FMT_D24S8,
                                                      0, RTUSAGE_RENDERTARGET, 0, &m_iReflectionHandle, 0);
    return m_pReflectionTexture;
}

Texture* DefaultPipeline::ComputeShadowRotTexture()
{
    return m_pShadowRotTexture;
}

// ---------------------------------------------------------------------------
// The frame

void DefaultPipeline::BeginFrame(BaseWorld* world, RenderType type, uint camera, const ViewFrustum& frustum)
{
    Pipeline::BeginFrame(world, type, camera, frustum);
    m_fFrameValue = 0.0f;
    if (type == RENDER_NORMAL || type == RENDER_CAMERA_TARGET)
        RenderTerrainShadow();
}

void DefaultPipeline::CountShadowReceivers()
{
    // Reset every frame: a count left from an earlier frame would publish
    // shadow matrices over a map this frame does not draw.
    m_iShadowReceivers = 0;
    if (GetShadowSet(0).entries.Count() == 0 || GetNumLights() == 0 || !(GetLight(0)->flags & LFL_WORLDLIGHT))
        return;
    MaterialSystem* materials = GetMaterialSystem();
    const float D = materials ? materials->GetScalar(MV_SHADOW_MAX_DISTANCE) : 6200.0f;
    const Vector3 sweep = GetLight(0)->direction * D;
    const AAB& casters = GetCasterBounds(0);
    for (uint i = 0; i < m_iObjects; ++i) {
        ModelContext* object = &m_pObjects[i];
        VObjectInstance* instance = object->GetInstance();
        if (!instance || !instance->IsShadowReceiver())
            continue;
        bool receives = static_cast<int>(D) > object->GetShadowDistance();
        if (!receives && object->GetEntity()) {
            // The box swept along the sun meets the casters' box.
            const AAB box = object->GetEntity()->ComputeBoundBox();
            AAB swept = box;
            for (int k = 0; k < 3; ++k) {
                swept.min[k] = std::fmin(box.min[k], box.min[k] + sweep[k]);
                swept.max[k] = std::fmax(box.max[k], box.max[k] + sweep[k]);
            }
            receives = swept.Intersects(casters);
        }
        if (receives) {
            object->SetFlags(MCF_SHADOWRECEIVER);
            ++m_iShadowReceivers;
        }
    }
}

void DefaultPipeline::SubmitSort(CThreadManager* jobs, PipelineSet& set)
{
    if (set.entries.Count() <= 1)
        return;
    if (jobs)
        set.job = jobs->Submit(new SortJob(&set));
    else
        SortSetEntries(set.entries.GetData(), set.entries.Count());
}

void DefaultPipeline::WaitForSort(PipelineSet& set)
{
    if (set.job != 0xFFFFFFFFu && m_pSortJobs)
        m_pSortJobs->WaitFor(set.job);
    set.job = 0xFFFFFFFFu;
}

void DefaultPipeline::Render()
{
    MaterialSystem* materials = GetMaterialSystem();
    IRenderer* device = Device();
    if (materials && m_pDepthTexture)
        materials->ReleaseRenderTarget(m_iDepthHandle);
    m_pDepthTexture = nullptr;
    if (materials && device) {
        const uint format = device->GetBestDepthTextureFormat();
        if (format)
            m_pDepthTexture = materials->GetRenderTarget(device->GetTargetWidth(), device->GetTargetHeight(), format,
                                                         0, device->GetSetup().multiSampleType, RTUSAGE_RENDERTARGET,
                                                         0, &m_iDepthHandle, 0);
    }
    CountShadowReceivers();

    for (uint i = 0; i < NUM_SETS; ++i)
        m_Sets[i].job = 0xFFFFFFFFu;
    EngineService* engine = GetEngineService();
    m_pSortJobs = engine ? engine->GetThreadManager(0) : nullptr;
    CThreadManager* drawJobs = engine ? engine->GetThreadManager(1) : nullptr;
    for (uint g = 0; g < MAX_SORT_NUM; ++g)
        SubmitSort(m_pSortJobs, GetAmbientDepthSet(g));
    bool shadowSorted = false;
    for (uint g = 0; g < MAX_SORT_NUM; ++g) {
        if (!(m_iUsedGroups & (1u << g)))
            continue;
        SubmitSort(m_pSortJobs, GetAmbientSet(g));
        for (uint l = 0; l < GetNumLights(); ++l) {
            PipelineSet& shadow = GetShadowSet(l);
            if (!shadowSorted && shadow.entries.Count() > 1) {
                SubmitSort(m_pSortJobs, shadow);
                shadowSorted = true;
            }
            SubmitSort(m_pSortJobs, GetLightSet(g, l));
        }
        for (uint m = 0; m < m_ActiveEnvMaps.Count(); ++m)
            SubmitSort(m_pSortJobs, GetEnvironmentSet(g, m));
        SubmitSort(m_pSortJobs, GetEnvironmentSetNoMap(g));
    }

    uint ticket = CThreadManager::NO_TICKET;
    if (drawJobs)
        ticket = drawJobs->Submit(new RenderAllJob(this));
    else
        RenderAll();
    if (m_pWorld && m_pWorld->GetWorldEventHandler())
        m_pWorld->GetWorldEventHandler()->HandleEvent(WorldOnRenderEvent(m_pWorld, m_iCamera, m_RenderType, this));
    if (drawJobs)
        drawJobs->WaitFor(ticket);
    // Sets whose job never ran to the end are not drawn from again this
    // frame; forget their handles.
    if (m_pSortJobs)
        m_pSortJobs->WaitForIdle();
}

void DefaultPipeline::RenderAll()
{
    IRenderer* device = Device();
    if (device)
        device->ThreadLock();
    const bool sunLight = GetNumLights() != 0 && (GetLight(0)->flags & LFL_WORLDLIGHT);
    if (m_RenderType != RENDER_ENVMAP) {
        if (sunLight)
            RenderShadowPass(0);
        RenderDepthPass();
    }
    for (uint g = 0; g < MAX_SORT_NUM; ++g) {
        AlwaysBeforeRenderGroup(g);
        if ((m_iUsedGroups & (1u << g)) && BeforeRenderGroup(g)) {
            if (device) {
                device->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 0xF);
                if (m_RenderType == RENDER_WIREFRAME) {
                    device->SetRenderState(plat::gfx9::RS_FILLMODE, 2u);
                    device->SetBlendState(0, false);
                    device->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 0);
                    device->SetRenderState(plat::gfx9::RS_CULLMODE, 1u);
                } else {
                    device->SetRenderState(plat::gfx9::RS_FILLMODE, 3u);
                }
            }
            DrawSet(PASS_AMBIENTDEPTH, GetAmbientDepthSet(g), nullptr);
            DrawSet(PASS_AMBIENT, GetAmbientSet(g), nullptr);
            if (m_RenderType != RENDER_WIREFRAME) {
                for (uint l = 0; l < GetNumLights(); ++l)
                    RenderOneLightPass(g, l);
                if (m_RenderType != RENDER_ENVMAP) {
                    for (uint m = 0; m < m_ActiveEnvMaps.Count(); ++m)
                        DrawSet(PASS_ENVIRONMENT, GetEnvironmentSet(g, m), m_ActiveEnvMaps[m]->texture);
                    DrawSet(PASS_ENVIRONMENT, GetEnvironmentSetNoMap(g), nullptr);
                }
            }
            AfterRenderGroup(g);
        }
        AlwaysAfterRenderGroup(g);
    }
    if (device) {
        if (device->GetBoundTexture(6))
            device->SetTextureInternal(6, nullptr);
        device->ThreadUnlock();
    }
}

void DefaultPipeline::AlwaysBeforeRenderGroup(uint group)
{
    if (group != SORT_OVERLAY)
        return;
    if (m_RenderType != RENDER_REFLECTION && m_RenderType != RENDER_ENVMAP && m_pWorld &&
        m_pWorld->GetShapeCollection())
        m_pWorld->GetShapeCollection()->RenderShapes(m_ViewFrustum);
    if (m_iCameraMask & 1u)
        if (MaterialSystem* materials = GetMaterialSystem())
            materials->GetViewTexture();
}

bool DefaultPipeline::BeforeRenderGroup(uint group)
{
    if (MaterialSystem* materials = GetMaterialSystem())
        materials->SetDepthBias(group == SORT_DECAL ? -1.0f : 0.0f);
    if (group == SORT_OVERALL)
        if (IRenderer* device = Device())
            device->ClearRenderTarget(CLEAR_DEPTH | CLEAR_STENCIL, nullptr, 0, 1.0f, 0);
    return true;
}

void DefaultPipeline::AlwaysAfterRenderGroup(uint group)
{
    if (group == 1 && m_pWorld)
        m_pWorld->RenderOcclusionQueries(this, m_iCamera);
    if (group == SORT_OVERLAY)
        m_iCameraMask &= ~1u;
}

Texture* DefaultPipeline::PassTexture(MaterialPassTexture which) const
{
    switch (which) {
    case MPT_SHADOWMAP:
        return GetShadowMapRT();
    case MPT_SHADOWROT:
        return GetShadowRotTexture();
    case MPT_OMNISHADOWMAP:
        return GetOmniShadowMapRT();
    case MPT_OMNISHADOWROT:
        return GetOmniShadowRotTexture();
    case MPT_ROTMATRIX:
        return GetRotMatrixTexture();
    }
    return nullptr;
}

Texture* DefaultPipeline::DepthTexture() const
{
    return GetDepthTexture();
}

Texture* DefaultPipeline::ReflectionTarget() const
{
    return GetReflectionTexture();
}

// ---------------------------------------------------------------------------
// The set walk

void DefaultPipeline::DrawSet(PassType pass, PipelineSet& set, void* parameter)
{
    const uint count = set.entries.Count();
    if (count == 0)
        return;
    if (count > 1)
        WaitForSort(set);
    MaterialSystem* materials = GetMaterialSystem();
    if (materials)
        materials->BeginSet();

    ModelContext* lastObject = nullptr;
    Material* lastMaterial = nullptr;
    MaterialClass* current = nullptr;
    MaterialClass* modelClass = nullptr;
    int lastKey = -1;
    bool haveKey = false;

    MeshItem* batchMesh = nullptr;
    Material* batchMaterial = nullptr;
    DrawnObject* batch[MAX_BATCH];
    uint batchFlags = 0; // of the batch's last object
    uint batchCount = 0;
    uint batchLimit = 0;

    auto flush = [&]() {
        MaterialClass* cls = batchMaterial->GetMaterialClass();
        if (cls != current) {
            if (current)
                current->OnUnset(this, pass);
            cls->OnSet(this, pass);
        }
        cls->BeginInstanced(this, pass, batch[0], batchMaterial, batchMesh, parameter);
        cls->RenderInstances(this, pass, batchMesh, batch, batchCount);
        current = cls;
        lastObject = nullptr;
        lastMaterial = nullptr;
        haveKey = false;
        lastKey = -1;
        batchCount = 0;
    };

    const bool captures = pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH;
    for (uint i = 0; i < count; ++i) {
        const SetEntry& entry = set.entries[i];
        MeshItem* mesh = entry.mesh;
        Material* material = mesh->material;
        MaterialClass* cls = material->GetMaterialClass();
        ModelContext* object = entry.object;
        if (captures && material->IsFlagSet(MF_RENDERVIEWBEFORE | MF_NEEDRENDERVIEW) && materials)
            materials->GetViewTexture();
        if (pass == PASS_AMBIENTDEPTH && !material->IsPassEnabled(PASS_AMBIENTDEPTH))
            continue;
        if (material->IsFlagSet(MF_INSTANCED)) {
            if (batchCount != 0) {
                const uint flags = object ? object->GetFlags() : 0;
                if (mesh != batchMesh || flags != batchFlags || batchCount >= batchLimit)
                    flush();
            }
            if (batchCount == 0) {
                batchMesh = mesh;
                batchMaterial = material;
                batchLimit = mesh->instanceLimit < MAX_BATCH ? mesh->instanceLimit : MAX_BATCH;
                if (batchLimit == 0)
                    batchLimit = 1;
            }
            batch[batchCount++] = object;
            batchFlags = object ? object->GetFlags() : 0;
            continue;
        }
        if (batchCount != 0)
            flush();
        if (cls != current) {
            if (current)
                current->OnUnset(this, pass);
            cls->OnSet(this, pass);
            current = cls;
        }
        if (object != lastObject || cls != modelClass)
            cls->SetModel(this, pass, object);
        modelClass = cls;
        if (material != lastMaterial || object != lastObject || !haveKey || mesh->sortKey != lastKey) {
            cls->BeginPass(this, pass, material, parameter);
            lastMaterial = material;
            lastObject = object;
            lastKey = mesh->sortKey;
            haveKey = true;
        }
        cls->RenderPass(this, pass, material, mesh, nullptr);
    }
    if (batchCount != 0)
        flush();
    if (current)
        current->OnUnset(this, pass);
}

} // namespace qlr
