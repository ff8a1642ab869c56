// Reads the input as a particle effect file: the first byte chooses the
// text form (even) or the "PTC1" form (odd), whose chunks are then made
// from the rest (strings, then data); the rest is the text itself
// otherwise. A refused file leaves the effect without emitters, and the
// materials, the parameter rows and the particle memory as they were; a
// loaded one gives all of them back when it goes, after a few steps of an
// instance.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/qlr_memory.h"
#include "common/qlr_stream.h"
#include "particles/qlr_emitordef.h"
#include "materials/qlr_material.h"
#include "math/qlr_random.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_pemitor.h"

#include "fuzz_particles_common.h"

using namespace qlr;

namespace {

void Check(bool condition, int line)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define CHECK(condition) Check(condition, __LINE__)

// A "PTC1" form: the first byte after the choice splits the rest into the
// strings and the data chunk.
std::vector<uint8_t> Form(const uint8_t* data, size_t size)
{
    const size_t split = size ? data[0] * size / 256 : 0;
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'P', 'T', 'C', '1'};
    auto chunk = [&](const char* id, const uint8_t* bytes, size_t n) {
        out.insert(out.end(), id, id + 4);
        for (int i = 3; i >= 0; --i)
            out.push_back(uint8_t(n >> (8 * i)));
        out.insert(out.end(), bytes, bytes + n);
    };
    const uint8_t* rest = size ? data + 1 : data;
    const size_t left = size ? size - 1 : 0;
    chunk("STRT", rest, split < left ? split : left);
    chunk("DATA", rest + (split < left ? split : left), left - (split < left ? split : left));
    const size_t body = out.size() - 8;
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(body >> (8 * (3 - i)));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_particles::Setup& setup = fuzz_particles::Get();
    if (size == 0)
        return 0;
    // Each input draws the same random numbers whatever ran before it, so
    // that an input kept from a run does alone what it did there.
    SetRandomState(0);
    const std::vector<uint8_t> bytes = (data[0] & 1) ? Form(data + 1, size - 1)
                                                     : std::vector<uint8_t>(data + 1, data + size);
    std::vector<int> references;
    for (Material* clone : setup.clones)
        references.push_back(clone->RefCount());
    const int memory = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);

    auto* effect = new ParticleEffect();
    effect->SetName("particles/fuzz.ptc");
    CBufferInputStream stream(bytes.data(), int(bytes.size()));
    const bool loaded = effect->Load(&stream);
    if (!loaded) {
        CHECK(effect->GetNumEmitors() == 0);
        CHECK(MemoryManager::GetUsage(MEMUSAGE_PARTICLES) == memory);
    } else {
        for (uint i = 0; i < effect->GetNumEmitors(); ++i) {
            const EmitorDef& d = *effect->GetEmitor(i);
            CHECK(d.material != nullptr && d.maxParticles > 0);
            CHECK(d.rowId != 0xFFFF && setup.graph->GetTexture(d.rowId) != nullptr);
        }
        // An instance borrows and gives back its states; a few steps move
        // its particles inside their rings.
        if (VObjectInstance* instance = effect->AllocInstance(nullptr, CStr())) {
            auto* particles = static_cast<ParticleEffectInstance*>(instance);
            for (int frame = 0; frame < 4; ++frame) {
                effect->UpdateAnim(nullptr, instance, frame == 3 ? 2.5f : 1.0f / 30.0f, frame & 1u, nullptr);
                for (uint i = 0; i < particles->GetNumEmitors(); ++i) {
                    const PEmitor& s = *particles->GetState(i);
                    CHECK(s.active < s.capacity || s.capacity == 0);
                    CHECK(s.head < s.capacity || s.head == 0);
                    CHECK(s.tail < s.capacity || s.tail == 0);
                }
            }
            instance->Destroy();
        }
    }
    effect->Release();
    for (size_t i = 0; i < references.size(); ++i)
        CHECK(setup.clones[i]->RefCount() == references[i]);
    if (MemoryManager::GetUsage(MEMUSAGE_PARTICLES) != memory)
        std::fprintf(stderr, "loaded %d: %d bytes counted, %d before\n", int(loaded),
                     MemoryManager::GetUsage(MEMUSAGE_PARTICLES), memory);
    CHECK(MemoryManager::GetUsage(MEMUSAGE_PARTICLES) == memory);
    for (uint p = 0; p < setup.graph->GetNumPages(); ++p)
        CHECK(setup.graph->GetFreeSlots(p) == 85 && setup.graph->GetTexture(p << 8) == nullptr);
    return 0;
}
