// The gfx9 device: life (creation, loss, reset, present), the object
// registry and its leak list, recording, and the scripts tests set.
#include "plat_gfx9_internal.h"
#include "plat_debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace plat::gfx9 {

// ---- Creation and destruction ----------------------------------------------------------

Device::Device(System* system, uint32_t adapter, uint32_t deviceType, uint32_t behaviour)
    : Object(ObjectKind::Device, nullptr), m_pSystem(system), m_iAdapter(adapter), m_iDeviceType(deviceType),
      m_iBehaviour(behaviour)
{
    m_pSystem->AddRef();
    m_pSystem->GetDeviceCaps(adapter, deviceType, &m_Caps);
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t v = uint16_t(i * 257);
        m_Gamma.red[i] = m_Gamma.green[i] = m_Gamma.blue[i] = v;
    }
}

Device* Device::CreateHeadless(uint32_t width, uint32_t height)
{
    if (!width || !height)
        return nullptr;
    System* system = CreateSystem(SDK_VERSION);
    if (!system)
        return nullptr;
    PresentParameters params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = FMT_A8R8G8B8;
    params.windowed = true;
    params.swapEffect = SWAPEFFECT_COPY;
    params.flags = PRESENTFLAG_LOCKABLE_BACKBUFFER;
    Device* device = nullptr;
    system->CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
    system->Release(); // the device holds its own reference
    return device;
}

Device::~Device()
{
    DropBindings();
    ReleaseImplicit();
    for (DrawSnapshot* s : m_Snapshots)
        delete s;
    // Whatever is still alive now was never released by its owner.
    char line[256];
    char text[300];
    std::lock_guard<std::mutex> lock(m_RegistryMutex);
    for (Object* o = m_pLive; o; o = o->m_pNextLive) {
        o->Describe(line, sizeof(line));
        std::snprintf(text, sizeof(text), "gfx9 leak: %s, %u references", line, o->GetRefCount());
        m_pSystem->AddLeak(text);
        OutputDebugString(text);
    }
    DetachAll();
    m_pSystem->Release();
}

uint32_t Device::Release()
{
    return Object::Release();
}

void Device::Register(Object* object)
{
    std::lock_guard<std::mutex> lock(m_RegistryMutex);
    object->m_pNextLive = m_pLive;
    if (m_pLive)
        m_pLive->m_pPrevLive = object;
    m_pLive = object;
    ++m_iLiveCount;
}

void Device::Unregister(Object* object)
{
    std::lock_guard<std::mutex> lock(m_RegistryMutex);
    if (object->m_pPrevLive)
        object->m_pPrevLive->m_pNextLive = object->m_pNextLive;
    else
        m_pLive = object->m_pNextLive;
    if (object->m_pNextLive)
        object->m_pNextLive->m_pPrevLive = object->m_pPrevLive;
    object->m_pPrevLive = object->m_pNextLive = nullptr;
    --m_iLiveCount;
}

// Called with the registry locked.
void Device::DetachAll()
{
    for (Object* o = m_pLive; o;) {
        Object* next = o->m_pNextLive;
        o->m_pDevice = nullptr;
        o->m_pPrevLive = o->m_pNextLive = nullptr;
        o = next;
    }
    m_pLive = nullptr;
    m_iLiveCount = 0;
}

uint32_t Device::GetLiveObjectCount() const
{
    std::lock_guard<std::mutex> lock(m_RegistryMutex);
    return m_iLiveCount;
}

// ---- Threads ---------------------------------------------------------------------

bool Device::EnterCall(Call call)
{
    if (m_iBehaviour & CREATE_MULTITHREADED) {
        m_SerialMutex.lock();
        return true;
    }
    const std::thread::id me = std::this_thread::get_id();
    std::thread::id seen{};
    bool owner = true;
    if (m_Owner.compare_exchange_strong(seen, me))
        m_iOwnerDepth = 1;
    else if (seen == me)
        ++m_iOwnerDepth;
    else {
        owner = false;
        RaiseFlag(Flag::ConcurrentCall, call, "%s while another thread is inside the device", CallName(call));
    }
    if (owner && m_Hook && !m_bInHook) {
        m_bInHook = true;
        m_Hook(call);
        m_bInHook = false;
    }
    return owner;
}

void Device::LeaveCall(bool owner)
{
    if (m_iBehaviour & CREATE_MULTITHREADED) {
        m_SerialMutex.unlock();
        return;
    }
    if (owner && --m_iOwnerDepth == 0)
        m_Owner.store(std::thread::id{});
}

// ---- Recording -----------------------------------------------------------------------

void Device::Record(Call call, Result result, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                    uint32_t a5)
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    ++m_Counters.calls[uint32_t(call)];
    ++m_iCallNumber;
    if (m_iLogCapacity) {
        CallRecord record{call, {a0, a1, a2, a3, a4, a5}, result};
        if (m_Log.size() < m_iLogCapacity)
            m_Log.push_back(record);
        else
            m_Log[m_iLogNext] = record;
        m_iLogNext = (m_iLogNext + 1) % m_iLogCapacity;
    }
}

void Device::RaiseFlag(Flag flag, Call call, const char* format, ...)
{
    FlagRecord record{flag, call, {}};
    va_list args;
    va_start(args, format);
    std::vsnprintf(record.text, sizeof(record.text), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    ++m_Counters.flags[uint32_t(flag)];
    constexpr size_t KEEP = 256;
    if (m_Flags.size() < KEEP)
        m_Flags.push_back(record);
    else
        m_Flags[m_iFlagNext] = record;
    m_iFlagNext = (m_iFlagNext + 1) % KEEP;
}

void Device::SetCallLogCapacity(size_t capacity)
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    m_iLogCapacity = capacity;
    m_Log.clear();
    m_iLogNext = 0;
}

void Device::SetSnapshotCapacity(size_t capacity)
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    for (DrawSnapshot* s : m_Snapshots)
        delete s;
    m_Snapshots.clear();
    m_iSnapshotCapacity = capacity;
    m_iSnapshotNext = 0;
}

std::vector<CallRecord> Device::GetCallLog() const
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    std::vector<CallRecord> out;
    if (m_Log.size() < m_iLogCapacity)
        return m_Log;
    out.reserve(m_Log.size());
    for (size_t i = 0; i < m_Log.size(); ++i)
        out.push_back(m_Log[(m_iLogNext + i) % m_Log.size()]);
    return out;
}

std::vector<const DrawSnapshot*> Device::GetSnapshots() const
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    std::vector<const DrawSnapshot*> out;
    const size_t n = m_Snapshots.size();
    const size_t first = n < m_iSnapshotCapacity ? 0 : m_iSnapshotNext;
    for (size_t i = 0; i < n; ++i)
        out.push_back(m_Snapshots[(first + i) % n]);
    return out;
}

std::vector<FlagRecord> Device::GetFlags() const
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    std::vector<FlagRecord> out;
    const size_t n = m_Flags.size();
    const size_t first = n < 256 ? 0 : m_iFlagNext;
    for (size_t i = 0; i < n; ++i)
        out.push_back(m_Flags[(first + i) % n]);
    return out;
}

void Device::ClearRecords()
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    m_Log.clear();
    m_iLogNext = 0;
    for (DrawSnapshot* s : m_Snapshots)
        delete s;
    m_Snapshots.clear();
    m_iSnapshotNext = 0;
    m_Flags.clear();
    m_iFlagNext = 0;
}

void Device::TakeSnapshot(Call call, const uint32_t* args, const void* vertices, size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    if (!m_iSnapshotCapacity)
        return;
    DrawSnapshot* s;
    if (m_Snapshots.size() < m_iSnapshotCapacity) {
        s = new DrawSnapshot;
        m_Snapshots.push_back(s);
    } else {
        s = m_Snapshots[m_iSnapshotNext];
    }
    m_iSnapshotNext = (m_iSnapshotNext + 1) % m_iSnapshotCapacity;
    s->callNumber = m_iCallNumber;
    s->call = call;
    if (vertices)
        s->vertices.assign(static_cast<const uint8_t*>(vertices), static_cast<const uint8_t*>(vertices) + bytes);
    else
        s->vertices.clear();
    std::memcpy(s->args, args, sizeof(s->args));
    s->vertexShader = m_pVertexShader ? m_pVertexShader->GetId() : 0;
    s->pixelShader = m_pPixelShader ? m_pPixelShader->GetId() : 0;
    s->vertexShaderLabel = m_pVertexShader ? m_pVertexShader->Label() : std::string();
    s->pixelShaderLabel = m_pPixelShader ? m_pPixelShader->Label() : std::string();
    s->declaration = m_pDeclaration ? m_pDeclaration->GetId() : 0;
    s->indexBuffer = m_pIndices ? m_pIndices->GetId() : 0;
    for (uint32_t i = 0; i < MAX_STREAMS; ++i) {
        s->streams[i] = {m_Streams[i] ? m_Streams[i]->GetId() : 0, m_StreamOffset[i], m_StreamStride[i],
                         m_StreamFreq[i]};
        if (i == 0 && m_bUserStream)
            s->streams[0].buffer = 0xFFFFFFFFu;
    }
    for (uint32_t i = 0; i < SAMPLER_SLOTS; ++i)
        s->textures[i] = m_Textures[i] ? m_Textures[i]->GetId() : 0;
    std::memcpy(s->samplerStates, m_SamplerStates, sizeof(m_SamplerStates));
    for (uint32_t i = 0; i < MAX_RENDERTARGETS; ++i)
        s->renderTargets[i] = m_RenderTargets[i] ? m_RenderTargets[i]->GetId() : 0;
    s->depthStencil = m_pDepthStencil ? m_pDepthStencil->GetId() : 0;
    s->viewport = m_Viewport;
    s->scissor = m_Scissor;
    std::memcpy(s->renderStates, m_RenderStates, sizeof(m_RenderStates));
    std::memcpy(s->vsFloat, m_VSFloat, sizeof(m_VSFloat));
    std::memcpy(s->psFloat, m_PSFloat, sizeof(m_PSFloat));
    std::memcpy(s->vsInt, m_VSInt, sizeof(m_VSInt));
    std::memcpy(s->psInt, m_PSInt, sizeof(m_PSInt));
    std::memcpy(s->vsBool, m_VSBool, sizeof(m_VSBool));
    std::memcpy(s->psBool, m_PSBool, sizeof(m_PSBool));
}

// ---- Scripts ---------------------------------------------------------------------

void Device::ScriptCooperativeLevel(const std::vector<Result>& answers)
{
    m_CooperativeScript = answers;
    m_iCooperativeNext = 0;
}

void Device::LoseDevice()
{
    m_Life = Life::Lost;
}

void Device::ScriptOcclusionResult(uint32_t pixels, uint32_t polls)
{
    m_OcclusionScript.push_back({pixels, polls});
}

void Device::FailCreate(CreateKind kind, uint32_t nth, Result code)
{
    if (nth)
        m_CreateFaults.push_back({kind, nth, code});
}

bool Device::ScriptedFailure(CreateKind kind, Result* code)
{
    bool failed = false;
    for (size_t i = 0; i < m_CreateFaults.size();) {
        CreateFault& f = m_CreateFaults[i];
        if (f.kind == kind && --f.remaining == 0) {
            if (!failed)
                *code = f.code;
            failed = true;
            m_CreateFaults.erase(m_CreateFaults.begin() + long(i));
            continue;
        }
        ++i;
    }
    return failed;
}

void Device::ScriptQueryEnd(Query* query)
{
    if (query->m_iType == QUERYTYPE_EVENT) {
        query->m_iResult = 1;
        if (m_iEventPolls == READY_AT_PRESENT) {
            query->m_iPollsLeft = 0;
            query->m_iReadyAtPresent = m_iPresents + 1;
        } else {
            query->m_iPollsLeft = m_iEventPolls;
            query->m_iReadyAtPresent = 0;
        }
        return;
    }
    OcclusionAnswer answer{0, 0};
    if (m_iOcclusionNext < m_OcclusionScript.size())
        answer = m_OcclusionScript[m_iOcclusionNext++];
    query->m_iResult = answer.pixels;
    query->m_iPollsLeft = answer.polls;
    query->m_iReadyAtPresent = 0;
}

bool Device::PollQuery(Query* query)
{
    if (query->m_iReadyAtPresent)
        return m_iPresents >= query->m_iReadyAtPresent;
    if (query->m_iPollsLeft) {
        --query->m_iPollsLeft;
        return false;
    }
    return true;
}

// ---- Device life ------------------------------------------------------------------

Result Device::TestCooperativeLevel()
{
    CallScope scope(this, Call::TestCooperativeLevel);
    if (m_iCooperativeNext < m_CooperativeScript.size()) {
        Result answer = m_CooperativeScript[m_iCooperativeNext++];
        m_Life = answer == ERR_DEVICELOST       ? Life::Lost
                 : answer == ERR_DEVICENOTRESET ? Life::NotReset
                                                : Life::Working;
    }
    Result r = m_Life == Life::Working ? OK : m_Life == Life::Lost ? ERR_DEVICELOST : ERR_DEVICENOTRESET;
    Record(Call::TestCooperativeLevel, r);
    return r;
}

uint32_t Device::GetAvailableTextureMem()
{
    CallScope scope(this, Call::GetAvailableTextureMem);
    const AdapterConfig* a = m_pSystem->GetAdapterConfig(m_iAdapter);
    uint64_t used = m_iDefaultBytes + m_iManagedBytes;
    uint64_t total = a ? a->textureMemory : 0;
    uint64_t left = total > used ? total - used : 0;
    Record(Call::GetAvailableTextureMem, OK);
    return left > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(left);
}

Result Device::GetDeviceCaps(Caps* out)
{
    CallScope scope(this, Call::GetDeviceCaps);
    Result r = out ? OK : ERR_INVALIDCALL;
    if (out)
        *out = m_Caps;
    Record(Call::GetDeviceCaps, r);
    return r;
}

Result Device::GetDisplayMode(uint32_t swapChain, DisplayMode* out)
{
    CallScope scope(this, Call::GetDisplayMode);
    Result r = ERR_INVALIDCALL;
    if (out && swapChain == 0) {
        const PresentParameters& p = m_pSwapChain->m_Params;
        if (p.windowed)
            m_pSystem->GetAdapterDisplayMode(m_iAdapter, out);
        else
            *out = {p.backBufferWidth, p.backBufferHeight, p.fullScreenRefreshRate,
                    p.backBufferFormat == FMT_A8R8G8B8 ? uint32_t(FMT_X8R8G8B8) : p.backBufferFormat};
        r = OK;
    }
    Record(Call::GetDisplayMode, r, swapChain);
    return r;
}

Result Device::GetCreationParameters(uint32_t* adapter, uint32_t* deviceType, uint32_t* behaviour) const
{
    if (adapter)
        *adapter = m_iAdapter;
    if (deviceType)
        *deviceType = m_iDeviceType;
    if (behaviour)
        *behaviour = m_iBehaviour;
    return OK;
}

Result Device::ValidatePresentParameters(PresentParameters* p) const
{
    const AdapterConfig* a = m_pSystem->GetAdapterConfig(m_iAdapter);
    if (!a)
        return ERR_INVALIDCALL;
    if (p->backBufferCount == 0)
        p->backBufferCount = 1;
    if (p->backBufferCount > 3 || p->swapEffect < SWAPEFFECT_DISCARD || p->swapEffect > SWAPEFFECT_COPY)
        return ERR_INVALIDCALL;
    if (p->swapEffect == SWAPEFFECT_COPY && p->backBufferCount != 1)
        return ERR_INVALIDCALL;
    if (!p->backBufferWidth || !p->backBufferHeight || p->backBufferWidth > 16384 || p->backBufferHeight > 16384)
        return ERR_INVALIDCALL;
    if (p->windowed) {
        if (p->backBufferFormat == FMT_UNKNOWN)
            p->backBufferFormat = a->desktop.format;
        if (m_pSystem->CheckDeviceType(m_iAdapter, m_iDeviceType, a->desktop.format, p->backBufferFormat, true) !=
            OK)
            return ERR_INVALIDCALL;
    } else {
        uint32_t display = p->backBufferFormat == FMT_A8R8G8B8 ? uint32_t(FMT_X8R8G8B8) : p->backBufferFormat;
        if (m_pSystem->CheckDeviceType(m_iAdapter, m_iDeviceType, display, p->backBufferFormat, false) != OK)
            return ERR_INVALIDCALL;
        bool found = false;
        for (const DisplayMode& m : a->modes)
            found |= m.format == display && m.width == p->backBufferWidth && m.height == p->backBufferHeight &&
                     (p->fullScreenRefreshRate == 0 || p->fullScreenRefreshRate == m.refreshRate);
        if (!found)
            return ERR_INVALIDCALL;
    }
    if (p->multiSampleType != MULTISAMPLE_NONE) {
        uint32_t qualities = 0;
        if (p->swapEffect != SWAPEFFECT_DISCARD || (p->flags & PRESENTFLAG_LOCKABLE_BACKBUFFER) ||
            m_pSystem->CheckDeviceMultiSampleType(m_iAdapter, m_iDeviceType, p->backBufferFormat, p->windowed,
                                                  p->multiSampleType, &qualities) != OK ||
            p->multiSampleQuality >= qualities)
            return ERR_INVALIDCALL;
    }
    if (p->enableAutoDepthStencil) {
        if (!GetFormatInfo(p->autoDepthStencilFormat).depth ||
            m_pSystem->CheckDepthStencilMatch(m_iAdapter, m_iDeviceType, a->desktop.format, p->backBufferFormat,
                                              p->autoDepthStencilFormat) != OK)
            return ERR_INVALIDCALL;
        if (p->multiSampleType != MULTISAMPLE_NONE &&
            m_pSystem->CheckDeviceMultiSampleType(m_iAdapter, m_iDeviceType, p->autoDepthStencilFormat, p->windowed,
                                                  p->multiSampleType, nullptr) != OK)
            return ERR_INVALIDCALL;
    }
    switch (p->presentationInterval) {
    case PRESENT_INTERVAL_DEFAULT:
    case PRESENT_INTERVAL_ONE:
    case 2:
    case 4:
    case 8:
    case PRESENT_INTERVAL_IMMEDIATE:
        break;
    default:
        return ERR_INVALIDCALL;
    }
    return OK;
}

Result Device::BuildSwapChain(SwapChain* chain, const PresentParameters& p)
{
    chain->m_Params = p;
    const bool lockable = (p.flags & PRESENTFLAG_LOCKABLE_BACKBUFFER) && p.multiSampleType == MULTISAMPLE_NONE;
    for (uint32_t i = 0; i < p.backBufferCount; ++i) {
        Surface* back = nullptr;
        Result r = MakeSurface(p.backBufferWidth, p.backBufferHeight, p.backBufferFormat, POOL_DEFAULT,
                               USAGE_RENDERTARGET, p.multiSampleType, p.multiSampleQuality, lockable, &back);
        if (r != OK)
            return r;
        chain->m_BackBuffers.push_back(back);
    }
    return OK;
}

Result Device::MakeImplicit(const PresentParameters& p)
{
    m_pSwapChain = new SwapChain(this);
    Result r = BuildSwapChain(m_pSwapChain, p);
    if (r == OK && p.enableAutoDepthStencil)
        r = MakeSurface(p.backBufferWidth, p.backBufferHeight, p.autoDepthStencilFormat, POOL_DEFAULT,
                        USAGE_DEPTHSTENCIL, p.multiSampleType, p.multiSampleQuality, false, &m_pAutoDepth);
    if (r != OK) {
        ReleaseImplicit();
        return r;
    }
    ResetState();
    return OK;
}

void Device::ReleaseImplicit()
{
    SafeRelease(m_pAutoDepth);
    SafeRelease(m_pSwapChain);
}

void Device::DropBindings()
{
    for (BaseTexture*& t : m_Textures)
        Bind<BaseTexture>(t, nullptr);
    for (Surface*& s : m_RenderTargets)
        Bind<Surface>(s, nullptr);
    Bind<Surface>(m_pDepthStencil, nullptr);
    for (VertexBuffer*& b : m_Streams)
        Bind<VertexBuffer>(b, nullptr);
    Bind<IndexBuffer>(m_pIndices, nullptr);
    Bind<VertexDeclaration>(m_pDeclaration, nullptr);
    Bind<VertexShader>(m_pVertexShader, nullptr);
    Bind<PixelShader>(m_pPixelShader, nullptr);
}

void Device::ResetState()
{
    DropBindings();
    for (uint32_t s = 0; s < RENDERSTATE_COUNT; ++s)
        m_RenderStates[s] = IsValidRenderState(s) ? DefaultRenderState(s) : 0;
    m_RenderStates[RS_ZENABLE] = m_pAutoDepth ? 1 : 0;
    m_RenderStates[RS_POINTSIZE_MAX] = DefaultRenderState(RS_POINTSIZE_MAX);
    for (auto& sampler : m_SamplerStates)
        for (uint32_t s = 0; s <= SAMPLERSTATE_LAST; ++s)
            sampler[s] = DefaultSamplerState(s);
    std::memset(m_VSFloat, 0, sizeof(m_VSFloat));
    std::memset(m_PSFloat, 0, sizeof(m_PSFloat));
    std::memset(m_VSInt, 0, sizeof(m_VSInt));
    std::memset(m_PSInt, 0, sizeof(m_PSInt));
    std::memset(m_VSBool, 0, sizeof(m_VSBool));
    std::memset(m_PSBool, 0, sizeof(m_PSBool));
    std::memset(m_ClipPlanes, 0, sizeof(m_ClipPlanes));
    for (uint32_t i = 0; i < MAX_STREAMS; ++i) {
        m_StreamOffset[i] = m_StreamStride[i] = 0;
        m_StreamFreq[i] = 1;
    }
    m_bUserStream = false;
    m_bInScene = false;
    Surface* back = m_pSwapChain->m_BackBuffers[0];
    Bind(m_RenderTargets[0], back);
    Bind(m_pDepthStencil, m_pAutoDepth);
    m_Viewport = {0, 0, back->GetWidth(), back->GetHeight(), 0.0f, 1.0f};
    m_Scissor = {0, 0, int32_t(back->GetWidth()), int32_t(back->GetHeight())};
}

Result Device::Reset(PresentParameters* params)
{
    CallScope scope(this, Call::Reset);
    Result r = OK;
    if (!params)
        r = ERR_INVALIDCALL;
    else if (m_Life == Life::Lost)
        r = ERR_DEVICELOST;
    else if (ScriptedFailure(CreateKind::Reset, &r))
        m_Life = Life::NotReset;
    if (r != OK) {
        Record(Call::Reset, r);
        return r;
    }
    DropBindings();
    m_bInScene = false;
    // Every default-pool object must be gone, and nobody may hold the
    // device's own back buffers or depth-stencil surface.
    uint32_t blocking = 0;
    {
        std::lock_guard<std::mutex> lock(m_RegistryMutex);
        for (Object* o = m_pLive; o; o = o->m_pNextLive) {
            switch (o->GetKind()) {
            case ObjectKind::Surface: {
                Surface* s = static_cast<Surface*>(o);
                bool implicit = s == m_pAutoDepth;
                for (Surface* b : m_pSwapChain->m_BackBuffers)
                    implicit |= s == b;
                if (implicit ? s->GetRefCount() > 1 : s->GetPool() == POOL_DEFAULT)
                    ++blocking;
                break;
            }
            case ObjectKind::Texture:
            case ObjectKind::CubeTexture:
                blocking += static_cast<BaseTexture*>(o)->GetPool() == POOL_DEFAULT;
                break;
            case ObjectKind::VertexBuffer:
            case ObjectKind::IndexBuffer:
                blocking += static_cast<Buffer*>(o)->GetPool() == POOL_DEFAULT;
                break;
            case ObjectKind::Query:
                ++blocking;
                break;
            case ObjectKind::SwapChain:
                blocking += o != m_pSwapChain || o->GetRefCount() > 1;
                break;
            default:
                break;
            }
        }
    }
    PresentParameters p = *params;
    if (blocking || ValidatePresentParameters(&p) != OK) {
        m_Life = Life::NotReset;
        Record(Call::Reset, ERR_INVALIDCALL, blocking);
        return ERR_INVALIDCALL;
    }
    *params = p;
    ReleaseImplicit();
    r = MakeImplicit(p);
    m_Life = r == OK ? Life::Working : Life::NotReset;
    Record(Call::Reset, r);
    return r;
}

Result Device::Present(const Rect*, const Rect*, void*, const void*)
{
    CallScope scope(this, Call::Present);
    if (m_bInScene)
        RaiseFlag(Flag::OutsideScene, Call::Present, "Present inside a scene");
    if (m_Life != Life::Working) {
        Record(Call::Present, ERR_DEVICELOST);
        return ERR_DEVICELOST;
    }
    ++m_iPresents;
    ++m_pSwapChain->m_iPresents;
    Record(Call::Present, OK, m_iPresents);
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    for (uint32_t i = 0; i < CALL_COUNT; ++i)
        m_LastFrame.calls[i] = m_Counters.calls[i] - m_FrameStart.calls[i];
    for (uint32_t i = 0; i < FLAG_COUNT; ++i)
        m_LastFrame.flags[i] = m_Counters.flags[i] - m_FrameStart.flags[i];
    for (uint32_t i = 0; i < RENDERSTATE_COUNT; ++i)
        m_LastFrame.renderStateSets[i] = m_Counters.renderStateSets[i] - m_FrameStart.renderStateSets[i];
    m_LastFrame.primitives = m_Counters.primitives - m_FrameStart.primitives;
    m_FrameStart = m_Counters;
    return OK;
}

Result Device::CreateAdditionalSwapChain(PresentParameters* params, SwapChain** out)
{
    CallScope scope(this, Call::CreateAdditionalSwapChain);
    Result r = OK;
    if (!params || !out || !params->windowed)
        r = ERR_INVALIDCALL;
    else if (ScriptedFailure(CreateKind::SwapChain, &r))
        ;
    else if ((r = ValidatePresentParameters(params)) == OK) {
        SwapChain* chain = new SwapChain(this);
        r = BuildSwapChain(chain, *params);
        if (r == OK)
            *out = chain;
        else
            chain->Release();
    }
    if (r != OK && out)
        *out = nullptr;
    Record(Call::CreateAdditionalSwapChain, r);
    return r;
}

Result Device::GetSwapChain(uint32_t index, SwapChain** out)
{
    CallScope scope(this, Call::GetSwapChain);
    Result r = index == 0 && out ? OK : ERR_INVALIDCALL;
    if (r == OK) {
        m_pSwapChain->AddRef();
        *out = m_pSwapChain;
    }
    Record(Call::GetSwapChain, r, index);
    return r;
}

Result Device::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface** out)
{
    CallScope scope(this, Call::GetBackBuffer);
    Result r = ERR_INVALIDCALL;
    if (out)
        *out = nullptr;
    if (swapChain == 0 && out && type == BACKBUFFER_TYPE_MONO && index < m_pSwapChain->m_BackBuffers.size()) {
        *out = m_pSwapChain->m_BackBuffers[index];
        (*out)->AddRef();
        r = OK;
    }
    Record(Call::GetBackBuffer, r, swapChain, index);
    return r;
}

void Device::SetGammaRamp(uint32_t swapChain, uint32_t flags, const GammaRamp* ramp)
{
    CallScope scope(this, Call::SetGammaRamp);
    if (swapChain == 0 && ramp) {
        m_Gamma = *ramp;
        m_iGammaFlags = flags;
    }
    Record(Call::SetGammaRamp, OK, swapChain, flags);
}

void Device::GetGammaRamp(uint32_t swapChain, GammaRamp* out)
{
    CallScope scope(this, Call::GetGammaRamp);
    if (swapChain == 0 && out)
        *out = m_Gamma;
    Record(Call::GetGammaRamp, OK, swapChain);
}

// ---- Observing -----------------------------------------------------------------------

uint32_t Device::PeekRenderState(uint32_t state) const
{
    return state < RENDERSTATE_COUNT ? m_RenderStates[state] : 0;
}

uint32_t Device::PeekSamplerState(uint32_t sampler, uint32_t state) const
{
    int slot = SamplerSlot(sampler);
    return slot >= 0 && state <= SAMPLERSTATE_LAST ? m_SamplerStates[slot][state] : 0;
}

BaseTexture* Device::PeekTexture(uint32_t sampler) const
{
    int slot = SamplerSlot(sampler);
    return slot >= 0 ? m_Textures[slot] : nullptr;
}

Surface* Device::PeekRenderTarget(uint32_t index) const
{
    return index < MAX_RENDERTARGETS ? m_RenderTargets[index] : nullptr;
}

Surface* Device::PeekBackBuffer() const
{
    return m_pSwapChain ? m_pSwapChain->m_BackBuffers[0] : nullptr;
}

const float* Device::PeekClipPlane(uint32_t index) const
{
    return index < MAX_CLIPPLANES ? m_ClipPlanes[index] : nullptr;
}

const StreamSnapshot Device::PeekStream(uint32_t stream) const
{
    if (stream >= MAX_STREAMS)
        return {0, 0, 0, 0};
    return {m_Streams[stream] ? m_Streams[stream]->GetId() : 0, m_StreamOffset[stream], m_StreamStride[stream],
            m_StreamFreq[stream]};
}

const float* Device::PeekVertexConstant(uint32_t reg) const
{
    return reg < VS_FLOAT_REGISTERS ? m_VSFloat[reg] : nullptr;
}

const float* Device::PeekPixelConstant(uint32_t reg) const
{
    return reg < PS_FLOAT_REGISTERS ? m_PSFloat[reg] : nullptr;
}

int32_t Device::PeekVertexBool(uint32_t reg) const
{
    return reg < BOOL_REGISTERS ? m_VSBool[reg] : 0;
}

int32_t Device::PeekPixelBool(uint32_t reg) const
{
    return reg < BOOL_REGISTERS ? m_PSBool[reg] : 0;
}

const PresentParameters& Device::PeekPresentParameters() const
{
    return m_pSwapChain->m_Params;
}

// ---- Swap chains -------------------------------------------------------------------

SwapChain::~SwapChain()
{
    for (Surface* s : m_BackBuffers)
        s->Release();
}

Result SwapChain::GetBackBuffer(uint32_t index, uint32_t type, Surface** out)
{
    if (!out)
        return ERR_INVALIDCALL;
    *out = nullptr;
    if (!GetDevice() || type != BACKBUFFER_TYPE_MONO || index >= m_BackBuffers.size())
        return ERR_INVALIDCALL;
    *out = m_BackBuffers[index];
    (*out)->AddRef();
    return OK;
}

Result SwapChain::GetPresentParameters(PresentParameters* out) const
{
    if (!out)
        return ERR_INVALIDCALL;
    *out = m_Params;
    return OK;
}

Result SwapChain::Present(const Rect*, const Rect*, void*, uint32_t)
{
    Device* device = GetDevice();
    if (!device)
        return ERR_INVALIDCALL;
    CallScope scope(device, Call::SwapChainPresent);
    Result r = device->m_Life == Device::Life::Working ? OK : ERR_DEVICELOST;
    if (r == OK)
        ++m_iPresents;
    device->Record(Call::SwapChainPresent, r, GetId());
    return r;
}

void SwapChain::Describe(char* out, size_t size) const
{
    std::snprintf(out, size, "SwapChain #%u %ux%u %s", GetId(), m_Params.backBufferWidth, m_Params.backBufferHeight,
                  FormatName(m_Params.backBufferFormat));
}

// ---- Queries ---------------------------------------------------------------------

Result Device::CreateQuery(uint32_t type, Query** out)
{
    CallScope scope(this, Call::CreateQuery);
    Result r = OK;
    if (out)
        *out = nullptr;
    if (type != QUERYTYPE_EVENT && type != QUERYTYPE_OCCLUSION)
        r = ERR_NOTAVAILABLE;
    else if (m_bRefuseQueries)
        r = ERR_NOTAVAILABLE;
    else if (out && ScriptedFailure(CreateKind::Query, &r))
        ;
    else if (out)
        *out = new Query(this, type);
    Record(Call::CreateQuery, r, type, out ? 1 : 0);
    return r;
}

Result Query::Issue(uint32_t flags)
{
    Device* device = GetDevice();
    if (!device)
        return ERR_INVALIDCALL;
    CallScope scope(device, Call::QueryIssue);
    Result r = OK;
    if (flags == ISSUE_BEGIN && m_iType == QUERYTYPE_OCCLUSION) {
        m_bBegun = true;
    } else if (flags == ISSUE_END) {
        m_bBegun = false;
        m_bEnded = true;
        device->ScriptQueryEnd(this);
    } else {
        r = ERR_INVALIDCALL;
    }
    device->Record(Call::QueryIssue, r, GetId(), flags);
    return r;
}

Result Query::GetData(void* data, uint32_t size, uint32_t flags)
{
    Device* device = GetDevice();
    if (!device)
        return ERR_INVALIDCALL;
    CallScope scope(device, Call::QueryGetData);
    Result r;
    if ((data && size != 4) || (!data && size != 0) || !m_bEnded)
        r = ERR_INVALIDCALL;
    else if (device->m_Life != Device::Life::Working)
        r = ERR_DEVICELOST;
    else if (!device->PollQuery(this))
        r = S_FALSE;
    else {
        r = OK;
        if (data)
            std::memcpy(data, &m_iResult, 4);
    }
    device->Record(Call::QueryGetData, r, GetId(), size, flags);
    return r;
}

void Query::Describe(char* out, size_t size) const
{
    std::snprintf(out, size, "Query #%u type %u", GetId(), m_iType);
}

} // namespace plat::gfx9
