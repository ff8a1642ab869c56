// The script compiler on a program shaped like game code, against Lua 5.4's
// luaL_loadbuffer of the same program: 20,000 lines of about 950 functions
// with parameters, locals, loops, branches and calls, written by
// gen_script_program.py at build time as script source and as Lua. Both
// programs run once and must give the same checksum before anything is
// timed; then each compile goes into a fresh module. The repetitions of the
// two sides are interleaved, and the min/median/max of our time / Lua's
// time over the paired repetitions is printed with its aim.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"

using namespace qlr;

namespace {

struct Program {
    std::string ours;
    std::string lua;
    int lines = 0;
};

std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const Program& TheProgram()
{
    static const Program program = [] {
        Program p;
        p.ours = ReadFile(QLR_BENCH_PROGRAM_SCRIPT);
        p.lua = ReadFile(QLR_BENCH_PROGRAM_LUA);
        p.lines = static_cast<int>(std::count(p.ours.begin(), p.ours.end(), '\n'));
        return p;
    }();
    return program;
}

void PrintLog(int level, const char* text, void*)
{
    std::fprintf(stderr, "log %d: %s\n", level, text);
}

// A context over its own pool; compile errors are printed, run-time errors
// abort.
struct Context {
    struct Abort : VMErrorHandler {
        int Report(const char* text) override
        {
            std::fprintf(stderr, "script error: %s\n", text);
            std::abort();
        }
    };
    Context()
    {
        SetLogSeamSink(&PrintLog, nullptr);
        pool.reset(CreateStaticBuffer(1 << 20, 0));
        context = std::make_unique<ScriptContext>(pool.get());
        context->SetVMErrorHandler(&abort);
        compiler.SetOptimizationLevel(10);
    }
    ~Context() { context.reset(); }

    // The program compiled into a new module of the given buffer size, or
    // null when it does not compile.
    ScriptModule* Compile(uint bufferSize)
    {
        const Program& p = TheProgram();
        ScriptModule* module = context->CreateModule("program", nullptr, bufferSize);
        EParser parser;
        if (!module || parser.Parse(CStr("program.c"), p.ours.c_str(), static_cast<int>(p.ours.size())) != PE_OK ||
            !compiler.Compile(&parser, context.get(), module, nullptr)) {
            if (module)
                module->Release();
            return nullptr;
        }
        return module;
    }

    Abort abort;
    std::unique_ptr<StaticBuffer> pool;
    std::unique_ptr<ScriptContext> context;
    CCompiler compiler;
};

// The module buffer a caller would give a program of unknown size.
constexpr uint kGenerousBuffer = 32u << 20;

double LuaChecksum()
{
    const Program& p = TheProgram();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    double result = -1;
    if (luaL_loadbuffer(L, p.lua.c_str(), p.lua.size(), "program") == LUA_OK && lua_pcall(L, 0, 0, 0) == LUA_OK) {
        lua_getglobal(L, "run");
        if (lua_pcall(L, 0, 1, 0) == LUA_OK)
            result = lua_tonumber(L, -1);
    }
    if (result < 0)
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    lua_close(L);
    return result;
}

void BM_CompileProgram_Quellar(benchmark::State& state)
{
    Context c;
    ScriptModule* first = c.Compile(kGenerousBuffer);
    if (!first || !first->CheckLinking(nullptr)) {
        state.SkipWithError("the program does not compile");
        return;
    }
    first->CallFunction("main");
    const double ours = first->GetVariable("check")->value.GetInt();
    first->Release();
    const double lua = LuaChecksum();
    if (ours != lua) {
        char text[128];
        std::snprintf(text, sizeof text, "checksums differ: %.17g against %.17g", ours, lua);
        state.SkipWithError(text);
        return;
    }
    for (auto _ : state) {
        ScriptModule* module = c.Compile(kGenerousBuffer);
        if (!module) {
            state.SkipWithError("the program does not compile");
            return;
        }
        state.PauseTiming();
        module->Release();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(TheProgram().lines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CompileProgram_Lua(benchmark::State& state)
{
    const Program& p = TheProgram();
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        if (luaL_loadbuffer(L, p.lua.c_str(), p.lua.size(), "program") != LUA_OK) {
            state.SkipWithError("the program does not load");
            break;
        }
        lua_pop(L, 1);
    }
    lua_close(L);
    state.counters["lines/s"] = benchmark::Counter(p.lines, benchmark::Counter::kIsIterationInvariantRate);
}

// Keeps every repetition's time of each side, in the order they ran, so
// that the repetitions can be paired.
class PairReporter : public RatioReporter {
public:
    std::map<std::string, std::vector<double>> repetitions;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                repetitions[r.run_name.str()].push_back(r.GetAdjustedRealTime());
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    benchmark::RegisterBenchmark("BM_CompileProgram_Quellar", BM_CompileProgram_Quellar)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_CompileProgram_Lua", BM_CompileProgram_Lua)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The repetitions are interleaved, so that a change of load on the
    // machine falls on both sides of the pair alike; every repetition is
    // kept for the pairing.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char repetitions[] = "--benchmark_repetitions=15";
    char all[] = "--benchmark_report_aggregates_only=false";
    args.insert(args.begin() + 1, {interleave, repetitions, all});
    PairReporter reporter;
    RunBenchmarks(static_cast<int>(args.size()), args.data(), reporter);

    const std::string ours = "BM_CompileProgram_Quellar/real_time";
    const std::string lua = "BM_CompileProgram_Lua/real_time";
    const std::vector<double>& a = reporter.repetitions[ours];
    const std::vector<double>& b = reporter.repetitions[lua];
    const size_t n = std::min(a.size(), b.size());
    if (n == 0) {
        std::printf("\nthe pair did not run\n");
        return 1;
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < n; ++i)
        ratios.push_back(a[i] / b[i]);
    std::sort(ratios.begin(), ratios.end());
    const double aim = 0.7;
    const double median = Median(ratios);
    const double lines = TheProgram().lines;
    std::printf("\ncompile, %d lines of varied functions: ours %.2f M lines/s, Lua 5.4 %.2f M lines/s\n",
                TheProgram().lines, lines / Median(a) / 1e3, lines / Median(b) / 1e3);
    std::printf("ours / Lua 5.4 time over %zu paired repetitions: min %.2f, median %.2f, max %.2f "
                "(target <= %.2f: %s)\n",
                n, ratios.front(), median, ratios.back(), aim, median <= aim ? "met" : "not met");
    benchmark::Shutdown();
    return 0;
}
