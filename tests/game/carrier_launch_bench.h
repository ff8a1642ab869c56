// Set-up of the carrier's launch and weapon-mount tests: the carrier bench
// with item rows for the launchers and the mount weapons, a carrier whose
// launched entities are units the test keeps (each spawn and deletion
// noted), the owner's carrier storage as a table of counts, and rack items
// that note what is asked of them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Records/EquipmentStorage.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "carrier_bench.h"
#include "counted_storage.h"
#include "support/identity.h"

namespace carrier_test {

// The owner's storage: counts by item.
using storage_test::CountedStorage;

// A rack item that notes each order it gets ("ammo 1", "trigger 1 0",
// "target none", "target set", "aimpoint", "aim").
class NotingItem : public game::Item {
public:
    explicit NotingItem(bool weapon) : Item(nullptr, nullptr), m_weapon(weapon) {}
    bool IsWeapon() override { return m_weapon; }
    float GetHealth() override { return health; }
    int GetAmmo() override { return ammo; }
    void SetAmmo(int count) override { orders.push_back("ammo " + std::to_string(count)); }
    void SetTrigger(bool fire, bool byAI, bool) override
    {
        orders.push_back(std::string("trigger ") + (fire ? "1" : "0") + (byAI ? " 1" : " 0"));
    }
    void SetTarget(qlr::Instance* target, const qlr::Vector3& position) override
    {
        orders.push_back(target || position.Length() > 0.0f ? "target set" : "target none");
        targetPoint = position;
    }
    void SetAimPoint(const qlr::Vector3&, int) override { orders.push_back("aimpoint"); }
    void AimAt(const qlr::Vector3&, float heading, float, bool relative) override
    {
        orders.push_back(relative ? "aim relative" : "aim");
        aimHeading = heading;
    }
    float health = 1.0f;
    int ammo = 0;
    std::vector<std::string> orders;
    qlr::Vector3 targetPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float aimHeading = 0.0f;

private:
    bool m_weapon;
};

// What the game is asked for the carrier's launches.
struct Launched {
    int templateId;
    qlr::Matrix43 at;
};

class LaunchingCarrier : public BenchCarrier {
public:
    game::InteractiveEntity* SpawnLaunched(int templateId, const qlr::Matrix43& at) override
    {
        spawns.push_back({templateId, at});
        if (refuseSpawns)
            return nullptr;
        qlr::BaseWorld* current = qlr::BaseWorld::Current();
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto unit = std::make_unique<unit_test::BenchUnit>();
        qlr::BaseWorld::MakeCurrent(current);
        unit->SetMatrix(at);
        made.push_back(std::move(unit));
        return made.back().get();
    }
    void DeleteLaunched(game::InteractiveEntity* entity) override
    {
        const unsigned serial = identity::SerialOf(entity);
        deleted.push_back(serial);
        for (auto& unit : made)
            if (unit && identity::SerialOf(unit.get()) == serial)
                unit.reset();
    }
    std::vector<Launched> spawns;
    std::vector<std::unique_ptr<unit_test::BenchUnit>> made;
    // The serials of the entities the carrier deleted, in order.
    std::vector<unsigned> deleted;
    bool refuseSpawns = false;
};

class CarrierLaunchTest : public CarrierTest {
public:
    void SetUp() override
    {
        CarrierTest::SetUp();
        auto tables = CarrierTables();
        for (int id : {5, 3211, 3212, 3213, 3214, 6223, 6427, 777})
            tables["Item"][id] = {};
        // Two weapons of this kind may be mounted at once.
        tables["Item"][3212] = {{"CanDuplicate", 1.0f}};
        Store(tables);
        game.players[1]->equipmentStorage = &storage;
    }
    void TearDown() override
    {
        game.players[1]->equipmentStorage = nullptr;
        CarrierTest::TearDown();
    }
    std::unique_ptr<LaunchingCarrier> Make() { return MakeCarrier<LaunchingCarrier>(); }
    // An item of the row in the carrier's rack (the rack owns it).
    NotingItem* Fit(game::Carrier& carrier, int templateId, bool weapon = true)
    {
        if (!carrier.GetRack())
            carrier.AddEquipmentByTemplate(501, true);
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto* item = new NotingItem(weapon);
        world->SetCurrent();
        item->SetItem(templateId, true);
        carrier.GetRack()->RackAdd(-1, item, false, true);
        return item;
    }
    CountedStorage storage;
};

} // namespace carrier_test
