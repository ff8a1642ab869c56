// The renderer's adapter table: for every usable adapter its identifier, its
// desktop mode and its device (the hardware one) with the settings it can
// run (size, vertex processing, back-buffer and depth-stencil formats), and
// the multisampling (FSAA) types the selected setting supports.
#pragma once
#include "common/qlr_containers.h"
#include "plat_gfx9.h"

namespace qlr {

// Results of building the table.
enum : uint {
    RENDER_NO_USABLE_ADAPTER = 0x82000003u,
    RENDER_NO_WINDOWED_DEVICE = 0x82000004u,
};

// GetMode, AddMode and SetMode take this as the device: the adapter's
// current one.
constexpr uint CURRENT_DEVICE = 0xFFFFFFFFu;

// Mode formats: 24- and 32-bit colour, and 10 bits a channel.
enum : uint {
    FORMAT_R8G8B8 = 20,
    FORMAT_A8R8G8B8 = 21,
    FORMAT_X8R8G8B8 = 22,
    FORMAT_A2R10G10B10 = 35,
    FORMAT_D24S8 = 75,
};

// One setting of a device (a mode it can run in).
struct RenderModeInfo {
    uint width;
    uint height;
    uint behaviour; // device creation flags: 0x20 software, 0x40 hardware, 0x80 mixed vertex processing
    uint format;    // back-buffer format
    uint depthStencilFormat;
    bool added;           // made by AddMode
    bool windowedCapable; // the format can be rendered in a window
};

struct RenderDeviceInfo {
    uint deviceType; // 1 hardware
    plat::gfx9::Caps caps;
    char typeName[8]; // "HAL"
    uint currentSetting;
    bool desktopCapable; // renders in a window on the desktop format
    bool windowed;       // the selected mode runs in a window
};

struct RenderDeviceRecord : RenderDeviceInfo {
    QLR_MEMORY_OPERATORS
    Array<RenderModeInfo> settings;
};

struct RenderAdapterInfo {
    plat::gfx9::AdapterIdentifier identifier;
    plat::gfx9::DisplayMode desktop;
    uint currentDevice;
};

struct RenderAdapterRecord : RenderAdapterInfo {
    QLR_MEMORY_OPERATORS
    static constexpr uint MAX_DEVICES = 4;
    // The adapter's number on the device system: a table index no longer
    // equals it once an earlier adapter was left out.
    uint ordinal = 0;
    uint deviceCount = 0;
    RenderDeviceRecord* devices[MAX_DEVICES] = {};

    RenderAdapterRecord() = default;
    RenderAdapterRecord(const RenderAdapterRecord&) = delete;
    RenderAdapterRecord& operator=(const RenderAdapterRecord&) = delete;
    ~RenderAdapterRecord()
    {
        for (uint i = 0; i < deviceCount; ++i)
            delete devices[i];
    }
};

// One multisampling type the selected setting supports.
struct FSAADef {
    uint type;   // multisample type, device numbering
    uint levels; // quality levels
};

} // namespace qlr
