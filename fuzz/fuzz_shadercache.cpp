// Feeds arbitrary bytes to the shader cache: the first byte's low nibble
// says how many of the next bytes (0 to 8; more than 8: no version file) are
// the cache's version file, the rest is the cache file of the shader asked
// for; bit 4 picks the vertex or the pixel profile, bit 5 the "noshadergen"
// style of reading (the source is never there). Every load either gives a
// shader holding a device shader, or null after "Renderer::LoadShader can't
// load".
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_render_common.h"
#include "render/qlr_rendshader.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzzrender::InputLines inputLines;
    static fuzzrender::World* world = fuzzrender::MakeWorld("");
    if (size == 0)
        return 0;
    const uint8_t head = data[0];
    const size_t versionLength = head & 0xF;
    ++data;
    --size;
    const std::string version = world->data + "/shadercache/version";
    std::remove(version.c_str());
    if (versionLength <= 8) {
        const size_t n = versionLength < size ? versionLength : size;
        fuzzrender::WriteFile(version, data, n);
        data += n;
        size -= n;
    }
    const bool pixel = head & 0x10;
    const ProfileType profile = pixel ? PROFILE_PS_3_0 : PROFILE_VS_3_0;
    const std::string cache = world->data + "/shadercache/fz$30" + (pixel ? ".pso" : ".vso");
    fuzzrender::WriteFile(cache, data, size);

    ResetShaderCacheState();
    fuzzrender::Lines().clear();
    RenderShader* shader = world->renderer->GetShader("fz", profile, nullptr, 0);
    if (shader) {
        if (!shader->IsLoaded() || !RenderShader::CheckCode(data, uint(size), profile))
            __builtin_trap();
        shader->Release();
    } else if (!fuzzrender::Logged("Renderer::LoadShader can't load")) {
        __builtin_trap();
    }
    world->renderer->ReleaseShaders();
    std::remove(cache.c_str());
    return 0;
}
