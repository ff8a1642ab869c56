// The character: its own save record with the ragdoll pose, its network
// update, the natives' switches, orientation, ground alignment, the wreck
// timer of corpses, and the frame and physics steps (movement force, slopes,
// contacts, water, lava, hits and death).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "AILib/AIManager.h"
#include "AILib/ArcSensor.h"
#include "AILib/RangeSensor.h"
#include "AILib/SensorTable.h"
#include "AILib/AvoidanceSteering.h"
#include "AILib/CharacterAnimationPilot.h"
#include "AILib/CharacterFacingPilot.h"
#include "AILib/PathSteering.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSensorFilter.h"
#include "ZeveDed/Entities/Interactive/Units/UnitSightSensor.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Control/ControllerCharacterServices.h"
#include "ZeveDed/Entities/StandIns/StandInCharacterServices.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "physicsapi/qlr_physics.h"
#include "net/net_packet.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "unit_bench.h"

namespace {

using unit_test::BenchCharacter;
using unit_test::BenchUnit;
using unit_test::BenchVehicle;

class CharacterUnitTest : public unit_test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        Characters().Reset();
        game::Character::ResetDroppedMessages();
        Store(CharacterTables());
    }
    // The unit tables with the characters' row 7 on style 11.
    static std::map<std::string, Rows> CharacterTables()
    {
        auto tables = Tables();
        tables["Characters"] = {{7,
                                 {{"SpineMin", -60.0f},
                                  {"SpineMax", 60.0f},
                                  {"Speed", 4.0f},
                                  {"SurfaceMin", 20.0f},
                                  {"SurfaceMax", 45.0f},
                                  {"Weight", 80.0f},
                                  {"CapsuleRadius", 10.0f},
                                  {"RagdollWeight", 60.0f},
                                  {"BurnEffect", 33},
                                  {"SafeDepth", -32.0f},
                                  {"DangerDepth", -96.0f},
                                  {"UpperLid", 30.0f},
                                  {"LowerLid", 10.0f}}}};
        tables["Effect"] = {{33, {{"Particle", 61}, {"Interval", 0.5f}, {"Damage", 0.1f}}}};
        tables["EntityStyle"][11]["IDCharacter"] = 7;
        tables["Entity"][617]["MotionNoiseDistance"] = 3;
        return tables;
    }
    void TearDown() override
    {
        Characters().Reset();
        UnitTest::TearDown();
    }
    static game::StandInCharacterServices& Characters()
    {
        // Without a controls module the wrapped stand-in answers the input.
        return static_cast<game::StandInCharacterServices&>(
            static_cast<game::ControllerCharacterServices&>(game::CharacterServices::Get()).GetRest());
    }
    std::unique_ptr<BenchCharacter> MakeCharacter(const std::string& keys = "")
    {
        return MakeUnit<BenchCharacter>(keys);
    }
};

// ---------------------------------------------------------------------------
// The characters' entity row

// The data root's template cache holds the characters' entity row: a
// character finds its type and the soldier's style with its characters
// row.
TEST(CharacterData, TheDataRootsCharactersFindTheirTypeAndStyle)
{
    std::ifstream file(std::string(TIDEGAME_DIR) + "/db/dbexport.bin", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    game::EntityTemplateDescriptor::ForgetAll();
    {
        DataTemplateStore store("", bytes.data(), bytes.size(), "1.5.0026");
        ASSERT_EQ(store.Result, 0);
        const game::EntityTemplateDescriptor* type = game::GetTemplateDescriptor(game::Character::CharacterList);
        ASSERT_NE(type, nullptr);
        const game::EntityStyleInfo* style = type->GetDefaultStyle();
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->row, nullptr);
        // The default style is one of the row's own: the record's style of
        // its id, with the same row.
        const game::EntityStyleInfo* own = type->GetStyle(style->id);
        ASSERT_NE(own, nullptr) << "the default style is one of the row's own";
        EXPECT_EQ(own->id, style->id);
        ASSERT_NE(own->row, nullptr);
        EXPECT_EQ(own->row->ID, style->row->ID);
        ASSERT_NE(style->row->IDCharacterRef, nullptr);
        EXPECT_NE(style->row->IDCharacterRef->ID, -1) << "with its characters row";
        game::EntityTemplateDescriptor::ForgetAll();
    }
}

// A store without the characters' row: the characters have no style, and
// the missing row is said once, by its number.
TEST_F(CharacterUnitTest, AMissingEntityRowIsOneWarningNamingIt)
{
    LogCapture log;
    Made first = Character();
    Made second = Character();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetStyleInfo(), nullptr);
    size_t said = 0;
    for (const std::string& line : log.lines)
        said += line.find("No Entity row 108") != std::string::npos;
    EXPECT_EQ(said, 1u);
}

// ---------------------------------------------------------------------------
// Save record

TEST_F(CharacterUnitTest, TheRecordKeepsTheFlagsInTheirFixedOrder)
{
    auto character = MakeCharacter();
    character->Lean(-1.0f);
    character->m_flagsA = game::Character::DroidOff | game::Character::GentleSlope | game::Character::AILock;
    character->m_flagsB = 0;
    character->m_flagsC = 0x80 | 0x2;
    character->m_flagsD = game::Character::OnLava | game::Character::MayShoot;
    character->m_animMode = 5;
    character->m_lookTarget = "camera";
    MemorySave save;
    constexpr std::uint32_t kMarker = 0x4D41524Bu;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
        character->Serialize(out);
        out.WriteUInt32(kMarker);
    }));

    auto scratch = MakeUnit();
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        scratch->Unit::Serialize(in);
        ASSERT_FALSE(in.HasReadError());
        EXPECT_EQ(in.ReadUInt32(), 0x100u);
        const bool flagsA[7] = {true, false, false, true, false, false, true};
        for (bool expected : flagsA)
            EXPECT_EQ(in.ReadBool(), expected);
        EXPECT_FALSE(in.ReadBool()) << "ground alignment cleared";
        EXPECT_EQ(in.ReadUInt32(), 19u);
        for (int i = 0; i < 14; ++i)
            in.ReadFloat();
        in.ReadFloat();
        in.ReadBool();
        in.ReadBool();
        in.ReadFloat();
        in.ReadInt32();
        const bool flagsC[6] = {true, false, false, false, false, false};
        for (bool expected : flagsC)
            EXPECT_EQ(in.ReadBool(), expected);
        EXPECT_EQ(in.ReadInt32(), 5);
        EXPECT_TRUE(in.ReadBool()) << "on lava";
        EXPECT_TRUE(in.ReadBool()) << "standing in water";
        const bool flagsD[5] = {false, false, false, true, false};
        for (bool expected : flagsD)
            EXPECT_EQ(in.ReadBool(), expected);
        EXPECT_STREQ(in.ReadString(), "camera");
        qlr::Vector3 v;
        qlr::Matrix33 m;
        in.ReadVector3(v);
        in.ReadMatrix33(m);
        in.ReadMatrix33(m);
        for (int i = 0; i < 3; ++i)
            in.ReadVector3(v);
        EXPECT_EQ(in.ReadUInt16(), 0u) << "no ragdoll: no bones";
        EXPECT_EQ(in.ReadUInt32(), kMarker) << "nothing follows a count of 0";
        EXPECT_FALSE(in.HasReadError());
    }));
}

TEST_F(CharacterUnitTest, ARagdollsPoseComesBackBoneByBone)
{
    // A run-over character always dies as a ragdoll.
    auto character = MakeCharacter();
    character->m_runOver = true;
    character->m_contactPush = qlr::Vector3(0.0f, 10.0f, 0.0f);
    character->Kill();
    character->OnDestroyed();
    ASSERT_TRUE(character->IsRagdoll());
    ASSERT_EQ(character->bones.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        character->bones[i].transform.m[3] = qlr::Vector3(float(i), 2.0f * float(i), 3.0f);
        character->bones[i].linear = qlr::Vector3(1.0f, float(i), 0.0f);
        character->bones[i].angular = qlr::Vector3(0.0f, 0.0f, float(i) + 0.5f);
    }
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { character->Serialize(out); }));

    // Loaded into ragdolls of fewer, as many and more bones: every saved
    // bone is read, the present ones take their pose, the rest are dropped.
    for (const unsigned present : {2u, 3u, 5u}) {
        SCOPED_TRACE(present);
        auto back = MakeCharacter();
        back->ragdollBones = present;
        back->m_runOver = true;
        back->Kill();
        back->OnDestroyed();
        ASSERT_EQ(back->bones.size(), present);
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            back->Serialize(in);
            EXPECT_FALSE(in.HasReadError());
        }));
        for (unsigned i = 0; i < present; ++i) {
            const bool saved = i < 3;
            EXPECT_FLOAT_EQ(back->bones[i].transform.m[3].y, saved ? 2.0f * float(i) : 0.0f);
            EXPECT_FLOAT_EQ(back->bones[i].transform.m[3].z, saved ? 3.0f : 10.0f * float(i));
            EXPECT_FLOAT_EQ(back->bones[i].angular.z, saved ? float(i) + 0.5f : 0.0f);
        }
    }
}

// A record refused anywhere in the unit's part or in its class's part after
// it changes nothing of the entity: neither the game entity's part (its
// place) nor the interactive entity's (its skill) is taken, nor the
// class's own fields.
TEST_F(CharacterUnitTest, AnUnsoundRecordChangesNothing)
{
    using Writer = std::function<void(qlr::SerializeOutputAdapter&, game::Unit&)>;
    struct Case {
        const char* what;
        bool character;
        Writer write;
    };
    const Writer unitFieldsWithSurface99 = [](qlr::SerializeOutputAdapter& out, game::Unit& unit) {
        unit.InteractiveEntity::Serialize(out);
        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
        out.WriteUInt32(game::Unit::NoArmour);
        out.WriteUInt8(0);
        out.WriteUInt32(99);
        // The afterburner's two, the eight timers and the view's two.
        for (int i = 0; i < 12; ++i)
            out.WriteFloat(0.0f);
        out.WriteBool(false);
        out.WriteBool(false);
    };
    const Case cases[] = {
        {"the unit's part cut short", false,
         [](qlr::SerializeOutputAdapter& out, game::Unit& unit) { unit.InteractiveEntity::Serialize(out); }},
        {"a surface kind out of range", false, unitFieldsWithSurface99},
        {"the character's part without a lean value", true,
         [](qlr::SerializeOutputAdapter& out, game::Unit& unit) {
             unit.Unit::Serialize(out);
             out.WriteUInt32(0x300u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<game::Unit> saved;
        if (c.character)
            saved = MakeCharacter();
        else
            saved = MakeUnit();
        saved->SetOrigin(qlr::Vector3(100.0f, 200.0f, 300.0f));
        saved->SetSkill(0.3f);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { c.write(out, *saved); }));
        std::unique_ptr<game::Unit> back;
        if (c.character) {
            auto character = MakeCharacter();
            character->m_animMode = 9;
            back = std::move(character);
        } else {
            back = MakeUnit();
        }
        const qlr::Vector3 origin = back->GetOrigin();
        const float skill = back->GetSkill();
        ASSERT_NE(skill, 0.3f);
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            back->Serialize(in);
            EXPECT_TRUE(in.HasReadError());
        }));
        EXPECT_EQ(back->GetOrigin(), origin) << "the game entity's part is not taken";
        EXPECT_EQ(back->GetSkill(), skill) << "nor the interactive entity's";
        if (c.character) {
            EXPECT_EQ(static_cast<BenchCharacter&>(*back).m_animMode, 9);
        }
    }
}

// ---------------------------------------------------------------------------
// Network update

TEST_F(CharacterUnitTest, TheUpdateIsTakenOnlyWholeAndFromTheServer)
{
    auto server = MakeCharacter();
    server->SetViewHeading(90.0f);
    server->SetViewPitch(-10.0f);
    server->m_animInput.movementFlags = 0x41;
    NetTestPacket out(512);
    qlr::PacketSerializeOutputAdapter writer(out.get(), nullptr);
    server->OnUpdate(0, &writer);
    ASSERT_FALSE(writer.HasError());
    const std::vector<unsigned char> bytes = out.Bytes(writer.GetLength());

    struct Case {
        const char* name;
        qlr::uint peer;
        bool spoilYaw;
        bool taken;
    };
    const Case cases[] = {
        {"from the server", qlr::NetHost::SERVER_PEER, false, true},
        {"from another peer", qlr::NetHost::SERVER_PEER + 1, false, false},
        {"with a yaw that is not a number", qlr::NetHost::SERVER_PEER, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Character::ResetDroppedMessages();
        std::vector<unsigned char> data = bytes;
        if (c.spoilYaw) {
            const float nan = std::nanf("");
            std::memcpy(data.data(), &nan, sizeof nan);
        }
        auto client = MakeCharacter();
        NetTestPacket in(data);
        qlr::PacketSerializeInputAdapter reader(in.get(), nullptr);
        EXPECT_EQ(client->OnMessage(c.peer, 0, &reader), c.taken);
        if (c.taken)
            EXPECT_TRUE(reader.IsOnEnd()) << "the update reads whole, its controller's state and the unit's block";
        EXPECT_EQ(game::Character::GetDroppedMessages(), c.taken ? 0u : 1u);
        EXPECT_FLOAT_EQ(client->GetViewHeading(), c.taken ? 90.0f : 0.0f);
        EXPECT_EQ(client->m_animInput.movementFlags, c.taken ? 0x41u : 0u);
    }
}

// ---------------------------------------------------------------------------
// Natives and switches

TEST_F(CharacterUnitTest, SetOrientationTurnsByYawAloneAndStaysUpright)
{
    auto character = MakeCharacter();
    character->SetOrientation(qlr::Vector3(90.0f, 30.0f, 10.0f));
    EXPECT_FLOAT_EQ(character->GetViewHeading(), 90.0f);
    const qlr::Matrix43& m = character->IGetMatrix();
    EXPECT_NEAR(m.m[2].z, 1.0f, 1e-5f) << "upright";
    EXPECT_NEAR(m.m[0].y, 1.0f, 1e-5f) << "facing +y at a yaw of 90";
}

TEST_F(CharacterUnitTest, DroidDeactivateTwiceHasNoFurtherEffect)
{
    auto character = MakeCharacter();
    character->CreateAI(false);
    ASSERT_NE(character->GetAI(), nullptr);
    character->DroidDeactivate();
    EXPECT_TRUE(character->m_flagsA & game::Character::DroidOff);
    EXPECT_FALSE(character->GetAI()->m_droidEnabled);
    character->GetAI()->m_droidEnabled = true; // a second call must not touch it
    character->DroidDeactivate();
    EXPECT_TRUE(character->GetAI()->m_droidEnabled);
    character->DroidActivate();
    EXPECT_FALSE(character->m_flagsA & game::Character::DroidOff);
}

TEST_F(CharacterUnitTest, OverridesStopShootingMovingAndTurning)
{
    auto character = MakeCharacter();
    game.localUnit = character.get();
    Characters().input.forward = 1.0f;
    Characters().input.lookX = 5.0f;
    character->OverrideNoMovement(true);
    character->OverrideNoRotate(true);
    character->EOnPostFrame(nullptr, 0);
    EXPECT_FLOAT_EQ(character->GetViewHeading(), 0.0f);
    EXPECT_EQ(character->m_animInput.movementFlags & game::Character::MoveForward, 0u);
    character->OverrideNoMovement(false);
    character->OverrideNoRotate(false);
    character->EOnPostFrame(nullptr, 0);
    EXPECT_FLOAT_EQ(character->GetViewHeading(), 5.0f);
    EXPECT_NE(character->m_animInput.movementFlags & game::Character::MoveForward, 0u);
    character->OverrideNoShoot(true);
    EXPECT_FALSE(character->m_flagsD & game::Character::MayShoot);
}

TEST_F(CharacterUnitTest, WalkIsAForsageTimeOfZeroAndRaisesItsEventWhileHeld)
{
    auto character = MakeCharacter();
    game.localUnit = character.get();
    Characters().input.walk = true;
    for (int i = 0; i < 3; ++i)
        character->EOnPostFrame(nullptr, 0);
    EXPECT_EQ(character->GetForsageTime(), 0.0f);
    EXPECT_NE(character->m_animInput.movementFlags & game::Character::MoveWalk, 0u);
    EXPECT_EQ(std::count(game.events.begin(), game.events.end(), "unit_walk"), 3);
    Characters().input.walk = false;
    character->EOnPostFrame(nullptr, 0);
    EXPECT_EQ(character->GetForsageTime(), 1.0f);
    EXPECT_EQ(character->m_animInput.movementFlags & game::Character::MoveWalk, 0u);
    Characters().input.walk = true;
    game.events.clear();
    character->EOnPostFrame(nullptr, 0);
    EXPECT_TRUE(game.events.empty()) << "the first walking update after running raises nothing";
}

TEST_F(CharacterUnitTest, GroundAlignmentSnapsUnlessTheSourceSaysNot)
{
    for (const bool doNotAlign : {false, true}) {
        SCOPED_TRACE(doNotAlign);
        auto character = MakeCharacter(doNotAlign ? " DoNotAlign \"1\"\n" : "");
        character->SetOrigin(qlr::Vector3(0.0f, 0.0f, 100.0f));
        character->toes["lefttoebase"] = qlr::Vector3(4.0f, 2.0f, 100.0f);
        character->toes["righttoebase"] = qlr::Vector3(4.0f, -2.0f, 100.0f);
        character->ground = [](const qlr::Vector3& from, float& height) {
            height = from.y > 0.0f ? 70.0f : 60.0f;
            return true;
        };
        character->EnableComplex();
        EXPECT_FLOAT_EQ(character->GetOrigin().z, doNotAlign ? 100.0f : 60.0f) << "the larger drop is taken";
    }
}

TEST_F(CharacterUnitTest, TheCapsuleStandsOnTheMeshBox)
{
    auto character = MakeCharacter();
    character->CreatePhysics(3);
    ASSERT_EQ(character->capsules.size(), 1u);
    const BenchCharacter::Capsule& c = character->capsules[0];
    EXPECT_FLOAT_EQ(c.radius, 10.0f);
    EXPECT_FLOAT_EQ(c.halfLength, 22.0f);
    EXPECT_FLOAT_EQ(c.offset.z, 32.5f);
    EXPECT_FLOAT_EQ(c.mass, 80.0f);
}

TEST_F(CharacterUnitTest, ACorpseNearTheControlledEntityKeepsItsTimer)
{
    for (const float distance : {1000.0f, 2000.0f}) {
        SCOPED_TRACE(distance);
        auto corpse = MakeCharacter();
        auto player = MakeUnit();
        player->SetOrigin(qlr::Vector3(distance, 0.0f, 0.0f));
        game.controlledEntity = player.get();
        corpse->m_wreckTime = 5.0f;
        Tick(0.1f);
        corpse->TickWreck();
        EXPECT_FLOAT_EQ(corpse->m_wreckTime, distance < 1600.0f ? 5.0f : 4.9f);
        game.controlledEntity = nullptr;
    }
}

TEST_F(CharacterUnitTest, AVisibleRagdollKeepsHalfTheExpiryAtLeast)
{
    auto character = MakeCharacter();
    character->m_runOver = true;
    character->Kill();
    character->OnDestroyed();
    ASSERT_TRUE(character->IsRagdoll());
    character->m_wreckTime = 1.0f;
    character->EOnVisible(nullptr, 0);
    EXPECT_FLOAT_EQ(character->m_wreckTime, 5.0f);
    character->m_wreckTime = 8.0f;
    character->EOnVisible(nullptr, 0);
    EXPECT_FLOAT_EQ(character->m_wreckTime, 8.0f);
}

TEST_F(CharacterUnitTest, CrouchLeanAndTheWaterRule)
{
    struct Case {
        const char* name;
        bool inWater;
        bool crouching;
        float amount;
        bool absolute;
        bool expected;
    };
    const Case cases[] = {
        {"absolute down", false, false, 1.0f, true, true},
        {"absolute up", false, true, 0.0f, true, false},
        {"a positive amount flips down", false, false, 1.0f, false, true},
        {"a positive amount flips up", false, true, 1.0f, false, false},
        {"other amounts change nothing", false, true, -1.0f, false, true},
        {"water stands the character up", true, true, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto character = MakeCharacter();
        game.localUnit = character.get();
        game.events.clear();
        if (c.inWater)
            character->m_flagsC |= game::Character::InWaterSurface;
        if (c.crouching)
            character->m_flagsD |= game::Character::Crouching;
        character->Crouch(c.amount, c.absolute);
        EXPECT_EQ((character->m_flagsD & game::Character::Crouching) != 0, c.expected);
        EXPECT_EQ(std::count(game.events.begin(), game.events.end(), "unit_crouch"), c.expected && !c.crouching);
        game.localUnit = nullptr;
    }
    auto character = MakeCharacter();
    for (const auto& [value, request] : {std::pair{0.05f, 0u}, {-0.5f, 0x100u}, {0.5f, 0x200u}, {-0.09f, 0u}}) {
        character->Lean(value);
        EXPECT_EQ(character->m_leanRequest, request) << value;
    }
}

TEST_F(CharacterUnitTest, AnImpulseIsCappedAndSharedByTheRagdollsBones)
{
    auto character = MakeCharacter();
    character->m_runOver = true;
    character->Kill();
    character->OnDestroyed();
    ASSERT_TRUE(character->IsRagdoll());
    for (BenchCharacter::Bone& bone : character->bones)
        bone.impulses.clear();
    character->ApplyImpulseIfLight(qlr::Vector3(30000.0f, -30000.0f, 6000.0f));
    for (const BenchCharacter::Bone& bone : character->bones) {
        ASSERT_EQ(bone.impulses.size(), 1u);
        EXPECT_FLOAT_EQ(bone.impulses[0].x, 16000.0f * 0.5f / 3.0f);
        EXPECT_FLOAT_EQ(bone.impulses[0].y, -30000.0f * 0.5f / 3.0f) << "upper bounds only";
        EXPECT_FLOAT_EQ(bone.impulses[0].z, 3000.0f * 0.5f / 3.0f);
    }
}

TEST_F(CharacterUnitTest, ActiveSidesLeaveTheTwoItemsBehindOnEnabling)
{
    auto tables = Tables();
    tables["Characters"] = {{7, {{"CapsuleRadius", 10.0f}}}};
    tables["EntityStyle"][11]["IDCharacter"] = 7;
    tables["Item"][11159] = {{"Selectable", 1.0f}};
    tables["Item"][11469] = {{"Selectable", 1.0f}};
    tables["ItemMountPoint"][2] = {{"Item", 11159}, {"MountPoint", 70}};
    tables["ItemMountPoint"][3] = {{"Item", 11469}, {"MountPoint", 70}};
    Store(tables);
    for (const int item : {11159, 11469, 501}) {
        for (const bool active : {false, true}) {
            SCOPED_TRACE(std::to_string(item) + (active ? " active" : " not active"));
            for (auto& player : game.players)
                player->activeSide = active;
            auto character = MakeCharacter();
            ASSERT_NE(character->Equip(0, item, true), nullptr);
            character->EnableComplex();
            game.deferred.Execute();
            const bool kept = character->GetRack() && character->GetRack()->Find(item) != nullptr;
            EXPECT_EQ(kept, !active || item == 501);
        }
    }
}

TEST_F(CharacterUnitTest, AClientsCopyMakesItsAIInClientMode)
{
    for (const bool noAI : {false, true}) {
        SCOPED_TRACE(noAI);
        game.client = true;
        auto character = MakeCharacter();
        if (noAI)
            character->m_traits |= game::InteractiveEntity::NoAI;
        character->SetEventMask(0xFFFFFFFFu);
        EXPECT_TRUE(character->OnCreate(0, static_cast<qlr::PacketSerializeInputAdapter*>(nullptr)));
        EXPECT_EQ(character->GetEventMask() & game::Character::ClientClearedEvents, 0u);
        ASSERT_EQ(character->GetAI() != nullptr, !noAI);
        if (!noAI) {
            EXPECT_FALSE(character->GetAI()->m_hasMovement) << "no movement component on a client";
        }
        game.client = false;
    }
}

TEST_F(CharacterUnitTest, FootstepsNameTheSurfaceOfTheLastProbe)
{
    GetSessionTables().PreloadSession(store.get());
    auto character = MakeCharacter();
    character->m_surfaceKind = 13;
    character->Footstep(0);
    EXPECT_TRUE(Characters().footsteps.empty()) << "no ground found";
    character->m_flagsA |= game::Character::OnGround;
    character->Footstep(0);
    ASSERT_EQ(Characters().footsteps.size(), 1u);
    EXPECT_EQ(Characters().footsteps[0], "grass");
    GetSessionTables().FreeSessionPreloads();
}

// ---------------------------------------------------------------------------
// Movement

class CharacterMoveTest : public CharacterUnitTest {
protected:
    std::unique_ptr<BenchCharacter> Walker()
    {
        auto character = MakeCharacter();
        character->CreateAI(false);
        character->CreatePhysics(3);
        character->GetAI()->Enable(true);
        character->GetAI()->m_movement.vector = qlr::Vector3(2.0f, 0.0f, 0.0f);
        character->GetAI()->m_movement.direction = qlr::Vector3(1.0f, 0.0f, 0.0f);
        character->GetAI()->m_movement.facing = qlr::Vector3(1.0f, 0.0f, 0.0f);
        return character;
    }
};

TEST_F(CharacterMoveTest, TheSlopeDecidesTheForce)
{
    struct Case {
        const char* name;
        float angle; // of the contact normal from up, degrees
        float pushScale;
        float expected; // the force along x over the flat force
    };
    const Case cases[] = {
        {"flat ground", 0.0f, 1.0f, 1.0f},
        {"a gentle slope", 15.0f, 1.0f, 1.0f},
        {"steeper than SurfaceMax", 50.0f, 1.0f, 0.0f},
        {"an obstacle at a quarter of the probe", 0.0f, 0.25f, -0.5f},
    };
    float flat = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto character = Walker();
        character->m_pushScale = c.pushScale;
        const float a = c.angle * qlr::PI / 180.0f;
        character->m_contactPush = qlr::Vector3(std::sin(a), 0.0f, std::cos(a));
        character->EOnSimulate(nullptr, 0.1f);
        const std::vector<qlr::Vector3>& forces = character->Body()->forces;
        if (c.expected == 0.0f) {
            EXPECT_TRUE(forces.empty());
            continue;
        }
        ASSERT_EQ(forces.size(), 1u);
        if (flat == 0.0f)
            flat = forces[0].x;
        EXPECT_NEAR(forces[0].x / flat, c.expected, 1e-4f);
        EXPECT_TRUE(std::isfinite(forces[0].x));
    }
}

// In a world with its AI, the character's class gives its AI object the
// motion controller: an AI-driven character walks by the velocity its
// motion state holds, no longer by the movement component's vector.
TEST_F(CharacterMoveTest, WithTheWorldsAIItWalksByItsMotionState)
{
    ASSERT_NE(AI::CreateInstance(world), nullptr);
    ASSERT_TRUE(tideai::AIManager::GetInstance()->Init());
    {
        auto character = Walker();
        game::EntityAI& ai = *character->GetAI();
        ASSERT_TRUE(ai.HasMotionController());
        MotionState& state =
            static_cast<MotionOutput&>(*ai.GetAgentObject()->GetChannel(ControlChannel::kMotion)->GetOutput())
                .GetState();
        // Nothing planned: the component's vector alone moves it no more.
        character->EOnSimulate(nullptr, 0.1f);
        EXPECT_TRUE(character->Body()->forces.empty());
        state.velocity = qlr::Vector3(2.0f, 0.0f, 0.0f);
        ai.m_movement.vector = qlr::Vector3(0.0f, 0.0f, 0.0f);
        character->EOnSimulate(nullptr, 0.1f);
        ASSERT_EQ(character->Body()->forces.size(), 1u);
        EXPECT_GT(character->Body()->forces[0].x, 0.0f);
    }
    tideai::AIManager::DestroyInstance();
}

// With the world's AI the character plans its motion through its pilot
// chain, ending in the facing and animation pilots; switching the droid
// off and on reaches the animation pilot, and a character placed switched
// off starts with its pilot switched off.
TEST_F(CharacterMoveTest, WithTheWorldsAIItPlansThroughItsPilots)
{
    ASSERT_NE(AI::CreateInstance(world), nullptr);
    ASSERT_TRUE(tideai::AIManager::GetInstance()->Init());
    {
        auto character = Walker();
        const ControlChannel* motion = character->GetAI()->GetAgentObject()->GetChannel(ControlChannel::kMotion);
        ASSERT_NE(motion, nullptr);
        const auto* controller = dynamic_cast<const MotionController*>(motion->GetProcessor());
        ASSERT_NE(controller, nullptr);
        const MotionPlanner& planner = controller->GetPlanner();
        ASSERT_EQ(planner.GetModifierCount(), 4u);
        EXPECT_NE(dynamic_cast<const PathSteering*>(planner.GetModifier(0)), nullptr);
        EXPECT_NE(dynamic_cast<const AvoidanceSteering*>(planner.GetModifier(1)), nullptr);
        EXPECT_NE(dynamic_cast<const CharacterFacingPilot*>(planner.GetModifier(2)), nullptr);
        const CharacterAnimationPilot* pilot = character->GetAnimationPilot();
        ASSERT_NE(pilot, nullptr);
        EXPECT_EQ(pilot, planner.GetModifier(3));
        EXPECT_FALSE(pilot->IsDeactivated());
        character->DroidDeactivate();
        EXPECT_TRUE(pilot->IsDeactivated());
        character->DroidActivate();
        EXPECT_FALSE(pilot->IsDeactivated());

        auto placedOff = MakeCharacter();
        placedOff->m_flagsA |= game::Character::DroidOff;
        placedOff->CreateAI(false);
        ASSERT_NE(placedOff->GetAnimationPilot(), nullptr);
        EXPECT_TRUE(placedOff->GetAnimationPilot()->IsDeactivated());
        placedOff->DroidActivate();
        EXPECT_FALSE(placedOff->GetAnimationPilot()->IsDeactivated());
    }
    tideai::AIManager::DestroyInstance();
}

TEST_F(CharacterMoveTest, TwoCharactersBumpingSideStepAndDoNotPush)
{
    auto a = Walker();
    auto b = Walker();
    qlr::Contact contact;
    contact.m_Normal = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    contact.m_Position = a->GetOrigin();
    a->EOnContact(b.get(), &contact);
    ASSERT_EQ(a->Body()->impulses.size(), 1u);
    EXPECT_FLOAT_EQ(a->Body()->impulses[0].x, -48.0f * 80.0f);
    EXPECT_FLOAT_EQ(a->Body()->impulses[0].y, 48.0f * 80.0f);
    EXPECT_FLOAT_EQ(a->m_contactPush.Length(), 0.0f);
    EXPECT_FALSE(a->m_flagsA & game::Character::OnGround);
}

TEST_F(CharacterMoveTest, AFastVehicleRunsTheCharacterOverIntoARagdoll)
{
    for (const float speed : {15.0f, 17.0f}) {
        SCOPED_TRACE(speed);
        auto character = Walker();
        auto vehicle = MakeUnit<BenchVehicle>();
        vehicle->CreatePhysics(3);
        vehicle->Body()->velocity = qlr::Vector3(speed, 0.0f, 0.0f);
        qlr::Contact contact;
        contact.m_Normal = qlr::Vector3(1.0f, 0.0f, 0.0f);
        contact.m_fImpulse = 2.0f;
        contact.m_Position = character->GetOrigin() + qlr::Vector3(0.0f, 0.0f, 40.0f);
        character->EOnContact(vehicle.get(), &contact);
        const bool runOver = speed * speed > 256.0f;
        EXPECT_EQ(character->m_runOver, runOver);
        if (!runOver)
            continue;
        character->OnDestroyed();
        ASSERT_TRUE(character->IsRagdoll());
        ASSERT_FALSE(character->bones[0].impulses.empty());
        // |push| = 2 × 17; the ragdoll's mass 60 is taken at 1 %.
        EXPECT_NEAR(character->bones[0].impulses[0].x, 2.0f * 17.0f * 60.0f * 0.01f, 1e-3f);
    }
}

TEST_F(CharacterMoveTest, AHitThatKeepsTheBodyIntactDiesThePlainDeath)
{
    for (const float percent : {100.0f, 0.0f}) {
        SCOPED_TRACE(percent);
        auto character = Walker();
        game::HitRecord::Weapon weapon;
        weapon.intactPercent = percent;
        game::HitRecord hit;
        hit.damage = 1000.0f;
        hit.weapon = &weapon;
        character->TakeHit(hit, 1.0f);
        ASSERT_TRUE(character->m_traits & game::InteractiveEntity::Wreck);
        character->OnDestroyed();
        EXPECT_EQ(character->IsRagdoll(), percent < 100.0f);
    }
}

TEST_F(CharacterMoveTest, WaterDepthIsMeasuredFromTheSurfaceDown)
{
    game.hasWater = true;
    game.waterLevel = 100.0f;
    struct Case {
        float height; // of the origin
        bool dies;
        bool hurts;
    };
    // SafeDepth -32, DangerDepth -96 below the surface at 100.
    const Case cases[] = {{90.0f, false, false}, {60.0f, false, true}, {0.0f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto character = Walker();
        character->SetOrigin(qlr::Vector3(0.0f, 0.0f, c.height));
        Characters().Reset();
        const float before = character->GetHealth();
        character->UpdateWater(0.1f);
        EXPECT_EQ((character->m_traits & game::InteractiveEntity::Wreck) != 0, c.dies);
        EXPECT_EQ(character->GetHealth() < before && !c.dies, c.hurts);
        EXPECT_EQ(Characters().splashes.size(), 1u);
    }
}

TEST_F(CharacterMoveTest, UnusableDivisorsOfTheRowWarnOnceAndGiveNoNaN)
{
    auto tables = Tables();
    tables["Characters"] = {{8, {{"CapsuleRadius", 10.0f}, {"Weight", 80.0f}, {"SurfaceMin", 0.0f},
                                 {"SurfaceMax", 0.0f}, {"SafeDepth", -32.0f},
                                 {"DangerDepth", -std::numeric_limits<float>::infinity()}}}};
    tables["EntityStyle"][11]["IDCharacter"] = 8;
    Store(tables);
    game.hasWater = true;
    game.waterLevel = 100.0f;
    const unsigned before = game::Character::GetRowWarnings();
    for (int i = 0; i < 3; ++i) {
        auto character = Walker();
        character->SetOrigin(qlr::Vector3(0.0f, 0.0f, 60.0f));
        character->m_contactPush = qlr::Vector3(0.0f, 0.6f, 0.8f);
        character->EOnSimulate(nullptr, 0.1f);
        for (const qlr::Vector3& force : character->Body()->forces)
            EXPECT_TRUE(std::isfinite(force.x) && std::isfinite(force.y) && std::isfinite(force.z));
        EXPECT_TRUE(std::isfinite(character->GetHealth()));
        character->m_blinkMode = game::Character::BlinkClosing;
        character->m_blinkDuration = 0.0f;
        EXPECT_FLOAT_EQ(character->GetBlinkAmount(), 1.0f);
    }
    EXPECT_EQ(game::Character::GetRowWarnings() - before, 2u) << "SurfaceMax and the depth span, once each";
}

TEST_F(CharacterMoveTest, DrowningHurtsEveryFifthOfASecond)
{
    game.hasWater = true;
    game.waterLevel = 100.0f;
    auto character = Walker();
    character->SetOrigin(qlr::Vector3(0.0f, 0.0f, 36.0f)); // 64 down: half way
    int hits = 0;
    float health = character->GetHealth();
    for (int i = 0; i < 10; ++i) {
        character->UpdateWater(0.1f);
        if (character->GetHealth() < health)
            ++hits;
        health = character->GetHealth();
    }
    EXPECT_EQ(hits, 5) << "at 0, 0.22, 0.44, 0.66 and 0.88 s";
}

TEST_F(CharacterMoveTest, TheProbeFlattensTheTerrainsGrassUnderFoot)
{
    const struct {
        const char* name;
        bool hit, terrain;
        float moved;
        bool flattens;
    } cases[] = {
        {"a step on the terrain", true, true, 10.0f, true},
        {"a step on a rock", true, false, 10.0f, false},
        {"no ground under the probe", false, true, 10.0f, false},
        {"standing within the probe's step", true, true, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game.ground = [&c](const qlr::Vector3& from, const qlr::Vector3&, bool,
                           game::InteractiveSession::GroundHit& hit) {
            hit.point = qlr::Vector3(from.x, from.y, 0.0f);
            hit.surface = 10;
            hit.terrain = c.terrain;
            return c.hit;
        };
        auto character = Walker();
        character->SetOrigin(qlr::Vector3(0.0f, 0.0f, 0.0f));
        character->EOnFrame(nullptr, 0);
        character->flattened.clear();
        character->SetOrigin(qlr::Vector3(c.moved, 0.0f, 0.0f));
        character->EOnFrame(nullptr, 0);
        ASSERT_EQ(character->flattened.size(), c.flattens ? 1u : 0u);
        if (c.flattens) {
            EXPECT_EQ(character->flattened[0], qlr::Vector3(c.moved, 0.0f, 0.0f)) << "at the probe point";
        }
    }
}

// The probe keeps the surface kind it meets, and a surface word beyond the
// kinds (a terrain's flag byte, 192) as no surface: the character's save
// record then reads back, where 192 made the reader refuse it and every
// record after it in a save game.
TEST_F(CharacterMoveTest, TheProbeKeepsOnlyKnownSurfaceKindsSoTheRecordReadsBack)
{
    const struct {
        int met;
        int kept;
    } cases[] = {{10, 10}, {game::Character::LastSurfaceKind, game::Character::LastSurfaceKind},
                 {192, game::Unit::NoSurface}, {-1, game::Unit::NoSurface}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.met);
        game.ground = [&c](const qlr::Vector3& from, const qlr::Vector3&, bool,
                           game::InteractiveSession::GroundHit& hit) {
            hit.point = qlr::Vector3(from.x, from.y, 0.0f);
            hit.surface = c.met;
            hit.terrain = true;
            return true;
        };
        auto character = Walker();
        character->SetOrigin(qlr::Vector3(10.0f, 0.0f, 0.0f));
        character->EOnFrame(nullptr, 0);
        EXPECT_EQ(character->m_surfaceKind, c.kept);

        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { character->Serialize(out); }));
        auto back = MakeCharacter();
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            back->Serialize(in);
            EXPECT_FALSE(in.HasReadError());
        }));
        EXPECT_EQ(back->m_surfaceKind, c.kept);
    }
}

TEST_F(CharacterMoveTest, WaterStepsLeaveDecalsAheadOfTheFeet)
{
    auto tables = CharacterTables();
    tables["Characters"][7]["StepWaterDecal"] = 44;
    tables["Decal"] = {{44, {{"MinSize", 0.5f}, {"MaxSize", 1.0f}, {"Time", 3.0f}}}};
    Store(tables);
    auto character = Walker();
    ASSERT_NE(character->GetCharacterRow(), nullptr);
    ASSERT_NE(character->GetCharacterRow()->StepWaterDecalRef, nullptr);
    ASSERT_EQ(character->GetCharacterRow()->StepWaterDecalRef->ID, 44);
    const struct {
        qlr::Vector3 step;
        bool laid;
        qlr::Vector2 centre; // of the decal laid
        qlr::Vector2 direction;
    } steps[] = {
        {qlr::Vector3(10.0f, 0.0f, 90.0f), false, {}, {}}, // within 16 of the last: nothing
        {qlr::Vector3(20.0f, 0.0f, 90.0f), true, qlr::Vector2(36.0f, 0.0f), qlr::Vector2(1.0f, 0.0f)},
        {qlr::Vector3(30.0f, 0.0f, 90.0f), false, {}, {}}, // 10 on
        {qlr::Vector3(100.0f, 0.0f, 90.0f), false, {}, {}}, // a jump: only remembered
        {qlr::Vector3(100.0f, 30.0f, 90.0f), true, qlr::Vector2(100.0f, 46.0f), qlr::Vector2(0.0f, 1.0f)},
    };
    size_t laid = 0;
    for (const auto& s : steps) {
        character->StepWaterDecal(s.step);
        ASSERT_EQ(character->stepDecals.size(), laid + (s.laid ? 1u : 0u));
        if (!s.laid)
            continue;
        const auto& d = character->stepDecals[laid++];
        EXPECT_EQ(d.desc.position, qlr::Vector3(s.centre.x, s.centre.y, 90.0f));
        EXPECT_FLOAT_EQ(d.desc.direction.x, s.direction.x);
        EXPECT_FLOAT_EQ(d.desc.direction.y, s.direction.y);
        EXPECT_FLOAT_EQ(d.desc.size, 16.0f) << "the width in metres";
        EXPECT_FLOAT_EQ(d.desc.sizeGrowth, 16.0f) << "to the length in metres";
        EXPECT_FLOAT_EQ(d.desc.animation.y, -0.5f);
        EXPECT_FLOAT_EQ(d.lifetime, 3.0f);
    }
    ASSERT_FALSE(character->decalMaterials.empty());
    EXPECT_EQ(character->decalMaterials[0], "row") << "the decal row's material";

    // The ground probe lays them on the water surface at the probe point;
    // a row without a decal lays none.
    game.hasWater = true;
    game.waterLevel = 100.0f;
    game.ground = [](const qlr::Vector3& from, const qlr::Vector3&, bool, game::InteractiveSession::GroundHit& hit) {
        hit.point = qlr::Vector3(from.x, from.y, 40.0f);
        hit.surface = 11;
        return true;
    };
    for (bool withDecal : {true, false}) {
        SCOPED_TRACE(withDecal ? "the row's decal" : "no decal");
        tables["Characters"][7]["StepWaterDecal"] = withDecal ? 44.0f : 0.0f;
        Store(tables);
        auto wader = Walker();
        wader->SetOrigin(qlr::Vector3(20.0f, 0.0f, 60.0f));
        wader->EOnFrame(nullptr, 0);
        EXPECT_EQ(wader->m_flagsC & game::Character::InWaterSurface, game::Character::InWaterSurface);
        ASSERT_EQ(wader->stepDecals.size(), withDecal ? 1u : 0u);
        if (withDecal) {
            EXPECT_EQ(wader->stepDecals[0].desc.position, qlr::Vector3(36.0f, 0.0f, 100.0f));
        }
    }
}

TEST_F(CharacterMoveTest, TheFirstPersonCameraPushesWhatItFacesAndShowsItsAngles)
{
    auto crate = MakeUnit();
    crate->CreatePhysics(0);
    auto* crateBody = static_cast<unit_test::UnitBody*>(crate->GetPhysics());
    crateBody->mass = 50.0f;
    const struct {
        const char* name;
        bool blocked, world, dynamic;
        float facing; // -normal . view axis
        float forward;
        float impulse; // over the crate's mass x 100
        float pushScale;
    } cases[] = {
        {"a crate straight ahead", true, false, true, 1.0f, 1.0f, 1.0f, 0.25f},
        {"a crate at a slant", true, false, true, 0.75f, 0.0f, 0.5f, 0.25f},
        {"a crate edge-on", true, false, true, 0.4f, 1.0f, 0.0f, 1.0f},
        {"a fixed body", true, false, false, 1.0f, 1.0f, 0.0f, 1.0f},
        {"a wall of the world", true, true, true, 1.0f, 1.0f, 0.0f, 1.0f},
        {"nothing ahead", false, false, true, 1.0f, 1.0f, 0.0f, 1.0f},
        {"walking backwards: no look ahead", true, false, true, 1.0f, -1.0f, 0.0f, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        crateBody->impulses.clear();
        crateBody->dynamic = c.dynamic;
        auto character = Walker();
        character->m_pushScale = 0.6f;
        character->SetForwardInput(c.forward);
        const qlr::Vector3 axis = character->GetCameraMatrix().m[0];
        // The same view again, now with something ahead of it.
        const qlr::Vector3 side = qlr::Vector3::Cross(axis, qlr::Vector3(0.0f, 0.0f, 1.0f)).Normalized();
        character->viewBlocked = c.blocked;
        character->viewHit.entity = c.world ? nullptr : crate.get();
        character->viewHit.normal = axis * -c.facing + side * std::sqrt(1.0f - c.facing * c.facing);
        character->viewHit.fraction = 0.25f;
        character->m_pushScale = 0.6f;
        EXPECT_EQ(character->GetCameraMatrix().m[0], axis);
        EXPECT_FLOAT_EQ(character->m_pushScale, c.pushScale);
        if (c.impulse == 0.0f) {
            EXPECT_TRUE(crateBody->impulses.empty());
            continue;
        }
        ASSERT_EQ(crateBody->impulses.size(), 1u);
        const qlr::Vector3 expected = axis * (50.0f * 100.0f * c.impulse);
        EXPECT_NEAR((crateBody->impulses[0] - expected).Length(), 0.0f, 0.01f * expected.Length());
    }

    // Only the local player's own character shows its angles on the HUD.
    auto character = Walker();
    character->SetAngles(0.0f, 90.0f, 0.0f);
    character->GetCameraMatrix();
    EXPECT_TRUE(Characters().hudAngles.empty());
    game.localUnit = character.get();
    character->GetCameraMatrix();
    game.localUnit = nullptr;
    ASSERT_EQ(Characters().hudAngles.size(), 1u);
    EXPECT_FLOAT_EQ(Characters().hudAngles[0].x, character->GetAngles().x);
    EXPECT_FLOAT_EQ(Characters().hudAngles[0].y, 0.0f) << "the pitch";
}

TEST_F(CharacterMoveTest, TheViewSensorLooksAlongTheHeadBone)
{
    qlr::Matrix43 head(true);
    head.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
    head.m[1] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    head.m[2] = qlr::Vector3(1.0f, 0.0f, 0.0f);
    const struct {
        const char* name;
        bool mesh, aiDriven;
        qlr::Vector3 expect;
    } cases[] = {
        {"an AI soldier with a mesh", true, true, qlr::Vector3(0.0f, 0.0f, 1.0f)},
        {"no mesh", false, true, qlr::Vector3(1.0f, 0.0f, 0.0f)},
        {"the AI switched off", true, false, qlr::Vector3(1.0f, 0.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto character = Walker();
        character->hasMesh = c.mesh;
        character->faceNodes[game::Character::BoneHead] = head;
        character->GetAI()->Enable(c.aiDriven);
        character->EOnFrame(nullptr, 0);
        EXPECT_EQ(character->GetAI()->m_viewDirection, c.expect);
    }
}

// The view's arc turns with the head: each frame its axis becomes the head
// bone's second axis, carried into the character's own frame (the frame the
// arc turns it back out of), however the body stands.
TEST_F(CharacterMoveTest, TheViewArcTurnsWithTheHead)
{
    struct NoSearch : tideai::AISensor {
        NoSearch() : AISensor(nullptr) {}
        bool Collect(std::vector<Object*>&) override { return true; }
    } none;
    const struct {
        const char* name;
        float yaw;
        qlr::Vector3 look;
    } cases[] = {
        {"body ahead, head to the left", 0.0f, qlr::Vector3(0.0f, 1.0f, 0.0f)},
        {"body ahead, head behind", 0.0f, qlr::Vector3(-1.0f, 0.0f, 0.0f)},
        {"body turned, head ahead of it", 90.0f, qlr::Vector3(0.6f, 0.8f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto character = Walker();
        character->GetAI()->m_hasMovement = false;
        // The frame keeps the body at its view heading.
        character->SetViewHeading(c.yaw);
        character->SetAngles(0.0f, c.yaw, 0.0f);
        qlr::Matrix43 head(true);
        head.m[1] = c.look;
        character->hasMesh = true;
        character->faceNodes[game::Character::BoneHead] = head;
        auto* view = dynamic_cast<tideai::ArcSensor*>(
            character->GetAI()->GetSensorTable().Find(game::Character::ViewSensorKey));
        ASSERT_NE(view, nullptr);
        character->EOnFrame(nullptr, 0);
        const qlr::Vector3 turned = character->IGetMatrix().TransformVector(view->GetAxis());
        EXPECT_NEAR(turned.x, c.look.x, 1e-5f);
        EXPECT_NEAR(turned.y, c.look.y, 1e-5f);
        EXPECT_NEAR(turned.z, c.look.z, 1e-5f);
        if (c.yaw != 0.0f)
            continue;
        // Standing as its AI object does (unturned), the arc sees along the
        // head and no longer along the body's forward axis.
        view->SetSource(&none);
        std::vector<Object*> seen;
        ASSERT_TRUE(view->Collect(seen));
        EXPECT_TRUE(view->Covers(view->GetWorldMount() + c.look * 500.0f));
        EXPECT_FALSE(view->Covers(view->GetWorldMount() + qlr::Vector3(500.0f, 0.0f, 0.0f)));
        view->SetSource(nullptr);
    }
}

TEST_F(CharacterMoveTest, LavaMakesOneBurnEffectRemovedOnLeaving)
{
    auto character = Walker();
    character->m_flagsD |= game::Character::OnLava;
    for (int i = 0; i < 3; ++i)
        character->EOnFrame(nullptr, 0);
    EXPECT_EQ(Characters().burnMade, 1);
    EXPECT_EQ(std::count(character->sounds.begin(), character->sounds.end(), "burn"), 1);
    character->m_flagsD &= std::uint8_t(~game::Character::OnLava);
    game.ground = [](const qlr::Vector3&, const qlr::Vector3&, bool, game::InteractiveSession::GroundHit& hit) {
        hit.surface = 10;
        return true;
    };
    character->SetOrigin(qlr::Vector3(100.0f, 0.0f, 0.0f));
    character->EOnFrame(nullptr, 0);
    EXPECT_EQ(Characters().burnRemoved, 1);
    EXPECT_EQ(character->m_burnEffect, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// Face and look-at

namespace {

class CharacterFaceTest : public CharacterUnitTest {
protected:
    // A character whose chest, head and neck stand upright at the origin,
    // looking along +y (their second axis), the head 64 up.
    std::unique_ptr<BenchCharacter> Face()
    {
        auto character = MakeCharacter();
        qlr::Matrix43 node(true);
        node.m[3] = qlr::Vector3(0.0f, 0.0f, 40.0f);
        character->faceNodes[game::Character::BoneSpine2] = node;
        node.m[3] = qlr::Vector3(0.0f, 0.0f, 64.0f);
        character->faceNodes[game::Character::BoneHead] = node;
        character->faceNodes[game::Character::BoneNeck] = node;
        return character;
    }
    // Camera 0 at a direction from the head's look-at point (0, 0, 66).
    void CameraAlong(const qlr::Vector3& direction)
    {
        world->SetCamera(0, qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 66.0f) + direction * 100.0f);
    }
};

TEST_F(CharacterFaceTest, TheBlinkCycleRunsOpenBlinkOpen)
{
    auto character = Face();
    character->OpenEyes(0.0f);
    ASSERT_EQ(character->m_blinkMode, game::Character::BlinkOpen);
    EXPECT_GE(character->m_blinkDuration, 1.6f);
    EXPECT_LE(character->m_blinkDuration, 4.8f);
    float open = 0.0f;
    while (character->m_blinkMode == game::Character::BlinkOpen && open < 10.0f) {
        EXPECT_FLOAT_EQ(character->GetBlinkAmount(), 0.0f);
        character->UpdateFace(0.05f);
        open += 0.05f;
    }
    ASSERT_EQ(character->m_blinkMode, game::Character::BlinkBlinking);
    EXPECT_GE(character->m_blinkDuration, 0.2f);
    EXPECT_LE(character->m_blinkDuration, 0.3f);
    const float duration = character->m_blinkDuration;
    character->UpdateFace(duration * 0.5f);
    EXPECT_NEAR(character->GetBlinkAmount(), 1.0f, 1e-4f) << "sin at half the blink";
    character->UpdateFace(duration);
    EXPECT_EQ(character->m_blinkMode, game::Character::BlinkOpen);
}

TEST_F(CharacterFaceTest, ClosingTheEyesAtOnceOrOverTime)
{
    auto character = Face();
    character->OpenEyes(0.0f);
    character->CloseEyes(0.0f);
    EXPECT_EQ(character->m_blinkMode, game::Character::BlinkClosed);
    EXPECT_FLOAT_EQ(character->GetBlinkAmount(), 1.0f);

    character->OpenEyes(0.0f);
    character->CloseEyes(50.0f); // hundredths: half a second
    EXPECT_FLOAT_EQ(character->GetBlinkAmount(), 0.0f) << "the closing starts with the next update";
    character->UpdateFace(0.01f);
    ASSERT_EQ(character->m_blinkMode, game::Character::BlinkClosing);
    character->UpdateFace(0.25f);
    EXPECT_NEAR(character->GetBlinkAmount(), 0.25f, 1e-4f);
    character->UpdateFace(0.25f);
    EXPECT_EQ(character->m_blinkMode, game::Character::BlinkClosed);
    EXPECT_FLOAT_EQ(character->GetBlinkAmount(), 1.0f);
}

TEST_F(CharacterFaceTest, AMeshWithoutAllFourLidsNeverBlinks)
{
    auto character = Face();
    character->lids = false;
    character->OpenEyes(0.0f);
    for (int i = 0; i < 200; ++i)
        character->UpdateFace(0.05f);
    EXPECT_EQ(character->m_blinkMode, game::Character::BlinkOpen);
    EXPECT_FLOAT_EQ(character->m_blinkTimer, 0.0f);
}

TEST_F(CharacterFaceTest, HeadAndEyesTrackWithHysteresis)
{
    struct Step {
        const char* name;
        qlr::Vector3 direction;
        bool head;
        bool eyes;
    };
    auto along = [](float c, float up) {
        const float side = std::sqrt(std::max(0.0f, 1.0f - c * c - up * up));
        return qlr::Vector3(side, c, up);
    };
    const Step steps[] = {
        {"ahead: both start", along(0.9f, 0.0f), true, true},
        {"between the eyes' limits: both keep", along(0.81f, 0.0f), true, true},
        {"eyes stop below 0.8", along(0.7f, 0.0f), true, false},
        {"eyes do not start again below 0.82", along(0.81f, 0.0f), true, false},
        {"eyes stop above the up limit", along(0.9f, 0.25f), true, false},
        {"head keeps between 0.2 and 0.45", along(0.3f, 0.0f), true, false},
        {"head stops below 0.2", along(0.1f, 0.0f), false, false},
        {"head does not start again below 0.45", along(0.3f, 0.0f), false, false},
        {"behind the chest: never", along(-0.5f, 0.0f), false, false},
    };
    auto character = Face();
    character->SetLookTarget("camera", false, true, false);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        CameraAlong(step.direction);
        character->UpdateFace(0.01f);
        EXPECT_EQ((character->m_flagsC & 0x2) != 0, step.head);
        EXPECT_EQ((character->m_flagsC & 0x4) != 0, step.eyes);
    }
}

TEST_F(CharacterFaceTest, AnUnknownTargetLetsTheWeightsFall)
{
    auto character = Face();
    CameraAlong(qlr::Vector3(0.0f, 1.0f, 0.0f));
    character->SetLookTarget("camera", false, true, true);
    EXPECT_FLOAT_EQ(character->m_headWeight, 1.0f) << "an instant look snaps in the same call";
    EXPECT_FLOAT_EQ(character->m_eyeWeight, 1.0f);
    character->SetLookTarget("nobody here", false, true, false);
    float eyesAt = -1.0f;
    float headAt = -1.0f;
    for (int i = 1; i <= 10; ++i) {
        character->UpdateFace(0.05f);
        if (eyesAt < 0.0f && character->m_eyeWeight == 0.0f)
            eyesAt = float(i) * 0.05f;
        if (headAt < 0.0f && character->m_headWeight == 0.0f)
            headAt = float(i) * 0.05f;
    }
    EXPECT_NEAR(eyesAt, 0.25f, 1e-4f);
    EXPECT_NEAR(headAt, 0.5f, 1e-4f);
    EXPECT_FALSE(character->m_flagsC & 0x6);

    character->SetLookTarget("nobody here", false, true, true);
    EXPECT_FLOAT_EQ(character->m_headWeight, 0.0f);
}

// ---------------------------------------------------------------------------
// The soldier AI

class SoldierAITest : public CharacterUnitTest {};

TEST_F(SoldierAITest, TheServerAndTheClientBuildTheirParts)
{
    GetGameConstants() = GameConstants();
    auto tables = Tables();
    tables["Constant"][11398] = {{"FloatValue", 2.0f}};
    tables["Characters"] = {{7, {{"CapsuleRadius", 10.0f}}}};
    tables["EntityStyle"][11]["IDCharacter"] = 7;
    tables["EntityStyle"][11]["Telemetry"] = 20.0f;
    Store(tables);
    const std::vector<std::string> server = {
        "script DefaultSoldierCombatSolver 0",
        "tuning 56 10 32",
        "settings 0 1 2 0.8 2",
        "edgebuffer 0 0 104 96 0",
        "partlist 0 256 48 36 56",
        "edgebuffer 0 2 36 36",
        "unitcontroller 0 0",
        "movement 0 64 3.14159",
        "table 60 2 1 0 1 0 3 1.5 1 0 0",
        "orderhandler 32",
        "small 0 0 0",
        "small 0 1 0",
        "small 0 2 1",
        "noise 0 1",
        "sensor short 0 640",
        "sensor long 0 640",
        "sensor view 0 0 0 64 1 0 0 1.0472 1.39626 1.5708",
        "part 32",
        "part 36 40 640",
        "shared 0",
        "script SoldierTargetSelector 0",
        "reset 0",
        "part 52 0 0 32",
    };
    const std::vector<std::string> client = {
        "tuning 56 10 32",  "settings 0 1 2 0.8 2", "shared 0", "script SoldierTargetSelector 0", "reset 0",
        "part 52 0 0 32",
    };
    for (const bool clientMode : {false, true}) {
        SCOPED_TRACE(clientMode);
        auto character = MakeCharacter(" Skill \"0.5\"\n");
        ASSERT_TRUE(character->CreateAI(clientMode));
        const game::EntityAI* ai = character->GetAI();
        EXPECT_EQ(ai->m_assembly, clientMode ? client : server);
        EXPECT_EQ(ai->m_hasMovement, !clientMode);
        EXPECT_EQ(ai->m_combatSolver, clientMode ? "" : "DefaultSoldierCombatSolver");
        EXPECT_EQ(ai->m_targetSelector, "SoldierTargetSelector");
        EXPECT_GT(ai->GetZoneCount(), 0) << "hit zones";
    }
}

// The server's soldier senses with its short search, a long one of 640
// through the units' filter and the view's arc filtering the short one; a
// client senses with none.
TEST_F(SoldierAITest, TheServersSoldierSensesNearFarAndInItsView)
{
    for (const bool clientMode : {false, true}) {
        SCOPED_TRACE(clientMode);
        auto character = MakeCharacter();
        ASSERT_TRUE(character->CreateAI(clientMode));
        tideai::SensorTable& table = character->GetAI()->GetSensorTable();
        const tideai::AISensor* shortSearch = table.Find(game::UnitSightSensor::kKey);
        auto* longSearch = dynamic_cast<tideai::RangeSensor*>(table.Find(game::Character::LongSensorKey));
        auto* view = dynamic_cast<tideai::ArcSensor*>(table.Find(game::Character::ViewSensorKey));
        if (clientMode) {
            EXPECT_EQ(shortSearch, nullptr);
            EXPECT_EQ(longSearch, nullptr);
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_NE(shortSearch, nullptr);
        ASSERT_NE(longSearch, nullptr);
        ASSERT_NE(view, nullptr);
        EXPECT_FLOAT_EQ(longSearch->GetRange(), 640.0f);
        EXPECT_FALSE(longSearch->IsThreeD());
        EXPECT_NE(dynamic_cast<game::UnitSensorFilter*>(longSearch->GetQuery()), nullptr);
        EXPECT_NE(dynamic_cast<const game::UnitSightSensor*>(view->GetSource()), nullptr);
        EXPECT_GE(table.GetMaxRange(), 640.0f);
    }
}

TEST_F(SoldierAITest, AReloadAddsNoSecondOrderHandlerAndNoMeshNoHeadPart)
{
    auto character = MakeCharacter();
    character->hasMesh = false;
    ASSERT_TRUE(character->CreateAI(false));
    EXPECT_EQ(character->GetAI()->m_orderHandlers, 1u);
    game.loading = true;
    ASSERT_TRUE(character->CreateAI(false));
    game.loading = false;
    EXPECT_EQ(character->GetAI()->m_orderHandlers, 1u);
    for (const std::string& line : character->GetAI()->m_assembly)
        EXPECT_NE(line, "part 52 0 0 32");
}

} // namespace
