// The part base: set-up from the source keys and the Component row, the
// per-frame order, the save record and its failures, and the model a save
// may name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Parts/Component.h"
#include "AILib/EntityObstacleShape.h"
#include "ZeveDed/AI/AIPartObstacles.h"
#include "ZeveDed/Entities/Parts/ShapeObstacle.h"
#include "recording_worker.h"
#include "part_world_test.h"
#include "models/qlr_meshobject.h"
#include "support/memory_save.h"
#include "support/part_fixture.h"

using namespace interactive_test;

namespace {

using game::CPart;

class PartBaseTest : public part_test::PartWorldTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"component\" type=\"int\"/><key name=\"cammo\" type=\"int\"/>"
               "<key name=\"weight\" type=\"float\"/>";
    }
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        // Component 95: Perish 7 (expires, explodes through ImpactDamage 3),
        // weight 40; 96: Perish 8 (contact damage, fire below 50 %); 99:
        // Perish 9 (leaves relics), with a wreck model.
        Store({{"Component",
                {{95, {{"Perish", 7}, {"Weigth", 40}, {"Health", 100.0f}, {"DSphere", 2.0f}}},
                 {96, {{"Perish", 8}, {"Weigth", 0}, {"Health", 50.0f}}},
                 {99, {{"Perish", 9}, {"Weigth", 40}, {"Health", 100.0f}}}}},
               {"Perish",
                {{7, {{"DebrisExpiration", 1.0f}, {"ImpactDamage", 3}}},
                 {8, {{"AcceptContact", 1.0f}, {"FireOnDamage", 50.0f}}},
                 {9, {{"Relics", 1.0f}}}}},
               {"ImpactDamage", {{3, {{"ExplodeComponent", 30.0f}}}}}},
              {{"Component",
                {{95, {{"Object", "models/plate.xob"}, {"Alternative", ""}}},
                 {99, {{"Object", "models/plate.xob"}, {"Alternative", "models/plate_wreck.xob"}}}}}});
        world->SetPhysics(&physics);
        game::PartObstacles::Install(&obstacles);
    }
    // The part script class whose events count themselves.
    std::string Script() const override
    {
        return "int Contacts;\nint Destroys;\n"
               "class RecordingPart extends Component\n{\n"
               "    void OnContact()\n    {\n        Contacts = Contacts + 1;\n    }\n"
               "    void OnDestroy()\n    {\n        Destroys = Destroys + 1;\n    }\n}\n";
    }
    // A part of the recording class set up from the keys, named.
    CPart* MakeRecording(const std::string& keys)
    {
        return MakeFromText("$ent Component plate {\n coords \"10 20 30\"\n" + keys + "}\n", "RecordingPart");
    }
    CPart* Make(const std::string& keys) { return MakeFromText("$ent Component {\n coords \"10 20 30\"\n" + keys + "}\n"); }
    void TearDown() override
    {
        DeleteParts();
        game::PartObstacles::Install(nullptr);
        ai.reset();
        PartWorldTest::TearDown();
    }
    // The parts' obstacles as the game has them; the world's AI (with a
    // recording worker) only where a test makes it.
    AIPartObstacles obstacles;
    std::unique_ptr<ai_test::WorldAI> ai;
    NamedMesh plate{"models/plate.xob"};
    NamedMesh crate{"models/crate.xob"};
    std::vector<std::unique_ptr<NamedMesh>> extraMeshes;
};

TEST_F(PartBaseTest, SetUpFromTheSourceKeysAndTheComponentRow)
{
    struct Case {
        const char* name;
        std::string keys;
        std::uint32_t flags;
        int component; // -1: none
        int cammo;
        float weight;
        bool complaint;
    };
    const std::uint32_t p7 = CPart::EPART_EXPIRES | CPart::EPART_EXPLODES;
    const std::uint32_t p8 = CPart::EPART_ACCEPTCONTACT | CPart::EPART_FIREONDAMAGE;
    const Case cases[] = {
        {"editor bits kept, Perish bits added", " flags \"196\"\n component \"95\"\n", 196u | p7, 95, 0, 40.0f, false},
        {"contact and fire bits from the Perish row", " component \"96\"\n cammo \"3\"\n", p8, 96, 3, 0.0f, false},
        {"a Component row of weight 0 keeps 0, not the key", " component \"96\"\n weight \"7\"\n", p8, 96, 0, 0.0f,
         false},
        {"an unknown row is the dummy row", " component \"4242\"\n cammo \"-1\"\n", 0u, -1, -1, 0.0f, false},
        {"no row: the key's weight, and a complaint", " weight \"7\"\n", 0u, -2, 0, 7.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        CPart* part = Make(c.keys);
        ASSERT_NE(part, nullptr) << LogText();
        EXPECT_EQ(part->GetPartFlags(), c.flags);
        if (c.component == -2) {
            EXPECT_EQ(part->GetComponentStyle(), nullptr);
        } else {
            ASSERT_NE(part->GetComponentStyle(), nullptr);
            EXPECT_EQ(part->GetComponentStyle()->ID, c.component);
        }
        EXPECT_EQ(part->GetCammo(), c.cammo);
        EXPECT_FLOAT_EQ(part->GetWeight(), c.weight);
        EXPECT_FLOAT_EQ(part->GetWaterHeight(), c.component == -2 ? 32.0f : 30.0f);
        EXPECT_EQ(LogText().find("does not have defined handle to Component table") != std::string::npos, c.complaint)
            << LogText();
        EXPECT_EQ(part->GetOwnerEntity(), static_cast<game::GameEntity*>(part)) << "a component owns itself";
    }
}

TEST_F(PartBaseTest, TheNativesSwitchTheirBits)
{
    CPart* part = Make(" component \"95\"\n");
    ASSERT_NE(part, nullptr);
    part->EnableContactEvent(true);
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_CONTACTEVENT);
    EXPECT_TRUE(part->GetEventMask() & qlr::EV_CONTACT);
    part->SetPartFlags(CPart::EPART_CONTACTPENDING);
    part->EnableContactEvent(false);
    EXPECT_FALSE(part->GetPartFlags() & (CPart::EPART_CONTACTEVENT | CPart::EPART_CONTACTPENDING))
        << "a pending contact goes too";
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_CONTACT);
    part->EnableCammoRemap();
    EXPECT_TRUE(part->IsCammoRemap());
    part->DisableCammoRemap();
    EXPECT_FALSE(part->IsCammoRemap());
}

TEST_F(PartBaseTest, TheExpiryTimerDestroysOnceUnderTheSharedExclusiveKey)
{
    CPart* part = Make(" component \"95\"\n");
    ASSERT_NE(part, nullptr);
    part->SetExpire(0.25f);
    for (int i = 0; i < 3; ++i) {
        world->UpdateTimer(0.1, 0.0);
        part->EOnFrame(nullptr, 0);
    }
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_DESTROYED);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    // A further destroy (the scripts' Destroy shares the key) is dropped.
    part->ScheduleDestroy();
    part->Destroy();
    world->UpdateTimer(0.1, 0.0);
    part->EOnFrame(nullptr, 0);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    game.deferred.Execute();
    // A part placed in the world is deactivated, one made at run time deleted.
    EXPECT_EQ(part->IsDeleted(), part->GetID() == 0);
    EXPECT_FALSE(part->IsFlagSet(qlr::TFL_VISIBLE));
}

// The part written, read into a fresh part, and written again.
class PartSaveTest : public PartBaseTest {
protected:
    std::vector<unsigned char> Write(CPart* part)
    {
        return MemorySave::WriteRecord(*part);
    }
    bool Read(CPart* part, const std::vector<unsigned char>& bytes)
    {
        return MemorySave::ReadRecord(*part, bytes);
    }
};

TEST_F(PartSaveTest, ARecordReadBackWritesTheSameBytes)
{
    CPart* part = Make(" flags \"5\"\n component \"95\"\n cammo \"2\"\n");
    ASSERT_NE(part, nullptr);
    part->SetHealth(0.5f);
    part->SetExpire(3.0f);
    const std::vector<unsigned char> first = Write(part);
    CPart* copy = Make(" component \"96\"\n");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(copy, first)) << LogText();
    EXPECT_EQ(copy->GetComponentStyle()->ID, 95);
    EXPECT_FLOAT_EQ(copy->GetHealth(), 0.5f);
    EXPECT_FLOAT_EQ(copy->GetExpireTime(), 3.0f);
    EXPECT_EQ(Write(copy), first);
}

TEST(PartModelName, ASavedModelResolvesOnlyInsideTheDataRoots)
{
    struct Case {
        const char* name;
        const char* model;
        bool inside;
    };
    const Case cases[] = {
        {"an absolute path", "/etc/passwd", false},
        {"a step up", "models/../../secret.xob", false},
        {"a step up with back-slashes", "models\\..\\x.xob", false},
        {"a drive letter", "C:\\models\\plate.xob", false},
        {"a prefix of the file system", "$profile:plate.xob", false},
        {"a back-slashed absolute path", "\\\\server\\share\\x.xob", false},
        {"a model of the data root", "models/crate.xob", true},
        {"dots inside a name", "models/crate..v2.xob", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPart::IsDataRootModelName(c.model), c.inside) << c.name;
}

} // namespace

namespace {

using game::CPart;

// Where the bytes occur in the save, searched from the end (npos: nowhere).
std::size_t LastOf(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& what)
{
    if (what.size() > bytes.size())
        return std::string::npos;
    for (std::size_t i = bytes.size() - what.size() + 1; i-- > 0;)
        if (std::equal(what.begin(), what.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i)))
            return i;
    return std::string::npos;
}

// The part record starts with its Component and Perish identifiers; each
// value of the record is a kind byte, then the value (32 bits little-endian
// for words and floats, one byte for bytes and bools).
constexpr unsigned char kWord = 9;
constexpr unsigned char kByte = 5;
constexpr unsigned char kFloat = 10;
std::size_t RecordOf(const std::vector<unsigned char>& bytes)
{
    return LastOf(bytes, {kWord, 95, 0, 0, 0, kWord, 7, 0, 0, 0});
}
// Where the record's float number i (health 0 ... wake time 7) is.
std::size_t FloatAt(std::size_t record, int i)
{
    return record + 4 * 5 + static_cast<std::size_t>(i) * 5 + 1;
}
// Where the body state of a resting body in layer 9 is.
std::size_t RestingStateOf(const std::vector<unsigned char>& bytes)
{
    const std::size_t at = LastOf(bytes, {kByte, CPart::BODY_RESTING, kWord, 9, 0, 0, 0});
    return at == std::string::npos ? at : at + 1;
}

void PutFloat(std::vector<unsigned char>& bytes, std::size_t at, float value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST_F(PartBaseTest, ActivationThroughTheGameEntityReachesThePart)
{
    game.preloadedModel = &plate;
    CPart* part = Make(" flags \"5\"\n component \"95\"\n");
    ASSERT_NE(part, nullptr);
    part->ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID | qlr::TFL_ACTIVE);
    game::GameEntity* entity = part;
    entity->Deactivate();
    ASSERT_TRUE(entity->IsDeactivated());
    // The body the source's set-up made went with the deactivation.
    ASSERT_EQ(part->GetPhysics(), nullptr);
    physics.calls.clear();

    entity->Activate();
    EXPECT_FALSE(entity->IsDeactivated());
    EXPECT_TRUE(part->IsFlagSet(qlr::TFL_VISIBLE) && part->IsFlagSet(qlr::TFL_SOLID) && part->IsFlagSet(qlr::TFL_ACTIVE));
    EXPECT_EQ(physics.calls, std::vector<std::string>({"static 4"})) << "a resting body of the part's weight";
    ASSERT_NE(part->GetPhysics(), nullptr);
    EXPECT_FALSE(part->GetPhysics()->IsActive());
    EXPECT_TRUE(part->GetEventMask() & qlr::EV_CONTACT) << "contact events asked by the flags";

    entity->Deactivate();
    EXPECT_TRUE(entity->IsDeactivated());
    EXPECT_FALSE(part->IsFlagSet(qlr::TFL_VISIBLE) || part->IsFlagSet(qlr::TFL_SOLID) || part->IsFlagSet(qlr::TFL_ACTIVE));
    EXPECT_EQ(part->GetPhysics(), nullptr);
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_CONTACT);
}

TEST_F(PartBaseTest, TheContactClockIsTheEnginesNotTheWorlds)
{
    engine.time = 12500.0;
    world->UpdateTimer(90.0, 0.0);
    CPart* part = Make(" component \"95\"\n");
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->GetNextContactTime(), 12.5f);
}

TEST_F(PartBaseTest, AFrameRunsExpiryThenSettlingThenTheObstacleThenThePendingContact)
{
    ai = std::make_unique<ai_test::WorldAI>(world);
    game.preloadedModel = &plate;
    CPart* part = MakeRecording(" flags \"128\"\n component \"95\"\n");
    ASSERT_NE(part, nullptr) << LogText();
    ASSERT_STREQ(part->GetName(), "plate");
    ASSERT_TRUE(part->HasAIObstacle());
    // A model without path meshes: the part's own body is its obstacle.
    EXPECT_EQ(ai->log, std::vector<std::string>{"add entity"});

    // A pending contact waits while the frame that ends the timer schedules
    // the destruction: that frame stops there.
    part->SetExpire(0.1f);
    part->SetPartFlags(CPart::EPART_CONTACTPENDING);
    world->UpdateTimer(0.05, 0.0);
    part->EOnFrame(nullptr, 0);
    EXPECT_EQ(IntOf("Contacts"), 1);
    EXPECT_FALSE(part->GetPartFlags() & CPart::EPART_CONTACTPENDING);

    part->SetPartFlags(CPart::EPART_CONTACTPENDING);
    world->UpdateTimer(0.05, 0.0);
    part->EOnFrame(nullptr, 0);
    EXPECT_EQ(IntOf("Contacts"), 1) << "the frame ended at the expiry";
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_CONTACTPENDING);
    EXPECT_EQ(IntOf("Destroys"), 0) << "the destruction waits for the deferred calls";

    // Further frames count no more: the destruction was asked.
    part->EOnFrame(nullptr, 0);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    game.deferred.Execute();
    EXPECT_EQ(IntOf("Destroys"), 1);
    EXPECT_EQ(ai->log.back(), "remove entity");
    EXPECT_EQ(ai->worker->held, 0);
}

// The part's obstacle is its body's shape on the worker: switched off it
// is free and no longer blocking (the worker hears of both switches); a
// part without the world's AI makes none.
TEST_F(PartBaseTest, APartsObstacleIsItsBodysShapeSwitchedWithThePart)
{
    game.preloadedModel = &plate;
    CPart* without = Make(" flags \"128\"\n component \"95\"\n");
    ASSERT_NE(without, nullptr) << LogText();
    EXPECT_FALSE(without->HasAIObstacle());

    ai = std::make_unique<ai_test::WorldAI>(world);
    CPart* part = Make(" flags \"128\"\n component \"95\"\n");
    ASSERT_NE(part, nullptr) << LogText();
    const auto* obstacle = dynamic_cast<const game::ShapeObstacle*>(part->GetAIObstacle());
    ASSERT_NE(obstacle, nullptr);
    const ObstacleShape& shape = obstacle->GetShape();
    ASSERT_NE(dynamic_cast<const EntityObstacleShape*>(&shape), nullptr);
    ASSERT_NE(obstacle->GetEntity(), nullptr);
    EXPECT_EQ(obstacle->GetEntity()->GetSerial(), part->GetSerial());
    EXPECT_TRUE(obstacle->IsRegistered());
    EXPECT_EQ(shape.GetOwnerObject(), nullptr) << "a part's shape belongs to no AI object";
    qlr::AAB box;
    shape.GetWorldBox(box);
    EXPECT_LE(box.min.x, 10.0f);
    EXPECT_GE(box.max.x, 10.0f);

    part->EnableAIObstacle(false);
    EXPECT_FALSE(shape.IsActive());
    EXPECT_FALSE(shape.IsBlocking());
    shape.GetWorldBox(box);
    EXPECT_GT(box.min.x, box.max.x) << "switched off, its box is empty";
    part->EnableAIObstacle(true);
    EXPECT_TRUE(shape.IsActive());
    EXPECT_EQ(ai->log, (std::vector<std::string>{"add entity", "blocking off entity", "blocking on entity"}));
    part->RemoveAIObstacle();
    EXPECT_FALSE(part->HasAIObstacle());
    EXPECT_EQ(ai->worker->held, 0);
}

TEST_F(PartBaseTest, AWakeCountdownRunsOnlyWithoutAnExpiryTimer)
{
    game.preloadedModel = &plate;
    CPart* part = Make(" component \"95\"\n");
    ASSERT_NE(part, nullptr);
    // The wake time comes with a saved record (contacts give it at run time).
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { part->Serialize(out); }));
    std::vector<unsigned char> bytes = save.Bytes();
    const std::size_t record = RecordOf(bytes);
    ASSERT_NE(record, std::string::npos);
    PutFloat(bytes, FloatAt(record, 7), 1.0f);
    save.SetBytes(bytes);
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { part->Serialize(in); })) << LogText();

    part->SetExpire(5.0f);
    for (int i = 0; i < 15; ++i) {
        world->UpdateTimer(0.1, 0.0);
        part->EOnFrame(nullptr, 0);
    }
    EXPECT_TRUE(part->GetEventMask() & qlr::EV_FRAME) << "the timer keeps the part awake";
    part->SetExpire(0.0f);
    part->SetEventMask(qlr::EV_FRAME);
    for (int i = 0; i < 9; ++i) {
        world->UpdateTimer(0.1, 0.0);
        part->EOnFrame(nullptr, 0);
    }
    EXPECT_TRUE(part->GetEventMask() & qlr::EV_FRAME) << "the second left of the wake has not run out";
    world->UpdateTimer(0.15, 0.0);
    part->EOnFrame(nullptr, 0);
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_FRAME) << "the wake ran out";
}

// The part written, read into a fresh part, and written again: the second
// write is byte for byte the first.
class PartRoundTripTest : public PartBaseTest {
protected:
    std::vector<unsigned char> Write(CPart* part)
    {
        return MemorySave::WriteRecord(*part);
    }
    bool Read(CPart* part, const std::vector<unsigned char>& bytes)
    {
        return MemorySave::ReadRecord(*part, bytes);
    }
};

TEST_F(PartRoundTripTest, EveryBodyStateAndADifferingModelWriteTheSameBytesAgain)
{
    struct Case {
        const char* name;
        std::uint8_t state; // 0 no body, 1 resting, 3 active
        bool crate;         // shows a model its Component row does not name
    };
    const Case cases[] = {
        {"no body", CPart::BODY_NONE, false},
        {"a resting body", CPart::BODY_RESTING, false},
        {"an active body with its velocities", CPart::BODY_ACTIVE, false},
        {"a model of its own", CPart::BODY_NONE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        physics.calls.clear();
        game.preloadedModel = c.crate ? static_cast<qlr::VObject*>(&crate) : &plate;
        CPart* part = Make(" flags \"3\"\n component \"95\"\n cammo \"2\"\n");
        ASSERT_NE(part, nullptr);
        part->SetHealth(0.75f);
        // The set-up from the source made a resting body; each case makes
        // its own.
        part->DestroyPhysics();
        if (c.state != CPart::BODY_NONE) {
            part->CreatePhysicsBody(40.0f, c.state == CPart::BODY_ACTIVE, 9u);
            ASSERT_NE(part->GetPhysics(), nullptr);
            part->GetPhysics()->SetVelocity(qlr::Vector3(1.0f, -2.0f, 3.0f));
            part->GetPhysics()->SetAngularVelocity(qlr::Vector3(0.5f, 0.25f, -4.0f));
        }
        const std::vector<unsigned char> first = Write(part);

        game.preloadedModel = c.crate ? static_cast<qlr::VObject*>(&crate) : &plate;
        CPart* copy = Make(" component \"96\"\n");
        ASSERT_NE(copy, nullptr);
        physics.calls.clear();
        ASSERT_TRUE(Read(copy, first)) << LogText();
        EXPECT_EQ(copy->GetComponentStyle()->ID, 95);
        EXPECT_FLOAT_EQ(copy->GetHealth(), 0.75f);
        if (c.state == CPart::BODY_NONE) {
            EXPECT_EQ(copy->GetPhysics(), nullptr);
        } else {
            EXPECT_EQ(physics.calls, std::vector<std::string>({"dynamic 9"}));
            ASSERT_NE(copy->GetPhysics(), nullptr);
            EXPECT_EQ(copy->GetPhysics()->IsActive(), c.state == CPart::BODY_ACTIVE);
        }
        EXPECT_EQ(copy->GetVObject() && copy->GetVObject()->GetName() == qlr::CStr("models/crate.xob"), c.crate);
        EXPECT_EQ(Write(copy), first);
    }
}

// The dummy row and no row are both written as -1; the model-differs mark
// tells them apart (a part without a row always sets it), so each comes back
// as it went and writes the same bytes again.
TEST_F(PartRoundTripTest, APartOnTheDummyRowAndAPartWithoutARowComeBackAsTheyWent)
{
    struct Case {
        const char* name;
        const char* keys;
        bool dummy; // set up on the Component list's dummy row
    };
    const Case cases[] = {
        {"an identifier the Component list does not hold", " component \"4242\"\n", true},
        {"no Component identifier", " component \"0\"\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No model anywhere: the dummy row's model cache entry holds none.
        game.preloadedModel = nullptr;
        CPart* part = Make(std::string(" flags \"3\"\n") + c.keys);
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->GetComponentStyle() != nullptr, c.dummy);
        part->SetHealth(0.25f);
        const std::vector<unsigned char> first = Write(part);

        CPart* copy = Make(" component \"96\"\n");
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(Read(copy, first)) << LogText();
        EXPECT_EQ(Write(copy), first);
        if (c.dummy) {
            ASSERT_NE(copy->GetComponentStyle(), nullptr);
            EXPECT_EQ(copy->GetComponentStyle()->ID, -1);
        } else {
            EXPECT_EQ(copy->GetComponentStyle(), nullptr);
        }
        EXPECT_FLOAT_EQ(copy->GetHealth(), 0.25f);
    }
}

// A part saved showing a model of its own that cannot be shown again (one
// without a name, which the record writes as an empty name, or one that no
// longer loads) is read back with its row's look and set up from the row as
// any part showing it: a moved part then writes the same bytes after every
// later load.
TEST_F(PartRoundTripTest, ASavedModelThatCannotBeShownAgainGivesTheRowsLook)
{
    const char* const models[] = {"", "models/gone.xob"};
    for (const char* name : models) {
        SCOPED_TRACE(name);
        NamedMesh own{name};
        game.preloadedModel = &own;
        CPart* part = Make(" component \"95\"\n");
        ASSERT_NE(part, nullptr);
        // Moved since its set-up: the water height measured there is kept.
        part->SetOrigin(qlr::Vector3(10.0f, 20.0f, 5.0f));
        std::vector<unsigned char> previous = Write(part);
        for (int load = 1; load <= 2; ++load) {
            SCOPED_TRACE(load);
            game.preloadedModel = nullptr;
            CPart* copy = Make(" component \"96\"\n");
            ASSERT_NE(copy, nullptr);
            game.preloadedModel = &plate;
            ASSERT_TRUE(Read(copy, previous)) << LogText();
            ASSERT_NE(copy->GetVObject(), nullptr);
            EXPECT_EQ(copy->GetVObject()->GetName(), qlr::CStr("models/plate.xob"));
            const std::vector<unsigned char> again = Write(copy);
            if (load == 2) {
                EXPECT_EQ(again, previous);
            }
            previous = again;
        }
    }
}

// The water height is the part's height when its row is applied; the
// placement is written without negative zeros, and so is the height.
TEST_F(PartRoundTripTest, APartSetUpAtHeightMinusZeroWritesTheSameBytesAgain)
{
    game.preloadedModel = &plate;
    CPart* part = Make(" component \"96\"\n");
    ASSERT_NE(part, nullptr);
    part->SetOrigin(qlr::Vector3(10.0f, 20.0f, -0.0f));
    part->InitFromComponent(95);
    const std::vector<unsigned char> first = Write(part);
    CPart* copy = Make(" component \"96\"\n");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(copy, first)) << LogText();
    EXPECT_EQ(Write(copy), first);
}

// The water height is the one the part took at its set-up (or at its last
// crossing of the surface), not the height it stands at when saved: the
// record gives it back although the part's row is shown again.
TEST_F(PartRoundTripTest, APartMovedAfterItsSetUpKeepsItsWaterHeight)
{
    game.preloadedModel = &plate;
    CPart* part = Make(" component \"96\"\n");
    ASSERT_NE(part, nullptr);
    part->SetOrigin(qlr::Vector3(10.0f, 20.0f, 32.0f));
    part->InitFromComponent(95);
    part->SetOrigin(qlr::Vector3(10.0f, 20.0f, 5.0f));
    ASSERT_EQ(part->GetWaterHeight(), 32.0f);
    const std::vector<unsigned char> first = Write(part);
    CPart* copy = Make(" component \"96\"\n");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(copy, first)) << LogText();
    EXPECT_EQ(copy->GetOrigin().z, 5.0f);
    EXPECT_EQ(copy->GetWaterHeight(), 32.0f);
    EXPECT_EQ(Write(copy), first);
}

// A tick of interval 0 given without a phase, by the game or by a record
// read, starts at phase 0; the record written then reads back and writes
// the same bytes again.
TEST_F(PartRoundTripTest, AZeroIntervalTickWithoutAPhaseWritesARecordThatReadsBack)
{
    struct Case {
        const char* name;
        bool fromRecord; // the tick comes from a record read, not from the game
    };
    const Case cases[] = {{"set by the game", false}, {"read from a record", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.preloadedModel = &plate;
        CPart* part = Make(" component \"95\"\n");
        ASSERT_NE(part, nullptr);
        if (c.fromRecord) {
            // A record whose tick has interval 0 and a negative phase.
            part->SetTickEx(0.5f, 0.25f);
            std::vector<unsigned char> bytes = Write(part);
            // The phase, then the period, each a float of its own kind.
            std::vector<unsigned char> tick(10, kFloat);
            PutFloat(tick, 1, 0.25f);
            PutFloat(tick, 6, 0.5f);
            const std::size_t at = LastOf(bytes, tick);
            ASSERT_NE(at, std::string::npos);
            PutFloat(bytes, at + 1, -1.0f);
            PutFloat(bytes, at + 6, 0.0f);
            part = Make(" component \"95\"\n");
            ASSERT_NE(part, nullptr);
            ASSERT_TRUE(Read(part, bytes)) << LogText();
        } else {
            part->SetTickEx(0.0f, -1.0f);
        }
        float period = -1.0f, phase = -1.0f;
        ASSERT_TRUE(part->GetTick(period, phase));
        EXPECT_EQ(period, 0.0f);
        EXPECT_EQ(phase, 0.0f);
        const std::vector<unsigned char> first = Write(part);

        CPart* copy = Make(" component \"96\"\n");
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(Read(copy, first)) << LogText();
        EXPECT_EQ(Write(copy), first);
    }
}

TEST_F(PartRoundTripTest, ACorruptRecordFailsWithOneMessageAndLeavesThePartAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&, std::size_t record)> corrupt;
    };
    const Case cases[] = {
        {"health not a number",
         [](std::vector<unsigned char>& b, std::size_t at) { PutFloat(b, FloatAt(at, 0), std::nanf("")); }},
        {"an expiry time of infinity",
         [](std::vector<unsigned char>& b, std::size_t at) { PutFloat(b, FloatAt(at, 2), INFINITY); }},
        {"a body state of 2",
         [](std::vector<unsigned char>& b, std::size_t) {
             const std::size_t state = RestingStateOf(b);
             ASSERT_NE(state, std::string::npos);
             b[state] = 2;
         }},
        {"a body state of 7",
         [](std::vector<unsigned char>& b, std::size_t) {
             const std::size_t state = RestingStateOf(b);
             ASSERT_NE(state, std::string::npos);
             b[state] = 7;
         }},
    };
    game.preloadedModel = &plate;
    CPart* part = Make(" flags \"3\"\n component \"95\"\n");
    ASSERT_NE(part, nullptr);
    part->SetHealth(0.5f);
    part->CreatePhysicsBody(40.0f, false, 9u);
    const std::vector<unsigned char> good = Write(part);
    const std::size_t record = RecordOf(good);
    ASSERT_NE(record, std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        c.corrupt(bytes, record);
        CPart* copy = Make(" component \"96\"\n weight \"7\"\n");
        ASSERT_NE(copy, nullptr);
        physics.calls.clear();
        log.lines.clear();
        EXPECT_FALSE(Read(copy, bytes));
        std::size_t complaints = 0;
        for (const auto& line : log.lines)
            complaints += line.find("cannot be read") != std::string::npos;
        EXPECT_EQ(complaints, 1u) << LogText();
        EXPECT_EQ(copy->GetComponentStyle()->ID, 96) << "nothing of the record was taken";
        EXPECT_FLOAT_EQ(copy->GetHealth(), 1.0f);
        EXPECT_EQ(copy->GetPartFlags(), CPart::EPART_ACCEPTCONTACT | CPart::EPART_FIREONDAMAGE);
        EXPECT_EQ(copy->GetPhysics(), nullptr);
        EXPECT_TRUE(physics.calls.empty());
    }
}

// Deferred calls are not saved. A part saved after its destroy was asked and
// before the step it posted ran gets that step again after the load, once,
// with its "OnDestroy"; a part whose step has run (the wreck relics leave, a
// removed part deactivated) is not destroyed again.
TEST_F(PartRoundTripTest, APartSavedWhileItsDestroyWaitsIsDestroyedAfterTheLoad)
{
    struct Case {
        const char* name;
        int component; // 95 is removed, 99 leaves relics
        std::function<void(CPart*)> before;
        bool resumed;
    };
    const auto ask = [](CPart* part) { part->ScheduleDestroy(); };
    const auto askAndRun = [this](CPart* part) {
        part->ScheduleDestroy();
        game.deferred.Execute();
    };
    const Case cases[] = {
        {"the removal waits", 95, ask, true},
        {"the removal ran: the part is deactivated", 95, askAndRun, false},
        {"the relics wait, asked without a timer", 99, ask, true},
        {"the relics wait, asked by the timer of a part showing its wreck", 99,
         [this](CPart* part) {
             part->SetComponent(99, false);
             part->SetExpire(0.1f);
             world->UpdateTimer(0.2, 0.0);
             part->EOnFrame(nullptr, 0);
             ASSERT_EQ(game.deferred.GetCallCount(), 1u);
         },
         true},
        {"the relics ran: the wreck", 99, askAndRun, false},
        {"nothing was asked", 95, [](CPart*) {}, false},
    };
    game.preloadedModel = &plate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string keys = " id \"41\"\n component \"" + std::to_string(c.component) + "\"\n";
        CPart* part = MakeRecording(keys);
        ASSERT_NE(part, nullptr) << LogText();
        c.before(part);
        if (HasFatalFailure())
            return;
        const std::vector<unsigned char> saved = Write(part);
        // The world saved goes, and its waiting calls with it.
        part->Delete();
        ASSERT_EQ(game.deferred.GetCallCount(), 0u);

        CPart* copy = MakeRecording(" component \"96\"\n");
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(Read(copy, saved)) << LogText();
        EXPECT_EQ(Write(copy), saved);
        EXPECT_EQ(game.deferred.GetCallCount(), c.resumed ? 1u : 0u);
        // Under the part's exclusive key: a request now is dropped.
        if (c.resumed) {
            copy->ScheduleDestroy();
            EXPECT_EQ(game.deferred.GetCallCount(), 1u);
        }
        const int destroys = IntOf("Destroys");
        const bool deactivated = copy->IsDeactivated();
        game.deferred.Execute();
        EXPECT_EQ(IntOf("Destroys"), destroys + (c.resumed ? 1 : 0));
        EXPECT_FALSE(copy->IsDeleted()) << "a placed part stays in the world";
        if (c.component == 95) {
            EXPECT_EQ(copy->IsDeactivated(), c.resumed || deactivated);
        } else {
            EXPECT_TRUE(copy->GetPartFlags() & CPart::EPART_ALTMODEL);
            EXPECT_FLOAT_EQ(copy->GetExpireTime(), -1.0f);
            EXPECT_FALSE(copy->IsDeactivated());
        }
    }
}

TEST_F(PartRoundTripTest, ASavedModelOutsideTheDataRootsKeepsTheSourceModelWithAWarning)
{
    const char* const outside[] = {"/etc/passwd.xob", "models/../../x.xob", "C:\\models\\x.xob"};
    for (const char* name : outside) {
        SCOPED_TRACE(name);
        // A part saved while showing a model of that name.
        extraMeshes.push_back(std::make_unique<NamedMesh>(name));
        game.preloadedModel = extraMeshes.back().get();
        CPart* part = Make(" component \"95\"\n");
        ASSERT_NE(part, nullptr);
        const std::vector<unsigned char> saved = Write(part);
        game.preloadedModel = &plate;
        CPart* copy = Make(" component \"96\"\n");
        ASSERT_NE(copy, nullptr);
        log.lines.clear();
        ASSERT_TRUE(Read(copy, saved)) << LogText();
        EXPECT_NE(LogText().find("lies outside the data roots"), std::string::npos) << LogText();
        ASSERT_NE(copy->GetVObject(), nullptr);
        EXPECT_EQ(copy->GetVObject()->GetName(), qlr::CStr("models/plate.xob")) << "the Component row's model";
    }
}

} // namespace
