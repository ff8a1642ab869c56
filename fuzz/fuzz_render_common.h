// Shared by the renderer fuzz programs: a created renderer on the headless
// device with small texture limits, a file system whose "data" mount is a
// scratch folder, and the log seam's lines.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "core/qlr_thread.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "files/qlr_xml.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"

namespace fuzzrender {

inline std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void Sink(int, const char* text, void*)
{
    Lines().push_back(text ? text : "");
}

// Held for the length of an input: the lines go when it ends, so that the
// log holds only the input's own lines and does not grow with every input.
struct InputLines {
    InputLines() = default;
    InputLines(const InputLines&) = delete;
    InputLines& operator=(const InputLines&) = delete;
    ~InputLines() { Lines().clear(); }
};

inline bool Logged(const char* part)
{
    for (const std::string& line : Lines())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// The engine as the renderer sees it: settings with "video" attributes.
class Engine : public qlr::EngineService {
public:
    explicit Engine(const char* video)
    {
        m_Settings.Parse((std::string("<config version=\"1.0\"><video ") + video + "/></config>").c_str());
        qlr::SetEngineService(this);
    }
    double GetTimeSlice() const override { return 0.0; }
    qlr::uint GetSignedUsers() override { return 1; }
    qlr::TiXmlElement* GetSettingsElement(qlr::CStr name) override
    {
        return m_Settings.RootElement() ? m_Settings.RootElement()->FindOrCreateChildElement(name.cstr()) : nullptr;
    }
    void BeforeReset() override {}
    void AfterReset() override {}

private:
    qlr::TiXmlDocument m_Settings;
};

struct World {
    std::string data;
    qlr::FileSystem* fs = nullptr;
    qlr::IRenderer* renderer = nullptr;
};

// Made once per process: the scratch folder, the file system and the
// renderer (800 x 600, windowed; textures at most 256 texels a side).
inline World* MakeWorld(const char* video)
{
    static Engine* engine = new Engine(video);
    (void)engine;
    auto* world = new World;
    const std::string folder = fuzz_scratch::Make("qlrfuzz");
    world->data = folder + "/data";
    std::string make = "mkdir -p " + world->data + "/shaders " + world->data + "/shadercache";
    if (std::system(make.c_str()) != 0)
        std::abort();
    qlr::SetMainThread();
    qlr::SetLogSeamSink(Sink, nullptr);
    world->fs = fuzz_fs::Make(folder + "/profile");
    if (!world->fs || !static_cast<qlr::IFileSystem*>(world->fs)->Add(world->data.c_str(), 0, "data", 0))
        std::abort();
    plat::gfx9::AdapterConfig adapter = plat::gfx9::DefaultAdapter();
    adapter.caps.maxTextureWidth = 256;
    adapter.caps.maxTextureHeight = 256;
    plat::gfx9::SetAdapterTable({adapter});
    world->renderer = new qlr::IRenderer();
    world->renderer->SetWaitHooks({[](qlr::uint) {}, [](void*) {}, [](void*) {}, []() -> qlr::uint { return 0; }});
    if (!world->renderer->Init(nullptr))
        std::abort();
    qlr::RenderModeInfo mode;
    int setting = -1;
    for (qlr::uint i = 0; world->renderer->GetMode(world->renderer->GetCurrentAdapter(), qlr::CURRENT_DEVICE, i, &mode);
         ++i)
        if (mode.width == 800 && mode.height == 600)
            setting = int(i);
    if (setting < 0 ||
        !world->renderer->SetMode(world->renderer->GetCurrentAdapter(), qlr::CURRENT_DEVICE, qlr::uint(setting), true) ||
        world->renderer->Create() != 0)
        std::abort();
    return world;
}

// A texture of the renderer of a world without a video setting, made once a
// run by the program that asks for it; a renderer that cannot make it ends
// the run.
inline qlr::Texture* MakeTargetTexture(const char* name, qlr::uint width, qlr::uint height, qlr::uint format)
{
    static World* world = MakeWorld("");
    qlr::Texture* texture = world->renderer->CreateTexture(qlr::CStr(name), width, height, format);
    if (!texture)
        std::abort();
    return texture;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace fuzzrender
