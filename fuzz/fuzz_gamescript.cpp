// Reads arbitrary bytes as an editable entity file (random names, script
// keys and values) and generates and compiles its game scripts into a fresh
// module of a fresh context: every problem reaches the handler as a script
// error, nothing else is logged, and a failed call leaves the context empty
// and sends one final message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/qlr_tparser.h"
#include "fuzz_entity_common.h"
#include "script/qlr_scriptcompiler.h"
#include "script/qlr_scriptcontext.h"

using namespace qlr;

namespace {

const char kClasses[] = "class Door\n{\n    int opened;\n    void OnOpen(int how)\n    {\n        opened = how;\n    }\n}\n"
                        "class Light extends Door\n{\n    int lit;\n}\n"
                        "class world\n{\n    int frames;\n}\n";

struct Handler : GameScriptErrorHandler {
    void Error(const char* format, ...) override
    {
        ++errors;
        if (std::strcmp(format, "Cannot load game scripts for %s"))
            std::abort();
    }
    void ScriptError(const char*, const char*, int, const char* message) override
    {
        if (!message)
            std::abort();
        ++scriptErrors;
    }
    int errors = 0;
    int scriptErrors = 0;
};

int g_logged = 0;

void CountLog(int, const char*, void*)
{
    ++g_logged;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_entity::Setup* setup = new fuzz_entity::Setup();
    auto* entities = static_cast<RWEntityData*>(setup->manager->CreateEntityData(CStr("fuzz.ent"), 1));
    // A read that fails keeps the entities it made: they serve as well.
    entities->Parse(reinterpret_cast<const char*>(data), static_cast<uint>(size), nullptr);
    if (!entities->GetNumEntities()) {
        entities->Release();
        return 0;
    }
    SetLogSeamSink(&CountLog, nullptr);
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, 0);
    auto* context = new ScriptContext(pool);
    ScriptContext::m_pCurrent = context;
    {
        EParser parser;
        CCompiler compiler;
        if (parser.Parse(CStr("classes.c"), kClasses, sizeof kClasses - 1) != PE_OK ||
            !compiler.Compile(&parser, context, nullptr, nullptr))
            std::abort();
    }
    ScriptModule* module = context->CreateModule("world", nullptr, 1 << 15);
    if (!module)
        std::abort();
    g_logged = 0;
    Handler handler;
    GameScriptContext generated;
    const bool ok = setup->manager->LoadGameScript(module, *entities, generated, &handler);
    if (g_logged)
        std::abort(); // everything goes through the handler
    if (ok && handler.errors)
        std::abort();
    if (!ok && (handler.errors != 1 || generated.GetNumPairs() || generated.GetNumClasses()))
        std::abort();
    for (uint i = 0; i < generated.GetNumPairs(); ++i)
        if (generated.GetPair(i).entity >= entities->GetNumEntities() ||
            (i && generated.GetPair(i - 1).entity >= generated.GetPair(i).entity))
            std::abort();
    generated.Release();
    context->CleanupThreads();
    module->_Release();
    ScriptContext::m_pCurrent = nullptr;
    delete context;
    delete pool;
    qlr::g_pStatic = setup->pool;
    SetLogSeamSink(&fuzz_entity::Setup::Count, setup);
    entities->Release();
    return 0;
}
