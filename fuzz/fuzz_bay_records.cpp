// Reads arbitrary bytes through the records of the bays and their owners.
// The first byte picks the reader (its value modulo 4): 0, a save whose
// first "INST" object is a hangar reading its bay set (content 900: a lift
// bay and a ramp bay over doors 1 and 2) and whose other objects are doors;
// 1, a save whose first object is a slot building reading its record, the
// second a hangar and the others units it may service; 2, a save of
// universal posts, each reading its record; 3, a unit action that a peer
// sends the game (the next byte picks the sending seat's player, or the
// server's), received by a session of three players in which player 1's
// unit is serviced by a slot building with a lift and a ramp bay. A dock
// request starts a docking in bay 0 only for that unit of that player, and
// the bays stay in known states. A building read whole keeps a
// deploy mark of 0 or 1, services only units that name it back, keeps a
// post's order within a byte, and saves to bytes that read back whole and,
// read once more, save unchanged. A set read whole holds
// bays in known states with known requests and finite timers, saves to bytes
// that read back whole and save once more unchanged, and runs a few ticks;
// a refused one is never half taken into a running hangar.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical inputs there (the seeds of tests/fuzz/bay_records).
#include <enet/enet.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Buildings/SlotBuilding.h"
#include "ZeveDed/Entities/Buildings/UniPost.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/Hangar.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "standins/GameStandIns.h"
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
        m_objects.doors.back()->SetEntityContentId(int(m_objects.doors.size()));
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
    if (!fuzzsave::LoadWhole<Reader>(data, size, objects) || !objects.hangar || !game::HangarBays::Of(*objects.hangar))
        return;
    Check(*game::HangarBays::Of(*objects.hangar));
    const std::vector<uint8_t> first = SaveOf(objects);
    Objects again;
    if (first.empty() || !fuzzsave::LoadWhole<Reader>(first.data(), first.size(), again) || !again.hangar)
        __builtin_trap();
    fuzzsave::TrapUnlessSame(first, SaveOf(again));
    for (int i = 0; i < 4; ++i)
        objects.hangar->UpdateBays(0.25f);
    Check(*game::HangarBays::Of(*objects.hangar));
}

// ---- the slot building and the universal posts

struct Buildings {
    std::unique_ptr<game::SlotBuilding> slot;
    std::unique_ptr<game::Hangar> hangar;
    std::vector<std::unique_ptr<game::InteractiveEntity>> units;
    std::vector<std::unique_ptr<game::UniPost>> posts;
    bool postsOnly = false;
};

class BuildingReader : public SerializeInputAdapter {
public:
    BuildingReader(CInputStream* stream, StaticBuffer* pool, Buildings& objects)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_objects(objects)
    {
    }
    void* CreateObject(uint, uint type, const char*) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        if (m_objects.postsOnly) {
            m_objects.posts.push_back(std::make_unique<game::UniPost>(nullptr, nullptr));
            return static_cast<Entity*>(m_objects.posts.back().get());
        }
        if (!m_objects.slot) {
            m_objects.slot = std::make_unique<game::SlotBuilding>(nullptr, nullptr);
            return static_cast<Entity*>(m_objects.slot.get());
        }
        if (!m_objects.hangar) {
            m_objects.hangar = std::make_unique<game::Hangar>(nullptr, nullptr);
            return static_cast<Entity*>(m_objects.hangar.get());
        }
        m_objects.units.push_back(std::make_unique<game::InteractiveEntity>(nullptr, nullptr));
        return static_cast<Entity*>(m_objects.units.back().get());
    }
    void RestoreObject(void* object, uint, const char*) override
    {
        auto* entity = static_cast<Entity*>(object);
        if (m_objects.slot && entity == m_objects.slot.get())
            m_objects.slot->Serialize(static_cast<SerializeInputAdapter&>(*this));
        for (auto& post : m_objects.posts)
            if (entity == post.get())
                post->Serialize(static_cast<SerializeInputAdapter&>(*this));
    }

private:
    Buildings& m_objects;
};

void CheckBuildings(const Buildings& objects)
{
    if (const game::SlotBuilding* slot = objects.slot.get()) {
        if (slot->GetDeployMark() > 1 || slot->GetState() > game::Building::Collapsing)
            __builtin_trap();
        for (game::InteractiveEntity* unit : slot->GetServicedUnits())
            if (unit->m_servicingBuilding.Get() != slot)
                __builtin_trap();
    }
    for (const auto& post : objects.posts)
        if (post->GetOrder() < 0 || post->GetOrder() > 255 || post->GetState() > game::Building::Collapsing)
            __builtin_trap();
}

std::vector<uint8_t> SaveOf(Buildings& objects)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        if (objects.slot) {
            out.BeginObject(Entity::INSTANCE_TAG, "SlotBuilding", static_cast<Entity*>(objects.slot.get()));
            objects.slot->Serialize(out);
            out.EndObject();
        }
        if (objects.hangar) {
            out.BeginObject(Entity::INSTANCE_TAG, "Hangar", static_cast<Entity*>(objects.hangar.get()));
            out.EndObject();
        }
        for (auto& unit : objects.units) {
            out.BeginObject(Entity::INSTANCE_TAG, "Unit", static_cast<Entity*>(unit.get()));
            out.EndObject();
        }
        for (auto& post : objects.posts) {
            out.BeginObject(Entity::INSTANCE_TAG, "UniPost", static_cast<Entity*>(post.get()));
            post->Serialize(out);
            out.EndObject();
        }
    });
}

void ReadBuildings(const uint8_t* data, size_t size, bool posts)
{
    Buildings objects;
    objects.postsOnly = posts;
    if (!fuzzsave::LoadWhole<BuildingReader>(data, size, objects))
        return;
    CheckBuildings(objects);
    const std::vector<uint8_t> first = SaveOf(objects);
    Buildings again;
    again.postsOnly = posts;
    if (first.empty() || !fuzzsave::LoadWhole<BuildingReader>(first.data(), first.size(), again))
        __builtin_trap();
    CheckBuildings(again);
    // The entity part of a record carries the engine's transient flags as
    // they stood, so the saves compared are the settled ones: a record read
    // back from a save of this program saves unchanged.
    const std::vector<uint8_t> second = SaveOf(again);
    Buildings third;
    third.postsOnly = posts;
    if (second.empty() || !fuzzsave::LoadWhole<BuildingReader>(second.data(), second.size(), third))
        __builtin_trap();
    fuzzsave::TrapUnlessSame(second, SaveOf(third));
}

// ---- the dock request a peer sends

constexpr uint kUnitId = 600;

void Quiet(int, const char*, void*) {}

void ReadUnitAction(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    // -1: the server's own message (a client receives it); else the seat's
    // player 0, 1 or 2.
    const int sender = int(data[0] % 4) - 1;
    qlr::SetLogSeamSink(&Quiet, nullptr, nullptr);
    CGame game;
    SetGame(&game);
    int tokens[3] = {};
    for (int i = 0; i < 3; ++i) {
        VHPlayer* player = game.AddPlayer(i == 0 ? "Neutral" : i == 1 ? "Me" : "Enemy", 0u, 0u, 0u);
        player->SetScriptObject(reinterpret_cast<Instance*>(&tokens[i]));
    }
    std::vector<std::unique_ptr<game::Door2>> doors;
    Buildings objects;
    objects.slot = std::make_unique<game::SlotBuilding>(nullptr, nullptr);
    objects.hangar = std::make_unique<game::Hangar>(nullptr, nullptr);
    for (int id : {1, 2}) {
        doors.push_back(std::make_unique<game::Door2>(nullptr, nullptr));
        doors.back()->SetEntityContentId(id);
        objects.hangar->AddDoor(doors.back().get());
    }
    objects.hangar->BuildBays(kContent);
    objects.slot->AddHangar(objects.hangar.get());
    objects.units.push_back(std::make_unique<game::InteractiveEntity>(nullptr, nullptr));
    game::InteractiveEntity& unit = *objects.units.back();
    unit.SetID(kUnitId);
    unit.MakeEntityBasic(1);
    unit.m_player = game::PlayerObjectRef(game.GetPlayer(1)->GetScriptObject(), game::InteractiveSession::Get());
    objects.slot->OnBayUnitDeployed(&unit);
    game.TrackEntity(&unit);
    game.TrackEntity(objects.slot.get());

    if (ENetPacket* packet = enet_packet_create(data + 1, size - 1, 0)) {
        {
            qlr::PacketSerializeInputAdapter reader(packet, nullptr);
            game.OnUnitAction(reader, sender);
        }
        enet_packet_destroy(packet);
    }

    game::HangarBays& bays = *game::HangarBays::Of(*objects.hangar);
    for (int i = 0; i < bays.GetBayCount(); ++i) {
        const game::HangarBay& bay = *bays.GetBay(i);
        if (bay.GetState() < 0 || bay.GetState() > game::HangarBay::StateOpening || !std::isfinite(bay.GetTimer()))
            __builtin_trap();
        // Only bay 0 takes a request, only for the unit, and only when its
        // owner asked (a client acts for its own seat's player alone).
        if (bay.GetUnit() && (i != 0 || bay.GetUnit() != &unit || sender == 0 || sender == 2))
            __builtin_trap();
    }
    game.UntrackEntity(objects.slot.get());
    game.UntrackEntity(&unit);
    SetGame(nullptr);
}

std::vector<uint8_t> UnitAction(uint8_t sender, uint8_t kind, uint8_t player, uint32_t id)
{
    ENetPacket* packet = enet_packet_create(nullptr, 64, 0);
    std::vector<uint8_t> input{3, sender};
    {
        qlr::PacketSerializeOutputAdapter writer(packet, nullptr);
        writer.WriteUByte(kind);
        writer.WriteUByte(player);
        writer.WriteUInt32(id);
        input.insert(input.end(), packet->data, packet->data + writer.GetLength());
    }
    enet_packet_destroy(packet);
    return input;
}

// The canonical input: a hangar whose lift bay is half way through a
// deployment with no unit and whose ramp bay waits to empty.
std::vector<std::vector<uint8_t>> CanonicalInputs()
{
    Objects objects;
    objects.hangar = std::make_unique<game::Hangar>(nullptr, nullptr);
    for (int id : {1, 2}) {
        objects.doors.push_back(std::make_unique<game::Door2>(nullptr, nullptr));
        objects.doors.back()->SetEntityContentId(id);
        objects.hangar->AddDoor(objects.doors.back().get());
    }
    objects.hangar->BuildBays(kContent);
    game::HangarBays& bays = *game::HangarBays::Of(*objects.hangar);
    bays.BeginDeploy(0, nullptr);
    objects.hangar->UpdateBays(0.25f);
    bays.RequestEmpty(1);
    std::vector<std::vector<uint8_t>> inputs = {fuzzsave::WithMode(0, SaveOf(objects))};

    // A slot building servicing two units through its hangar.
    Buildings slot;
    slot.slot = std::make_unique<game::SlotBuilding>(nullptr, nullptr);
    slot.hangar = std::make_unique<game::Hangar>(nullptr, nullptr);
    slot.slot->AddHangar(slot.hangar.get());
    for (int i = 0; i < 2; ++i) {
        slot.units.push_back(std::make_unique<game::InteractiveEntity>(nullptr, nullptr));
        slot.slot->OnBayUnitDeployed(slot.units.back().get());
    }
    inputs.push_back(fuzzsave::WithMode(1, SaveOf(slot)));
    slot.slot.reset();

    // Two posts of a chain: orders 3 and 4, the first uncovered.
    Buildings posts;
    posts.postsOnly = true;
    for (int i = 0; i < 2; ++i)
        posts.posts.push_back(std::make_unique<game::UniPost>(nullptr, nullptr));
    posts.posts[0]->SetPurposeFlags(int(game::UniPost::UseActivates | game::UniPost::Uncovered));
    posts.posts[0]->SetNextPost(posts.posts[1].get());
    inputs.push_back(fuzzsave::WithMode(2, SaveOf(posts)));

    // Dock requests for the unit: from its owner's seat, and from another.
    inputs.push_back(UnitAction(2, 7, 1, kUnitId));
    inputs.push_back(UnitAction(3, 7, 1, kUnitId));
    return inputs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsave::UseRecordContext({"Hangar", "Door2", "SlotBuilding", "Unit", "UniPost"});
    UseStore();
    static const bool seeded = (fuzz_seeds::WriteSeeds(CanonicalInputs()), true);
    (void)seeded;
    if (size < 1)
        return 0;
    switch (data[0] % 4) {
    case 0:
        ReadSave(data + 1, size - 1);
        break;
    case 3:
        ReadUnitAction(data + 1, size - 1);
        break;
    default:
        ReadBuildings(data + 1, size - 1, data[0] % 4 == 2);
        break;
    }
    // The players' steps went to the stand-in step log, which no input
    // reads: emptied, so that the log does not grow with every input.
    gamestandins::StepLog().clear();
    return 0;
}
