// The root of the game's entities: what it takes from its entity file, its
// link to a parent, its flags and complex switch, its deletion and deferred
// removal, its sounds and game events, and its save record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Projectiles/StreamSetUpCall.h"
#include "ZeveDed/Entities/ScriptedEntity.h"
#include "ZeveDed/Shell/DialogPlayer.h"
#include "entity_bench.h"
#include "sound/sound_fixture.h"
#include "support/bench_game.h"
#include "support/memory_save.h"
#include "support/object_save.h"
#include "support/identity.h"

using namespace bridge_test;

namespace {

bool Near(const qlr::Vector3& a, const qlr::Vector3& b)
{
    auto close = [](float x, float y) {
        float d = std::fmod(std::fabs(x - y), 360.0f);
        return d < 1e-3f || 360.0f - d < 1e-3f;
    };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

// A game entity made in code, outside any class object: it counts its
// removals and hooks.
class CountingEntity : public game::GameEntity {
public:
    CountingEntity() : GameEntity(nullptr, nullptr) {}
    void Remove() override { ++removals; }
    void OnComplexEnabled() override { hooks.push_back("enabled"); }
    void OnComplexDisabled(bool flag) override { hooks.push_back(flag ? "disabled(true)" : "disabled"); }
    int removals = 0;
    std::vector<std::string> hooks;
};

class GameEntityRoot : public EntityBenchTest {};

TEST_F(GameEntityRoot, PlacementNameAndIdentifierComeFromTheEntityFile)
{
    qlr::EntityData* data = LoadEntities("$ent GameEntity Turned {\n angle \"90\"\n}\n"
                                         "$ent GameEntity Placed {\n coords \"1 2 3\"\n angle \"10\"\n"
                                         " angle2 \"20\"\n angle3 \"30\"\n}\n"
                                         "$ent GameEntity {\n}\n");
    ASSERT_NE(data, nullptr) << LogText();
    auto* turned = Create(data, 0);
    auto* placed = Create(data, 1);
    auto* bare = Create(data, 2);
    ASSERT_TRUE(turned && placed && bare);
    // "angle" alone is the heading: the engine's triple (0, 90, 0), read
    // back as heading first.
    EXPECT_TRUE(Near(turned->GetAngles(), qlr::Vector3(90.0f, 0.0f, 0.0f)));
    // "angle3" is the elevation, "angle2" the roll.
    EXPECT_TRUE(Near(placed->GetAngles(), qlr::Vector3(10.0f, 30.0f, 20.0f)));
    EXPECT_EQ(placed->GetOrigin(), qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(bare->GetOrigin(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    for (game::GameEntity* e : {turned, placed, bare}) {
        EXPECT_EQ(identity::SerialOf(e->GetWorld()), identity::SerialOf(world));
        EXPECT_EQ(e->GetEventMask(), qlr::EV_INIT);
    }
    EXPECT_STREQ(turned->GetName(), "Turned");
    EXPECT_EQ(identity::SerialOf(world->FindNamedEntity(qlr::CStr("Placed"))), placed->GetSerial());
    EXPECT_EQ(turned->GetID(), 1u);
    EXPECT_EQ(bare->GetID(), 3u);
    EXPECT_STREQ(bare->GetSourceName().cstr(), "GameEntity");
}

TEST_F(GameEntityRoot, KeepingSourceIdentifiersCanBeSwitchedOff)
{
    qlr::EntityData* data = manager->CreateEntityData(qlr::CStr("ids"), qlr::EntityManager::MODE_RUNTIME);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->CreateEntity(manager->GetEntityDef(qlr::CStr("GameEntity")), qlr::CStr("Seventy"), 77, nullptr),
              nullptr);
    Keep(data);
    EXPECT_TRUE(game::GameEntity::SetKeepSourceIDs(false));
    auto* fresh = Create(data, 0);
    EXPECT_FALSE(game::GameEntity::SetKeepSourceIDs(true));
    auto* kept = Create(data, 0);
    ASSERT_TRUE(fresh && kept);
    EXPECT_NE(fresh->GetID(), 77u);
    EXPECT_EQ(kept->GetID(), 77u);
}

TEST_F(GameEntityRoot, TheConstructorJoinsTheCurrentWorld)
{
    BenchWorld other;
    qlr::EntityData* data = LoadEntities("$ent GameEntity Elsewhere {\n}\n");
    auto* entity = Create(data, 0);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(identity::SerialOf(entity->GetWorld()), identity::SerialOf(&other));
    EXPECT_EQ(identity::SerialOf(other.FindNamedEntity(qlr::CStr("Elsewhere"))), entity->GetSerial());
    entity->Delete();
    world->SetCurrent();
}

TEST_F(GameEntityRoot, AChildLinksToItsParentFromTheEntityFile)
{
    struct Case {
        const char* parentClass;
        bool editMode;
        qlr::uint flags;
    };
    const Case cases[] = {
        {"ScriptedEntity", false, qlr::TFL_USER1 | qlr::TFL_USER2},
        {"GameEntity", false, 0},
        {"ScriptedEntity", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parentClass) + (c.editMode ? " in edit mode" : ""));
        world->SetEditMode(c.editMode);
        qlr::EntityData* data = LoadEntities(std::string("$ent ") + c.parentClass +
                                             " Boss {\n $ent GameEntity Minion {\n }\n}\n");
        ASSERT_NE(data, nullptr) << LogText();
        auto* boss = Create(data, 0);
        auto* minion = Create(data, 1);
        ASSERT_TRUE(boss && minion);
        const qlr::uint before = minion->GetFlags();
        minion->InitFromSource(data->GetEntity(1));
        EXPECT_EQ(minion->GetFlags() & ~before, c.flags);
        // A scripted parent keeps its subsidiary's ID, outside edit mode.
        if (auto* scripted = dynamic_cast<game::ScriptedEntity*>(boss)) {
            EXPECT_EQ(scripted->GetSubsidiaries(),
                      c.editMode ? std::vector<qlr::uint>{} : std::vector<qlr::uint>{minion->GetID()});
        }
        boss->Delete();
        minion->Delete();
    }
    world->SetEditMode(false);
}

TEST_F(GameEntityRoot, ADeferredSetUpLinksToTheParentAfterTheSourceIsGone)
{
    // The stream projectiles' set-up runs on the game's deferred calls;
    // the entity file's data may be released before it runs.
    BenchGame game;
    fsfix::Write(folder.File("data/worlds/bench.ent"),
                 "$ent ScriptedEntity Boss {\n $ent GameEntity Minion {\n }\n}\n");
    qlr::EntityData* data =
        manager->LoadEntityData(qlr::CStr("worlds/bench.ent"), qlr::EntityManager::MODE_RUNTIME, nullptr);
    ASSERT_NE(data, nullptr) << LogText();
    auto* boss = dynamic_cast<game::ScriptedEntity*>(Create(data, 0));
    auto* minion = Create(data, 1);
    ASSERT_TRUE(boss && minion);
    const qlr::uint minionId = data->GetEntity(1)->GetID();
    game::StreamSetUpCall::Post(minion, data->GetEntity(1));
    EXPECT_TRUE(boss->GetSubsidiaries().empty()) << "nothing is linked before the call runs";
    data->Release();
    game.deferred.Execute();
    EXPECT_EQ(boss->GetSubsidiaries(), std::vector<qlr::uint>{minionId});
    EXPECT_EQ(minion->GetFlags() & (qlr::TFL_USER1 | qlr::TFL_USER2), qlr::TFL_USER1 | qlr::TFL_USER2);
    // A call of an entity deleted first is withdrawn with it.
    data = LoadEntities("$ent ScriptedEntity Hall {\n $ent GameEntity Guest {\n }\n}\n");
    ASSERT_NE(data, nullptr);
    auto* hall = dynamic_cast<game::ScriptedEntity*>(Create(data, 0));
    auto* guest = Create(data, 1);
    ASSERT_TRUE(hall && guest);
    game::StreamSetUpCall::Post(guest, data->GetEntity(1));
    guest->Delete();
    game.deferred.Execute();
    EXPECT_TRUE(hall->GetSubsidiaries().empty());
    hall->Delete();
    boss->Delete();
    minion->Delete();
}

TEST_F(GameEntityRoot, ScriptSettersReachTheEngine)
{
    qlr::EntityData* data = LoadEntities("$ent GameEntity Lamp {\n $ent GameEntity Bulb {\n }\n}\n");
    auto* lamp = Create(data, 0);
    auto* bulb = Create(data, 1);
    ASSERT_TRUE(lamp && bulb);
    ASSERT_TRUE(lamp->AddChild(bulb, 0xFFFFFFFFu));
    // (10, 20, 30) reaches the engine as (20, 10, 30): heading 10.
    lamp->SetOrientation(qlr::Vector3(10.0f, 20.0f, 30.0f));
    EXPECT_TRUE(Near(lamp->GetAngles(), qlr::Vector3(10.0f, 20.0f, 30.0f)));
    EXPECT_NEAR(lamp->GetHeading(), 10.0f, 1e-3f);
    EXPECT_NEAR(lamp->GetHOrientation(), -80.0f, 1e-3f);
    lamp->SetPosition(qlr::Vector3(3.0f, 4.0f, 0.0f));
    EXPECT_FLOAT_EQ(lamp->DistanceTo(qlr::Vector3(0.0f, 0.0f, 0.0f)), 5.0f);
    EXPECT_FLOAT_EQ(lamp->GetDistanceTo(nullptr), 3.4028235e38f);
    // Shown and hidden with the children; active and solid alone.
    lamp->DisableShow();
    EXPECT_FALSE(lamp->IsFlagSet(qlr::TFL_VISIBLE) || bulb->IsFlagSet(qlr::TFL_VISIBLE));
    lamp->EnableShow();
    EXPECT_TRUE(lamp->IsFlagSet(qlr::TFL_VISIBLE) && bulb->IsFlagSet(qlr::TFL_VISIBLE));
    lamp->SetActive(true);
    lamp->SetSolid(true);
    EXPECT_TRUE(lamp->IsFlagSet(qlr::TFL_ACTIVE | qlr::TFL_SOLID));
    EXPECT_FALSE(bulb->IsFlagSet(qlr::TFL_ACTIVE) || bulb->IsFlagSet(qlr::TFL_SOLID));
    // No physics: nothing to enable against, no speed.
    lamp->EnablePhysics(false);
    EXPECT_EQ(lamp->GetSpeed(), 0.0f);
    EXPECT_EQ(lamp->GetCenter(), lamp->GetOrigin());
    EXPECT_EQ(lamp->GetBoundingRadius(), 0.0f);
    EXPECT_TRUE(lamp->HasEditableData()) << "a named entity";
}

TEST_F(GameEntityRoot, TheComplexSwitchIsOneFlagAndItsHooks)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    CountingEntity entity;
    entity.DisableComplex();
    EXPECT_TRUE(entity.IsComplexlyDisabled());
    entity.EnableComplex();
    EXPECT_FALSE(entity.IsComplexlyDisabled());
    EXPECT_EQ(entity.hooks, (std::vector<std::string>{"disabled", "enabled"}));
}

TEST_F(GameEntityRoot, DestroyRemovesOnceAndDeletionWithdrawsTheCall)
{
    BenchGame game;
    qlr::BaseWorld::MakeCurrent(nullptr);
    CountingEntity entity;
    entity.Destroy();
    entity.Destroy();
    game.deferred.Execute();
    EXPECT_EQ(entity.removals, 1);
    // The queue has run: a new Destroy is taken, and deletion withdraws it.
    entity.Destroy();
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    entity.BeforeDelete();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
    game.deferred.Execute();
    EXPECT_EQ(entity.removals, 1);
    // Without a game there is no queue to defer to: nothing happens.
    SetGame(nullptr);
    entity.Destroy();
    EXPECT_EQ(entity.removals, 1);
}

TEST_F(GameEntityRoot, TheGameRunsTheDeferredRemovalAfterItsFrame)
{
    StateGame game;
    SetGame(&game);
    qlr::BaseWorld::MakeCurrent(nullptr);
    CountingEntity entity;
    entity.Destroy();
    EXPECT_EQ(entity.removals, 0) << "not inside the call that asked for it";
    game.UpdateFrame(1.0 / 60.0, 0.0);
    EXPECT_EQ(entity.removals, 1);
    game.UpdateFrame(1.0 / 60.0, 0.0);
    EXPECT_EQ(entity.removals, 1);
}

TEST_F(GameEntityRoot, DeletionClearsTheNameAndItsScriptGlobal)
{
    world->SetScriptModule(context);
    qlr::EntityData* data = LoadEntities("$ent GameEntity Beacon {\n}\n");
    auto* beacon = Create(data, 0);
    ASSERT_NE(beacon, nullptr);
    qlr::Variable* global = context->GetVariable("Beacon");
    ASSERT_NE(global, nullptr);
    global->value.p = beacon;
    beacon->Delete();
    EXPECT_EQ(world->FindNamedEntity(qlr::CStr("Beacon")), nullptr);
    EXPECT_EQ(global->value.p, nullptr);
    beacon->Delete();
    EXPECT_EQ(errors.First(), "Entity is already deleted");
    world->SetScriptModule(nullptr);
}

// The sound system's recording back end, which also notes each play's
// flags, the volumes, frequencies and whole-source ends it is asked for.
class FlagSounds : public soundtest::RecordingSystem {
public:
    using RecordingSystem::Play;
    qlr::uint Play(qlr::uint scene, qlr::XSoundShader* shader, qlr::uint flags, qlr::XSoundSource* source,
                   float start) override
    {
        this->flags.push_back(flags);
        return RecordingSystem::Play(scene, shader, flags, source, start);
    }
    using RecordingSystem::SetVolume;
    bool SetVolume(qlr::uint handle, float volume) override
    {
        volumes.push_back(volume);
        return RecordingSystem::SetVolume(handle, volume);
    }
    using RecordingSystem::SetFrequency;
    bool SetFrequency(qlr::uint handle, qlr::uint frequency) override
    {
        frequencies.push_back(frequency);
        return RecordingSystem::SetFrequency(handle, frequency);
    }
    qlr::uint GetSampleFrequency(qlr::uint) override { return 22050; }
    using RecordingSystem::EndSounds;
    void EndSounds(qlr::XSoundSource* source) override
    {
        endedSources.push_back(identity::SerialOf(dynamic_cast<qlr::Entity*>(source)));
    }
    std::vector<qlr::uint> flags;
    std::vector<float> volumes;
    std::vector<qlr::uint> frequencies;
    std::vector<unsigned> endedSources; // the serials of their entities
};

TEST_F(GameEntityRoot, SoundsPlayOnTheEntityWithTheirFlags)
{
    FlagSounds sounds;
    sounds.SetCurrent();
    sounds.CreateShader(qlr::CStr("horn"));
    qlr::BaseWorld::MakeCurrent(nullptr);
    CountingEntity entity;
    EXPECT_EQ(entity.PlaySound(nullptr), qlr::SOUND_NOT_PLAYING);
    EXPECT_EQ(entity.PlaySound3D(nullptr, 1.0f, false), qlr::SOUND_NOT_PLAYING);
    qlr::uint horn = entity.PlaySound("horn");
    const qlr::uint flat = entity.PlaySound3D("horn", 1.0f, true);
    const qlr::uint quiet = entity.PlaySound3D("horn", 0.5f, false);
    EXPECT_EQ(entity.PlayGameSound("no such shader"), qlr::SOUND_NO_SHADER);
    EXPECT_EQ(sounds.flags, (std::vector<qlr::uint>{0x90000u, 0x40000u, 0x80000u}));
    EXPECT_EQ(sounds.volumes, std::vector<float>{0.5f});
    EXPECT_EQ(entity.GetNumSoundRefs(), 3u);
    entity.ScaleSoundPitch(flat, 1.5f);
    EXPECT_EQ(sounds.frequencies, std::vector<qlr::uint>{33075u});
    entity.StopSound(horn);
    EXPECT_EQ(horn, qlr::SOUND_NOT_PLAYING);
    EXPECT_EQ(entity.GetNumSoundRefs(), 2u);
    entity.StopSound(horn); // already stopped: nothing
    // Deletion ends the rest of the entity's sounds at once.
    entity.BeforeDelete();
    EXPECT_EQ(sounds.endedSources, std::vector<unsigned>{entity.GetSerial()});
    sounds.EndSound(flat);
    sounds.EndSound(quiet);
}

TEST_F(GameEntityRoot, GameStateReachesTheEntityThroughTheGame)
{
    BenchGame game;
    qlr::EntityData* data = LoadEntities("$ent GameEntity Clock {\n}\n");
    auto* clock = Create(data, 0);
    ASSERT_NE(clock, nullptr);
    game.missionTime = 120.0f;
    EXPECT_FLOAT_EQ(clock->GetMissionTime(60.0f), 2.0f);
    EXPECT_EQ(clock->GetMissionTime(0.0f), 0.0f);
    struct Case {
        bool server, client, gameWorld;
        bool onServer, onClient;
    };
    const Case cases[] = {
        {true, false, true, true, false},
        {false, true, true, false, true},
        {true, false, false, false, false}, // another world than the game's
        {false, false, true, false, false},
    };
    for (const Case& c : cases) {
        game.server = c.server;
        game.client = c.client;
        game.world = c.gameWorld ? world : nullptr;
        EXPECT_EQ(clock->IsOnServer(), c.onServer);
        EXPECT_EQ(clock->IsOnClient(), c.onClient);
    }
}

TEST_F(GameEntityRoot, ADialogLineIsSpokenByTheEntityThroughTheGamesDisplay)
{
    struct Lines : DialogPlayer {
        int Play(const std::string& subtitle, qlr::Entity* speaker, int mode, int group, float overtime,
                 bool show) override
        {
            heard.push_back(subtitle + " " + std::to_string(mode) + " " + std::to_string(group) + " " +
                            std::to_string(int(overtime)) + (show ? " shown" : ""));
            speakers.push_back(speaker);
            return 7;
        }
        void Clear(int) override {}
        bool IsPlaying(int) const override { return false; }
        int PlayDialog(int, const char*, const char*, int) override { return 0; }
        bool IsDialogPlaying(int) const override { return false; }
        void StopDialog(int) override {}
        void Update(float) override {}
        std::vector<std::string> heard;
        std::vector<qlr::Entity*> speakers;
    } lines;
    BenchGame game;
    qlr::EntityData* data = LoadEntities("$ent GameEntity Herald {\n}\n");
    auto* herald = Create(data, 0);
    ASSERT_NE(herald, nullptr);
    herald->Say("d_hello", 3.0f);
    EXPECT_TRUE(lines.heard.empty()) << "no display yet";
    game.dialogs = &lines;
    herald->Say("d_hello", 3.0f);
    herald->Say("", 1.0f);
    herald->Say(nullptr, 1.0f);
    ASSERT_EQ(lines.heard, std::vector<std::string>{"d_hello 2 0 3"});
    EXPECT_EQ(identity::SerialOf(lines.speakers[0]), identity::SerialOf(herald));
}

TEST_F(GameEntityRoot, DebugMarksAreDrawnInTheirColours)
{
    BenchGame game;
    qlr::EntityData* data = LoadEntities("$ent GameEntity Mark {\n coords \"10 0 0\"\n}\n");
    auto* mark = Create(data, 0);
    ASSERT_NE(mark, nullptr);
    mark->DebugMark();
    game.cutscene = true;
    mark->DebugMark();
    EXPECT_EQ(world->ShapeColors(), (std::vector<qlr::uint>{0xFF00FF00u, 0xFFFF0000u}));
    // The map's cross goes into the game's world, even from another.
    BenchWorld map;
    world->SetCurrent();
    game.world = &map;
    mark->DebugMapMark(100.0f, 100.0f);
    EXPECT_EQ(map.ShapeColors(), std::vector<qlr::uint>(4, 0xFFFFFFFFu));
    EXPECT_EQ(identity::SerialOf(qlr::BaseWorld::Current()), identity::SerialOf(world));
}

using EntitySave = ObjectSave::Entry<game::GameEntity>;

void WriteEntity(qlr::SerializeOutputAdapter& out, game::GameEntity* e)
{
    e->Serialize(out);
}

void ReadEntity(qlr::SerializeInputAdapter& in, game::GameEntity* e)
{
    e->Serialize(in);
}

TEST_F(GameEntityRoot, ARecordWithoutTickOrParentEndsWithItsBitsByte)
{
    qlr::EntityData* data = LoadEntities("$ent GameEntity Buoy {\n coords \"5 6 7\"\n}\n");
    auto* buoy = Create(data, 0);
    ASSERT_NE(buoy, nullptr);
    MemorySave record;
    ASSERT_TRUE(record.Save([buoy](qlr::SerializeOutputAdapter& out) { buoy->Serialize(out); }));
    MemorySave expected;
    ASSERT_TRUE(expected.Save([buoy](qlr::SerializeOutputAdapter& out) {
        buoy->qlr::Instance::Serialize(out);
        out.WriteUInt32(buoy->GetID());
        out.WriteString(qlr::CStr("Buoy"));
        // The flags without the engine's marks of work due at its update.
        out.WriteUInt32(buoy->GetFlags() & ~game::GameEntity::TransientFlags);
        out.WriteUInt32(qlr::EV_INIT);
        out.WriteMatrix43(buoy->IGetMatrix());
        out.WriteUInt8(0);
    }));
    EXPECT_EQ(record.Bytes(), expected.Bytes());
}

TEST_F(GameEntityRoot, AReloadRestoresFlagsMaskMatrixTickAndParent)
{
    qlr::EntityData* data = LoadEntities("$ent GameEntity Dock {\n coords \"100 0 0\"\n}\n"
                                         "$ent GameEntity Crane {\n}\n$ent GameEntity {\n}\n");
    auto* dock = Create(data, 0);
    auto* crane = Create(data, 1);
    ASSERT_TRUE(dock && crane);
    crane->SetFlags(qlr::TFL_SOLID | qlr::TFL_USER1);
    crane->SetEventMask(qlr::EV_FRAME);
    crane->SetOrientation(qlr::Vector3(45.0f, 0.0f, 0.0f));
    ASSERT_TRUE(dock->AddChild(crane, 0xFFFFFFFFu));
    crane->SetTickEx(0.5f, 0.25f);
    ObjectSave save;
    ASSERT_TRUE(save.Save<game::GameEntity>({{qlr::Entity::INSTANCE_TAG, dock}, {qlr::Entity::INSTANCE_TAG, crane}},
                                             WriteEntity));
    // Fresh entities take the records: the second becomes the crane.
    auto* dock2 = Create(data, 2);
    auto* crane2 = Create(data, 2);
    ASSERT_TRUE(dock2 && crane2);
    ASSERT_TRUE(save.Load<game::GameEntity>({dock2, crane2}, ReadEntity));
    EXPECT_STREQ(crane2->GetName(), "Crane") << LogText();
    EXPECT_STREQ(dock2->GetName(), "Dock");
    EXPECT_EQ(crane2->GetFlags() & 0xFFFFu, crane->GetFlags() & 0xFFFFu) << "the flags beside the engine's update marks";
    EXPECT_EQ(crane2->GetEventMask(), crane->GetEventMask());
    EXPECT_EQ(identity::SerialOf(crane2->GetParent()), dock2->GetSerial());
    EXPECT_TRUE(Near(crane2->GetAngles(), crane->GetAngles()));
    EXPECT_EQ(crane2->GetOrigin(), crane->GetOrigin());
    float period = 0.0f, phase = 0.0f;
    ASSERT_TRUE(crane2->GetTick(period, phase));
    EXPECT_EQ(period, 0.5f);
    EXPECT_EQ(phase, 0.25f);
}

TEST_F(GameEntityRoot, AnUnresolvedParentIsReadAndDropped)
{
    qlr::EntityData* data = LoadEntities("$ent GameEntity Dock {\n coords \"100 0 0\"\n}\n"
                                         "$ent GameEntity Crane {\n}\n$ent GameEntity {\n}\n");
    auto* dock = Create(data, 0);
    auto* crane = Create(data, 1);
    ASSERT_TRUE(dock && crane);
    ASSERT_TRUE(dock->AddChild(crane, 0xFFFFFFFFu));
    crane->SetPosition(qlr::Vector3(0.0f, 10.0f, 0.0f));
    const qlr::Vector3 at = crane->GetOrigin();
    MemorySave save; // the crane alone: its parent is not in the save
    ASSERT_TRUE(save.Save([crane](qlr::SerializeOutputAdapter& out) { crane->Serialize(out); }));
    auto* loose = Create(data, 2);
    ASSERT_NE(loose, nullptr);
    ASSERT_TRUE(save.Load([loose](qlr::SerializeInputAdapter& in) {
        loose->Serialize(in);
        EXPECT_FALSE(in.HasReadError());
    }));
    EXPECT_EQ(loose->GetParent(), nullptr);
    EXPECT_EQ(loose->GetOrigin(), at) << "the world matrix stands; the local one is dropped";
}

TEST_F(GameEntityRoot, ARecordCutShortChangesNothingAndIsNamed)
{
    qlr::EntityData* data = LoadEntities("$ent GameEntity Buoy {\n coords \"5 6 7\"\n}\n$ent GameEntity {\n}\n");
    auto* buoy = Create(data, 0);
    auto* other = Create(data, 1);
    ASSERT_TRUE(buoy && other);
    MemorySave save;
    ASSERT_TRUE(save.Save([buoy](qlr::SerializeOutputAdapter& out) {
        buoy->qlr::Instance::Serialize(out);
        out.WriteUInt32(99);
        out.WriteString(qlr::CStr("Cut"));
        out.WriteUInt32(qlr::TFL_SOLID);
    }));
    const qlr::Vector3 at = other->GetOrigin();
    const qlr::uint flags = other->GetFlags();
    ASSERT_TRUE(save.Load([other](qlr::SerializeInputAdapter& in) {
        other->Serialize(in);
        EXPECT_TRUE(in.HasReadError());
    }));
    EXPECT_NE(other->GetID(), 99u);
    EXPECT_EQ(world->FindNamedEntity(qlr::CStr("Cut")), nullptr);
    EXPECT_EQ(other->GetFlags(), flags);
    EXPECT_EQ(other->GetOrigin(), at);
    EXPECT_NE(LogText().find("GameEntity record of GameEntity at offset"), std::string::npos) << LogText();
}

} // namespace
