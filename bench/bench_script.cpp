// The script language against Lua 5.4 embedded through its C API. Each
// program is written twice, as script source (compiled at the engine's
// optimisation level) and as Lua, and both give the same checksum before
// they are timed. The compiler itself is timed on a generated 10,000-line
// program against luaL_loadbuffer of the same program, and a string grown by
// appends against std::string. After the runs our time / the peer's time of
// each pair is printed with its aim: the ratio of the medians, then the
// min / median / max of the ratios of repetitions run in the same round.
#include <benchmark/benchmark.h>

#include "bench_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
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

using namespace qlr;

namespace {

constexpr int kLoop = 10000000;
constexpr int kEntries = 1000000;
constexpr int kThreads = 1000;
constexpr int kPasses = 10000;
constexpr int kVectorSteps = 1000000;
constexpr int kGeneratedLines = 10000;
// The float loop's factor as a float (1.000001 has no exact float); Lua
// multiplies by the same value in double.
constexpr float kFactor = 1.000001f;

void PrintLog(int level, const char* text, void*)
{
    std::fprintf(stderr, "log %d: %s\n", level, text);
}

// A context over its own buffer with one module compiled from the source;
// run-time errors and compile errors abort.
struct Vm {
    struct Abort : VMErrorHandler {
        int Report(const char* text) override
        {
            std::fprintf(stderr, "script error: %s\n", text);
            std::abort();
        }
    };
    // bind links the natives the source declares.
    explicit Vm(const char* source, const std::function<void(ScriptModule*)>& bind = {})
    {
        SetLogSeamSink(&PrintLog, nullptr);
        buffer.reset(CreateStaticBuffer(1 << 20, 0));
        context = std::make_unique<ScriptContext>(buffer.get());
        context->SetVMErrorHandler(&abort);
        module = context->CreateModule("bench", nullptr, 1 << 20);
        auto compiler = std::make_unique<CCompiler>();
        compiler->SetOptimizationLevel(10);
        EParser parser;
        if (parser.Parse(CStr("bench.c"), source, static_cast<int>(std::strlen(source))) != PE_OK ||
            !compiler->Compile(&parser, context.get(), module, nullptr))
            std::abort();
        if (bind)
            bind(module);
        if (!module->CheckLinking(nullptr))
            std::abort();
    }
    ~Vm() { context.reset(); }
    Variable* Global(const char* name) const { return module->GetVariable(name); }
    int Int(const char* name) const { return Global(name)->value.GetInt(); }
    float Float(const char* name) const { return Global(name)->value.GetFloat(); }
    void Call(const char* function) const
    {
        if (!module->CallFunction(function))
            std::abort();
    }

    Abort abort;
    std::unique_ptr<StaticBuffer> buffer;
    std::unique_ptr<ScriptContext> context;
    ScriptModule* module = nullptr;
};

struct Lua {
    Lua() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~Lua() { lua_close(L); }
    void Load(const char* chunk)
    {
        if (luaL_dostring(L, chunk) != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    // Calls the global function and answers its number result.
    double Call(const char* name)
    {
        lua_getglobal(L, name);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        const double r = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return r;
    }
    lua_State* L;
};

// Checksums of the two sides must agree before anything is timed.
void Check(benchmark::State& state, double ours, double lua)
{
    if (ours != lua) {
        char text[128];
        std::snprintf(text, sizeof text, "checksums differ: %.17g against %.17g", ours, lua);
        state.SkipWithError(text);
    }
}

// Times a program of ours (run answers its checksum) after the checksum
// matched Lua's.
void Ours(benchmark::State& state, const std::function<double()>& run, double luaChecksum)
{
    Check(state, run(), luaChecksum);
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}

// Times the global Lua function run after the chunk is loaded.
void LuaRun(benchmark::State& state, const char* chunk, void (*prepare)(Lua&) = nullptr,
            const char* function = "run")
{
    Lua lua;
    if (prepare)
        prepare(lua);
    lua.Load(chunk);
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Call(function));
}

// The checksum of the Lua program, run once a program run for each chunk
// and function (a chunk always comes with the same preparation): the
// benchmark functions are called again for every pass and trial, and some
// Lua programs take seconds.
double LuaChecksum(const char* chunk, void (*prepare)(Lua&) = nullptr, const char* function = "run")
{
    static std::map<std::string, double> known;
    const std::string key = std::string(function) + '\n' + chunk;
    if (auto it = known.find(key); it != known.end())
        return it->second;
    Lua lua;
    if (prepare)
        prepare(lua);
    lua.Load(chunk);
    return known[key] = lua.Call(function);
}

// --- fib(27): the parameter pushed as a "local" around both calls, the
// first call's value pushed around the second.

const char kFib[] =
    "int fib(local int n)\n{\n    if (n < 2)\n        return n;\n    return fib(n - 1) + fib(n - 2);\n}\n"
    "int result;\nvoid main()\n{\n    result = fib(27);\n}\n";
const char kLuaFib[] = "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
                       "function run() return fib(27) end";

void BM_Fib_Quellar(benchmark::State& state)
{
    Vm vm(kFib);
    Ours(
        state,
        [&] {
            vm.Call("main");
            return vm.Int("result");
        },
        LuaChecksum(kLuaFib));
}
void BM_Fib_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaFib);
}

// --- loops of 10^7: an int remainder sum and a float recurrence, each
// kept in a local of the function on both sides and stored once at the end.
// Lua has no 32-bit number: its float loop runs in double, ours in float;
// each side is checked against the recurrence computed in its own precision.

const char kLoops[] = "const float FACTOR = 1.000001;\nint sum;\nfloat real;\n"
                      "void ints()\n{\n    int i;\n    int s = 0;\n    for (i = 0; i < 10000000; i++)\n"
                      "        s += i % 7;\n    sum = s;\n}\n"
                      "void floats()\n{\n    int i;\n    float f = 0;\n    for (i = 0; i < 10000000; i++)\n"
                      "        f = f * FACTOR + 0.5;\n    real = f;\n}\n";
const char kLuaLoops[] = "function ints() local s = 0 for i = 0, 9999999 do s = s + i % 7 end return s end\n"
                         "function floats() local f = 0.0 local m = FACTOR\n"
                         "  for i = 1, 10000000 do f = f * m + 0.5 end return f end";

void LoadLoops(Lua& lua)
{
    lua_pushnumber(lua.L, static_cast<double>(kFactor));
    lua_setglobal(lua.L, "FACTOR");
}

void BM_IntLoop_Quellar(benchmark::State& state)
{
    Vm vm(kLoops);
    Ours(
        state,
        [&] {
            vm.Call("ints");
            return vm.Int("sum");
        },
        LuaChecksum(kLuaLoops, LoadLoops, "ints"));
}
void BM_IntLoop_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaLoops, LoadLoops, "ints");
}
void BM_FloatLoop_Quellar(benchmark::State& state)
{
    Vm vm(kLoops);
    // Our floats round to 32 bits at every step and Lua's to 64, so after
    // 10^7 steps the two sums differ; each must equal the same recurrence
    // computed here in its own precision.
    float ours = 0.0f;
    double theirs = 0.0;
    for (int i = 0; i < kLoop; ++i) {
        ours = ours * kFactor + 0.5f;
        theirs = theirs * static_cast<double>(kFactor) + 0.5;
    }
    Check(state, LuaChecksum(kLuaLoops, LoadLoops, "floats"), theirs);
    Ours(
        state,
        [&] {
            vm.Call("floats");
            return vm.Float("real");
        },
        ours);
}
void BM_FloatLoop_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaLoops, LoadLoops, "floats");
}

// --- method dispatch: a base-class holder holds a subclass whose override
// adds to a member through `this`.

const char kMethods[] =
    "class Base\n{\n    void Step() { }\n}\n"
    "class Derived extends Base\n{\n    int count;\n    void Step()\n    {\n        count++;\n    }\n}\n"
    "Base object;\nint count;\nvoid setup()\n{\n    object = new Derived;\n}\n"
    "void main()\n{\n    int i;\n    for (i = 0; i < 1000000; i++)\n        object.Step();\n"
    "    Derived d = object;\n    count = d.count;\n    d.count = 0;\n}\n";
const char kLuaMethods[] = "local Base = {} Base.__index = Base\n"
                           "function Base:step() end\n"
                           "local Derived = setmetatable({}, {__index = Base}) Derived.__index = Derived\n"
                           "function Derived:step() self.count = self.count + 1 end\n"
                           "function run() local o = setmetatable({count = 0}, Derived)\n"
                           "  for i = 1, 1000000 do o:step() end return o.count end";

void BM_Methods_Quellar(benchmark::State& state)
{
    Vm vm(kMethods);
    vm.Call("setup");
    Ours(
        state,
        [&] {
            vm.Call("main");
            return vm.Int("count");
        },
        LuaChecksum(kLuaMethods));
}
void BM_Methods_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaMethods);
}

// --- native calls: s = add1(s), with argument values (ncall) and with an
// argument array (icall without a frame), against a lua_register'ed one.

int Add1(int x)
{
    return x + 1;
}
void Add1Array(IVariable** args, Variable* result)
{
    result->value.SetInt(args[0]->GetInt() + 1);
}
int LuaAdd1(lua_State* L)
{
    lua_pushinteger(L, luaL_checkinteger(L, 1) + 1);
    return 1;
}

const char kNativeValues[] = "proto native int add1(int x);\nint s;\n"
                             "void main()\n{\n    int i;\n    s = 0;\n    for (i = 0; i < 10000000; i++)\n"
                             "        s = add1(s);\n}\n";
const char kNativeArray[] = "proto int add1(int x);\nint s;\n"
                            "void main()\n{\n    int i;\n    s = 0;\n    for (i = 0; i < 10000000; i++)\n"
                            "        s = add1(s);\n}\n";
const char kLuaNatives[] = "function run() local add1 = add1 local s = 0\n"
                           "  for i = 1, 10000000 do s = add1(s) end return s end";

void RegisterAdd1(Lua& lua)
{
    lua_register(lua.L, "add1", &LuaAdd1);
}

void BM_NativeValues_Quellar(benchmark::State& state)
{
    Vm vm(kNativeValues, [](ScriptModule* m) { m->LinkFunction("add1", &Add1); });
    Ours(
        state,
        [&] {
            vm.Call("main");
            return vm.Int("s");
        },
        LuaChecksum(kLuaNatives, RegisterAdd1));
}
void BM_NativeArray_Quellar(benchmark::State& state)
{
    Vm vm(kNativeArray, [](ScriptModule* m) { m->LinkFunction("add1", &Add1Array); });
    Ours(
        state,
        [&] {
            vm.Call("main");
            return vm.Int("s");
        },
        LuaChecksum(kLuaNatives, RegisterAdd1));
}
void BM_Natives_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaNatives, RegisterAdd1);
}

// --- calls from native code: 10^6 CallFunction against lua_pcall.

const char kEntry[] = "int total;\nvoid bump(int k)\n{\n    total += k;\n}\n";
const char kLuaEntry[] = "total = 0 function bump(k) total = total + k end";

double LuaEntries(Lua& lua)
{
    lua.Load("total = 0");
    for (int i = 0; i < kEntries; ++i) {
        lua_getglobal(lua.L, "bump");
        lua_pushinteger(lua.L, i & 0xFF);
        lua_pcall(lua.L, 1, 0, 0);
    }
    lua_getglobal(lua.L, "total");
    const double r = lua_tonumber(lua.L, -1);
    lua_pop(lua.L, 1);
    return r;
}

void BM_CallFunction_Quellar(benchmark::State& state)
{
    Vm vm(kEntry);
    Lua lua;
    lua.Load(kLuaEntry);
    Ours(
        state,
        [&] {
            vm.Global("total")->value.SetInt(0);
            for (int i = 0; i < kEntries; ++i)
                vm.module->CallFunction("bump", i & 0xFF);
            return vm.Int("total");
        },
        LuaEntries(lua));
}
void BM_CallFunction_Lua(benchmark::State& state)
{
    Lua lua;
    lua.Load(kLuaEntry);
    for (auto _ : state)
        benchmark::DoNotOptimize(LuaEntries(lua));
}

// --- 1,000 threads waiting, resumed by 10^4 passes, against coroutines.

const char kThreadsSource[] =
    "int ticks;\nvoid worker()\n{\n    for (;;)\n    {\n        ticks++;\n        Sleep(0);\n"
    "    }\n}\n";
const char kLuaThreads[] =
    "ticks = 0 local cos = {}\n"
    "for t = 1, 1000 do\n"
    "  local co = coroutine.create(function() while true do ticks = ticks + 1 coroutine.yield() end end)\n"
    "  coroutine.resume(co) cos[t] = co end\n"
    "function run() local resume = coroutine.resume\n"
    "  for p = 1, 10000 do for t = 1, 1000 do resume(cos[t]) end end return ticks end";

struct ThreadVm : Vm {
    ThreadVm() : Vm(kThreadsSource)
    {
        for (int t = 0; t < kThreads; ++t)
            module->CallTFunction("worker");
    }
    int Run()
    {
        for (int p = 0; p < kPasses; ++p)
            context->ProcessThreads(1.0f, 0);
        return Int("ticks");
    }
};

void BM_Threads_Quellar(benchmark::State& state)
{
    {
        ThreadVm vm;
        Check(state, vm.Run(), LuaChecksum(kLuaThreads));
    }
    // Each repetition starts with fresh threads; making them is not timed.
    std::unique_ptr<ThreadVm> vm;
    for (auto _ : state) {
        state.PauseTiming();
        vm.reset();
        vm = std::make_unique<ThreadVm>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(vm->Run());
    }
}
void BM_Threads_Lua(benchmark::State& state)
{
    std::unique_ptr<Lua> lua;
    for (auto _ : state) {
        state.PauseTiming();
        lua.reset();
        lua = std::make_unique<Lua>();
        lua->Load(kLuaThreads);
        state.ResumeTiming();
        benchmark::DoNotOptimize(lua->Call("run"));
    }
}

// --- new and delete of an instance of a class that pools 1,024, 10^6 times,
// against creating as many small objects in Lua.

const char kObjects[] = "class Probe\n{\n    int n;\n    void Pool()\n    {\n        cache 1024\n    }\n}\n"
                        "Probe probe;\nint made;\nvoid main()\n{\n    int i;\n    made = 0;\n"
                        "    for (i = 0; i < 1000000; i++)\n    {\n        probe = new Probe;\n"
                        "        made = made + 1 - probe.n;\n        delete probe;\n    }\n}\n";
const char kLuaObjects[] =
    "local Probe = {} Probe.__index = Probe\n"
    "function run() local made = 0\n"
    "  for i = 1, 1000000 do local o = setmetatable({n = 0}, Probe) made = made + 1 - o.n end\n"
    "  return made end";

void BM_NewDelete_Quellar(benchmark::State& state)
{
    Vm vm(kObjects);
    Ours(
        state,
        [&] {
            vm.Call("main");
            return vm.Int("made");
        },
        LuaChecksum(kLuaObjects));
}
void BM_NewDelete_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaObjects);
}

// --- vector math 10^6: v = v * 0.5 + w and d = v * w, the dot products
// summed.

const char kVectors[] = "vector v;\nvector w = \"0.5 0.25 0.125\";\nfloat d;\nfloat sum;\n"
                        "void main()\n{\n    int i;\n    v = \"1 2 3\";\n    sum = 0;\n"
                        "    for (i = 0; i < 1000000; i++)\n    {\n        v = v * 0.5 + w;\n        d = v * w;\n"
                        "        sum = sum + d;\n    }\n}\n";
const char kLuaVectors[] =
    "function run() local vx, vy, vz = 1.0, 2.0, 3.0 local wx, wy, wz = 0.5, 0.25, 0.125 local sum = 0.0\n"
    "  for i = 1, 1000000 do\n"
    "    vx = vx * 0.5 + wx vy = vy * 0.5 + wy vz = vz * 0.5 + wz\n"
    "    local d = vy * wy + vx * wx + vz * wz\n"
    "    sum = sum + d end\n"
    "  return sum end";

void BM_Vectors_Quellar(benchmark::State& state)
{
    Vm vm(kVectors);
    // Each side must equal the recurrence in its own precision: ours rounds
    // every step to 32 bits (a dot product is summed in double first).
    float v[3] = {1, 2, 3};
    const float w[3] = {0.5f, 0.25f, 0.125f};
    float ours = 0.0f;
    double theirs = 0.0;
    double x = 1, y = 2, z = 3;
    for (int i = 0; i < kVectorSteps; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float scaled = v[k] * 0.5f;
            v[k] = scaled + w[k];
        }
        double dot = static_cast<double>(v[1]) * w[1];
        dot += static_cast<double>(v[0]) * w[0];
        dot += static_cast<double>(v[2]) * w[2];
        ours = ours + static_cast<float>(dot);
        x = x * 0.5 + 0.5;
        y = y * 0.5 + 0.25;
        z = z * 0.5 + 0.125;
        theirs = theirs + (y * 0.25 + x * 0.5 + z * 0.125);
    }
    Check(state, LuaChecksum(kLuaVectors), theirs);
    Ours(
        state,
        [&] {
            vm.Call("main");
            return vm.Float("sum");
        },
        ours);
}
void BM_Vectors_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaVectors);
}

// --- int a[1000] filled and summed 10^4 times.

const char kArrays[] = "int a[1000];\nint total;\nvoid main()\n{\n    int r;\n    int i;\n    total = 0;\n"
                       "    for (r = 0; r < 10000; r++)\n    {\n        for (i = 0; i < 1000; i++)\n"
                       "            a[i] = i + r & 15;\n        for (i = 0; i < 1000; i++)\n"
                       "            total += a[i];\n    }\n}\n";
const char kLuaArrays[] = "function run() local a = {} local total = 0\n"
                          "  for r = 0, 9999 do\n"
                          "    for i = 1, 1000 do a[i] = (i - 1 + r) & 15 end\n"
                          "    for i = 1, 1000 do total = total + a[i] end\n"
                          "  end return total end";

void BM_Arrays_Quellar(benchmark::State& state)
{
    Vm vm(kArrays);
    Ours(
        state,
        [&] {
            vm.Call("main");
            return vm.Int("total");
        },
        LuaChecksum(kLuaArrays));
}
void BM_Arrays_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaArrays);
}

// --- 1,000-character texts built 10^4 times with "+" from the pieces of a
// bench-bound itoa.

char g_Digits[16];

const char* Itoa(int value)
{
    std::snprintf(g_Digits, sizeof g_Digits, "%d", value);
    return g_Digits;
}
int Length(const char* text)
{
    return static_cast<int>(std::strlen(text));
}
int LuaItoa(lua_State* L)
{
    lua_pushstring(L, Itoa(static_cast<int>(luaL_checkinteger(L, 1))));
    return 1;
}

const char kStrings[] = "proto native string itoa(int i);\nproto native int length(string s);\n"
                        "string text;\nint total;\nvoid main()\n{\n    int r;\n    int i;\n    total = 0;\n"
                        "    for (r = 0; r < 10000; r++)\n    {\n        text = \"\";\n"
                        "        for (i = 0; i < 250; i++)\n            text = text + itoa(1000 + i);\n"
                        "        total = total + length(text);\n    }\n}\n";
const char kLuaStrings[] = "function run() local itoa = itoa local total = 0\n"
                           "  for r = 0, 9999 do local t = \"\"\n"
                           "    for i = 0, 249 do t = t .. itoa(1000 + i) end\n"
                           "    total = total + #t end\n"
                           "  return total end";

void RegisterItoa(Lua& lua)
{
    lua_register(lua.L, "itoa", &LuaItoa);
}

void BM_Strings_Quellar(benchmark::State& state)
{
    Vm vm(kStrings, [](ScriptModule* m) {
        m->LinkFunction("itoa", &Itoa);
        m->LinkFunction("length", &Length);
    });
    Ours(
        state,
        [&] {
            vm.Call("main");
            return vm.Int("total");
        },
        LuaChecksum(kLuaStrings, RegisterItoa));
}
void BM_Strings_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaStrings, RegisterItoa);
}

// --- a string grown by appending: 20,000 appends of ten characters to a
// string the result replaces, against std::string appends in C++. The
// script pays its dispatch per append; neither side copies the whole text.

constexpr int kAppends = 20000;
const char kGrow[] = "string text;\nint total;\nvoid main()\n{\n    int i;\n    text = \"\";\n"
                     "    for (i = 0; i < 20000; i++)\n        text = text + \"xxxxxxxxxx\";\n"
                     "    total = 0;\n}\n";

void BM_Grow_Quellar(benchmark::State& state)
{
    Vm vm(kGrow);
    Ours(
        state,
        [&] {
            vm.Call("main");
            return static_cast<double>(std::strlen(vm.Global("text")->value.GetString()));
        },
        10.0 * kAppends);
}
void BM_Grow_Cpp(benchmark::State& state)
{
    auto run = [] {
        std::string text;
        for (int i = 0; i < kAppends; ++i) {
            benchmark::DoNotOptimize(text.data());
            text += "xxxxxxxxxx";
        }
        return static_cast<double>(text.size());
    };
    Check(state, run(), 10.0 * kAppends);
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
}

// --- the compiler: a generated program of 10,000 lines compiled into a
// fresh module, against luaL_loadbuffer of the same program.

struct Generated {
    std::string ours;
    std::string lua;
    int lines = 0;
};

// 100 functions of 95 statements each, a main that calls them all, and
// globals up to 10,000 lines.
const Generated& Program()
{
    static Generated g;
    if (g.lines)
        return g;
    g.ours = "int x;\n";
    g.lua = "x = 0\n";
    g.lines = 1;
    const int functions = 100;
    const int statements = (kGeneratedLines - 1 - 3 * functions - 6 - functions) / functions;
    for (int f = 0; f < functions; ++f) {
        g.ours += "void f" + std::to_string(f) + "()\n{\n";
        g.lua += "function f" + std::to_string(f) + "()\n";
        g.lines += 2;
        for (int s = 0; s < statements; ++s) {
            const std::string k = std::to_string((f * 31 + s * 7) % 97 + 1);
            g.ours += "    x = x * 3 + " + k + " % 1000003;\n";
            g.lua += "  x = (x * 3 + " + k + ") % 1000003\n";
            ++g.lines;
        }
        g.ours += "}\n";
        g.lua += "end\n";
        ++g.lines;
    }
    g.ours += "void main()\n{\n    x = 0;\n";
    g.lua += "function run()\n  x = 0\n";
    for (int f = 0; f < functions; ++f) {
        g.ours += "    f" + std::to_string(f) + "();\n";
        g.lua += "  f" + std::to_string(f) + "()\n";
    }
    g.ours += "}\n";
    g.lua += "  return x\nend\n";
    g.lines += 4 + functions;
    // Globals fill the program up to its exact length.
    for (int pad = 0; g.lines < kGeneratedLines; ++pad, ++g.lines) {
        g.ours += "int pad" + std::to_string(pad) + ";\n";
        g.lua += "pad" + std::to_string(pad) + " = 0\n";
    }
    return g;
}

// Compiles the generated program into a new module of the context; the
// module, or null when the compile failed.
ScriptModule* CompileProgram(ScriptContext* context, CCompiler* compiler, uint bufferSize)
{
    const Generated& g = Program();
    ScriptModule* module = context->CreateModule("generated", nullptr, bufferSize);
    EParser parser;
    if (!module || parser.Parse(CStr("generated.c"), g.ours.c_str(), static_cast<int>(g.ours.size())) != PE_OK ||
        !compiler->Compile(&parser, context, module, nullptr)) {
        if (module)
            module->Release();
        return nullptr;
    }
    return module;
}

constexpr uint kProgramBuffer = 1 << 22;

void BM_Compile_Quellar(benchmark::State& state)
{
    Vm vm("int unused;\n");
    auto compiler = std::make_unique<CCompiler>();
    compiler->SetOptimizationLevel(10);
    // The program computes the same x as Lua's.
    ScriptModule* first = CompileProgram(vm.context.get(), compiler.get(), kProgramBuffer);
    if (!first) {
        state.SkipWithError("the generated program does not compile");
        return;
    }
    first->CallFunction("main");
    Check(state, first->GetVariable("x")->value.GetInt(), LuaChecksum(Program().lua.c_str()));
    // Fresh modules of the size the program needs.
    const uint size = first->GetStaticBuffer()->Allocated() + (1 << 16);
    first->Release();
    for (auto _ : state) {
        ScriptModule* module = CompileProgram(vm.context.get(), compiler.get(), size);
        if (!module) {
            state.SkipWithError("the generated program does not compile");
            return;
        }
        state.PauseTiming();
        module->Release();
        state.ResumeTiming();
    }
    state.counters["lines/s"] = benchmark::Counter(Program().lines, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_Compile_Lua(benchmark::State& state)
{
    const Generated& g = Program();
    Lua lua;
    for (auto _ : state) {
        if (luaL_loadbuffer(lua.L, g.lua.c_str(), g.lua.size(), "generated") != LUA_OK) {
            state.SkipWithError("the generated program does not load");
            return;
        }
        lua_pop(lua.L, 1);
    }
    state.counters["lines/s"] = benchmark::Counter(g.lines, benchmark::Counter::kIsIterationInvariantRate);
}

void Register()
{
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&);
    };
    const Entry entries[] = {
        {"BM_Fib_Quellar", BM_Fib_Quellar},
        {"BM_Fib_Lua", BM_Fib_Lua},
        {"BM_IntLoop_Quellar", BM_IntLoop_Quellar},
        {"BM_IntLoop_Lua", BM_IntLoop_Lua},
        {"BM_FloatLoop_Quellar", BM_FloatLoop_Quellar},
        {"BM_FloatLoop_Lua", BM_FloatLoop_Lua},
        {"BM_Methods_Quellar", BM_Methods_Quellar},
        {"BM_Methods_Lua", BM_Methods_Lua},
        {"BM_NativeValues_Quellar", BM_NativeValues_Quellar},
        {"BM_NativeArray_Quellar", BM_NativeArray_Quellar},
        {"BM_Natives_Lua", BM_Natives_Lua},
        {"BM_CallFunction_Quellar", BM_CallFunction_Quellar},
        {"BM_CallFunction_Lua", BM_CallFunction_Lua},
        {"BM_Threads_Quellar", BM_Threads_Quellar},
        {"BM_Threads_Lua", BM_Threads_Lua},
        {"BM_NewDelete_Quellar", BM_NewDelete_Quellar},
        {"BM_NewDelete_Lua", BM_NewDelete_Lua},
        {"BM_Vectors_Quellar", BM_Vectors_Quellar},
        {"BM_Vectors_Lua", BM_Vectors_Lua},
        {"BM_Arrays_Quellar", BM_Arrays_Quellar},
        {"BM_Arrays_Lua", BM_Arrays_Lua},
        {"BM_Strings_Quellar", BM_Strings_Quellar},
        {"BM_Strings_Lua", BM_Strings_Lua},
        {"BM_Grow_Quellar", BM_Grow_Quellar},
        {"BM_Grow_Cpp", BM_Grow_Cpp},
        {"BM_Compile_Quellar", BM_Compile_Quellar},
        {"BM_Compile_Lua", BM_Compile_Lua},
    };
    for (const Entry& e : entries) {
        benchmark::RegisterBenchmark(e.name, e.fn)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Each benchmark's work is already a long run of the language (10^6 to
    // 10^7 steps): a tenth of a second a benchmark and pass is enough, and
    // keeps the nine passes well under two minutes. A --benchmark_min_time
    // on the command line decides instead.
    std::vector<char*> args(argv, argv + argc);
    static char minTime[] = "--benchmark_min_time=0.1";
    if (std::none_of(args.begin() + 1, args.end(),
                     [](const char* a) { return bench_common::HasFlag(a, "--benchmark_min_time"); }))
        args.insert(args.begin() + 1, minTime);
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    Register();
    struct Pair {
        const char* what;
        const char* ours;
        const char* peer;
        double aim; // on our time / the peer's time
    };
    // For the compiler, a time ratio of at most 1 is at least Lua's lines
    // per second.
    const Pair pairs[] = {
        {"fib(27), ours / Lua 5.4", "BM_Fib_Quellar", "BM_Fib_Lua", 0.8},
        {"int loop 10^7 on a local, ours / Lua 5.4", "BM_IntLoop_Quellar", "BM_IntLoop_Lua", 0.6},
        {"float loop 10^7 on a local (float / double), ours / Lua 5.4", "BM_FloatLoop_Quellar", "BM_FloatLoop_Lua",
         0.6},
        {"methods 10^6, ours / Lua 5.4", "BM_Methods_Quellar", "BM_Methods_Lua", 1.0},
        {"natives, values 10^7, ours / Lua 5.4", "BM_NativeValues_Quellar", "BM_Natives_Lua", 1.0},
        {"natives, array 10^7, ours / Lua 5.4", "BM_NativeArray_Quellar", "BM_Natives_Lua", 1.0},
        {"CallFunction 10^6, ours / Lua 5.4", "BM_CallFunction_Quellar", "BM_CallFunction_Lua", 0.8},
        {"threads 1000 x 10^4, ours / Lua 5.4", "BM_Threads_Quellar", "BM_Threads_Lua", 1.0},
        {"new/delete 10^6, ours / Lua 5.4", "BM_NewDelete_Quellar", "BM_NewDelete_Lua", 1.0},
        {"vectors 10^6, ours / Lua 5.4", "BM_Vectors_Quellar", "BM_Vectors_Lua", 0.7},
        {"arrays 1000 x 10^4, ours / Lua 5.4", "BM_Arrays_Quellar", "BM_Arrays_Lua", 0.8},
        {"strings 1000 x 10^4, ours / Lua 5.4", "BM_Strings_Quellar", "BM_Strings_Lua", 1.5},
        {"string grown by 2 x 10^4 appends, ours / std::string", "BM_Grow_Quellar", "BM_Grow_Cpp", 5.0},
        {"compile 10^4 lines, ours / Lua 5.4", "BM_Compile_Quellar", "BM_Compile_Lua", 1.0},
    };
    // Benchmarks timed in real time carry that in their run names.
    const std::string realTime = "/real_time";
    std::vector<RatioPair> ratios;
    for (const Pair& p : pairs)
        ratios.push_back({p.what, p.ours + realTime, p.peer + realTime, p.aim});
    RatioReporter reporter;
    RunBenchmarks(argc, argv, reporter, ratios);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
