// Saving and loading 2,000 interactive entities, each with a record of its
// own, through the engine's serialiser (each entity an object of the save,
// read back into fresh entities) against cereal's binary archive of the same
// fields. Reports MB/s of the save each side writes and the ratio of their
// times (ours / peer).
#include <benchmark/benchmark.h>

#include <cereal/archives/binary.hpp>
#include <cereal/types/vector.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "bench_common.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

constexpr int kEntities = 2000;
const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 22, 0);
    ScriptContext* context = new ScriptContext(pool);
    Setup()
    {
        ScriptContext::m_pCurrent = context;
        BaseWorld::m_pCurrent = nullptr;
        SerializeFactory::Register("InteractiveEntity", [](uint, const char*) -> void* { return nullptr; });
    }
};

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    return *setup;
}

// The entities with their records, built once.
struct Population {
    std::vector<std::unique_ptr<game::EntityBasic>> records;
    std::vector<game::InteractiveEntity*> entities;
    Population()
    {
        TheSetup();
        for (int i = 0; i < kEntities; ++i) {
            auto* entity = new game::InteractiveEntity(nullptr, nullptr);
            records.push_back(std::make_unique<game::EntityBasic>());
            records.back()->Adopt(entity);
            records.back()->SetHealth(float(i % 100) / 100.0f);
            records.back()->SetFuel(0.5f);
            entity->SetOrigin(Vector3(float(i), float(2 * i), 3.0f));
            entity->m_skill = 0.25f + float(i % 4) * 0.1f;
            entity->SetTraits(std::uint32_t(i) & 0x640u);
            entities.push_back(entity);
        }
    }
};

Population& ThePopulation()
{
    static Population* population = new Population();
    return *population;
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, std::vector<game::InteractiveEntity*>& made)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_made(made)
    {
    }
    void* CreateObject(uint, uint, const char*) override
    {
        m_made.push_back(new game::InteractiveEntity(nullptr, nullptr));
        return static_cast<Instance*>(m_made.back());
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        static_cast<game::InteractiveEntity*>(static_cast<Instance*>(object))->Serialize(
            static_cast<SerializeInputAdapter&>(*this));
    }

private:
    std::vector<game::InteractiveEntity*>& m_made;
};

void BM_EntitySave_Quellar(benchmark::State& state)
{
    Population& population = ThePopulation();
    std::size_t bytes = 0;
    for (auto _ : state) {
        MemoryBuffer buffer;
        {
            CMemoryOutputStream stream(&buffer);
            SerializeOutputAdapter out(kSave, 1, 0, &stream);
            for (game::InteractiveEntity* entity : population.entities) {
                out.BeginObject(Entity::INSTANCE_TAG, "InteractiveEntity", static_cast<Instance*>(entity));
                entity->Serialize(out);
                out.EndObject();
            }
            if (!out.Close())
                state.SkipWithError("save failed");
        }
        bytes = buffer.GetSize();
        std::vector<game::InteractiveEntity*> made;
        {
            IStaticBuffer pool(1 << 20, false);
            CBufferInputStream stream(buffer.GetData(), int(buffer.GetSize()));
            Reader in(&stream, &pool, made);
            if (!in.IsValid() || !in.CreateAllObjects() || !in.RestoreAllObjects() || in.HasReadError() ||
                made.size() != std::size_t(kEntities))
                state.SkipWithError("load failed");
        }
        for (game::InteractiveEntity* entity : made)
            delete entity;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The peer: the same fields through cereal.
struct Record {
    // The root's part: flags, event mask, matrix; then the interactive
    // fields and the record of its own.
    std::uint32_t flags = 0, events = 0;
    float matrix[12] = {};
    bool activating = false;
    float activation[5] = {};
    std::uint32_t layer = 0, traits = 0;
    bool bits[3] = {};
    float skill = 0, wreckTime = 0, wreckHealth = 0;
    bool discovered = false;
    std::uint32_t style = 0, owner = 0;
    std::uint8_t slot = 255;
    std::uint8_t kind = 0;
    std::int32_t item = 0;
    std::uint32_t recordFlags = 0, upgrades = 0;
    float health = 0, fuel = 0;
    std::int32_t recordStyle = 0;
    std::uint32_t entityFlags = 0, stateWord = 0;
    bool parts = false;
    std::uint8_t bayObjects = 0;
    bool bay = false;
    bool rack = false;
    std::uint16_t armour = 0;
    std::uint8_t physics = 0;

    template <class Archive> void serialize(Archive& a)
    {
        a(flags, events, matrix, activating, activation, layer, traits, bits, skill, wreckTime, wreckHealth,
          discovered, style, owner, slot, kind, item, recordFlags, upgrades, health, fuel, recordStyle, entityFlags,
          stateWord, parts, bayObjects, bay, rack, armour, physics);
    }
};

void BM_EntitySave_Cereal(benchmark::State& state)
{
    Population& population = ThePopulation();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<Record> records(population.entities.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const game::InteractiveEntity& e = *population.entities[i];
            Record& r = records[i];
            r.flags = e.GetFlags();
            r.events = e.GetEventMask();
            std::memcpy(r.matrix, &e.IGetMatrix(), sizeof r.matrix);
            r.traits = e.m_traits;
            r.skill = e.m_skill;
            r.health = e.GetOwner()->GetHealth();
            r.fuel = e.GetOwner()->GetFuel();
        }
        std::stringstream stream;
        {
            cereal::BinaryOutputArchive out(stream);
            out(records);
        }
        bytes = stream.str().size();
        std::vector<Record> back;
        {
            cereal::BinaryInputArchive in(stream);
            in(back);
        }
        if (back.size() != records.size())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_EntitySave_Quellar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntitySave_Cereal)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    KeepFreedMemory();
    const std::vector<RatioPair> pairs = {
        {"2,000 interactive entities saved and loaded / cereal binary archive", "BM_EntitySave_Quellar",
         "BM_EntitySave_Cereal", 1.0},
    };
    return RunRatioMain(argc, argv, "", pairs);
}
