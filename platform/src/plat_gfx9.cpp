// gfx9 numbering tables (formats, default states, names) and the object base.
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"

#include <cstdio>
#include <cstring>

namespace plat::gfx9 {

// ---- Formats --------------------------------------------------------------------

FormatInfo GetFormatInfo(uint32_t format)
{
    switch (format) {
    case FMT_R8G8B8:
        return {"R8G8B8", 3, false, false, 0};
    case FMT_A8R8G8B8:
        return {"A8R8G8B8", 4, false, false, 0};
    case FMT_X8R8G8B8:
        return {"X8R8G8B8", 4, false, false, 0};
    case FMT_R5G6B5:
        return {"R5G6B5", 2, false, false, 0};
    case FMT_X1R5G5B5:
        return {"X1R5G5B5", 2, false, false, 0};
    case FMT_A1R5G5B5:
        return {"A1R5G5B5", 2, false, false, 0};
    case FMT_A4R4G4B4:
        return {"A4R4G4B4", 2, false, false, 0};
    case FMT_A8:
        return {"A8", 1, false, false, 0};
    case FMT_X4R4G4B4:
        return {"X4R4G4B4", 2, false, false, 0};
    case FMT_A8B8G8R8:
        return {"A8B8G8R8", 4, false, false, 0};
    case FMT_X8B8G8R8:
        return {"X8B8G8R8", 4, false, false, 0};
    case FMT_G16R16:
        return {"G16R16", 4, false, false, 0};
    case FMT_A2R10G10B10:
        return {"A2R10G10B10", 4, false, false, 0};
    case FMT_L8:
        return {"L8", 1, false, false, 0};
    case FMT_A8L8:
        return {"A8L8", 2, false, false, 0};
    case FMT_V8U8:
        return {"V8U8", 2, false, false, 0};
    case FMT_L6V5U5:
        return {"L6V5U5", 2, false, false, 0};
    case FMT_X8L8V8U8:
        return {"X8L8V8U8", 4, false, false, 0};
    case FMT_Q8W8V8U8:
        return {"Q8W8V8U8", 4, false, false, 0};
    case FMT_V16U16:
        return {"V16U16", 4, false, false, 0};
    case FMT_A2W10V10U10:
        return {"A2W10V10U10", 4, false, false, 0};
    case FMT_D16_LOCKABLE:
        return {"D16_LOCKABLE", 2, false, true, 0};
    case FMT_D32:
        return {"D32", 4, false, true, 0};
    case FMT_D24S8:
        return {"D24S8", 4, false, true, 8};
    case FMT_D24X8:
        return {"D24X8", 4, false, true, 0};
    case FMT_D16:
        return {"D16", 2, false, true, 0};
    case FMT_L16:
        return {"L16", 2, false, false, 0};
    case FMT_D24FS8:
        return {"D24FS8", 4, false, true, 8};
    case FMT_R16F:
        return {"R16F", 2, false, false, 0};
    case FMT_G16R16F:
        return {"G16R16F", 4, false, false, 0};
    case FMT_A16B16G16R16F:
        return {"A16B16G16R16F", 8, false, false, 0};
    case FMT_R32F:
        return {"R32F", 4, false, false, 0};
    case FMT_G32R32F:
        return {"G32R32F", 8, false, false, 0};
    case FMT_A32B32G32R32F:
        return {"A32B32G32R32F", 16, false, false, 0};
    case FMT_CTX1:
        return {"CTX1", 8, true, false, 0};
    case FMT_DXT1:
        return {"DXT1", 8, true, false, 0};
    case FMT_DXT2:
        return {"DXT2", 16, true, false, 0};
    case FMT_DXT3:
        return {"DXT3", 16, true, false, 0};
    case FMT_DXT4:
        return {"DXT4", 16, true, false, 0};
    case FMT_DXT5:
        return {"DXT5", 16, true, false, 0};
    case FMT_YUY2:
        return {"YUY2", 2, false, false, 0};
    case FMT_UYVY:
        return {"UYVY", 2, false, false, 0};
    default:
        return {nullptr, 0, false, false, 0};
    }
}

const char* FormatName(uint32_t format)
{
    const char* name = GetFormatInfo(format).name;
    return name ? name : "unknown";
}

// ---- Render and sampler states -------------------------------------------------------

namespace {

union FloatBits {
    float f;
    uint32_t u;
};
uint32_t Bits(float f)
{
    FloatBits b;
    b.f = f;
    return b.u;
}

} // namespace

bool IsValidRenderState(uint32_t s)
{
    switch (s) {
    case 7:
    case 8:
    case 9:
    case 14:
    case 15:
    case 16:
    case 19:
    case 20:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 48:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
    case 128:
    case 129:
    case 130:
    case 131:
    case 132:
    case 133:
    case 134:
    case 135:
    case 136:
    case 137:
    case 139:
    case 140:
    case 141:
    case 142:
    case 143:
    case 145:
    case 146:
    case 147:
    case 148:
    case 151:
    case 152:
    case 154:
    case 155:
    case 156:
    case 157:
    case 158:
    case 159:
    case 160:
    case 161:
    case 162:
    case 163:
    case 165:
    case 166:
    case 167:
    case 168:
    case 170:
    case 171:
    case 172:
    case 173:
    case 174:
    case 175:
    case 176:
    case 178:
    case 179:
    case 180:
    case 181:
    case 182:
    case 183:
    case 184:
    case 185:
    case 186:
    case 187:
    case 188:
    case 189:
    case 190:
    case 191:
    case 192:
    case 193:
    case 194:
    case 195:
        return true;
    default:
        return false;
    }
}

uint32_t DefaultRenderState(uint32_t s)
{
    switch (s) {
    case RS_ZENABLE:
        return 1;
    case RS_FILLMODE:
        return 3; // solid
    case RS_SHADEMODE:
        return 2; // Gouraud
    case RS_ZWRITEENABLE:
        return 1;
    case RS_LASTPIXEL:
        return 1;
    case RS_SRCBLEND:
        return 2; // one
    case RS_DESTBLEND:
        return 1; // zero
    case RS_CULLMODE:
        return 3; // counter-clockwise
    case RS_ZFUNC:
        return 4; // less or equal
    case RS_ALPHAFUNC:
        return 8; // always
    case RS_FOGEND:
        return Bits(1.0f);
    case RS_FOGDENSITY:
        return Bits(1.0f);
    case RS_STENCILFAIL:
    case RS_STENCILZFAIL:
    case RS_STENCILPASS:
        return 1; // keep
    case RS_STENCILFUNC:
        return 8;
    case RS_STENCILMASK:
    case RS_STENCILWRITEMASK:
    case RS_TEXTUREFACTOR:
        return 0xFFFFFFFFu;
    case RS_CLIPPING:
    case RS_LIGHTING:
    case RS_COLORVERTEX:
    case RS_LOCALVIEWER:
        return 1;
    case RS_DIFFUSEMATERIALSOURCE:
        return 1;
    case RS_SPECULARMATERIALSOURCE:
        return 2;
    case RS_POINTSIZE:
    case RS_POINTSIZE_MIN:
    case RS_POINTSCALE_A:
        return Bits(1.0f);
    case RS_POINTSIZE_MAX:
        return Bits(64.0f);
    case RS_MULTISAMPLEANTIALIAS:
        return 1;
    case RS_MULTISAMPLEMASK:
        return 0xFFFFFFFFu;
    case RS_DEBUGMONITORTOKEN:
        return 0xBAADCAFEu;
    case RS_COLORWRITEENABLE:
    case RS_COLORWRITEENABLE1:
    case RS_COLORWRITEENABLE2:
    case RS_COLORWRITEENABLE3:
        return 0xF;
    case RS_BLENDOP:
        return 1; // add
    case RS_POSITIONDEGREE:
        return 3;
    case RS_NORMALDEGREE:
        return 1;
    case RS_MINTESSELLATIONLEVEL:
    case RS_MAXTESSELLATIONLEVEL:
    case RS_ADAPTIVETESS_Z:
        return Bits(1.0f);
    case RS_CCW_STENCILFAIL:
    case RS_CCW_STENCILZFAIL:
    case RS_CCW_STENCILPASS:
        return 1;
    case RS_CCW_STENCILFUNC:
        return 8;
    case RS_BLENDFACTOR:
        return 0xFFFFFFFFu;
    default:
        return 0;
    }
}

uint32_t DefaultSamplerState(uint32_t s)
{
    switch (s) {
    case SAMP_ADDRESSU:
    case SAMP_ADDRESSV:
    case SAMP_ADDRESSW:
        return 1; // wrap
    case SAMP_MAGFILTER:
    case SAMP_MINFILTER:
        return 1; // point
    case SAMP_MAXANISOTROPY:
        return 1;
    default:
        return 0;
    }
}

int SamplerSlot(uint32_t sampler)
{
    if (sampler < PIXEL_SAMPLERS)
        return int(sampler);
    if (sampler >= VERTEXTEXTURESAMPLER0 && sampler < VERTEXTEXTURESAMPLER0 + VERTEX_SAMPLERS)
        return int(PIXEL_SAMPLERS + sampler - VERTEXTEXTURESAMPLER0);
    return -1;
}

// ---- Names ---------------------------------------------------------------------

const char* ObjectKindName(ObjectKind kind)
{
    static const char* const names[] = {"System",       "Device",       "Surface",     "Texture",
                                        "CubeTexture",  "VertexBuffer", "IndexBuffer", "VertexDeclaration",
                                        "VertexShader", "PixelShader",  "Query",       "SwapChain",
                                        "Blob"};
    uint32_t i = uint32_t(kind);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "?";
}

const char* CallName(Call call)
{
    static const char* const names[] = {"TestCooperativeLevel",
                                        "GetAvailableTextureMem",
                                        "GetDeviceCaps",
                                        "GetDisplayMode",
                                        "CreateAdditionalSwapChain",
                                        "GetSwapChain",
                                        "Reset",
                                        "Present",
                                        "GetBackBuffer",
                                        "SetGammaRamp",
                                        "GetGammaRamp",
                                        "CreateTexture",
                                        "CreateCubeTexture",
                                        "CreateVertexBuffer",
                                        "CreateIndexBuffer",
                                        "CreateRenderTarget",
                                        "CreateDepthStencilSurface",
                                        "CreateOffscreenPlainSurface",
                                        "UpdateSurface",
                                        "GetRenderTargetData",
                                        "StretchRect",
                                        "ColorFill",
                                        "SetRenderTarget",
                                        "GetRenderTarget",
                                        "SetDepthStencilSurface",
                                        "GetDepthStencilSurface",
                                        "BeginScene",
                                        "EndScene",
                                        "Clear",
                                        "SetViewport",
                                        "GetViewport",
                                        "SetClipPlane",
                                        "SetRenderState",
                                        "GetRenderState",
                                        "SetTexture",
                                        "GetTexture",
                                        "SetSamplerState",
                                        "GetSamplerState",
                                        "SetScissorRect",
                                        "GetScissorRect",
                                        "DrawPrimitive",
                                        "DrawIndexedPrimitive",
                                        "DrawPrimitiveUP",
                                        "DrawIndexedPrimitiveUP",
                                        "CreateVertexDeclaration",
                                        "SetVertexDeclaration",
                                        "CreateVertexShader",
                                        "SetVertexShader",
                                        "SetVertexShaderConstantF",
                                        "SetVertexShaderConstantI",
                                        "SetVertexShaderConstantB",
                                        "SetStreamSource",
                                        "SetStreamSourceFreq",
                                        "SetIndices",
                                        "CreatePixelShader",
                                        "SetPixelShader",
                                        "SetPixelShaderConstantF",
                                        "SetPixelShaderConstantI",
                                        "SetPixelShaderConstantB",
                                        "CreateQuery",
                                        "LockRect",
                                        "UnlockRect",
                                        "LockBuffer",
                                        "UnlockBuffer",
                                        "QueryIssue",
                                        "QueryGetData",
                                        "SwapChainPresent"};
    static_assert(sizeof(names) / sizeof(names[0]) == CALL_COUNT, "one name per call");
    uint32_t i = uint32_t(call);
    return i < CALL_COUNT ? names[i] : "?";
}

const char* FlagName(Flag flag)
{
    static const char* const names[] = {"ConstantRange", "ConcurrentCall", "InstancedDraw", "OutsideScene",
                                        "UnboundInput",  "DrawRange",      "BadArgument"};
    static_assert(sizeof(names) / sizeof(names[0]) == FLAG_COUNT, "one name per flag");
    uint32_t i = uint32_t(flag);
    return i < FLAG_COUNT ? names[i] : "?";
}

// ---- Objects ----------------------------------------------------------------------

namespace {
std::atomic<uint32_t> g_NextId{1};
}

Object::Object(ObjectKind kind, Device* device, bool listed)
    : m_Kind(kind), m_iId(g_NextId.fetch_add(1)), m_pDevice(device), m_bListed(listed)
{
    if (m_pDevice && m_bListed)
        m_pDevice->Register(this);
}

Object::~Object()
{
    if (m_pDevice && m_bListed)
        m_pDevice->Unregister(this);
}

uint32_t Object::AddRef()
{
    return m_iRefs.fetch_add(1) + 1;
}

uint32_t Object::Release()
{
    uint32_t left = m_iRefs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

void Object::Describe(char* out, size_t size) const
{
    std::snprintf(out, size, "%s #%u", ObjectKindName(m_Kind), m_iId);
}

} // namespace plat::gfx9
