// What a gfx9 device records of the calls it is asked: counters for every
// run, a bounded log of calls and a bounded ring of draw snapshots when a
// test asks for them, and the misuses it flags.
#pragma once
#include "plat_gfx9.h"

#include <string>
#include <vector>

namespace plat::gfx9 {

enum class Call : uint32_t {
    TestCooperativeLevel,
    GetAvailableTextureMem,
    GetDeviceCaps,
    GetDisplayMode,
    CreateAdditionalSwapChain,
    GetSwapChain,
    Reset,
    Present,
    GetBackBuffer,
    SetGammaRamp,
    GetGammaRamp,
    CreateTexture,
    CreateCubeTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateRenderTarget,
    CreateDepthStencilSurface,
    CreateOffscreenPlainSurface,
    UpdateSurface,
    GetRenderTargetData,
    StretchRect,
    ColorFill,
    SetRenderTarget,
    GetRenderTarget,
    SetDepthStencilSurface,
    GetDepthStencilSurface,
    BeginScene,
    EndScene,
    Clear,
    SetViewport,
    GetViewport,
    SetClipPlane,
    SetRenderState,
    GetRenderState,
    SetTexture,
    GetTexture,
    SetSamplerState,
    GetSamplerState,
    SetScissorRect,
    GetScissorRect,
    DrawPrimitive,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    DrawIndexedPrimitiveUP,
    CreateVertexDeclaration,
    SetVertexDeclaration,
    CreateVertexShader,
    SetVertexShader,
    SetVertexShaderConstantF,
    SetVertexShaderConstantI,
    SetVertexShaderConstantB,
    SetStreamSource,
    SetStreamSourceFreq,
    SetIndices,
    CreatePixelShader,
    SetPixelShader,
    SetPixelShaderConstantF,
    SetPixelShaderConstantI,
    SetPixelShaderConstantB,
    CreateQuery,
    LockRect,
    UnlockRect,
    LockBuffer,
    UnlockBuffer,
    QueryIssue,
    QueryGetData,
    SwapChainPresent,
    Count
};
constexpr uint32_t CALL_COUNT = uint32_t(Call::Count);
const char* CallName(Call call);

// One logged call: up to six argument words (floats as their bits, objects
// as their ids) and the result.
struct CallRecord {
    Call call;
    uint32_t args[6];
    Result result;
};

// Misuses the device flags (besides answering ERR_INVALIDCALL where the
// interface it stands for would).
enum class Flag : uint32_t {
    ConstantRange,  // a shader constant write past the register file
    ConcurrentCall, // two threads inside device calls at once
    InstancedDraw,  // instancing frequencies set for a draw that is not indexed
    OutsideScene,   // a draw outside BeginScene/EndScene, or a scene call out of order
    UnboundInput,   // a draw without a declaration, stream 0 or indices
    DrawRange,      // a draw reading past a buffer
    BadArgument,    // an unknown state, sampler, register or argument
    Count
};
constexpr uint32_t FLAG_COUNT = uint32_t(Flag::Count);
const char* FlagName(Flag flag);

struct FlagRecord {
    Flag flag;
    Call call;
    char text[120];
};

struct Counters {
    uint64_t calls[CALL_COUNT] = {};
    uint64_t primitives = 0;
    uint64_t flags[FLAG_COUNT] = {};
    // SetRenderState calls that stored a value, per render state.
    uint64_t renderStateSets[RENDERSTATE_COUNT] = {};
    // Shaders made, and those a draw bound (translated then) at least once.
    uint64_t shadersMade = 0;
    uint64_t shadersBound = 0;
};

struct StreamSnapshot {
    uint32_t buffer; // id, 0 for none; 0xFFFFFFFF for user data (DrawPrimitiveUP)
    uint32_t offset;
    uint32_t stride;
    uint32_t frequency;
};

// The device state a draw saw.
struct DrawSnapshot {
    uint64_t callNumber; // position among all calls of the device
    Call call;
    uint32_t args[6];
    uint32_t vertexShader; // ids, 0 for none
    uint32_t pixelShader;
    std::string vertexShaderLabel; // "name[macros]" of its blob
    std::string pixelShaderLabel;
    uint32_t declaration;
    uint32_t indexBuffer;
    StreamSnapshot streams[MAX_STREAMS];
    uint32_t textures[SAMPLER_SLOTS];
    uint32_t samplerStates[SAMPLER_SLOTS][SAMPLERSTATE_LAST + 1];
    uint32_t renderTargets[MAX_RENDERTARGETS];
    uint32_t depthStencil;
    Viewport viewport;
    Rect scissor;
    uint32_t renderStates[RENDERSTATE_COUNT];
    float vsFloat[VS_FLOAT_REGISTERS][4];
    float psFloat[PS_FLOAT_REGISTERS][4];
    int32_t vsInt[INT_REGISTERS][4];
    int32_t psInt[INT_REGISTERS][4];
    int32_t vsBool[BOOL_REGISTERS];
    int32_t psBool[BOOL_REGISTERS];
    // The bytes of stream 0 that a non-indexed draw read: its user data, or
    // its buffer's vertices from the start vertex.
    std::vector<uint8_t> vertices;
};

} // namespace plat::gfx9
