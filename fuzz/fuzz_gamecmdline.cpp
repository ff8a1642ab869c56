// Parses arbitrary bytes as the game's command line: the engine's parameter
// parse, then the game's start-up parameters with their world names, ports,
// sides and flags; then the game starts in this process, headless, on a copy
// of its data root and runs its start-up sequence with that command line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ZeveDed/Core/StartupParams.h"
#include "core/qlr_logseam.h"
#include "shell/qlr_engine.h"
#include "support/game_start.h"
#include "fuzz_scratch.h"

using namespace qlr;

namespace {
void Quiet(int, const char*, void*) {}

// An engine that only parses its command line.
class ParamEngine : public Engine {
public:
    explicit ParamEngine(const char* commandLine) : Engine(CStr("fuzz"), CStr(commandLine)) {}
};

// The copy of the data root the starts run on, with a home folder of its
// own for the profiles; made once, removed at the end of the process.
std::string g_scratch;

void RemoveScratch()
{
    std::error_code ec;
    if (!g_scratch.empty())
        std::filesystem::remove_all(g_scratch, ec);
}

const std::string& DataRoot()
{
    static const std::string root = [] {
        namespace fs = std::filesystem;
        g_scratch = fuzz_scratch::Make("fuzz_gamecmdline");
        std::atexit(RemoveScratch);
        const std::string copy = g_scratch + "/root";
        fs::copy(TIDEGAME_DIR, copy, fs::copy_options::recursive);
        fs::remove(copy + "/Tidegame");
        fs::create_directories(g_scratch + "/home");
        setenv("HOME", (g_scratch + "/home").c_str(), 1);
        return copy;
    }();
    return root;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string commandLine(reinterpret_cast<const char*>(data), size);
    if (commandLine.find('\0') != std::string::npos)
        return 0;
    const std::string& root = DataRoot();
    auto* engine = new ParamEngine(commandLine.c_str());
    SetLogSeamSink(Quiet, nullptr);
    std::vector<std::pair<std::string, std::string>> params;
    for (uint i = 0; i < engine->GetNumParams(); ++i) {
        const ParamPair& pair = engine->GetParam(i);
        params.emplace_back(pair.key.cstr() ? pair.key.cstr() : "", pair.value.cstr() ? pair.value.cstr() : "");
    }
    const StartupOptions options = ParseStartupParams(params, [](const std::string& name, std::string& relative) {
        if (name.empty() || name[0] != '/')
            return false;
        relative = name.substr(1);
        return true;
    });
    if (options.networkMode < 1 || options.networkMode > 3 || options.playerSide < -1 || options.playerSide > 2)
        __builtin_trap();
    if (options.networkMode != 1 && options.menuStart)
        __builtin_trap();
    // "crash" ends the start by a fault on purpose, and "cfg" names a
    // settings file outside the root (saved again at the end): those
    // inputs stop after the parse.
    const bool start = !engine->GetParam(CStr("crash")) && !engine->GetParam(CStr("cfg"));
    engine->Destroy();
    delete engine;
    if (start) {
        InProcessGame game;
        if (game.Create(root, commandLine)) {
            game.RunStartupSequence();
            const StartupOptions& started = game.Api().GetOptions();
            if (started.networkMode != options.networkMode || started.autoExit != options.autoExit ||
                started.noSplash != options.noSplash)
                __builtin_trap();
        }
    }
    SetLogSeamSink(nullptr, nullptr);
    return 0;
}
