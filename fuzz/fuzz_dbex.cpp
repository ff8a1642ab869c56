// Opens an arbitrary template cache from memory and loads and links every
// one of the 88 lists from it, the way the game does at start-up, twice:
// the two stores must compare equal (loading is deterministic, and the deep
// comparison copes with any rows: repeated IDs, several -1 rows, references
// left empty). Then frees both.
#include <cstddef>
#include <cstdint>

#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/StoreCompare.h"

namespace {

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (qlr::SetLogSeamSink(&Quiet, nullptr), true);
    (void)quiet;
    DataTemplateStore store("", data, size, "1.5.0026");
    DataTemplateStore again("", data, size, "1.5.0026");
    if (!EqualStores(store, again))
        __builtin_trap();
    return 0;
}
