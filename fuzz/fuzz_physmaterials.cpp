// Reads arbitrary text as a physics materials file. Whatever is read, every
// kept material is found by its name (or an earlier one of the same name),
// every record's number leads back to it, and combiner pairs stay sorted,
// one per partner, naming only materials that exist.
#include <cstddef>
#include <cstdint>

#include "core/qlr_logseam.h"
#include "fuzz_models_common.h"
#include "physics/qlr_bulletmanager.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_models::Setup("fuzz_physmaterials");
    SetLogSeamSink(Quiet, nullptr);
    if (size > (1u << 16))
        return 0;
    auto* manager = new BulletManager();
    manager->LoadMaterialsText("physics/materials.xml", reinterpret_cast<const char*>(data),
                               static_cast<int>(size));
    for (uint n = 1;; ++n) {
        BulletMaterialRecord* record = manager->GetRecord(static_cast<int>(n));
        if (!record)
            break;
        if (record->number != static_cast<int>(n) || !record->owner)
            __builtin_trap();
        auto* owner = static_cast<BulletPhysicsMaterial*>(record->owner);
        if (owner->GetRecord() != record)
            __builtin_trap();
        if (owner->GetName().cstr()) {
            BulletPhysicsMaterial* found = manager->FindMaterial(owner->GetName().cstr());
            if (!found || qlr_strcmpi(found->GetName().cstr(), owner->GetName().cstr()) != 0)
                __builtin_trap();
        }
        for (uint i = 0; i < record->pairs.Count(); ++i) {
            const BulletMaterialPair& pair = record->pairs[i];
            if (!pair.partner || !pair.combined || pair.partner->number <= 0 ||
                manager->GetRecord(pair.partner->number) != pair.partner)
                __builtin_trap();
            if (i > 0 && !(record->pairs[i - 1].partner < pair.partner))
                __builtin_trap();
            if (record->FindPair(pair.partner) != pair.combined)
                __builtin_trap();
        }
    }
    if (manager->GetRecord(0) != nullptr)
        __builtin_trap();
    manager->Release();
    return 0;
}
