// Reads arbitrary bytes as an entity file into editable data, and reads
// back what the writer makes of it.
#include <cstddef>
#include <cstdint>

#include "fuzz_entity_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_entity::Setup* setup = new fuzz_entity::Setup();
    fuzz_entity::Run(*setup, data, size, 1);
    return 0;
}
