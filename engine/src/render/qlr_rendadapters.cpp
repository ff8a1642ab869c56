#include <algorithm>
#include <cstring>

#include "render/qlr_irenderer.h"

namespace qlr {

using namespace plat::gfx9;

namespace {

constexpr uint MAX_MODES = 64;

struct Mode {
    uint width, height, format;
};

} // namespace

RenderAdapterRecord* IRenderer::EnumerateAdapter(uint ordinal)
{
    auto* record = new RenderAdapterRecord;
    if (!record)
        return nullptr;
    record->ordinal = ordinal;
    m_pD3D->GetAdapterIdentifier(ordinal, 0, &record->identifier);
    m_pD3D->GetAdapterDisplayMode(ordinal, &record->desktop);

    // The modes of at least 800 x 480, each size and format once whatever
    // its refresh rates.
    Mode modes[MAX_MODES];
    uint numModes = 0;
    for (uint format : {uint(FMT_X8R8G8B8), uint(FMT_A2R10G10B10)}) {
        const uint count = m_pD3D->GetAdapterModeCount(ordinal, format);
        for (uint i = 0; i < count && numModes < MAX_MODES; ++i) {
            DisplayMode m;
            if (m_pD3D->EnumAdapterModes(ordinal, format, i, &m) != OK || m.width < 800 || m.height < 480)
                continue;
            bool known = false;
            for (uint k = 0; k < numModes && !known; ++k)
                known = modes[k].width == m.width && modes[k].height == m.height && modes[k].format == m.format;
            if (!known)
                modes[numModes++] = {m.width, m.height, m.format};
        }
    }
    std::sort(modes, modes + numModes, [](const Mode& a, const Mode& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.format > b.format;
    });
    uint formats[MAX_MODES + 1];
    uint numFormats = 0;
    formats[numFormats++] = record->desktop.format;
    for (uint i = 0; i < numModes; ++i)
        if (std::find(formats, formats + numFormats, modes[i].format) == formats + numFormats)
            formats[numFormats++] = modes[i].format;

    auto* device = new RenderDeviceRecord;
    if (!device) {
        delete record;
        return nullptr;
    }
    device->deviceType = DEVTYPE_HAL;
    std::memset(device->typeName, 0, sizeof(device->typeName));
    std::strcpy(device->typeName, "HAL");
    device->currentSetting = 0;
    device->desktopCapable = false;
    device->windowed = false;
    m_pD3D->GetDeviceCaps(ordinal, DEVTYPE_HAL, &device->caps);
    const Caps& caps = device->caps;
    const bool streamOffset = caps.devCaps2 & DEVCAPS2_STREAMOFFSET;
    const bool shaderModel3 = caps.vertexShaderVersion >= VertexShaderVersion(3, 0);

    struct Usable {
        uint format;
        uint behaviour;
        bool windowed;
    } usable[MAX_MODES + 1];
    uint numUsable = 0;
    bool desktopUsable = false;
    for (uint f = 0; f < numFormats; ++f) {
        const uint format = formats[f];
        const bool fullScreen = m_pD3D->CheckDeviceType(ordinal, DEVTYPE_HAL, format, format, false) == OK;
        const bool windowed = m_pD3D->CheckDeviceType(ordinal, DEVTYPE_HAL, format, format, true) == OK;
        if (!fullScreen && !windowed)
            continue;
        uint behaviour = 0;
        if (caps.devCaps & DEVCAPS_HWTRANSFORMANDLIGHT) {
            if (streamOffset && std::strcmp(record->identifier.description, "NVIDIA NVPerfHUD") != 0 && shaderModel3)
                behaviour = CREATE_HARDWARE_VERTEXPROCESSING;
            else if (streamOffset && shaderModel3)
                behaviour = CREATE_MIXED_VERTEXPROCESSING;
            else if (streamOffset)
                behaviour = CREATE_SOFTWARE_VERTEXPROCESSING;
        } else if (streamOffset) {
            behaviour = CREATE_SOFTWARE_VERTEXPROCESSING;
        }
        uint depth = 0;
        if (!behaviour || !FindDepthStencilFormat(ordinal, DEVTYPE_HAL, format, &depth))
            continue;
        usable[numUsable++] = {format, behaviour, windowed};
        if (format == record->desktop.format)
            desktopUsable = true;
    }

    for (uint m = 0; m < numModes; ++m)
        for (uint u = 0; u < numUsable; ++u)
            if (usable[u].format == modes[m].format)
                device->settings.Insert({modes[m].width, modes[m].height, usable[u].behaviour, usable[u].format,
                                         uint(FMT_D24S8), false, usable[u].windowed});
    device->currentSetting = device->settings.Count();
    for (uint i = 0; i < device->settings.Count(); ++i) {
        const RenderModeInfo& s = device->settings[i];
        if ((s.format == FMT_A8R8G8B8 || s.format == FMT_X8R8G8B8 || s.format == FMT_A2R10G10B10) &&
            s.windowedCapable) {
            device->currentSetting = i;
            break;
        }
    }
    if (desktopUsable)
        device->desktopCapable = device->windowed = true;
    if (!device->settings.Count()) {
        delete device;
        delete record;
        return nullptr;
    }
    record->devices[record->deviceCount++] = device;
    record->currentDevice = 0;
    return record;
}

uint IRenderer::BuildDeviceList()
{
    if (!m_pD3D)
        return RENDER_NO_USABLE_ADAPTER;
    for (uint ordinal = 0; ordinal < m_pD3D->GetAdapterCount() && m_iNumAdapters < MAX_ADAPTERS; ++ordinal)
        if (RenderAdapterRecord* record = EnumerateAdapter(ordinal))
            m_Adapters[m_iNumAdapters++] = record;
    if (!m_iNumAdapters)
        return RENDER_NO_USABLE_ADAPTER;
    // The last adapter with a device that runs in a window; a device whose
    // settings hold no windowed one cannot be created in a window.
    for (uint a = m_iNumAdapters; a-- > 0;) {
        RenderAdapterRecord* record = m_Adapters[a];
        for (uint d = 0; d < record->deviceCount; ++d) {
            const RenderDeviceRecord* device = record->devices[d];
            if (device->windowed && device->currentSetting < device->settings.Count()) {
                record->currentDevice = d;
                SelectAdapter(a);
                return 0;
            }
        }
    }
    return RENDER_NO_WINDOWED_DEVICE;
}

void IRenderer::SelectAdapter(uint adapter)
{
    m_iAdapter = adapter;
    m_iAdapterOrdinal = adapter < m_iNumAdapters ? m_Adapters[adapter]->ordinal : 0;
}

uint IRenderer::GetAdapterOrdinal(uint adapter) const
{
    return adapter < m_iNumAdapters ? m_Adapters[adapter]->ordinal : 0xFFFFFFFFu;
}

RenderDeviceRecord* IRenderer::FindDevice(uint adapter, uint device) const
{
    if (adapter >= m_iNumAdapters)
        return nullptr;
    const RenderAdapterRecord* record = m_Adapters[adapter];
    if (device == CURRENT_DEVICE)
        device = record->currentDevice;
    return device < record->deviceCount ? record->devices[device] : nullptr;
}

bool IRenderer::GetAdapter(uint adapter, RenderAdapterInfo* info)
{
    if (adapter >= m_iNumAdapters)
        return false;
    if (info)
        *info = *m_Adapters[adapter];
    return true;
}

bool IRenderer::GetDevice(uint adapter, uint device, RenderDeviceInfo* info)
{
    RenderDeviceRecord* record = FindDevice(adapter, device);
    if (!record)
        return false;
    if (info)
        *info = *record;
    return true;
}

bool IRenderer::GetMode(uint adapter, uint device, uint setting, RenderModeInfo* info)
{
    RenderDeviceRecord* record = FindDevice(adapter, device);
    if (!record || setting >= record->settings.Count())
        return false;
    if (info)
        *info = record->settings[setting];
    return true;
}

uint IRenderer::AddMode(uint adapter, uint device, uint width, uint height)
{
    RenderDeviceRecord* record = FindDevice(adapter, device);
    if (!record)
        return 0xFFFFFFFFu;
    SelectAdapter(adapter);
    for (uint i = 0; i < record->settings.Count(); ++i)
        if (record->settings[i].width == width && record->settings[i].height == height)
            return i;
    RenderModeInfo added = {width, height, 0, 0, 0, true, false};
    if (record->settings.Count()) {
        const RenderModeInfo& first = record->settings[0];
        added.behaviour = first.behaviour;
        added.format = first.format;
        added.depthStencilFormat = first.depthStencilFormat;
        added.windowedCapable = first.windowedCapable;
    }
    int index = record->settings.Insert(added);
    return index < 0 ? 0xFFFFFFFFu : uint(index);
}

bool IRenderer::SetMode(uint adapter, uint device, uint setting, bool windowed)
{
    RenderDeviceRecord* record = FindDevice(adapter, device);
    if (!record || setting >= record->settings.Count())
        return false;
    SelectAdapter(adapter);
    record->windowed = windowed;
    record->currentSetting = setting;
    BuildFSAATable(adapter, *record, record->settings[setting], windowed);
    m_iFSAASelected = 0;
    m_iFSAAQuality = 0;
    return true;
}

void IRenderer::BuildFSAATable(uint adapter, const RenderDeviceRecord& device, const RenderModeInfo& setting,
                               bool windowed)
{
    m_iNumFSAA = 0;
    if (!m_pD3D)
        return;
    const uint ordinal = m_Adapters[adapter]->ordinal;
    // Type 1 (non-maskable) is not offered.
    for (uint type = 0; type <= MULTISAMPLE_16_SAMPLES && m_iNumFSAA < MAX_FSAA; type = type ? type + 1 : 2) {
        uint colour = 0, depth = 0;
        if (m_pD3D->CheckDeviceMultiSampleType(ordinal, device.deviceType, setting.format, windowed, type,
                                               &colour) == OK &&
            m_pD3D->CheckDeviceMultiSampleType(ordinal, device.deviceType, setting.depthStencilFormat, windowed,
                                               type, &depth) == OK)
            m_FSAA[m_iNumFSAA++] = {type, colour < depth ? colour : depth};
    }
}

bool IRenderer::GetFSAADef(uint index, FSAADef* def)
{
    if (index >= m_iNumFSAA)
        return false;
    if (def)
        *def = m_FSAA[index];
    return true;
}

bool IRenderer::SetFSAA(uint index, uint quality)
{
    m_iFSAASelected = index;
    m_iFSAAQuality = quality;
    return true;
}

} // namespace qlr
