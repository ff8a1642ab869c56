// Reads arbitrary bytes as one of two inputs, chosen by the first byte:
// 0 a save of repair system records (objects "SYSR", each read by a fresh
// repair system over a small table of repair and hit zones), 1 a run of
// the calls a carrier and the scripts make on a repair system (hits,
// health set, priorities, frames of any length), their arguments taken
// from the bytes. Hit zones may carry a damage effect naming one of two
// particle definitions. A refused record leaves its system byte for byte as
// it was; an accepted save saves, loads and saves again to the same bytes.
// After every call each zone's health is within 0 and 1 and its priority
// within 0 and 3, the overall health is a number, and the active list
// holds each zone once, every one marked active.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/repairsave).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_damage_particles.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "support/template_rows.h"
#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
#include "ZeveDed/Shell/DamageParticleServices.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/RepairHitZone.h"
#include "ZeveDed/Strategy/RepairOwner.h"
#include "ZeveDed/Strategy/RepairSystem.h"
#include "datalib/DataTemplateStore.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kType = MakeTypeCode('S', 'Y', 'S', 'R');
const int kZoneRows[] = {1, 2, 3, 9, 5, 77};
const int kHitZoneRows[] = {20, 21, 22, 99};

void Quiet(int, const char*, void*) {}

// The damage-particle definitions a hit zone's effect may name: two of
// type 3 (the carrier's), smoke below 0.7 and fire below 0.3.
constexpr std::uint32_t kParticleType = 3;

std::vector<DamageParticleDefinition> CarrierParticles()
{
    std::vector<DamageParticleDefinition> definitions;
    for (std::uint32_t id = 0; id < 2; ++id) {
        DamageParticleDefinition definition;
        definition.listId = kParticleType;
        definition.id = id;
        definition.fireParticle = 31;
        definition.smokeParticle = 32;
        definition.fireThreshold = 0.3f;
        definition.smokeThreshold = 0.7f;
        definition.zone = id == 0 ? 20 : 22;
        definitions.push_back(definition);
    }
    return definitions;
}

// A hit zone's effect of the first or second definition.
std::unique_ptr<game::DamageParticleAnchor> Effect(FuzzDamageParticles& particles, std::uint32_t id)
{
    return std::make_unique<game::DamageParticleAnchor>(particles.GetDefinitions(int(kParticleType))[id % 2], id,
                                                        0xFFFFFFFFu);
}

class Carrier : public RepairOwner {
public:
    RepairSystem* system = nullptr;
    bool local = true;
    float health = 1.0f;
    float fuel = 1000.0f;

    Instance* GetRepairInstance() override { return nullptr; }
    bool IsLocalSide() const override { return local; }
    float GetCarrierHealth() const override { return health; }
    void SetCarrierHealth(float value) override
    {
        if (std::isnan(value))
            __builtin_trap();
    }
    bool PayFuel(float amount) override
    {
        if (std::isnan(amount) || amount < 0.0f)
            __builtin_trap();
        if (amount > fuel)
            return false;
        fuel -= amount;
        return true;
    }
    InteractiveRepairZone* GetLocalRepairZone(int index) override
    {
        return index == RepairSystemZoneIndex && system ? system->FindZone(9) : nullptr;
    }
    void Announce(int, const InteractiveRepairZone&) override {}
    void OnZoneDestroyed(const InteractiveRepairZone&) override {}
    bool IsClient() const override { return false; }
    bool IsLoadingGame() const override { return false; }
    Entity* CreateComponent(int) override { return nullptr; }
    void DeleteComponent(Entity*) override {}
    void SetComponentHealth(Entity*, float) override {}
    void DropComponent(Entity*, const Vector3&) override {}
    void RestoreComponent(Entity*) override {}
    bool MeasureHitVolume(const RepairHitZone&, Vector3&, float&) override { return false; }
    Vector3 ToWorld(const Vector3& local) const override { return local; }
    Vector3 TurnToCarrier(const Vector3& offset) const override { return offset; }
    bool FindBone(const char*, Vector3&) const override { return false; }
};

struct Setup {
    std::unique_ptr<DataTemplateStore> store;
    Carrier carrier;
    FuzzDamageParticles particles{kParticleType, CarrierParticles()};
    Setup()
    {
        SetDamageParticleServices(&particles);
        g_pStatic = CreateStaticBuffer(1 << 20, 0);
        SetLogSeamSink(&Quiet, nullptr, nullptr);
        const Columns zone = {{"Influence", 0.3f},     {"PHealth", 100.0f},    {"EHealth", 50.0f},
                              {"PRPrice", 40.0f},      {"ERPrice", 10.0f},     {"PRepairTime", 5.0f},
                              {"ERepairTime", 2.0f},   {"PIdleTime", 1.0f},    {"PDestructTime", 3.0f},
                              {"RepairResponsibilityRatio", 0.25f}};
        Columns shared = zone;
        shared["SharingDamage"] = 1.0f;
        shared["SharingDamageRatio"] = 0.4f;
        Columns responsible = zone;
        responsible["RepairResponsible"] = 1.0f;
        const std::map<std::string, Rows> tables = {
            {"MountPoint", {{7, {}}}},
            {"RepairZone",
             {{1, zone}, {2, shared}, {3, responsible}, {9, zone}, {5, {{"Influence", 0.1f}}}}},
            {"HitZone",
             {{20, {{"RepairZone", 1.0f}}}, {21, {{"RepairZone", 1.0f}, {"MountPointLink", 7.0f}}},
              {22, {{"RepairZone", 2.0f}}}}},
        };
        std::vector<uint8_t> cache;
        if (!WriteTemplateRows(tables, "fuzz-repairs", cache))
            __builtin_trap();
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "fuzz-repairs");
        if (!SerializeFactory::IsRegistered("RepairSystem"))
            SerializeFactory::Register("RepairSystem", [](uint, const char*) -> void* { return nullptr; });
    }
};

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    return *setup;
}

void Check(const RepairSystem& system)
{
    for (int i = 0; i < system.GetZoneCount(); ++i) {
        const InteractiveRepairZone* zone = system.GetZone(i);
        if (!(zone->GetHealth() >= 0.0f && zone->GetHealth() <= 1.0f))
            __builtin_trap();
        if (zone->GetPriority() < 0 || zone->GetPriority() > 3)
            __builtin_trap();
        for (int h = 0; h < zone->GetHitZoneCount(); ++h)
            if (std::isnan(zone->GetHitZoneHealth(h)))
                __builtin_trap();
    }
    if (std::isnan(system.OverallHealth()) || system.GetLevel() < 0 || system.GetLevel() > 3)
        __builtin_trap();
    for (int i = 0; i < system.GetActiveCount(); ++i) {
        const InteractiveRepairZone* zone = system.GetActive(i);
        if (!zone->IsActive() || system.IndexOf(zone) < 0)
            __builtin_trap();
        for (int j = 0; j < i; ++j)
            if (system.GetActive(j) == zone)
                __builtin_trap();
    }
}

// The systems a save makes, each of the one carrier.
using Made = std::vector<std::unique_ptr<RepairSystem>>;

std::vector<uint8_t> SaveOne(const RepairSystem& system)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(kType, "RepairSystem", &system);
        system.Write(out);
        out.EndObject();
    });
}

std::vector<uint8_t> SaveAll(const Made& made)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        for (const auto& system : made) {
            out.BeginObject(kType, "RepairSystem", system.get());
            system->Write(out);
            out.EndObject();
        }
    });
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Made& made)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_made(made)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != kType || m_made.size() >= 4)
            return nullptr;
        m_made.push_back(std::make_unique<RepairSystem>(&TheSetup().carrier));
        return m_made.back().get();
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        for (auto& system : m_made) {
            if (system.get() != object || type != kType)
                continue;
            const std::vector<uint8_t> before = SaveOne(*system);
            if (!system->Read(*this)) {
                m_refused = true;
                if (SaveOne(*system) != before)
                    __builtin_trap();
            }
            Check(*system);
        }
    }
    bool Refused() const { return m_refused; }

private:
    Made& m_made;
    bool m_refused = false;
};

void Records(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> first;
    {
        Made made;
        if (!fuzzsave::LoadWhole<Reader>(data, size, made) || made.empty())
            return;
        first = SaveAll(made);
    }
    Made again;
    if (!fuzzsave::LoadWhole<Reader>(first.data(), first.size(), again))
        __builtin_trap();
    fuzzsave::TrapUnlessSame(first, SaveAll(again));
}

// A system of the table's zones; each call takes an operation byte, a zone
// byte and an argument byte, floats four bytes more.
void Calls(const uint8_t* data, size_t size)
{
    Setup& setup = TheSetup();
    Carrier& carrier = setup.carrier;
    carrier = Carrier();
    RepairSystem system(&carrier);
    carrier.system = &system;
    const auto* zones = setup.store->GetRepairZoneList();
    const auto* hitZones = setup.store->GetHitZoneList();
    for (int row : kZoneRows)
        system.GetOrCreateZone(zones->Get(row));
    size_t at = 0;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const auto nextFloat = [&]() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(next()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    while (at < size) {
        const uint8_t op = next();
        InteractiveRepairZone* zone = system.GetZone(next() % system.GetZoneCount());
        const int argument = int(int8_t(next()));
        switch (op % 10) {
        case 0:
            system.HitAt(Vector3(nextFloat(), 0.0f, 0.0f), nextFloat());
            break;
        case 1:
            system.HitZoneNear(zone, Vector3(0.0f, nextFloat(), 0.0f), nextFloat());
            break;
        case 2:
            zone->SetHealth(nextFloat(), op & 0x10);
            break;
        case 3:
            zone->SetPriorityScript(argument);
            break;
        case 4:
            zone->SetDefaultPriority(argument);
            break;
        case 5:
            system.RegisterHitZone(zone, hitZones->Get(kHitZoneRows[unsigned(argument) % 4]), nextFloat(),
                                   op & 0x10 ? Effect(setup.particles, op >> 5) : nullptr);
            break;
        case 6:
            system.EnableRepairs(op & 0x10);
            carrier.local = op & 0x20;
            break;
        case 7:
            carrier.health = nextFloat();
            carrier.fuel = std::fabs(float(argument)) * 10.0f;
            break;
        case 8:
            zone->TakeHitAt(zone->GetHitZone(argument), nextFloat());
            break;
        default:
            system.Update(std::fabs(float(argument)) * 30.0f);
            if (system.IsChanged())
                system.Recompute();
            break;
        }
        Check(system);
        zone->GetHitZoneHealth(argument);
        zone->GetNativeHitZone(argument);
        zone->GetHitZoneOrigin(argument);
    }
    carrier.system = nullptr;
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    {
        Carrier& carrier = TheSetup().carrier;
        Made made;
        made.push_back(std::make_unique<RepairSystem>(&carrier));
        RepairSystem& system = *made.back();
        carrier.system = &system;
        const auto* zones = TheSetup().store->GetRepairZoneList();
        for (int row : kZoneRows)
            system.GetOrCreateZone(zones->Get(row));
        system.EnableRepairs(true);
        system.RegisterHitZone(system.GetZone(0), TheSetup().store->GetHitZoneList()->Get(20), 1.0f,
                               Effect(TheSetup().particles, 0));
        system.RegisterHitZone(system.GetZone(0), TheSetup().store->GetHitZoneList()->Get(21), 0.5f);
        system.RegisterHitZone(system.GetZone(1), TheSetup().store->GetHitZoneList()->Get(22), 1.0f,
                               Effect(TheSetup().particles, 1));
        system.HitAt(Vector3(0.0f, 0.0f, 0.0f), 30.0f);
        system.GetZone(1)->SetHealth(0.0f, true);
        system.SetZonePriority(system.GetZone(1), 3);
        system.Recompute();
        std::vector<uint8_t> save = SaveAll(made);
        save.insert(save.begin(), 0);
        inputs.push_back(save);
        carrier.system = nullptr;
    }
    inputs.push_back({1, 0, 0, 30, 0x00, 0, 0, 0x42, 0, 0, 0xC8, 0x42, 9, 0, 5, 3, 1, 3, 2, 2, 0, 0, 0, 0, 0x13,
                      5, 0, 0, 0, 0x80, 0x3F, 9, 0, 20});
    // A hit zone with a smoke and fire effect hit twice, then repaired.
    inputs.push_back({1, 0x19, 0, 0, 0, 0, 0x80, 0x3F, 8, 0, 0, 0, 0, 0x70, 0x42, 8, 0, 0, 0, 0, 0x70, 0x42, 2, 0, 0,
                      0, 0, 0x80, 0x3F});
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheSetup();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        Records(data + 1, size - 1);
    else
        Calls(data + 1, size - 1);
    return 0;
}
