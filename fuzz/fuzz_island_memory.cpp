// Reads arbitrary bytes as a save of island memories: every stored object
// of type "ISLM" is read by a fresh memory. A refused read leaves the
// memory empty; an accepted one is saved, read into another memory and
// saved again to the same bytes, and its records then recover and come
// back through a world that knows no entities, with every island's values
// read back past their end.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical saves there (the seeds of tests/fuzz/island_memory).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_seeds.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/IslandMemoryWorld.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

using namespace qlr;
using game::IslandMemory;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kMemory = MakeTypeCode('I', 'S', 'L', 'M');

void Quiet(int, const char*, void*) {}

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    Setup()
    {
        g_pStatic = pool;
        SetLogSeamSink(&Quiet, nullptr, nullptr);
        if (!SerializeFactory::IsRegistered("IslandMemory"))
            SerializeFactory::Register("IslandMemory", [](uint, const char*) -> void* { return nullptr; });
    }
};

void TheSetup()
{
    static Setup* setup = new Setup();
    (void)setup;
}

// Islands 0 to 3 with uneven repair rates; no entity is found, every
// rebuild and recovery is accepted.
class EmptyWorld : public game::IslandMemoryWorld {
public:
    int current = 0;
    IslandMemory* memory = nullptr;
    int GetCurrentIsland() override { return current; }
    float GetRepairRateMultiplier(int island) override { return 0.5f + static_cast<float>(island & 3); }
    float GetGameParameter(int row) override { return static_cast<float>(row % 7); }
    bool GetCommandCenterBuildMinutes(float& minutes) override
    {
        minutes = 2.0f;
        return true;
    }
    float GetGlobalForceMultiplier() override { return 1.0f; }
    std::vector<ForceGroup> GetForceGroups() override { return {}; }
    std::vector<AIObject> GetAIObjects() override { return {}; }
    bool DescribeEntity(game::GameEntity*, game::MemoryEntityView&) override { return false; }
    game::GameEntity* FindEntity(std::uint32_t) override { return nullptr; }
    game::GameEntity* GetCommandCenter() override { return nullptr; }
    void DeactivateUnit(game::GameEntity*) override {}
    void RestoreEntity(game::GameEntity*, const game::RememberedEntity&, float) override {}
    void RebuildBuilding(int, const game::RememberedEntity&) override {}
    void ApplyNamedRecovery(const std::string&, float, float) override {}
    void RunCustomData(const char*) override
    {
        for (size_t i = 0; i <= memory->GetValueCount(current); ++i)
            (void)memory->LoadInt(current);
    }
};

std::vector<uint8_t> Save(const std::vector<std::unique_ptr<IslandMemory>>& memories)
{
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(kSave, 1, 0, &stream);
        for (const auto& memory : memories) {
            out.BeginObject(kMemory, "IslandMemory", static_cast<const void*>(memory.get()));
            memory->Write(out);
            out.EndObject();
        }
        if (!out.Close())
            return {};
    }
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, std::vector<std::unique_ptr<IslandMemory>>& memories)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_memories(memories)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != kMemory || m_memories.size() >= 8)
            return nullptr;
        m_memories.push_back(std::make_unique<IslandMemory>());
        return m_memories.back().get();
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        if (!object || type != kMemory)
            return;
        auto* memory = static_cast<IslandMemory*>(object);
        memory->SaveInt(99, 1);
        if (!memory->Read(*this)) {
            m_refused = true;
            if (memory->GetRecordCount() != 0)
                __builtin_trap();
        }
    }
    bool Refused() const { return m_refused; }

private:
    std::vector<std::unique_ptr<IslandMemory>>& m_memories;
    bool m_refused = false;
};

bool Load(const uint8_t* data, size_t size, std::vector<std::unique_ptr<IslandMemory>>& memories)
{
    IStaticBuffer pool(1 << 16, false);
    CBufferInputStream stream(data, static_cast<int>(size));
    Reader in(&stream, &pool, memories);
    if (!in.IsValid())
        return false;
    const bool ok = in.CreateAllObjects() && in.RestoreAllObjects();
    return ok && !in.HasReadError() && !in.Refused();
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    EmptyWorld world;
    auto memory = std::make_unique<IslandMemory>();
    world.memory = memory.get();
    memory->SetWorld(&world);
    memory->SaveInt(0, 5);
    memory->SaveFloat(0, 2.5f);
    memory->StartCommandCenterBuild(2, 1, 17);
    memory->SaveInt(3, -1);
    std::vector<std::unique_ptr<IslandMemory>> memories;
    memories.push_back(std::move(memory));
    inputs.push_back(Save(memories));
    memories.push_back(std::make_unique<IslandMemory>());
    inputs.push_back(Save(memories));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheSetup();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    std::vector<uint8_t> first;
    std::vector<std::unique_ptr<IslandMemory>> memories;
    if (!Load(data, size, memories) || memories.empty())
        return 0;
    first = Save(memories);
    std::vector<std::unique_ptr<IslandMemory>> again;
    if (!Load(first.data(), first.size(), again) || Save(again) != first)
        __builtin_trap();
    // The records recover away from each island and come back on it.
    EmptyWorld world;
    for (auto& memory : memories) {
        world.memory = memory.get();
        memory->SetWorld(&world);
        for (int island = 0; island < 4; ++island) {
            world.current = island;
            memory->Recover(30.0f);
            memory->RestoreOnEnter();
            for (const game::IslandMemoryRecord& record : memory->GetRecords())
                if (const game::RememberedEntity* build = memory->FindCommandCenterBuild(record.island))
                    (void)memory->GetBuildProgress(*build);
        }
        memory->SetWorld(nullptr);
    }
    return 0;
}
