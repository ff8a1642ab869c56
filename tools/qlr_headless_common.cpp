#include "qlr_headless_scenes.h"

#include <cstdio>
#include <string>

using namespace qlr;

namespace headless {

uint64_t DeviceMisuses(const plat::gfx9::Device* device)
{
    using plat::gfx9::Flag;
    const plat::gfx9::Counters& c = device->GetCounters();
    return c.flags[uint32_t(Flag::UnboundInput)] + c.flags[uint32_t(Flag::DrawRange)] +
           c.flags[uint32_t(Flag::OutsideScene)] + c.flags[uint32_t(Flag::InstancedDraw)];
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        size_t n;
        while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
            text.append(block, n);
        std::fclose(file);
    }
    return text;
}

int Fail(const char* step)
{
    std::fprintf(stderr, "qlr_headless: %s failed\n", step);
    return 1;
}

bool RenderFrame(BaseWorld* world, DefaultPipeline* pipeline)
{
    if (world->Render(pipeline, 0))
        return true;
    pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
    pipeline->Render();
    pipeline->EndFrame();
    return false;
}

} // namespace headless
