// Reads arbitrary bytes as the entity definitions file into a fresh entity
// manager: a failed load says why in one message and leaves no definition;
// a load that succeeds gives definitions whose keys all have a name, a
// known type and an index their name finds (or an earlier key's).
#include <cstddef>
#include <cstdint>

#include "fuzz_entity_common.h"

namespace {

int g_reasons = 0;

void CountReasons(int, const char* text, void*)
{
    for (const char* reason : {"Cannot load entity definitions", "Cannot parse entity definitions", "Wrong version of"})
        if (!std::strncmp(text, reason, std::strlen(reason)))
            ++g_reasons;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz_entity::Setup* setup = new fuzz_entity::Setup();
    setup->Write(data, size, "defs.xml");
    qlr::SetLogSeamSink(&CountReasons, nullptr);
    g_reasons = 0;
    auto* manager = new qlr::EntityManager();
    const bool loaded = manager->LoadEntityDefinitions(qlr::CStr(setup->Path("defs.xml").c_str()));
    if (!loaded && (g_reasons != 1 || manager->GetNumEntityDefs() != 0))
        std::abort();
    if (loaded && g_reasons != 0)
        std::abort();
    for (qlr::uint d = 0; d < manager->GetNumEntityDefs(); ++d) {
        const qlr::EntityDef* def = manager->GetEntityDef(d);
        if (def->GetClass().IsEmpty() || !manager->GetEntityDef(def->GetClass()))
            std::abort();
        for (qlr::uint k = 0; k < def->GetNumKeys(); ++k) {
            const qlr::EntityDef::Key& key = def->GetKey(k);
            if (!key.name || key.type < qlr::VT_INT || key.type > qlr::VT_STRING || def->GetKeyIndex(key.name) > k)
                std::abort();
        }
    }
    delete manager;
    qlr::SetLogSeamSink(&fuzz_entity::Setup::Count, setup);
    return 0;
}
