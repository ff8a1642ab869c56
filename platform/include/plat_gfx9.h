// gfx9: a headless graphics device of our own, numbered like the Direct3D 9
// interface the engine was written against. It keeps every resource in
// memory with exact copy semantics, checks what it is asked, records it, and
// never shades a pixel. This header holds the numbering, the plain records
// and the reference-counted base of every device object; the device is in
// plat_gfx9_device.h, the resources in plat_gfx9_resources.h.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace plat::gfx9 {

// ---- Result codes -------------------------------------------------------------------

using Result = int32_t;
constexpr Result OK = 0;
constexpr Result S_FALSE = 1; // "not yet": a query without data
constexpr Result E_OUTOFMEMORY = int32_t(0x8007000Eu);
constexpr Result E_FAIL = int32_t(0x80004005u);
constexpr Result ERR_WRONGTEXTUREFORMAT = int32_t(0x88760818u);
constexpr Result ERR_DRIVERINTERNALERROR = int32_t(0x88760827u);
constexpr Result ERR_OUTOFVIDEOMEMORY = int32_t(0x8876017Cu);
constexpr Result ERR_NOTFOUND = int32_t(0x88760866u);
constexpr Result ERR_MOREDATA = int32_t(0x88760867u);
constexpr Result ERR_DEVICELOST = int32_t(0x88760868u);
constexpr Result ERR_DEVICENOTRESET = int32_t(0x88760869u);
constexpr Result ERR_NOTAVAILABLE = int32_t(0x8876086Au);
constexpr Result ERR_INVALIDCALL = int32_t(0x8876086Cu);
// The shader compiler's own failure.
constexpr Result ERR_COMPILE = int32_t(0x88760B59u);

inline bool Failed(Result r)
{
    return r < 0;
}

// ---- Formats ------------------------------------------------------------------------

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

enum Format : uint32_t {
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_A8 = 28,
    FMT_X4R4G4B4 = 30,
    FMT_A8B8G8R8 = 32,
    FMT_X8B8G8R8 = 33,
    FMT_G16R16 = 34,
    FMT_A2R10G10B10 = 35,
    FMT_L8 = 50,
    FMT_A8L8 = 51,
    FMT_V8U8 = 60,
    FMT_L6V5U5 = 61,
    FMT_X8L8V8U8 = 62,
    FMT_Q8W8V8U8 = 63,
    FMT_V16U16 = 64,
    FMT_A2W10V10U10 = 67,
    FMT_D16_LOCKABLE = 70,
    FMT_D32 = 71,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D16 = 80,
    FMT_L16 = 81,
    FMT_D24FS8 = 83,
    FMT_VERTEXDATA = 100,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    FMT_R16F = 111,
    FMT_G16R16F = 112,
    FMT_A16B16G16R16F = 113,
    FMT_R32F = 114,
    FMT_G32R32F = 115,
    FMT_A32B32G32R32F = 116,
    FMT_CTX1 = 0x1A20007C,
    FMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    FMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    FMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    FMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    FMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    FMT_YUY2 = MakeFourCC('Y', 'U', 'Y', '2'),
    FMT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y'),
};

struct FormatInfo {
    const char* name; // "A8R8G8B8"; null for a format the device does not know
    uint32_t bytes;   // per pixel, or per 4x4 block for block formats
    bool block;       // stored per 4x4 block
    bool depth;       // a depth-stencil format
    uint32_t stencilBits;
};
// The description of a format; a zeroed record (null name) when unknown.
FormatInfo GetFormatInfo(uint32_t format);
// "unknown" for a format the device does not know.
const char* FormatName(uint32_t format);

// ---- Pools, usages, resource types, lock flags --------------------------------------

enum Pool : uint32_t {
    POOL_DEFAULT = 0,
    POOL_MANAGED = 1,
    POOL_SYSTEMMEM = 2,
    POOL_SCRATCH = 3,
};

enum : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_SOFTWAREPROCESSING = 0x10,
    USAGE_DONOTCLIP = 0x20,
    USAGE_POINTS = 0x40,
    USAGE_DYNAMIC = 0x200,
    USAGE_AUTOGENMIPMAP = 0x400,
    USAGE_QUERY_SRGBREAD = 0x10000,
    USAGE_QUERY_FILTER = 0x20000,
    USAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x80000,
    USAGE_QUERY_VERTEXTEXTURE = 0x100000,
};

enum ResourceType : uint32_t {
    RTYPE_SURFACE = 1,
    RTYPE_VOLUME = 2,
    RTYPE_TEXTURE = 3,
    RTYPE_VOLUMETEXTURE = 4,
    RTYPE_CUBETEXTURE = 5,
    RTYPE_VERTEXBUFFER = 6,
    RTYPE_INDEXBUFFER = 7,
};

enum : uint32_t {
    LOCK_READONLY = 0x10,
    LOCK_NOSYSLOCK = 0x800,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
    LOCK_DONOTWAIT = 0x4000,
    LOCK_NO_DIRTY_UPDATE = 0x8000,
};

enum CubeFace : uint32_t {
    CUBEMAP_FACE_POSITIVE_X = 0,
    CUBEMAP_FACE_NEGATIVE_X = 1,
    CUBEMAP_FACE_POSITIVE_Y = 2,
    CUBEMAP_FACE_NEGATIVE_Y = 3,
    CUBEMAP_FACE_POSITIVE_Z = 4,
    CUBEMAP_FACE_NEGATIVE_Z = 5,
};

// ---- Devices, presentation, multisampling -------------------------------------------

enum DeviceType : uint32_t {
    DEVTYPE_HAL = 1,
    DEVTYPE_REF = 2,
    DEVTYPE_SW = 3,
};

enum : uint32_t {
    CREATE_FPU_PRESERVE = 0x2,
    CREATE_MULTITHREADED = 0x4,
    CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    CREATE_MIXED_VERTEXPROCESSING = 0x80,
};

enum SwapEffect : uint32_t {
    SWAPEFFECT_DISCARD = 1,
    SWAPEFFECT_FLIP = 2,
    SWAPEFFECT_COPY = 3,
};

enum : uint32_t {
    PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1,
    PRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2,
    PRESENT_INTERVAL_DEFAULT = 0,
    PRESENT_INTERVAL_ONE = 0x1,
    PRESENT_INTERVAL_IMMEDIATE = 0x80000000,
};

enum : uint32_t {
    MULTISAMPLE_NONE = 0,
    MULTISAMPLE_NONMASKABLE = 1,
    MULTISAMPLE_16_SAMPLES = 16,
};

enum BackBufferType : uint32_t { BACKBUFFER_TYPE_MONO = 0 };

// Clear flags of the device (the engine's own clear flags differ).
enum : uint32_t {
    CLEAR_TARGET = 0x1,
    CLEAR_ZBUFFER = 0x2,
    CLEAR_STENCIL = 0x4,
};

enum PrimitiveType : uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

// Stream frequency settings for instancing.
enum : uint32_t {
    STREAMSOURCE_INDEXEDDATA = 0x40000000u,
    STREAMSOURCE_INSTANCEDATA = 0x80000000u,
};

enum QueryType : uint32_t {
    QUERYTYPE_EVENT = 8,
    QUERYTYPE_OCCLUSION = 9,
};
enum : uint32_t {
    ISSUE_END = 0x1,
    ISSUE_BEGIN = 0x2,
    GETDATA_FLUSH = 0x1,
};

enum : uint32_t {
    SGR_NO_CALIBRATION = 0,
    SGR_CALIBRATE = 1,
};

// ---- Render and sampler states (the numbers the device is asked with) ----------------

enum RenderState : uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_LASTPIXEL = 16,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_FOGDENSITY = 38,
    RS_RANGEFOGENABLE = 48,
    RS_STENCILENABLE = 52,
    RS_STENCILFAIL = 53,
    RS_STENCILZFAIL = 54,
    RS_STENCILPASS = 55,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    RS_STENCILMASK = 58,
    RS_STENCILWRITEMASK = 59,
    RS_TEXTUREFACTOR = 60,
    RS_WRAP0 = 128,
    RS_CLIPPING = 136,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_FOGVERTEXMODE = 140,
    RS_COLORVERTEX = 141,
    RS_LOCALVIEWER = 142,
    RS_NORMALIZENORMALS = 143,
    RS_DIFFUSEMATERIALSOURCE = 145,
    RS_SPECULARMATERIALSOURCE = 146,
    RS_AMBIENTMATERIALSOURCE = 147,
    RS_EMISSIVEMATERIALSOURCE = 148,
    RS_VERTEXBLEND = 151,
    RS_CLIPPLANEENABLE = 152,
    RS_POINTSIZE = 154,
    RS_POINTSIZE_MIN = 155,
    RS_POINTSPRITEENABLE = 156,
    RS_POINTSCALEENABLE = 157,
    RS_POINTSCALE_A = 158,
    RS_POINTSCALE_B = 159,
    RS_POINTSCALE_C = 160,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_MULTISAMPLEMASK = 162,
    RS_PATCHEDGESTYLE = 163,
    RS_DEBUGMONITORTOKEN = 165,
    RS_POINTSIZE_MAX = 166,
    RS_INDEXEDVERTEXBLENDENABLE = 167,
    RS_COLORWRITEENABLE = 168,
    RS_TWEENFACTOR = 170,
    RS_BLENDOP = 171,
    RS_POSITIONDEGREE = 172,
    RS_NORMALDEGREE = 173,
    RS_SCISSORTESTENABLE = 174,
    RS_SLOPESCALEDEPTHBIAS = 175,
    RS_ANTIALIASEDLINEENABLE = 176,
    RS_MINTESSELLATIONLEVEL = 178,
    RS_MAXTESSELLATIONLEVEL = 179,
    RS_ADAPTIVETESS_X = 180,
    RS_ADAPTIVETESS_Y = 181,
    RS_ADAPTIVETESS_Z = 182,
    RS_ADAPTIVETESS_W = 183,
    RS_ENABLEADAPTIVETESSELLATION = 184,
    RS_TWOSIDEDSTENCILMODE = 185,
    RS_CCW_STENCILFAIL = 186,
    RS_CCW_STENCILZFAIL = 187,
    RS_CCW_STENCILPASS = 188,
    RS_CCW_STENCILFUNC = 189,
    RS_COLORWRITEENABLE1 = 190,
    RS_COLORWRITEENABLE2 = 191,
    RS_COLORWRITEENABLE3 = 192,
    RS_BLENDFACTOR = 193,
    RS_SRGBWRITEENABLE = 194,
    RS_DEPTHBIAS = 195,
};
constexpr uint32_t RENDERSTATE_COUNT = 256;
// True for the render-state numbers the device knows (7 to 195).
bool IsValidRenderState(uint32_t state);
// The device's value of a render state after creation and after Reset.
uint32_t DefaultRenderState(uint32_t state);

enum SamplerState : uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_ADDRESSW = 3,
    SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXMIPLEVEL = 9,
    SAMP_MAXANISOTROPY = 10,
};
constexpr uint32_t SAMPLERSTATE_FIRST = 1;
constexpr uint32_t SAMPLERSTATE_LAST = 10;
uint32_t DefaultSamplerState(uint32_t state);

// Samplers: 0-15 for pixel shaders, 257-260 for vertex shaders.
enum : uint32_t {
    PIXEL_SAMPLERS = 16,
    VERTEXTEXTURESAMPLER0 = 257,
    VERTEX_SAMPLERS = 4,
    SAMPLER_SLOTS = PIXEL_SAMPLERS + VERTEX_SAMPLERS,
};
// The slot (0-19) of a sampler number, or -1 for a number no sampler has.
int SamplerSlot(uint32_t sampler);

// Shader constant register files.
enum : uint32_t {
    VS_FLOAT_REGISTERS = 256,
    PS_FLOAT_REGISTERS = 224,
    INT_REGISTERS = 16,
    BOOL_REGISTERS = 16,
    MAX_STREAMS = 16,
    MAX_RENDERTARGETS = 4,
    MAX_CLIPPLANES = 6,
};

// ---- Capabilities ----------------------------------------------------------------

enum : uint32_t {
    DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    DEVCAPS2_STREAMOFFSET = 0x1,
    CAPS2_FULLSCREENGAMMA = 0x00020000,
    CAPS2_CANCALIBRATEGAMMA = 0x00100000,
    CAPS2_DYNAMICTEXTURES = 0x20000000,
    CAPS2_CANAUTOGENMIPMAP = 0x40000000,
    // Raster capabilities.
    PRASTERCAPS_DEPTHBIAS = 0x04000000,
    PRASTERCAPS_SLOPESCALEDEPTHBIAS = 0x02000000,
    // Texture filter capabilities.
    PTFILTERCAPS_MINFPOINT = 0x00000100,
    PTFILTERCAPS_MINFLINEAR = 0x00000200,
    PTFILTERCAPS_MINFANISOTROPIC = 0x00000400,
    PTFILTERCAPS_MIPFPOINT = 0x00010000,
    PTFILTERCAPS_MIPFLINEAR = 0x00020000,
    PTFILTERCAPS_MAGFPOINT = 0x01000000,
    PTFILTERCAPS_MAGFLINEAR = 0x02000000,
    PTFILTERCAPS_MAGFANISOTROPIC = 0x04000000,
};

// Fill modes and cull modes.
enum : uint32_t {
    FILL_POINT = 1,
    FILL_WIREFRAME = 2,
    FILL_SOLID = 3,
    CULL_NONE = 1,
    CULL_CW = 2,
    CULL_CCW = 3,
};

constexpr uint32_t VertexShaderVersion(uint32_t major, uint32_t minor)
{
    return 0xFFFE0000u | major << 8 | minor;
}
constexpr uint32_t PixelShaderVersion(uint32_t major, uint32_t minor)
{
    return 0xFFFF0000u | major << 8 | minor;
}

struct Caps {
    uint32_t deviceType = DEVTYPE_HAL;
    uint32_t adapterOrdinal = 0;
    uint32_t caps = 0;
    uint32_t caps2 =
        CAPS2_CANAUTOGENMIPMAP | CAPS2_DYNAMICTEXTURES | CAPS2_FULLSCREENGAMMA | CAPS2_CANCALIBRATEGAMMA;
    uint32_t caps3 = 0;
    uint32_t presentationIntervals = PRESENT_INTERVAL_ONE | PRESENT_INTERVAL_IMMEDIATE;
    uint32_t devCaps = DEVCAPS_HWTRANSFORMANDLIGHT;
    uint32_t devCaps2 = DEVCAPS2_STREAMOFFSET;
    uint32_t rasterCaps = PRASTERCAPS_DEPTHBIAS | PRASTERCAPS_SLOPESCALEDEPTHBIAS;
    uint32_t textureFilterCaps = PTFILTERCAPS_MINFPOINT | PTFILTERCAPS_MINFLINEAR | PTFILTERCAPS_MINFANISOTROPIC |
                                 PTFILTERCAPS_MIPFPOINT | PTFILTERCAPS_MIPFLINEAR | PTFILTERCAPS_MAGFPOINT |
                                 PTFILTERCAPS_MAGFLINEAR | PTFILTERCAPS_MAGFANISOTROPIC;
    uint32_t maxTextureWidth = 8192;
    uint32_t maxTextureHeight = 8192;
    uint32_t maxAnisotropy = 16;
    float maxPointSize = 8192.0f;
    uint32_t maxPrimitiveCount = 0xFFFFFF;
    uint32_t maxVertexIndex = 0xFFFFFF;
    uint32_t maxStreams = MAX_STREAMS;
    uint32_t maxStreamStride = 508;
    uint32_t vertexShaderVersion = VertexShaderVersion(3, 0);
    uint32_t maxVertexShaderConst = VS_FLOAT_REGISTERS;
    uint32_t pixelShaderVersion = PixelShaderVersion(3, 0);
    uint32_t numSimultaneousRTs = MAX_RENDERTARGETS;
    uint32_t maxSimultaneousTextures = 8;
};

// ---- Plain records --------------------------------------------------------------

struct Rect {
    int32_t left, top, right, bottom;
};
struct Point {
    int32_t x, y;
};
struct LockedRect {
    int32_t pitch;
    void* bits;
};
struct SurfaceDesc {
    uint32_t format;
    uint32_t type; // ResourceType
    uint32_t usage;
    uint32_t pool;
    uint32_t multiSampleType;
    uint32_t multiSampleQuality;
    uint32_t width;
    uint32_t height;
};
struct BufferDesc {
    uint32_t format; // FMT_VERTEXDATA, FMT_INDEX16 or FMT_INDEX32
    uint32_t type;
    uint32_t usage;
    uint32_t pool;
    uint32_t size;
};
struct DisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate;
    uint32_t format;
};
struct Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};
struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    uint32_t backBufferFormat = FMT_UNKNOWN;
    uint32_t backBufferCount = 1;
    uint32_t multiSampleType = MULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = SWAPEFFECT_DISCARD;
    void* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    uint32_t autoDepthStencilFormat = FMT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = PRESENT_INTERVAL_DEFAULT;
};
struct AdapterIdentifier {
    char driver[512] = {};
    char description[512] = {};
    char deviceName[32] = {};
    uint64_t driverVersion = 0;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    uint8_t deviceIdentifier[16] = {};
    uint32_t whqlLevel = 0;
};
struct GammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

// One element of a vertex declaration; the list ends with DECL_END().
struct VertexElement {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
enum : uint8_t {
    DECLTYPE_FLOAT1 = 0,
    DECLTYPE_FLOAT2 = 1,
    DECLTYPE_FLOAT3 = 2,
    DECLTYPE_FLOAT4 = 3,
    DECLTYPE_D3DCOLOR = 4,
    DECLTYPE_LAST = 16, // FLOAT16_4
    DECLTYPE_UNUSED = 17,
};
enum : uint8_t {
    DECLUSAGE_POSITION = 0,
    DECLUSAGE_BLENDWEIGHT = 1,
    DECLUSAGE_BLENDINDICES = 2,
    DECLUSAGE_NORMAL = 3,
    DECLUSAGE_PSIZE = 4,
    DECLUSAGE_TEXCOORD = 5,
    DECLUSAGE_TANGENT = 6,
    DECLUSAGE_BINORMAL = 7,
    DECLUSAGE_COLOR = 10,
    DECLUSAGE_LAST = 13, // SAMPLE
};
constexpr VertexElement DECL_END()
{
    return VertexElement{0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};
}
constexpr uint32_t MAX_DECL_ELEMENTS = 64;

// ---- Objects --------------------------------------------------------------------

class Device;

// What kind of object a device object is (for leak lists and snapshots).
enum class ObjectKind : uint32_t {
    System,
    Device,
    Surface,
    Texture,
    CubeTexture,
    VertexBuffer,
    IndexBuffer,
    VertexDeclaration,
    VertexShader,
    PixelShader,
    Query,
    SwapChain,
    Blob,
};
const char* ObjectKindName(ObjectKind kind);

// The reference-counted base of every gfx9 object. Objects start with one
// reference; the last Release destroys them. A device lists the objects
// still alive when it goes (see Device), and those objects then answer
// ERR_INVALIDCALL to every call that needs the device.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual uint32_t AddRef();
    virtual uint32_t Release();
    uint32_t GetRefCount() const { return m_iRefs.load(); }

    ObjectKind GetKind() const { return m_Kind; }
    // A number unique within the process, stable for the object's life.
    uint32_t GetId() const { return m_iId; }
    // The owning device; null for a device itself, a system or a blob, and
    // after the owning device has gone.
    Device* GetDevice() const { return m_pDevice; }

    // A line for leak lists: kind, id and what the object holds.
    virtual void Describe(char* out, size_t size) const;

protected:
    // Unlisted objects (the levels of a texture) are not in the device's
    // list of live objects: their container is.
    Object(ObjectKind kind, Device* device, bool listed = true);
    virtual ~Object();

private:
    friend class Device;
    std::atomic<uint32_t> m_iRefs{1};
    ObjectKind m_Kind;
    uint32_t m_iId;
    Device* m_pDevice;
    bool m_bListed;
    Object* m_pPrevLive = nullptr;
    Object* m_pNextLive = nullptr;
};

// Releases and clears an object pointer when it is set.
template <class T> void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace plat::gfx9
