#include "standins/qlr_rendererstandin.h"

#include <cstdio>
#include <cstring>

#include "common/qlr_stream.h"
#include "plat_surface.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_texture.h"
#include "standins/qlr_shellstandins.h"

namespace qlr {

namespace {

StandInAdapter g_Adapter;
bool g_bAdapterSet = false;

} // namespace

StandInRenderer::StandInRenderer(uint width, uint height)
{
    m_Setup.width = width;
    m_Setup.height = height;
}

StandInRenderer::~StandInRenderer()
{
    plat::gfx9::SafeRelease(m_pDevice);
}

// ---- The window and the device --------------------------------------------------------

bool StandInRenderer::Init(void*)
{
    RecordShellModuleCall("Renderer.Init");
    return true;
}

int StandInRenderer::Create()
{
    RecordShellModuleCall("Renderer.Create");
    if (GetStandInAdapter().createResult < 0)
        return GetStandInAdapter().createResult;
    return MakeDevice() ? 0 : OUT_OF_VIDEO_MEMORY;
}

bool StandInRenderer::GetAdapter(uint, AdapterInfo* info)
{
    *info = GetStandInAdapter().desktop;
    return true;
}

uint StandInRenderer::AddMode(uint, uint format, uint width, uint height)
{
    StandInAdapter& adapter = GetStandInAdapter();
    if (adapter.numModes == sizeof(adapter.modes) / sizeof(adapter.modes[0]))
        return 0xFFFFFFFFu;
    adapter.modes[adapter.numModes] = {width, height, 60, format};
    RecordShellModuleCall("Renderer.AddMode");
    return adapter.numModes++;
}

bool StandInRenderer::GetMode(uint, uint format, uint index, DisplayMode* mode)
{
    StandInAdapter& adapter = GetStandInAdapter();
    for (uint i = 0, seen = 0; i < adapter.numModes; ++i) {
        if (format != FORMAT_ANY && adapter.modes[i].format != format)
            continue;
        if (seen++ == index) {
            *mode = adapter.modes[i];
            return true;
        }
    }
    return false;
}

bool StandInRenderer::SetMode(uint adapter, uint format, uint index, bool windowed)
{
    DisplayMode mode;
    if (!GetMode(adapter, format, index, &mode))
        return false;
    m_Setup.width = mode.width;
    m_Setup.height = mode.height;
    m_Setup.format = mode.format;
    m_Setup.windowed = windowed;
    char text[64];
    std::snprintf(text, sizeof(text), "Renderer.SetMode(%ux%u,%u,%d)", mode.width, mode.height, mode.format,
                  windowed ? 1 : 0);
    RecordShellModuleCall(text);
    return true;
}

uint StandInRenderer::GetNumFSAADefs()
{
    return GetStandInAdapter().numFSAA;
}

bool StandInRenderer::GetFSAADef(uint index, FSAADef* def)
{
    if (index >= GetStandInAdapter().numFSAA)
        return false;
    *def = GetStandInAdapter().fsaa[index];
    return true;
}

void StandInRenderer::SetFSAA(uint index, uint quality)
{
    char text[48];
    std::snprintf(text, sizeof(text), "Renderer.SetFSAA(%u,%u)", index, quality);
    RecordShellModuleCall(text);
}

void StandInRenderer::BeginShaderCompile()
{
    RecordShellModuleCall("BeginShaderCompile");
}

void StandInRenderer::EndShaderCompile()
{
    RecordShellModuleCall("EndShaderCompile");
}

int StandInRenderer::Reset(const RenderSetup& setup)
{
    RecordShellModuleCall("Renderer.Reset");
    m_Setup = setup;
    return MakeDevice() ? 0 : OUT_OF_VIDEO_MEMORY;
}

bool StandInRenderer::MakeDevice()
{
    plat::gfx9::SafeRelease(m_pDevice);
    m_pDevice = plat::GraphicsDevice::CreateHeadless(m_Setup.width ? m_Setup.width : 640,
                                                     m_Setup.height ? m_Setup.height : 480);
    return m_pDevice != nullptr;
}

// ---- The frame ------------------------------------------------------------------------

void StandInRenderer::SetBrightness(int brightness, int)
{
    Record("SetBrightness");
    m_iBrightness = brightness;
}

void StandInRenderer::MakeScreenshot(void*, COutputStream& out)
{
    Record("MakeScreenshot");
    RecordShellModuleCall("Renderer.MakeScreenshot");
    if (!m_pDevice) {
        out << "screenshot";
        return;
    }
    plat::Surface* back = nullptr;
    if (m_pDevice->GetBackBuffer(0, 0, plat::gfx9::BACKBUFFER_TYPE_MONO, &back) != plat::gfx9::OK) {
        out << "screenshot";
        return;
    }
    uint width = back->GetWidth(), height = back->GetHeight();
    uchar header[18] = {};
    header[2] = 2; // uncompressed true colour
    header[12] = uchar(width);
    header[13] = uchar(width >> 8);
    header[14] = uchar(height);
    header[15] = uchar(height >> 8);
    header[16] = 32;
    header[17] = 0x28; // top-left origin, 8 alpha bits
    out.Write(header, sizeof(header));
    plat::gfx9::LockedRect locked;
    if (back->LockRect(&locked, nullptr, plat::gfx9::LOCK_READONLY) == plat::gfx9::OK) {
        // Row by row: the pitch may be longer than a row.
        for (uint y = 0; y < height; ++y)
            out.Write(static_cast<const uchar*>(locked.bits) + size_t(y) * uint(locked.pitch), int(width * 4));
        back->UnlockRect();
    }
    back->Release();
}

void StandInRenderer::ShowCursor(int, int)
{
    Record("ShowCursor");
    RecordShellModuleCall("Renderer.ShowCursor");
}

// ---- Textures -------------------------------------------------------------------------

Texture* StandInRenderer::CreateTextureWithFormat(CStr name, uint width, uint height, uint format, uint flags,
                                                  uint usage)
{
    TextureContents* contents = new TextureContents;
    if (!contents)
        return nullptr;
    uint levels = (flags & TEXFLAG_FIRSTLEVEL) ? 1 : 0;
    if (!levels) {
        // A full chain down to one pixel.
        for (uint side = width > height ? width : height; side; side >>= 1)
            ++levels;
    }
    if (contents->image.Create(width, height, levels, format, flags, usage) != 0) {
        delete contents;
        return nullptr;
    }
    for (uint face = 0; face < contents->image.GetNumFaces(); ++face)
        std::memset(contents->image.GetLevelData(face, 0), 0,
                    contents->image.GetDataSize() / contents->image.GetNumFaces());
    Texture* texture = new Texture(this, name.cstr(), contents, flags, usage);
    if (!texture) {
        contents->Release();
        return nullptr;
    }
    m_iCreated.fetch_add(1);
    return texture;
}

Texture* StandInRenderer::CreateTexture(CStr name, Texture* source, uint flags)
{
    if (!source)
        return nullptr;
    TextureContents* contents = source->GetContents();
    if (contents)
        contents->AddRef();
    Texture* texture = new Texture(this, name.cstr(), contents, flags, source->GetUsage());
    if (!texture && contents)
        contents->Release();
    return texture;
}

Texture* StandInRenderer::CreateTextureFromImage(CStr name, CInputStream& stream, uint flags)
{
    if (!m_pResources || !m_pResources->GetImageLoader())
        return nullptr;
    TextureContents* contents = new TextureContents;
    if (!contents)
        return nullptr;
    ImageInfo info{};
    uint err = m_pResources->GetImageLoader()->Load(stream, info, m_pResources->GetTextureDetail(), (flags >> 6) & 1,
                                                    flags, &contents->image);
    if (err) {
        delete contents;
        return nullptr;
    }
    Texture* texture = new Texture(this, name.cstr(), contents, flags, 9);
    if (!texture) {
        contents->Release();
        return nullptr;
    }
    m_iCreated.fetch_add(1);
    return texture;
}

// ---- The adapter ----------------------------------------------------------------------

StandInAdapter& GetStandInAdapter()
{
    if (!g_bAdapterSet)
        ResetStandInAdapter();
    return g_Adapter;
}

void ResetStandInAdapter()
{
    g_bAdapterSet = true;
    std::memset(&g_Adapter, 0, sizeof(g_Adapter));
    static const uint sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}};
    for (const auto& size : sizes)
        g_Adapter.modes[g_Adapter.numModes++] = {size[0], size[1], 60, FORMAT_X8R8G8B8};
    g_Adapter.fsaa[g_Adapter.numFSAA++] = {0, 1};
    g_Adapter.desktop = {1920, 1080, 60, FORMAT_X8R8G8B8};
    g_Adapter.createResult = 0;
}

} // namespace qlr
