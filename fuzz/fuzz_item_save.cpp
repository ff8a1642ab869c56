// Reads arbitrary bytes as a save whose "INST" objects become items,
// weapons, shields, gears, cargo hooks and capsules (by the object's class
// name), each a fresh entity in a world, reading its own record. The store
// holds Item rows 901 (a weapon with two barrels), 902 (no Weapon row), 950
// (a shield on Equipment row 40), 970 (a launcher of three charges on
// Equipment row 47), 980 (a hook on Equipment row 64), 986 (a hacking
// capsule on Equipment row 67) and mount point 70, and the impact manager
// has built its records from them. An entity whose record was refused is
// as it was made: it writes the record of a fresh entity of its class. A
// save read without error is saved again, read back into fresh entities
// and saved once more: the two saves are the same bytes.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical saves there (the seeds of tests/fuzz/item_save).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Entities/Items/RizirHook.h"
#include "ZeveDed/Entities/Items/RoriduCapsule.h"
#include "ZeveDed/Entities/Items/Shield.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "support/template_rows.h"
#include "world/plain_world.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

void Quiet(int, const char*, void*) {}

// What the whole run shares: the rows, the game, the impact records and
// the world.
struct Setup {
    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
    CGame* game = nullptr;
    PlainWorld* world = nullptr;

    Setup()
    {
        const std::map<std::string, Rows> tables = {
            {"Component", {{95, {}}}},
            {"MountPoint", {{70, {{"RangeMod", 2.0f}}}}},
            {"ProjectileType", {{1, {{"ShootNoiseDistance", 10}, {"ImpactNoiseDistance", 20}}}}},
            {"Projectile", {{300, {{"Type", 1}, {"Speed", 50.0f}}}}},
            {"Weapon", {{80, {{"Object", 95}}}}},
            {"WeaponBarrel", {{1, {{"Weapon", 80}}}, {2, {{"Weapon", 80}}}}},
            {"WeaponData", {{60, {{"Ammo", 40}, {"Range", 100.0f}, {"FireRate", 4.0f}}}}},
            {"Equipment",
             {{40, {{"Health", 100.0f}, {"RechargeTime", 2.0f}, {"ShutdownTime", 1.0f}, {"RechargeCount", 3},
                    {"Radius", 64.0f}, {"ShowOnHit", 1.0f}, {"Shield", 1.0f}}},
              {47, {{"Count", 3}, {"HideWhenDepleted", 1.0f}}},
              {64, {{"Count", -1}}},
              {67, {{"Count", 1}, {"Hacking", 1.0f}}}}},
            {"Item",
             {{901, {{"Weapon", 80}, {"WeaponData", 60}, {"Projectile", 300}}},
              {902, {{"Weapon", -1}, {"Projectile", -1}}},
              {950, {{"Weapon", -1}, {"Projectile", -1}, {"Equipment", 40}, {"Visible", 1.0f}}},
              {970, {{"Weapon", -1}, {"Projectile", 300}, {"Equipment", 47}, {"Visible", 1.0f}}},
              {980, {{"Weapon", -1}, {"Projectile", -1}, {"Equipment", 64}, {"Visible", 1.0f}}},
              {986, {{"Weapon", -1}, {"Projectile", -1}, {"Equipment", 67}, {"Visible", 1.0f}}}}},
        };
        if (!WriteTemplateRows(tables, "1.5.0026", cache))
            __builtin_trap();
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "1.5.0026");
        if (store->Result != 0)
            __builtin_trap();
        game = new CGame();
        SetGame(game);
        CreateFramework(nullptr);
        if (!GetImpactManager())
            __builtin_trap();
        GetImpactManager()->Init(*store, nullptr);
        world = new PlainWorld();
    }
};

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    fuzzsave::UseRecordContext({"Item", "Weapon", "Shield", "Gear", "RizirHook", "RoriduCapsule"});
    setup->world->SetCurrent();
    return *setup;
}

// The classes a save names.
enum class Kind { Item, Weapon, Shield, Gear, Hook, Capsule };
constexpr const char* kKindNames[] = {"Item", "Weapon", "Shield", "Gear", "RizirHook", "RoriduCapsule"};
constexpr int kKinds = 6;

// The entities of one save, in the order they were stored, out of the
// world and freed with it.
struct Items {
    std::vector<game::Item*> made;

    Items() = default;
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;
    ~Items()
    {
        for (game::Item* item : made) {
            ScriptContext::UnregisterInstance(item);
            if (item->GetWorld())
                item->GetWorld()->RemoveEntity(item);
            delete item;
        }
    }
    game::Item* Make(Kind kind)
    {
        game::Item* item = nullptr;
        switch (kind) {
        case Kind::Weapon:
            item = new game::Weapon(nullptr, nullptr);
            break;
        case Kind::Shield:
            item = new game::Shield(nullptr, nullptr);
            break;
        case Kind::Gear:
            item = new game::Gear(nullptr, nullptr);
            break;
        case Kind::Hook:
            item = new game::RizirHook(nullptr, nullptr);
            break;
        case Kind::Capsule:
            item = new game::RoriduCapsule(nullptr, nullptr);
            break;
        default:
            item = new game::Item(nullptr, nullptr);
            break;
        }
        // Known to the scripts, as the entities a save names are, so that
        // references between them resolve.
        ScriptContext::RegisterInstance(item);
        made.push_back(item);
        TheSetup().world->AddEntity(item);
        return item;
    }
    static Kind KindOf(game::Item* item)
    {
        if (item->IsWeapon())
            return Kind::Weapon;
        if (dynamic_cast<game::Shield*>(item))
            return Kind::Shield;
        if (dynamic_cast<game::Gear*>(item))
            return Kind::Gear;
        if (dynamic_cast<game::RizirHook*>(item))
            return Kind::Hook;
        if (dynamic_cast<game::RoriduCapsule*>(item))
            return Kind::Capsule;
        return Kind::Item;
    }
    static const char* ClassOf(game::Item* item) { return kKindNames[int(KindOf(item))]; }
    void Write(SerializeOutputAdapter& out) const
    {
        for (game::Item* item : made) {
            out.BeginObject(Entity::INSTANCE_TAG, ClassOf(item), static_cast<Instance*>(item));
            item->Serialize(out);
            out.EndObject();
        }
    }
};

std::vector<uint8_t> Save(const Items& items)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) { items.Write(out); });
}

std::vector<uint8_t> RecordOf(game::Item& item)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, Items::ClassOf(&item), static_cast<Instance*>(&item));
        item.Serialize(out);
        out.EndObject();
    });
}

// The record of an entity of the class just made.
const std::vector<uint8_t>& FreshRecord(Kind kind)
{
    static const std::vector<std::vector<uint8_t>> records = [] {
        std::vector<std::vector<uint8_t>> made;
        for (Kind each : {Kind::Item, Kind::Weapon, Kind::Shield, Kind::Gear, Kind::Hook, Kind::Capsule}) {
            Items items;
            made.push_back(RecordOf(*items.Make(each)));
        }
        return made;
    }();
    return records[std::size_t(kind)];
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Items& items)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_items(items)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (type != Entity::INSTANCE_TAG || !className)
            return nullptr;
        for (int kind = 0; kind < kKinds; ++kind)
            if (std::strcmp(className, kKindNames[kind]) == 0)
                return static_cast<Instance*>(m_items.Make(Kind(kind)));
        return nullptr;
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        auto* item = dynamic_cast<game::Item*>(static_cast<Instance*>(object));
        if (!item)
            __builtin_trap();
        const bool before = HasReadError();
        item->Serialize(static_cast<SerializeInputAdapter&>(*this));
        if (before || !HasReadError())
            return;
        // Refused: nothing of the record was taken.
        if (item->IsDeleted() || RecordOf(*item) != FreshRecord(Items::KindOf(item)))
            __builtin_trap();
    }

private:
    Items& m_items;
};

bool Load(const uint8_t* data, size_t size, Items& items)
{
    return fuzzsave::LoadWhole<Reader>(data, size, items);
}

// The weapon's own fields put where a firing weapon would have them: read
// from a record written after its item record.
void GiveWeaponState(game::Weapon& weapon, std::uint32_t state, std::uint8_t barrels)
{
    const std::vector<uint8_t> record = fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, "Weapon", static_cast<Instance*>(&weapon));
        weapon.game::Item::Serialize(out);
        out.WriteUInt32(state);
        out.WriteUInt32(12);
        out.WriteUInt32(40);
        out.WriteUInt32(barrels > 1 ? 1 : 0);
        for (float v : {6400.0f, 0.25f, 0.0f, 0.5f, 1.0f, -1.0f})
            out.WriteFloat(v);
        for (int i = 0; i < 5; ++i)
            out.WriteVector3(Vector3(float(i), 2.0f * float(i), -3.0f));
        for (float v : {10.0f, 350.0f, 12.0f, 340.0f})
            out.WriteFloat(v);
        out.WriteUInt8(barrels);
        for (std::uint8_t i = 0; i < barrels; ++i) {
            out.WriteFloat(0.5f * float(i));
            out.WriteVector3(Vector3(1.0f, 2.0f, 3.0f));
        }
        out.EndObject();
    });
    class OneWeapon : public SerializeInputAdapter {
    public:
        OneWeapon(CInputStream* stream, StaticBuffer* pool, game::Weapon& weapon)
            : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_weapon(weapon)
        {
        }
        void* CreateObject(uint, uint, const char*) override { return static_cast<Instance*>(&m_weapon); }
        void RestoreObject(void*, uint, const char*) override { m_weapon.Serialize(*this); }

    private:
        game::Weapon& m_weapon;
    };
    if (!fuzzsave::LoadWhole<OneWeapon>(record.data(), record.size(), weapon))
        __builtin_trap();
}

// The canonical saves: a plain item on its row and mount; a weapon of row
// 901 with its two barrels, saved while firing; a weapon without a Weapon
// row; an item holding a weapon mounted on another item; a shield hit and
// shown, recharging after its quiet time; a downed shield; a launcher
// that has spent a charge, held by an item; a hook down after an instant
// grab of an item, and one rising again after its release; a hacking
// capsule opening toward an item, and one released spent.
std::vector<std::vector<uint8_t>> CanonicalSaves()
{
    const CMountPointTemplate* mount = TheSetup().store->GetMountPointList()->Get(70);
    std::vector<std::vector<uint8_t>> saves;
    {
        Items items;
        game::Item* item = items.Make(Kind::Item);
        item->SetItem(901, true);
        item->SetMount(nullptr, mount);
        saves.push_back(Save(items));
    }
    {
        Items items;
        auto* weapon = static_cast<game::Weapon*>(items.Make(Kind::Weapon));
        weapon->SetMount(nullptr, mount);
        weapon->SetItem(901, true);
        GiveWeaponState(*weapon,
                        game::Weapon::WEAPON_ACTIVE | game::Weapon::WEAPON_TRIGGER | game::Weapon::WEAPON_FIRING, 2);
        saves.push_back(Save(items));
    }
    {
        Items items;
        auto* weapon = static_cast<game::Weapon*>(items.Make(Kind::Weapon));
        weapon->SetItem(902, true);
        saves.push_back(Save(items));
    }
    {
        Items items;
        game::Item* holder = items.Make(Kind::Item);
        game::Item* ring = items.Make(Kind::Item);
        auto* weapon = static_cast<game::Weapon*>(items.Make(Kind::Weapon));
        weapon->SetItem(901, true);
        weapon->SetMount(ring, mount);
        weapon->SetOwner(holder);
        saves.push_back(Save(items));
    }
    {
        Items items;
        auto* shield = static_cast<game::Shield*>(items.Make(Kind::Shield));
        shield->SetItem(950, true);
        game::HitInfo hit(0.0f, false);
        shield->AbsorbHit(hit, 1.0f, 35.0f);
        shield->SetEventIdle(0.5f);
        TheSetup().world->UpdateTimer(1.0 / 60.0, 0.0);
        for (int frame = 0; frame < 70; ++frame)
            shield->Simulate(false);
        saves.push_back(Save(items));
    }
    {
        Items items;
        auto* shield = static_cast<game::Shield*>(items.Make(Kind::Shield));
        shield->SetItem(950, true);
        shield->SetShieldHitPoints(0.0f);
        saves.push_back(Save(items));
    }
    {
        Items items;
        game::Item* holder = items.Make(Kind::Item);
        auto* gear = static_cast<game::Gear*>(items.Make(Kind::Gear));
        gear->SetItem(970, true);
        gear->SetOwner(holder);
        gear->SetAmmo(2);
        saves.push_back(Save(items));
    }
    TheSetup().world->UpdateTimer(1.0 / 60.0, 0.0);
    for (bool released : {false, true}) {
        Items items;
        game::Item* cargo = items.Make(Kind::Item);
        auto* hook = static_cast<game::RizirHook*>(items.Make(Kind::Hook));
        hook->SetItem(980, true);
        hook->SetOwner(cargo);
        hook->Attach(cargo, true);
        if (released) {
            hook->Attach(nullptr, false);
            for (int frame = 0; frame < 20; ++frame)
                hook->Simulate(false);
        }
        saves.push_back(Save(items));
    }
    for (bool spent : {false, true}) {
        Items items;
        game::Item* building = items.Make(Kind::Item);
        auto* capsule = static_cast<game::RoriduCapsule*>(items.Make(Kind::Capsule));
        capsule->SetItem(986, true);
        capsule->SetGearTarget(building);
        capsule->SetTrigger(true, false, false);
        for (int frame = 0; frame < 20; ++frame)
            capsule->Simulate(false);
        if (spent)
            capsule->ReleaseTrigger(true);
        saves.push_back(Save(items));
    }
    return saves;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheSetup();
    qlr::SetLogSeamSink(&Quiet, nullptr, nullptr);
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalSaves(), ".sav"), true);
    (void)seeded;
    fuzzsave::CheckRoundTrip<Items>(data, size, Load, Save);
    return 0;
}
