// The partitioned world's frame: Play's clock and script threads, ticks,
// the frame and post-frame events around the physics step, and deletion
// during the pass.
#include "bsp_fixture.h"
#include "physics/qlr_bulletmanager.h"
#include "recording_particles.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

class PassTest : public BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        Build8();
    }
    BoxEntity* Active(const char* name, uint events)
    {
        BoxEntity* e = NewBox(name, TFL_ACTIVE);
        if (e)
            e->SetEventMask(events);
        return e;
    }
};

TEST_F(PassTest, PlayClampsTheSliceAndRunsTheThreads)
{
    ASSERT_TRUE(Load("int n;\nvoid Sleeper()\n{\n    n = 1;\n    Sleep(10);\n    n = 2;\n}\n"
                     "void main() { thread Sleeper(); }\n"))
        << LogText();
    ASSERT_TRUE(Run());
    ASSERT_NE(world->GetScriptThreads(), nullptr);
    EXPECT_EQ(IntOf("n"), 1);

    // In edit mode the world's threads wait.
    world->SetEditMode(true);
    EXPECT_TRUE(world->Play(0.25, 3.0));
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_DOUBLE_EQ(world->GetElapsedTime(), 0.1);
    EXPECT_DOUBLE_EQ(world->GetTimeSlice(), 0.1);
    EXPECT_DOUBLE_EQ(world->GetTime(), 3.0);
    EXPECT_EQ(BaseWorld::m_pCurrent, nullptr);

    // A clamped slice of 0.1 gives the threads 10: the sleep of 10 ends.
    // The script frame runs twice, before and after the clock moves.
    world->SetEditMode(false);
    static std::vector<double> s_FrameSlices;
    s_FrameSlices.clear();
    const BaseWorld::ScriptFrameHook hook = BaseWorld::GetScriptFrameHook();
    BaseWorld::SetScriptFrameHook([](BaseWorld* w) { s_FrameSlices.push_back(w->GetElapsedTime()); });
    world->Play(0.25, 4.0);
    BaseWorld::SetScriptFrameHook(hook);
    EXPECT_EQ(s_FrameSlices, (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(IntOf("n"), 2);
    EXPECT_DOUBLE_EQ(world->GetElapsedTime(), 0.2);
    world->SetCurrent();
}

TEST_F(PassTest, TicksSendOneEventHoweverManyIntervalsPassed)
{
    BoxEntity* e = Active("e", 0);
    e->SetTickEx(0.05f, 0.0f);
    world->Play(0.07, 0.0);
    EXPECT_EQ(log.Count("e:tick"), 1);
    float interval = 0, elapsed = 0;
    ASSERT_TRUE(e->GetTick(interval, elapsed));
    EXPECT_NEAR(elapsed, 0.02f, 1e-6f);
    world->Play(0.01, 0.0);
    EXPECT_EQ(log.Count("e:tick"), 1);
    world->Play(0.03, 0.0);
    EXPECT_EQ(log.Count("e:tick"), 2);

    // Three intervals in one (clamped) slice: one tick, the rest kept.
    world->SetCurrent(); // Play leaves no world current
    BoxEntity* fast = Active("fast", 0);
    fast->SetTickEx(0.03f, 0.0f);
    world->Play(0.25, 0.0);
    EXPECT_EQ(log.Count("fast:tick"), 1);
    ASSERT_TRUE(fast->GetTick(interval, elapsed));
    EXPECT_NEAR(elapsed, 0.01f, 1e-5f);
    world->SetCurrent();
}

TEST_F(PassTest, FrameAndPostFrameAroundThePhysicsStep)
{
    BulletManager manager;
    manager.SetCurrent();
    PhysicsWorld* physics = manager.CreatePhysicsWorld(CStr("test"));
    ASSERT_NE(physics, nullptr);
    ASSERT_TRUE(physics->InitWorld(world, false, AAB(0, 0, 0, 0, 0, 0)));
    world->SetPhysics(physics);
    // The world's step names itself to the current particle system and
    // ends its simulation.
    recording_particles::RecordingParticles particles;
    const uint ended = particles.ended;
    BoxEntity* parent = Active("parent", EV_FRAME | EV_POSTFRAME);
    BoxEntity* child = Active("child", EV_FRAME | EV_POSTFRAME);
    BoxEntity* plain = Active("plain", EV_FRAME | EV_POSTSIMULATE);
    ASSERT_TRUE(parent->AddChild(child, 0xFFFFFFFFu));
    // A body for the step to move: a static box.
    PhysicsGeomDef def;
    def.geometry = physics->CreateBoxGeom(Vector3(32, 32, 32));
    def.material = manager.CloneMaterial(CStr("material/pass"), 0, nullptr);
    ASSERT_NE(physics->CreateStaticBody(plain, &def, 1, 0xFFFFFFFFu), nullptr);
    world->Play(0.05, 0.0);
    // The child is listed for the post-frame pass but only tops of
    // hierarchies receive it.
    EXPECT_EQ(log.Count("parent:frame"), 1);
    EXPECT_EQ(log.Count("child:frame"), 1);
    EXPECT_EQ(log.Count("plain:frame"), 1);
    EXPECT_EQ(log.Count("parent:postframe"), 1);
    EXPECT_EQ(log.Count("child:postframe"), 0);
    EXPECT_EQ(log.Count("plain:postframe"), 0);
    // The physics step ran once, between the frame and post-frame events.
    EXPECT_EQ(log.Count("plain:postsimulate"), 1);
    EXPECT_EQ(particles.ended, ended + 1);
    EXPECT_EQ(particles.lastBegun, identity::SerialOf(world));
    EXPECT_EQ(particles.lastEnded, identity::SerialOf(world));
    EXPECT_EQ(particles.GetCurrentWorld(), nullptr); // forgotten at the end
    size_t lastFrame = 0, firstPost = log.calls.size(), step = 0;
    for (size_t i = 0; i < log.calls.size(); ++i) {
        if (log.calls[i].find(":frame") != std::string::npos)
            lastFrame = i;
        if (log.calls[i].find(":postframe") != std::string::npos && i < firstPost)
            firstPost = i;
        if (log.calls[i] == "plain:postsimulate")
            step = i;
    }
    EXPECT_LT(lastFrame, step);
    EXPECT_LT(step, firstPost);
    physics->DestroyBody(plain);
    world->SetPhysics(nullptr);
    physics->Destroy();
    world->SetCurrent();
}

TEST_F(PassTest, EntitiesDeletedInThePassAreFreedOnceAtItsEnd)
{
    BoxEntity* doomed = Active("doomed", EV_FRAME | EV_POSTFRAME);
    doomed->deleteOnFrame = true;
    Active("other", EV_FRAME);
    const uint before = world->GetNumEntities();
    world->Play(0.05, 0.0);
    EXPECT_EQ(log.Count("doomed:frame"), 1);
    EXPECT_EQ(log.Count("doomed:postframe"), 0);
    EXPECT_EQ(log.Count("other:frame"), 1);
    EXPECT_EQ(world->GetNumDeletedEntities(), 0u);
    EXPECT_EQ(world->GetNumEntities(), before - 1);
    world->Play(0.05, 0.0);
    EXPECT_EQ(log.Count("doomed:frame"), 1);
    EXPECT_EQ(log.Count("other:frame"), 2);
    world->SetCurrent();
}

TEST_F(PassTest, EntitiesAddedDuringThePassAreVisitedOnce)
{
    // Each spawner makes one more active entity in its frame event. The
    // active set is in the order the entities were made, so every new one
    // lands behind all the spawners and gets its frame in this same pass;
    // nobody gets two.
    std::vector<BoxEntity*> spawners;
    for (int i = 0; i < 8; ++i) {
        BoxEntity* e = Active(("spawner" + std::to_string(i)).c_str(), EV_FRAME);
        e->spawn = boxes;
        spawners.push_back(e);
    }
    world->Play(0.05, 0.0);
    for (BoxEntity* s : spawners) {
        EXPECT_EQ(log.Count(s->name + ":frame"), 1) << s->name;
        ASSERT_NE(s->spawned, nullptr);
        EXPECT_EQ(log.Count(s->spawned->name + ":frame"), 1) << s->name;
    }
    world->Play(0.05, 0.0);
    for (BoxEntity* s : spawners) {
        EXPECT_EQ(log.Count(s->name + ":frame"), 2);
        EXPECT_EQ(log.Count(s->spawned->name + ":frame"), 2);
    }
    world->SetCurrent();
}

TEST_F(PassTest, TheFrameVisitsEntitiesInTheOrderTheyWereMade)
{
    // Made in one order, switched on in another, one switched off and on
    // again, one freed by an earlier entity's frame: the frame goes in the
    // order of making, whatever the entities' addresses, so two runs making
    // the same entities step them alike.
    std::vector<BoxEntity*> made;
    for (int i = 0; i < 6; ++i)
        made.push_back(NewBox(("e" + std::to_string(i)).c_str(), 0));
    for (int i = 5; i >= 0; --i) {
        made[static_cast<size_t>(i)]->SetEventMask(EV_FRAME);
        made[static_cast<size_t>(i)]->SetFlags(TFL_ACTIVE);
    }
    made[2]->ClearFlags(TFL_ACTIVE);
    made[2]->SetFlags(TFL_ACTIVE);
    made[1]->deleteOnFrame = true;
    world->Play(0.05, 0.0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"e0:frame", "e1:frame", "e2:frame", "e3:frame", "e4:frame",
                                                   "e5:frame"}));
    log.calls.clear();
    world->Play(0.05, 0.0);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"e0:frame", "e2:frame", "e3:frame", "e4:frame", "e5:frame"}));
    world->SetCurrent();
}

TEST_F(PassTest, UpdateEntitiesRelinksWithoutEvents)
{
    BoxEntity* e = NewBox("s", TFL_ACTIVE | TFL_VISIBLE | TFL_STATIC);
    e->SetEventMask(EV_FRAME);
    e->box = AAB(40, 40, 40, 50, 50, 50);
    e->SetFlags(TFL_USERBBOX | TFL_FORCEBBOX);
    world->UpdateEntity(e);
    EXPECT_EQ(LeavesOf(e).size(), 1u);
    e->box = AAB(200, 200, 200, 210, 210, 210);
    e->SetFlags(TFL_FORCEBBOX);
    e->DirtyFlags(TFL_UPDATE);
    world->UpdateEntities();
    EXPECT_EQ(log.Count("s:frame"), 0);
    const std::vector<uint> leaves = LeavesOf(e);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(world->GetModel().GetLeaf(leaves[0])->bounds.min.x, 192.0f);
}

} // namespace
} // namespace qlr_test

namespace qlr_test {
namespace {

TEST(ScratchArrays, FlushesGiveStorageBack)
{
    ScratchArray<uint> scratch;
    auto fill = [&](uint count, uint capacity) {
        scratch.items.Clear();
        scratch.items.SetCapacity(capacity);
        for (uint i = 0; i < count; ++i)
            scratch.items.Insert(i);
    };
    struct Case {
        uint count, capacity, level, after;
    };
    const Case cases[] = {
        {10, 74, 0, 74},  // 256 bytes unused: kept at level 0
        {10, 75, 0, 10},  // 260 bytes unused: shrunk
        {10, 11, 1, 10},  // any unused tail at other levels
        {0, 40, 1, 0},    // an empty array lets go
        {10, 40, 100, 0}, // level 100 releases it all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        fill(c.count, c.capacity);
        scratch.Flush(c.level);
        EXPECT_EQ(scratch.items.Capacity(), c.after);
        EXPECT_EQ(scratch.items.Count(), c.level == 100 ? 0 : c.count);
    }
    // In use by a pass: left alone.
    fill(10, 40);
    {
        ScratchUse<uint> use(scratch);
        scratch.Flush(100);
        EXPECT_EQ(scratch.items.Capacity(), 40u);
    }
    scratch.Flush(100);
    EXPECT_EQ(scratch.items.Capacity(), 0u);
}

} // namespace
} // namespace qlr_test
