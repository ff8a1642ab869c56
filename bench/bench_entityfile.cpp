// Reading a generated world file of 10,000 entities into run-time entity
// data, against Lua 5.4 loading the same entities written as one table
// constructor (compile and run the chunk). Both count the bytes of their
// own text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <lua.hpp>

#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "files/qlr_ifilesystemposix.h"
#include "world/qlr_entitymanager.h"

using namespace qlr;

namespace {

constexpr int kEntities = 10000;

const char kDefinitions[] = R"(<entities version="1">
  <entdef class="Door">
    <key name="origin" type="vector"/><key name="angle" type="float"/>
    <key name="health" type="int"/><key name="label" type="string"/>
  </entdef>
</entities>
)";

struct Texts {
    std::string ent;
    std::string lua;
    Texts()
    {
        lua = "return {\n";
        char line[512];
        for (int i = 0; i < kEntities; ++i) {
            const double x = i * 1.5, y = i % 97, z = -i * 0.25;
            std::snprintf(line, sizeof line,
                          "$ent Door door%d {\n origin \"%.4f %.4f %.4f\"\n angle \"%d\"\n health \"%d\"\n"
                          " label \"door number %d of the harbour\"\n}\n",
                          i, x, y, z, i % 360, 100 + i % 7, i);
            ent += line;
            std::snprintf(line, sizeof line,
                          " {class=\"Door\", name=\"door%d\", origin={%.4f, %.4f, %.4f}, angle=%d, health=%d, "
                          "label=\"door number %d of the harbour\"},\n",
                          i, x, y, z, i % 360, 100 + i % 7, i);
            lua += line;
        }
        lua += "}\n";
    }
};

const Texts& Sources()
{
    static Texts texts;
    return texts;
}

struct Manager {
    std::string folder;
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    IFileSystemPosix* fs = nullptr;
    EntityManager manager;
    Manager()
    {
        g_pStatic = pool;
        char name[] = "/tmp/qlr_bench_entXXXXXX";
        folder = mkdtemp(name) ? name : "/tmp";
        fs = new IFileSystemPosix((folder + "/profile").c_str(), false, 16);
        fs->SetCurrent();
        const std::string path = folder + "/entities.xml";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(kDefinitions, 1, sizeof kDefinitions - 1, f);
            std::fclose(f);
        }
        if (!manager.LoadEntityDefinitions(CStr(path.c_str())))
            std::abort();
    }
    ~Manager() { std::filesystem::remove_all(folder); }
};

Manager& TheManager()
{
    static Manager manager;
    return manager;
}

void BM_EntityFile_Quellar(benchmark::State& state)
{
    const std::string& text = Sources().ent;
    EntityManager& manager = TheManager().manager;
    for (auto _ : state) {
        auto* copy = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(text.size()) + 1));
        std::memcpy(copy, text.data(), text.size() + 1);
        auto* data = static_cast<RTEntityData*>(manager.CreateEntityData(CStr("bench.ent"), 0));
        if (!data->Parse(copy, static_cast<uint>(text.size()), nullptr) || data->GetNumEntities() != kEntities)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data->GetEntity(kEntities - 1));
        data->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_EntityFile_Lua(benchmark::State& state)
{
    const std::string& text = Sources().lua;
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        if (luaL_loadbuffer(L, text.data(), text.size(), "bench") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK ||
            lua_rawlen(L, -1) != kEntities)
            state.SkipWithError("load failed");
        lua_close(L);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_EntityFile_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityFile_Lua)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"10,000-entity world file, run-time read / Lua 5.4 table constructor", "BM_EntityFile_Quellar",
         "BM_EntityFile_Lua"},
    };
    RatioReporter reporter("bytes_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    std::printf("input: %.2f MB entity file, %.2f MB Lua table\n", static_cast<double>(Sources().ent.size()) / 1e6,
                static_cast<double>(Sources().lua.size()) / 1e6);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
