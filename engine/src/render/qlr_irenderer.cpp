#include "render/qlr_irenderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "plat_gfx9_vendor.h"
#include "render/qlr_colortextures.h"
#include "render/qlr_rendquery.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendswapchain.h"
#include "render/qlr_texture.h"

namespace qlr {

using namespace plat::gfx9;

namespace {

// The render states whose device values BeginScene reads back into the
// cache: code outside the cache may have set them.
constexpr uint READBACK_STATES[] = {
    RS_FILLMODE,          RS_ALPHATESTENABLE,     RS_CULLMODE,          RS_ALPHAREF,
    RS_ALPHAFUNC,         RS_POINTSIZE_MIN,       RS_POINTSPRITEENABLE, RS_MULTISAMPLEANTIALIAS,
    RS_MULTISAMPLEMASK,   RS_POINTSIZE_MAX,       RS_COLORWRITEENABLE,  RS_COLORWRITEENABLE1,
    RS_COLORWRITEENABLE2, RS_COLORWRITEENABLE3,   RS_BLENDFACTOR,       RS_DEPTHBIAS,
    RS_SCISSORTESTENABLE, RS_SLOPESCALEDEPTHBIAS, RS_SRGBWRITEENABLE,   RS_CLIPPING,
};

long ReadVideoNumber(TiXmlElement* video, const char* name)
{
    CStr text = video ? video->Attribute(name, static_cast<const char*>(nullptr)) : CStr();
    return text.IsNull() ? 0 : std::atol(text.cstr());
}

} // namespace

IRenderer::IRenderer() = default;

IRenderer::~IRenderer()
{
    ThreadUnlock();
    ReleaseReferences();
    DisableStereo();
    FlushDelayedResources();
    ReleaseShaders();
    ReleaseColorTextures(this);
    for (RenderQuery*& query : m_PacingQueries)
        SafeReleaseDeviceResource(query);
    for (VertexDeclaration* declaration : m_VertexDeclarations)
        delete declaration;
    m_VertexDeclarations.Clear();
    ReleaseReferences();
    SetBrightness(50, 50);
    for (uint slot = 0; slot < RT_SLOTS; ++slot)
        while (m_RTDepth[slot])
            PopRenderTarget(slot);
    ReleaseAllResources();
    for (uint i = 0; i < m_iNumAdapters; ++i)
        delete m_Adapters[i];
    m_iNumAdapters = 0;
    if (m_pDevice) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
    SafeRelease(m_pD3D);
}

void IRenderer::ReleaseAllResources()
{
    // Each release of the head removes it once its count reaches 0; a named
    // texture that its manager still caches without references is flushed.
    for (;;) {
        m_ResourceLock.Enter();
        DeviceResource* head = m_pResourceList;
        m_ResourceLock.Leave();
        if (!head)
            break;
        if (head->RefCount() == 0 && head->HasType(TYPEID_TEXTURE))
            static_cast<Texture*>(head)->Flush();
        else
            head->Release();
    }
}

// ---- Window and device -------------------------------------------------------------------

bool IRenderer::Init(void* window)
{
    m_pWindow = window;
    if (m_pD3D)
        return true;
    m_pD3D = CreateSystem(SDK_VERSION);
    if (!m_pD3D) {
        LogSeamFatal("No DirectX9");
        return false;
    }
    if (BuildDeviceList() != 0) {
        SafeRelease(m_pD3D);
        LogSeamFatal("No DirectX9 & Shader model 3.0 capable devices");
        return false;
    }
    return true;
}

uint IRenderer::Create()
{
    if (m_pDevice)
        return RESULT_FAILED;
    RenderDeviceRecord* device = FindDevice(m_iAdapter, CURRENT_DEVICE);
    if (!m_pD3D || !device || device->currentSetting >= device->settings.Count())
        return RESULT_FAILED;
    RenderAdapterRecord* adapter = m_Adapters[m_iAdapter];
    const RenderModeInfo setting = device->settings[device->currentSetting];

    RenderSetup setup;
    setup.width = setting.width;
    setup.height = setting.height;
    if (device->windowed) {
        setup.windowed = true;
        setup.format = adapter->desktop.format;
        setup.backBufferCount = 1;
        setup.swapEffect = SWAPEFFECT_COPY;
    } else {
        setup.windowed = false;
        setup.format = setting.format;
        setup.backBufferCount = 2;
        setup.swapEffect = SWAPEFFECT_FLIP;
    }
    if (setup.format == FMT_X8R8G8B8)
        setup.format = FMT_A8R8G8B8;
    setup.depthStencilFormat = setting.depthStencilFormat;
    setup.presentFlags = PRESENTFLAG_DISCARD_DEPTHSTENCIL;
    setup.refreshRate = 0;
    EngineService* engine = GetEngineService();
    TiXmlElement* video = engine ? engine->GetSettingsElement(CStr("video")) : nullptr;
    setup.vsync = ReadVideoNumber(video, "vsync") == 1 ? 1 : 0;
    if (ReadVideoNumber(video, "noshadergen") == 1)
        m_bNoShaderGen = true;
    if (m_iNumFSAA && m_iFSAASelected < m_iNumFSAA) {
        setup.multiSampleType = m_FSAA[m_iFSAASelected].type;
        setup.multiSampleQuality = m_iFSAAQuality;
        setup.swapEffect = SWAPEFFECT_DISCARD;
    }
    m_Setup = setup;

    char adapterText[sizeof(adapter->identifier.description)];
    std::snprintf(adapterText, sizeof(adapterText), "%s", adapter->identifier.description);
    uint deviceType = DEVTYPE_HAL;
    if (m_iNumAdapters > 1 && std::strstr(m_Adapters[1]->identifier.description, "PerfHUD")) {
        deviceType = DEVTYPE_REF;
        SelectAdapter(1);
    }

    FindGPUInfo();
    PresentParameters params = MakePresentParameters();
    Result r = m_pD3D->CreateDevice(m_iAdapterOrdinal, deviceType, m_pWindow,
                                    setting.behaviour | CREATE_FPU_PRESERVE, &params, &m_pDevice);
    FindStereoInfo();
    if (r != OK) {
        // The system object stays: a later Create uses it again.
        m_pDevice = nullptr;
        return uint(r);
    }
    m_pDevice->GetDeviceCaps(&m_Caps);
    ReadDeviceState();
    if (video) {
        long gamma = std::atol(video->FindOrCreateAttribute("gamma", "50").cstr());
        long brightness = gamma / 2 + 50;
        SetBrightness(int(brightness < 0 ? 0 : (brightness > 100 ? 100 : brightness)), 50);
    }
    m_iFreeTextureMemory = m_pDevice->GetAvailableTextureMem();

    const char* processing = "";
    if (setting.behaviour & CREATE_HARDWARE_VERTEXPROCESSING)
        processing = " (hw vp)";
    else if (setting.behaviour & CREATE_MIXED_VERTEXPROCESSING)
        processing = " (mixed vp)";
    else if (setting.behaviour & CREATE_SOFTWARE_VERTEXPROCESSING)
        processing = " (sw vp)";
    // The adapter's text is cut to what the description holds.
    const int head = std::snprintf(m_szDescription, sizeof(m_szDescription), "HAL%s: ", processing);
    const size_t used = head > 0 ? size_t(head) : 0;
    const size_t length = strnlen(adapterText, sizeof(m_szDescription) - 1 - used);
    std::memcpy(m_szDescription + used, adapterText, length);
    m_szDescription[used + length] = '\0';

    ClearScreen();
    for (RenderQuery*& query : m_PacingQueries)
        query = CreateQuery(RENDERQUERY_EVENT);
    m_bCreated = true;
    return 0;
}

// ---- The frame -------------------------------------------------------------------------

uint IRenderer::BeginScene()
{
    if (IsLocked())
        return RESULT_FAILED;
    BeginUse();
    FlushDelayedResources();
    if (m_bInScene)
        return 0;
    if (!m_pDevice) {
        EndUse();
        return RESULT_FAILED;
    }
    Result level = m_pDevice->TestCooperativeLevel();
    if (level == ERR_DEVICELOST || level == ERR_DEVICENOTRESET) {
        Lock();
        uint result = Reset(nullptr);
        Unlock();
        if (result != 0) {
            // The caller skips EndScene after a failure: end the use here.
            EndUse();
            return result;
        }
    }
    m_bInScene = true;
    FindStereoInfo();
    Result begun = m_pDevice->BeginScene();

    if (Surface* target = GetRenderTargetSurface(0)) {
        m_iTargetWidth = target->GetWidth();
        m_iTargetHeight = target->GetHeight();
        target->Release();
    }
    InvalidateSamplerStates();
    if (begun == OK)
        for (uint state : READBACK_STATES)
            m_pDevice->GetRenderState(state, &m_RenderStates[state]);
    for (uint sampler = 0; sampler < PIXEL_SAMPLERS; ++sampler) {
        m_pDevice->SetSamplerState(sampler, SAMP_MIPMAPLODBIAS, 0); // 0.0f
        m_pDevice->SetSamplerState(sampler, SAMP_MAXMIPLEVEL, 0);
    }
    m_pVertexShader = nullptr;
    m_pPixelShader = nullptr;
    if (begun != OK) {
        // No scene is open: the caller skips EndScene.
        m_bInScene = false;
        EndUse();
    }
    return uint(begun);
}

void IRenderer::EndScene()
{
    if (m_bInScene) {
        m_pDevice->EndScene();
        ++m_iFrame;
        m_bInScene = false;
    }
    ReleaseReferences();
    EndUse();
}

void IRenderer::Present()
{
    if (IsLocked() || !m_bCreated || m_bPrimaryDisabled)
        return;
    if (m_iPresentSkip > 0) {
        --m_iPresentSkip;
        return;
    }
    if (!m_pDevice)
        return;
    // At most two frames in flight: with two event queries pending, the
    // older one is asked once with a flush (not waited for).
    const uint pending = (m_iQueryWrite + PACING_QUERIES - m_iQueryRead) % PACING_QUERIES;
    if (pending == 2) {
        uint data = 0;
        if (m_PacingQueries[m_iQueryRead])
            m_PacingQueries[m_iQueryRead]->GetData(&data, sizeof(data), RenderQuery::GETDATA_FLUSH);
        m_iQueryRead = (m_iQueryRead + 1) % PACING_QUERIES;
    }
    if (m_PacingQueries[m_iQueryWrite])
        m_PacingQueries[m_iQueryWrite]->Issue(RenderQuery::ISSUE_END);
    m_iQueryWrite = (m_iQueryWrite + 1) % PACING_QUERIES;
    m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

// ---- Vendor GPU support and stereo ---------------------------------------------------------

void IRenderer::FindGPUInfo()
{
    m_iGPUCount = 1;
    m_iGPUVendor = GPUVENDOR_OTHER;
    if (!m_iNumAdapters || m_iAdapter >= m_iNumAdapters || !m_Adapters[m_iAdapter])
        return;
    const uint vendorId = m_Adapters[m_iAdapter]->identifier.vendorId;
    if (vendorId == GPUVENDOR_AMD || vendorId == GPUVENDOR_NVIDIA || vendorId == GPUVENDOR_INTEL)
        m_iGPUVendor = vendorId;
    IVendorGpu* vendor = GetVendorGpu();
    if (vendorId == GPUVENDOR_AMD) {
        const uint count = vendor->GetMultiGpuCount();
        m_iGPUCount = count < 1 ? 1 : (count > 16 ? 16 : count);
        m_bNoAutoMipmaps = true;
    } else if (vendorId == GPUVENDOR_NVIDIA) {
        const int32_t status = vendor->Initialize();
        if (status != VENDOR_OK) {
            LogSeamF(4, "NVIDIA HW detected, but unable to work with nvapi.dll (error %d)", int(status));
            return;
        }
        VendorDriverVersion version;
        const int32_t error = vendor->GetDisplayDriverVersion(&version);
        if (error == VENDOR_OK) {
            uint32_t logical = 0;
            uint32_t physical = 0;
            if (vendor->EnumLogicalGpus(&logical) == VENDOR_OK && vendor->EnumPhysicalGpus(&physical) == VENDOR_OK &&
                physical > logical)
                m_iGPUCount = physical;
        }
        bool enabled = false;
        if (vendor->IsStereoEnabled(&enabled) == VENDOR_OK)
            m_bStereoAvailable = true;
        if (!m_bStereoAvailable)
            vendor->Unload();
        if (error != VENDOR_OK)
            LogSeamF(4, "NVIDIA HW detected, but unable to work with nvapi.dll (error %d)", int(error));
    }
}

void IRenderer::FindStereoInfo()
{
    // Stereo needs a vendor library that reports it available; without a
    // handle and without availability there is nothing to read.
    if (!m_StereoInfo.handle && !m_bStereoAvailable)
        return;
    IVendorGpu* vendor = GetVendorGpu();
    if (!m_StereoInfo.handle) {
        StereoHandle handle = nullptr;
        if (!m_pDevice || vendor->CreateStereoHandle(m_pDevice, &handle) != VENDOR_OK || !handle) {
            DisableStereo();
            return;
        }
        m_StereoInfo.handle = handle;
    }
    float value = 0.0f;
    if (vendor->GetEyeSeparation(m_StereoInfo.handle, &value) == VENDOR_OK && value != m_StereoInfo.eyeSeparation) {
        m_StereoInfo.eyeSeparation = value;
        m_StereoInfo.changed = true;
    }
    if (vendor->GetSeparation(m_StereoInfo.handle, &value) == VENDOR_OK && value != m_StereoInfo.separation) {
        m_StereoInfo.separation = value;
        m_StereoInfo.changed = true;
    }
    if (vendor->GetConvergence(m_StereoInfo.handle, &value) == VENDOR_OK && value != m_StereoInfo.convergence) {
        m_StereoInfo.convergence = value;
        m_StereoInfo.changed = true;
    }
    uint8_t active = 0;
    if (vendor->IsStereoActivated(m_StereoInfo.handle, &active) == VENDOR_OK)
        m_bStereoActive = active != 0;

    // A re-created parameter texture (a device reset) is written again.
    if (m_pStereoTarget && m_pStereoTarget->GetID() != m_StereoInfo.targetID) {
        m_StereoInfo.targetID = m_pStereoTarget->GetID();
        m_StereoInfo.changed = true;
    } else if (!m_StereoInfo.changed) {
        return;
    }
    if (!m_bStereoActive)
        return;
    m_StereoInfo.changed = false;
    if (!m_pStereoTarget) {
        m_pStereoTarget = CreateRenderTarget(2, 1, FMT_A32B32G32R32F, 0, 0, 0, 0, 0, CStr("StereoToMono"));
        if (!m_pStereoTarget)
            return;
    }
    Surface* system = nullptr;
    plat::gfx9::LockedRect locked;
    if (!m_pDevice ||
        m_pDevice->CreateOffscreenPlainSurface(4, 2, FMT_A32B32G32R32F, POOL_SYSTEMMEM, &system, nullptr) != OK ||
        system->LockRect(&locked, nullptr, 0) != OK) {
        LogSeamText(4, "NVIDIA stereo: Cannot create stereo vision parameter texture ");
    } else {
        const float s = m_StereoInfo.separation * 0.01f * m_StereoInfo.eyeSeparation * 0.5f;
        const float c = m_StereoInfo.convergence;
        const float depth = m_fStereoDepthRange > 1.0f ? m_fStereoDepthRange : 1.0f;
        const float texels[2][4] = {{s, c, 1.0f, c * s / depth}, {-s, c, -1.0f, c * s / depth}};
        auto* bits = static_cast<uchar*>(locked.bits);
        std::memcpy(bits, texels[0], sizeof(texels[0]));
        std::memcpy(bits + uint(locked.pitch) / 2, texels[1], sizeof(texels[1]));
        const uint32_t signature[5] = {0x4433564E, 4, 1, 128, 0}; // "NV3D", width, height, bits, flags
        std::memcpy(bits + uint(locked.pitch), signature, sizeof(signature));
        system->UnlockRect();
        const Rect rect = {0, 0, 2, 1};
        const Point origin = {0, 0};
        Surface* target = m_pStereoTarget->GetSurface();
        if (!target || m_pDevice->UpdateSurface(system, &rect, target, &origin) != OK)
            LogSeamText(4, "NVIDIA stereo: Cannot update stereo vision parameter texture ");
    }
    SafeRelease(system);
}

void IRenderer::DisableStereo()
{
    if (m_bStereoAvailable) {
        IVendorGpu* vendor = GetVendorGpu();
        if (m_StereoInfo.handle)
            vendor->DestroyStereoHandle(m_StereoInfo.handle);
        vendor->Unload();
    }
    m_StereoInfo.handle = nullptr;
    m_bStereoActive = false;
    m_bStereoAvailable = false;
    SafeReleaseDeviceResource(m_pStereoTarget);
}

void IRenderer::CaptureStereoImage()
{
    if (m_bStereoActive && GetVendorGpu()->CaptureStereoImage(m_StereoInfo.handle) != VENDOR_OK)
        LogSeamText(4, "Cannot capture stereo image");
}

// ---- Creation of resources -------------------------------------------------------------

VertexBuffer* IRenderer::CreateVertexBuffer(uint usage, uint vertexCount, uint stride, CStr)
{
    if (!stride)
        return nullptr;
    auto* buffer = new VertexBuffer(this, usage, vertexCount, stride);
    if (buffer)
        AddResource(buffer);
    return buffer;
}

IndexBuffer* IRenderer::CreateIndexBuffer(uint format, uint usage, uint indexCount, CStr)
{
    auto* buffer = new IndexBuffer(this, format, usage, indexCount);
    if (buffer)
        AddResource(buffer);
    return buffer;
}

RenderQuery* IRenderer::CreateQuery(uint type)
{
    auto* query = new RenderQuery(this, type);
    if (!query)
        return nullptr;
    query->Allocate();
    AddResource(query);
    return query;
}

SwapChain* IRenderer::CreateSwapChain(void* window, uint width, uint height)
{
    if (!window || !width || !height)
        return nullptr;
    auto* chain = new SwapChain(this, window, width, height);
    if (!chain)
        return nullptr;
    AddResource(chain);
    chain->Allocate();
    return chain;
}

RenderTarget* IRenderer::CreateRenderTarget(uint width, uint height, uint format, uint depthFormat, uint fsaaType,
                                            uint usage, uint, uint flags, CStr)
{
    auto* target = new RenderTarget(this, width, height, format, depthFormat, fsaaType, usage, flags);
    if (!target)
        return nullptr;
    if (target->Allocate() != 0) {
        target->Free();
        delete target;
        return nullptr;
    }
    AddResource(target);
    return target;
}

uint IRenderer::CreateVertexDeclaration(const VertexDeclaration& declaration)
{
    for (uint i = 0; i < m_VertexDeclarations.Count(); ++i)
        if (m_VertexDeclarations[i]->IsEqual(declaration))
            return i + 1;
    if (!m_pDevice)
        return 0;
    plat::gfx9::VertexElement elements[VertexDeclaration::MAX_ELEMENTS + 1];
    uint n = 0;
    for (; n < VertexDeclaration::MAX_ELEMENTS; ++n) {
        const VertexDeclaration::VertexElement& e = declaration.GetElement(n);
        if (e.stream == VertexDeclaration::END_STREAM)
            break;
        const uint usage = VertexDeclaration::GetDeviceUsage(e.usage);
        // Types and usages outside the tables have no device equivalent.
        if (e.type > DECLTYPE_FLOAT16_4 || usage == 0xFFFFFFFFu)
            return 0;
        elements[n] = {e.stream, e.offset, e.type, 0, uint8_t(usage), e.usageIndex};
    }
    elements[n] = DECL_END();
    plat::gfx9::VertexDeclaration* device = nullptr;
    if (m_pDevice->CreateVertexDeclaration(elements, &device) != OK || !device)
        return 0;
    auto* copy = new VertexDeclaration(declaration);
    if (!copy) {
        device->Release();
        return 0;
    }
    copy->SetD3DDeclaration(device);
    if (m_VertexDeclarations.Insert(copy) < 0) {
        delete copy;
        return 0;
    }
    return m_VertexDeclarations.Count();
}

RendererService* CreateRenderer()
{
    return new IRenderer();
}

} // namespace qlr
