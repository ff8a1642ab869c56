// A part's body and what moves it: bodies (the fence layer, the box of a
// model without geometry), impulses, the fall, contacts (their sound by
// mass class, the cool-down and its wake rule, contact damage) and the
// water line's hysteresis.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Parts/Component.h"
#include "part_world_test.h"
#include "models/qlr_meshobject.h"
#include "support/part_fixture.h"
#include "world/qlr_worldrenderers.h"

using namespace interactive_test;

namespace {

using game::CPart;

class PartPhysicsTest : public part_test::PartWorldTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        // 95: a plain crate (20); 96: a fence; 97: takes damage from every
        // contact; 98: a crate that falls, weight 60.
        Store({{"Component",
                {{95, {{"Weigth", 20}, {"Health", 100.0f}}},
                 {96, {{"Perish", 8}, {"Weigth", 40}, {"Health", 100.0f}}},
                 {97, {{"Perish", 9}, {"Weigth", 20}, {"Health", 100.0f}}},
                 {98, {{"Weigth", 60}, {"Health", 100.0f}}}}},
               {"Perish", {{8, {{"Fence", 1.0f}}}, {9, {{"AcceptContact", 1.0f}}}}}});
        world->SetPhysics(&physics);
        box.SetBoundingBox(qlr::AAB(-2.0f, -4.0f, 0.0f, 6.0f, 4.0f, 10.0f), 10.0f);
        game.preloadedModel = &box;
        // The engine's clock, over the one the bench gives.
        clock = std::make_unique<part_test::PartClock>();
    }
    void TearDown() override
    {
        clock.reset();
        DeleteParts();
        if (world)
            world->SetWaterSurfaceRenderer(nullptr);
        PartWorldTest::TearDown();
    }
    CPart* Make(int component, std::uint32_t flags, const char* coords = "10 20 30")
    {
        return MakeFromText("$ent Component {\n coords \"" + std::string(coords) + "\"\n component \"" +
                            std::to_string(component) + "\"\n flags \"" + std::to_string(flags) + "\"\n}\n");
    }
    static qlr::Contact Blow(float before, float after)
    {
        qlr::Contact contact;
        contact.m_RelVelocityBefore = qlr::Vector3(0.0f, 0.0f, -before);
        contact.m_RelVelocityAfter = qlr::Vector3(0.0f, 0.0f, -after);
        contact.m_Normal = qlr::Vector3(0.0f, 0.0f, 1.0f);
        return contact;
    }
    class StillWater : public qlr::WaterSurfaceRenderer {
    public:
        void Render(qlr::Pipeline*, const qlr::CameraParams&, const qlr::ViewFrustum&, qlr::RenderType) override {}
    };
    std::unique_ptr<part_test::PartClock> clock;
    NamedMesh box{"models/crate.xob"};
};

TEST_F(PartPhysicsTest, ContactSoundsByMassClass)
{
    struct Case {
        const char* name;
        float mass;
        float drop;
        float strength;
        float volume;
        float coolDown;
    };
    const Case cases[] = {
        {"the light crate: (10 / 20)^2, 0.9 x 0.25 + 0.1", 20.0f, 10.0f, 0.25f, 0.325f, 0.44f},
        {"25 is still light", 25.0f, 20.0f, 1.0f, 1.0f, 0.44f},
        {"a middle body", 60.0f, 10.0f, 0.25f, 0.4f, 0.66f},
        {"100 is still middle", 100.0f, 40.0f, 1.0f, 1.0f, 0.66f},
        {"a heavy body: p as it is", 200.0f, 10.0f, 0.5f, 0.75f, 1.22f},
        {"a rise in speed counts as much as a drop", 200.0f, -10.0f, 0.5f, 0.75f, 1.22f},
        {"a quiet blow", 20.0f, 2.0f, 0.01f, 0.109f, 0.44f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPart::ContactSound sound = CPart::ContactSoundOf(c.mass, c.drop);
        EXPECT_FLOAT_EQ(sound.strength, c.strength);
        EXPECT_FLOAT_EQ(sound.volume, c.volume);
        EXPECT_FLOAT_EQ(sound.coolDown, c.coolDown);
    }
}

TEST_F(PartPhysicsTest, TheCoolDownFollowsTheBodysMassAndLimitsTheRate)
{
    struct Case {
        const char* name;
        int component;
        float coolDown;
    };
    const Case cases[] = {{"mass 20", 95, 0.44f}, {"mass 60", 98, 0.66f}, {"mass 200", 95, 1.22f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock->milliseconds = 0.0;
        CPart* part = Make(c.component, CPart::EPART_WEIGHT | CPart::EPART_DYNAMIC);
        ASSERT_NE(part, nullptr);
        if (c.coolDown == 1.22f)
            part->CreatePhysicsBody(200.0f, true, 4u);
        ASSERT_NE(part->GetPhysics(), nullptr);
        clock->milliseconds = 10000.0;
        const qlr::Contact blow = Blow(10.0f, 0.0f);
        part->EOnContact(nullptr, &blow);
        EXPECT_FLOAT_EQ(part->GetNextContactTime(), 10.0f + c.coolDown);
        // Within the cool-down the next contact is silent and moves nothing on.
        clock->milliseconds = 10000.0 + 1000.0 * c.coolDown * 0.5;
        part->EOnContact(nullptr, &blow);
        EXPECT_FLOAT_EQ(part->GetNextContactTime(), 10.0f + c.coolDown);
        clock->milliseconds = 10000.0 + 1000.0 * c.coolDown;
        part->EOnContact(nullptr, &blow);
        EXPECT_FLOAT_EQ(part->GetNextContactTime(), 10.0f + 2.0f * c.coolDown);
    }
}

TEST_F(PartPhysicsTest, AContactDuringTheCoolDownWakesOnlyByTheRule)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        float expire; // 0: no timer
        float health;
        bool wakes;
    };
    const Case cases[] = {
        {"contact events", CPart::EPART_CONTACTEVENT, 5.0f, 1.0f, true},
        {"no expiry time and health", 0, 0.0f, 1.0f, true},
        {"an expiry time running", 0, 5.0f, 1.0f, false},
        {"no health left", 0, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock->milliseconds = 0.0;
        CPart* part = Make(97, CPart::EPART_WEIGHT | CPart::EPART_DYNAMIC | c.flags);
        ASSERT_NE(part, nullptr);
        const qlr::Contact blow = Blow(10.0f, 0.0f);
        part->EOnContact(nullptr, &blow);
        const float health = part->GetHealth();
        EXPECT_FLOAT_EQ(health, 1.0f - 0.25f / 100.0f) << "contact damage out of the cool-down";
        part->SetExpire(c.expire);
        part->SetHealth(c.health);
        part->ClearEventMask(qlr::EV_FRAME);
        clock->milliseconds = 100.0;
        part->EOnContact(nullptr, &blow);
        EXPECT_EQ((part->GetEventMask() & qlr::EV_FRAME) != 0, c.wakes);
        EXPECT_FLOAT_EQ(part->GetHealth(), c.health) << "no contact damage in the cool-down";
        EXPECT_EQ((part->GetPartFlags() & CPart::EPART_CONTACTPENDING) != 0, (c.flags & CPart::EPART_CONTACTEVENT) != 0);
    }
}

TEST_F(PartPhysicsTest, AFallSlidesOffAtUnitHorizontalSpeed)
{
    struct Case {
        const char* name;
        qlr::Vector3 velocity;
        qlr::Vector3 expect;
    };
    const Case cases[] = {
        {"sideways and down", qlr::Vector3(3.0f, 4.0f, -50.0f), qlr::Vector3(0.6f, 0.8f, 0.0f)},
        {"straight down: no direction", qlr::Vector3(0.0f, 0.0f, -9.0f), qlr::Vector3(0.0f, 0.0f, 0.0f)},
        {"no velocity", qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPart* part = Make(98, CPart::EPART_WEIGHT | CPart::EPART_FALLS | CPart::EPART_CONTACTEVENT);
        ASSERT_NE(part, nullptr);
        ASSERT_FALSE(part->GetPhysics()->IsDynamic());
        physics.calls.clear();
        part->ScheduleFall(c.velocity);
        EXPECT_FALSE(part->GetPhysics()->IsDynamic()) << "the fall waits for the deferred calls";
        game.deferred.Execute();
        EXPECT_EQ(physics.calls, std::vector<std::string>({"destroy", "dynamic 4"}));
        qlr::PhysicsController* body = part->GetPhysics();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetMass(), 60.0f);
        EXPECT_TRUE(body->IsActive());
        const qlr::Vector3 v = body->GetVelocity();
        EXPECT_FLOAT_EQ(v.x, c.expect.x);
        EXPECT_FLOAT_EQ(v.y, c.expect.y);
        EXPECT_FLOAT_EQ(v.z, c.expect.z);
        const std::uint32_t flags = part->GetPartFlags();
        EXPECT_FALSE(flags & CPart::EPART_FALLS) << "a part falls once";
        EXPECT_TRUE(flags & CPart::EPART_DYNAMIC);
        EXPECT_TRUE(flags & CPart::EPART_FLATIMPULSE);
        EXPECT_FALSE(part->GetEventMask() & qlr::EV_CONTACT);
        part->ScheduleFall(c.velocity);
        EXPECT_EQ(game.deferred.GetCallCount(), 0u);
    }
}

TEST_F(PartPhysicsTest, AHeavyEnoughBlowMakesAFallingPartFall)
{
    CPart* part = Make(98, CPart::EPART_WEIGHT | CPart::EPART_FALLS);
    CPart* light = Make(95, CPart::EPART_WEIGHT | CPart::EPART_DYNAMIC);
    CPart* heavy = Make(95, CPart::EPART_WEIGHT | CPart::EPART_DYNAMIC);
    ASSERT_TRUE(part && light && heavy);
    heavy->CreatePhysicsBody(60.0f, true, 4u);
    const qlr::Contact blow = Blow(10.0f, 2.0f);
    part->EOnContact(light, &blow);
    EXPECT_EQ(game.deferred.GetCallCount(), 0u) << "20 is lighter than the part's 60";
    part->EOnContact(heavy, &blow);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    game.deferred.Execute();
    EXPECT_TRUE(part->GetPhysics()->IsDynamic());
}

TEST_F(PartPhysicsTest, TheWaterLineHasAHysteresisOf16)
{
    CPart* part = Make(95, 0, "0 0 40");
    ASSERT_NE(part, nullptr);
    part->SetObject(nullptr, nullptr);
    StillWater water;
    water.AddRef();
    world->SetWaterSurfaceRenderer(&water);
    struct Step {
        float height;
        bool submerged;
    };
    const Step steps[] = {{40.0f, false}, {0.5f, false}, {0.0f, true}, {-20.0f, true},
                          {15.9f, true},  {16.0f, false}, {8.0f, false}, {0.0f, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.height);
        part->SetOrigin(qlr::Vector3(0.0f, 0.0f, s.height));
        part->Update();
        part->EOnFrame(nullptr, 0);
        EXPECT_EQ((part->GetPartFlags() & CPart::EPART_SUBMERGED) != 0, s.submerged);
    }
    world->SetWaterSurfaceRenderer(nullptr);
}

TEST_F(PartPhysicsTest, BodiesImpulsesAndLayers)
{
    // No body: an impulse does nothing.
    CPart* bare = Make(95, 0);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->GetPhysics(), nullptr);
    bare->ApplyImpulse(qlr::Vector3(1.0f, 2.0f, 3.0f));
    bare->ApplyImpulseAndSpin(qlr::Vector3(1.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(bare->GetPhysics(), nullptr);

    // A flat-impulse part loses the vertical part.
    CPart* flat = Make(95, CPart::EPART_WEIGHT | CPart::EPART_DYNAMIC | CPart::EPART_FLATIMPULSE);
    ASSERT_NE(flat, nullptr);
    flat->ApplyImpulse(qlr::Vector3(1.0f, 2.0f, 3.0f));
    auto* body = dynamic_cast<part_test::RecordedBody*>(flat->GetPhysics());
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->impulses.size(), 1u);
    EXPECT_EQ(body->impulses[0], qlr::Vector3(1.0f, 2.0f, 0.0f));
    // Spin: mass x 100 along the direction, then a turn of 500 + [0, 500).
    SetRandomSeed(0);
    flat->ApplyImpulseAndSpin(qlr::Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    ASSERT_EQ(body->impulses.size(), 2u);
    EXPECT_EQ(body->impulses[1], qlr::Vector3(0.0f, 2000.0f, 0.0f));
    ASSERT_EQ(body->torques.size(), 1u);
    EXPECT_FLOAT_EQ(body->torques[0].z, 500.0f + 500.0f * 38.0f / 32768.0f);

    // A fence part's body is in layer 0x40000 whatever is asked.
    physics.calls.clear();
    CPart* fence = Make(96, CPart::EPART_WEIGHT);
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(physics.calls, std::vector<std::string>({"static 262144"}));
    EXPECT_EQ(fence->GetBodyLayer(), 0x40000u);

    // A model without physics geometry stands as a box of its bounds.
    physics.modelGeometry = false;
    physics.calls.clear();
    physics.boxes.clear();
    physics.boxCentres.clear();
    CPart* boxed = Make(95, CPart::EPART_WEIGHT | CPart::EPART_DYNAMIC);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(physics.calls, std::vector<std::string>({"dynamic box 4"}));
    ASSERT_EQ(physics.boxes.size(), 1u);
    EXPECT_EQ(physics.boxes[0], qlr::Vector3(8.0f, 8.0f, 10.0f));
    ASSERT_EQ(physics.boxCentres.size(), 1u);
    EXPECT_EQ(physics.boxCentres[0], qlr::Vector3(2.0f, 0.0f, 5.0f));
    physics.modelGeometry = true;

    // The damped body of a shell casing.
    CPart* shell = Make(95, 0);
    ASSERT_NE(shell, nullptr);
    physics.calls.clear();
    shell->CreateDampedBody(nullptr, 2.0f);
    EXPECT_EQ(physics.calls, std::vector<std::string>({"dynamic 2048"}));
    EXPECT_EQ(physics.lastCentreOfMass, qlr::Vector3(0.0f, 1.0f, 0.0f));
    auto* damped = dynamic_cast<part_test::RecordedBody*>(shell->GetPhysics());
    ASSERT_NE(damped, nullptr);
    EXPECT_TRUE(damped->IsActive());
    EXPECT_FLOAT_EQ(damped->linearDamping, 0.25f);
    EXPECT_FLOAT_EQ(damped->angularDamping, 6.0f);

    // A part of no mass keeps its body asleep.
    CPart* massless = Make(95, CPart::EPART_DYNAMIC);
    ASSERT_NE(massless, nullptr);
    massless->CreatePhysicsBody(0.0f, true, 4u);
    ASSERT_NE(massless->GetPhysics(), nullptr);
    EXPECT_FALSE(massless->GetPhysics()->IsActive());
}

} // namespace
