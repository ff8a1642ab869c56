// Navigation graph files against outside bytes: the frame and the bodies of
// grid, terrain-grid and quad-tree graphs. A file that loads is written
// again in its version, loaded back (nothing discarded) and written once
// more: the two writes are the same bytes.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/navgraph): the sample
// files of versions 5, 10, 12, 13 and 15.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/NavGraphFile.h"
#include "fuzz_seeds.h"
#include "support/navgraph_samples.h"

namespace {

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    for (int version : {5, 10, 12, 13, 15})
        inputs.push_back(navgraph_samples::SampleFile(version));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    const navgraph_samples::Bytes file(data, data + size);
    NavGraphFile::Loaded loaded;
    if (!navgraph_samples::Load(file, loaded))
        return 0;
    const navgraph_samples::Bytes first = navgraph_samples::WriteFile(navgraph_samples::Levels(loaded), loaded.version);
    if (first.empty())
        __builtin_trap();
    NavGraphFile::Loaded again;
    if (!navgraph_samples::Load(first, again) || again.discarded != 0)
        __builtin_trap();
    if (navgraph_samples::WriteFile(navgraph_samples::Levels(again), again.version) != first)
        __builtin_trap();
    return 0;
}
