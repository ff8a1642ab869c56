// The gfx9 system (adapters, format checks, device creation) and the device.
// Adapters come from a table that tests set (SetAdapterTable); by default
// there is one adapter the engine accepts. The device checks and records
// every call, keeps state and resources in memory, answers from scripts that
// tests set (lost device, query results, failures), and draws nothing.
#pragma once
#include "plat_gfx9_record.h"
#include "plat_gfx9_resources.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plat::gfx9 {

constexpr uint32_t SDK_VERSION = 32;

// What a format can be used for on an adapter.
struct FormatSupport {
    uint32_t format;
    uint32_t usages;        // USAGE_* bits allowed (RENDERTARGET, DEPTHSTENCIL, DYNAMIC, AUTOGENMIPMAP, QUERY_*)
    uint32_t resourceTypes; // bit (1 << RTYPE_*) for each resource type allowed
};
struct MultiSampleSupport {
    uint32_t format;
    uint32_t type;
    uint32_t qualities;
};
struct DepthStencilMatch {
    uint32_t renderTargetFormat;
    uint32_t depthStencilFormat;
};

struct AdapterConfig {
    AdapterIdentifier identifier;
    DisplayMode desktop = {1920, 1080, 60, FMT_X8R8G8B8};
    std::vector<DisplayMode> modes; // per format, refresh rates listed separately
    std::vector<FormatSupport> formats;
    std::vector<MultiSampleSupport> multiSample; // type 0 is always there for known formats
    std::vector<DepthStencilMatch> depthStencilMatches;
    Caps caps;
    uint64_t textureMemory = 512ull << 20;
    bool windowed = true; // the desktop format can be rendered in a window
    bool referenceDevice = false;
};

// The adapter of the default table: an adapter with shader model 3.0, D24S8,
// the usual modes and formats, multisampling 2, 4 and 8.
AdapterConfig DefaultAdapter();

// The table that systems created from now on use; an empty table brings
// back the default one.
void SetAdapterTable(const std::vector<AdapterConfig>& adapters);
// Systems created from now on fail to be created (CreateSystem answers null).
void SetSystemRefused(bool refused);

class System : public Object {
public:
    uint32_t GetAdapterCount() const { return uint32_t(m_Adapters.size()); }
    Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* out) const;
    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) const;
    uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) const;
    Result EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* out) const;
    Result CheckDeviceType(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t backBufferFormat,
                           bool windowed) const;
    Result CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                             uint32_t resourceType, uint32_t format) const;
    Result CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                  uint32_t renderTargetFormat, uint32_t depthStencilFormat) const;
    Result CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t format, bool windowed,
                                      uint32_t type, uint32_t* qualities) const;
    Result GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* out) const;
    Result CreateDevice(uint32_t adapter, uint32_t deviceType, void* window, uint32_t behaviour,
                        PresentParameters* params, Device** out);

    const AdapterConfig* GetAdapterConfig(uint32_t adapter) const;
    // The k-th device creation from now on (1 = the next) fails with `code`.
    void FailCreateDevice(uint32_t nth, Result code);
    // Objects that devices of this system left alive when they went, one line
    // each.
    std::vector<std::string> GetLeakReport() const;

private:
    friend System* CreateSystem(uint32_t sdkVersion);
    friend class Device;
    System();
    ~System() override = default;
    void AddLeak(const char* line);

    std::vector<AdapterConfig> m_Adapters;
    uint32_t m_iFailDeviceIn = 0;
    Result m_iFailDeviceCode = OK;
    mutable std::mutex m_LeakMutex;
    std::vector<std::string> m_Leaks;
};

// The system object; null for an SDK version other than 32 or while systems
// are refused.
System* CreateSystem(uint32_t sdkVersion);

// Kinds of creation a failure can be scripted for.
enum class CreateKind : uint32_t {
    Texture,
    CubeTexture,
    VertexBuffer,
    IndexBuffer,
    RenderTarget,
    DepthStencil,
    OffscreenPlain,
    SwapChain,
    Query,
    VertexDeclaration,
    VertexShader,
    PixelShader,
    Reset,
    Count
};

class Device : public Object {
public:
    // A device on a system of the default table with a windowed back buffer
    // of that size (A8R8G8B8, lockable), for code that only needs memory to
    // render into. Null when the size is 0 or too large.
    static Device* CreateHeadless(uint32_t width, uint32_t height);

    uint32_t Release() override;
    System* GetSystem() const { return m_pSystem; }

    // ---- Device life --------------------------------------------------------
    Result TestCooperativeLevel();
    uint32_t GetAvailableTextureMem();
    Result GetDeviceCaps(Caps* out);
    Result GetDisplayMode(uint32_t swapChain, DisplayMode* out);
    Result GetCreationParameters(uint32_t* adapter, uint32_t* deviceType, uint32_t* behaviour) const;
    // Answers ERR_INVALIDCALL while any default-pool object lives (besides
    // the back buffers and depth-stencil surface the device made itself);
    // the device is then left not reset. ERR_DEVICELOST while lost.
    Result Reset(PresentParameters* params);
    Result Present(const Rect* source, const Rect* dest, void* window, const void* dirtyRegion);
    Result CreateAdditionalSwapChain(PresentParameters* params, SwapChain** out);
    Result GetSwapChain(uint32_t index, SwapChain** out);
    uint32_t GetNumberOfSwapChains() const { return 1; }
    Result GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface** out);
    void SetGammaRamp(uint32_t swapChain, uint32_t flags, const GammaRamp* ramp);
    void GetGammaRamp(uint32_t swapChain, GammaRamp* out);
    uint32_t GetGammaRampFlags() const { return m_iGammaFlags; }

    // ---- Resources ----------------------------------------------------------
    // Levels 0 make the full chain; with USAGE_AUTOGENMIPMAP the texture
    // reports (and keeps) one level.
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                         uint32_t pool, Texture** out, void* shared);
    Result CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                             CubeTexture** out, void* shared);
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, VertexBuffer** out,
                              void* shared);
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool, IndexBuffer** out,
                             void* shared);
    // Multisampled render targets are never lockable.
    Result CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                              uint32_t quality, bool lockable, Surface** out, void* shared);
    Result CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                     uint32_t quality, bool discard, Surface** out, void* shared);
    Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                       Surface** out, void* shared);
    // Null `elements` are refused; the list ends with DECL_END().
    Result CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** out);
    // The blob is checked: a vertex (pixel) shader version token, a size
    // that is a multiple of 4, comments inside the blob, the end token last.
    Result CreateVertexShader(const void* code, uint32_t size, VertexShader** out);
    Result CreatePixelShader(const void* code, uint32_t size, PixelShader** out);
    // With out null: whether the query type is supported.
    Result CreateQuery(uint32_t type, Query** out);

    // ---- Memory operations ---------------------------------------------------
    // Clears the bound render targets, depth and stencil (CLEAR_* flags) in
    // the viewport, or in the given rectangles clipped to it.
    Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);
    // Fills a rectangle of a default-pool surface with a colour.
    Result ColorFill(Surface* surface, const Rect* rect, uint32_t color);
    // Copies between default-pool surfaces without filtering (nearest
    // texels when the sizes differ); a multisampled source is resolved.
    Result StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                       uint32_t filter);
    // Copies a system-memory surface into a default-pool one.
    Result UpdateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const Point* destPoint);
    // Copies a render target into a system-memory surface of the same size
    // and format; a multisampled source is refused.
    Result GetRenderTargetData(Surface* renderTarget, Surface* dest);

    // ---- State ---------------------------------------------------------------
    // Index 0 also resets the viewport and the scissor rectangle to the
    // whole target.
    Result SetRenderTarget(uint32_t index, Surface* surface);
    Result GetRenderTarget(uint32_t index, Surface** out);
    Result SetDepthStencilSurface(Surface* surface);
    Result GetDepthStencilSurface(Surface** out);
    Result BeginScene();
    Result EndScene();
    bool IsInScene() const { return m_bInScene; }
    Result SetViewport(const Viewport* viewport);
    Result GetViewport(Viewport* out);
    Result SetScissorRect(const Rect* rect);
    Result GetScissorRect(Rect* out);
    Result SetClipPlane(uint32_t index, const float* plane);
    // The device keeps every value it is sent: the same state set twice is
    // two calls. There is one set of blend states for all render targets.
    Result SetRenderState(uint32_t state, uint32_t value);
    Result GetRenderState(uint32_t state, uint32_t* out);
    Result SetTexture(uint32_t sampler, BaseTexture* texture);
    Result GetTexture(uint32_t sampler, BaseTexture** out);
    Result SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value);
    Result GetSamplerState(uint32_t sampler, uint32_t state, uint32_t* out);
    Result SetVertexDeclaration(VertexDeclaration* declaration);
    Result SetVertexShader(VertexShader* shader);
    Result SetPixelShader(PixelShader* shader);
    // Writes past the register files (VS 256 and PS 224 float registers, 16
    // integer and 16 boolean registers) are refused and flagged.
    Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count);
    Result SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
    Result SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
    Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count);
    Result SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
    Result SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
    Result GetVertexShaderConstantF(uint32_t start, float* out, uint32_t count);
    Result GetPixelShaderConstantF(uint32_t start, float* out, uint32_t count);
    Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    // STREAMSOURCE_INDEXEDDATA or STREAMSOURCE_INSTANCEDATA with a count, or 1.
    Result SetStreamSourceFreq(uint32_t stream, uint32_t setting);
    Result SetIndices(IndexBuffer* buffer);

    // ---- Draws ---------------------------------------------------------------
    Result DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    Result DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                uint32_t startIndex, uint32_t primitiveCount);
    // Unbinds stream 0 afterwards.
    Result DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* data, uint32_t stride);
    // Unbinds stream 0 and the indices afterwards.
    Result DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                                  const void* indices, uint32_t indexFormat, const void* data, uint32_t stride);

    // ---- Observing (no device calls) ---------------------------------------------
    uint32_t PeekRenderState(uint32_t state) const;
    uint32_t PeekSamplerState(uint32_t sampler, uint32_t state) const;
    BaseTexture* PeekTexture(uint32_t sampler) const;
    Surface* PeekRenderTarget(uint32_t index) const;
    Surface* PeekDepthStencil() const { return m_pDepthStencil; }
    Surface* PeekBackBuffer() const;
    const Viewport& PeekViewport() const { return m_Viewport; }
    const Rect& PeekScissorRect() const { return m_Scissor; }
    const float* PeekClipPlane(uint32_t index) const;
    const StreamSnapshot PeekStream(uint32_t stream) const;
    IndexBuffer* PeekIndices() const { return m_pIndices; }
    VertexDeclaration* PeekDeclaration() const { return m_pDeclaration; }
    VertexShader* PeekVertexShader() const { return m_pVertexShader; }
    PixelShader* PeekPixelShader() const { return m_pPixelShader; }
    const float* PeekVertexConstant(uint32_t reg) const;
    const float* PeekPixelConstant(uint32_t reg) const;
    int32_t PeekVertexBool(uint32_t reg) const;
    int32_t PeekPixelBool(uint32_t reg) const;
    const PresentParameters& PeekPresentParameters() const;
    uint32_t GetPresentCount() const { return m_iPresents; }
    uint64_t GetDefaultPoolBytes() const { return m_iDefaultBytes.load(); }
    // Objects of this device alive now.
    uint32_t GetLiveObjectCount() const;
    // The draws that the live shaders of that kind (vertex or pixel) and
    // name took part in since they were made; 0 for another kind.
    uint64_t CountShaderDraws(ObjectKind kind, const char* name) const;

    // Counters of every call since creation, and of the last presented frame.
    const Counters& GetCounters() const { return m_Counters; }
    const Counters& GetLastFrameCounters() const { return m_LastFrame; }
    uint64_t GetCallCount(Call call) const { return m_Counters.calls[uint32_t(call)]; }
    // How often a render state was set since creation (0 for an unknown one).
    uint64_t GetRenderStateSetCount(uint32_t state) const
    {
        return state < RENDERSTATE_COUNT ? m_Counters.renderStateSets[state] : 0;
    }

    // The call log keeps the newest `capacity` calls (0, the default, keeps
    // none); the snapshot ring the newest `capacity` draws.
    void SetCallLogCapacity(size_t capacity);
    void SetSnapshotCapacity(size_t capacity);
    // Oldest first.
    std::vector<CallRecord> GetCallLog() const;
    std::vector<const DrawSnapshot*> GetSnapshots() const;
    void ClearRecords();
    // The flagged misuses (the newest 256) and their count per kind.
    std::vector<FlagRecord> GetFlags() const;
    uint64_t CountFlags(Flag flag) const { return m_Counters.flags[uint32_t(flag)]; }

    // ---- Scripts (tests) -----------------------------------------------------------
    // Answers of TestCooperativeLevel, one per call: ERR_DEVICELOST,
    // ERR_DEVICENOTRESET or OK; each answer becomes the device's state
    // (lost, not reset, working). When the list is used up the state stays.
    void ScriptCooperativeLevel(const std::vector<Result>& answers);
    // Loses the device now.
    void LoseDevice();
    // Event queries ended from now on are ready after `polls` polls that
    // answer S_FALSE; READY_AT_PRESENT makes them ready at the next Present.
    static constexpr uint32_t READY_AT_PRESENT = 0xFFFFFFFFu;
    void SetEventQueryPolls(uint32_t polls) { m_iEventPolls = polls; }
    // The next occlusion queries ended answer these pixel counts, each after
    // its number of S_FALSE polls; when the script is used up a query
    // answers 0 at once.
    void ScriptOcclusionResult(uint32_t pixels, uint32_t polls);
    // The k-th creation of a kind from now on (1 = the next) fails with `code`.
    void FailCreate(CreateKind kind, uint32_t nth, Result code);
    // The next `count` locks answer ERR_NOTAVAILABLE.
    void FailLocks(uint32_t count) { m_iFailLocks = count; }
    // The next `count` GetRenderTargetData calls fail.
    void FailGetRenderTargetData(uint32_t count) { m_iFailReadBacks = count; }
    void RefuseQueries(bool refuse) { m_bRefuseQueries = refuse; }
    void RefuseVertexDeclarations(bool refuse) { m_bRefuseDeclarations = refuse; }
    // Extra bytes at the end of every row of surfaces created from now on.
    void SetPitchPadding(uint32_t bytes) { m_iPitchPadding = bytes; }
    // Called inside every device call on the calling thread (tests use it to
    // call in from another thread meanwhile).
    void SetCallHook(std::function<void(Call)> hook) { m_Hook = std::move(hook); }

private:
    friend class System;
    friend class Object;
    friend class Surface;
    friend class BaseTexture;
    friend class Buffer;
    friend class Query;
    friend class SwapChain;
    friend class CallScope;
    Device(System* system, uint32_t adapter, uint32_t deviceType, uint32_t behaviour);
    ~Device() override;

    // Object registry.
    void Register(Object* object);
    void Unregister(Object* object);
    void DetachAll();

    // Recording.
    void Record(Call call, Result result, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                uint32_t a4 = 0, uint32_t a5 = 0);
    void RaiseFlag(Flag flag, Call call, const char* format, ...);
    void TakeSnapshot(Call call, const uint32_t* args, const void* vertices = nullptr, size_t bytes = 0);
    bool EnterCall(Call call);
    void LeaveCall(bool owner);

    // Creation helpers.
    bool ScriptedFailure(CreateKind kind, Result* code);
    Result CheckFormat(uint32_t usage, uint32_t resourceType, uint32_t format) const;
    Result ChargeMemory(uint32_t pool, uint64_t bytes);
    void RefundMemory(uint32_t pool, uint64_t bytes);
    Result MakeSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool, uint32_t usage,
                       uint32_t multiSample, uint32_t quality, bool lockable, Surface** out);
    template <class T> Result MakeTexture(T* texture, uint32_t width, uint32_t height, uint32_t* levels,
                                          uint32_t faces, uint32_t usage, uint32_t format, uint32_t pool,
                                          void* shared);
    template <class T> Result MakeBuffer(T** out, CreateKind kind, uint32_t length, uint32_t usage, uint32_t format,
                                         uint32_t pool, void* shared);
    template <class T> Result MakeShader(T** out, bool pixel, const void* code, uint32_t size);
    // The first draw that binds a shader translates it.
    void BindShadersForDraw();
    // A draw went out with the bound shaders.
    void CountShaderDraw();
    Result BuildSwapChain(SwapChain* chain, const PresentParameters& params);
    Result MakeImplicit(const PresentParameters& params);
    void ReleaseImplicit();
    void ResetState();
    void DropBindings();
    Result ValidatePresentParameters(PresentParameters* params) const;
    template <class T> void Bind(T*& slot, T* object);

    // Draw checks.
    Result CheckDraw(Call call, uint32_t type, uint32_t primitiveCount, bool indexed, bool user);
    Result CheckStreamRange(Call call, uint32_t firstVertex, uint32_t vertexCount);
    // Runs the pixel function registered for the bound pixel shader over
    // the draw's pixels on render target 0 (plat_gfx9_shading.h); the
    // draw's first vertex at `vertices`, `stride` bytes apart.
    void ShadeDraw(uint32_t type, const uint8_t* vertices, uint32_t stride, uint32_t primitiveCount);

    // Query script.
    void ScriptQueryEnd(Query* query);
    bool PollQuery(Query* query);

    System* m_pSystem;
    uint32_t m_iAdapter;
    uint32_t m_iDeviceType;
    uint32_t m_iBehaviour;
    Caps m_Caps;

    mutable std::mutex m_RegistryMutex;
    Object* m_pLive = nullptr;
    uint32_t m_iLiveCount = 0;

    // Implicit swap chain and depth-stencil surface.
    SwapChain* m_pSwapChain = nullptr;
    Surface* m_pAutoDepth = nullptr;

    // State.
    enum class Life { Working, Lost, NotReset };
    Life m_Life = Life::Working;
    bool m_bInScene = false;
    uint32_t m_RenderStates[RENDERSTATE_COUNT] = {};
    uint32_t m_SamplerStates[SAMPLER_SLOTS][SAMPLERSTATE_LAST + 1] = {};
    BaseTexture* m_Textures[SAMPLER_SLOTS] = {};
    Surface* m_RenderTargets[MAX_RENDERTARGETS] = {};
    Surface* m_pDepthStencil = nullptr;
    VertexBuffer* m_Streams[MAX_STREAMS] = {};
    uint32_t m_StreamOffset[MAX_STREAMS] = {};
    uint32_t m_StreamStride[MAX_STREAMS] = {};
    uint32_t m_StreamFreq[MAX_STREAMS] = {};
    bool m_bUserStream = false;
    IndexBuffer* m_pIndices = nullptr;
    VertexDeclaration* m_pDeclaration = nullptr;
    VertexShader* m_pVertexShader = nullptr;
    PixelShader* m_pPixelShader = nullptr;
    float m_VSFloat[VS_FLOAT_REGISTERS][4] = {};
    float m_PSFloat[PS_FLOAT_REGISTERS][4] = {};
    int32_t m_VSInt[INT_REGISTERS][4] = {};
    int32_t m_PSInt[INT_REGISTERS][4] = {};
    int32_t m_VSBool[BOOL_REGISTERS] = {};
    int32_t m_PSBool[BOOL_REGISTERS] = {};
    Viewport m_Viewport = {};
    Rect m_Scissor = {};
    float m_ClipPlanes[MAX_CLIPPLANES][4] = {};
    GammaRamp m_Gamma = {};
    uint32_t m_iGammaFlags = 0;
    uint32_t m_iPresents = 0;

    // Memory.
    std::atomic<uint64_t> m_iDefaultBytes{0};
    std::atomic<uint64_t> m_iManagedBytes{0};
    uint32_t m_iPitchPadding = 0;

    // Recording.
    Counters m_Counters;
    Counters m_FrameStart;
    Counters m_LastFrame;
    uint64_t m_iCallNumber = 0;
    std::vector<CallRecord> m_Log;
    size_t m_iLogCapacity = 0;
    size_t m_iLogNext = 0;
    std::vector<DrawSnapshot*> m_Snapshots;
    size_t m_iSnapshotCapacity = 0;
    size_t m_iSnapshotNext = 0;
    std::vector<FlagRecord> m_Flags;
    size_t m_iFlagNext = 0;
    mutable std::mutex m_RecordMutex;

    // Threads.
    std::atomic<std::thread::id> m_Owner{};
    uint32_t m_iOwnerDepth = 0;
    std::recursive_mutex m_SerialMutex; // with CREATE_MULTITHREADED
    std::function<void(Call)> m_Hook;
    bool m_bInHook = false;

    // Scripts.
    std::vector<Result> m_CooperativeScript;
    size_t m_iCooperativeNext = 0;
    uint32_t m_iEventPolls = 0;
    struct OcclusionAnswer {
        uint32_t pixels;
        uint32_t polls;
    };
    std::vector<OcclusionAnswer> m_OcclusionScript;
    size_t m_iOcclusionNext = 0;
    struct CreateFault {
        CreateKind kind;
        uint32_t remaining;
        Result code;
    };
    std::vector<CreateFault> m_CreateFaults;
    uint32_t m_iFailLocks = 0;
    uint32_t m_iFailReadBacks = 0;
    bool m_bRefuseQueries = false;
    bool m_bRefuseDeclarations = false;
};

} // namespace plat::gfx9
