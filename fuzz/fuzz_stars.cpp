// Serves arbitrary bytes as the star catalogue "stars.data" through the
// engine's file system (wrong forms, short items, wrong totals, files cut
// anywhere) and loads it with a small and then a larger request, as a star
// field asks for more stars; every record held must have come from a whole
// item of the file.
#include <cstdint>
#include <cstdlib>

#include "environment/qlr_skycatalog.h"
#include "fuzz_models_common.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_models::Setup("fuzz_stars");
    fuzz_models::WriteInput(SkyCatalog::FILE_NAME, data, size);
    SkyCatalog& catalog = SkyCatalog::Get();
    catalog.Clear();
    // Each item takes at least 8 + 28 bytes of the file.
    const uint most = static_cast<uint>(size / 36);
    const uint small = catalog.Load(3);
    if (small > 3 || small > most)
        __builtin_trap();
    const uint large = catalog.Load(1000);
    if (large > 1000 || (large != 0 && large < small) || catalog.Count() > most)
        __builtin_trap();
    for (uint i = 0; i < catalog.Count(); ++i) {
        volatile float m = catalog[i].magnitude;
        (void)m;
    }
    catalog.Clear();
    return 0;
}
