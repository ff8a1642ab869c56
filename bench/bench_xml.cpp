// The XML document model against libxml2 and pugixml on a generated,
// realistic 10 MB definition file (entities with attributes, nested parts,
// localised texts with references, comments, CDATA), and string-table
// loading against parsing the same file alone.
//
// Fair terms: libxml2 parses with XML_PARSE_NOBLANKS, so it builds the same
// tree as ours (no white-space text nodes) and prints it indented; pugixml
// keeps comments, as ours does. Each pair runs the same work on the same
// bytes, so the ratio of the median rates is the ratio of the times:
// ours / peer, lower is better.
//
// Runs with 5 repetitions and the aggregates only unless the command line
// says otherwise, and prints our time / the peer's time of the medians for
// each pair; pin it to one core (taskset -c N) on a shared machine.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_stringtable.h"
#include "files/qlr_xml.h"

using namespace qlr;

namespace {

uint g_Seed = 12345;
uint Next(uint range)
{
    g_Seed = g_Seed * 1103515245u + 12345u;
    return (g_Seed >> 8) % range;
}

// About 10 MB of entity definitions as a world or template file holds them.
const std::string& Source()
{
    static const std::string text = [] {
        const char* names[] = {"Roridu &amp; escort",
                               "Rizir interceptor",
                               ("Carrier \xE2\x80\x9C"
                                "Tide\xE2\x80\x9D"),
                               "Caf\xC3\xA9 supply",
                               "\xD0\x9F\xD0\xB0\xD1\x82\xD1\x80\xD1\x83\xD0\xBB\xD1\x8C",
                               "\xE6\xB5\xB7\xE6\xB4\x8B station"};
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!-- generated world definition -->\n"
                        "<world name=\"archipelago\" version=\"3\" author=\"tools\">\n";
        char line[1024];
        for (int i = 0; s.size() < 10u * 1000 * 1000; ++i) {
            std::snprintf(line, sizeof line,
                          "  <entity id=\"%d\" class=\"Unit%u\" x=\"%u.25\" y=\"%u.5\" z=\"-%u.75\" yaw='%u' "
                          "flags=\"%u\" team=\"%u\">\n"
                          "    <!-- spawned by island %u -->\n"
                          "    <name>%s %u</name>\n"
                          "    <description>Keeps the line &lt;%u&gt; until relieved; "
                          "reports to command every %u seconds.</description>\n"
                          "    <part slot=\"weapon\" ammo=\"%u\" reload=\"%u.5\" />\n"
                          "    <part slot=\"shield\" power=\"%u\"><mode>active</mode><decay rate=\"0.%u\"/></part>\n"
                          "    <script><![CDATA[if (health < %u) { retreat(\"dock\"); }]]></script>\n"
                          "  </entity>\n",
                          i, Next(200), Next(10000), Next(10000), Next(10000), Next(360), Next(65536), Next(4),
                          Next(40), names[Next(6)], Next(1000), Next(100), Next(60), Next(500), Next(10), Next(9000),
                          Next(100), Next(100));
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

// One parse and one print of each library, as the benchmarks time them.

bool QuellarParse(TiXmlDocument& doc, const std::string& text)
{
    CBufferInputStream in(text.data(), static_cast<int>(text.size()));
    return doc.LoadFile(in);
}

void QuellarPrint(const TiXmlDocument& doc)
{
    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    doc.SaveFile(out);
    benchmark::DoNotOptimize(buffer.GetData());
}

xmlDocPtr Libxml2Parse(const std::string& text)
{
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
}

void Libxml2Print(xmlDocPtr doc)
{
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(doc, &out, &size, 1);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_ParsePrint_Quellar(benchmark::State& state)
{
    for (auto _ : state) {
        TiXmlDocument doc;
        if (!QuellarParse(doc, Source()))
            state.SkipWithError(doc.ErrorDesc());
        QuellarPrint(doc);
    }
    Count(state, Source().size());
}

void BM_ParsePrint_Libxml2(benchmark::State& state)
{
    for (auto _ : state) {
        xmlDocPtr doc = Libxml2Parse(Source());
        if (!doc)
            state.SkipWithError("libxml2 failed");
        Libxml2Print(doc);
        xmlFreeDoc(doc);
    }
    Count(state, Source().size());
}

void BM_ParsePrint_Pugixml(benchmark::State& state)
{
    const std::string& text = Source();
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments))
            state.SkipWithError("pugixml failed");
        StringWriter writer;
        doc.save(writer, "    ");
        benchmark::DoNotOptimize(writer.text.data());
    }
    Count(state, Source().size());
}

// The two halves, for where the time goes.

void BM_Parse_Quellar(benchmark::State& state)
{
    for (auto _ : state) {
        TiXmlDocument doc;
        if (!QuellarParse(doc, Source()))
            state.SkipWithError(doc.ErrorDesc());
        benchmark::DoNotOptimize(doc.RootElement());
    }
    Count(state, Source().size());
}

void BM_Parse_Libxml2(benchmark::State& state)
{
    for (auto _ : state) {
        xmlDocPtr doc = Libxml2Parse(Source());
        if (!doc)
            state.SkipWithError("libxml2 failed");
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    Count(state, Source().size());
}

void BM_Print_Quellar(benchmark::State& state)
{
    TiXmlDocument doc;
    QuellarParse(doc, Source());
    for (auto _ : state)
        QuellarPrint(doc);
    Count(state, Source().size());
}

void BM_Print_Libxml2(benchmark::State& state)
{
    xmlDocPtr doc = Libxml2Parse(Source());
    for (auto _ : state)
        Libxml2Print(doc);
    xmlFreeDoc(doc);
    Count(state, Source().size());
}

// String tables: 65,535 keys whose hashes come in order (k0, k1, ...), in a
// file of the table format, loaded as a table and parsed as a document.

std::string g_TablePath; // made on first use, removed at the end
size_t g_TableBytes = 0;

const std::string& TableFile()
{
    if (g_TablePath.empty()) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                           "<Project name=\"Bench\">\n    <Package name=\"All\">\n";
        char line[256];
        for (int i = 0; i < StringTable::MAX_STRINGS; ++i) {
            std::snprintf(line, sizeof line,
                          "        <Key ID=\"k%d\">\n            <Original>Text number %d</Original>\n"
                          "            <English>English text %d</English>\n        </Key>\n",
                          i, i, i);
            text += line;
        }
        text += "    </Package>\n</Project>\n";
        char name[] = "/tmp/qlr_bench_strings_XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::perror("bench: writing the table file");
        if (fd >= 0)
            close(fd);
        g_TablePath = name;
        g_TableBytes = text.size();
    }
    return g_TablePath;
}

void BM_StringTableLoad(benchmark::State& state)
{
    const std::string& path = TableFile();
    auto* table = CreateStringTable(true);
    int count = 0;
    for (auto _ : state)
        count = table->Load(path.c_str(), "English");
    if (count != StringTable::MAX_STRINGS)
        state.SkipWithError("the table did not load every key");
    ReleaseRef(table);
    Count(state, g_TableBytes);
}

void BM_StringTableParseOnly(benchmark::State& state)
{
    const std::string& path = TableFile();
    bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false); // as the table reads it
    for (auto _ : state) {
        TiXmlDocument doc;
        if (!doc.LoadFile(path.c_str()))
            state.SkipWithError(doc.ErrorDesc());
        benchmark::DoNotOptimize(doc.RootElement());
    }
    TiXmlBase::SetCondenseWhiteSpace(condensed);
    Count(state, g_TableBytes);
}

BENCHMARK(BM_ParsePrint_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePrint_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePrint_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringTableLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringTableParseOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"XML parse + print, 10 MB, quellar / libxml2", "BM_ParsePrint_Quellar", "BM_ParsePrint_Libxml2", 0.8},
        {"XML parse + print, 10 MB, quellar / pugixml", "BM_ParsePrint_Quellar", "BM_ParsePrint_Pugixml"},
        {"XML parse alone, quellar / libxml2", "BM_Parse_Quellar", "BM_Parse_Libxml2"},
        {"XML print alone, quellar / libxml2", "BM_Print_Quellar", "BM_Print_Libxml2"},
        // Target: under twice the time of parsing the file alone.
        {"string table, 65,535 keys in order, load / parse alone", "BM_StringTableLoad", "BM_StringTableParseOnly",
         2.0},
    };
    RatioReporter reporter("bytes_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    std::printf("input: %.1f MB\n", static_cast<double>(Source().size()) / 1e6);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    xmlCleanupParser();
    if (!g_TablePath.empty())
        std::remove(g_TablePath.c_str());
    return 0;
}
