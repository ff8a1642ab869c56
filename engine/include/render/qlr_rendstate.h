// Packed device state words: blend, sampler filter, sampler address and
// depth-stencil states. A whole state compares as one value, so the
// renderer's cached setters (render/qlr_renderer.h) can skip a state that is
// already in force. Depth-stencil and sampler-address states live in two
// tables of the renderer and are referred to by index; the first entries of
// both tables are fixed (the ids below), and engine code uses them as
// constants.
#pragma once
#include "qlr_api.h"

namespace qlr {

// Device numbering of blend factors, blend operations, comparisons, stencil
// operations, texture filters and texture address modes.
enum : uint {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLENDOP_ADD = 1,
    BLENDOP_SUBTRACT = 2,
    BLENDOP_REVSUBTRACT = 3,
    BLENDOP_MIN = 4,
    BLENDOP_MAX = 5,
};
enum : uint {
    CMPFUNC_NEVER = 1,
    CMPFUNC_LESS = 2,
    CMPFUNC_EQUAL = 3,
    CMPFUNC_LESSEQUAL = 4,
    CMPFUNC_GREATER = 5,
    CMPFUNC_NOTEQUAL = 6,
    CMPFUNC_GREATEREQUAL = 7,
    CMPFUNC_ALWAYS = 8,
};
enum : uint {
    STENCILOP_KEEP = 1,
    STENCILOP_ZERO = 2,
    STENCILOP_REPLACE = 3,
    STENCILOP_INCRSAT = 4,
    STENCILOP_DECRSAT = 5,
    STENCILOP_INVERT = 6,
    STENCILOP_INCR = 7,
    STENCILOP_DECR = 8,
};
enum : uint {
    TEXF_NONE = 0,
    TEXF_POINT = 1,
    TEXF_LINEAR = 2,
    TEXF_ANISOTROPIC = 3,
};
enum : uint {
    TADDRESS_WRAP = 1,
    TADDRESS_MIRROR = 2,
    TADDRESS_CLAMP = 3,
    TADDRESS_BORDER = 4,
    TADDRESS_MIRRORONCE = 5,
};

// Colour blending of one render target. Bits 0-4 source factor, 5-7
// operation, 8-12 destination factor; bits 16-28 the same for alpha, which
// is carried but not sent. 0xFFFFFFFF means blending off.
struct BlendState {
    static constexpr uint OFF = 0xFFFFFFFFu;
    // Opaque: source ONE, ADD, destination ZERO in both halves.
    static constexpr uint OPAQUE = 0x01220122u;

    uint m_iValue = OPAQUE;

    constexpr BlendState() = default;
    constexpr explicit BlendState(uint value) : m_iValue(value) {}
    constexpr BlendState(uint source, uint op, uint dest)
        : BlendState(source, op, dest, BLEND_ONE, BLENDOP_ADD, BLEND_ZERO)
    {
    }
    constexpr BlendState(uint source, uint op, uint dest, uint alphaSource, uint alphaOp, uint alphaDest)
        : m_iValue((source & 31) | (op & 7) << 5 | (dest & 31) << 8 | (alphaSource & 31) << 16 |
                   (alphaOp & 7) << 21 | (alphaDest & 31) << 24)
    {
    }

    constexpr uint GetSource() const { return m_iValue & 31; }
    constexpr uint GetOp() const { return (m_iValue >> 5) & 7; }
    constexpr uint GetDest() const { return (m_iValue >> 8) & 31; }
    constexpr bool operator==(const BlendState& other) const { return m_iValue == other.m_iValue; }
};

// Texture filtering of one sampler; the state id is the packed word itself.
// Bits 0-3 minification, 4-7 magnification, 8-11 mip filter, 12-15 maximum
// anisotropy minus 1.
struct SamplerFilterState {
    uint m_iValue = 0;

    constexpr SamplerFilterState() = default;
    constexpr SamplerFilterState(uint minFilter, uint magFilter, uint mipFilter, uint anisotropy = 1)
        : m_iValue((minFilter & 15) | (magFilter & 15) << 4 | (mipFilter & 15) << 8 |
                   ((anisotropy ? anisotropy - 1 : 0) & 15) << 12)
    {
    }
    constexpr uint GetMinFilter() const { return m_iValue & 15; }
    constexpr uint GetMagFilter() const { return (m_iValue >> 4) & 15; }
    constexpr uint GetMipFilter() const { return (m_iValue >> 8) & 15; }
    constexpr uint GetMaxAnisotropy() const { return ((m_iValue >> 12) & 15) + 1; }
};

// Texture addressing of one sampler: bit 0 W is given, bit 1 a border colour
// is given, bits 4-7 mode U, 8-11 mode V, 12-15 mode W; then the border
// colour (ARGB).
struct SamplerAddressState {
    uint m_iWord = 0;
    uint m_iBorder = 0;

    constexpr SamplerAddressState() = default;
    // U and V; the border colour counts when either mode is border.
    constexpr SamplerAddressState(uint u, uint v, uint border = 0)
        : m_iWord((u & 15) << 4 | (v & 15) << 8 | (u == TADDRESS_BORDER || v == TADDRESS_BORDER ? 2u : 0u)),
          m_iBorder(border)
    {
    }
    // U, V and W, no border colour.
    static constexpr SamplerAddressState UVW(uint u, uint v, uint w)
    {
        SamplerAddressState s;
        s.m_iWord = 1u | (u & 15) << 4 | (v & 15) << 8 | (w & 15) << 12;
        return s;
    }
    static constexpr SamplerAddressState FromWords(uint word, uint border)
    {
        SamplerAddressState s;
        s.m_iWord = word;
        s.m_iBorder = border;
        return s;
    }

    constexpr bool HasW() const { return m_iWord & 1; }
    constexpr bool HasBorder() const { return m_iWord & 2; }
    constexpr uint GetU() const { return (m_iWord >> 4) & 15; }
    constexpr uint GetV() const { return (m_iWord >> 8) & 15; }
    constexpr uint GetW() const { return (m_iWord >> 12) & 15; }
    constexpr bool operator==(const SamplerAddressState& other) const
    {
        return m_iWord == other.m_iWord && m_iBorder == other.m_iBorder;
    }
};

// Depth and stencil test. First word: bit 0 depth test, bit 1 depth write,
// bits 2-5 depth comparison, bit 6 stencil, bit 7 the same operations for
// counter-clockwise faces, bits 8-11 stencil fail, 12-15 depth fail, 16-19
// pass, 20-23 stencil comparison, 24-31 carried. Second word: byte 0
// carried, byte 1 stencil read mask, byte 2 stencil write mask, byte 3 zero.
struct DepthStencilStateDef {
    uint m_iWord = 0;
    uint m_iMasks = 0;

    constexpr DepthStencilStateDef() = default;
    // Depth only: stencil off with every stencil operation KEEP.
    constexpr DepthStencilStateDef(bool depthTest, bool depthWrite, uint depthFunc)
        : DepthStencilStateDef(depthTest, depthWrite, depthFunc, false, false, STENCILOP_KEEP, STENCILOP_KEEP,
                               STENCILOP_KEEP, CMPFUNC_NEVER, 0xFF, 0xFF)
    {
    }
    constexpr DepthStencilStateDef(bool depthTest, bool depthWrite, uint depthFunc, bool stencil, bool twoSided,
                                   uint stencilFail, uint depthFail, uint stencilPass, uint stencilFunc,
                                   uint readMask, uint writeMask)
        : m_iWord((depthTest ? 1u : 0u) | (depthWrite ? 2u : 0u) | (depthFunc & 15) << 2 | (stencil ? 0x40u : 0u) |
                  (twoSided ? 0x80u : 0u) | (stencilFail & 15) << 8 | (depthFail & 15) << 12 |
                  (stencilPass & 15) << 16 | (stencilFunc & 15) << 20 | 0x11u << 24),
          m_iMasks(0x11u | (readMask & 0xFF) << 8 | (writeMask & 0xFF) << 16)
    {
    }
    static constexpr DepthStencilStateDef FromWords(uint word, uint masks)
    {
        DepthStencilStateDef d;
        d.m_iWord = word;
        d.m_iMasks = masks;
        return d;
    }

    constexpr bool DepthTest() const { return m_iWord & 1; }
    constexpr bool DepthWrite() const { return m_iWord & 2; }
    constexpr uint DepthFunc() const { return (m_iWord >> 2) & 15; }
    constexpr bool Stencil() const { return m_iWord & 0x40; }
    constexpr bool TwoSided() const { return m_iWord & 0x80; }
    constexpr uint StencilFail() const { return (m_iWord >> 8) & 15; }
    constexpr uint StencilDepthFail() const { return (m_iWord >> 12) & 15; }
    constexpr uint StencilPass() const { return (m_iWord >> 16) & 15; }
    constexpr uint StencilFunc() const { return (m_iWord >> 20) & 15; }
    constexpr uint ReadMask() const { return (m_iMasks >> 8) & 0xFF; }
    constexpr uint WriteMask() const { return (m_iMasks >> 16) & 0xFF; }
    constexpr bool operator==(const DepthStencilStateDef& other) const
    {
        return m_iWord == other.m_iWord && m_iMasks == other.m_iMasks;
    }
};

// The fixed entries of the two tables.
enum SamplerAddressId : uint {
    SAMPLERADDRESS_CLAMP = 0,
    SAMPLERADDRESS_CLAMP3 = 1,
    SAMPLERADDRESS_WRAP = 2,
    SAMPLERADDRESS_WRAP3 = 3,
    SAMPLERADDRESS_BORDERWHITE = 4,
    SAMPLERADDRESS_BORDERBLACK = 5,
    SAMPLERADDRESS_WRAPUV_CLAMPW = 6,
    NUM_FIXED_SAMPLERADDRESS = 7,
};
enum DepthStencilId : uint {
    DEPTHSTENCIL_NONE = 0,         // no test, no write
    DEPTHSTENCIL_WRITE = 1,        // no test, write
    DEPTHSTENCIL_TEST = 2,         // less-equal, no write
    DEPTHSTENCIL_TESTWRITE = 3,    // less-equal, write
    DEPTHSTENCIL_NEVER = 4,        // never passes
    DEPTHSTENCIL_TEST_STENCIL = 5, // less-equal, stencil greater
    DEPTHSTENCIL_TESTWRITE_STENCIL = 6,
    DEPTHSTENCIL_SHADOWVOLUME = 7, // less, depth fail decrements
    DEPTHSTENCIL_TESTLESS = 8,
    DEPTHSTENCIL_TEST_COUNT = 9, // less-equal, stencil counts up
    DEPTHSTENCIL_TESTWRITE_COUNT = 10,
    DEPTHSTENCIL_TESTEQUAL = 11,
    DEPTHSTENCIL_TESTWRITELESS = 12,
    NUM_FIXED_DEPTHSTENCIL = 13,
};

// Room in each table.
constexpr uint MAX_STATE_TABLE_ENTRIES = 64;
// What a table answers when it is full.
constexpr uint INVALID_STATE_ID = 0xFFFFFFFFu;

} // namespace qlr
