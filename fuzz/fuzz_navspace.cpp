// Navigation graph files (".navspace") against outside bytes, read by the
// AI's graph registry: the frame (form type, "HEAD", levels, graph hunks
// read to their exact ends) and the graph bodies within it. A load that
// fails must say why; one that succeeds leaves at most four levels.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/navspace): the sample
// files of versions 5 ("NV05"), 10, 12, 13 and 15, and three frames a
// writer would not make.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "fuzz_seeds.h"
#include "support/navspace_writer.h"

namespace {

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    for (int version : {5, 10, 12, 13, 15})
        inputs.push_back(navspace_writer::SampleFile(version));
    // The current file cut in the middle of its first graph, a level whose
    // count claims every graph there could be, and a version-5 file whose
    // head promises more levels than it holds.
    std::vector<uint8_t> cut = inputs.back();
    cut.resize(cut.size() / 2);
    inputs.push_back(cut);
    const auto grid = navgraph_samples::MakeGrid();
    navspace_writer::Writer many(15);
    many.Head(0).BeginLevel(0xFFFFFFFFu);
    many.Graph(*grid);
    many.EndLevel();
    inputs.push_back(many.Finish());
    navspace_writer::Writer promise(5);
    promise.Head(3);
    promise.Level({grid.get()});
    inputs.push_back(promise.Finish());
    return inputs;
}

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), qlr::SetLogSeamSink(&Quiet, nullptr), true);
    (void)seeded;
    NavGraphRegistry registry;
    qlr::CBufferInputStream stream(data, static_cast<int>(size));
    const bool loaded = registry.Load(stream, "fuzz.navspace");
    if (!loaded && registry.GetError().empty())
        __builtin_trap();
    if (registry.GetMaxLevel() >= NavGraphRegistry::kLevelCount)
        __builtin_trap();
    for (int level = 0; level <= registry.GetMaxLevel(); ++level)
        for (int i = 0; i < registry.GetGraphCount(level); ++i)
            if (!registry.GetGraph(i, level))
                __builtin_trap();
    registry.UpdateAll();
    return 0;
}
