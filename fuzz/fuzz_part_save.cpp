// Reads arbitrary bytes as a save whose "INST" objects become parts of the
// class each names (a door, a hangar, an activator, a projectile caster, an
// animated part, else a component), each a fresh part
// in a world with a physics world, reading its own record. The Component rows 95 and 96 and their Perish rows are in the
// store, and the game hands out the rows' preloaded models by name. A part
// whose record was refused is as it was made: it writes the record of a
// fresh part, has no body and shows no model. A save read without error is
// saved again, read back into fresh parts and saved once more: the two
// saves are the same bytes.
//
// With QLR_WRITE_SEEDS=<folder> in the environment the program first writes
// its canonical saves there (the seeds of tests/fuzz/part_save).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Parts/Component.h"
#include "ZeveDed/Entities/Parts/Activator.h"
#include "ZeveDed/Entities/Parts/Animated.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/Hangar.h"
#include "ZeveDed/Entities/Parts/ProjectileCaster.h"
#include "ZeveDed/Session/CGame.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "fuzz_saved_object.h"
#include "fuzz_seeds.h"
#include "models/qlr_meshobject.h"
#include "support/part_fixture.h"
#include "support/template_rows.h"
#include "world/plain_world.h"

using namespace qlr;

namespace {

const uint kSave = MakeTypeCode('S', 'A', 'V', 'E');
const char* const kIntact = "models/plate.xob";
const char* const kWreck = "models/plate_wreck.xob";

class NamedModel : public MeshObject {
public:
    explicit NamedModel(const char* name) { SetName(name); }
};

// The game as far as parts ask it: the preloaded models of the rows.
class PartGame : public CGame {
public:
    VObject* GetPreloadedModel(const CComponentTemplate* row, bool alternative) override
    {
        if (!row || row->ID == -1)
            return nullptr;
        VObject* model = alternative ? static_cast<VObject*>(&wreck) : &intact;
        model->AddRef();
        return model;
    }
    NamedModel intact{kIntact};
    NamedModel wreck{kWreck};
};

void Quiet(int, const char*, void*) {}

// What the whole run shares: the rows, the game, the world and its bodies.
struct Setup {
    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
    PartGame* game = nullptr;
    PlainWorld* world = nullptr;
    part_test::RecordingPhysics* physics = nullptr;

    Setup()
    {
        // 95: expires and explodes through its Perish row, weight 40, no
        // alternative model; 96: takes contacts, has a wreck model.
        const std::map<std::string, Rows> tables = {
            {"Component",
             {{95, {{"Perish", 7.0f}, {"Weigth", 40.0f}, {"Health", 100.0f}}},
              {96, {{"Perish", 8.0f}, {"Health", 50.0f}}}}},
            {"Perish",
             {{7, {{"DebrisExpiration", 1.0f}, {"ImpactDamage", 3.0f}}},
              {8, {{"AcceptContact", 1.0f}, {"FireOnDamage", 50.0f}}}}},
            {"ImpactDamage", {{3, {{"ExplodeComponent", 30.0f}}}}},
        };
        const Texts texts = {{"Component",
                              {{95, {{"Object", kIntact}, {"Alternative", ""}}},
                               {96, {{"Object", kIntact}, {"Alternative", kWreck}}}}}};
        if (!WriteTemplateRows(tables, "1.5.0026", cache, nullptr, texts))
            __builtin_trap();
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "1.5.0026");
        if (store->Result != 0)
            __builtin_trap();
        game = new PartGame();
        SetGame(game);
        world = new PlainWorld();
        physics = new part_test::RecordingPhysics();
        world->SetPhysics(physics);
    }
};

Setup& TheSetup()
{
    static Setup* setup = new Setup();
    fuzzsave::UseRecordContext({"Component", "Door2", "Hangar", "Activator", "ProjectileCaster", "Animated"});
    setup->world->SetCurrent();
    return *setup;
}

// The part classes a save's object may name; any other name is a
// component.
const char* PartClassOf(const char* name)
{
    for (const char* known : {"Door2", "Hangar", "Activator", "ProjectileCaster", "Animated"})
        if (name && std::strcmp(name, known) == 0)
            return known;
    return "Component";
}

game::CPart* NewPart(const char* cls)
{
    if (std::strcmp(cls, "Door2") == 0)
        return new game::Door2(nullptr, nullptr);
    if (std::strcmp(cls, "Hangar") == 0)
        return new game::Hangar(nullptr, nullptr);
    if (std::strcmp(cls, "Activator") == 0)
        return new game::Activator(nullptr, nullptr);
    if (std::strcmp(cls, "ProjectileCaster") == 0)
        return new game::ProjectileCaster(nullptr, nullptr);
    if (std::strcmp(cls, "Animated") == 0)
        return new game::Animated(nullptr, nullptr);
    return new game::Component(nullptr, nullptr);
}

// The parts of one save, in the order they were stored, out of the world
// and freed with it.
struct Parts {
    std::vector<game::CPart*> made;
    std::vector<const char*> classes;

    Parts() = default;
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;
    ~Parts()
    {
        for (game::CPart* part : made) {
            // A caster's single shots wait in the game's deferred calls.
            if (CallQueue* calls = TheSetup().game->GetDeferredCalls())
                calls->FlushCalls(static_cast<game::GameEntity*>(part));
            if (part->GetWorld())
                part->GetWorld()->RemoveEntity(part);
            delete part;
        }
    }
    template <class Part = game::Component>
    Part* Make(const char* name = "Component")
    {
        const char* cls = PartClassOf(name);
        game::CPart* part = NewPart(cls);
        made.push_back(part);
        classes.push_back(cls);
        TheSetup().world->AddEntity(part);
        return dynamic_cast<Part*>(part);
    }
    void Write(SerializeOutputAdapter& out) const
    {
        for (std::size_t i = 0; i < made.size(); ++i) {
            out.BeginObject(Entity::INSTANCE_TAG, classes[i], static_cast<Instance*>(made[i]));
            made[i]->Serialize(out);
            out.EndObject();
        }
    }
};

std::vector<uint8_t> Save(const Parts& parts)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) { parts.Write(out); });
}

// The record of one part of the class written alone.
std::vector<uint8_t> RecordOf(game::CPart& part, const char* cls)
{
    return fuzzsave::SaveWhole(kSave, [&](SerializeOutputAdapter& out) {
        out.BeginObject(Entity::INSTANCE_TAG, cls, static_cast<Instance*>(&part));
        part.Serialize(out);
        out.EndObject();
    });
}

// The record of a part of the class just made.
const std::vector<uint8_t>& FreshRecord(const char* cls)
{
    static std::map<std::string, std::vector<uint8_t>> records;
    auto found = records.find(cls);
    if (found == records.end()) {
        Parts parts;
        found = records.emplace(cls, RecordOf(*parts.Make<game::CPart>(cls), cls)).first;
    }
    return found->second;
}

class Reader : public SerializeInputAdapter {
public:
    Reader(CInputStream* stream, StaticBuffer* pool, Parts& parts)
        : SerializeInputAdapter(kSave, 1, 0, stream, pool), m_parts(parts)
    {
    }
    void* CreateObject(uint, uint type, const char* name) override
    {
        if (type != Entity::INSTANCE_TAG)
            return nullptr;
        return static_cast<Instance*>(m_parts.Make<game::CPart>(name));
    }
    void RestoreObject(void* object, uint, const char* name) override
    {
        if (!object)
            return;
        auto* part = dynamic_cast<game::CPart*>(static_cast<Instance*>(object));
        const bool before = HasReadError();
        part->Serialize(static_cast<SerializeInputAdapter&>(*this));
        if (before || !HasReadError())
            return;
        // Refused: nothing of the record was taken.
        const char* cls = PartClassOf(name);
        if (part->GetPhysics() || part->GetInstance() || part->IsDeleted() || RecordOf(*part, cls) != FreshRecord(cls))
            __builtin_trap();
    }

private:
    Parts& m_parts;
};

bool Load(const uint8_t* data, size_t size, Parts& parts)
{
    return fuzzsave::LoadWhole<Reader>(data, size, parts);
}

// The canonical saves: a part without weight; weighted parts with no
// body, a resting body and an active one with its velocities; a part
// showing its row's wreck model while its look is the intact one (the
// model differs); and two parts, one owned by the other and carried by it.
std::vector<std::vector<uint8_t>> CanonicalSaves()
{
    std::vector<std::vector<uint8_t>> saves;
    {
        Parts parts;
        game::Component* part = parts.Make();
        part->InitFromComponent(95);
        part->SetHealth(0.5f);
        saves.push_back(Save(parts));
    }
    for (std::uint8_t state : {game::CPart::BODY_NONE, game::CPart::BODY_RESTING, game::CPart::BODY_ACTIVE}) {
        Parts parts;
        game::Component* part = parts.Make();
        part->SetPartFlags(game::CPart::EPART_WEIGHT | game::CPart::EPART_DYNAMIC);
        part->InitFromComponent(95);
        part->SetOrigin(Vector3(10.0f, 20.0f, 30.0f));
        if (state != game::CPart::BODY_NONE) {
            part->CreatePhysicsBody(40.0f, state == game::CPart::BODY_ACTIVE, 9u);
            if (!part->GetPhysics())
                __builtin_trap();
            part->GetPhysics()->SetVelocity(Vector3(1.0f, -2.0f, 3.0f));
            part->GetPhysics()->SetAngularVelocity(Vector3(0.5f, 0.25f, -4.0f));
        }
        saves.push_back(Save(parts));
    }
    {
        Parts parts;
        game::Component* part = parts.Make();
        part->InitFromComponent(96);
        // The wreck shown while the look is the intact one.
        part->SetObject(&TheSetup().game->wreck, nullptr);
        saves.push_back(Save(parts));
    }
    {
        Parts parts;
        game::Component* holder = parts.Make();
        holder->InitFromComponent(96);
        game::Component* part = parts.Make();
        part->InitFromComponent(95);
        part->SetOwner(holder);
        part->SetContainer(holder);
        part->SetCammo(2);
        saves.push_back(Save(parts));
    }
    {
        // A door caught closing with an automatic open pending, locked,
        // made for a slot of content 7, and a placed door open for good.
        Parts parts;
        auto* door = parts.Make<game::Door2>("Door2");
        door->SetEntityContentId(7);
        door->SetMoveTime(2.0f);
        door->Open();
        door->Advance(0.5f);
        door->Close();
        door->AutoOpen(3.0f);
        door->Lock();
        auto* open = parts.Make<game::Door2>("Door2");
        open->SetMoveTime(0.0f);
        open->Open();
        saves.push_back(Save(parts));
    }
    {
        // A hangar without a bay set, and one with the (empty) set of
        // content 5.
        Parts parts;
        parts.Make<game::Hangar>("Hangar");
        auto* busy = parts.Make<game::Hangar>("Hangar");
        busy->BuildBays(5);
        saves.push_back(Save(parts));
    }
    {
        // An activator with its flags, in use with its progress, and a
        // projectile caster with an emission point.
        Parts parts;
        auto* activator = parts.Make<game::Activator>("Activator");
        activator->InitFromComponent(95);
        activator->SetUseFlags(game::Activator::REPLENISH_HEALTH | game::Activator::BY_GROUND_VEHICLE);
        activator->m_useAngle = 90.0f;
        activator->m_useDistance = activator->m_useDistanceBase = 100.0f;
        activator->SetUseTimeAndBegin(4.0f);
        activator->m_progress = 0.25f;
        auto* caster = parts.Make<game::ProjectileCaster>("ProjectileCaster");
        caster->EmitOnceAt(Vector3(1.0f, 2.0f, 3.0f));
        saves.push_back(Save(parts));
    }
    {
        // An animated part turning, looping back and forth at a speed of
        // its own, beside a component.
        Parts parts;
        auto* part = parts.Make<game::Animated>("Animated");
        part->SetPartFlags(game::Animated::ANIM_LOOP | game::Animated::ANIM_PINGPONG);
        part->SetOrigin(Vector3(10.0f, 20.0f, 30.0f));
        part->SetAngles(0.0f, 10.0f, 0.0f);
        part->SetAnimSpeed(4.0f);
        part->SetAnimProgress(0.25f);
        part->RotateToHAngle(270.0f, 2.0f);
        parts.Make()->InitFromComponent(95);
        saves.push_back(Save(parts));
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
    fuzzsave::CheckRoundTrip<Parts>(data, size, Load, Save);
    return 0;
}
