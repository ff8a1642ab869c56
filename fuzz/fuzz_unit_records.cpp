// Reads arbitrary bytes through the unit's readers. The first byte picks
// the reader: 0 a save whose "INST" objects become units, 1 one whose
// objects become vehicles, each reading its whole record; 2 a unit's
// network update from the server; 3 the XML of a sound whose attributes
// give a sound curve. A record that was refused leaves the unit's values
// as they were; one read whole gives finite values with the view angles in
// [0, 360); an update that is refused changes nothing and one that is
// taken places the unit at a finite point; a curve read from any text has
// finite values and answers finite volumes and frequencies in its range.
//
// The unit records that players keep of their units: a first byte of 4, 5
// or 6 reads a save whose "INST" objects become plain, mirror or Rizir
// records, 7 a record's network block (any other byte picks one of the
// four readers above by its low bits). A record whose block was refused is
// as it was; one taken holds a known kind, health and fuel in 0..1 and
// finite values, and writes a block that reads back to the same record; a
// network block is taken only with finite values, and a record that takes
// it sends the same block again.
//
// The naval records: a first byte of 8 reads a save whose "INST" objects
// become carrier records and whose "RSYS" objects become repair systems, 9
// one whose objects become barque records. A naval record read from any
// save keeps its heading in [0, 360), finite sails, distances and points, a
// shown and a path state it knows and route kinds 0 to 4; a repair system
// is held by one record at most, and every map object made goes with its
// record. A seed holds a barque whose route entry has kind 5, a block the
// record refuses.
//
// A first byte of 10 reads a save whose "INST" objects become ships: a
// ship's record that was refused keeps its engine level, one taken holds
// a finite level.
// The unit randomizer's queued forces: a first byte of 11 reads a save whose
// "INST" object of class "UnitRandomizerPending" holds the list and whose
// other "INST" objects are spawners. A list is taken only when its count
// fits the bytes left; every spawner it names is one of the save's or none,
// and the list written again reads back the same.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/unit_records).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "ZeveDed/Control/CameraUnitServices.h"
#include "ZeveDed/Entities/Interactive/Units/SoundCurve.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/NavalVehicle.h"
#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/CarrierMirrorBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/RizirBasic.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/Entities/StandIns/StandInNavalRecordServices.h"
#include "ZeveDed/StrategyMap/NavalRouteFollowerMaker.h"
#include "ZeveDed/Entities/Records/PathFollower.h"
#include "ZeveDed/Strategy/CarrierRepairSystem.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "files/qlr_xml.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');

bool Finite(float v)
{
    return std::isfinite(v);
}

bool InCircle(float degrees)
{
    return degrees >= 0.0f && degrees < 360.0f;
}

// The values a unit's record sets, as a fresh unit has them.
bool FreshValues(game::Unit& unit)
{
    return unit.GetForsageTime() == 0.0f && unit.GetForsageCooldown() == 0.0f && unit.GetViewHeading() == 0.0f &&
           unit.GetFallStartHeight() == game::Unit::NotFalling && unit.GetArmourRow() == nullptr &&
           unit.GetBoneEffect() == nullptr;
}

void CheckUnit(game::Unit& unit, bool refused)
{
    if (refused) {
        if (!FreshValues(unit))
            __builtin_trap();
        return;
    }
    if (!Finite(unit.GetForsageTime()) || unit.GetForsageTime() < 0.0f || !Finite(unit.GetForsageCooldown()) ||
        unit.GetForsageCooldown() < 0.0f || !InCircle(unit.GetViewHeading()) || !InCircle(unit.GetViewPitch()) ||
        !Finite(unit.GetFallStartHeight()) || !Finite(unit.GetLastFallCheckHeight()) ||
        !Finite(unit.GetCrashCooldown()) || unit.GetArmourVariant() < 0 || unit.GetArmourVariant() > 2 ||
        unit.GetSurfaceType() < 0 || unit.GetSurfaceType() > 20)
        __builtin_trap();
    if (const game::Unit::BoneEffect* bone = unit.GetBoneEffect())
        if (!Finite(bone->anchor.GetDefinition().fireThreshold) ||
            !Finite(bone->anchor.GetDefinition().smokeThreshold))
            __builtin_trap();
}

// What the "INST" objects of a save become.
enum class SavedKind { Unit, Vehicle, Ship };

game::Unit* MakeSavedUnit(SavedKind kind)
{
    switch (kind) {
    case SavedKind::Vehicle:
        return new game::Vehicle(nullptr, nullptr);
    case SavedKind::Ship:
        return new game::NavalVehicle(nullptr, nullptr);
    default:
        return new game::Unit(nullptr, nullptr);
    }
}

const char* SavedClassName(SavedKind kind)
{
    return kind == SavedKind::Ship ? "NavalVehicle" : (kind == SavedKind::Vehicle ? "Vehicle" : "Unit");
}

struct Objects {
    std::vector<game::Unit*> units;
    Objects() = default;
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;
    ~Objects()
    {
        for (game::Unit* unit : units)
            delete unit;
    }
};

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Objects& objects, SavedKind kind)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_objects(objects), m_kind(kind)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        game::Unit* unit = MakeSavedUnit(m_kind);
        m_objects.units.push_back(unit);
        return static_cast<Instance*>(unit);
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        const bool before = HasReadError();
        auto* unit = static_cast<game::Unit*>(static_cast<Instance*>(object));
        unit->Serialize(static_cast<SerializeInputAdapter&>(*this));
        const bool refused = before || HasReadError();
        CheckUnit(*unit, refused);
        if (auto* ship = dynamic_cast<game::NavalVehicle*>(unit))
            if ((refused && ship->GetEngineLevel() != 0.0f) || !Finite(ship->GetEngineLevel()))
                __builtin_trap();
        if (auto* vehicle = dynamic_cast<game::Vehicle*>(unit)) {
            const bool fresh = vehicle->GetDestructTime() == 0.0f && vehicle->GetTelemetryLossTime() == 0.0f;
            if ((refused && !fresh) || !(vehicle->GetDestructTime() >= 0.0f) ||
                !(vehicle->GetTelemetryLossTime() >= 0.0f) || !Finite(vehicle->GetDestructTime()))
                __builtin_trap();
        }
    }

private:
    Objects& m_objects;
    SavedKind m_kind;
};

void ReadSave(SavedKind kind, const uint8_t* data, size_t size)
{
    Objects objects;
    IStaticBuffer pool(1 << 16, false);
    CBufferInputStream stream(data, static_cast<int>(size));
    Reader in(&stream, &pool, objects, kind);
    if (!in.IsValid())
        return;
    if (in.CreateAllObjects())
        in.RestoreAllObjects();
}

void ReadUpdate(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        game::Unit unit(nullptr, nullptr);
        const Matrix43 before = unit.IGetMatrix();
        PacketSerializeInputAdapter other(packet, nullptr);
        if (game::Unit::ReadNetworkUpdate(7, &unit, other) || !(unit.IGetMatrix() == before))
            __builtin_trap();
        PacketSerializeInputAdapter reader(packet, nullptr);
        if (!game::Unit::ReadNetworkUpdate(NetHost::SERVER_PEER, &unit, reader)) {
            if (!(unit.IGetMatrix() == before))
                __builtin_trap();
        } else {
            for (int row = 0; row < 4; ++row)
                for (int c = 0; c < 3; ++c)
                    if (!Finite(unit.IGetMatrix().m[row][c]))
                        __builtin_trap();
            if (!Finite(unit.GetReceivedTiming()))
                __builtin_trap();
        }
    }
    enet_packet_destroy(packet);
}

void ReadCurve(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
    const game::SoundCurve curve = game::SoundCurve::FromElement(document.Error() ? nullptr : document.RootElement());
    for (float v : {curve.begin, curve.end, curve.topwidth, curve.freqmin, curve.freqmax})
        if (!Finite(v))
            __builtin_trap();
    const float span = curve.end - curve.begin;
    for (float share : {-0.5f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f}) {
        const float x = curve.begin + span * share;
        if (!Finite(x))
            continue;
        const float volume = curve.Volume(x);
        if (!Finite(curve.Frequency(x)) || !(volume >= 0.0f && volume <= 1.0f))
            __builtin_trap();
    }
}

// The unit records' readers.
enum class RecordClass { Plain, Mirror, Rizir };

game::EntityBasic* MakeRecord(RecordClass cls)
{
    switch (cls) {
    case RecordClass::Mirror:
        return new game::CarrierMirrorBasic();
    case RecordClass::Rizir:
        return new game::RizirBasic();
    default:
        return new game::EntityBasic(game::EntityBasic::KindCarrier, -1);
    }
}

// The record's block as a save's object holds it.
std::vector<uint8_t> RecordSave(const game::EntityBasic& record)
{
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(kSave, 1, 0, &stream);
        out.BeginObject(Entity::INSTANCE_TAG, "EntityBasic", static_cast<const Instance*>(&record));
        record.WriteBlock(out);
        out.EndObject();
        out.Close();
    }
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

struct Records {
    std::vector<game::EntityBasic*> made;
    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records()
    {
        for (game::EntityBasic* record : made)
            delete record;
    }
};

class RecordReader : public SerializeInputAdapter {
public:
    RecordReader(CInputStream* stream, StaticBuffer* pool, Records& records, RecordClass cls, bool verify = true)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_records(records), m_class(cls), m_verify(verify)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        game::EntityBasic* record = MakeRecord(m_class);
        m_records.made.push_back(record);
        return static_cast<Instance*>(record);
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (!object)
            return;
        auto* record = static_cast<game::EntityBasic*>(static_cast<Instance*>(object));
        const std::vector<uint8_t> before = RecordSave(*record);
        const bool taken = record->ReadBlock(*this, nullptr, nullptr);
        if (!taken) {
            if (RecordSave(*record) != before)
                __builtin_trap();
            return;
        }
        const game::EntityBasic::NetBlock now = record->GetNetBlock();
        if (record->GetKind() < 0 || record->GetKind() > game::EntityBasic::KindCharacter ||
            !(now.health >= 0.0f && now.health <= 1.0f) || !(now.fuel >= 0.0f && now.fuel <= 1.0f) ||
            !Finite(now.spareA) || !Finite(now.fuelCapacity) || !Finite(now.fuelClock) ||
            !Finite(record->GetPosition().x) || !Finite(record->GetPosition().y) ||
            !Finite(record->GetPosition().z) || record->GetEntity() != nullptr || record->GetPlayer() != nullptr)
            __builtin_trap();
        if (!m_verify)
            return;
        // What was taken is written again and reads back to the same block.
        const std::vector<uint8_t> written = RecordSave(*record);
        IStaticBuffer pool(1 << 16, false);
        CBufferInputStream stream(written.data(), static_cast<int>(written.size()));
        Records inner;
        RecordReader check(&stream, &pool, inner, m_class, false);
        if (!check.IsValid() || !check.CreateAllObjects() || !check.RestoreAllObjects() || inner.made.size() != 1 ||
            RecordSave(*inner.made[0]) != written)
            __builtin_trap();
    }

private:
    Records& m_records;
    RecordClass m_class;
    bool m_verify;
};

void ReadRecords(RecordClass cls, const uint8_t* data, size_t size)
{
    Records records;
    IStaticBuffer pool(1 << 16, false);
    CBufferInputStream stream(data, static_cast<int>(size));
    RecordReader in(&stream, &pool, records, cls);
    if (!in.IsValid())
        return;
    if (in.CreateAllObjects())
        in.RestoreAllObjects();
}

void ReadRecordNet(const uint8_t* data, size_t size)
{
    ENetPacket* packet = enet_packet_create(size ? data : nullptr, size, 0);
    if (!packet)
        return;
    {
        game::EntityBasic::NetBlock block;
        PacketSerializeInputAdapter reader(packet, nullptr);
        if (game::EntityBasic::ReadNet(reader, block)) {
            for (float v : {block.health, block.spareA, block.fuelCapacity, block.fuel, block.fuelClock})
                if (!Finite(v))
                    __builtin_trap();
            game::EntityBasic record;
            record.TakeNet(block, [](void*, unsigned) -> game::UnitOwner* { return nullptr; }, nullptr);
            const game::EntityBasic::NetBlock sent = record.GetNetBlock();
            if (sent.style != block.style || sent.flags != block.flags || sent.flags2 != block.flags2 ||
                sent.upgradeFlags != block.upgradeFlags || sent.health != block.health ||
                sent.fuel != block.fuel || sent.owner != game::EntityBasic::NoOwner)
                __builtin_trap();
        }
    }
    enet_packet_destroy(packet);
}

const uint kRepairSystemTag = MakeTypeCode('S', 'Y', 'S', 'R');

// A carrier's repair system as a save makes it, with a mark the harness
// tells the systems apart by.
class MarkedRepairSystem : public CarrierRepairSystem {
public:
    float mark = 0.0f;
};

void CheckNaval(const game::NavalBasic& record)
{
    const auto finite3 = [](const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); };
    if (!InCircle(record.GetMapHeading()) || !Finite(record.GetSailA()) || !Finite(record.GetSailB()) ||
        !Finite(record.GetBestDistance()) || record.GetShownState() < 0 || record.GetShownState() > 2 ||
        record.GetPathState() < 0 || record.GetPathState() > 2)
        __builtin_trap();
    for (const game::NavalBasic::RouteEntry& entry : record.GetRouteEntries())
        if (entry.kind < 0 || entry.kind > 4 || !finite3(entry.position))
            __builtin_trap();
    for (const Vector3& point : record.GetPath())
        if (!finite3(point))
            __builtin_trap();
    if (const auto* carrier = dynamic_cast<const game::CarrierBasic*>(&record)) {
        if (!Finite(carrier->GetRadarRange()) || !Finite(carrier->GetFuelRange()) ||
            !finite3(carrier->GetEngineVector()) || !finite3(carrier->GetDestination()))
            __builtin_trap();
        if (const game::RepairSystem* repairs = carrier->GetRepairSystem())
            if (!repairs->IsHeld())
                __builtin_trap();
    }
}

// The naval records and repair systems one save made; the records go
// first (each deletes the repair system it holds), then the systems no
// record took.
struct NavalObjects {
    std::vector<game::NavalBasic*> records;
    std::vector<game::RepairSystem*> repairs;
    NavalObjects() = default;
    NavalObjects(const NavalObjects&) = delete;
    NavalObjects& operator=(const NavalObjects&) = delete;
    ~NavalObjects()
    {
        const std::vector<unsigned> holders = Holders();
        for (std::size_t i = 0; i < repairs.size(); ++i)
            if (holders[i] == 0)
                delete repairs[i];
        for (game::NavalBasic* record : records)
            delete record;
    }
    // How many carriers hold each repair system made, in the list's order:
    // each system's time count is marked with its place in the list and
    // read through the carriers' own systems. The counts are put back.
    std::vector<unsigned> Holders() const
    {
        std::vector<unsigned> holders(repairs.size(), 0u);
        std::vector<float> kept;
        for (std::size_t i = 0; i < repairs.size(); ++i) {
            auto* marked = static_cast<MarkedRepairSystem*>(repairs[i]);
            kept.push_back(marked->mark);
            marked->mark = -float(i + 1);
        }
        for (game::NavalBasic* record : records) {
            const auto* carrier = dynamic_cast<const game::CarrierBasic*>(record);
            const auto* held =
                carrier ? dynamic_cast<const MarkedRepairSystem*>(carrier->GetRepairSystem()) : nullptr;
            // A system no save object made reads a count of zero or more.
            const float mark = held ? -held->mark : 0.0f;
            if (mark >= 1.0f && mark <= float(repairs.size()))
                ++holders[std::size_t(mark) - 1];
        }
        for (std::size_t i = 0; i < repairs.size(); ++i)
            static_cast<MarkedRepairSystem*>(repairs[i])->mark = kept[i];
        return holders;
    }
};

class NavalReader : public SerializeInputAdapter {
public:
    NavalReader(CInputStream* stream, StaticBuffer* pool, NavalObjects& objects, bool barques)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_objects(objects), m_barques(barques)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type == kRepairSystemTag) {
            game::RepairSystem* made = new MarkedRepairSystem();
            m_objects.repairs.push_back(made);
            return made;
        }
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        game::NavalBasic* record =
            m_barques ? static_cast<game::NavalBasic*>(new game::BarqueBasic()) : new game::CarrierBasic();
        m_objects.records.push_back(record);
        return static_cast<Instance*>(record);
    }
    void RestoreObject(void* object, uint type, const char*) override
    {
        if (!object)
            return;
        if (type == kRepairSystemTag) {
            static_cast<game::RepairSystem*>(object)->Read(*this);
            return;
        }
        auto* record = static_cast<game::NavalBasic*>(static_cast<Instance*>(object));
        record->Serialize(static_cast<SerializeInputAdapter&>(*this));
        CheckNaval(*record);
    }

private:
    NavalObjects& m_objects;
    bool m_barques;
};

// The records' services, and the game's path followers for them: the
// follower block of a naval record is the route follower's record.
game::StandInNavalRecordServices& NavalServices()
{
    static game::StandInNavalRecordServices services;
    static strategymap::NavalRouteFollowerMaker followers;
    game::PathFollowerMaker::Choose(&followers);
    return services;
}

void ReadNavalSave(bool barques, const uint8_t* data, size_t size)
{
    game::NavalRecordServices::Choose(&NavalServices());
    {
        NavalObjects objects;
        IStaticBuffer pool(1 << 16, false);
        CBufferInputStream stream(data, static_cast<int>(size));
        NavalReader in(&stream, &pool, objects, barques);
        if (!in.IsValid())
            return;
        if (in.CreateAllObjects())
            in.RestoreAllObjects();
        // A repair system two carriers name is held by one of them.
        for (unsigned holders : objects.Holders())
            if (holders > 1)
                __builtin_trap();
    }
    if (NavalServices().GetLiveMapObjects() != 0)
        __builtin_trap();
}

// A carrier or barque record with every naval field set, saved alone.
// routeKind: the kind of the record's one route entry (a kind past 4 makes
// the seed of a block that is refused).
std::vector<uint8_t> SavedNaval(bool barque, int routeKind = 2)
{
    game::NavalRecordServices::Choose(&NavalServices());
    std::unique_ptr<game::NavalBasic> record;
    if (barque) {
        auto made = std::make_unique<game::BarqueBasic>(10756);
        made->SetBarqueState(game::BarqueBasic::ToCarrier);
        made->SetUnloadTimer(2.5f);
        record = std::move(made);
    } else {
        auto made = std::make_unique<game::CarrierBasic>(3211);
        made->SetStrategyTarget(4);
        made->SetEngineVector(Vector3(0.5f, 0.1f, 0.5f));
        made->AddInstalledItem(6223);
        made->AddInstalledItem(13204);
        made->CreateRepairSystem();
        record = std::move(made);
    }
    record->SetMapHeading(135.0f);
    record->SetIsland(3);
    record->SetSailAngles(170.0f, 10.0f);
    record->GetRouteEntries().push_back({Vector3(12.0f, -8.0f, 0.0f), routeKind});
    record->GetPath().push_back(Vector3(640.0f, 320.0f, 0.0f));
    if (game::PathFollower* follower = record->EnsurePathFollower()) {
        follower->Reserve(2);
        follower->SetStart(Vector3(1.0f, 2.0f, 0.0f));
        follower->AddPoint(Vector3(9.0f, 2.0f, 0.0f));
        follower->Start();
    }
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(kSave, 1, 0, &stream);
        out.BeginObject(Entity::INSTANCE_TAG, "EntityBasic", static_cast<Instance*>(record.get()));
        record->Serialize(out);
        out.EndObject();
        out.Close();
    }
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// The one effect setting the saves name: a damage setting on the
// "exhaust" bones, kept at index 2 of the preload entry 0x5EED.
const game::BoneEffectSetting& ExhaustSetting()
{
    static const game::BoneEffectSetting setting = [] {
        game::BoneEffectSetting made;
        made.particle.listId = 0x5EED;
        made.particle.id = 2;
        made.particle.bone = "exhaust";
        made.particle.fireParticle = 66;
        made.particle.smokeParticle = 67;
        made.particle.fireThreshold = 0.3f;
        made.particle.smokeThreshold = 0.6f;
        return made;
    }();
    return setting;
}

// The units' services know the setting, as the preload registry would.
void KnowExhaustSetting()
{
    static const VObject object;
    auto& units = static_cast<game::StandInUnitServices&>(
        static_cast<game::CameraUnitServices&>(game::UnitServices::Get()).GetRest());
    units.effectSettings[object.GetHandleSerial()] = ExhaustSetting();
}

std::vector<uint8_t> Saved(SavedKind kind)
{
    MemoryBuffer buffer;
    {
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(kSave, 1, 0, &stream);
        game::Unit* unit = MakeSavedUnit(kind);
        unit->SetViewHeading(45.0f);
        if (auto* ship = dynamic_cast<game::NavalVehicle*>(unit))
            ship->SetEngineLevel(0.5f);
        auto bone = std::make_unique<game::Unit::BoneEffect>(ExhaustSetting(), 1u, 2u);
        unit->SetBoneEffect(std::move(bone));
        out.BeginObject(Entity::INSTANCE_TAG, SavedClassName(kind), static_cast<Instance*>(unit));
        unit->Serialize(out);
        out.EndObject();
        out.Close();
        delete unit;
    }
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// ---------------------------------------------------------------------------
// The unit randomizer's pending list

const char* const kPendingClass = "UnitRandomizerPending";

// A spawner of the save: an entity registered with the scripts for its life.
class FuzzSpawner : public game::GameEntity {
public:
    FuzzSpawner() : GameEntity(nullptr, nullptr) { ScriptContext::RegisterInstance(this); }
    ~FuzzSpawner() override { ScriptContext::UnregisterInstance(this); }
};

// The object whose record is the list.
class PendingHolder : public Instance {
};

struct PendingLoad {
    std::vector<std::unique_ptr<FuzzSpawner>> spawners;
    PendingHolder holder;
    bool read = false;
    bool listed = false;
    std::vector<game::UnitRandomizerInstance::SavedPending> records;
};

class PendingReader : public SerializeInputAdapter {
public:
    PendingReader(CInputStream* stream, StaticBuffer* pool, PendingLoad& load)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_load(load)
    {
    }
    void* CreateObject(uint, uint type, const char* className) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        if (className && std::string(className) == kPendingClass)
            return m_load.listed ? nullptr : (m_load.listed = true, static_cast<Instance*>(&m_load.holder));
        m_load.spawners.push_back(std::make_unique<FuzzSpawner>());
        return static_cast<Instance*>(m_load.spawners.back().get());
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        if (object != static_cast<Instance*>(&m_load.holder))
            return;
        m_load.read = game::UnitRandomizerInstance::ReadPendingList(*this, m_load.records);
        if (!m_load.read)
            return;
        game::UnitRandomizerInstance::TakePendingList(m_load.records, [this](uint32_t key) -> game::GameEntity* {
            auto* instance = static_cast<Instance*>(ResolveReference(key, Entity::INSTANCE_TAG));
            return instance && ScriptContext::IsRegisteredInstance(instance) ? dynamic_cast<game::GameEntity*>(instance)
                                                                           : nullptr;
        });
    }

private:
    PendingLoad& m_load;
};

// The index of the save's spawner a list entry names; -1 for none.
int SpawnerIndex(const PendingLoad& load, const EntityRef& ref)
{
    Entity* entity = ref.Get();
    if (!entity)
        return -1;
    for (size_t i = 0; i < load.spawners.size(); ++i)
        if (entity == load.spawners[i].get())
            return int(i);
    __builtin_trap(); // an entity that is not one of the save's
}

std::vector<int> ListShape(const PendingLoad& load)
{
    std::vector<int> shape;
    for (const game::UnitRandomizerInstance::Pending& pending : game::UnitRandomizerInstance::GetPendingList())
        for (const EntityRef* ref : {&pending.a, &pending.b, &pending.c})
            shape.push_back(SpawnerIndex(load, *ref));
    return shape;
}

// A save of the spawners and the list as it stands.
std::vector<uint8_t> PendingSave(const std::vector<Instance*>& spawners, const void* holder)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        for (Instance* spawner : spawners) {
            out.BeginObject(Entity::INSTANCE_TAG, "Spawner", spawner);
            out.EndObject();
        }
        out.BeginObject(Entity::INSTANCE_TAG, kPendingClass, holder);
        game::UnitRandomizerInstance::WritePendingList(out);
        out.EndObject();
    });
}

bool LoadPending(const uint8_t* data, size_t size, PendingLoad& load)
{
    game::UnitRandomizerInstance::ClearPendingList();
    IStaticBuffer pool(1 << 16, false);
    CBufferInputStream stream(data, static_cast<int>(size));
    PendingReader in(&stream, &pool, load);
    if (!in.IsValid() || !in.CreateAllObjects())
        return false;
    in.RestoreAllObjects();
    return load.read;
}

void ReadPendingSave(const uint8_t* data, size_t size)
{
    for (const char* name : {"Spawner", kPendingClass})
        if (!SerializeFactory::IsRegistered(name))
            SerializeFactory::Register(name, [](uint, const char*) -> void* { return nullptr; });
    PendingLoad load;
    if (!LoadPending(data, size, load)) {
        if (!game::UnitRandomizerInstance::GetPendingList().empty())
            __builtin_trap(); // a refused list was taken
        return;
    }
    const auto& list = game::UnitRandomizerInstance::GetPendingList();
    if (load.records.size() > size / game::UnitRandomizerInstance::LeastPendingRecordSize ||
        list.size() != load.records.size())
        __builtin_trap();
    for (size_t i = 0; i < list.size(); ++i)
        if (!(list[i].force == load.records[i].force))
            __builtin_trap();
    const std::vector<int> shape = ListShape(load);
    std::vector<game::UnitRandomizerInstance::Force> forces;
    for (const auto& pending : list)
        forces.push_back(pending.force);
    std::vector<Instance*> spawners;
    for (const auto& spawner : load.spawners)
        spawners.push_back(spawner.get());
    const std::vector<uint8_t> again = PendingSave(spawners, &load.holder);
    if (again.empty())
        return;
    PendingLoad second;
    if (!LoadPending(again.data(), again.size(), second) || ListShape(second) != shape)
        __builtin_trap(); // the list written does not read back
    const auto& reread = game::UnitRandomizerInstance::GetPendingList();
    for (size_t i = 0; i < reread.size(); ++i)
        if (!(reread[i].force == forces[i]))
            __builtin_trap();
    game::UnitRandomizerInstance::ClearPendingList();
}

// Two spawners and a list of two forces: one served by all three groups
// (the third spawner gone), one by the first spawner alone.
std::vector<uint8_t> SavedPending()
{
    FuzzSpawner first, second;
    PendingHolder holder;
    game::UnitRandomizerInstance::SavedPending a, b;
    a.a = 1;
    a.b = 2;
    a.c = 3;
    a.force = {12, 7, 1, 2, 0.25f, 1.0f, 0.5f};
    b.a = 1;
    b.force = {5, 1, 0, 0, 0.5f, 2.0f, 0.0f};
    game::UnitRandomizerInstance::TakePendingList({a, b}, [&](uint32_t key) -> game::GameEntity* {
        return key == 1 ? &first : key == 2 ? &second : nullptr;
    });
    std::vector<uint8_t> save = PendingSave({&first, &second}, &holder);
    game::UnitRandomizerInstance::ClearPendingList();
    return save;
}

// The canonical inputs: a unit and a vehicle record, an update and a curve.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    std::vector<std::vector<uint8_t>> inputs{fuzzsave::WithMode(0, Saved(SavedKind::Unit)),
                                             fuzzsave::WithMode(1, Saved(SavedKind::Vehicle))};
    {
        ENetPacket* packet = enet_packet_create(nullptr, 64, 0);
        PacketSerializeOutputAdapter writer(packet, nullptr);
        game::Unit unit(nullptr, nullptr);
        unit.SetOrigin(Vector3(10.0f, 20.0f, 30.0f));
        unit.WriteNetworkUpdate(writer);
        inputs.push_back(fuzzsave::WithMode(2, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
        enet_packet_destroy(packet);
    }
    const std::string xml = "<sound name=\"engine\" begin=\"0.1\" end=\"0.9\" topwidth=\"0.2\" freqmin=\"0.8\" "
                            "freqmax=\"1.6\"/>";
    inputs.push_back(fuzzsave::WithMode(3, std::vector<uint8_t>(xml.begin(), xml.end())));
    // A record of each class with its fields set, and its network block.
    const RecordClass classes[] = {RecordClass::Plain, RecordClass::Mirror, RecordClass::Rizir};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<game::EntityBasic> record(MakeRecord(classes[i]));
        record->SetSlot(unsigned(i + 1));
        record->SetStyleId(812);
        record->SetHealth(0.5f);
        record->SetFuelCapacity(60.0f);
        record->SetFuel(0.25f);
        record->SetPosition(Vector3(1.0f, 2.0f, 3.0f));
        record->GetEquip().equipped[2] = 7001;
        record->SetCarrierIndex(2);
        inputs.push_back(fuzzsave::WithMode(uint8_t(4 + i), RecordSave(*record)));
    }
    {
        ENetPacket* packet = enet_packet_create(nullptr, 128, 0);
        PacketSerializeOutputAdapter writer(packet, nullptr);
        game::EntityBasic record(game::EntityBasic::KindRoridu, -1);
        record.SetHealth(0.75f);
        record.SetFuel(0.5f);
        record.WriteNet(writer);
        inputs.push_back(fuzzsave::WithMode(7, std::vector<uint8_t>(packet->data, packet->data + writer.GetLength())));
        enet_packet_destroy(packet);
    }
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Unit", "Vehicle", "NavalVehicle", "EntityBasic", "RepairSystem"});
    KnowExhaustSetting();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()),
                                fuzz_seeds::WriteSeeds({fuzzsave::WithMode(8, SavedNaval(false)),
                                                        fuzzsave::WithMode(9, SavedNaval(true))},
                                                       ".naval.bin"),
                                fuzz_seeds::WriteSeeds({fuzzsave::WithMode(9, SavedNaval(true, 5))}, ".badkind.bin"),
                                fuzz_seeds::WriteSeeds({fuzzsave::WithMode(10, Saved(SavedKind::Ship))}, ".ship.bin"),
                                fuzz_seeds::WriteSeeds({fuzzsave::WithMode(11, SavedPending())}, ".pending.bin"),
                                true);
    (void)seeded;
    if (size < 1)
        return 0;
    switch (data[0]) {
    case 4:
        ReadRecords(RecordClass::Plain, data + 1, size - 1);
        return 0;
    case 5:
        ReadRecords(RecordClass::Mirror, data + 1, size - 1);
        return 0;
    case 6:
        ReadRecords(RecordClass::Rizir, data + 1, size - 1);
        return 0;
    case 7:
        ReadRecordNet(data + 1, size - 1);
        return 0;
    case 8:
        ReadNavalSave(false, data + 1, size - 1);
        return 0;
    case 9:
        ReadNavalSave(true, data + 1, size - 1);
        return 0;
    case 10:
        ReadSave(SavedKind::Ship, data + 1, size - 1);
        return 0;
    case 11:
        ReadPendingSave(data + 1, size - 1);
        return 0;
    default:
        break;
    }
    switch (data[0] & 3) {
    case 0:
        ReadSave(SavedKind::Unit, data + 1, size - 1);
        break;
    case 1:
        ReadSave(SavedKind::Vehicle, data + 1, size - 1);
        break;
    case 2:
        ReadUpdate(data + 1, size - 1);
        break;
    default:
        ReadCurve(data + 1, size - 1);
        break;
    }
    return 0;
}
