// Reads the input as the saved part of a particle effect instance of an
// effect of three emitters (rings of 8, 16 and 4 slots), inside a save that
// is otherwise whole. The instance comes back whole, with consistent rings
// (head and tail inside the ring, the active count the live slots between
// them), or empty with a log line; nothing is read or written past a ring.
// Its particles are then written as the particle system draws them (the
// second emitter sorted): exactly the live ones, nothing past the records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_particlesystem.h"
#include "particles/qlr_pemitor.h"

#include "fuzz_particles_common.h"

using namespace qlr;

namespace {

constexpr uint SAVE = MakeTypeCode('S', 'A', 'V', 'E');
constexpr uint OBJECT = MakeTypeCode('P', 'T', 'C', 'I');

void Check(bool condition, int line)
{
    if (condition)
        return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define CHECK(condition) Check(condition, __LINE__)

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, ParticleEffectInstance* target)
        : SerializeInputAdapter(SAVE, 1, 0, stream, pool), m_pTarget(target)
    {
    }
    void* CreateObject(uint, uint, const char*) override { return m_pTarget; }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (object)
            static_cast<ParticleEffectInstance*>(object)->Serialize(static_cast<SerializeInputAdapter&>(*this));
    }

private:
    ParticleEffectInstance* m_pTarget;
};

ParticleEffect* Effect()
{
    static ParticleEffect* effect = [] {
        std::string text;
        const char* rows[][3] = {{"a", "8", ""}, {"b", "16", "Sort \"1\"\n"}, {"c", "4", ""}};
        for (auto& row : rows)
            text += std::string("$EmitorDef \"") + row[0] + "\"\nShader \"fx/spark\"\nMaxNum \"" + row[1] + "\"\n" +
                    row[2];
        auto* e = new ParticleEffect();
        e->SetName("particles/save.ptc");
        CBufferInputStream stream(text.data(), int(text.size()));
        if (!e->Load(&stream))
            std::abort();
        return e;
    }();
    return effect;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_particles::Get();
    static const bool registered =
        SerializeFactory::Register("ParticleEffectInstance", [](uint, const char*) -> void* { return nullptr; });
    (void)registered;
    ParticleEffect* effect = Effect();

    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(SAVE, 1, 0, &stream);
        static const int marker = 0;
        out.BeginObject(OBJECT, "ParticleEffectInstance", &marker);
        if (size)
            out.WriteData(data, uint(size));
        out.EndObject();
        out.Close();
    }
    buffer.Seek(0);

    auto* instance = static_cast<ParticleEffectInstance*>(effect->AllocInstance(nullptr, CStr()));
    {
        CMemoryInputStream stream(&buffer);
        IStaticBuffer pool(1 << 16, false);
        Reader reader(&stream, &pool, instance);
        if (reader.IsValid() && reader.CreateAllObjects())
            reader.RestoreAllObjects();
    }
    for (uint e = 0; e < instance->GetNumEmitors(); ++e) {
        const PEmitor& s = *instance->GetState(e);
        CHECK(s.capacity == effect->GetEmitor(e)->maxParticles);
        CHECK(s.head < s.capacity && s.tail < s.capacity);
        uint live = 0;
        for (uint i = s.head; i != s.tail; i = (i + 1) % s.capacity)
            live += s.ages[i] >= 0.0f ? 1 : 0;
        CHECK(live == s.active);
        // Each kind's records, in a buffer of exactly the live particles.
        ParticleSystem::BillboardSort sort{};
        sort.depth = Vector4(0.5f, -1.0f, 2.0f, 3.0f);
        std::vector<float> records(live * 8);
        CHECK(ParticleSystem::XRenderPS(records.data(), instance, e, sort) == records.data() + live * 5);
        CHECK(ParticleSystem::XRenderSprites(records.data(), instance, e, sort) == records.data() + live * 6);
        CHECK(ParticleSystem::XRenderStreaks(records.data(), instance, e, sort) == records.data() + live * 8);
    }
    instance->Destroy();
    return 0;
}
