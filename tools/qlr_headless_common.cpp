#include "qlr_headless_scenes.h"

#include <cstdio>
#include <string>

using namespace qlr;

namespace headless {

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
