// The door: its states and their timing from the "speed" key, a close asked
// while a unit holds it open, the automatic close, units (and nothing else)
// in its widened box, the lock over a navigation node, and its save record
// with the animation name a save may give.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/NavNode.h"
#include "ZeveDed/Entities/StandIns/StandInNavNodeLookup.h"
#include "impact_effects_bench.h"
#include "models/qlr_meshobject.h"
#include "part_world_test.h"
#include "support/log_capture.h"
#include "support/memory_save.h"

using namespace interactive_test;

namespace {

using game::Door2;

// A mesh model of a name and a box.
class BoxMesh : public qlr::MeshObject {
public:
    BoxMesh(const char* name, const qlr::AAB& box)
    {
        SetName(name);
        SetBoundingBox(box, 1.0f);
    }
};

// A world whose box query offers its entities in order (those the query's
// filter takes) and notes the box and matrix it was asked with.
class QueryWorld : public BenchWorld {
public:
    bool QueryEntitiesByOBB(qlr::_WNode*, const qlr::AAB& box, const qlr::Matrix43& m, qlr::EntityIterator* it,
                            qlr::uint flags) override
    {
        asked.push_back({box, m, flags});
        for (qlr::Entity* entity : inside)
            if (it->FilterEntity(entity) && !it->OnEntity(entity))
                return false;
        return true;
    }
    struct Query {
        qlr::AAB box;
        qlr::Matrix43 matrix;
        qlr::uint flags;
    };
    std::vector<Query> asked;
    std::vector<qlr::Entity*> inside;
};

class DoorTest : public part_test::PartWorldTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"component\" type=\"int\"/><key name=\"speed\" type=\"float\"/>"
               "<key name=\"special\" type=\"int\"/><key name=\"autoclose\" type=\"float\"/>"
               "<key name=\"animation\" type=\"string\"/><key name=\"model\" type=\"string\"/>"
               "<key name=\"soundset\" type=\"int\"/>";
    }
    std::string Script() const override
    {
        return "string heard;\n"
               "class EventDoor extends Door2\n{\n"
               "    void OnOpen() { heard = heard + \"open;\"; }\n"
               "    void OnClose() { heard = heard + \"close;\"; }\n}\n"
               "void Timers(Door2 d)\n{\n    d.AutoClose(5.0);\n    d.AutoOpen(0.5);\n}\n";
    }
    void SetUp() override
    {
        PartWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        // The door's world answers box queries.
        delete world;
        world = query = new QueryWorld();
        game.world = world;
        game::NavNodeLookup::Install(&nodes);
        // Sound set 50 gives the door its three sounds.
        sounds = new impact_bench::RecordingSounds();
        sounds->SetCurrent();
        fsfix::Write(folder.File("data/sounds/door.xml"),
                     "<definitions><setdef name=\"door\"><sound id=\"open\"/><sound id=\"close\"/>"
                     "<sound id=\"locked\"/></setdef></definitions>");
        ASSERT_TRUE(sounds->LoadSoundsetDefinitions("sounds/door.xml"));
        sounds->MakeShaders({"door_open", "door_close", "door_locked"});
        fsfix::Write(folder.File("data/sets/door.sset"),
                     "<soundset def=\"door\"><sound id=\"open\" shader=\"door_open\"/>"
                     "<sound id=\"close\" shader=\"door_close\"/><sound id=\"locked\" shader=\"door_locked\"/>"
                     "</soundset>");
        Store({{"SoundSet", {{50, {}}}}}, {{"SoundSet", {{50, {{"SetName", "sets/door.sset"}}}}}});
    }
    void TearDown() override
    {
        DeleteParts();
        game::NavNodeLookup::Install(nullptr);
        delete sounds;
        sounds = nullptr;
        PartWorldTest::TearDown();
    }
    // The shaders played so far, in order.
    std::vector<std::string> Played() const
    {
        std::vector<std::string> shaders;
        for (const impact_bench::Played& p : sounds->plays)
            shaders.push_back(p.shader);
        return shaders;
    }
    // A placed door of the event class from the keys.
    Door2* MakeDoor(const std::string& keys = "", const std::string& name = "door")
    {
        return dynamic_cast<Door2*>(
            MakeFromText("$ent Component " + name + " {\n coords \"0 0 0\"\n" + keys + "}\n", "EventDoor"));
    }
    std::string Heard()
    {
        const std::string text = TextOf("heard");
        return text == "<null>" ? "" : text;
    }
    // The world's frames of a sixteenth of a second each for dt seconds
    // (a multiple of that) of the door.
    void Frame(Door2& door, float dt)
    {
        for (float left = dt; left > 0.0f; left -= kSlice) {
            world->UpdateTimer(kSlice, 0.0);
            door.EOnFrame(nullptr, 0);
        }
    }
    static constexpr float kSlice = 0.0625f;

    QueryWorld* query = nullptr;
    impact_bench::RecordingSounds* sounds = nullptr;
    game::StandInNavNodeLookup nodes;
    BoxMesh panel{"models/door.xob", qlr::AAB(-100.0f, -5.0f, 0.0f, 100.0f, 5.0f, 300.0f)};
};

TEST_F(DoorTest, OpensAndClosesInTheTimeOfItsSpeedKey)
{
    struct Case {
        const char* speed;
        int steps; // quarter seconds from one end to the other
    };
    // Not positive: one second.
    const Case cases[] = {{"0", 4}, {"-3", 4}, {"0.5", 2}, {"2", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Door2* door = MakeDoor(std::string(" speed \"") + c.speed + "\"\n");
        ASSERT_NE(door, nullptr) << LogText();
        const std::string before = Heard();
        EXPECT_TRUE(door->IsClosed());
        door->Open();
        EXPECT_EQ(door->GetDoorState(), Door2::OPENING);
        EXPECT_TRUE(door->GetEventMask() & qlr::EV_FRAME);
        for (int i = 1; i < c.steps; ++i) {
            Frame(*door, 0.25f);
            EXPECT_EQ(door->GetDoorState(), Door2::OPENING) << "step " << i;
            EXPECT_FLOAT_EQ(door->GetOpenFraction(), float(i) / float(c.steps));
        }
        Frame(*door, 0.25f);
        EXPECT_TRUE(door->IsOpened());
        EXPECT_EQ(door->GetOpenFraction(), 1.0f);
        EXPECT_EQ(Heard(), before + "open;");
        EXPECT_FALSE(door->GetEventMask() & qlr::EV_FRAME) << "an open door rests";

        door->Close();
        EXPECT_EQ(door->GetDoorState(), Door2::CLOSING);
        for (int i = 1; i < c.steps; ++i)
            Frame(*door, 0.25f);
        EXPECT_EQ(door->GetDoorState(), Door2::CLOSING);
        // The position reaches 0 with the last step and the end past it.
        Frame(*door, 0.25f);
        Frame(*door, 0.25f);
        EXPECT_TRUE(door->IsClosed());
        EXPECT_EQ(door->GetOpenFraction(), 0.0f);
        EXPECT_EQ(Heard(), before + "open;close;");
    }
}

TEST_F(DoorTest, OpenAndCloseFromTheirOwnEndsAndTheLock)
{
    Door2* door = MakeDoor(" speed \"1\"\n");
    ASSERT_NE(door, nullptr);
    door->Close();
    EXPECT_TRUE(door->IsClosed()) << "closing a closed door does nothing";
    EXPECT_FALSE(door->GetEventMask() & qlr::EV_FRAME);

    door->Lock();
    door->Open();
    EXPECT_TRUE(door->IsClosed()) << "a locked door stays shut";
    EXPECT_TRUE(door->IsLocked());
    door->Unlock();
    door->Open();
    Frame(*door, 0.5f);
    // A close while it opens turns it at once.
    door->Close();
    EXPECT_EQ(door->GetDoorState(), Door2::CLOSING);
    EXPECT_EQ(door->GetTarget(), Door2::CLOSED);
    Frame(*door, 0.5f);
    Frame(*door, 0.25f);
    EXPECT_TRUE(door->IsClosed());

    // Locked while open: it can still be closed.
    door->Open();
    Frame(*door, 1.0f);
    ASSERT_TRUE(door->IsOpened());
    door->Lock();
    door->Close();
    EXPECT_EQ(door->GetDoorState(), Door2::CLOSING);
}

TEST_F(DoorTest, PlaysOpenCloseAndLockedFromItsSoundSet)
{
    Door2* door = MakeDoor(" speed \"1\"\n soundset \"50\"\n");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->GetSoundSetRow(), nullptr) << LogText();
    door->Lock();
    door->Open();
    EXPECT_EQ(Played(), std::vector<std::string>{"door_locked"}) << "a locked door only says so";
    door->Unlock();
    door->Open();
    Frame(*door, 1.0f);
    door->Open();
    door->Close();
    EXPECT_EQ(Played(), (std::vector<std::string>{"door_locked", "door_open", "door_close"}))
        << "opening an open door plays nothing";

    // Without a sound set a door opens silently.
    Door2* silent = MakeDoor(" speed \"1\"\n");
    ASSERT_NE(silent, nullptr);
    silent->Open();
    EXPECT_TRUE(silent->GetDoorState() == Door2::OPENING);
    EXPECT_EQ(Played().size(), 3u);
}

TEST_F(DoorTest, AutoCloseAndAutoOpenRunAfterTheirDelay)
{
    Door2* door = MakeDoor(" speed \"1\"\n");
    ASSERT_NE(door, nullptr);
    // The scripts' natives: a closed door only keeps the close's delay, and
    // opens half a second later.
    ASSERT_NE(context->CallFunction("Timers", static_cast<qlr::Instance*>(door)), nullptr) << LogText();
    EXPECT_EQ(door->GetAutoCloseDelay(), 5.0f);
    EXPECT_EQ(door->GetPendingAuto(), Door2::PENDING_OPEN);
    EXPECT_EQ(door->GetAutoTimer(), 0.5f);
    Frame(*door, 0.25f);
    EXPECT_TRUE(door->IsClosed());
    Frame(*door, 0.25f);
    EXPECT_EQ(door->GetDoorState(), Door2::OPENING);
    for (int i = 0; i < 4; ++i)
        Frame(*door, 0.25f);
    ASSERT_TRUE(door->IsOpened());
    // Open with the stored delay: it closes by itself 5 seconds later.
    EXPECT_EQ(door->GetPendingAuto(), Door2::PENDING_CLOSE);
    for (int i = 0; i < 19; ++i)
        Frame(*door, 0.25f);
    EXPECT_TRUE(door->IsOpened());
    Frame(*door, 0.25f);
    EXPECT_EQ(door->GetDoorState(), Door2::CLOSING);
}

TEST_F(DoorTest, OnlyAUnitInTheWidenedBoxHoldsTheDoorOpen)
{
    // A door that watches for units, as a model 200 wide, 10 thin and 300
    // high: the thin axis widens by 100 - 10 on each side.
    Door2* door = MakeDoor(" speed \"1\"\n special \"512\"\n");
    ASSERT_NE(door, nullptr);
    door->SetObject(&panel, nullptr);
    Made unit = Character();
    ASSERT_TRUE(unit);
    Door2* crate = MakeDoor();
    ASSERT_NE(crate, nullptr);

    query->inside = {crate};
    Frame(*door, 0.25f);
    EXPECT_TRUE(door->IsClosed()) << "a part in the way does not open it";
    ASSERT_FALSE(query->asked.empty());
    const qlr::AAB& box = query->asked.back().box;
    EXPECT_EQ(box.min.y, -95.0f);
    EXPECT_EQ(box.max.y, 95.0f);
    EXPECT_EQ(box.min.x, -100.0f);
    EXPECT_EQ(box.max.z, 300.0f);
    EXPECT_EQ(query->asked.back().flags, 2u);

    // A close asked while a unit holds it: it opens again and closes a
    // second after it is open once the unit has gone.
    query->inside = {crate, unit.get()};
    Frame(*door, 0.25f);
    EXPECT_EQ(door->GetDoorState(), Door2::OPENING);
    Frame(*door, 0.25f);
    door->Close();
    EXPECT_EQ(door->GetDoorState(), Door2::CLOSING);
    Frame(*door, 0.25f);
    EXPECT_EQ(door->GetDoorState(), Door2::OPENING) << "the unit reopens it";
    for (int i = 0; i < 4 && !door->IsOpened(); ++i)
        Frame(*door, 0.25f);
    ASSERT_TRUE(door->IsOpened());
    EXPECT_EQ(door->GetPendingAuto(), Door2::PENDING_CLOSE);
    EXPECT_EQ(door->GetAutoTimer(), 1.0f);
    // While the unit stays, every frame starts the delay again.
    for (int i = 0; i < 8; ++i)
        Frame(*door, 0.25f);
    EXPECT_TRUE(door->IsOpened());
    // The delay restarted in the unit's last frame runs out a second
    // after that frame began.
    query->inside.clear();
    for (int i = 0; i < 3; ++i)
        Frame(*door, 0.25f);
    EXPECT_TRUE(door->IsOpened());
    Frame(*door, 0.25f);
    EXPECT_EQ(door->GetDoorState(), Door2::CLOSING);

    // A locked door does not look.
    door->Lock();
    const std::size_t asked = query->asked.size();
    query->inside = {unit.get()};
    Frame(*door, 0.25f);
    EXPECT_EQ(query->asked.size(), asked);
    EXPECT_EQ(door->GetDoorState(), Door2::CLOSING);
}

TEST_F(DoorTest, TheWidenedBoxGrowsTheThinnestAxisByHalfTheNext)
{
    struct Case {
        const char* what;
        qlr::AAB box;
        qlr::AAB wide;
    };
    const Case cases[] = {
        {"thin along x: by half of y", qlr::AAB(0, 0, 0, 2, 40, 60), qlr::AAB(-18, 0, 0, 20, 40, 60)},
        {"thin along y: by half of x", qlr::AAB(0, 0, 0, 40, 2, 60), qlr::AAB(0, -18, 0, 40, 20, 60)},
        // The third axis is its own next: it grows by half its size less
        // its size, which narrows it.
        {"thin along z: by its own half less itself", qlr::AAB(0, 0, 0, 40, 60, 2), qlr::AAB(0, 0, 1, 40, 60, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qlr::AAB wide = Door2::ObstructionBox(c.box);
        EXPECT_EQ(wide.min.x, c.wide.min.x);
        EXPECT_EQ(wide.min.y, c.wide.min.y);
        EXPECT_EQ(wide.min.z, c.wide.min.z);
        EXPECT_EQ(wide.max.x, c.wide.max.x);
        EXPECT_EQ(wide.max.y, c.wide.max.y);
        EXPECT_EQ(wide.max.z, c.wide.max.z);
    }
}

TEST_F(DoorTest, TheLockBlocksADoorNodeAndTheUnlockFreesIt)
{
    // The model's centre lies at (0, 0, 150) in the world.
    auto& doorNode = nodes.AddNode(qlr::AAB(-10, -10, 140, 10, 10, 160), game::NavNode::DoorKind);
    Door2* door = MakeDoor("", "gate");
    ASSERT_NE(door, nullptr);
    door->SetObject(&panel, nullptr);
    door->Lock();
    EXPECT_TRUE(doorNode.IsBlocked());
    EXPECT_EQ(doorNode.attached, std::vector<std::string>{"gate"});
    door->Lock();
    EXPECT_EQ(doorNode.attached.size(), 1u) << "locking twice blocks once";
    door->Unlock();
    EXPECT_FALSE(doorNode.IsBlocked());
    EXPECT_FALSE(door->HasLockObstacle());

    // Over a node of another kind, or over none, the lock only locks.
    auto& road = nodes.AddNode(qlr::AAB(990, -10, 140, 1010, 10, 160), 1);
    door->SetOrigin(qlr::Vector3(1000.0f, 0.0f, 0.0f));
    door->Lock();
    EXPECT_TRUE(door->IsLocked());
    EXPECT_FALSE(road.IsBlocked());
    EXPECT_FALSE(door->HasLockObstacle());
    door->Unlock();
    door->SetOrigin(qlr::Vector3(5000.0f, 0.0f, 0.0f));
    door->Lock();
    EXPECT_TRUE(door->IsLocked());
    EXPECT_FALSE(door->HasLockObstacle());
}

class DoorSaveTest : public DoorTest {
protected:
    std::vector<unsigned char> Write(Door2* door)
    {
        MemorySave save;
        EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { door->Serialize(out); }));
        return save.Bytes();
    }
    bool Read(Door2* door, const std::vector<unsigned char>& bytes)
    {
        MemorySave save;
        save.SetBytes(bytes);
        bool failed = false;
        const bool loaded = save.Load([&](qlr::SerializeInputAdapter& in) {
            door->Serialize(in);
            failed = in.HasReadError();
        });
        return loaded && !failed;
    }
};

TEST_F(DoorSaveTest, TheRecordReadsBackToTheSameBytes)
{
    auto& doorNode = nodes.AddNode(qlr::AAB(-10, -10, 140, 10, 10, 160), game::NavNode::DoorKind);
    Door2* door = MakeDoor(" speed \"2\"\n autoclose \"3\"\n", "gate");
    ASSERT_NE(door, nullptr);
    door->SetObject(&panel, nullptr);
    door->SetEntityContentId(12);
    door->Open();
    Frame(*door, 0.5f);
    door->AutoOpen(4.0f);
    door->Lock();
    const std::vector<unsigned char> first = Write(door);

    Door2* fresh = MakeDoor("", "gate2");
    ASSERT_NE(fresh, nullptr);
    fresh->SetObject(&panel, nullptr);
    ASSERT_TRUE(Read(fresh, first)) << LogText();
    EXPECT_EQ(Write(fresh), first);
    EXPECT_EQ(fresh->GetDoorState(), Door2::OPENING);
    EXPECT_EQ(fresh->GetOpenFraction(), 0.25f);
    EXPECT_EQ(fresh->GetPendingAuto(), Door2::PENDING_OPEN);
    EXPECT_EQ(fresh->GetAutoTimer(), 4.0f);
    EXPECT_EQ(fresh->GetAutoCloseDelay(), 3.0f);
    EXPECT_EQ(fresh->GetEntityContentId(), 12);
    EXPECT_TRUE(fresh->IsLocked());
    EXPECT_TRUE(fresh->GetEventMask() & qlr::EV_FRAME) << "a moving door goes on moving";
    // The loaded lock takes the node as well.
    EXPECT_EQ(doorNode.attached.size(), 2u);
}

TEST_F(DoorSaveTest, ARecordThatCannotBeReadLeavesTheDoor)
{
    Door2* door = MakeDoor(" speed \"2\"\n");
    ASSERT_NE(door, nullptr);
    door->Open();
    std::vector<unsigned char> bytes = Write(door);
    Door2* fresh = MakeDoor();
    ASSERT_NE(fresh, nullptr);
    const std::vector<unsigned char> before = Write(fresh);
    // Cut inside the part record.
    bytes.resize(bytes.size() - 12);
    EXPECT_FALSE(Read(fresh, bytes));
    EXPECT_EQ(Write(fresh), before);
}

TEST_F(DoorSaveTest, ASavedAnimationIsResolvedOnlyInsideTheDataRoots)
{
    Door2* door = MakeDoor();
    ASSERT_NE(door, nullptr);
    door->SetObject(&panel, nullptr);
    struct Case {
        const char* name;
        bool refused;
    };
    const Case cases[] = {
        {"/etc/passwd", true},       {"\\\\server\\share\\door.anm", true}, {"C:/games/door.anm", true},
        {"anims/../../x.anm", true}, {"..\\door.anm", true},                   {"anims/door_open.anm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A closed door's record naming the animation, then the part record.
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
            out.WriteString(qlr::CStr(c.name));
            for (int i = 0; i < 4; ++i)
                out.WriteUInt32(0xFFFFFFFFu);
            out.WriteUInt8(Door2::CLOSED);
            out.WriteUInt8(Door2::PENDING_NONE);
            out.WriteUInt8(Door2::CLOSED);
            for (float v : {0.0f, 1.0f, 0.0f, 0.0f})
                out.WriteFloat(v);
            out.WriteUInt32(0);
            out.WriteUInt32(0xFFFFFFFFu);
            out.WriteUInt32(0xFFFFFFFFu);
            door->CPart::Serialize(out);
        }));
        Door2* fresh = MakeDoor();
        ASSERT_NE(fresh, nullptr);
        fresh->SetObject(&panel, nullptr);
        log.lines.clear();
        ASSERT_TRUE(Read(fresh, save.Bytes())) << LogText();
        EXPECT_EQ(LogText().find("lies outside the data roots") != std::string::npos, c.refused) << LogText();
        EXPECT_EQ(fresh->GetAnimation(), nullptr) << "no animation of that name is loaded";
        EXPECT_TRUE(fresh->IsClosed());
    }
}

} // namespace
