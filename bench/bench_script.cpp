// The script interpreter against Lua 5.4 embedded through its C API. Each
// program is written twice, as assembled bytecode (what the compiler emits
// for it) and as Lua, and both give the same checksum before they are
// timed. After the runs the ratio of the median times (ours / Lua's) of
// each pair is printed with its aim.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "support/script_assembler.h"

using namespace qlr;
using qlr_test::ScriptAssembler;
using A = ScriptAssembler;

namespace {

constexpr int kFib = 27;
constexpr int kLoop = 10000000;
constexpr int kMethods = 1000000;
constexpr int kNatives = 10000000;
constexpr int kEntries = 1000000;
constexpr int kThreads = 1000;
constexpr int kPasses = 10000;
constexpr int kObjects = 1000000;
// The float loop's factor as a float (1.000001 has no exact float); Lua
// multiplies by the same value in double.
constexpr float kFactor = 1.000001f;

// A context over its own buffer with one module; run-time errors abort.
struct Vm {
    struct Abort : VMErrorHandler {
        int Report(const char* text) override
        {
            std::fprintf(stderr, "script error: %s\n", text);
            std::abort();
        }
    };
    Vm()
    {
        buffer.reset(CreateStaticBuffer(1 << 20, 0));
        context = std::make_unique<ScriptContext>(buffer.get());
        context->SetVMErrorHandler(&abort);
        module = context->CreateModule("bench", nullptr, 1 << 20);
    }
    ~Vm() { context.reset(); }
    Variable* Int(int value, ushort flags = 0)
    {
        Variable* v = module->AllocVariable(context->GetIntType(), 1, true, flags);
        v->value.SetInt(value);
        return v;
    }
    Variable* Float(float value)
    {
        Variable* v = module->AllocVariable(context->GetFloatType(), 1, true, 0);
        v->value.SetFloat(value);
        return v;
    }
    Variable* Reg(int i) const { return context->GetRegister(ScriptContext::REG_INT, i); }
    // A global function assembled by body; its 1-based index.
    int Function(const char* name, const std::vector<VarType*>& params, VarType* result,
                 const std::function<void(A&, Funct*, int)>& body)
    {
        int index = 0;
        Funct* f = qlr_test::AddScriptFunction(module, name, params, result, FF_BODY, &index);
        A a(module);
        body(a, f, index);
        a.Place(f);
        return index;
    }
    int Ref(int index) { return qlr_test::FunctionRef(module, module, index); }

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

// Times a program of ours after its checksum matched Lua's.
template <class V> void Ours(benchmark::State& state, V& vm, double luaChecksum)
{
    Check(state, vm.Run(), luaChecksum);
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.Run());
}

// Times the global Lua function run after the chunk is loaded.
void LuaRun(benchmark::State& state, const char* chunk, void (*prepare)(Lua&) = nullptr)
{
    Lua lua;
    if (prepare)
        prepare(lua);
    lua.Load(chunk);
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Call("run"));
}

// The checksum of the Lua program.
double LuaChecksum(const char* chunk, void (*prepare)(Lua&) = nullptr)
{
    Lua lua;
    if (prepare)
        prepare(lua);
    lua.Load(chunk);
    return lua.Call("run");
}

// --- fib(27): register saves around the second call, the parameter pushed
// as a "local" around both.

struct FibVm : Vm {
    FibVm()
    {
        VarType* i = context->GetIntType();
        Variable* one = Int(1);
        Variable* two = Int(2);
        fib = Function("fib", {i}, i, [&](A& a, Funct* f, int index) {
            Variable* n = f->GetVariable(0u);
            n->flags |= VF_LOCAL;
            Variable* ret = f->GetReturnVariable();
            const int self = Ref(index);
            const int recurse = a.NewLabel();
            a.Op3(OP_CMPI, A::V(two), A::V(n));
            a.Branch(OP_BGE, recurse);
            a.Op3(OP_MOVE, A::V(n), A::V(ret));
            a.Rts();
            a.Bind(recurse);
            a.Op4(OP_SUBI, A::V(n), A::V(one), A::V(Reg(0)));
            a.Stack(OP_PUSH, n);
            a.Call(self, CALL_COPY, 0, {A::V(Reg(0))});
            a.Stack(OP_POP, n);
            a.Op3(OP_MOVE, A::V(ret), A::V(Reg(1)));
            a.Op4(OP_SUBI, A::V(n), A::V(two), A::V(Reg(0)));
            a.Stack(OP_PUSH, n);
            a.Call(self, CALL_COPY, 0x2, {A::V(Reg(0))});
            a.Stack(OP_POP, n);
            a.Op4(OP_ADDI, A::V(Reg(1)), A::V(ret), A::V(ret));
            a.Rts();
        });
        result = Int(0);
        Variable* arg = Int(kFib);
        main = Function("main", {}, nullptr, [&](A& a, Funct*, int) {
            a.Call(Ref(fib), CALL_COPY, 0, {A::V(arg)});
            a.Op3(OP_MOVE, A::V(module->GetFunction(static_cast<uint>(fib - 1))->GetReturnVariable()), A::V(result));
            a.Rts();
        });
    }
    int Run()
    {
        module->TCall(main, nullptr);
        return result->value.GetInt();
    }
    int fib = 0, main = 0;
    Variable* result = nullptr;
};

const char* kLuaFib = "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
                      "function run() return fib(27) end";

void BM_Fib_Quellar(benchmark::State& state)
{
    FibVm vm;
    Ours(state, vm, LuaChecksum(kLuaFib));
}
void BM_Fib_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaFib);
}

// --- loops of 10^7: an int remainder sum and a float recurrence. The loop
// test sits at the bottom, as a compiler that rotates loops emits it.

struct LoopVm : Vm {
    LoopVm()
    {
        counter = Int(0);
        sum = Int(0);
        real = Float(0);
        Variable* limit = Int(kLoop);
        Variable* seven = Int(7);
        Variable* factor = Float(kFactor);
        Variable* half = Float(0.5f);
        ints = Function("ints", {}, nullptr, [&](A& a, Funct*, int) {
            a.Imove(0, A::V(counter));
            a.Imove(0, A::V(sum));
            const int loop = a.NewLabel();
            a.Bind(loop);
            a.Op4(OP_MODI, A::V(counter), A::V(seven), A::V(Reg(0)));
            a.Op4(OP_ADDI, A::V(sum), A::V(Reg(0)), A::V(sum));
            a.Inc(A::V(counter));
            a.Op3(OP_CMPI, A::V(limit), A::V(counter));
            a.Branch(OP_BLT, loop);
            a.Rts();
        });
        floats = Function("floats", {}, nullptr, [&](A& a, Funct*, int) {
            a.Imove(0, A::V(counter));
            a.Imove(0, A::V(real));
            const int loop = a.NewLabel();
            a.Bind(loop);
            a.Op4(OP_MULF, A::V(real), A::V(factor), A::V(real));
            a.Op4(OP_ADDF, A::V(real), A::V(half), A::V(real));
            a.Inc(A::V(counter));
            a.Op3(OP_CMPI, A::V(limit), A::V(counter));
            a.Branch(OP_BLT, loop);
            a.Rts();
        });
    }
    int Ints()
    {
        module->TCall(ints, nullptr);
        return sum->value.GetInt();
    }
    float Floats()
    {
        module->TCall(floats, nullptr);
        return real->value.GetFloat();
    }
    int ints = 0, floats = 0;
    Variable* counter = nullptr;
    Variable* sum = nullptr;
    Variable* real = nullptr;
};

const char* kLuaLoops = "function ints() local s = 0 for i = 0, 9999999 do s = s + i % 7 end return s end\n"
                        "function floats() local f = 0.0 local m = FACTOR\n"
                        "  for i = 1, 10000000 do f = f * m + 0.5 end return f end";

void LoadLoops(Lua& lua)
{
    lua_pushnumber(lua.L, static_cast<double>(kFactor));
    lua_setglobal(lua.L, "FACTOR");
    lua.Load(kLuaLoops);
}

void BM_IntLoop_Quellar(benchmark::State& state)
{
    LoopVm vm;
    Lua lua;
    LoadLoops(lua);
    Check(state, vm.Ints(), lua.Call("ints"));
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.Ints());
}
void BM_IntLoop_Lua(benchmark::State& state)
{
    Lua lua;
    LoadLoops(lua);
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Call("ints"));
}
void BM_FloatLoop_Quellar(benchmark::State& state)
{
    LoopVm vm;
    Lua lua;
    LoadLoops(lua);
    // Our floats round to 32 bits at every step and Lua's to 64, so after
    // 10^7 steps the two sums differ; each must equal the same recurrence
    // computed here in its own precision.
    float ours = 0.0f;
    double theirs = 0.0;
    for (int i = 0; i < kLoop; ++i) {
        ours = ours * kFactor + 0.5f;
        theirs = theirs * static_cast<double>(kFactor) + 0.5;
    }
    Check(state, vm.Floats(), ours);
    Check(state, lua.Call("floats"), theirs);
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.Floats());
}
void BM_FloatLoop_Lua(benchmark::State& state)
{
    Lua lua;
    LoadLoops(lua);
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Call("floats"));
}

// --- method dispatch: a base-class holder holds a subclass whose override
// adds to a member through `this`.

struct MethodVm : Vm {
    MethodVm()
    {
        auto* base = static_cast<Class*>(module->AddType("Base", VT_CLASS, 0));
        Funct* step = qlr_test::MakeScriptFunction(module, "Step", {}, nullptr);
        {
            A a(module);
            a.Rts();
            a.Place(step);
        }
        base->AddMethod(step);
        Class* derived = base->NewInheritedClass(module, module->AddString("Derived"));
        module->AddClass(derived, 0);
        Variable* member = module->CreateClassVariable("count", "int", 1);
        derived->AddVariable(member);
        const int count = module->AddMemberRef(&context->GetThis()->value, member);
        Funct* override = qlr_test::MakeScriptFunction(module, "Step", {}, nullptr);
        {
            A a(module);
            a.Inc(A::Ref(count));
            a.Rts();
            a.Place(override);
        }
        derived->SetMethod(0, override);
        holder = module->AddVariable("object", base, 1, 0);
        object = module->New(derived, false, nullptr);
        holder->value.SetPtr(object);
        counter = Int(0);
        Variable* limit = Int(kMethods);
        const int ref = qlr_test::MethodRef(module, base, 1, holder);
        main = Function("main", {}, nullptr, [&](A& a, Funct*, int) {
            a.Imove(0, A::V(counter));
            const int loop = a.NewLabel();
            a.Bind(loop);
            a.Call(ref, 0, 0, {});
            a.Inc(A::V(counter));
            a.Op3(OP_CMPI, A::V(limit), A::V(counter));
            a.Branch(OP_BLT, loop);
            a.Rts();
        });
    }
    ~MethodVm() { object->Delete(); }
    int Run()
    {
        object->GetIVariable(0u)->SetInt(0);
        module->TCall(main, nullptr);
        return object->GetIVariable(0u)->GetInt();
    }
    int main = 0;
    Variable* holder = nullptr;
    Variable* counter = nullptr;
    Instance* object = nullptr;
};

const char* kLuaMethods = "local Base = {} Base.__index = Base\n"
                          "function Base:step() end\n"
                          "local Derived = setmetatable({}, {__index = Base}) Derived.__index = Derived\n"
                          "function Derived:step() self.count = self.count + 1 end\n"
                          "function run() local o = setmetatable({count = 0}, Derived)\n"
                          "  for i = 1, 1000000 do o:step() end return o.count end";

void BM_Methods_Quellar(benchmark::State& state)
{
    MethodVm vm;
    Ours(state, vm, LuaChecksum(kLuaMethods));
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

struct NativeVm : Vm {
    explicit NativeVm(bool values)
    {
        VarType* i = context->GetIntType();
        int index = 0;
        Funct* add = qlr_test::AddScriptFunction(module, "add1", {i}, i, values ? FF_NATIVE : FF_PROTO, &index);
        if (values)
            module->LinkFunction("add1", &Add1);
        else
            module->LinkFunction("add1", &Add1Array);
        sum = Int(0);
        Variable* counter = Int(0);
        Variable* limit = Int(kNatives);
        main = Function("main", {}, nullptr, [&](A& a, Funct*, int) {
            a.Imove(0, A::V(counter));
            a.Imove(0, A::V(sum));
            const int loop = a.NewLabel();
            a.Bind(loop);
            if (values)
                a.NCall(OP_NCALL, Ref(index), {sum});
            else
                a.ICall(Ref(index), CALL_DIRECT, {A::V(sum)});
            a.Op3(OP_MOVE, A::V(add->GetReturnVariable()), A::V(sum));
            a.Inc(A::V(counter));
            a.Op3(OP_CMPI, A::V(limit), A::V(counter));
            a.Branch(OP_BLT, loop);
            a.Rts();
        });
    }
    int Run()
    {
        module->TCall(main, nullptr);
        return sum->value.GetInt();
    }
    int main = 0;
    Variable* sum = nullptr;
};

const char* kLuaNatives = "function run() local add1 = add1 local s = 0\n"
                          "  for i = 1, 10000000 do s = add1(s) end return s end";

void RegisterAdd1(Lua& lua)
{
    lua_register(lua.L, "add1", &LuaAdd1);
}

void BM_NativeValues_Quellar(benchmark::State& state)
{
    NativeVm vm(true);
    Ours(state, vm, LuaChecksum(kLuaNatives, RegisterAdd1));
}
void BM_NativeArray_Quellar(benchmark::State& state)
{
    NativeVm vm(false);
    Ours(state, vm, LuaChecksum(kLuaNatives, RegisterAdd1));
}
void BM_Natives_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaNatives, RegisterAdd1);
}

// --- calls from native code: 10^6 CallFunction against lua_pcall.

struct EntryVm : Vm {
    EntryVm()
    {
        total = Int(0);
        Function("bump", {context->GetIntType()}, nullptr, [&](A& a, Funct* f, int) {
            a.Op4(OP_ADDI, A::V(total), A::V(f->GetVariable(0u)), A::V(total));
            a.Rts();
        });
    }
    int Run()
    {
        total->value.SetInt(0);
        for (int i = 0; i < kEntries; ++i)
            module->CallFunction("bump", i & 0xFF);
        return total->value.GetInt();
    }
    Variable* total = nullptr;
};

const char* kLuaEntry = "total = 0 function bump(k) total = total + k end";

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
    EntryVm vm;
    Lua lua;
    lua.Load(kLuaEntry);
    Check(state, vm.Run(), LuaEntries(lua));
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.Run());
}
void BM_CallFunction_Lua(benchmark::State& state)
{
    Lua lua;
    lua.Load(kLuaEntry);
    for (auto _ : state)
        benchmark::DoNotOptimize(LuaEntries(lua));
}

// --- 1,000 threads waiting, resumed by 10^4 passes, against coroutines.

struct ThreadVm : Vm {
    ThreadVm()
    {
        ticks = Int(0);
        Function("worker", {}, nullptr, [&](A& a, Funct*, int) {
            const int loop = a.NewLabel();
            a.Bind(loop);
            a.Inc(A::V(ticks));
            a.Wait();
            a.Jump(loop);
        });
        for (int t = 0; t < kThreads; ++t)
            module->CallTFunction("worker");
    }
    int Run()
    {
        for (int p = 0; p < kPasses; ++p)
            context->ProcessThreads(1.0f, 0);
        return ticks->value.GetInt();
    }
    Variable* ticks = nullptr;
};

const char* kLuaThreads =
    "ticks = 0 local cos = {}\n"
    "for t = 1, 1000 do\n"
    "  local co = coroutine.create(function() while true do ticks = ticks + 1 coroutine.yield() end end)\n"
    "  coroutine.resume(co) cos[t] = co end\n"
    "function run() local resume = coroutine.resume\n"
    "  for p = 1, 10000 do for t = 1, 1000 do resume(cos[t]) end end return ticks end";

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

struct ObjectVm : Vm {
    ObjectVm()
    {
        auto* cls = static_cast<Class*>(module->AddType("Probe", VT_CLASS, 0));
        cls->AddVariable(module->CreateClassVariable("n", "int", 1));
        cls->SetPoolLimit(1024);
        Variable* holder = module->AddVariable("probe", cls, 1, 0);
        counter = Int(0);
        Variable* limit = Int(kObjects);
        main = Function("main", {}, nullptr, [&](A& a, Funct*, int) {
            a.Imove(0, A::V(counter));
            const int loop = a.NewLabel();
            a.Bind(loop);
            a.New(module, cls->GetIndex(), A::V(holder));
            a.Delete(A::V(holder));
            a.Inc(A::V(counter));
            a.Op3(OP_CMPI, A::V(limit), A::V(counter));
            a.Branch(OP_BLT, loop);
            a.Rts();
        });
    }
    int Run()
    {
        module->TCall(main, nullptr);
        return counter->value.GetInt();
    }
    int main = 0;
    Variable* counter = nullptr;
};

const char* kLuaObjects =
    "local Probe = {} Probe.__index = Probe\n"
    "function run() local made = 0\n"
    "  for i = 1, 1000000 do local o = setmetatable({n = 0}, Probe) made = made + 1 - o.n end\n"
    "  return made end";

void BM_NewDelete_Quellar(benchmark::State& state)
{
    ObjectVm vm;
    Ours(state, vm, LuaChecksum(kLuaObjects));
}
void BM_NewDelete_Lua(benchmark::State& state)
{
    LuaRun(state, kLuaObjects);
}

// Keeps the median real time of every benchmark's repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians; // milliseconds per iteration

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }
};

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
    };
    for (const Entry& e : entries) {
        benchmark::RegisterBenchmark(e.name, e.fn)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    // The repetitions of all benchmarks are interleaved, so that a change
    // of load on the machine falls on both sides of a pair alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char* what;
        const char* ours;
        const char* lua;
        double aim;
    };
    const Pair pairs[] = {
        {"fib(27)", "BM_Fib_Quellar", "BM_Fib_Lua", 1.0},
        {"int loop 10^7", "BM_IntLoop_Quellar", "BM_IntLoop_Lua", 0.6},
        {"float loop 10^7", "BM_FloatLoop_Quellar", "BM_FloatLoop_Lua", 0.6},
        {"methods 10^6", "BM_Methods_Quellar", "BM_Methods_Lua", 1.0},
        {"natives, values 10^7", "BM_NativeValues_Quellar", "BM_Natives_Lua", 1.0},
        {"natives, array 10^7", "BM_NativeArray_Quellar", "BM_Natives_Lua", 1.0},
        {"CallFunction 10^6", "BM_CallFunction_Quellar", "BM_CallFunction_Lua", 1.0},
        {"threads 1000 x 10^4", "BM_Threads_Quellar", "BM_Threads_Lua", 1.0},
        {"new/delete 10^6", "BM_NewDelete_Quellar", "BM_NewDelete_Lua", 1.0},
    };
    std::printf("\nmedian time, ours / Lua 5.4 (aim):\n");
    for (const Pair& p : pairs) {
        const double ours = reporter.medians[p.ours];
        const double lua = reporter.medians[p.lua];
        if (ours > 0 && lua > 0)
            std::printf("  %-22s %8.2f ms / %8.2f ms = %.2f (aim <= %.1f)%s\n", p.what, ours, lua, ours / lua, p.aim,
                        ours / lua <= p.aim ? "" : "  MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
