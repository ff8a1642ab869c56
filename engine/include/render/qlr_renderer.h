// The renderer module as the engine and the game see it: the owner of the
// graphics device (plat::gfx9), its set-up, the frame, device loss and
// reset, and the cache of device state through which materials, pipelines,
// widgets and effects set render, blend, depth-stencil and sampler state.
// The cached setters remember what was last sent and skip a value already
// in force; they are small and compiled into their callers. The one
// implementation is IRenderer (render/qlr_irenderer.h).
#pragma once
#include <atomic>

#include "common/qlr_containers.h"
#include "core/qlr_services.h"
#include "math/qlr_vector.h"
#include "plat_gfx9_device.h"
#include "render/qlr_rendadapters.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_vertexdeclaration.h"

namespace qlr {

class COutputStream;
class PixelShader;
class RenderShader;
class RenderTarget;
class Texture;
class VertexShader;
struct Define;
enum ProfileType : uint;
class RenderQuery;
class SwapChain;

// The back buffer and its presentation, as Reset applies them.
struct RenderSetup {
    uint width = 0;
    uint height = 0;
    uint backBufferCount = 0;
    uint format = 0; // device format numbering
    uint depthStencilFormat = 0;
    uint multiSampleType = 0;
    uint multiSampleQuality = 0;
    uint swapEffect = 0; // 1 discard, 2 flip, 3 copy
    uint refreshRate = 0;
    uint vsync = 0; // 1: wait for the vertical retrace
    uint presentFlags = 0;
    bool windowed = false;
};

struct RenderViewport {
    uint x, y, width, height;
    float minZ, maxZ;
};

// Right and bottom are exclusive.
struct RRect {
    uint left, top, right, bottom;
};

// Counters for the engine's statistics; the renderer counts nothing itself.
struct RenderStats {
    uint counters[14];
};

struct StereoInfo {
    bool changed = false;
    uint targetID = 0;
    void* handle = nullptr;
    float eyeSeparation = 0.0f;
    float separation = 0.0f;
    float convergence = 0.0f;
};

// The waits of a device reset. Tests replace them so that a reset runs at
// once.
struct RenderWaitHooks {
    void (*sleep)(uint milliseconds);
    // Dispatches every pending message of the window.
    void (*pumpMessages)(void* window);
    // Makes the window active and gives it the focus.
    void (*activateWindow)(void* window);
    // Milliseconds of the system clock (wraps).
    uint (*tickCount)();
};
// Sleeping, the window's message queue and the performance counter.
QLR_API RenderWaitHooks DefaultRenderWaitHooks();

// Engine clear flags (not the device's).
enum : uint {
    CLEAR_DEPTH = 1,
    CLEAR_STENCIL = 2,
    CLEAR_COLOR = 4,
};

// Render-target stack flags.
enum : uint {
    RT_KEEP_COLOR = 1,
    RT_KEEP_DEPTH = 2,
    RT_KEEP_VIEWPORT = 4,
};

enum GPUVendor : uint {
    GPUVENDOR_OTHER = 0,
    GPUVENDOR_AMD = 0x1002,
    GPUVENDOR_NVIDIA = 0x10DE,
    GPUVENDOR_INTEL = 0x8086,
};

class QLR_API Renderer : public RendererService {
    QLR_TYPE_INFO(Renderer, RendererService, MODULE_RENDERER)
public:
    // The device's samplers: the pixel samplers first, then the vertex
    // samplers (device numbers from VERTEXTEXTURESAMPLER0), in the state
    // cache's slots.
    static constexpr uint PIXEL_SAMPLERS = plat::gfx9::PIXEL_SAMPLERS;
    static constexpr uint VERTEX_SAMPLERS = plat::gfx9::VERTEX_SAMPLERS;
    static constexpr uint SAMPLER_SLOTS = plat::gfx9::SAMPLER_SLOTS;
    static constexpr uint MAX_STREAMS = 16;
    static constexpr uint RT_SLOTS = 4;
    static constexpr uint RT_LEVELS = 8;
    static constexpr uint INVALID_ID = 0xFFFFFFFFu;
    static constexpr uint STAGING_ROWS = 256;
    // Result codes besides 0 and device results.
    static constexpr uint RESULT_FAILED = 3;
    // Rounds of a device reset that does not come back (each 2 seconds
    // apart) before Reset gives up; the next scene start tries again.
    static constexpr uint MAX_RESET_WAITS = 5;

    Renderer();
    ~Renderer() override;

    // ---- Module ----------------------------------------------------------------
    // Makes this the current renderer (g_pRender).
    void SetCurrent() override;
    bool OnChangeSettings(SettingsElement*) override { return true; }

    // ---- Virtual operations of the implementation -------------------------------
    // GPU count 1, vendor 0.
    virtual void FindGPUInfo();
    virtual void FindStereoInfo() = 0;
    virtual void DisableStereo() = 0;
    // Frees the default-pool resources before a device reset; allocates them
    // again afterwards.
    virtual void BeforeReset() = 0;
    virtual void AfterReset() = 0;
    virtual bool GetAdapter(uint adapter, RenderAdapterInfo* info) = 0;
    virtual bool GetDevice(uint adapter, uint device, RenderDeviceInfo* info) = 0;
    virtual void CaptureStereoImage() = 0;
    virtual bool SetMode(uint adapter, uint device, uint setting, bool windowed) = 0;
    virtual uint GetNumFSAADefs() = 0;
    virtual bool GetFSAADef(uint index, FSAADef* def) = 0;
    virtual bool SetFSAA(uint index, uint quality) = 0;
    virtual uint AddMode(uint adapter, uint device, uint width, uint height) = 0;
    virtual bool GetMode(uint adapter, uint device, uint setting, RenderModeInfo* info) = 0;
    virtual bool Init(void* window) = 0;
    // 0, 3 when refused (a device exists already), or the device's failure.
    virtual uint Create() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void BeginUse() = 0;
    virtual void EndUse() = 0;
    // 0, 3 while locked, a failed reset's result, or the device's failure.
    virtual uint BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void Present() = 0;
    // A nestable bracket around many shader loads: source times and included
    // files are read once per outermost bracket.
    virtual void BeginShaderCompile() = 0;
    virtual void EndShaderCompile() = 0;
    // The shared shader of a definition (name, profile, defines) with a
    // reference for the caller; null when it cannot be loaded.
    virtual RenderShader* GetShader(CStr name, ProfileType profile, const Define* defines, uint count) = 0;
    // Reloads every shader of that name (any letter case), or all for null.
    virtual void ReloadShaders(const char* name) = 0;
    virtual void GenerateOfflineShaders() = 0;
    // GetShader for one kind; null too when the profile makes the other kind.
    VertexShader* GetVShader(CStr name, ProfileType profile, const Define* defines, uint count);
    PixelShader* GetPShader(CStr name, ProfileType profile, const Define* defines, uint count);
    virtual RenderTarget* CreateRenderTarget(uint width, uint height, uint format, uint depthFormat, uint fsaaType,
                                             uint usage, uint reserved, uint flags, CStr name) = 0;
    virtual SwapChain* CreateSwapChain(void* window, uint width, uint height) = 0;
    // False when the slot is full or out of range.
    virtual bool PushRenderTarget(uint slot, RenderTarget* target, uint face, uint flags) = 0;
    virtual bool PushRenderTarget(uint slot, SwapChain* chain) = 0;
    virtual void SetRenderTarget(uint slot, RenderTarget* target, uint face, uint flags) = 0;
    virtual void PopRenderTarget(uint slot) = 0;
    virtual VertexBuffer* CreateVertexBuffer(uint usage, uint vertexCount, uint stride, CStr name) = 0;
    virtual IndexBuffer* CreateIndexBuffer(uint format, uint usage, uint indexCount, CStr name) = 0;
    virtual RenderQuery* CreateQuery(uint type) = 0;
    // A handle (1 and up) for SetVertexDeclaration; 0 when refused.
    virtual uint CreateVertexDeclaration(const VertexDeclaration& declaration) = 0;
    // The hardware cursor: images cut from textures (a texel rectangle and
    // its hot spot), numbered from 1, one of them current, a position and
    // whether it shows. The headless device draws no cursor: the renderer
    // keeps what it was told.
    struct CursorImage {
        RRect rect;
        int hotX, hotY;
    };
    // The new cursor's number; 0 for no texture or an empty rectangle.
    virtual uint LoadCursorImage(Texture* texture, const RRect& rect, int hotX, int hotY);
    // Answers the cursor before; a number that was never loaded changes
    // nothing and answers 0.
    virtual uint SetCursor(uint cursor);
    virtual void SetCursorPos(int x, int y);
    // Forgets every cursor image.
    virtual void ResetCursor();
    // Answers whether the cursor showed before.
    virtual bool ShowCursor(int show, int flag);
    virtual bool IsCursorVisible() { return m_bCursorShown; }
    uint GetNumCursors() const { return m_Cursors.Count(); }
    const CursorImage* GetCursorImage(uint cursor) const
    {
        return cursor >= 1 && cursor <= m_Cursors.Count() ? &m_Cursors[cursor - 1] : nullptr;
    }
    uint GetCurrentCursor() const { return m_iCursor; }
    int GetCursorX() const { return m_iCursorX; }
    int GetCursorY() const { return m_iCursorY; }
    virtual void DumpResources() = 0;

    // ---- Set-up, reset and the screen -------------------------------------------
    // Resets the device, with a new set-up when one is given. 0, 3 without a
    // device, or the failing reset result.
    uint Reset(const RenderSetup* setup);
    // The device resets completed so far: owners that fill contents anew
    // after every reset compare it with the count of their last fill.
    uint GetResetCount() const { return m_iResetCount; }
    // Clears every buffer of the swap chain to black.
    void ClearScreen();
    // Flags CLEAR_*; 0 means depth and stencil. Null rect: the whole target.
    void ClearRenderTarget(uint flags, const RRect* rect, uint color, float depth, uint stencil);
    // The device's render target of that index with a reference, or null.
    plat::gfx9::Surface* GetRenderTargetSurface(uint index);
    uint GetAvailableMemory();
    uint GetAllocatedMemory();
    // Sets the gamma ramp: 50 is linear, 100 brighter, 0 darker.
    void SetBrightness(int brightness, int contrast);
    // Writes `surface` (back buffer 0 when null) as a 32-bit TGA; takes over
    // the caller's reference to the surface. A multisampled surface is
    // resolved first and A2R10G10B10 converted; other formats, and surfaces
    // that cannot be read back, write nothing (and are logged).
    void MakeScreenshot(plat::gfx9::Surface* surface, COutputStream& out);
    void SetWaitHooks(const RenderWaitHooks& hooks) { m_WaitHooks = hooks; }

    // Format checks on the current adapter: 0 supported, 4 not available, 1
    // invalid call, 3 otherwise.
    uint CheckDeviceFormat(uint usage, uint resourceType, uint format);
    // R32F, R16F or G16R16F, whichever render-target texture works first; 0.
    uint GetBestDepthTextureFormat();
    bool FindDepthStencilFormat(uint adapter, uint deviceType, uint adapterFormat, uint* out);

    // ---- Locks, owner, counts -------------------------------------------------------
    void Lock() { m_iLockCount.fetch_add(1); }
    void Unlock() { m_iLockCount.fetch_sub(1); }
    bool IsLocked()
    {
        int expected = 0;
        return !m_iLockCount.compare_exchange_strong(expected, 0);
    }
    void ThreadLock() { m_iOwnerThread.exchange(plat::GetCurrentThreadId()); }
    void ThreadUnlock() { m_iOwnerThread.exchange(0); }
    uint GetOwnerThread() const { return m_iOwnerThread.load(); }
    // No thread owns the device, or the caller does.
    bool CheckThread() const
    {
        uint owner = m_iOwnerThread.load();
        return owner == 0 || owner == plat::GetCurrentThreadId();
    }
    bool Begin()
    {
        ++m_iFrame;
        return true;
    }
    void End() { ReleaseReferences(); }
    void SkipNextPresent() { ++m_iPresentSkip; }
    // Disables or enables drawing to the window; answers whether it was
    // enabled. While disabled, Present and ClearScreen do nothing.
    bool EnablePrimaryRT(bool enable)
    {
        bool was = !m_bPrimaryDisabled;
        m_bPrimaryDisabled = !enable;
        return was;
    }

    // ---- Getters ----------------------------------------------------------------
    const plat::gfx9::Caps& GetCaps() const { return m_Caps; }
    float GetMaxPointSize() const { return m_Caps.maxPointSize; }
    RenderStats& GetStats() { return m_Stats; }
    void ResetStats();
    uint GetGPUCount() const { return m_iGPUCount; }
    uint GetCurrentGPUCount() const { return m_Setup.windowed ? 1 : m_iGPUCount; }
    uint GetGPUVendor() const { return m_iGPUVendor; }
    const StereoInfo& GetStereoInfo() const { return m_StereoInfo; }
    bool IsStereoEnabled() const { return m_bStereoActive; }
    // Turns drawing in stereo on or off (the separation stays as found).
    void SetStereoEnabled(bool enabled) { m_bStereoActive = enabled; }
    bool IsStereoAvailable() const { return m_bStereoAvailable; }
    // Render targets never ask the driver for mipmaps (AMD GPUs).
    bool HasNoAutoMipmaps() const { return m_bNoAutoMipmaps; }
    const RenderSetup& GetSetup() const { return m_Setup; }
    uint GetSetupFormat() const { return m_Setup.format; }
    uint GetSetupWidth() const { return m_Setup.width; }
    uint GetSetupHeight() const { return m_Setup.height; }
    uint GetTargetWidth() const { return m_iTargetWidth; }
    uint GetTargetHeight() const { return m_iTargetHeight; }
    const char* GetDescription() const { return m_szDescription; }
    plat::gfx9::Device* GetDXDevice() const { return m_pDevice; }
    const RenderViewport& GetViewport() const { return m_Viewport; }
    bool IsInScene() const { return m_bInScene; }
    uint GetFrame() const { return m_iFrame; }
    // The terrain shadow map moves on to its next band every this many
    // frames (at least 1).
    uint GetTerrainShadowInterval() const { return m_iTerrainShadowInterval; }
    void SetTerrainShadowInterval(uint frames) { m_iTerrainShadowInterval = frames ? frames : 1; }
    uint GetCurrentAdapter() const { return m_iAdapter; }
    void* GetWindow() const { return m_pWindow; }
    uint GetBaseEDRAMOffset() const { return 0; }
    void InvalidateGPUCache() {}
    void ReleaseReferences(DeviceResource*) {}
    bool IsFloatingPointDepthBuffer() const { return false; }
    uint GetDepthFunc(uint func) const { return func; }
    void GetShaderAllocation(uint*, uint*) {}
    void SetShaderAllocation(uint, uint) {}

    // ---- State tables ---------------------------------------------------------------
    // The index of an equal entry, else a new one; INVALID_STATE_ID (and a
    // log line) when the table is full.
    uint CreateDepthStencilState(const DepthStencilStateDef& def);
    uint CreateSamplerAddressState(const SamplerAddressState& state);
    uint CreateSamplerFilterState(const SamplerFilterState& state) const { return state.m_iValue; }
    uint GetNumDepthStencilStates() const { return m_iNumDepthStencil; }
    uint GetNumSamplerAddressStates() const { return m_iNumSamplerAddress; }
    const DepthStencilStateDef& GetDepthStencilStateDef(uint id) const { return m_DepthStencilTable[id]; }
    const SamplerAddressState& GetSamplerAddressStateDef(uint id) const { return m_SamplerAddressTable[id]; }

    // ---- Cached setters ---------------------------------------------------------------
    void SetRenderState(uint state, uint value)
    {
        if (state < plat::gfx9::RENDERSTATE_COUNT && m_RenderStates[state] != value)
            _SetRenderState(state, value);
    }
    void _SetRenderState(uint state, uint value)
    {
        if (state >= plat::gfx9::RENDERSTATE_COUNT)
            return;
        m_RenderStates[state] = value;
        m_pDevice->SetRenderState(state, value);
    }
    void GetRenderState(uint state, uint* out) const
    {
        *out = state < plat::gfx9::RENDERSTATE_COUNT ? m_RenderStates[state] : 0;
    }
    // With a plane: sets it and enables it; without: disables it.
    void SetClipPlane(uint index, const float* plane);

    void SetBlendState(uint slot, BlendState state)
    {
        if (slot < RT_SLOTS && !(m_BlendStates[slot] == state))
            _SetBlendState(slot, state);
    }
    void _SetBlendState(uint slot, BlendState state);
    // Turns blending off; the flag is not used.
    void SetBlendState(uint slot, bool flag);
    BlendState GetBlendState(uint slot) const { return slot < RT_SLOTS ? m_BlendStates[slot] : BlendState(); }
    void SetAlphaKill(uint, bool) {}

    void SetDepthStencilState(uint id, uint stencilRef)
    {
        if (id != m_iDepthStencilState || stencilRef != m_iStencilRef)
            _SetDepthStencilState(id, stencilRef);
    }
    void _SetDepthStencilState(uint id, uint stencilRef);
    uint GetDepthStencilState() const { return m_iDepthStencilState; }
    uint GetStencilRef() const { return m_iStencilRef; }

    void SetSamplerFilterState(uint sampler, uint id)
    {
        if (sampler < PIXEL_SAMPLERS && m_SamplerFilter[sampler] != id)
            SendSamplerFilter(sampler, sampler, id);
    }
    void SetVertexSamplerFilterState(uint sampler, uint id)
    {
        if (sampler < VERTEX_SAMPLERS && m_SamplerFilter[PIXEL_SAMPLERS + sampler] != id)
            SendSamplerFilter(PIXEL_SAMPLERS + sampler, plat::gfx9::VERTEXTEXTURESAMPLER0 + sampler, id);
    }
    void SetSamplerAddressState(uint sampler, uint id)
    {
        if (sampler < PIXEL_SAMPLERS && m_SamplerAddress[sampler] != id)
            SendSamplerAddress(sampler, sampler, id);
    }
    void SetVertexSamplerAddressState(uint sampler, uint id)
    {
        if (sampler < VERTEX_SAMPLERS && m_SamplerAddress[PIXEL_SAMPLERS + sampler] != id)
            SendSamplerAddress(PIXEL_SAMPLERS + sampler, plat::gfx9::VERTEXTEXTURESAMPLER0 + sampler, id);
    }
    uint GetSamplerFilterState(uint slot) const { return slot < SAMPLER_SLOTS ? m_SamplerFilter[slot] : INVALID_ID; }
    // The texture filter the engine currently draws with (a sampler filter
    // id); drawing outside the materials applies it to its sampler. Point
    // minification and magnification without mip filtering until set.
    void SetTextureFilter(uint id) { m_iTextureFilter = id; }
    uint GetTextureFilter() const { return m_iTextureFilter; }
    uint GetSamplerAddressState(uint slot) const
    {
        return slot < SAMPLER_SLOTS ? m_SamplerAddress[slot] : INVALID_ID;
    }

    // Binds a device texture to a pixel sampler (a vertex sampler for the
    // vertex form); null unbinds.
    void SetTextureInternal(uint slot, plat::gfx9::BaseTexture* texture)
    {
        if (slot < PIXEL_SAMPLERS && m_Textures[slot] != texture) {
            m_Textures[slot] = texture;
            m_pDevice->SetTexture(slot, texture);
        }
    }
    void SetVertexTextureInternal(uint slot, plat::gfx9::BaseTexture* texture)
    {
        if (slot < VERTEX_SAMPLERS && m_Textures[PIXEL_SAMPLERS + slot] != texture) {
            m_Textures[PIXEL_SAMPLERS + slot] = texture;
            m_pDevice->SetTexture(plat::gfx9::VERTEXTEXTURESAMPLER0 + slot, texture);
        }
    }
    // Binds a texture to a pixel sampler (a vertex sampler for the vertex
    // form); a texture not yet touched in this frame is touched first, so
    // that one whose data were dropped loads again. Null unbinds.
    void SetTexture(uint slot, Texture* texture);
    void SetVertexTexture(uint slot, Texture* texture);
    // Binds a shader's device shader (null: none).
    void SetVertexShader(VertexShader* shader);
    void SetPixelShader(PixelShader* shader);
    plat::gfx9::BaseTexture* GetBoundTexture(uint slot) const
    {
        return slot < SAMPLER_SLOTS ? m_Textures[slot] : nullptr;
    }
    void SetVertexShaderInternal(plat::gfx9::VertexShader* shader)
    {
        if (m_pVertexShader != shader) {
            m_pVertexShader = shader;
            m_pDevice->SetVertexShader(shader);
        }
    }
    void SetPixelShaderInternal(plat::gfx9::PixelShader* shader)
    {
        if (m_pPixelShader != shader) {
            m_pPixelShader = shader;
            m_pDevice->SetPixelShader(shader);
        }
    }
    void SetIndices(IndexBuffer* buffer)
    {
        plat::gfx9::IndexBuffer* d = buffer ? buffer->GetD3DBuffer() : nullptr;
        if (m_pIndices != d) {
            m_pIndices = d;
            m_pDevice->SetIndices(d);
        }
    }
    void SetStreamSource(uint stream, VertexBuffer* buffer, uint offset, uint stride)
    {
        if (buffer)
            SetStreamSourceInternal(stream, buffer->GetD3DBuffer(), offset, stride);
        else
            ClearStreamSource(stream);
    }
    void SetStreamSourceInternal(uint stream, plat::gfx9::VertexBuffer* buffer, uint offset, uint stride)
    {
        if (stream >= MAX_STREAMS)
            return;
        if (!buffer) {
            ClearStreamSource(stream);
            return;
        }
        StreamSource& s = m_Streams[stream];
        if (s.buffer != buffer || s.offset != offset || s.stride != stride) {
            s.buffer = buffer;
            s.offset = offset;
            s.stride = stride;
            m_pDevice->SetStreamSource(stream, buffer, offset, stride);
        }
    }
    void ClearStreamSource(uint stream)
    {
        if (stream < MAX_STREAMS && m_Streams[stream].buffer) {
            m_Streams[stream].buffer = nullptr;
            m_pDevice->SetStreamSource(stream, nullptr, 0, 0);
        }
    }
    void SetStreamSourceFreqOp(uint stream, uint op, uint value)
    {
        m_pDevice->SetStreamSourceFreq(stream, op | value);
    }
    // Handle 0 binds no declaration. Not cached.
    void SetVertexDeclaration(uint handle);
    // Clamps the depth range into [0, 1]; always sent.
    void SetViewport(const RenderViewport& viewport);

    // ---- Shader constants (sent at once) ---------------------------------------------
    void SetVertexShaderConstantF(uint start, const float* data, uint count)
    {
        m_pDevice->SetVertexShaderConstantF(start, data, count);
    }
    void SetVertexShaderConstantI(uint start, const int* data, uint count)
    {
        m_pDevice->SetVertexShaderConstantI(start, data, count);
    }
    void SetVertexShaderConstantB(uint start, const int* data, uint count)
    {
        m_pDevice->SetVertexShaderConstantB(start, data, count);
    }
    void SetVertexShaderConstantB(uint reg, bool value)
    {
        int v = value ? 1 : 0;
        m_pDevice->SetVertexShaderConstantB(reg, &v, 1);
    }
    void SetPixelShaderConstantF(uint start, const float* data, uint count)
    {
        m_pDevice->SetPixelShaderConstantF(start, data, count);
    }
    void SetPixelShaderConstantI(uint start, const int* data, uint count)
    {
        m_pDevice->SetPixelShaderConstantI(start, data, count);
    }
    void SetPixelShaderConstantB(uint start, const int* data, uint count)
    {
        m_pDevice->SetPixelShaderConstantB(start, data, count);
    }
    // One register: a Vector4 or a colour as it is, a Vector3 with w = 0, a
    // Vector2 with z = w = 0.
    void SetVertexShaderConstant(uint reg, const Vector4& v) { SendVertexRegister(reg, v.x, v.y, v.z, v.w); }
    void SetVertexShaderConstant(uint reg, const FColor& c) { SendVertexRegister(reg, c.r, c.g, c.b, c.a); }
    void SetVertexShaderConstant(uint reg, const Vector3& v) { SendVertexRegister(reg, v.x, v.y, v.z, 0.0f); }
    void SetVertexShaderConstant(uint reg, const Vector2& v) { SendVertexRegister(reg, v.x, v.y, 0.0f, 0.0f); }
    void SetPixelShaderConstant(uint reg, const Vector4& v)
    {
        const float row[4] = {v.x, v.y, v.z, v.w};
        m_pDevice->SetPixelShaderConstantF(reg, row, 1);
    }
    void SetPixelShaderConstant(uint reg, const Vector3& v)
    {
        const float row[4] = {v.x, v.y, v.z, 0.0f};
        m_pDevice->SetPixelShaderConstantF(reg, row, 1);
    }
    // Upload the staged block and mark it empty.
    void EndVertexShaderConstant();
    void EndPixelShaderConstant();

    // Staging of constant blocks: callers write rows at their registers and
    // set the first register and the row count.
    static float m_VSConstants[STAGING_ROWS][4];
    static float m_PSConstants[STAGING_ROWS][4];
    static uint m_iStartVSConstants;
    static uint m_iStartPSConstants;
    static uint m_iNumVSConstants;
    static uint m_iNumPSConstants;

    // ---- Draws (passed straight to the device) -------------------------------------
    void DrawPrimitive(uint type, uint start, uint count) { m_pDevice->DrawPrimitive(type, start, count); }
    void DrawIndexedPrimitive(uint type, int baseVertex, uint minIndex, uint vertexCount, uint startIndex,
                              uint count)
    {
        m_pDevice->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, count);
    }
    // Two triangles of a strip from `start`.
    void DrawQuad(uint start) { m_pDevice->DrawPrimitive(plat::gfx9::PT_TRIANGLESTRIP, start, 2); }
    // A list of `quads` quads (two triangles each) from `start`.
    void DrawQuads(uint start, uint quads)
    {
        m_pDevice->DrawPrimitive(plat::gfx9::PT_TRIANGLELIST, start, 2 * quads);
    }
    // The device unbinds stream 0 afterwards; so does the cache.
    void DrawPrimitiveUP(uint type, uint count, const void* data, uint stride)
    {
        m_pDevice->DrawPrimitiveUP(type, count, data, stride);
        m_Streams[0].buffer = nullptr;
    }

    // Unbinds everything the cache holds on the device.
    void ReleaseReferences();

protected:
    struct StreamSource {
        plat::gfx9::VertexBuffer* buffer;
        uint offset;
        uint stride;
        uint frequency;
        uint reserved;
    };

    void SendVertexRegister(uint reg, float x, float y, float z, float w)
    {
        const float row[4] = {x, y, z, w};
        m_pDevice->SetVertexShaderConstantF(reg, row, 1);
    }
    void SendSamplerFilter(uint slot, uint sampler, uint id);
    void SendSamplerAddress(uint slot, uint sampler, uint id);
    // The device's present parameters of the current set-up.
    plat::gfx9::PresentParameters MakePresentParameters() const;
    // Forget the shaders and the sampler states so that the next sets are
    // sent (the device may have changed behind the cache).
    void InvalidateSamplerStates();
    // Takes the cached render, blend and depth-stencil states from the
    // device and forgets the sampler states: a new or reset device starts
    // from its own defaults, not from what the cache last sent.
    void ReadDeviceState();

    // Vertex declaration cache; a handle is index + 1.
    Array<VertexDeclaration*> m_VertexDeclarations;
    std::atomic<int> m_iLockCount{0};
    std::atomic<uint> m_iOwnerThread{0};
    plat::gfx9::Device* m_pDevice = nullptr;
    RenderStats m_Stats = {};
    uint m_RenderStates[plat::gfx9::RENDERSTATE_COUNT] = {};
    plat::gfx9::BaseTexture* m_Textures[SAMPLER_SLOTS] = {};
    plat::gfx9::VertexShader* m_pVertexShader = nullptr;
    plat::gfx9::PixelShader* m_pPixelShader = nullptr;
    plat::gfx9::IndexBuffer* m_pIndices = nullptr;
    BlendState m_BlendStates[RT_SLOTS];
    uint m_iDepthStencilState = 0;
    uint m_iStencilRef = 0;
    uint m_iResetCount = 0;
    uint m_SamplerFilter[SAMPLER_SLOTS] = {};
    uint m_SamplerAddress[SAMPLER_SLOTS] = {};
    uint m_iTextureFilter = SamplerFilterState(TEXF_POINT, TEXF_POINT, TEXF_NONE).m_iValue;
    StreamSource m_Streams[MAX_STREAMS] = {};
    uint m_iNumSamplerAddress = 0;
    SamplerAddressState m_SamplerAddressTable[MAX_STATE_TABLE_ENTRIES];
    uint m_iNumDepthStencil = 0;
    DepthStencilStateDef m_DepthStencilTable[MAX_STATE_TABLE_ENTRIES];
    uint m_RTDepth[RT_SLOTS] = {};
    RenderViewport m_Viewport = {};
    uint m_iTargetWidth = 0;
    uint m_iTargetHeight = 0;
    uint m_iFrame = 1;
    uint m_iTerrainShadowInterval = 1;
    bool m_bInScene = false;
    bool m_bPrimaryDisabled = false;
    void* m_pWindow = nullptr;
    plat::gfx9::System* m_pD3D = nullptr;
    plat::gfx9::Caps m_Caps = {};
    uint m_iAdapter = 0;        // index into the adapter table
    uint m_iAdapterOrdinal = 0; // that adapter's number on the device system
    uint m_iFreeTextureMemory = 0;
    RenderSetup m_Setup;
    uint m_iPresentSkip = 1;
    char m_szDescription[256] = {};
    bool m_bNoAutoMipmaps = false;
    uint m_iGPUCount = 1;
    uint m_iGPUVendor = GPUVENDOR_OTHER;
    StereoInfo m_StereoInfo;
    bool m_bStereoActive = false;
    bool m_bStereoAvailable = false;
    RenderTarget* m_pStereoTarget = nullptr;
    RenderWaitHooks m_WaitHooks;
    Array<CursorImage> m_Cursors;
    uint m_iCursor = 0;
    int m_iCursorX = 0, m_iCursorY = 0;
    bool m_bCursorShown = false;
};

// The current renderer.
QLR_API extern Renderer* g_pRender;

} // namespace qlr
