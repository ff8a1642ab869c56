// Reads arbitrary bytes through the records of the bays and their owners.
// The first byte picks the reader (every value reads the bay set for now): a
// save whose first "INST" object is a hangar reading its bay set (content 900: a lift bay and a ramp bay over
// doors 1 and 2) and whose other objects are doors. A set read whole holds
// bays in known states with known requests and finite timers, saves to bytes
// that read back whole and save once more unchanged, and runs a few ticks;
// a refused one is never half taken into a running hangar.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/bay_records).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/StandIns/Door2.h"
#include "ZeveDed/Entities/StandIns/Hangar.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "support/template_rows.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
constexpr int kContent = 900;

// The store the bays are rebuilt from, made once.
void UseStore()
{
    static std::vector<uint8_t> cache;
    static const std::unique_ptr<DataTemplateStore> store = [] {
        const Columns lift = {{"Item", 3212.0f},        {"Content", float(kContent)}, {"Order", 0.0f},
                              {"DoorSpeed", 0.5f},      {"IdleOnDock", 1.0f},         {"IdleOnDeploy", 1.0f},
                              {"IdleBeforeDeploy", 0.5f}, {"CarrierSlot", -1.0f}};
        Columns ramp = lift;
        ramp["Item"] = 3213.0f;
        ramp["Order"] = 1.0f;
        ramp["ZLimit"] = 40.0f;
        const std::map<std::string, Rows> tables = {
            {"Item", {{3212, {}}, {3213, {}}}},
            {"Content", {{kContent, {}}}},
            {"EntityContent", {{1, lift}, {2, ramp}}},
        };
        if (!WriteTemplateRows(tables, "1.5.0026", cache))
            __builtin_trap();
        return std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "1.5.0026");
    }();
    (void)store;
}

struct Objects {
    std::unique_ptr<game::Hangar> hangar;
    std::vector<std::unique_ptr<game::Door2>> doors;
};

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Objects& objects)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_objects(objects)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        if (!m_objects.hangar) {
            m_objects.hangar = std::make_unique<game::Hangar>(nullptr, nullptr);
            return static_cast<Entity*>(m_objects.hangar.get());
        }
        m_objects.doors.push_back(std::make_unique<game::Door2>(nullptr, nullptr));
        m_objects.doors.back()->m_contentRowId = int(m_objects.doors.size());
        return static_cast<Entity*>(m_objects.doors.back().get());
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object || object != static_cast<Entity*>(m_objects.hangar.get()))
            return;
        if (!m_objects.hangar->ReadBays(*this))
            m_refused = true;
    }
    bool Refused() const { return m_refused; }

private:
    Objects& m_objects;
    bool m_refused = false;
};

void Check(game::HangarBays& bays)
{
    for (int i = 0; i < bays.GetBayCount(); ++i) {
        const game::HangarBay& bay = *bays.GetBay(i);
        const int pending = bay.GetPending();
        if (bay.GetState() < 0 || bay.GetState() > game::HangarBay::StateOpening)
            __builtin_trap();
        if (pending != 14 && pending != 0 && pending != 1 && pending != 8)
            __builtin_trap();
        if (!std::isfinite(bay.GetTimer()) || !std::isfinite(bay.GetSpan()) ||
            !std::isfinite(bay.GetDoorTimeFactor()) || !std::isfinite(bay.GetOwnerHeading()))
            __builtin_trap();
        if (bay.GetUnit())
            __builtin_trap(); // no object of the save is a unit
    }
}

std::vector<uint8_t> SaveOf(Objects& objects)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, "Hangar", static_cast<Entity*>(objects.hangar.get()));
        objects.hangar->WriteBays(out);
        out.EndObject();
        for (auto& door : objects.doors) {
            out.BeginObject(Entity::INSTANCE_TAG, "Door2", static_cast<Entity*>(door.get()));
            out.EndObject();
        }
    });
}

void ReadSave(const uint8_t* data, size_t size)
{
    Objects objects;
    if (!fuzzsave::LoadWhole<Reader>(data, size, objects) || !objects.hangar || !objects.hangar->GetHangarBays())
        return;
    Check(*objects.hangar->GetHangarBays());
    const std::vector<uint8_t> first = SaveOf(objects);
    Objects again;
    if (first.empty() || !fuzzsave::LoadWhole<Reader>(first.data(), first.size(), again) || !again.hangar)
        __builtin_trap();
    fuzzsave::TrapUnlessSame(first, SaveOf(again));
    for (int i = 0; i < 4; ++i)
        objects.hangar->Tick(0.25f);
    Check(*objects.hangar->GetHangarBays());
}

// The canonical input: a hangar whose lift bay is half way through a
// deployment with no unit and whose ramp bay waits to empty.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    Objects objects;
    objects.hangar = std::make_unique<game::Hangar>(nullptr, nullptr);
    for (int id : {1, 2}) {
        objects.doors.push_back(std::make_unique<game::Door2>(nullptr, nullptr));
        objects.doors.back()->m_contentRowId = id;
        objects.hangar->AddDoor(objects.doors.back().get());
    }
    objects.hangar->BuildBays(kContent);
    game::HangarBays& bays = *objects.hangar->GetHangarBays();
    bays.BeginDeploy(0, nullptr);
    objects.hangar->Tick(0.25f);
    bays.RequestEmpty(1);
    return {fuzzsave::WithMode(0, SaveOf(objects))};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Hangar", "Door2"});
    UseStore();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    ReadSave(data + 1, size - 1);
    return 0;
}
