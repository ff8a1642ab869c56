// Opens an arbitrary template cache from memory and loads and links every
// list from it, the way the game does at start-up, then frees the store.
#include <cstddef>
#include <cstdint>

#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"

namespace {

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (qlr::SetLogSeamSink(&Quiet, nullptr), true);
    (void)quiet;
    DataTemplateStore store("", data, size, "1.5.0026");
    (void)store;
    return 0;
}
