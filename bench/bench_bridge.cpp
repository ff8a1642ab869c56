// Script calls of the game's natives on a bound entity: 10^6 calls of the
// virtual GameEntity.GetHealth on a Carrier (its own operation runs) and of
// GameEntity.GetPosition (a vector result through the caller's storage),
// against Lua 5.4 calling the same C++ operations on a userdata through its
// C API. The time per call of each side; aim: ours / Lua's at most 1.0.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <lua.hpp>

#include "ZeveDed/Bridge/GameEntityManager.h"
#include "ZeveDed/Session/CGameClass.h"
#include "ZeveDed/Session/ScriptBinding.h"
#include "ZeveDed/Shell/GameParts.h"
#include "bench_common.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_ifilesystemposix.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_scriptmodule.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"

using namespace qlr;

namespace {

constexpr int kCalls = 1000000;

const char kScript[] = "#include \"scripts/entity.h\"\n#include \"scripts/gameclasses.h\"\n"
                       "float health;\nfloat across;\n"
                       "void Healths(GameEntity e)\n{\n    int i;\n    float s = 0;\n"
                       "    for (i = 0; i < 1000000; i++)\n        s = s + e.GetHealth();\n    health = s;\n}\n"
                       "void Positions(GameEntity e)\n{\n    int i;\n    float s = 0;\n    vector v;\n"
                       "    for (i = 0; i < 1000000; i++) {\n        v = e.GetPosition();\n        s = s + v[0];\n"
                       "    }\n    across = s;\n}\n";
const char kLua[] = "function healths() local e = E local s = 0\n"
                    "  for i = 1, 1000000 do s = s + e:GetHealth() end return s end\n"
                    "function positions() local e = E local s = 0\n"
                    "  for i = 1, 1000000 do local x, y, z = e:GetPosition() s = s + x end return s end\n";

void Quiet(int level, const char* text, void*)
{
    if (level >= 3)
        std::fprintf(stderr, "log %d: %s\n", level, text);
}

std::string ReadData(const char* name)
{
    std::ifstream in(std::string(QLR_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The engine's script context with the game's classes bound, and a carrier
// half damaged two units along x.
struct Bridge {
    Bridge()
    {
        SetLogSeamSink(&Quiet, nullptr);
        g_pStatic = CreateStaticBuffer(1 << 20, 0);
        char name[] = "/tmp/qlr_bench_bridgeXXXXXX";
        folder = mkdtemp(name) ? name : "/tmp";
        fs = new IFileSystemPosix((folder + "/profile").c_str(), false, 16);
        fs->SetCurrent();
        WriteFile(folder + "/data/scripts/entity.h", ReadData("scripts/entity.h"));
        WriteFile(folder + "/data/scripts/gameclasses.h", ReadData("scripts/gameclasses.h"));
        WriteFile(folder + "/data/scripts/bench.c", kScript);
        WriteFile(folder + "/data/scripts/entities.xml",
                  "<?xml version=\"1.0\"?>\n<entities version=\"1.0\">\n<entdef class=\"GameEntity\"/>\n</entities>\n");
        if (!fs->Add((folder + "/data").c_str(), 1, "data", 0))
            std::abort();
        // The game object's class and the session's natives, as the game's
        // set-up chooses them: binding the entity classes needs both.
        GameParts parts = GetGameParts();
        parts.makeGameClass = CGameClass::Make;
        parts.linkGameNatives = ScriptBinding::BindGameClasses;
        SetGameParts(parts);
        QuellarScriptContext::SetCompilerOptions(10, false);
        pool = CreateStaticBuffer(1 << 22, 0);
        context = new QuellarScriptContext(pool);
        manager = new GameEntityManager();
        manager->SetCurrent();
        if (!manager->LoadEntityDefinitions(CStr("scripts/entities.xml")) ||
            !context->LoadScript("scripts/bench.c", false) || !manager->BindEntityClasses() ||
            !context->CheckLinking(nullptr))
            std::abort();
        carrier = dynamic_cast<game::Carrier*>(context->New("Carrier", true, nullptr));
        if (!carrier)
            std::abort();
        record.SetHealth(0.5f);
        record.Adopt(carrier);
        carrier->SetOrigin(2.0f, 0.0f, 0.0f);
    }
    ~Bridge() { std::filesystem::remove_all(folder); }
    float Run(const char* function, const char* result)
    {
        if (!context->CallFunction(function, static_cast<Instance*>(carrier)))
            std::abort();
        return context->GetVariable(result)->value.GetFloat();
    }

    std::string folder;
    IFileSystemPosix* fs = nullptr;
    StaticBuffer* pool = nullptr;
    QuellarScriptContext* context = nullptr;
    GameEntityManager* manager = nullptr;
    game::Carrier* carrier = nullptr;
    // The carrier's record, which holds its health.
    game::EntityBasic record{game::EntityBasic::KindCarrier, -1};
};

Bridge& TheBridge()
{
    static Bridge bridge;
    return bridge;
}

game::GameEntity* Self(lua_State* L)
{
    return *static_cast<game::GameEntity**>(luaL_checkudata(L, 1, "GameEntity"));
}
int LuaGetHealth(lua_State* L)
{
    lua_pushnumber(L, Self(L)->GetHealth());
    return 1;
}
int LuaGetPosition(lua_State* L)
{
    const Vector3 at = Self(L)->GetPosition();
    lua_pushnumber(L, at.x);
    lua_pushnumber(L, at.y);
    lua_pushnumber(L, at.z);
    return 3;
}

// Lua with the carrier as the userdata E, whose methods call the same
// operations.
struct Lua {
    explicit Lua(game::GameEntity* entity) : L(luaL_newstate())
    {
        luaL_openlibs(L);
        *static_cast<game::GameEntity**>(lua_newuserdatauv(L, sizeof(game::GameEntity*), 0)) = entity;
        luaL_newmetatable(L, "GameEntity");
        lua_newtable(L);
        lua_pushcfunction(L, &LuaGetHealth);
        lua_setfield(L, -2, "GetHealth");
        lua_pushcfunction(L, &LuaGetPosition);
        lua_setfield(L, -2, "GetPosition");
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "E");
        if (luaL_dostring(L, kLua) != LUA_OK)
            std::abort();
    }
    ~Lua() { lua_close(L); }
    double Call(const char* function)
    {
        lua_getglobal(L, function);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK)
            std::abort();
        const double r = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return r;
    }
    lua_State* L;
};

void Compare(benchmark::State& state, double ours, double lua)
{
    if (ours != lua) {
        char text[128];
        std::snprintf(text, sizeof text, "results differ: %.17g against %.17g", ours, lua);
        state.SkipWithError(text);
    }
}

void Ours(benchmark::State& state, const char* function, const char* result, const char* luaFunction)
{
    Bridge& bridge = TheBridge();
    Lua lua(bridge.carrier);
    Compare(state, bridge.Run(function, result), lua.Call(luaFunction));
    for (auto _ : state)
        benchmark::DoNotOptimize(bridge.Run(function, result));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void Theirs(benchmark::State& state, const char* function)
{
    Lua lua(TheBridge().carrier);
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.Call(function));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_GetHealth_Quellar(benchmark::State& state)
{
    Ours(state, "Healths", "health", "healths");
}
void BM_GetHealth_Lua(benchmark::State& state)
{
    Theirs(state, "healths");
}
void BM_GetPosition_Quellar(benchmark::State& state)
{
    Ours(state, "Positions", "across", "positions");
}
void BM_GetPosition_Lua(benchmark::State& state)
{
    Theirs(state, "positions");
}

} // namespace

BENCHMARK(BM_GetHealth_Quellar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetHealth_Lua)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPosition_Quellar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPosition_Lua)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const std::string realTime = "/real_time";
    std::vector<RatioPair> ratios = {
        {"GetHealth (virtual) 10^6 calls, ours / Lua 5.4", "BM_GetHealth_Quellar" + realTime,
         "BM_GetHealth_Lua" + realTime, 1.0},
        {"GetPosition (vector) 10^6 calls, ours / Lua 5.4", "BM_GetPosition_Quellar" + realTime,
         "BM_GetPosition_Lua" + realTime, 1.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, ratios);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
