// The controlled unit's target lock: the cones it measures with, three
// seconds of locking with a beep every 0.8 s, the locked loop, the second of
// grace out of range, the announced target and god mode's events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/Strategy/LockQuery.h"
#include "math/qlr_matrix.h"
#include "selection_fixture.h"
#include "sound/qlr_xaudio2system.h"

using selection_test::SideRig;

namespace {

// The engine's sound system, kept from its device: every sound played is
// written down by its shader's name, scene and flags and answered with a
// handle of its own (1, 2, ...); every stop too.
class RecordingSounds : public qlr::XAudio2System {
public:
    struct Played {
        std::string name;
        qlr::uint scene, flags, handle;
        float start;
    };
    std::vector<Played> played;
    std::vector<qlr::uint> stopped;

    RecordingSounds()
    {
        for (const char* name : {"fx/beep_locking", "fx/beep_locked_loop"})
            CreateShader(qlr::CStr(name));
    }
    qlr::XSoundShader* GetShader(qlr::CStr name, qlr::uint flags) override
    {
        m_asked = name.cstr() ? name.cstr() : "";
        return XAudio2System::GetShader(name, flags);
    }
    using XAudio2System::GetShader;
    qlr::uint Play(qlr::uint scene, qlr::XSoundShader*, qlr::uint flags, qlr::XSoundSource*, float start) override
    {
        played.push_back({m_asked, scene, flags, qlr::uint(played.size() + 1), start});
        return played.back().handle;
    }
    bool StopSound(qlr::uint handle, qlr::uint) override
    {
        stopped.push_back(handle);
        return true;
    }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const Played& p : played)
            n += p.name == name ? 1 : 0;
        return n;
    }

private:
    std::string m_asked;
};

struct LockRig : SideRig {
    RecordingSounds* sounds = new RecordingSounds();
    game::Unit enemy{nullptr, nullptr};
    std::vector<qlr::Entity*> targets{&enemy};
    static constexpr float Frame = 0.05f;

    LockRig()
    {
        sounds->SetCurrent();
        player.SetControlled(true);
        player.SetCurrentObject(Unit(1));
        Unit(1)->SetOrigin(qlr::Vector3(0.0f, 0.0f, 0.0f));
        Ahead();
        session.events.clear();
        session.calls.clear();
    }
    ~LockRig() { sounds->Release(); }
    void Ahead() { enemy.SetOrigin(qlr::Vector3(2000.0f, 0.0f, 0.0f)); }
    void Behind() { enemy.SetOrigin(qlr::Vector3(-2000.0f, 0.0f, 0.0f)); }
    void Step() { player.UpdateTargetLock(targets, Unit(1), true, Frame); }
    // Steps until the lock completes; the frames it took.
    int StepToLocked()
    {
        int frames = 0;
        while (player.GetLockPhase() != 2 && frames < 100)
            Step(), ++frames;
        return frames;
    }
};

qlr::Matrix43 AimAlongX()
{
    qlr::Matrix43 aim(true);
    return aim;
}

} // namespace

TEST(TargetLockTest, TheConesMeasureFromTheirStartAndWidenWithTheRange)
{
    const qlr::Matrix43 aim = AimAlongX();
    struct Case {
        const char* what;
        qlr::Vector3 target;
        int lockMode;
        float autoAim;
        bool lock, near;
    };
    const std::vector<Case> cases = {
        {"straight ahead", {2000.0f, 0.0f, 0.0f}, 0, 1.0f, true, true},
        {"behind", {-2000.0f, 0.0f, 0.0f}, 0, 1.0f, false, false},
        {"too close to the start", {100.0f, 0.0f, 0.0f}, 0, 1.0f, false, false},
        // The lock cone reaches past 9600 (to 9728 from its start).
        {"past the near cone's range", {8000.0f, 0.0f, 0.0f}, 0, 1.0f, true, false},
        {"past every range", {10000.0f, 0.0f, 0.0f}, 0, 1.0f, false, false},
        {"off the axis beyond the near radius", {2000.0f, 500.0f, 0.0f}, 0, 1.0f, true, false},
        {"no auto-aim closes the near cone", {2000.0f, 0.0f, 0.0f}, 0, 0.0f, true, false},
    };
    LockQuery& query = LockQuery::Get();
    for (const Case& c : cases) {
        query.Measure(aim, c.lockMode, c.target, c.autoAim);
        EXPECT_EQ(query.GetLockDistance() > 0.0f, c.lock) << c.what;
        EXPECT_EQ(query.GetNearDistance() > 0.0f, c.near) << c.what;
    }
    // A lock mode drops the aim's climb, without making the direction whole
    // again: aimed up at 45 degrees, a target on the level ahead counts.
    qlr::Matrix43 climbing(true);
    climbing.m[0] = qlr::Vector3(std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    query.Measure(climbing, 0, qlr::Vector3(3000.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(query.GetLockDistance(), 0.0f);
    query.Measure(climbing, 1, qlr::Vector3(3000.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_GT(query.GetLockDistance(), 0.0f);
    // The shortened direction puts the ray's points nearer than their range.
    const float s = 3000.0f - 128.0f * std::sqrt(0.5f);
    EXPECT_NEAR(query.GetLockDistance(), 3000.0f - s * std::sqrt(0.5f), 0.5f);
}

TEST(TargetLockTest, LockingBeepsEveryEightTenthsAndCompletesAfterThreeSeconds)
{
    LockRig rig;
    rig.Step();
    // The first frame starts the lock: locking, nothing measured yet.
    EXPECT_EQ(rig.player.GetLockPhase(), 1);
    EXPECT_EQ(rig.player.GetLockTimer(), 0.0f);
    EXPECT_EQ(rig.player.GetLockedTarget(), nullptr) << "not locked while locking";
    EXPECT_EQ(rig.session.events, std::vector<std::string>{"target_lock"});
    EXPECT_EQ(rig.session.calls.back(), "marker set");

    std::vector<int> beeps;
    int completed = 0;
    for (int frame = 2; frame <= 70 && !completed; ++frame) {
        const size_t before = rig.sounds->played.size();
        rig.Step();
        if (rig.sounds->played.size() > before && rig.sounds->played.back().name == "fx/beep_locking")
            beeps.push_back(frame);
        if (rig.player.GetLockPhase() == 2)
            completed = frame;
    }
    // Frames of 0.05 s from the lock's first: beeps at 0.8, 1.6 and 2.4 s,
    // the lock complete 3.0 s after the frame it started (sixty frames of
    // 0.05 s add up to a hair under 3.0, so it may take one frame more).
    EXPECT_EQ(beeps, (std::vector<int>{16, 32, 48}));
    EXPECT_NEAR(float(completed - 1) * LockRig::Frame, 3.0f, LockRig::Frame * 1.01f);
    ASSERT_NE(rig.player.GetLockedTarget(), nullptr);
    ASSERT_FALSE(rig.sounds->played.empty());
    const RecordingSounds::Played& loop = rig.sounds->played.back();
    EXPECT_EQ(loop.name, "fx/beep_locked_loop");
    // Every beep plays from its start (the last argument is a start position).
    for (const auto& played : rig.sounds->played)
        EXPECT_EQ(played.start, 0.0f) << played.name;
    EXPECT_EQ(loop.flags, 0x40000u);
    EXPECT_EQ(loop.scene, 3u);
    EXPECT_EQ(rig.sounds->played.front().flags, 0x50000u);
    EXPECT_EQ(rig.sounds->played.front().scene, 3u);
    // The loop plays once however long the lock holds.
    for (int i = 0; i < 40; ++i)
        rig.Step();
    EXPECT_EQ(rig.sounds->Count("fx/beep_locked_loop"), 1);
    EXPECT_EQ(rig.sounds->Count("fx/beep_locking"), 3);
}

TEST(TargetLockTest, ALockedTargetHasASecondOfGraceOutOfRange)
{
    LockRig rig;
    rig.StepToLocked();
    ASSERT_EQ(rig.player.GetLockPhase(), 2);
    const qlr::uint loop = rig.player.GetLockBeepHandle();
    ASSERT_NE(loop, 0u);

    // 0.9 s out of range, then back: still locked, the grace starts again.
    rig.Behind();
    for (int i = 0; i < 18; ++i)
        rig.Step();
    EXPECT_EQ(rig.player.GetLockPhase(), 2);
    rig.Ahead();
    rig.Step();
    EXPECT_EQ(rig.player.GetLockTimer(), 0.0f);

    // 1.0 s out of range: released, the loop stopped, the marker cleared.
    rig.Behind();
    for (int i = 0; i < 19; ++i)
        rig.Step();
    EXPECT_EQ(rig.player.GetLockPhase(), 2) << "0.95 s";
    rig.Step();
    EXPECT_EQ(rig.player.GetLockPhase(), 0);
    EXPECT_EQ(rig.player.GetLockedTarget(), nullptr);
    EXPECT_EQ(rig.player.GetLockTarget(), nullptr);
    EXPECT_EQ(rig.sounds->stopped, std::vector<qlr::uint>{loop});
    EXPECT_EQ(rig.player.GetLockBeepHandle(), 0u);
    EXPECT_EQ(rig.session.calls.back(), "marker cleared");
}

TEST(TargetLockTest, LockingIsLostOutOfRangeOrWhenTheTargetIsAWreck)
{
    {
        LockRig rig;
        for (int i = 0; i < 10; ++i)
            rig.Step();
        ASSERT_EQ(rig.player.GetLockPhase(), 1);
        // Out of the cone while locking: released at once; the candidate
        // went with it, so nothing locks again.
        rig.Behind();
        rig.Step();
        EXPECT_EQ(rig.player.GetLockPhase(), 0);
        EXPECT_EQ(rig.player.GetLockCandidate(), nullptr);
        rig.Step();
        EXPECT_EQ(rig.player.GetLockTarget(), nullptr);
        // The beep timer's rest still runs down to a stop.
        EXPECT_TRUE(rig.sounds->stopped.empty()) << "no loop was playing";
    }
    {
        LockRig rig;
        rig.StepToLocked();
        ASSERT_EQ(rig.player.GetLockPhase(), 2);
        rig.enemy.SetTraits(game::InteractiveEntity::Wreck);
        rig.Step();
        EXPECT_EQ(rig.player.GetLockPhase(), 0);
        EXPECT_EQ(rig.sounds->stopped.size(), 1u) << "the loop stops with the lock";
    }
    {
        // A unit that is not the side's current object has no driver to
        // lock with; its near cone still finds the target.
        LockRig rig;
        rig.player.SetCurrentObject(rig.Unit(2));
        rig.Step();
        EXPECT_EQ(rig.player.GetLockCandidate(), nullptr);
        EXPECT_NE(rig.player.GetNearestTarget(), nullptr);
    }
}

TEST(TargetLockTest, TheAnnounceKeyAnnouncesTheCandidateOrDropsTheAnnouncedTarget)
{
    LockRig rig;
    rig.player.ToggleAnnouncedTarget();
    EXPECT_EQ(rig.session.events, std::vector<std::string>{"targetunlock"});
    EXPECT_EQ(rig.player.GetAnnouncedTarget(), nullptr);
    rig.Step();
    rig.session.events.clear();
    rig.player.ToggleAnnouncedTarget();
    EXPECT_EQ(rig.session.events, std::vector<std::string>{"targetlock"});
    EXPECT_NE(rig.player.GetAnnouncedTarget(), nullptr);

    // God mode's events go out for the controlled side only.
    rig.session.events.clear();
    rig.player.SetGodMode(true);
    EXPECT_TRUE(rig.player.IsGodMode());
    rig.player.SetControlled(false);
    rig.player.SetGodMode(false);
    EXPECT_FALSE(rig.player.IsGodMode());
    EXPECT_EQ(rig.session.events, std::vector<std::string>{"godmodeon"});
}
