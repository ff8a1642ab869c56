// The sky presets: loading the repository's "worlds/sky.xml" (parsing it and
// building every preset with its curves and planets) against libxml2
// parsing the same bytes into its tree, and evaluating every curve of a
// preset (sky, clouds and post-processing, fair and stormy, blended) at
// 1,000 times of day, which has no peer and is reported as it stands.
//
// Fair terms: both sides start from the file's bytes in memory; libxml2
// builds its tree without blank text nodes, as ours does, and frees it.
// Our side does strictly more: it also turns the tree into presets.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "files/qlr_xml.h"
#include "world/qlr_skypresetmanager.h"

using namespace qlr;

namespace {

const std::string& SkyText()
{
    static const std::string text = [] {
        std::ifstream in(QLR_GAME_DATA_DIR "/worlds/sky.xml", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }();
    return text;
}

void BM_SkyLoad_Quellar(benchmark::State& state)
{
    const std::string& text = SkyText();
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        SkyPresetManager presets;
        if (!presets.LoadDocument(document, false) || presets.GetNumPresets() != 2)
            state.SkipWithError("sky.xml did not load");
        benchmark::DoNotOptimize(presets.GetPresets().GetData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Where our time goes: the parse alone, without the presets.
void BM_SkyParse_Quellar(benchmark::State& state)
{
    const std::string& text = SkyText();
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SkyLoad_Libxml2(benchmark::State& state)
{
    const std::string& text = SkyText();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
        if (!doc)
            state.SkipWithError("libxml2 failed");
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SkyEvaluate1000(benchmark::State& state)
{
    TiXmlDocument document;
    document.Parse(SkyText().c_str());
    SkyPresetManager presets;
    presets.LoadDocument(document, false);
    const AtmosphereSetting& preset = presets.GetPreset(0);
    SkyDomeParameters sky;
    SkyDomeLayerDynParams clouds;
    SkyDomeOtherParams others(ConstructorInit{});
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const float t = static_cast<float>(i) / 1000.0f;
            preset.GetCurrentSky(sky, clouds, t, 0.3f);
            preset.GetCurrentOthers(others, t, 0.3f);
            benchmark::DoNotOptimize(sky.values[0]);
            benchmark::DoNotOptimize(others.values[0]);
        }
    }
}

BENCHMARK(BM_SkyLoad_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkyParse_Quellar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkyLoad_Libxml2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkyEvaluate1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"sky.xml load (parse + presets) / libxml2 parse of the same bytes", "BM_SkyLoad_Quellar",
         "BM_SkyLoad_Libxml2", 1.5},
        {"sky.xml parse alone / libxml2 parse of the same bytes", "BM_SkyParse_Quellar", "BM_SkyLoad_Libxml2"},
    };
    RatioReporter reporter("bytes_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    std::printf("input: worlds/sky.xml, %zu bytes\n", SkyText().size());
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    const auto evaluate = reporter.times.find("BM_SkyEvaluate1000");
    if (evaluate != reporter.times.end())
        std::printf("every curve of a preset (fair and stormy) at 1,000 times of day: median %.1f us\n",
                    evaluate->second);
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
