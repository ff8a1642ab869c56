// The renderer on the gfx9 device: adapters and modes, device creation, the
// frame with its pacing, device loss and reset through the list of device
// resources, deferred releases, the render-target stack, buffers, queries,
// swap chains, render targets and vertex declarations. The shell creates it
// through its module table (CreateRenderer).
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "resources/qlr_texturecache.h"

namespace qlr {

class DeviceResource;
class ShaderDef;

// The shader table's key: a shader's own definition, hashed by the
// addresses of its pooled texts.
struct QLR_API ShaderDefHashTraits {
    static uint Hash(const ShaderDef* def);
    static bool Equal(const ShaderDef* a, const ShaderDef* b);
};

class QLR_API IRenderer : public Renderer {
public:
    static constexpr uint MAX_ADAPTERS = 4;
    static constexpr uint MAX_FSAA = 8;
    static constexpr uint PACING_QUERIES = 3;

    IRenderer();
    ~IRenderer() override;

    // ---- Renderer --------------------------------------------------------------------
    // GPU count and vendor from the current adapter and the vendor library;
    // stereo is available when the NVIDIA library says its stereo works.
    void FindGPUInfo() override;
    // Reads the stereo parameters and, while stereo is active and they
    // changed (or the target was re-created), writes the stereo-to-mono
    // parameter texture.
    void FindStereoInfo() override;
    void DisableStereo() override;
    void BeforeReset() override;
    void AfterReset() override;
    bool GetAdapter(uint adapter, RenderAdapterInfo* info) override;
    bool GetDevice(uint adapter, uint device, RenderDeviceInfo* info) override;
    void CaptureStereoImage() override;
    bool SetMode(uint adapter, uint device, uint setting, bool windowed) override;
    uint GetNumFSAADefs() override { return m_iNumFSAA; }
    bool GetFSAADef(uint index, FSAADef* def) override;
    bool SetFSAA(uint index, uint quality) override;
    uint AddMode(uint adapter, uint device, uint width, uint height) override;
    bool GetMode(uint adapter, uint device, uint setting, RenderModeInfo* info) override;
    bool Init(void* window) override;
    uint Create() override;
    void Suspend() override { ++m_iSuspendCount; }
    void Resume() override { --m_iSuspendCount; }
    void BeginUse() override { ++m_iUseCount; }
    void EndUse() override { --m_iUseCount; }
    uint BeginScene() override;
    void EndScene() override;
    void Present() override;
    void BeginShaderCompile() override;
    void EndShaderCompile() override;
    RenderShader* GetShader(CStr name, ProfileType profile, const Define* defines, uint count) override;
    void ReloadShaders(const char* name) override;
    // Logs that no offline cache is made, and does nothing else.
    void GenerateOfflineShaders() override;
    RenderTarget* CreateRenderTarget(uint width, uint height, uint format, uint depthFormat, uint fsaaType,
                                     uint usage, uint reserved, uint flags, CStr name) override;
    SwapChain* CreateSwapChain(void* window, uint width, uint height) override;
    bool PushRenderTarget(uint slot, RenderTarget* target, uint face, uint flags) override;
    bool PushRenderTarget(uint slot, SwapChain* chain) override;
    void SetRenderTarget(uint slot, RenderTarget* target, uint face, uint flags) override;
    void PopRenderTarget(uint slot) override;
    VertexBuffer* CreateVertexBuffer(uint usage, uint vertexCount, uint stride, CStr name) override;
    IndexBuffer* CreateIndexBuffer(uint format, uint usage, uint indexCount, CStr name) override;
    RenderQuery* CreateQuery(uint type) override;
    uint CreateVertexDeclaration(const VertexDeclaration& declaration) override;
    void DumpResources() override;

    // ---- Textures -----------------------------------------------------------------------
    // A texture whose format comes from the flags; null when it cannot be
    // allocated.
    Texture* CreateTexture(CStr name, uint width, uint height, uint flags);
    // The same with the given format. The usage is accepted and not stored:
    // the texture keeps usage 9.
    Texture* CreateTextureWithFormat(CStr name, uint width, uint height, uint format, uint flags,
                                     uint usage) override;
    // A copy that shares the source's device texture (the copy is flagged
    // borrowed, the source shared); no allocation takes place.
    Texture* CreateTexture(CStr name, TextureService* source, uint flags) override;
    // Decodes the stream with the resource manager's image loader straight
    // into a new texture (the manager's texture detail drops top levels);
    // null when decoding fails.
    Texture* CreateTextureFromImage(CStr name, CInputStream& stream, uint flags) override;
    // Null unless the manager is the engine's resource manager.
    TextureCache* CreateTextureCache(ResourceManagerService& manager) override;

    // ---- Shaders ----------------------------------------------------------------------
    // A shader leaves the set and the table (its destructor calls this).
    void ForgetShader(RenderShader* shader);
    uint GetNumShaders() const
    {
        ScopedLock lock(&m_ShaderLock);
        return m_Shaders.Count();
    }
    // Releases the renderer's reference on every shader, last first.
    void ReleaseShaders();

    // ---- Use counts --------------------------------------------------------------------
    bool CanBeUsed() const { return m_iUseCount > 0 || m_iSuspendCount == 0; }
    int GetUseCount() const { return m_iUseCount; }
    bool IsCreated() const { return m_bCreated; }
    uint GetShaderCompileDepth() const { return m_iShaderCompileDepth; }
    bool IsNoShaderGeneration() const { return m_bNoShaderGen; }

    // ---- Device resources -------------------------------------------------------------
    // 0, or 3 for a null resource (AddResource) or one not in the list.
    uint AddResource(DeviceResource* resource);
    uint RemoveResource(DeviceResource* resource);
    bool ExistsResource(DeviceResource* resource);
    // Queues a resource whose last reference went while another thread owned
    // the device; queued once however often it comes.
    void DelayRelease(DeviceResource* resource);
    // Frees and destroys the queued resources; only without an owner thread
    // or on the owner.
    void FlushDelayedResources();
    uint GetNumResources();
    uint GetNumDelayedResources();

    // ---- Adapters ------------------------------------------------------------------------
    // Fills the adapter table; 0 or RENDER_NO_USABLE_ADAPTER,
    // RENDER_NO_WINDOWED_DEVICE.
    uint BuildDeviceList();
    uint GetNumAdapters() const { return m_iNumAdapters; }
    // The adapter's number on the device system.
    uint GetAdapterOrdinal(uint adapter) const;
    uint GetSelectedFSAA() const { return m_iFSAASelected; }
    uint GetSelectedFSAAQuality() const { return m_iFSAAQuality; }
    uint GetRenderTargetDepth(uint slot) const { return slot < RT_SLOTS ? m_RTDepth[slot] : 0; }
    // The stereo-to-mono parameter texture (null while stereo is off).
    RenderTarget* GetStereoTarget() const { return m_pStereoTarget; }
    // The scene's depth range the stereo parameters are scaled by (values
    // below 1 count as 1).
    void SetStereoDepthRange(float range) { m_fStereoDepthRange = range; }

protected:
    // Brings the definition's cache file up to date and loads it into the
    // shader.
    bool LoadShader(RenderShader* shader, const ShaderDef& def);

private:
    struct RTStackEntry {
        plat::gfx9::Surface* depth;  // slot 0 only
        plat::gfx9::Surface* target; // null: the slot was unbound
        uint width, height;          // slot 0 only
        plat::gfx9::Viewport viewport;
    };

    // The device's adapter record of a table index and device index
    // (CURRENT_DEVICE: the adapter's current one); null for bad indices.
    RenderDeviceRecord* FindDevice(uint adapter, uint device) const;
    void SelectAdapter(uint adapter);
    void BuildFSAATable(uint adapter, const RenderDeviceRecord& device, const RenderModeInfo& setting,
                        bool windowed);
    RenderAdapterRecord* EnumerateAdapter(uint ordinal);
    // Binds a target's colour (a cube face of level 0 for cube targets).
    void BindTargetColor(uint slot, RenderTarget* target, uint face);
    // Slot 0: the target's depth surface, viewport and target size.
    void BindTargetDepthAndViewport(RenderTarget* target, uint flags, const RenderViewport& keep);
    // Opens the next level of a slot's stack and saves there what a pop
    // restores; null (with a log line) when the slot is full.
    RTStackEntry* SaveRenderTargetLevel(uint slot);
    void ReleaseAllResources();

    DeviceResource* m_pResourceList = nullptr;
    RTStackEntry m_RTStack[RT_SLOTS][RT_LEVELS] = {};
    uint m_iNumAdapters = 0;
    RenderAdapterRecord* m_Adapters[MAX_ADAPTERS] = {};
    uint m_iNumFSAA = 0;
    FSAADef m_FSAA[MAX_FSAA] = {};
    uint m_iFSAASelected = 0;
    uint m_iFSAAQuality = 0;
    int m_iSuspendCount = 0;
    int m_iUseCount = 0;
    bool m_bCreated = false;
    bool m_bNoShaderGen = false;
    uint m_iShaderCompileDepth = 0;
    RenderQuery* m_PacingQueries[PACING_QUERIES] = {};
    uint m_iQueryRead = 0;
    uint m_iQueryWrite = 0;
    CriticalSection m_ResourceLock;
    CriticalSection m_DelayLock;
    Set<DeviceResource*> m_Delayed;
    float m_fStereoDepthRange = 0.0f;
    // The shaders and their table, the compile bracket's depth and what it
    // caches: super shaders fetch their permutations from the drawing
    // thread when first asked for, so these change under m_ShaderLock.
    mutable CriticalSection m_ShaderLock;
    Set<RenderShader*> m_Shaders; // by address; one reference each
    HashMap<const ShaderDef*, RenderShader*, ShaderDefHashTraits> m_ShaderTable;
};

// The renderer the shell's module table creates.
QLR_API RendererService* CreateRenderer();

} // namespace qlr
