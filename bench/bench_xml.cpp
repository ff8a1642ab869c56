// Parsing and printing a few MB of generated XML: the engine's document
// model against libxml2 and pugixml. After the runs our time / theirs is
// printed for each pair.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"

using namespace qlr;

namespace {

// A settings- and definition-like file: entities with attributes, nested
// parts, texts with references and comments. About 4 MB.
const std::string& Source()
{
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<world name=\"archipelago\" version=\"3\">\n";
        uint x = 12345;
        auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 8) % 10000; };
        char line[512];
        for (int i = 0; i < 16000; ++i) {
            std::snprintf(line, sizeof line,
                          "  <entity id=\"%d\" class=\"Unit%u\" x=\"%u.25\" y=\"%u.5\" z=\"-%u.75\" flags='%u'>\n"
                          "    <!-- spawned by island %u -->\n"
                          "    <name>Roridu &amp; escort %u</name>\n"
                          "    <part slot=\"weapon\" ammo=\"%u\" />\n"
                          "    <part slot=\"shield\" power=\"%u\"><mode>active</mode></part>\n"
                          "    <script>if (a &lt; b) { fire(%u); }</script>\n"
                          "  </entity>\n",
                          i, next(), next(), next(), next(), next(), next(), next(), next(), next(), next());
            s += line;
        }
        s += "</world>\n";
        return s;
    }();
    return text;
}

void Count(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Parse_Quellar(benchmark::State& state)
{
    const std::string& text = Source();
    for (auto _ : state) {
        CBufferInputStream stream(text.data(), static_cast<int>(text.size()));
        TiXmlDocument doc;
        if (!doc.LoadFile(stream))
            state.SkipWithError(doc.ErrorDesc());
        benchmark::DoNotOptimize(doc.RootElement());
    }
    Count(state, text.size());
}

void BM_Parse_Libxml2(benchmark::State& state)
{
    const std::string& text = Source();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
        if (!doc)
            state.SkipWithError("libxml2 failed");
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    Count(state, text.size());
}

void BM_Parse_Pugixml(benchmark::State& state)
{
    const std::string& text = Source();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size()))
            state.SkipWithError("pugixml failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    Count(state, text.size());
}

void BM_Print_Quellar(benchmark::State& state)
{
    const std::string& text = Source();
    CBufferInputStream stream(text.data(), static_cast<int>(text.size()));
    TiXmlDocument doc;
    doc.LoadFile(stream);
    size_t bytes = 0;
    for (auto _ : state) {
        MemoryBuffer buffer(static_cast<uint>(text.size()));
        CMemoryOutputStream out(&buffer);
        doc.SaveFile(out);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetData());
    }
    Count(state, bytes);
}

void BM_Print_Libxml2(benchmark::State& state)
{
    const std::string& text = Source();
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
    size_t bytes = 0;
    for (auto _ : state) {
        xmlChar* out = nullptr;
        int size = 0;
        xmlDocDumpFormatMemory(doc, &out, &size, 1);
        bytes = static_cast<size_t>(size);
        benchmark::DoNotOptimize(out);
        xmlFree(out);
    }
    xmlFreeDoc(doc);
    Count(state, bytes);
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_Print_Pugixml(benchmark::State& state)
{
    const std::string& text = Source();
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    size_t bytes = 0;
    for (auto _ : state) {
        StringWriter writer;
        writer.text.reserve(text.size());
        doc.save(writer, "    ");
        bytes = writer.text.size();
        benchmark::DoNotOptimize(writer.text.data());
    }
    Count(state, bytes);
}

BENCHMARK(BM_Parse_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print_Pugixml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("bytes_per_second");
    RunBenchmarks(argc, argv, reporter);
    std::printf("input: %.1f MB\n", Source().size() / 1e6);
    RatioReporter::PrintRatioHeader();
    for (const char* step : {"Parse", "Print"}) {
        for (const char* other : {"Libxml2", "Pugixml"})
            reporter.PrintRatio(std::string(step) + ", quellar / " + other, "BM_" + std::string(step) + "_Quellar",
                                "BM_" + std::string(step) + "_" + other);
    }
    xmlCleanupParser();
    benchmark::Shutdown();
    return 0;
}
