// Parses arbitrary bytes as the game's command line: the engine's parameter
// parse, then the game's start-up parameters with their world names, ports,
// sides and flags.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ZeveDed/Core/StartupParams.h"
#include "core/qlr_logseam.h"
#include "shell/qlr_engine.h"

using namespace qlr;

namespace {
void Quiet(int, const char*, void*) {}

// An engine that only parses its command line.
class ParamEngine : public Engine {
public:
    explicit ParamEngine(const char* commandLine) : Engine(CStr("fuzz"), CStr(commandLine)) {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string commandLine(reinterpret_cast<const char*>(data), size);
    if (commandLine.find('\0') != std::string::npos)
        return 0;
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
    engine->Destroy();
    delete engine;
    return 0;
}
