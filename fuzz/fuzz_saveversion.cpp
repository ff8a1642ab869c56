// Checks arbitrary texts as save versions: a text is taken only when it
// holds three numbers within the supported range.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ZeveDed/Shell/Versions.h"
#include "core/qlr_logseam.h"

namespace {
void Quiet(int, const char*, void*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qlr::SetLogSeamSink(Quiet, nullptr);
    const std::string text(reinterpret_cast<const char*>(data), size);
    SaveVersion version{7, 7, 7};
    const bool ok = SetSaveVersion(text.c_str(), version);
    int a, b, c;
    const bool three = std::sscanf(text.c_str(), "%d.%d.%d", &a, &b, &c) == 3;
    if (ok && (!three || !CheckSaveVersion(version.major, version.minor, version.build)))
        __builtin_trap();
    if (!three && (version.major != 7 || version.minor != 7 || version.build != 7))
        __builtin_trap();
    return 0;
}
