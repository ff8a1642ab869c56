// Feeds arbitrary bytes to the shader compiler stand-in: the bytes up to the
// first zero are the source, each further zero-separated part an include
// file named by its number ("0", "1", ...). A compile either gives a blob the
// device accepts or error text; every include opened is closed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat_gfx9_device.h"
#include "plat_gfx9_shader.h"

using namespace plat::gfx9;

namespace {

class PartIncludes : public IncludeHandler {
public:
    std::vector<std::string> parts;
    int open = 0;

    Result Open(uint32_t, const char* name, const void*, const void** data, uint32_t* bytes) override
    {
        char* end = nullptr;
        unsigned long index = std::strtoul(name, &end, 10);
        if (!*name || *end || index >= parts.size())
            return E_FAIL;
        ++open;
        *data = parts[index].data();
        *bytes = uint32_t(parts[index].size());
        return OK;
    }
    Result Close(const void*) override
    {
        --open;
        return OK;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Device* device = Device::CreateHeadless(4, 4);
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    PartIncludes includes;
    includes.parts.assign(parts.begin() + 1, parts.end());
    const ShaderMacro macros[] = {{"DX9", nullptr}, {"SHADOW", "1"}, {"LEVEL", "2 + 3"}, {nullptr, nullptr}};
    const bool pixel = size && (data[0] & 1);
    Blob* code = nullptr;
    Blob* errors = nullptr;
    Result r = CompileShader(parts[0].data(), uint32_t(parts[0].size()), macros, &includes, "main",
                             pixel ? "ps_3_0" : "vs_3_0", 0, &code, &errors, "fuzz");
    if (includes.open != 0)
        std::abort();
    if (r == OK) {
        if (!code || errors)
            std::abort();
        Result made;
        if (pixel) {
            PixelShader* shader = nullptr;
            made = device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), &shader);
            SafeRelease(shader);
        } else {
            VertexShader* shader = nullptr;
            made = device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), &shader);
            SafeRelease(shader);
        }
        if (made != OK)
            std::abort();
        code->Release();
    } else {
        if (code || !errors || errors->GetBufferSize() < 2 ||
            std::strlen(static_cast<const char*>(errors->GetBufferPointer())) == 0)
            std::abort();
        errors->Release();
    }
    return 0;
}
