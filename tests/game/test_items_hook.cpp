// The Rizir's cargo hook at a fixed frame of 1/60 s: lowering and raising
// in a second, an instant grab that puts the four ropes on the cargo's
// attachment points (the right-hand ropes at the points mirrored across
// the cargo), a grab in flight that leaves the ropes where the lowering
// left them, the release, a hook that needs cargo rising again without
// it, and its save record.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Items/RizirHook.h"
#include "item_bench.h"
#include "script/qlr_scriptcontext.h"
#include "support/identity.h"
#include "support/memory_save.h"

using namespace item_test;
using game::RizirHook;

namespace {

constexpr double kHookFrame = 1.0 / 60.0;

// A cargo of the Cargo row.
class HookCargo : public game::GameEntity {
public:
    HookCargo() : GameEntity(nullptr, nullptr) {}
    const CCargoTemplate* GetCargoTemplate() override { return row; }
    const CCargoTemplate* row = nullptr;
};

// A holder that carries the cargo the test gives it.
class LiftingHolder : public FakeHolder {
public:
    game::GameEntity* GetHolderCargo() override { return cargo; }
    game::GameEntity* cargo = nullptr;
};

// Cargo row 85 (front point 40, 12, -8; back point -36, 10, -6); hooks 980
// (Equipment row 64, unlimited) and 981 (Equipment row 65, RequireCargo).
std::map<std::string, Rows> HookRows()
{
    std::map<std::string, Rows> rows = ItemRows();
    rows["Cargo"][85] = {{"FX", 40.0f}, {"FY", 12.0f}, {"FZ", -8.0f}, {"BX", -36.0f}, {"BY", 10.0f}, {"BZ", -6.0f}};
    rows["Equipment"][64] = {{"Count", -1}};
    rows["Equipment"][65] = {{"Count", -1}, {"RequireCargo", 1.0f}};
    rows["Item"][980] = {{"Equipment", 64}, {"Visible", 1.0f}};
    rows["Item"][981] = {{"Equipment", 65}, {"Visible", 1.0f}};
    return rows;
}

class HookTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        if (HasFatalFailure())
            return;
        Store(HookRows());
        world->UpdateTimer(kHookFrame, 0.0);
        cargo.row = store->GetCargoList()->GetById(85);
        ASSERT_NE(cargo.row, nullptr);
        // The cargo hangs below, turned a quarter round.
        qlr::Matrix43 m(qlr::Matrix33::RotationZ(90.0f), qlr::Vector3(100.0f, 50.0f, -200.0f));
        cargo.ISetMatrix(m);
        // Known to the scripts, as the game's entities are.
        qlr::ScriptContext::RegisterInstance(&cargo);
    }
    void TearDown() override
    {
        qlr::ScriptContext::UnregisterInstance(&cargo);
        DeleteParts();
        ItemTest::TearDown();
    }
    // A hook of the scripts' class and the Item row, held by the holder
    // (none: by nobody), standing at (0, 0, 32).
    RizirHook* MakeHook() { return MakeHook(980, &holder); }
    RizirHook* MakeHook(int item, FakeHolder* by)
    {
        auto* hook = Make<RizirHook>("RizirHook");
        if (!hook)
            return nullptr;
        if (by)
            hook->SetOwner(by);
        hook->SetItem(item, true);
        qlr::Matrix43 m(true);
        m.m[3] = qlr::Vector3(0.0f, 0.0f, 32.0f);
        hook->ISetMatrix(m);
        return hook;
    }
    // Frames until the hook's state is no longer the one it had (at most
    // three seconds).
    static int FramesInState(RizirHook& hook)
    {
        const int state = hook.GetHookState();
        int frames = 0;
        while (hook.GetHookState() == state && frames < 180) {
            hook.Simulate(false);
            ++frames;
        }
        return frames;
    }
    std::vector<unsigned char> Write(RizirHook& hook)
    {
        MemorySave save;
        EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { hook.Serialize(out); }));
        return save.Bytes();
    }
    bool Read(RizirHook& hook, const std::vector<unsigned char>& bytes)
    {
        MemorySave save;
        save.SetBytes(bytes);
        bool failed = false;
        const bool loaded = save.Load([&](qlr::SerializeInputAdapter& in) {
            hook.Serialize(in);
            failed = in.HasReadError();
        });
        return loaded && !failed;
    }

    FakeHolder holder;
    HookCargo cargo;
};

TEST_F(HookTest, TheHookLowersAndRisesInASecond)
{
    struct Case {
        const char* what;
        bool instant;
        int loweringFrames; // 0: down at once
        float extent;       // once down
    };
    const Case cases[] = {
        {"a grab in flight", false, 60, 0.0f},
        {"an instant grab", true, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RizirHook* hook = MakeHook();
        ASSERT_NE(hook, nullptr) << LogText();
        EXPECT_TRUE(hook->IsHookSteady());
        EXPECT_TRUE(hook->HasHookFlag(RizirHook::HOOK_ROPES_IDLE));
        hook->Attach(&cargo, c.instant);
        EXPECT_EQ(identity::SerialOf(hook->GetCargo()), identity::SerialOf(&cargo));
        EXPECT_EQ(hook->GetFrontPoint(), qlr::Vector3(40.0f, 12.0f, -8.0f));
        EXPECT_EQ(hook->GetBackPoint(), qlr::Vector3(-36.0f, 10.0f, -6.0f));
        EXPECT_TRUE(hook->HasHookFlag(RizirHook::HOOK_LOWER));
        if (c.loweringFrames) {
            EXPECT_TRUE(hook->HasHookFlag(RizirHook::HOOK_ATTACH_PENDING));
            EXPECT_FALSE(hook->HasHookFlag(RizirHook::HOOK_CARRYING)) << "not before it is down";
            hook->Simulate(false);
            EXPECT_EQ(hook->GetHookState(), RizirHook::LOWERING);
            EXPECT_FALSE(hook->IsHookSteady());
            EXPECT_NEAR(hook->GetLowering(), 1.0f / 60.0f, 1e-6f);
            EXPECT_NEAR(1 + FramesInState(*hook), c.loweringFrames, 1);
        }
        EXPECT_EQ(hook->GetHookState(), RizirHook::LOWERED);
        EXPECT_TRUE(hook->IsHookSteady());
        EXPECT_TRUE(hook->HasHookFlag(RizirHook::HOOK_CARRYING));
        EXPECT_FALSE(hook->HasHookFlag(RizirHook::HOOK_ATTACH_PENDING));
        EXPECT_FALSE(hook->HasHookFlag(RizirHook::HOOK_ROPES_IDLE));
        EXPECT_EQ(hook->GetLowering(), 1.0f);
        EXPECT_EQ(hook->GetExtent(), c.extent);
        EXPECT_TRUE(hook->IsGearActive());

        // The release: after an instant grab the hook rises over a second
        // and forgets the cargo; after a grab in flight it stays down.
        hook->Attach(nullptr, false);
        EXPECT_EQ(hook->GetCargo(), nullptr);
        EXPECT_FALSE(hook->IsGearActive());
        EXPECT_EQ(hook->HasHookFlag(RizirHook::HOOK_LOWER), !c.instant);
        hook->Simulate(false);
        if (!c.instant) {
            EXPECT_EQ(hook->GetHookState(), RizirHook::LOWERED);
            hook->Attach(nullptr, true);
            hook->Simulate(false);
        }
        EXPECT_EQ(hook->GetHookState(), RizirHook::RAISING);
        EXPECT_NEAR(1 + FramesInState(*hook), 60, 1);
        EXPECT_EQ(hook->GetHookState(), RizirHook::RAISED);
        EXPECT_EQ(hook->GetLowering(), 0.0f);
        EXPECT_EQ(hook->GetExtent(), 0.0f);
        EXPECT_FALSE(hook->HasHookFlag(RizirHook::HOOK_CARRYING));
        EXPECT_TRUE(hook->HasHookFlag(RizirHook::HOOK_ROPES_IDLE));
        hook->Simulate(false);
        EXPECT_EQ(hook->GetHookState(), RizirHook::RAISED) << "it stays up";
        // The engage hooks mark it carrying and no longer.
        hook->Engage();
        EXPECT_TRUE(hook->HasHookFlag(RizirHook::HOOK_CARRYING));
        hook->Disengage();
        EXPECT_FALSE(hook->HasHookFlag(RizirHook::HOOK_CARRYING));
    }
}

TEST_F(HookTest, AnInstantGrabPutsTheRopesOnTheCargosPointsWithTheRightOnesMirrored)
{
    RizirHook* hook = MakeHook();
    ASSERT_NE(hook, nullptr) << LogText();
    for (unsigned rope = 0; rope < RizirHook::ROPES; ++rope)
        EXPECT_EQ(hook->RopeOrigin(rope), qlr::Vector3(0.0f, 0.0f, 0.0f)) << "no cargo: the rest origin";
    hook->Attach(&cargo, true);
    // The cargo's frame turns its x onto the world's y; the points, less
    // the hook's 32 units of height.
    const qlr::Vector3 expected[RizirHook::ROPES] = {
        qlr::Vector3(88.0f, 90.0f, -240.0f),  // front left: (40, 12, -8)
        qlr::Vector3(112.0f, 90.0f, -240.0f), // front right: (40, -12, -8)
        qlr::Vector3(90.0f, 14.0f, -238.0f),  // back left: (-36, 10, -6)
        qlr::Vector3(110.0f, 14.0f, -238.0f), // back right: (-36, -10, -6)
    };
    for (unsigned rope = 0; rope < RizirHook::ROPES; ++rope) {
        const qlr::Vector3 at = hook->RopeOrigin(rope);
        EXPECT_NEAR(at.x, expected[rope].x, 1e-3f) << rope;
        EXPECT_NEAR(at.y, expected[rope].y, 1e-3f) << rope;
        EXPECT_NEAR(at.z, expected[rope].z, 1e-3f) << rope;
    }

    // After a grab in flight the extent stays 0: the ropes keep their
    // frames.
    RizirHook* flying = MakeHook();
    ASSERT_NE(flying, nullptr);
    flying->Attach(&cargo, false);
    for (int frame = 0; frame < 70; ++frame)
        flying->Simulate(false);
    ASSERT_EQ(flying->GetHookState(), RizirHook::LOWERED);
    for (unsigned rope = 0; rope < RizirHook::ROPES; ++rope)
        EXPECT_EQ(flying->RopeOrigin(rope), qlr::Vector3(0.0f, 0.0f, 0.0f)) << rope;
}

TEST_F(HookTest, AHookThatNeedsCargoRisesAgainWithoutIt)
{
    for (const bool carrying : {true, false}) {
        SCOPED_TRACE(carrying);
        LiftingHolder lifter;
        lifter.cargo = carrying ? &cargo : nullptr;
        RizirHook* hook = MakeHook(981, &lifter);
        ASSERT_NE(hook, nullptr) << LogText();
        EXPECT_TRUE(hook->RequiresCargo());
        hook->Attach(&cargo, false);
        for (int frame = 0; frame < 150; ++frame)
            hook->Simulate(false);
        EXPECT_EQ(hook->GetHookState(), carrying ? RizirHook::LOWERED : RizirHook::RAISED);
        EXPECT_EQ(hook->HasHookFlag(RizirHook::HOOK_LOWER), carrying);
        hook->SetOwner(nullptr);
    }
}

TEST_F(HookTest, TheSaveRecordIsTheGearsThenTheHooksAndReadsBackByteForByte)
{
    // Rising after an instant grab and its release: the points kept, the
    // cargo let go (a reference into a save names an entity of that save,
    // so the hook is held by nobody).
    RizirHook* hook = MakeHook(980, nullptr);
    ASSERT_NE(hook, nullptr) << LogText();
    hook->Attach(&cargo, true);
    hook->Attach(nullptr, true);
    for (int frame = 0; frame < 20; ++frame)
        hook->Simulate(false);
    ASSERT_EQ(hook->GetHookState(), RizirHook::RAISING);
    hook->SetEditorFlag(true);
    const std::vector<unsigned char> bytes = Write(*hook);

    RizirHook* back = MakeHook(981, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(Read(*back, bytes)) << LogText();
    EXPECT_EQ(back->GetHookState(), hook->GetHookState());
    EXPECT_EQ(back->GetHookFlags(), hook->GetHookFlags());
    EXPECT_EQ(back->GetLowering(), hook->GetLowering());
    EXPECT_EQ(back->GetExtent(), hook->GetExtent());
    EXPECT_EQ(back->GetFrontPoint(), hook->GetFrontPoint());
    EXPECT_EQ(back->GetBackPoint(), hook->GetBackPoint());
    EXPECT_EQ(back->GetCargo(), nullptr);
    EXPECT_EQ(back->GetCharges(), -1);
    EXPECT_EQ(Write(*back), bytes);

    // A record cut short is refused and leaves the hook as it was.
    RizirHook* fresh = MakeHook(980, nullptr);
    ASSERT_NE(fresh, nullptr);
    const std::vector<unsigned char> before = Write(*fresh);
    std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 40);
    EXPECT_FALSE(Read(*fresh, cut));
    EXPECT_EQ(Write(*fresh), before);
}

} // namespace
