#include "render/qlr_renderer.h"

#include <cmath>
#include <cstring>

#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"
#include "plat_time.h"
#include "plat_window.h"

namespace qlr {

using namespace plat::gfx9;

Renderer* g_pRender = nullptr;

float Renderer::m_VSConstants[Renderer::STAGING_ROWS][4];
float Renderer::m_PSConstants[Renderer::STAGING_ROWS][4];
uint Renderer::m_iStartVSConstants = 0xFFFFFFFFu;
uint Renderer::m_iStartPSConstants = 0xFFFFFFFFu;
uint Renderer::m_iNumVSConstants = 0;
uint Renderer::m_iNumPSConstants = 0;

namespace {

void SleepMilliseconds(uint milliseconds)
{
    plat::Sleep(milliseconds);
}

void PumpWindow(void* window)
{
    if (window)
        static_cast<plat::Window*>(window)->PumpMessages();
}

void ActivateWindow(void* window)
{
    if (!window)
        return;
    auto* w = static_cast<plat::Window*>(window);
    w->SetForeground();
    w->SetFocus();
}

uint TickCount()
{
    uint64 frequency = plat::QueryPerformanceFrequency();
    return frequency ? uint(plat::QueryPerformanceCounter() * 1000 / frequency) : 0;
}

// The fixed depth-stencil states, as their two words.
constexpr uint FIXED_DEPTHSTENCIL[NUM_FIXED_DEPTHSTENCIL][2] = {
    {0x11111120, 0x00FFFF11}, {0x11111122, 0x00FFFF11}, {0x11111111, 0x00FFFF11}, {0x11111113, 0x00FFFF11},
    {0x11111104, 0x00FFFF11}, {0x11511151, 0x00FFFF11}, {0x11511153, 0x00FFFF11}, {0x71818149, 0x00FFFF81},
    {0x11111109, 0x00FFFF11}, {0x11844151, 0x00FFFF11}, {0x11844153, 0x00FFFF11}, {0x1111110D, 0x00FFFF11},
    {0x1111110B, 0x00FFFF11},
};

} // namespace

RenderWaitHooks DefaultRenderWaitHooks()
{
    return {SleepMilliseconds, PumpWindow, ActivateWindow, TickCount};
}

Renderer::Renderer() : m_WaitHooks(DefaultRenderWaitHooks())
{
    for (StreamSource& s : m_Streams)
        s.frequency = 1;
    const SamplerAddressState addresses[NUM_FIXED_SAMPLERADDRESS] = {
        SamplerAddressState(TADDRESS_CLAMP, TADDRESS_CLAMP),
        SamplerAddressState::UVW(TADDRESS_CLAMP, TADDRESS_CLAMP, TADDRESS_CLAMP),
        SamplerAddressState(TADDRESS_WRAP, TADDRESS_WRAP),
        SamplerAddressState::UVW(TADDRESS_WRAP, TADDRESS_WRAP, TADDRESS_WRAP),
        SamplerAddressState(TADDRESS_BORDER, TADDRESS_BORDER, 0xFFFFFFFFu),
        SamplerAddressState(TADDRESS_BORDER, TADDRESS_BORDER, 0x00000000u),
        SamplerAddressState::UVW(TADDRESS_WRAP, TADDRESS_WRAP, TADDRESS_CLAMP),
    };
    for (const SamplerAddressState& a : addresses)
        CreateSamplerAddressState(a);
    for (const auto& words : FIXED_DEPTHSTENCIL)
        CreateDepthStencilState(DepthStencilStateDef::FromWords(words[0], words[1]));
}

uint Renderer::LoadCursorImage(Texture* texture, const RRect& rect, int hotX, int hotY)
{
    if (!texture || rect.right <= rect.left || rect.bottom <= rect.top)
        return 0;
    m_Cursors.Insert(CursorImage{rect, hotX, hotY});
    return m_Cursors.Count();
}

uint Renderer::SetCursor(uint cursor)
{
    if (cursor < 1 || cursor > m_Cursors.Count())
        return 0;
    const uint before = m_iCursor;
    m_iCursor = cursor;
    return before;
}

void Renderer::SetCursorPos(int x, int y)
{
    m_iCursorX = x;
    m_iCursorY = y;
}

void Renderer::ResetCursor()
{
    m_Cursors.Clear();
    m_iCursor = 0;
}

bool Renderer::ShowCursor(int show, int)
{
    const bool before = m_bCursorShown;
    m_bCursorShown = show != 0;
    return before;
}

Renderer::~Renderer()
{
    if (g_pRender == this)
        g_pRender = nullptr;
}

void Renderer::SetCurrent()
{
    g_pRender = this;
}

void Renderer::FindGPUInfo()
{
    m_iGPUCount = 1;
    m_iGPUVendor = GPUVENDOR_OTHER;
}

void Renderer::ResetStats()
{
    m_Stats = {};
}

// ---- State tables ----------------------------------------------------------------------

uint Renderer::CreateDepthStencilState(const DepthStencilStateDef& def)
{
    for (uint i = 0; i < m_iNumDepthStencil; ++i)
        if (m_DepthStencilTable[i] == def)
            return i;
    if (m_iNumDepthStencil == MAX_STATE_TABLE_ENTRIES) {
        LogSeamF(4, "Renderer: no room for depth-stencil state %08x %08x (%u states)", def.m_iWord, def.m_iMasks,
                 MAX_STATE_TABLE_ENTRIES);
        return INVALID_STATE_ID;
    }
    m_DepthStencilTable[m_iNumDepthStencil] = def;
    return m_iNumDepthStencil++;
}

uint Renderer::CreateSamplerAddressState(const SamplerAddressState& state)
{
    for (uint i = 0; i < m_iNumSamplerAddress; ++i)
        if (m_SamplerAddressTable[i] == state)
            return i;
    if (m_iNumSamplerAddress == MAX_STATE_TABLE_ENTRIES) {
        LogSeamF(4, "Renderer: no room for sampler address state %08x %08x (%u states)", state.m_iWord,
                 state.m_iBorder, MAX_STATE_TABLE_ENTRIES);
        return INVALID_STATE_ID;
    }
    m_SamplerAddressTable[m_iNumSamplerAddress] = state;
    return m_iNumSamplerAddress++;
}

// ---- Cached setters ----------------------------------------------------------------------

void Renderer::SetClipPlane(uint index, const float* plane)
{
    if (index >= 32)
        return;
    uint mask = m_RenderStates[RS_CLIPPLANEENABLE];
    if (plane) {
        m_pDevice->SetClipPlane(index, plane);
        mask |= 1u << index;
    } else {
        mask &= ~(1u << index);
    }
    SetRenderState(RS_CLIPPLANEENABLE, mask);
}

void Renderer::_SetBlendState(uint slot, BlendState state)
{
    if (slot >= RT_SLOTS)
        return;
    m_BlendStates[slot] = state;
    // The "off" word turns blending off, as SetBlendState(slot, false) does.
    if (state.m_iValue == BlendState::OFF) {
        m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
        return;
    }
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 1);
    m_pDevice->SetRenderState(RS_SRCBLEND, state.GetSource());
    m_pDevice->SetRenderState(RS_BLENDOP, state.GetOp());
    m_pDevice->SetRenderState(RS_DESTBLEND, state.GetDest());
}

void Renderer::SetBlendState(uint slot, bool)
{
    if (slot >= RT_SLOTS || m_BlendStates[slot].m_iValue == BlendState::OFF)
        return;
    m_BlendStates[slot] = BlendState(BlendState::OFF);
    m_pDevice->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

void Renderer::_SetDepthStencilState(uint id, uint stencilRef)
{
    if (id >= m_iNumDepthStencil)
        return;
    m_iDepthStencilState = id;
    const DepthStencilStateDef& d = m_DepthStencilTable[id];
    m_pDevice->SetRenderState(RS_ZENABLE, d.DepthTest());
    m_pDevice->SetRenderState(RS_ZWRITEENABLE, d.DepthWrite());
    m_pDevice->SetRenderState(RS_ZFUNC, d.DepthFunc());
    m_pDevice->SetRenderState(RS_STENCILENABLE, d.Stencil());
    // Stencil off: the stencil states, and the cached reference, stay.
    if (!d.Stencil())
        return;
    m_pDevice->SetRenderState(RS_STENCILFAIL, d.StencilFail());
    m_pDevice->SetRenderState(RS_STENCILZFAIL, d.StencilDepthFail());
    m_pDevice->SetRenderState(RS_STENCILPASS, d.StencilPass());
    m_pDevice->SetRenderState(RS_STENCILFUNC, d.StencilFunc());
    if (d.TwoSided()) {
        m_pDevice->SetRenderState(RS_CCW_STENCILFAIL, d.StencilFail());
        m_pDevice->SetRenderState(RS_CCW_STENCILZFAIL, d.StencilDepthFail());
        m_pDevice->SetRenderState(RS_CCW_STENCILPASS, d.StencilPass());
        m_pDevice->SetRenderState(RS_CCW_STENCILFUNC, d.StencilFunc());
    }
    m_pDevice->SetRenderState(RS_STENCILMASK, d.ReadMask());
    m_pDevice->SetRenderState(RS_STENCILWRITEMASK, d.WriteMask());
    if (stencilRef != m_iStencilRef) {
        m_iStencilRef = stencilRef;
        m_pDevice->SetRenderState(RS_STENCILREF, stencilRef);
    }
}

void Renderer::SendSamplerFilter(uint slot, uint sampler, uint id)
{
    m_SamplerFilter[slot] = id;
    SamplerFilterState s;
    s.m_iValue = id;
    m_pDevice->SetSamplerState(sampler, SAMP_MINFILTER, s.GetMinFilter());
    m_pDevice->SetSamplerState(sampler, SAMP_MAGFILTER, s.GetMagFilter());
    m_pDevice->SetSamplerState(sampler, SAMP_MIPFILTER, s.GetMipFilter());
    m_pDevice->SetSamplerState(sampler, SAMP_MAXANISOTROPY, s.GetMaxAnisotropy());
}

void Renderer::SendSamplerAddress(uint slot, uint sampler, uint id)
{
    if (id >= m_iNumSamplerAddress)
        return;
    m_SamplerAddress[slot] = id;
    const SamplerAddressState& a = m_SamplerAddressTable[id];
    m_pDevice->SetSamplerState(sampler, SAMP_ADDRESSU, a.GetU());
    m_pDevice->SetSamplerState(sampler, SAMP_ADDRESSV, a.GetV());
    if (a.HasW())
        m_pDevice->SetSamplerState(sampler, SAMP_ADDRESSW, a.GetW());
    if (a.HasBorder())
        m_pDevice->SetSamplerState(sampler, SAMP_BORDERCOLOR, a.m_iBorder);
}

void Renderer::InvalidateSamplerStates()
{
    for (uint i = 0; i < SAMPLER_SLOTS; ++i) {
        m_SamplerFilter[i] = INVALID_ID;
        m_SamplerAddress[i] = INVALID_ID;
    }
}

void Renderer::ReadDeviceState()
{
    if (!m_pDevice)
        return;
    for (uint state = 0; state < RENDERSTATE_COUNT; ++state) {
        m_RenderStates[state] = 0;
        if (IsValidRenderState(state))
            m_pDevice->GetRenderState(state, &m_RenderStates[state]);
    }
    const uint* rs = m_RenderStates;
    // The device has one blend state; every slot of the cache starts from it.
    const BlendState blend = rs[RS_ALPHABLENDENABLE]
                                 ? BlendState(rs[RS_SRCBLEND], rs[RS_BLENDOP], rs[RS_DESTBLEND])
                                 : BlendState(BlendState::OFF);
    for (BlendState& slot : m_BlendStates)
        slot = blend;
    // The first table entry whose sent fields are those of the device; none
    // (an id outside the table) makes the next set send everything.
    m_iStencilRef = rs[RS_STENCILREF];
    m_iDepthStencilState = INVALID_ID;
    for (uint id = 0; id < m_iNumDepthStencil; ++id) {
        const DepthStencilStateDef& d = m_DepthStencilTable[id];
        bool same = d.DepthTest() == (rs[RS_ZENABLE] != 0) && d.DepthWrite() == (rs[RS_ZWRITEENABLE] != 0) &&
                    d.DepthFunc() == rs[RS_ZFUNC] && d.Stencil() == (rs[RS_STENCILENABLE] != 0);
        if (same && d.Stencil())
            same = d.StencilFail() == rs[RS_STENCILFAIL] && d.StencilDepthFail() == rs[RS_STENCILZFAIL] &&
                   d.StencilPass() == rs[RS_STENCILPASS] && d.StencilFunc() == rs[RS_STENCILFUNC] &&
                   d.ReadMask() == (rs[RS_STENCILMASK] & 0xFF) && d.WriteMask() == (rs[RS_STENCILWRITEMASK] & 0xFF) &&
                   (!d.TwoSided() ||
                    (d.StencilFail() == rs[RS_CCW_STENCILFAIL] && d.StencilDepthFail() == rs[RS_CCW_STENCILZFAIL] &&
                     d.StencilPass() == rs[RS_CCW_STENCILPASS] && d.StencilFunc() == rs[RS_CCW_STENCILFUNC]));
        if (same) {
            m_iDepthStencilState = id;
            break;
        }
    }
    InvalidateSamplerStates();
}

void Renderer::SetVertexDeclaration(uint handle)
{
    if (handle == 0) {
        m_pDevice->SetVertexDeclaration(nullptr);
        return;
    }
    if (handle - 1 < m_VertexDeclarations.Count())
        m_pDevice->SetVertexDeclaration(m_VertexDeclarations[handle - 1]->GetD3DDeclaration());
}

void Renderer::SetViewport(const RenderViewport& viewport)
{
    m_Viewport = viewport;
    float maxZ = viewport.maxZ < 0.0f ? 0.0f : (viewport.maxZ > 1.0f ? 1.0f : viewport.maxZ);
    float minZ = viewport.minZ < 0.0f ? 0.0f : (viewport.minZ > maxZ ? maxZ : viewport.minZ);
    m_Viewport.minZ = minZ;
    m_Viewport.maxZ = maxZ;
    const Viewport v = {viewport.x, viewport.y, viewport.width, viewport.height, minZ, maxZ};
    m_pDevice->SetViewport(&v);
}

void Renderer::EndVertexShaderConstant()
{
    const uint start = m_iStartVSConstants;
    if (start < STAGING_ROWS && m_iNumVSConstants) {
        const uint rows = m_iNumVSConstants < STAGING_ROWS - start ? m_iNumVSConstants : STAGING_ROWS - start;
        m_pDevice->SetVertexShaderConstantF(start, m_VSConstants[start], rows);
    }
    m_iStartVSConstants = 0xFFFFFFFFu;
}

void Renderer::EndPixelShaderConstant()
{
    const uint start = m_iStartPSConstants;
    if (start < STAGING_ROWS && m_iNumPSConstants) {
        const uint rows = m_iNumPSConstants < STAGING_ROWS - start ? m_iNumPSConstants : STAGING_ROWS - start;
        m_pDevice->SetPixelShaderConstantF(start, m_PSConstants[start], rows);
    }
    m_iStartPSConstants = 0xFFFFFFFFu;
}

void Renderer::ReleaseReferences()
{
    Device* d = m_pDevice;
    if (m_pIndices) {
        if (d)
            d->SetIndices(nullptr);
        m_pIndices = nullptr;
    }
    if (m_pPixelShader) {
        if (d)
            d->SetPixelShader(nullptr);
        m_pPixelShader = nullptr;
    }
    if (m_pVertexShader) {
        if (d)
            d->SetVertexShader(nullptr);
        m_pVertexShader = nullptr;
    }
    for (uint i = 0; i < MAX_STREAMS; ++i) {
        if (m_Streams[i].buffer) {
            if (d)
                d->SetStreamSource(i, nullptr, 0, 0);
            m_Streams[i].buffer = nullptr;
        }
    }
    for (uint i = 0; i < SAMPLER_SLOTS; ++i) {
        if (m_Textures[i]) {
            if (d)
                d->SetTexture(i < PIXEL_SAMPLERS ? i : VERTEXTEXTURESAMPLER0 + i - PIXEL_SAMPLERS, nullptr);
            m_Textures[i] = nullptr;
        }
    }
}

// ---- Set-up, reset and the screen ----------------------------------------------------------

PresentParameters Renderer::MakePresentParameters() const
{
    PresentParameters p;
    p.backBufferWidth = m_Setup.width;
    p.backBufferHeight = m_Setup.height;
    p.backBufferFormat = m_Setup.format;
    p.backBufferCount = m_Setup.backBufferCount;
    p.multiSampleType = m_Setup.multiSampleType;
    p.multiSampleQuality = m_Setup.multiSampleQuality;
    p.swapEffect = m_Setup.swapEffect;
    p.deviceWindow = m_pWindow;
    p.windowed = m_Setup.windowed;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = m_Setup.depthStencilFormat;
    p.flags = m_Setup.presentFlags;
    p.fullScreenRefreshRate = m_Setup.refreshRate;
    p.presentationInterval = m_Setup.vsync == 1 ? PRESENT_INTERVAL_ONE : PRESENT_INTERVAL_IMMEDIATE;
    return p;
}

uint Renderer::Reset(const RenderSetup* setup)
{
    if (!m_pDevice)
        return RESULT_FAILED;
    const bool reopen = m_bInScene;
    if (reopen)
        EndScene();
    LogSeamF(0, "Device is before reset. Time %d", int(Timer::GetTime(1000)));
    ReleaseReferences();
    BeforeReset();
    if (setup)
        m_Setup = *setup;
    const PresentParameters params = MakePresentParameters();

    // A lost device is polled until it can be reset (the application may be
    // minimised meanwhile); any other state gets a bounded number of tries,
    // and the next scene start tries again.
    bool resetTried = false;
    uint waits = 0;
    Result last = OK;
    for (;;) {
        Result answer = m_pDevice->TestCooperativeLevel();
        if (resetTried && answer == OK)
            break;
        if (answer == ERR_DEVICELOST) {
            m_WaitHooks.sleep(100);
            m_WaitHooks.pumpMessages(m_pWindow);
            continue;
        }
        last = answer;
        LogSeamF(0, "Device is not ready. HRES = %x, time %d", uint(answer), int(m_WaitHooks.tickCount()));
        if (!resetTried || answer == ERR_DEVICENOTRESET) {
            ReleaseReferences();
            m_WaitHooks.activateWindow(m_pWindow);
            PresentParameters p = params;
            Result r = m_pDevice->Reset(&p);
            resetTried = true;
            if (r == OK) {
                m_pDevice->GetDeviceCaps(&m_Caps);
                break;
            }
            last = r;
            LogSeamF(0, "Device reset returned HR=%x", uint(r));
            if (r == ERR_DRIVERINTERNALERROR || r == E_OUTOFMEMORY || r == ERR_OUTOFVIDEOMEMORY)
                return uint(r);
        }
        if (++waits >= MAX_RESET_WAITS)
            return uint(last);
        m_WaitHooks.sleep(2000);
    }
    // A reset puts every device state back to its default.
    ReadDeviceState();
    ++m_iResetCount;
    AfterReset();
    ClearScreen();
    LogSeamF(0, "Device is after reset. Time %d", int(Timer::GetTime(1000)));
    if (reopen)
        BeginScene();
    return 0;
}

void Renderer::ClearScreen()
{
    if (m_bPrimaryDisabled || !m_pDevice)
        return;
    Surface* back = nullptr;
    if (m_pDevice->GetBackBuffer(0, 0, BACKBUFFER_TYPE_MONO, &back) == OK) {
        SetViewport({0, 0, back->GetWidth(), back->GetHeight(), 0.0f, 1.0f});
        back->Release();
    }
    if (m_bInScene)
        m_pDevice->EndScene();
    for (uint i = 0; i <= m_Setup.backBufferCount; ++i) {
        if (m_pDevice->BeginScene() == OK) {
            m_pDevice->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 1.0f, 0);
            m_pDevice->EndScene();
        }
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
    if (m_bInScene)
        m_pDevice->BeginScene();
}

void Renderer::ClearRenderTarget(uint flags, const RRect* rect, uint color, float depth, uint stencil)
{
    if (!m_pDevice)
        return;
    uint device = 0;
    if (flags == 0)
        flags = CLEAR_DEPTH | CLEAR_STENCIL;
    if (flags & CLEAR_DEPTH)
        device |= plat::gfx9::CLEAR_ZBUFFER;
    if (flags & CLEAR_STENCIL)
        device |= plat::gfx9::CLEAR_STENCIL;
    if (flags & CLEAR_COLOR)
        device |= plat::gfx9::CLEAR_TARGET;
    if (rect) {
        const Rect r = {int32_t(rect->left), int32_t(rect->top), int32_t(rect->right), int32_t(rect->bottom)};
        m_pDevice->Clear(1, &r, device, color, depth, stencil);
    } else {
        m_pDevice->Clear(0, nullptr, device, color, depth, stencil);
    }
}

Surface* Renderer::GetRenderTargetSurface(uint index)
{
    Surface* surface = nullptr;
    if (!m_pDevice || m_pDevice->GetRenderTarget(index, &surface) != OK)
        return nullptr;
    return surface;
}

uint Renderer::GetAvailableMemory()
{
    return m_pDevice ? m_pDevice->GetAvailableTextureMem() : 0;
}

uint Renderer::GetAllocatedMemory()
{
    return m_iFreeTextureMemory - GetAvailableMemory();
}

void Renderer::SetBrightness(int brightness, int)
{
    const float b = float(brightness < 0 ? 0 : (brightness > 100 ? 100 : brightness));
    const double exponent = b >= 50.0f ? 1.0 - (b - 50.0) / 75.0 : std::fabs(b - 50.0) / 25.0 + 1.0;
    if (!m_pDevice)
        return;
    GammaRamp ramp;
    for (uint i = 0; i < 256; ++i) {
        double v = std::pow(i * (1.0 / 255.0), exponent) * 65535.0;
        long rounded = std::lround(v);
        rounded = rounded < 0 ? 0 : (rounded > 65535 ? 65535 : rounded);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(rounded);
    }
    const uint calibrate = (m_Caps.caps2 & CAPS2_CANCALIBRATEGAMMA) ? SGR_CALIBRATE : SGR_NO_CALIBRATION;
    m_pDevice->SetGammaRamp(0, calibrate, &ramp);
}

void Renderer::MakeScreenshot(Surface* surface, COutputStream& out)
{
    if (!surface && (!m_pDevice || m_pDevice->GetBackBuffer(0, 0, BACKBUFFER_TYPE_MONO, &surface) != OK))
        return;
    SurfaceDesc desc;
    if (!m_pDevice || surface->GetDesc(&desc) != OK) {
        surface->Release();
        return;
    }
    // 32-bit BGRA is written as it is, A2R10G10B10 converted; other formats
    // are refused.
    if (desc.format != FMT_A8R8G8B8 && desc.format != FMT_X8R8G8B8 && desc.format != FMT_A2R10G10B10) {
        LogSeamF(4, "Screenshot: format %s can't be written", FormatName(desc.format));
        surface->Release();
        return;
    }
    // A multisampled surface is resolved into a plain render target first.
    if (desc.multiSampleType != MULTISAMPLE_NONE) {
        Surface* resolved = nullptr;
        Result r = m_pDevice->CreateRenderTarget(desc.width, desc.height, desc.format, MULTISAMPLE_NONE, 0, false,
                                                 &resolved, nullptr);
        if (r == OK)
            r = m_pDevice->StretchRect(surface, nullptr, resolved, nullptr, 0);
        surface->Release();
        if (r != OK) {
            SafeRelease(resolved);
            LogSeamF(4, "Screenshot: can't resolve the multisampled surface (%08x)", uint(r));
            return;
        }
        surface = resolved;
    }
    Surface* copy = nullptr;
    Result r = m_pDevice->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, POOL_SYSTEMMEM, &copy,
                                                      nullptr);
    if (r == OK)
        r = m_pDevice->GetRenderTargetData(surface, copy);
    surface->Release();
    LockedRect locked;
    if (r == OK)
        r = copy->LockRect(&locked, nullptr, LOCK_READONLY);
    if (r != OK) {
        SafeRelease(copy);
        LogSeamF(4, "Screenshot: can't read the surface back (%08x)", uint(r));
        return;
    }
    uchar header[18] = {};
    header[2] = 2; // uncompressed true colour
    header[12] = uchar(desc.width);
    header[13] = uchar(desc.width >> 8);
    header[14] = uchar(desc.height);
    header[15] = uchar(desc.height >> 8);
    header[16] = 32;
    header[17] = 0x20; // top-left origin
    bool ok = out.Write(header, sizeof(header)) == int(sizeof(header));
    // Row by row: the pitch may be longer than a row.
    uchar* row = desc.format == FMT_A2R10G10B10 ? static_cast<uchar*>(MemoryManager::Alloc(desc.width * 4)) : nullptr;
    for (uint y = 0; ok && y < desc.height; ++y) {
        const uchar* line = static_cast<const uchar*>(locked.bits) + size_t(y) * uint(locked.pitch);
        if (desc.format == FMT_A2R10G10B10) {
            if (!row) {
                ok = false;
                break;
            }
            for (uint x = 0; x < desc.width; ++x) {
                uint32_t v;
                std::memcpy(&v, line + size_t(x) * 4, 4);
                row[x * 4 + 0] = uchar((v & 0x3FF) >> 2);
                row[x * 4 + 1] = uchar(((v >> 10) & 0x3FF) >> 2);
                row[x * 4 + 2] = uchar(((v >> 20) & 0x3FF) >> 2);
                row[x * 4 + 3] = uchar((v >> 30) * 85);
            }
            line = row;
        }
        ok = out.Write(line, int(desc.width * 4)) == int(desc.width * 4);
    }
    if (row)
        MemoryManager::Free(row);
    if (!ok)
        LogSeamText(4, "Screenshot: writing failed");
    copy->UnlockRect();
    copy->Release();
}

// ---- Format checks -----------------------------------------------------------------------

uint Renderer::CheckDeviceFormat(uint usage, uint resourceType, uint format)
{
    if (!m_pD3D)
        return RESULT_FAILED;
    const uint adapterFormat = m_Setup.format == FMT_A8R8G8B8 ? uint(FMT_X8R8G8B8) : m_Setup.format;
    switch (resourceType) {
    case 3:
        resourceType = RTYPE_VERTEXBUFFER;
        break;
    case 4:
        resourceType = RTYPE_INDEXBUFFER;
        break;
    case 5:
        resourceType = RTYPE_TEXTURE;
        break;
    case 6:
        resourceType = RTYPE_TEXTURE;
        usage |= USAGE_RENDERTARGET;
        break;
    default:
        break;
    }
    switch (m_pD3D->CheckDeviceFormat(m_iAdapterOrdinal, DEVTYPE_HAL, adapterFormat, usage, resourceType, format)) {
    case OK:
        return 0;
    case ERR_NOTAVAILABLE:
        return 4;
    case ERR_INVALIDCALL:
        return 1;
    default:
        return RESULT_FAILED;
    }
}

uint Renderer::GetBestDepthTextureFormat()
{
    if (!m_pD3D)
        return 0;
    const uint adapterFormat = m_Setup.format == FMT_A8R8G8B8 ? uint(FMT_X8R8G8B8) : m_Setup.format;
    for (uint format : {uint(FMT_R32F), uint(FMT_R16F), uint(FMT_G16R16F)})
        if (m_pD3D->CheckDeviceFormat(m_iAdapterOrdinal, DEVTYPE_HAL, adapterFormat, USAGE_RENDERTARGET,
                                      RTYPE_TEXTURE, format) == OK)
            return format;
    return 0;
}

bool Renderer::FindDepthStencilFormat(uint adapter, uint deviceType, uint adapterFormat, uint* out)
{
    if (!m_pD3D ||
        m_pD3D->CheckDeviceFormat(adapter, deviceType, adapterFormat, USAGE_DEPTHSTENCIL, RTYPE_SURFACE,
                                  FMT_D24S8) != OK ||
        m_pD3D->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, adapterFormat, FMT_D24S8) != OK)
        return false;
    if (out)
        *out = FMT_D24S8;
    return true;
}

} // namespace qlr
