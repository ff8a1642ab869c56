// The animated part: its animation played forward, backward, looped and
// back and forth at 30 frames a second, the spin and the bob, the eased
// turn to a heading, the speeds that are not positive, the throw when it is
// knocked off, the end events a load keeps quiet, and its save record with
// the animation name a save may give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Parts/Animated.h"
#include "ZeveDed/Entities/Parts/DataPathCheck.h"
#include "common/qlr_stream.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/xob6_writer.h"
#include "node_model.h"
#include "part_world_test.h"
#include "resources/qlr_resourcemanager.h"
#include "support/memory_save.h"
#include "support/part_fixture.h"

namespace {

using game::Animated;

// The world clamps its time slice to a tenth of a second; steps of a power
// of two add up exactly.
constexpr double kSixteenth = 1.0 / 16.0;


class AnimatedPartTest : public part_test::PartWorldTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"component\" type=\"int\"/><key name=\"rotation\" type=\"vector\"/>"
               "<key name=\"movement\" type=\"vector\"/><key name=\"track\" type=\"vector\"/>"
               "<key name=\"model\" type=\"string\"/><key name=\"animation\" type=\"string\"/>"
               "<key name=\"animationspeed\" type=\"float\"/><key name=\"physics\" type=\"int\"/>";
    }
    // A part class that notes each end of its animation and where it was.
    std::string Script() const override
    {
        return "int Ends;\nfloat EndAt;\n"
               "class NotingAnimated extends Animated\n{\n"
               "    void OnAnimEnd(Animated part, float position)\n    {\n"
               "        Ends = Ends + 1;\n        EndAt = position;\n    }\n}\n";
    }
    void SetUp() override
    {
        PartWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        world->SetPhysics(&physics);
        animation = new qlr::AnimationSystem();
        animation->SetCurrent();
        fsfix::Write(folder.File("data/anm/skeletons.xml"),
                     "<skeletons><skeleton name='Dish'><bone name='Base'/><bone name='Dish'/></skeleton></skeletons>");
        ASSERT_TRUE(animation->LoadSkeletons(qlr::CStr("anm/skeletons.xml")));
        materials = new qlr::IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        resources = new qlr::IResourceManager();
        resources->SetCurrent();
        model = LoadDishModel();
        ASSERT_NE(model, nullptr);
        AddAnimation("anm/sixty.anm", 60);
        AddAnimation("anm/thirty.anm", 30);
    }
    void TearDown() override
    {
        DeleteParts();
        for (qlr::Animation* a : animations) {
            if (resources)
                resources->RemoveVObject(a);
            a->Release();
        }
        animations.clear();
        if (model)
            model->Release();
        model = nullptr;
        delete resources;
        resources = nullptr;
        delete materials;
        delete animation;
        PartWorldTest::TearDown();
    }
    // Two nodes, "Base" and its child "Dish".
    static qlr::MeshObject* LoadDishModel()
    {
        xob6::Model m;
        m.nodes.resize(2);
        m.nodes[0].name = m.Name("Base");
        m.nodes[0].child = 1;
        m.nodes[1].name = m.Name("Dish");
        return LoadNodeModel(m, "models/dish.xob");
    }
    // An animation of that many frames under the name, held by the
    // resource manager.
    void AddAnimation(const char* name, unsigned frames)
    {
        qlr::AnimationSource source;
        qlr::AnimChannelSource* channel = source.AddChannel("Dish");
        for (unsigned f : {0u, frames}) {
            qlr::QKey key;
            key.SetIdentity();
            key.translation = qlr::Vector3(static_cast<float>(f), 0.0f, 0.0f);
            channel->AddKeyframe(key, f);
        }
        auto* a = new qlr::Animation();
        ASSERT_TRUE(a->Build(&source));
        ASSERT_EQ(a->GetNumFrames(), frames);
        a->SetName(name);
        ASSERT_TRUE(resources->AddVObject(a));
        animations.push_back(a);
    }
    // A noting part of the keys showing the dish model, then given the
    // animation (none: none).
    Animated* Make(const std::string& keys, const char* anim = "anm/sixty.anm")
    {
        auto* part = dynamic_cast<Animated*>(
            MakeFromText("$ent Component dish {\n coords \"10 20 30\"\n" + keys + "}\n", "NotingAnimated"));
        if (!part)
            return nullptr;
        part->SetObject(model, nullptr);
        if (anim)
            part->SetAnimation(anim);
        return part;
    }
    // The part's frame and visible updates over that many slices of dt.
    void Run(Animated* part, int frames, double dt)
    {
        for (int i = 0; i < frames; ++i) {
            world->UpdateTimer(dt, 0.0);
            if (part->GetEventMask() & qlr::EV_VISIBLE)
                part->EOnVisible(nullptr, 0);
            if (part->GetEventMask() & qlr::EV_FRAME)
                part->EOnFrame(nullptr, 0);
        }
    }
    float ShownFrame(Animated* part)
    {
        auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(part->GetInstance());
        return instance ? instance->GetAnimSlotFrame(0) : -1.0f;
    }
    std::vector<unsigned char> Write(Animated* part)
    {
        return MemorySave::WriteRecord(*part);
    }
    bool Read(Animated* part, const std::vector<unsigned char>& bytes)
    {
        return MemorySave::ReadRecord(*part, bytes);
    }

    qlr::AnimationSystem* animation = nullptr;
    qlr::IMaterialSystem* materials = nullptr;
    qlr::IResourceManager* resources = nullptr;
    qlr::MeshObject* model = nullptr;
    std::vector<qlr::Animation*> animations;
};

TEST_F(AnimatedPartTest, SixtyFramesPlayInTwoSecondsAndEndAsTheBitsSay)
{
    struct Case {
        const char* name;
        unsigned flags;   // part flags at set-up (0x100 loop, 0x200 back and forth)
        bool backward;    // started backward from the end
        int frames;       // 32nds of a second run
        float position;   // where the animation is then
        bool playing;     // EV_FRAME still set
        bool stillBack;   // bit 0x40000 set
        int ends;         // "OnAnimEnd" raised
    };
    const Case cases[] = {
        {"no loop: stops at the end once", 0, false, 64, 1.0f, false, false, 1},
        {"no loop, run past the end: still once", 0, false, 72, 1.0f, false, false, 1},
        {"half way", 0, false, 32, 0.5f, true, false, 0},
        {"loop: restarts at 0 without an event", 0x100, false, 64, 0.0f, true, false, 0},
        {"loop: on again after the restart", 0x100, false, 80, 0.25f, true, false, 0},
        {"backward to 0: stops and tells", 0, true, 64, 0.0f, false, false, 1},
        {"loop backward: stops at 0 and tells", 0x100, true, 64, 0.0f, false, false, 1},
        {"back and forth: turns at the end, stops, tells", 0x200, false, 64, 1.0f, false, true, 1},
        {"back and forth with loop: turns without an event", 0x300, false, 64, 1.0f, true, true, 0},
        {"back and forth with loop: back at 0 and on", 0x300, false, 128, 0.0f, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Global("Ends")->value.i = 0;
        Animated* part = Make(" flags \"" + std::to_string(c.flags) + "\"\n");
        ASSERT_NE(part, nullptr) << LogText();
        ASSERT_NE(part->GetAnimation(), nullptr) << LogText();
        EXPECT_FLOAT_EQ(part->GetAnimSpeed(), 0.5f) << "60 frames at 30 a second";
        if (c.backward) {
            part->SetAnimProgress(1.0f);
            part->StartAnimBackward();
        } else {
            part->StartAnimForward();
        }
        EXPECT_EQ(part->GetPartFlags() & Animated::ANIM_PLAYING, Animated::ANIM_PLAYING);
        Run(part, c.frames, 1.0 / 32.0);
        EXPECT_NEAR(part->GetAnimPosition(), c.position, 1e-4f);
        EXPECT_EQ((part->GetEventMask() & qlr::EV_FRAME) != 0, c.playing);
        EXPECT_EQ((part->GetPartFlags() & Animated::ANIM_BACKWARD) != 0, c.stillBack);
        EXPECT_EQ(IntOf("Ends"), c.ends);
        if (c.ends) {
            EXPECT_NEAR(FloatOf("EndAt"), c.position, 1e-4f);
        }
        EXPECT_NEAR(ShownFrame(part), 59.0f * c.position, 1e-3f) << "posed at the position";
    }
}

TEST_F(AnimatedPartTest, StartingForwardAgainClearsTheTurnOfABackAndForthPart)
{
    Animated* part = Make(" flags \"512\"\n");
    ASSERT_NE(part, nullptr);
    part->StartAnimForward();
    Run(part, 64, 1.0 / 32.0);
    ASSERT_TRUE(part->GetPartFlags() & Animated::ANIM_BACKWARD);
    part->StartAnimForward();
    EXPECT_FALSE(part->GetPartFlags() & Animated::ANIM_BACKWARD);
    EXPECT_TRUE(part->GetEventMask() & qlr::EV_FRAME);
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_VISIBLE) << "the natives turn spin and track off";
    EXPECT_TRUE(part->IsFlagSet(qlr::TFL_ACTIVE));
    part->StopAnim();
    EXPECT_FALSE(part->GetEventMask() & (qlr::EV_FRAME | qlr::EV_VISIBLE));
    EXPECT_FALSE(part->IsFlagSet(qlr::TFL_ACTIVE));
}

TEST_F(AnimatedPartTest, TheSpeedComesFromTheAnimationOrTheKeyAndNeverFromANonPositiveTime)
{
    struct Case {
        const char* name;
        std::string keys;
        const char* anim;
        float speed;
    };
    const Case cases[] = {
        {"no animation: one second", "", nullptr, 1.0f},
        {"the key's time", " animationspeed \"4\"\n", nullptr, 0.25f},
        {"a key of 0 is one second", " animationspeed \"0\"\n", nullptr, 1.0f},
        {"an animation overrides the key", " animationspeed \"4\"\n", "anm/thirty.anm", 1.0f},
        {"an animation of 60 frames", "", "anm/sixty.anm", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animated* part = Make(c.keys, c.anim);
        ASSERT_NE(part, nullptr);
        EXPECT_FLOAT_EQ(part->GetAnimSpeed(), c.speed);
    }
    Animated* part = Make("");
    ASSERT_NE(part, nullptr);
    const struct {
        float seconds;
        float speed;
    } times[] = {{4.0f, 0.25f}, {0.5f, 2.0f}, {0.0f, 1.0f}, {-2.0f, 1.0f}, {NAN, 1.0f}, {INFINITY, 1.0f}};
    for (const auto& t : times) {
        part->SetAnimSpeed(t.seconds);
        EXPECT_FLOAT_EQ(part->GetAnimSpeed(), t.speed) << t.seconds;
        EXPECT_TRUE(std::isfinite(part->GetAnimSpeed()));
    }
}

TEST_F(AnimatedPartTest, TurnsToAHeadingTheShortWayEasedOut)
{
    // From heading 10 to 100 in 1 s: 10 + 90 sin(p π / 2) at p = 1/4, 1/2,
    // 3/4 and 1.
    Animated* part = Make(" angle \"10\"\n", nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_FALSE(part->IsRotating());
    part->RotateToHAngle(100.0f, 1.0f);
    EXPECT_TRUE(part->IsRotating());
    EXPECT_TRUE(part->GetEventMask() & qlr::EV_FRAME);
    EXPECT_FLOAT_EQ(part->GetTurnStart(), 10.0f);
    EXPECT_FLOAT_EQ(part->GetTurnDelta(), 90.0f);
    const float worked[] = {44.4415f, 73.6396f, 93.1492f, 100.0f};
    for (float heading : worked) {
        Run(part, 4, kSixteenth);
        EXPECT_NEAR(part->GetAngles().x, heading, 1e-3f);
    }
    EXPECT_FALSE(part->IsRotating());
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_FRAME) << "the turn is done";
    Run(part, 4, kSixteenth);
    EXPECT_NEAR(part->GetAngles().x, 100.0f, 1e-3f);

    struct Case {
        float from, to, seconds;
        float delta;    // the turn
        int quarters;   // quarter seconds it runs
    };
    const Case cases[] = {
        {10.0f, 270.0f, 2.0f, -100.0f, 8},
        {350.0f, 20.0f, 1.0f, 30.0f, 4},
        {10.0f, 100.0f, 0.0f, 90.0f, 4},  // a time of 0 turns in 1 s
        {10.0f, 100.0f, -3.0f, 90.0f, 4}, // so does a negative time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " in " + std::to_string(c.seconds));
        Animated* turning = Make(" angle \"" + std::to_string(c.from) + "\"\n", nullptr);
        ASSERT_NE(turning, nullptr);
        turning->RotateToHAngle(c.to, c.seconds);
        EXPECT_NEAR(turning->GetTurnDelta(), c.delta, 1e-3f);
        Run(turning, 4 * (c.quarters - 1), kSixteenth);
        EXPECT_TRUE(turning->IsRotating()) << "not done a quarter before its end";
        Run(turning, 4, kSixteenth);
        EXPECT_FALSE(turning->IsRotating());
        EXPECT_NEAR(std::fmod(turning->GetAngles().x + 360.0f, 360.0f), std::fmod(c.to + 360.0f, 360.0f), 1e-3f);
    }
}

TEST_F(AnimatedPartTest, SpinsAndBobsAroundItsSetUpPlace)
{
    // Once about the first axis every 4 s; 10 units up and down every 2 s.
    Animated* part = Make(" flags \"256\"\n rotation \"4 0 0\"\n movement \"0 0 2\"\n track \"0 0 10\"\n", nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetRotationRate(), qlr::Vector3(0.25f, 0.0f, 0.0f));
    EXPECT_EQ(part->GetMovementRate(), qlr::Vector3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(part->GetBasePosition(), qlr::Vector3(10.0f, 20.0f, 30.0f));
    ASSERT_TRUE(part->GetEventMask() & qlr::EV_VISIBLE) << "a looping part starts playing";
    const struct {
        int frames; // of 1/16 s, one step after another
        float spin;
        float height;
    } steps[] = {{8, 45.0f, 40.0f}, {8, 90.0f, 30.0f}, {8, 135.0f, 20.0f}, {8, 180.0f, 30.0f}, {32, 0.0f, 30.0f}};
    for (const auto& s : steps) {
        Run(part, s.frames, kSixteenth);
        EXPECT_NEAR(part->GetSpinAngles().x, s.spin, 1e-2f);
        EXPECT_NEAR(part->GetOrigin().z, s.height, 1e-3f);
        EXPECT_NEAR(part->GetOrigin().x, 10.0f, 1e-4f);
    }
    EXPECT_LT(part->GetSpinAngles().x, 360.0f);
    EXPECT_LT(part->GetPhase().z, 1.0f);
}

TEST_F(AnimatedPartTest, AKnockedOffPartIsThrownTurnedByTheSeedAndStops)
{
    Animated* part = Make(" flags \"256\"\n");
    ASSERT_NE(part, nullptr);
    SetRandomSeed(0);
    part->KnockOff(qlr::Vector3(0.0f, 3.0f, 4.0f));
    auto* body = dynamic_cast<part_test::RecordedBody*>(part->GetPhysics());
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->dynamic);
    const float mass = body->GetMass();
    ASSERT_EQ(body->impulses.size(), 1u);
    EXPECT_NEAR(body->impulses[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(body->impulses[0].y, 0.6f * mass * 600.0f, 1e-2f);
    EXPECT_NEAR(body->impulses[0].z, 0.8f * mass * 600.0f, 1e-2f);
    ASSERT_EQ(body->torques.size(), 1u);
    // The same seed turns it the same way again.
    Animated* again = Make(" flags \"256\"\n");
    ASSERT_NE(again, nullptr);
    SetRandomSeed(0);
    again->KnockOff(qlr::Vector3(0.0f, 3.0f, 4.0f));
    auto* second = dynamic_cast<part_test::RecordedBody*>(again->GetPhysics());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->torques.size(), 1u);
    EXPECT_FLOAT_EQ(second->GetMass(), mass);
    EXPECT_EQ(second->torques[0], body->torques[0]);
    for (float t : {body->torques[0].x, body->torques[0].y, body->torques[0].z}) {
        EXPECT_GE(t, 1000.0f * mass);
        EXPECT_LT(t, 2000.0f * mass);
    }
    EXPECT_FALSE(part->GetEventMask() & (qlr::EV_FRAME | qlr::EV_VISIBLE)) << "the animation stops";
}

TEST_F(AnimatedPartTest, AnEndReachedWhileAGameLoadsRaisesNoEvent)
{
    Global("Ends")->value.i = 0;
    Animated* part = Make("");
    ASSERT_NE(part, nullptr);
    part->StartAnimForward();
    game.loading = true;
    Run(part, 64, 1.0 / 32.0);
    game.loading = false;
    EXPECT_FLOAT_EQ(part->GetAnimPosition(), 1.0f);
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_FRAME) << "it stops all the same";
    EXPECT_EQ(IntOf("Ends"), 0);
    part->StartAnimBackward();
    game.loading = true;
    Run(part, 64, 1.0 / 32.0);
    game.loading = false;
    EXPECT_EQ(IntOf("Ends"), 1) << "only the forward end is kept quiet";
}

TEST_F(AnimatedPartTest, TheRecordReadBackWritesTheSameBytes)
{
    Animated* part = Make(" flags \"768\"\n rotation \"4 0 8\"\n movement \"0 0 2\"\n track \"0 0 10\"\n angle \"10\"\n");
    ASSERT_NE(part, nullptr);
    Run(part, 7, 0.1);
    part->RotateToHAngle(270.0f, 2.0f);
    Run(part, 3, 0.1);
    part->SetAnimProgress(0.375f);
    const std::vector<unsigned char> first = Write(part);
    Animated* copy = Make("", "anm/thirty.anm");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(copy, first)) << LogText();
    ASSERT_NE(copy->GetAnimation(), nullptr);
    EXPECT_STREQ(copy->GetAnimation()->GetName().cstr(), "anm/sixty.anm");
    EXPECT_FLOAT_EQ(copy->GetAnimSpeed(), 0.5f);
    EXPECT_EQ(copy->GetRotationRate(), part->GetRotationRate());
    EXPECT_FLOAT_EQ(copy->GetTurnProgress(), part->GetTurnProgress());
    EXPECT_NEAR(ShownFrame(copy), 59.0f * 0.375f, 1e-3f) << "posed at once";
    EXPECT_EQ(Write(copy), first);

    // Without an animation the record ends with its mark clear.
    Animated* bare = Make("", nullptr);
    ASSERT_NE(bare, nullptr);
    const std::vector<unsigned char> plain = Write(bare);
    ASSERT_FALSE(plain.empty());
    Animated* other = Make("", nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Read(other, plain));
    EXPECT_EQ(other->GetAnimation(), nullptr);
    EXPECT_EQ(Write(other), plain);

    // A record cut short is refused whole.
    Animated* kept = Make(" rotation \"2 0 0\"\n", "anm/thirty.anm");
    ASSERT_NE(kept, nullptr);
    std::vector<unsigned char> cut(first.begin(), first.end() - 8);
    EXPECT_FALSE(Read(kept, cut));
    EXPECT_EQ(kept->GetRotationRate(), qlr::Vector3(0.5f, 0.0f, 0.0f));
    EXPECT_STREQ(kept->GetAnimation()->GetName().cstr(), "anm/thirty.anm");
}

TEST_F(AnimatedPartTest, ASavedAnimationResolvesOnlyInsideTheDataRoots)
{
    struct Case {
        const char* name;
        const char* animation; // as long as "anm/sixty.anm", so the record keeps its size
        bool taken;
    };
    const Case cases[] = {
        {"a relative name", "anm/sixty.anm", true},
        {"an absolute path", "/etc/passwd00", false},
        {"a step up", "../anm/60.anm", false},
        {"a drive letter", "C:\\anm\\60.anm", false},
        {"a back-slashed root", "\\\\srv\\anm\\600", false},
    };
    Animated* source = Make("");
    ASSERT_NE(source, nullptr);
    const std::vector<unsigned char> bytes = Write(source);
    const std::string saved = "anm/sixty.anm";
    const auto at = std::search(bytes.begin(), bytes.end(), saved.begin(), saved.end());
    ASSERT_NE(at, bytes.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::string(c.animation).size(), saved.size());
        EXPECT_EQ(game::IsInsideDataRoots(c.animation), c.taken);
        std::vector<unsigned char> record = bytes;
        std::copy(c.animation, c.animation + saved.size(), record.begin() + (at - bytes.begin()));
        log.lines.clear();
        Animated* part = Make("", "anm/thirty.anm");
        ASSERT_NE(part, nullptr);
        ASSERT_TRUE(Read(part, record)) << LogText();
        ASSERT_NE(part->GetAnimation(), nullptr);
        EXPECT_STREQ(part->GetAnimation()->GetName().cstr(), c.taken ? "anm/sixty.anm" : "anm/thirty.anm");
        EXPECT_EQ(LogText().find("lies outside the data roots") != std::string::npos, !c.taken) << LogText();
    }
}

} // namespace
