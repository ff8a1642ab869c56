// gfx9 device state (targets, states, samplers, shaders, constants,
// streams) and draws. The device keeps every value it is sent and checks
// draws against what is bound; it draws nothing.
#include "plat_gfx9_internal.h"

#include <cstring>

namespace plat::gfx9 {

namespace {

uint32_t StateFloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

uint32_t VertexCount(uint32_t type, uint32_t primitives)
{
    switch (type) {
    case PT_POINTLIST:
        return primitives;
    case PT_LINELIST:
        return primitives * 2;
    case PT_LINESTRIP:
        return primitives + 1;
    case PT_TRIANGLELIST:
        return primitives * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

} // namespace

// ---- Targets and scenes ------------------------------------------------------------

Result Device::SetRenderTarget(uint32_t index, Surface* surface)
{
    CallScope scope(this, Call::SetRenderTarget);
    Result r = OK;
    if (index >= m_Caps.numSimultaneousRTs || index >= MAX_RENDERTARGETS || (index == 0 && !surface) ||
        (surface && (!(surface->GetUsage() & USAGE_RENDERTARGET) || surface->OwnerDevice() != this)))
        r = ERR_INVALIDCALL;
    if (r == OK) {
        Bind(m_RenderTargets[index], surface);
        if (index == 0) {
            m_Viewport = {0, 0, surface->GetWidth(), surface->GetHeight(), 0.0f, 1.0f};
            m_Scissor = {0, 0, int32_t(surface->GetWidth()), int32_t(surface->GetHeight())};
        }
    }
    Record(Call::SetRenderTarget, r, index, surface ? surface->GetId() : 0);
    return r;
}

Result Device::GetRenderTarget(uint32_t index, Surface** out)
{
    CallScope scope(this, Call::GetRenderTarget);
    Result r = ERR_INVALIDCALL;
    if (out) {
        *out = nullptr;
        if (index < MAX_RENDERTARGETS && m_RenderTargets[index]) {
            *out = m_RenderTargets[index];
            (*out)->AddRef();
            r = OK;
        } else if (index < MAX_RENDERTARGETS) {
            r = ERR_NOTFOUND;
        }
    }
    Record(Call::GetRenderTarget, r, index);
    return r;
}

Result Device::SetDepthStencilSurface(Surface* surface)
{
    CallScope scope(this, Call::SetDepthStencilSurface);
    Result r = OK;
    if (surface && (!(surface->GetUsage() & USAGE_DEPTHSTENCIL) || surface->OwnerDevice() != this))
        r = ERR_INVALIDCALL;
    if (r == OK)
        Bind(m_pDepthStencil, surface);
    Record(Call::SetDepthStencilSurface, r, surface ? surface->GetId() : 0);
    return r;
}

Result Device::GetDepthStencilSurface(Surface** out)
{
    CallScope scope(this, Call::GetDepthStencilSurface);
    Result r = ERR_INVALIDCALL;
    if (out) {
        *out = m_pDepthStencil;
        r = m_pDepthStencil ? OK : ERR_NOTFOUND;
        if (m_pDepthStencil)
            m_pDepthStencil->AddRef();
    }
    Record(Call::GetDepthStencilSurface, r);
    return r;
}

Result Device::BeginScene()
{
    CallScope scope(this, Call::BeginScene);
    Result r = OK;
    if (m_bInScene) {
        RaiseFlag(Flag::OutsideScene, Call::BeginScene, "BeginScene inside a scene");
        r = ERR_INVALIDCALL;
    } else {
        m_bInScene = true;
    }
    Record(Call::BeginScene, r);
    return r;
}

Result Device::EndScene()
{
    CallScope scope(this, Call::EndScene);
    Result r = OK;
    if (!m_bInScene) {
        RaiseFlag(Flag::OutsideScene, Call::EndScene, "EndScene without BeginScene");
        r = ERR_INVALIDCALL;
    } else {
        m_bInScene = false;
    }
    Record(Call::EndScene, r);
    return r;
}

Result Device::SetViewport(const Viewport* viewport)
{
    CallScope scope(this, Call::SetViewport);
    Result r = OK;
    Surface* target = m_RenderTargets[0];
    if (!viewport || !target || uint64_t(viewport->x) + viewport->width > target->GetWidth() ||
        uint64_t(viewport->y) + viewport->height > target->GetHeight() || !(viewport->minZ >= 0.0f) ||
        !(viewport->maxZ <= 1.0f) || !(viewport->minZ <= viewport->maxZ)) {
        r = ERR_INVALIDCALL;
        RaiseFlag(Flag::BadArgument, Call::SetViewport, "viewport outside render target 0");
    } else {
        m_Viewport = *viewport;
    }
    Record(Call::SetViewport, r, viewport ? viewport->x : 0, viewport ? viewport->y : 0,
           viewport ? viewport->width : 0, viewport ? viewport->height : 0, viewport ? StateFloatBits(viewport->minZ) : 0,
           viewport ? StateFloatBits(viewport->maxZ) : 0);
    return r;
}

Result Device::GetViewport(Viewport* out)
{
    CallScope scope(this, Call::GetViewport);
    Result r = out ? OK : ERR_INVALIDCALL;
    if (out)
        *out = m_Viewport;
    Record(Call::GetViewport, r);
    return r;
}

Result Device::SetScissorRect(const Rect* rect)
{
    CallScope scope(this, Call::SetScissorRect);
    Result r = rect ? OK : ERR_INVALIDCALL;
    if (rect)
        m_Scissor = *rect;
    Record(Call::SetScissorRect, r, rect ? uint32_t(rect->left) : 0, rect ? uint32_t(rect->top) : 0,
           rect ? uint32_t(rect->right) : 0, rect ? uint32_t(rect->bottom) : 0);
    return r;
}

Result Device::GetScissorRect(Rect* out)
{
    CallScope scope(this, Call::GetScissorRect);
    Result r = out ? OK : ERR_INVALIDCALL;
    if (out)
        *out = m_Scissor;
    Record(Call::GetScissorRect, r);
    return r;
}

Result Device::SetClipPlane(uint32_t index, const float* plane)
{
    CallScope scope(this, Call::SetClipPlane);
    Result r = index < MAX_CLIPPLANES && plane ? OK : ERR_INVALIDCALL;
    if (r == OK)
        std::memcpy(m_ClipPlanes[index], plane, sizeof(m_ClipPlanes[index]));
    Record(Call::SetClipPlane, r, index, plane && r == OK ? StateFloatBits(plane[0]) : 0,
           plane && r == OK ? StateFloatBits(plane[1]) : 0, plane && r == OK ? StateFloatBits(plane[2]) : 0,
           plane && r == OK ? StateFloatBits(plane[3]) : 0);
    return r;
}

// ---- States and samplers ----------------------------------------------------------

Result Device::SetRenderState(uint32_t state, uint32_t value)
{
    CallScope scope(this, Call::SetRenderState);
    Result r = OK;
    if (!IsValidRenderState(state)) {
        RaiseFlag(Flag::BadArgument, Call::SetRenderState, "unknown render state %u", state);
        r = ERR_INVALIDCALL;
    } else {
        m_RenderStates[state] = value;
        std::lock_guard<std::mutex> lock(m_RecordMutex);
        ++m_Counters.renderStateSets[state];
    }
    Record(Call::SetRenderState, r, state, value);
    return r;
}

Result Device::GetRenderState(uint32_t state, uint32_t* out)
{
    CallScope scope(this, Call::GetRenderState);
    Result r = IsValidRenderState(state) && out ? OK : ERR_INVALIDCALL;
    if (r == OK)
        *out = m_RenderStates[state];
    Record(Call::GetRenderState, r, state, r == OK ? *out : 0);
    return r;
}

Result Device::SetTexture(uint32_t sampler, BaseTexture* texture)
{
    CallScope scope(this, Call::SetTexture);
    Result r = OK;
    const int slot = SamplerSlot(sampler);
    if (slot < 0) {
        RaiseFlag(Flag::BadArgument, Call::SetTexture, "no sampler %u", sampler);
        r = ERR_INVALIDCALL;
    } else if (texture && (texture->GetDevice() != this || texture->GetPool() == POOL_SYSTEMMEM ||
                           texture->GetPool() == POOL_SCRATCH)) {
        r = ERR_INVALIDCALL;
    } else {
        Bind(m_Textures[slot], texture);
    }
    Record(Call::SetTexture, r, sampler, texture ? texture->GetId() : 0);
    return r;
}

Result Device::GetTexture(uint32_t sampler, BaseTexture** out)
{
    CallScope scope(this, Call::GetTexture);
    const int slot = SamplerSlot(sampler);
    Result r = slot >= 0 && out ? OK : ERR_INVALIDCALL;
    if (r == OK) {
        *out = m_Textures[slot];
        if (*out)
            (*out)->AddRef();
    }
    Record(Call::GetTexture, r, sampler);
    return r;
}

Result Device::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
    CallScope scope(this, Call::SetSamplerState);
    Result r = OK;
    const int slot = SamplerSlot(sampler);
    if (slot < 0 || state < SAMPLERSTATE_FIRST || state > SAMPLERSTATE_LAST) {
        RaiseFlag(Flag::BadArgument, Call::SetSamplerState, "sampler %u state %u", sampler, state);
        r = ERR_INVALIDCALL;
    } else {
        m_SamplerStates[slot][state] = value;
    }
    Record(Call::SetSamplerState, r, sampler, state, value);
    return r;
}

Result Device::GetSamplerState(uint32_t sampler, uint32_t state, uint32_t* out)
{
    CallScope scope(this, Call::GetSamplerState);
    const int slot = SamplerSlot(sampler);
    Result r = slot >= 0 && state >= SAMPLERSTATE_FIRST && state <= SAMPLERSTATE_LAST && out ? OK : ERR_INVALIDCALL;
    if (r == OK)
        *out = m_SamplerStates[slot][state];
    Record(Call::GetSamplerState, r, sampler, state);
    return r;
}

// ---- Shaders and constants ------------------------------------------------------

Result Device::SetVertexDeclaration(VertexDeclaration* declaration)
{
    CallScope scope(this, Call::SetVertexDeclaration);
    Result r = !declaration || declaration->GetDevice() == this ? OK : ERR_INVALIDCALL;
    if (r == OK)
        Bind(m_pDeclaration, declaration);
    Record(Call::SetVertexDeclaration, r, declaration ? declaration->GetId() : 0);
    return r;
}

Result Device::SetVertexShader(VertexShader* shader)
{
    CallScope scope(this, Call::SetVertexShader);
    Result r = !shader || shader->GetDevice() == this ? OK : ERR_INVALIDCALL;
    if (r == OK)
        Bind(m_pVertexShader, shader);
    Record(Call::SetVertexShader, r, shader ? shader->GetId() : 0);
    return r;
}

Result Device::SetPixelShader(PixelShader* shader)
{
    CallScope scope(this, Call::SetPixelShader);
    Result r = !shader || shader->GetDevice() == this ? OK : ERR_INVALIDCALL;
    if (r == OK)
        Bind(m_pPixelShader, shader);
    Record(Call::SetPixelShader, r, shader ? shader->GetId() : 0);
    return r;
}

namespace {

// Copies `count` registers of `width` values into a register file of
// `registers`; false (nothing written) when the range does not fit.
template <class T>
bool WriteRegisters(T* file, uint32_t registers, uint32_t width, uint32_t start, const T* data, uint32_t count)
{
    if (uint64_t(start) + count > registers || (count && !data))
        return false;
    std::memcpy(file + size_t(start) * width, data, size_t(count) * width * sizeof(T));
    return true;
}

} // namespace

#define QLR_GFX9_CONSTANTS(NAME, CALL, FILE, TYPE, REGISTERS, WIDTH, LABEL)                                         \
    Result Device::NAME(uint32_t start, const TYPE* data, uint32_t count)                                           \
    {                                                                                                               \
        CallScope scope(this, Call::CALL);                                                                          \
        Result r = OK;                                                                                              \
        if (!WriteRegisters(reinterpret_cast<TYPE*>(FILE), REGISTERS, WIDTH, start, data, count)) {                 \
            r = ERR_INVALIDCALL;                                                                                    \
            if (uint64_t(start) + count > REGISTERS)                                                                \
                RaiseFlag(Flag::ConstantRange, Call::CALL, "%s%u..%s%u past %s%u", LABEL, start, LABEL,             \
                          uint32_t(start + count - 1), LABEL, uint32_t(REGISTERS - 1));                             \
        }                                                                                                           \
        Record(Call::CALL, r, start, count);                                                                        \
        return r;                                                                                                   \
    }

QLR_GFX9_CONSTANTS(SetVertexShaderConstantF, SetVertexShaderConstantF, m_VSFloat, float, VS_FLOAT_REGISTERS, 4,
                   "VS c")
QLR_GFX9_CONSTANTS(SetPixelShaderConstantF, SetPixelShaderConstantF, m_PSFloat, float, PS_FLOAT_REGISTERS, 4, "PS c")
QLR_GFX9_CONSTANTS(SetVertexShaderConstantI, SetVertexShaderConstantI, m_VSInt, int32_t, INT_REGISTERS, 4, "VS i")
QLR_GFX9_CONSTANTS(SetPixelShaderConstantI, SetPixelShaderConstantI, m_PSInt, int32_t, INT_REGISTERS, 4, "PS i")
QLR_GFX9_CONSTANTS(SetVertexShaderConstantB, SetVertexShaderConstantB, m_VSBool, int32_t, BOOL_REGISTERS, 1, "VS b")
QLR_GFX9_CONSTANTS(SetPixelShaderConstantB, SetPixelShaderConstantB, m_PSBool, int32_t, BOOL_REGISTERS, 1, "PS b")

#undef QLR_GFX9_CONSTANTS

Result Device::GetVertexShaderConstantF(uint32_t start, float* out, uint32_t count)
{
    if (!out || uint64_t(start) + count > VS_FLOAT_REGISTERS)
        return ERR_INVALIDCALL;
    std::memcpy(out, m_VSFloat[start], size_t(count) * 16);
    return OK;
}

Result Device::GetPixelShaderConstantF(uint32_t start, float* out, uint32_t count)
{
    if (!out || uint64_t(start) + count > PS_FLOAT_REGISTERS)
        return ERR_INVALIDCALL;
    std::memcpy(out, m_PSFloat[start], size_t(count) * 16);
    return OK;
}

// ---- Streams -------------------------------------------------------------------------

Result Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    CallScope scope(this, Call::SetStreamSource);
    Result r = OK;
    if (stream >= MAX_STREAMS || stride > m_Caps.maxStreamStride || offset % 4 ||
        (offset && !(m_Caps.devCaps2 & DEVCAPS2_STREAMOFFSET)) || (buffer && buffer->GetDevice() != this)) {
        RaiseFlag(Flag::BadArgument, Call::SetStreamSource, "stream %u offset %u stride %u", stream, offset, stride);
        r = ERR_INVALIDCALL;
    } else {
        Bind(m_Streams[stream], buffer);
        m_StreamOffset[stream] = buffer ? offset : 0;
        m_StreamStride[stream] = buffer ? stride : 0;
        if (stream == 0)
            m_bUserStream = false;
    }
    Record(Call::SetStreamSource, r, stream, buffer ? buffer->GetId() : 0, offset, stride);
    return r;
}

Result Device::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    CallScope scope(this, Call::SetStreamSourceFreq);
    Result r = OK;
    const uint32_t kind = setting & (STREAMSOURCE_INDEXEDDATA | STREAMSOURCE_INSTANCEDATA);
    const uint32_t value = setting & ~(STREAMSOURCE_INDEXEDDATA | STREAMSOURCE_INSTANCEDATA);
    if (stream >= MAX_STREAMS || kind == (STREAMSOURCE_INDEXEDDATA | STREAMSOURCE_INSTANCEDATA) || value == 0 ||
        (stream == 0 && kind == STREAMSOURCE_INSTANCEDATA)) {
        RaiseFlag(Flag::BadArgument, Call::SetStreamSourceFreq, "stream %u frequency 0x%X", stream, setting);
        r = ERR_INVALIDCALL;
    } else {
        m_StreamFreq[stream] = setting;
    }
    Record(Call::SetStreamSourceFreq, r, stream, setting);
    return r;
}

Result Device::SetIndices(IndexBuffer* buffer)
{
    CallScope scope(this, Call::SetIndices);
    Result r = !buffer || buffer->GetDevice() == this ? OK : ERR_INVALIDCALL;
    if (r == OK)
        Bind(m_pIndices, buffer);
    Record(Call::SetIndices, r, buffer ? buffer->GetId() : 0);
    return r;
}

// ---- Draws ---------------------------------------------------------------------------

Result Device::CheckDraw(Call call, uint32_t type, uint32_t primitiveCount, bool indexed, bool user)
{
    if (type < PT_POINTLIST || type > PT_TRIANGLEFAN || primitiveCount == 0 ||
        primitiveCount > m_Caps.maxPrimitiveCount) {
        RaiseFlag(Flag::BadArgument, call, "primitive type %u count %u", type, primitiveCount);
        return ERR_INVALIDCALL;
    }
    if (!m_bInScene) {
        RaiseFlag(Flag::OutsideScene, call, "%s outside a scene", CallName(call));
        return ERR_INVALIDCALL;
    }
    if (!m_pDeclaration) {
        RaiseFlag(Flag::UnboundInput, call, "%s without a vertex declaration", CallName(call));
        return ERR_INVALIDCALL;
    }
    for (const VertexElement& e : m_pDeclaration->Elements()) {
        if (e.stream == 0xFF)
            break;
        if (!(user && e.stream == 0) && (user || !m_Streams[e.stream])) {
            RaiseFlag(Flag::UnboundInput, call, "%s: stream %u of the declaration is not bound", CallName(call),
                      e.stream);
            return ERR_INVALIDCALL;
        }
    }
    if (indexed && !user && !m_pIndices) {
        RaiseFlag(Flag::UnboundInput, call, "%s without indices", CallName(call));
        return ERR_INVALIDCALL;
    }
    bool instancing = false;
    for (uint32_t f : m_StreamFreq)
        instancing |= (f & (STREAMSOURCE_INDEXEDDATA | STREAMSOURCE_INSTANCEDATA)) != 0;
    if (instancing && (!indexed || user)) {
        RaiseFlag(Flag::InstancedDraw, call, "%s with instancing frequencies set", CallName(call));
        return ERR_INVALIDCALL;
    }
    if (instancing && !(m_StreamFreq[0] & STREAMSOURCE_INDEXEDDATA)) {
        RaiseFlag(Flag::InstancedDraw, call, "instance data without indexed data on stream 0");
        return ERR_INVALIDCALL;
    }
    BindShadersForDraw();
    return OK;
}

// Every stream the declaration reads must hold the vertices (or instances)
// the draw reads.
Result Device::CheckStreamRange(Call call, uint32_t firstVertex, uint32_t vertexCount)
{
    for (const VertexElement& e : m_pDeclaration->Elements()) {
        if (e.stream == 0xFF)
            break;
        const VertexBuffer* b = m_Streams[e.stream];
        if (!b)
            continue;
        uint64_t first = firstVertex, count = vertexCount;
        if (m_StreamFreq[e.stream] & STREAMSOURCE_INSTANCEDATA) {
            first = 0;
            count = uint64_t(m_StreamFreq[0] & ~STREAMSOURCE_INDEXEDDATA) /
                    (m_StreamFreq[e.stream] & ~STREAMSOURCE_INSTANCEDATA);
            if (!count)
                count = 1;
        }
        const uint64_t end = m_StreamOffset[e.stream] + (first + count) * m_StreamStride[e.stream];
        if (end > b->GetSize()) {
            RaiseFlag(Flag::DrawRange, call, "%s reads stream %u to byte %llu of %u", CallName(call), e.stream,
                      (unsigned long long)end, b->GetSize());
            return ERR_INVALIDCALL;
        }
    }
    return OK;
}

Result Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    CallScope scope(this, Call::DrawPrimitive);
    Result r = CheckDraw(Call::DrawPrimitive, type, primitiveCount, false, false);
    if (r == OK)
        r = CheckStreamRange(Call::DrawPrimitive, startVertex, VertexCount(type, primitiveCount));
    const uint32_t args[6] = {type, startVertex, primitiveCount, 0, 0, 0};
    if (r == OK) {
        m_Counters.primitives += primitiveCount;
        CountShaderDraw();
        const uint8_t* bytes =
            m_Streams[0] ? m_Streams[0]->Bits() + m_StreamOffset[0] + size_t(startVertex) * m_StreamStride[0] : nullptr;
        TakeSnapshot(Call::DrawPrimitive, args, bytes,
                     size_t(VertexCount(type, primitiveCount)) * m_StreamStride[0]);
        ShadeDraw(type, bytes, m_StreamStride[0], primitiveCount);
    }
    Record(Call::DrawPrimitive, r, type, startVertex, primitiveCount);
    return r;
}

Result Device::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                    uint32_t startIndex, uint32_t primitiveCount)
{
    CallScope scope(this, Call::DrawIndexedPrimitive);
    Result r = CheckDraw(Call::DrawIndexedPrimitive, type, primitiveCount, true, false);
    if (r == OK) {
        const uint32_t indexSize = m_pIndices->GetFormat() == FMT_INDEX16 ? 2 : 4;
        const uint64_t indices = VertexCount(type, primitiveCount);
        const uint64_t end = (uint64_t(startIndex) + indices) * indexSize;
        const int64_t firstVertex = int64_t(baseVertex) + minIndex;
        if (end > m_pIndices->GetSize()) {
            RaiseFlag(Flag::DrawRange, Call::DrawIndexedPrimitive, "indices %u..%llu past the index buffer",
                      startIndex, (unsigned long long)(startIndex + indices - 1));
            r = ERR_INVALIDCALL;
        } else if (firstVertex < 0 || vertexCount == 0) {
            RaiseFlag(Flag::DrawRange, Call::DrawIndexedPrimitive, "vertex range starts at %lld",
                      (long long)firstVertex);
            r = ERR_INVALIDCALL;
        } else {
            // Every index must lie in the range the draw names.
            const uint8_t* p = m_pIndices->Bits() + size_t(startIndex) * indexSize;
            for (uint64_t i = 0; i < indices && r == OK; ++i, p += indexSize) {
                uint32_t index = indexSize == 2 ? uint32_t(p[0] | p[1] << 8)
                                                : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
                if (index < minIndex || uint64_t(index) >= uint64_t(minIndex) + vertexCount) {
                    RaiseFlag(Flag::DrawRange, Call::DrawIndexedPrimitive, "index %u outside %u..%u", index,
                              minIndex, minIndex + vertexCount - 1);
                    r = ERR_INVALIDCALL;
                }
            }
            if (r == OK)
                r = CheckStreamRange(Call::DrawIndexedPrimitive, uint32_t(firstVertex), vertexCount);
        }
    }
    const uint32_t args[6] = {type, uint32_t(baseVertex), minIndex, vertexCount, startIndex, primitiveCount};
    if (r == OK) {
        m_Counters.primitives += primitiveCount;
        CountShaderDraw();
        TakeSnapshot(Call::DrawIndexedPrimitive, args);
    }
    Record(Call::DrawIndexedPrimitive, r, type, uint32_t(baseVertex), minIndex, vertexCount, startIndex,
           primitiveCount);
    return r;
}

Result Device::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* data, uint32_t stride)
{
    CallScope scope(this, Call::DrawPrimitiveUP);
    Result r =
        !data || !stride ? ERR_INVALIDCALL : CheckDraw(Call::DrawPrimitiveUP, type, primitiveCount, false, true);
    const uint32_t args[6] = {type, primitiveCount, stride, 0, 0, 0};
    if (r == OK) {
        Bind<VertexBuffer>(m_Streams[0], nullptr);
        m_StreamOffset[0] = 0;
        m_StreamStride[0] = stride;
        m_bUserStream = true;
        m_Counters.primitives += primitiveCount;
        CountShaderDraw();
        TakeSnapshot(Call::DrawPrimitiveUP, args, data, size_t(VertexCount(type, primitiveCount)) * stride);
        ShadeDraw(type, static_cast<const uint8_t*>(data), stride, primitiveCount);
    }
    // The user data stream is gone after the draw.
    Bind<VertexBuffer>(m_Streams[0], nullptr);
    m_StreamOffset[0] = m_StreamStride[0] = 0;
    m_bUserStream = false;
    Record(Call::DrawPrimitiveUP, r, type, primitiveCount, stride);
    return r;
}

Result Device::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t primitiveCount, const void* indices, uint32_t indexFormat,
                                      const void* data, uint32_t stride)
{
    CallScope scope(this, Call::DrawIndexedPrimitiveUP);
    Result r = OK;
    if (!indices || !data || !stride || !vertexCount || (indexFormat != FMT_INDEX16 && indexFormat != FMT_INDEX32))
        r = ERR_INVALIDCALL;
    else
        r = CheckDraw(Call::DrawIndexedPrimitiveUP, type, primitiveCount, true, true);
    if (r == OK) {
        const uint32_t n = VertexCount(type, primitiveCount);
        const uint8_t* p = static_cast<const uint8_t*>(indices);
        const uint32_t size = indexFormat == FMT_INDEX16 ? 2 : 4;
        for (uint32_t i = 0; i < n && r == OK; ++i, p += size) {
            uint32_t index = size == 2 ? uint32_t(p[0] | p[1] << 8)
                                       : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
            if (index < minIndex || uint64_t(index) >= uint64_t(minIndex) + vertexCount) {
                RaiseFlag(Flag::DrawRange, Call::DrawIndexedPrimitiveUP, "index %u outside %u..%u", index, minIndex,
                          minIndex + vertexCount - 1);
                r = ERR_INVALIDCALL;
            }
        }
    }
    const uint32_t args[6] = {type, minIndex, vertexCount, primitiveCount, indexFormat, stride};
    if (r == OK) {
        Bind<VertexBuffer>(m_Streams[0], nullptr);
        m_StreamStride[0] = stride;
        m_bUserStream = true;
        m_Counters.primitives += primitiveCount;
        CountShaderDraw();
        TakeSnapshot(Call::DrawIndexedPrimitiveUP, args);
    }
    Bind<VertexBuffer>(m_Streams[0], nullptr);
    Bind<IndexBuffer>(m_pIndices, nullptr);
    m_StreamOffset[0] = m_StreamStride[0] = 0;
    m_bUserStream = false;
    Record(Call::DrawIndexedPrimitiveUP, r, type, minIndex, vertexCount, primitiveCount, indexFormat, stride);
    return r;
}

} // namespace plat::gfx9
