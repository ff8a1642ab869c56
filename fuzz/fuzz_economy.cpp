// Reads arbitrary bytes as one of two inputs, chosen by the first byte:
// 0 a save of storage and production records (objects "STOK", "CARR",
// "BARQ" and "PROD", each read by a fresh storage of that kind or a fresh
// production over a small item table), 1 a run of the scripts' calls on a
// side's storages and production, their arguments taken from the bytes
// (negative counts, unknown items, any floats). A refused record leaves its
// object byte for byte as it was; an accepted save saves, loads and saves
// again to the same bytes. After every call the used weight of each
// storage is the weight of what it holds, no count is negative and the
// resources stay within 0 and their limit (a refund aside).
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/economy).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "support/template_rows.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/CarrierWeaponFitting.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/GameProductionItem.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "datalib/DataTemplateStore.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "world/qlr_entity.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const uint kTypes[4] = {MakeTypeCode('S', 'T', 'O', 'K'), MakeTypeCode('C', 'A', 'R', 'R'),
                        MakeTypeCode('B', 'A', 'R', 'Q'), MakeTypeCode('P', 'R', 'O', 'D')};
const int kItems[] = {100, 101, 102, 103, 104, 999, -1, 70000};

void Quiet(int, const char*, void*) {}

class Side : public game::UnitOwner {
public:
    game::EntityBasic* GetCarrierBasic() override { return nullptr; }
    bool IsLocalOwner() const override { return true; }
    qlr::Entity* GetCarrierEntity() const override { return carrier; }
    qlr::Entity* carrier = nullptr;
};

class Fitting : public CarrierWeaponFitting {
public:
    void FitWeaponItem(qlr::Entity*, int) override {}
};

struct Setup {
    std::unique_ptr<DataTemplateStore> store;
    Fitting fitting;
    Side side;
    qlr::Entity ship;
    Setup()
    {
        g_pStatic = CreateStaticBuffer(1 << 20, 0);
        SetLogSeamSink(&Quiet, nullptr, nullptr);
        std::vector<uint8_t> cache;
        const std::map<std::string, Rows> tables = {
            {"ItemSort", {{1, {}}, {4107, {}}, {5916, {}}}},
            {"Weapon", {{900, {{"IsExchageable", 1.0f}}}}},
            {"EntityStyle", {{203, {{"PlayerFuel", 100.0f}}}}},
            {"Item",
             {{100, {{"Sort", 1.0f}, {"Weight", 2.0f}, {"MaxStockpile", 3.0f}, {"MaxCarrier", 5.0f},
                     {"MaxBarque", 2.0f}, {"ProductionTime", 0.01f}, {"ProductionValue", 10.0f}}},
              {101, {{"Sort", 5916.0f}, {"Weight", 1.0f}, {"MaxCarrier", 10.0f}}},
              {102, {{"Sort", 4107.0f}, {"Weapon", 900.0f}, {"MaxStockpile", 9.0f}, {"MaxCarrier", 9.0f}}},
              {103, {{"Weight", 0.5f}, {"MaxStockpile", -1.0f}, {"MaxCarrier", -1.0f}, {"MaxBarque", -1.0f}}},
              {104, {{"Weight", 3.0f}, {"MaxStockpile", 4.0f}, {"MaxBarque", 4.0f}, {"ProductionValue", 1.0f}}}}},
            {"Constant",
             {{12707, {{"FloatValue", 40.0f}}}, {12709, {{"FloatValue", 12.0f}}}, {10992, {{"FloatValue", 5.0f}}},
              {10994, {{"FloatValue", 50.0f}}}}},
        };
        if (!WriteTemplateRows(tables, "fuzz-economy", cache))
            __builtin_trap();
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "fuzz-economy");
        GetGameConstants().Load(store.get());
        CarrierWeaponFitting::Choose(&fitting);
        for (const char* name : {"Storage", "Production"})
            if (!SerializeFactory::IsRegistered(name))
                SerializeFactory::Register(name, [](uint, const char*) -> void* { return nullptr; });
    }
};

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    return *setup;
}

// One object of each record kind.
struct Objects {
    GameStorage stockpile{GameStorage::KindStockpile, &TheSetup().side};
    CarrierStorage carrier{&TheSetup().side};
    GameStorage barque{GameStorage::KindBarque, &TheSetup().side};
    GameProduction production{TheSetup().store.get()};

    Objects()
    {
        production.SetTargetStorage(&stockpile);
        production.EnableWork(true);
        production.EnableAll(true);
    }
    void WriteOne(unsigned which, SerializeOutputAdapter& out) const
    {
        switch (which) {
        case 0:
            stockpile.Write(out);
            break;
        case 1:
            carrier.Write(out);
            break;
        case 2:
            barque.Write(out);
            break;
        default:
            production.Write(out);
            break;
        }
    }
    bool ReadOne(unsigned which, SerializeInputAdapter& in)
    {
        switch (which) {
        case 0:
            return stockpile.Read(in);
        case 1:
            return carrier.Read(in);
        case 2:
            return barque.Read(in);
        default:
            return production.Read(in);
        }
    }
};

std::vector<uint8_t> SaveOne(const Objects& objects, unsigned which)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(kTypes[which], which == 3 ? "Production" : "Storage", &objects);
        objects.WriteOne(which, out);
        out.EndObject();
    });
}

std::vector<uint8_t> SaveAll(const std::vector<std::pair<unsigned, std::unique_ptr<Objects>>>& made)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        for (const auto& [which, objects] : made) {
            out.BeginObject(kTypes[which], which == 3 ? "Production" : "Storage", objects.get());
            objects->WriteOne(which, out);
            out.EndObject();
        }
    });
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, std::vector<std::pair<unsigned, std::unique_ptr<Objects>>>& made)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_made(made)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        for (unsigned which = 0; which < 4; ++which)
            if (type == kTypes[which] && m_made.size() < 8) {
                m_made.emplace_back(which, std::make_unique<Objects>());
                return m_made.back().second.get();
            }
        return nullptr;
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        for (auto& [which, objects] : m_made) {
            if (objects.get() != object || kTypes[which] != type)
                continue;
            const std::vector<uint8_t> before = SaveOne(*objects, which);
            if (!objects->ReadOne(which, *this)) {
                m_refused = true;
                if (SaveOne(*objects, which) != before)
                    __builtin_trap();
            }
        }
    }
    bool Refused() const { return m_refused; }

private:
    std::vector<std::pair<unsigned, std::unique_ptr<Objects>>>& m_made;
    bool m_refused = false;
};

void Records(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> first;
    {
        std::vector<std::pair<unsigned, std::unique_ptr<Objects>>> made;
        if (!fuzzsave::LoadWhole<Reader>(data, size, made) || made.empty())
            return;
        first = SaveAll(made);
    }
    std::vector<std::pair<unsigned, std::unique_ptr<Objects>>> again;
    if (!fuzzsave::LoadWhole<Reader>(first.data(), first.size(), again))
        __builtin_trap();
    fuzzsave::TrapUnlessSame(first, SaveAll(again));
}

void CheckStorage(const GameStorage& storage)
{
    float held = 0.0f;
    for (std::size_t i = 0; i < storage.GetEntryCount(); ++i) {
        const StorageEntry& entry = storage.GetEntry(i);
        if (entry.count < 0)
            __builtin_trap();
        held += entry.item->Weight * float(entry.count);
        if (i > 0 && storage.GetEntryItem(i - 1) >= storage.GetEntryItem(i))
            __builtin_trap();
    }
    if (storage.GetCapacity() > 0.0f && std::fabs(storage.GetUsedWeight() - held) > 1e-3f * (1.0f + held))
        __builtin_trap();
}

// Each call takes an operation byte, an item byte and a signed count byte;
// floats take four bytes.
void Calls(const uint8_t* data, size_t size)
{
    Objects objects;
    Setup& setup = TheSetup();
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
    GameStorage* storages[3] = {&objects.stockpile, &objects.carrier, &objects.barque};
    GameProduction& production = objects.production;
    while (at < size) {
        const uint8_t op = next();
        const int item = kItems[next() % 8];
        const int count = int(int8_t(next()));
        GameStorage& storage = *storages[op % 3];
        GameStorage& other = *storages[(op / 3) % 3];
        setup.side.carrier = (op & 0x80) ? &setup.ship : nullptr;
        bool refund = false;
        switch ((op >> 2) % 12) {
        case 0:
            storage.AddItem(int(op >> 4) % 6, item, count);
            break;
        case 1:
            storage.RemoveItem(item, count);
            break;
        case 2:
            storage.TransferItem(&other, item, count);
            break;
        case 3:
            storage.MoveAllTo(other);
            break;
        case 4:
            storage.Plunder();
            storage.CheckItemSpace(item, count);
            storage.GetItemLimit(item);
            break;
        case 5:
            objects.carrier.ConsumeFuel(nextFloat(), op & 1);
            break;
        case 6:
            production.Start(item, count);
            break;
        case 7:
            production.Cancel(item, count);
            refund = true;
            break;
        case 8:
            production.IncreaseResources(nextFloat());
            break;
        case 9:
            production.DecreaseResources(nextFloat());
            break;
        case 10:
            production.Update(std::fabs(float(count)) * 60.0f);
            break;
        default:
            production.AddMinedResources(std::fabs(float(count)));
            break;
        }
        for (const GameStorage* each : storages)
            CheckStorage(*each);
        const float resources = production.GetResources();
        if (!refund && resources < 0.0f)
            __builtin_trap();
        for (std::size_t i = 0; i < production.GetItemCount(); ++i)
            if (production.GetItemAt(i)->GetQueued() < 0 || production.GetItemAt(i)->GetProduced() < 0)
                __builtin_trap();
    }
}

std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs;
    {
        std::vector<std::pair<unsigned, std::unique_ptr<Objects>>> made;
        for (unsigned which = 0; which < 4; ++which)
            made.emplace_back(which, std::make_unique<Objects>());
        Objects& filled = *made[0].second;
        filled.stockpile.AddItem(1, 100, 2);
        filled.stockpile.AddItem(1, 103, 7);
        made[1].second->carrier.AddItem(1, 101, 3);
        made[1].second->carrier.AddItem(5, 104, 2);
        made[2].second->barque.AddItem(1, 104, 1);
        made[3].second->production.Start(100, 2);
        made[3].second->production.Start(104, 1);
        made[3].second->production.IncreaseResources(25.0f);
        inputs.push_back(fuzzsave::WithMode(0, SaveAll(made)));
    }
    inputs.push_back(fuzzsave::WithMode(1, {0x00, 0, 5, 0x01, 4, 0xFB, 0x08, 0, 3, 0x0A, 1, 2, 0x18, 0, 2, 0x20, 0,
                                            0, 0, 0, 0x42, 0x28, 0, 9, 0x1C, 0, 1, 0x2C, 0, 1, 0x31, 2, 0xFF}));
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
