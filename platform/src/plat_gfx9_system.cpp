// The gfx9 system: the adapter table, format and multisampling checks, and
// device creation.
#include "plat_gfx9_device.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace plat::gfx9 {

namespace {

constexpr uint32_t TYPE_BIT(uint32_t type)
{
    return 1u << type;
}
constexpr uint32_t TEXTURES = TYPE_BIT(RTYPE_TEXTURE) | TYPE_BIT(RTYPE_CUBETEXTURE);
constexpr uint32_t SURFACES = TYPE_BIT(RTYPE_SURFACE);

std::mutex g_TableMutex;
std::vector<AdapterConfig> g_Table;
bool g_Refused = false;

bool IsDisplayFormat(uint32_t format)
{
    return format == FMT_X8R8G8B8 || format == FMT_A2R10G10B10 || format == FMT_R5G6B5 || format == FMT_X1R5G5B5;
}

// The back-buffer formats that go with an adapter (display) format.
bool BackBufferMatches(uint32_t adapterFormat, uint32_t backBuffer)
{
    if (backBuffer == adapterFormat)
        return true;
    return (adapterFormat == FMT_X8R8G8B8 && backBuffer == FMT_A8R8G8B8) ||
           (adapterFormat == FMT_X1R5G5B5 && backBuffer == FMT_A1R5G5B5);
}

} // namespace

AdapterConfig DefaultAdapter()
{
    AdapterConfig a;
    std::snprintf(a.identifier.driver, sizeof(a.identifier.driver), "gfx9.drv");
    std::snprintf(a.identifier.description, sizeof(a.identifier.description), "gfx9 headless adapter");
    std::snprintf(a.identifier.deviceName, sizeof(a.identifier.deviceName), "\\\\.\\DISPLAY1");
    a.identifier.driverVersion = (uint64_t(9) << 48) | 1;
    a.desktop = {1920, 1080, 60, FMT_X8R8G8B8};
    const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};
    for (const auto& s : sizes) {
        a.modes.push_back({s[0], s[1], 60, FMT_X8R8G8B8});
        a.modes.push_back({s[0], s[1], 75, FMT_X8R8G8B8});
    }
    const uint32_t rt = USAGE_RENDERTARGET | USAGE_QUERY_FILTER | USAGE_QUERY_POSTPIXELSHADER_BLENDING;
    a.formats = {
        {FMT_A8R8G8B8, rt | USAGE_DYNAMIC | USAGE_AUTOGENMIPMAP, TEXTURES | SURFACES},
        {FMT_X8R8G8B8, rt | USAGE_DYNAMIC | USAGE_AUTOGENMIPMAP, TEXTURES | SURFACES},
        {FMT_R5G6B5, rt | USAGE_DYNAMIC | USAGE_AUTOGENMIPMAP, TEXTURES | SURFACES},
        {FMT_X1R5G5B5, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_A1R5G5B5, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_A4R4G4B4, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_A8, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_L8, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_A8L8, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_L16, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_V8U8, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_L6V5U5, USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_X8L8V8U8, USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_Q8W8V8U8, USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_V16U16, USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_G16R16, rt | USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_A2R10G10B10, rt | USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_A2W10V10U10, USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_R16F, rt | USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_G16R16F, rt | USAGE_DYNAMIC, TEXTURES | SURFACES},
        {FMT_A16B16G16R16F, rt | USAGE_DYNAMIC | USAGE_QUERY_VERTEXTEXTURE, TEXTURES | SURFACES},
        {FMT_R32F, USAGE_RENDERTARGET | USAGE_DYNAMIC | USAGE_QUERY_VERTEXTEXTURE, TEXTURES | SURFACES},
        {FMT_G32R32F, USAGE_RENDERTARGET | USAGE_DYNAMIC | USAGE_QUERY_VERTEXTEXTURE, TEXTURES | SURFACES},
        {FMT_A32B32G32R32F, USAGE_RENDERTARGET | USAGE_DYNAMIC | USAGE_QUERY_VERTEXTEXTURE, TEXTURES | SURFACES},
        {FMT_DXT1, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_DXT2, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_DXT3, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_DXT4, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_DXT5, USAGE_DYNAMIC | USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_CTX1, USAGE_QUERY_FILTER, TEXTURES | SURFACES},
        {FMT_D24S8, USAGE_DEPTHSTENCIL, SURFACES | TEXTURES},
        {FMT_D24X8, USAGE_DEPTHSTENCIL, SURFACES | TEXTURES},
        {FMT_D16, USAGE_DEPTHSTENCIL, SURFACES | TEXTURES},
        {FMT_D32, USAGE_DEPTHSTENCIL, SURFACES},
        {FMT_VERTEXDATA, 0, TYPE_BIT(RTYPE_VERTEXBUFFER)},
        {FMT_INDEX16, 0, TYPE_BIT(RTYPE_INDEXBUFFER)},
        {FMT_INDEX32, 0, TYPE_BIT(RTYPE_INDEXBUFFER)},
    };
    for (uint32_t format : {uint32_t(FMT_A8R8G8B8), uint32_t(FMT_X8R8G8B8), uint32_t(FMT_D24S8), uint32_t(FMT_D24X8),
                            uint32_t(FMT_A16B16G16R16F)}) {
        a.multiSample.push_back({format, MULTISAMPLE_NONMASKABLE, 4});
        for (uint32_t type : {2u, 4u, 8u})
            a.multiSample.push_back({format, type, 1});
    }
    for (uint32_t color :
         {uint32_t(FMT_A8R8G8B8), uint32_t(FMT_X8R8G8B8), uint32_t(FMT_R5G6B5), uint32_t(FMT_A2R10G10B10),
          uint32_t(FMT_A16B16G16R16F), uint32_t(FMT_R32F), uint32_t(FMT_R16F), uint32_t(FMT_G16R16F),
          uint32_t(FMT_G32R32F), uint32_t(FMT_A32B32G32R32F), uint32_t(FMT_G16R16)})
        for (uint32_t depth : {uint32_t(FMT_D24S8), uint32_t(FMT_D24X8), uint32_t(FMT_D16), uint32_t(FMT_D32)})
            a.depthStencilMatches.push_back({color, depth});
    return a;
}

void SetAdapterTable(const std::vector<AdapterConfig>& adapters)
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    g_Table = adapters;
}

void SetSystemRefused(bool refused)
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    g_Refused = refused;
}

System* CreateSystem(uint32_t sdkVersion)
{
    if (sdkVersion != SDK_VERSION)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_TableMutex);
    if (g_Refused)
        return nullptr;
    System* system = new System;
    system->m_Adapters = g_Table.empty() ? std::vector<AdapterConfig>{DefaultAdapter()} : g_Table;
    for (uint32_t i = 0; i < system->m_Adapters.size(); ++i)
        system->m_Adapters[i].caps.adapterOrdinal = i;
    return system;
}

System::System() : Object(ObjectKind::System, nullptr) {}

const AdapterConfig* System::GetAdapterConfig(uint32_t adapter) const
{
    return adapter < m_Adapters.size() ? &m_Adapters[adapter] : nullptr;
}

Result System::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier* out) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a || !out)
        return ERR_INVALIDCALL;
    *out = a->identifier;
    return OK;
}

Result System::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* out) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a || !out)
        return ERR_INVALIDCALL;
    *out = a->desktop;
    return OK;
}

uint32_t System::GetAdapterModeCount(uint32_t adapter, uint32_t format) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a)
        return 0;
    uint32_t n = 0;
    for (const DisplayMode& m : a->modes)
        n += m.format == format;
    return n;
}

Result System::EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* out) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a || !out)
        return ERR_INVALIDCALL;
    for (const DisplayMode& m : a->modes)
        if (m.format == format && index-- == 0) {
            *out = m;
            return OK;
        }
    return ERR_INVALIDCALL;
}

Result System::CheckDeviceType(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                               uint32_t backBufferFormat, bool windowed) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a)
        return ERR_INVALIDCALL;
    if (deviceType != DEVTYPE_HAL && !(deviceType == DEVTYPE_REF && a->referenceDevice))
        return ERR_NOTAVAILABLE;
    if (!IsDisplayFormat(adapterFormat) || !BackBufferMatches(adapterFormat, backBufferFormat))
        return ERR_NOTAVAILABLE;
    if (windowed)
        return a->windowed && adapterFormat == a->desktop.format ? OK : ERR_NOTAVAILABLE;
    return GetAdapterModeCount(adapter, adapterFormat) ? OK : ERR_NOTAVAILABLE;
}

Result System::CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t, uint32_t usage,
                                 uint32_t resourceType, uint32_t format) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a || resourceType < RTYPE_SURFACE || resourceType > RTYPE_INDEXBUFFER)
        return ERR_INVALIDCALL;
    if (deviceType != DEVTYPE_HAL && !(deviceType == DEVTYPE_REF && a->referenceDevice))
        return ERR_NOTAVAILABLE;
    // Usages that say nothing about the format.
    const uint32_t asked = usage & ~(USAGE_WRITEONLY | USAGE_SOFTWAREPROCESSING | USAGE_DONOTCLIP | USAGE_POINTS);
    for (const FormatSupport& f : a->formats)
        if (f.format == format)
            return (f.resourceTypes & TYPE_BIT(resourceType)) && (f.usages & asked) == asked ? OK : ERR_NOTAVAILABLE;
    return ERR_NOTAVAILABLE;
}

Result System::CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t, uint32_t renderTargetFormat,
                                      uint32_t depthStencilFormat) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a)
        return ERR_INVALIDCALL;
    if (deviceType != DEVTYPE_HAL && !(deviceType == DEVTYPE_REF && a->referenceDevice))
        return ERR_NOTAVAILABLE;
    for (const DepthStencilMatch& m : a->depthStencilMatches)
        if (m.renderTargetFormat == renderTargetFormat && m.depthStencilFormat == depthStencilFormat)
            return OK;
    return ERR_NOTAVAILABLE;
}

Result System::CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t format, bool,
                                          uint32_t type, uint32_t* qualities) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a || type > MULTISAMPLE_16_SAMPLES)
        return ERR_INVALIDCALL;
    if (deviceType != DEVTYPE_HAL && !(deviceType == DEVTYPE_REF && a->referenceDevice))
        return ERR_NOTAVAILABLE;
    bool known = false;
    for (const FormatSupport& f : a->formats)
        known |= f.format == format;
    if (!known)
        return ERR_NOTAVAILABLE;
    if (type == MULTISAMPLE_NONE) {
        if (qualities)
            *qualities = 1;
        return OK;
    }
    for (const MultiSampleSupport& m : a->multiSample)
        if (m.format == format && m.type == type) {
            if (qualities)
                *qualities = m.qualities;
            return OK;
        }
    return ERR_NOTAVAILABLE;
}

Result System::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* out) const
{
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a || !out)
        return ERR_INVALIDCALL;
    if (deviceType != DEVTYPE_HAL && !(deviceType == DEVTYPE_REF && a->referenceDevice))
        return ERR_NOTAVAILABLE;
    *out = a->caps;
    out->deviceType = deviceType;
    out->adapterOrdinal = adapter;
    return OK;
}

void System::FailCreateDevice(uint32_t nth, Result code)
{
    m_iFailDeviceIn = nth;
    m_iFailDeviceCode = code;
}

std::vector<std::string> System::GetLeakReport() const
{
    std::lock_guard<std::mutex> lock(m_LeakMutex);
    return m_Leaks;
}

void System::AddLeak(const char* line)
{
    std::lock_guard<std::mutex> lock(m_LeakMutex);
    m_Leaks.emplace_back(line);
}

Result System::CreateDevice(uint32_t adapter, uint32_t deviceType, void* window, uint32_t behaviour,
                            PresentParameters* params, Device** out)
{
    if (!out || !params)
        return ERR_INVALIDCALL;
    *out = nullptr;
    const AdapterConfig* a = GetAdapterConfig(adapter);
    if (!a)
        return ERR_INVALIDCALL;
    if (m_iFailDeviceIn && --m_iFailDeviceIn == 0)
        return m_iFailDeviceCode;
    if (deviceType != DEVTYPE_HAL && !(deviceType == DEVTYPE_REF && a->referenceDevice))
        return ERR_NOTAVAILABLE;
    const uint32_t vp = behaviour & (CREATE_SOFTWARE_VERTEXPROCESSING | CREATE_HARDWARE_VERTEXPROCESSING |
                                     CREATE_MIXED_VERTEXPROCESSING);
    if (vp != CREATE_SOFTWARE_VERTEXPROCESSING && vp != CREATE_HARDWARE_VERTEXPROCESSING &&
        vp != CREATE_MIXED_VERTEXPROCESSING)
        return ERR_INVALIDCALL;
    if (vp != CREATE_SOFTWARE_VERTEXPROCESSING && !(a->caps.devCaps & DEVCAPS_HWTRANSFORMANDLIGHT))
        return ERR_NOTAVAILABLE;
    if (!params->deviceWindow)
        params->deviceWindow = window;
    Device* device = new Device(this, adapter, deviceType, behaviour);
    Result r = device->ValidatePresentParameters(params);
    if (r == OK)
        r = device->MakeImplicit(*params);
    if (r != OK) {
        device->Release();
        return r;
    }
    *out = device;
    return OK;
}

} // namespace plat::gfx9
