// The Rizir over the physics world: its drag on a real body, and its cargo
// hook: the grab with its spring joint, the mass swap and the slow-down,
// the release (also of a cargo without a body, or one that is deleted while
// it hangs), the candidate search with the cargo area's events, the hook
// trigger and the AI's grab.
#include <gtest/gtest.h>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpringConstraint.h>

#include <cmath>

#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Entities/Actions/RizirGrabAction.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Items/RizirHook.h"
#include "aircraft_bench.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "support/identity.h"
#include "support/memory_save.h"

using namespace aircraft_test;

namespace {

qlr::BulletPhysicsMaterial* s_material = nullptr;

// A flyer or cargo whose body is a Bullet sphere when the world has one.
template <class Base> class Real : public Base {
public:
    // Out of the world's list (and its body out of the physics) first.
    ~Real() override { Leave(); }
    void Leave()
    {
        qlr::BaseWorld* world = this->GetWorld();
        if (!world)
            return;
        DestroyPhysics();
        world->RemoveEntity(this);
    }
    void CreatePhysics(int layer) override
    {
        auto* physics = Physics();
        if (!physics || this->GetPhysics())
            return Base::CreatePhysics(layer);
        qlr::PhysicsGeomDef def;
        def.geometry = physics->CreateSphereGeom(16.0f);
        def.material = s_material;
        physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), &def, 1, bodyMass, 0xFFFFFFFFu);
    }
    void DestroyPhysics() override
    {
        if (auto* physics = Physics())
            physics->DestroyBody(this);
        else
            Base::DestroyPhysics();
    }
    qlr::BulletWorld* Physics() const
    {
        qlr::BaseWorld* world = this->GetWorld();
        return world ? dynamic_cast<qlr::BulletWorld*>(world->GetPhysics()) : nullptr;
    }
    float bodyMass = 4.0f;
};

using Lifter = Real<BenchRizir>;
using Cargo = Real<BenchCargo>;

class CargoHookTest : public AircraftTest {
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        manager = new qlr::BulletManager();
        manager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(manager->CreatePhysicsWorld(qlr::CStr("cargo")));
        ASSERT_NE(physics, nullptr);
        physics->InitWorld(world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        world->SetPhysics(physics);
        s_material = manager->CloneMaterial(qlr::CStr("material/cargo"), 0, nullptr);
    }
    void TearDown() override
    {
        world->SetPhysics(nullptr);
        physics->Destroy();
        manager->Release();
        s_material = nullptr;
        AircraftTest::TearDown();
    }
    // An entity listed in the world (found by searches) with a real body;
    // it leaves the world as it goes.
    template <class T> std::unique_ptr<T> Listed(const qlr::Vector3& at, std::unique_ptr<T> entity)
    {
        world->AddEntity(entity.get());
        Place(*entity, at);
        entity->CreatePhysics(32);
        return entity;
    }
    // A lifter with its cargo hook (Item row 10344) in its equipment.
    std::unique_ptr<Lifter> MakeLifter(const qlr::Vector3& at = qlr::Vector3(0.0f, 0.0f, 1000.0f))
    {
        auto lifter = Listed(at, MakeUnit<Lifter>());
        lifter->AddEquipmentByTemplate(501, true);
        if (lifter->GetRack())
            lifter->GetRack()->RackAdd(-1, MakeItem(10344, "RizirHook"), false, true);
        EXPECT_NE(lifter->GetHookItem(), nullptr) << LogText();
        return lifter;
    }
    std::unique_ptr<Cargo> MakeCargo(const qlr::Vector3& at, float mass = 9.0f)
    {
        auto cargo = MakeUnit<Cargo>();
        cargo->row = CargoRow();
        cargo->bodyMass = mass;
        return Listed(at, std::move(cargo));
    }
    static btGeneric6DofSpringConstraint* Spring(const game::Rizir& rizir)
    {
        return rizir.GetCargoHookConst().GetJoint().constraint();
    }
    qlr::BulletManager* manager = nullptr;
    qlr::BulletWorld* physics = nullptr;
};

// The drag on a Bullet body, stepped by the world alone (its simulate
// event runs before each physics tick): for every damper the tables allow,
// body mass and frame time the Rizir only slows down, and it never travels
// farther than its first speed would take it.
using RizirBodyTest = CargoHookTest;

TEST_F(RizirBodyTest, TheDragOnlySlowsARealBodyForEveryDamperMassAndFrame)
{
    const float dampers[] = {0.0f, 2.0f, 40.0f, 80.0f, 400.0f, 1.0e6f};
    const float masses[] = {0.5f, 4.0f, 40.0f};
    const float frames[] = {1.0f / 120.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.5f};
    for (float damper : dampers) {
        auto tables = AirTables();
        tables["AirVehicle"][60]["InertiaDamper"] = damper;
        Store(tables);
        for (float mass : masses)
            for (float frame : frames) {
                SCOPED_TRACE(testing::Message() << "damper " << damper << ", mass " << mass << ", frame " << frame);
                auto rizir = MakeUnit<Lifter>();
                rizir->bodyMass = mass;
                rizir = Listed(qlr::Vector3(0.0f, 0.0f, 1000.0f), std::move(rizir));
                qlr::PhysicsController* body = rizir->GetPhysics();
                ASSERT_NE(body, nullptr);
                body->EnableGravity(false);
                body->SetActive(qlr::AS_NEVERSLEEP);
                const qlr::Vector3 start = rizir->GetOrigin();
                body->SetVelocity(qlr::Vector3(500.0f, 0.0f, 0.0f));
                float time = 0.0f;
                for (int i = 0; i < 60; ++i) {
                    physics->Advance(frame);
                    time += frame;
                    const qlr::Vector3 v = body->GetVelocity();
                    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << "frame " << i;
                    ASSERT_LE(v.Length(), 500.0f * 1.001f) << "frame " << i;
                }
                const qlr::Vector3 moved = rizir->GetOrigin() - start;
                EXPECT_LE(moved.Length(), 500.0f * 1.001f * time + 1.0f);
                if (damper > 0.0f) {
                    EXPECT_LT(body->GetVelocity().Length(), 500.0f);
                }
            }
    }
}

TEST_F(CargoHookTest, AHungCargoHangsOnTheRowsSpringAndSlowsTheRizir)
{
    auto rizir = MakeLifter();
    auto cargo = MakeCargo(qlr::Vector3(0.0f, 0.0f, 900.0f));
    // Known to the scripts, as the game's entities are: the hook item keeps
    // it.
    qlr::ScriptContext::RegisterInstance(cargo.get());
    rizir->GrabCargoInstant(cargo.get());
    ASSERT_EQ(identity::SerialOf(rizir->GetCargo()), identity::SerialOf(cargo.get()));
    // The scripts' GetCargo is bound on the interactive entity.
    game::GameEntity* (game::InteractiveEntity::*bound)() = &game::InteractiveEntity::GetCargo;
    EXPECT_EQ(identity::SerialOf((static_cast<game::InteractiveEntity&>(*rizir).*bound)()),
              identity::SerialOf(cargo.get()));
    EXPECT_TRUE(rizir->IsCargoAttached());
    EXPECT_EQ(cargo->hooked, 1);
    EXPECT_EQ(identity::SerialOf(cargo->lifter), identity::SerialOf(rizir.get()));
    // The hook item is down at once, carrying the cargo.
    game::RizirHook* hook = rizir->GetHookItem();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(identity::SerialOf(hook->GetCargo()), identity::SerialOf(cargo.get()));
    EXPECT_TRUE(hook->HasHookFlag(game::RizirHook::HOOK_CARRYING));
    EXPECT_EQ(hook->GetHookState(), game::RizirHook::LOWERED);
    EXPECT_EQ(hook->GetExtent(), 1.0f);
    qlr::ScriptContext::UnregisterInstance(cargo.get());

    btGeneric6DofSpringConstraint* spring = Spring(*rizir);
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(physics->GetNumJoints(), 1u);
    btVector3 low, high;
    spring->getLinearLowerLimit(low);
    spring->getLinearUpperLimit(high);
    // Linear limits in the physics' units (a 32nd).
    EXPECT_FLOAT_EQ(low.x(), -1.0f);
    EXPECT_FLOAT_EQ(low.y(), -2.0f);
    EXPECT_FLOAT_EQ(low.z(), -3.0f);
    EXPECT_FLOAT_EQ(high.z(), 3.0f);
    spring->getAngularLowerLimit(low);
    spring->getAngularUpperLimit(high);
    EXPECT_FLOAT_EQ(low.x(), -0.2f);
    EXPECT_FLOAT_EQ(low.y(), -0.3f);
    EXPECT_FLOAT_EQ(high.z(), 0.4f);
    for (int axis = 0; axis < 6; ++axis)
        EXPECT_TRUE(spring->isSpringEnabled(axis)) << axis;
    for (int axis = 3; axis < 6; ++axis) {
        EXPECT_FLOAT_EQ(spring->getStiffness(axis), 2.0f * 39.478f) << axis;
        EXPECT_FLOAT_EQ(spring->getDamping(axis), 0.3f) << axis;
    }
    EXPECT_FLOAT_EQ(spring->getFrameOffsetA().getOrigin().z(), -40.0f / 32.0f);
    EXPECT_FLOAT_EQ(spring->getFrameOffsetB().getOrigin().z(), 20.0f / 32.0f);

    // The cargo weighs the row's Weight while it hangs.
    EXPECT_FLOAT_EQ(cargo->GetPhysics()->GetMass(), 12.0f);
    EXPECT_FLOAT_EQ(rizir->GetCargoHookConst().GetSavedMass(), 9.0f);
    // The thrust factor goes to SlowDown.
    for (int i = 0; i < 100; ++i)
        rizir->EOnSimulate(nullptr, 0.1f);
    EXPECT_NEAR(rizir->GetThrustFactor(), 0.5f, 1e-3f);

    rizir->ReleaseCargo();
    EXPECT_EQ(rizir->GetCargo(), nullptr);
    EXPECT_FALSE(rizir->IsCargoAttached());
    EXPECT_EQ(cargo->unhooked, 1);
    EXPECT_EQ(physics->GetNumJoints(), 0u);
    EXPECT_FLOAT_EQ(cargo->GetPhysics()->GetMass(), 9.0f);
    for (int i = 0; i < 100; ++i)
        rizir->EOnSimulate(nullptr, 0.1f);
    EXPECT_NEAR(rizir->GetThrustFactor(), 1.0f, 1e-3f);
}

TEST_F(CargoHookTest, GrabsThatAreRefused)
{
    struct Case {
        const char* what;
        bool row;
        bool hookable;
        bool hanging;
        bool loading;
        bool taken;
    };
    const Case cases[] = {
        {"a cargo", true, true, false, false, true},
        {"no cargo row", false, true, false, false, false},
        {"it will not be hooked", true, false, false, false, false},
        {"it hangs elsewhere", true, true, true, false, false},
        {"it hangs elsewhere while a save loads", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        auto rizir = MakeLifter();
        auto cargo = MakeCargo(qlr::Vector3(0.0f, 0.0f, 900.0f));
        cargo->row = c.row ? CargoRow() : nullptr;
        cargo->hookable = c.hookable;
        cargo->hanging = c.hanging;
        game.loading = c.loading;
        log.lines.clear();
        rizir->GrabCargoInstant(cargo.get());
        game.loading = false;
        EXPECT_EQ(identity::SerialOf(rizir->GetCargo()) == identity::SerialOf(cargo.get()), c.taken) << c.what;
        EXPECT_EQ(physics->GetNumJoints(), c.taken ? 1u : 0u) << c.what;
        EXPECT_EQ(LogText().find("CargoTemplate in DB") != std::string::npos, !c.row) << c.what;
        rizir->ReleaseCargo();
        cargo->Leave();
        rizir->Leave();
    }
}

TEST_F(CargoHookTest, AWeightOfZeroKeepsTheCargosOwnMass)
{
    auto tables = AirTables();
    tables["Cargo"][80]["Weight"] = 0.0f;
    Store(tables);
    auto rizir = MakeLifter();
    auto cargo = MakeCargo(qlr::Vector3(0.0f, 0.0f, 900.0f), 7.0f);
    rizir->GrabCargoInstant(cargo.get());
    ASSERT_EQ(identity::SerialOf(rizir->GetCargo()), identity::SerialOf(cargo.get()));
    EXPECT_FLOAT_EQ(cargo->GetPhysics()->GetMass(), 7.0f) << "a mass of 0 would pin it in the world";
    rizir->ReleaseCargo();
    EXPECT_FLOAT_EQ(cargo->GetPhysics()->GetMass(), 7.0f);
}

TEST_F(CargoHookTest, ACargoWithoutABodyOrDeletedWhileItHangsLeavesTheHookWhole)
{
    // Without a body at release: joint, link and notice all go.
    auto rizir = MakeLifter();
    auto cargo = MakeCargo(qlr::Vector3(0.0f, 0.0f, 900.0f));
    rizir->GrabCargoInstant(cargo.get());
    ASSERT_EQ(physics->GetNumJoints(), 1u);
    cargo->DestroyPhysics();
    rizir->ReleaseCargo();
    EXPECT_EQ(rizir->GetCargo(), nullptr);
    EXPECT_FALSE(rizir->IsCargoAttached());
    EXPECT_EQ(physics->GetNumJoints(), 0u);
    EXPECT_EQ(cargo->unhooked, 1);

    // Deleted while it hangs: released first, told once.
    auto other = MakeCargo(qlr::Vector3(50.0f, 0.0f, 900.0f));
    rizir->GrabCargoInstant(other.get());
    ASSERT_EQ(identity::SerialOf(rizir->GetCargo()), identity::SerialOf(other.get()));
    other->OnDelete();
    EXPECT_EQ(rizir->GetCargo(), nullptr);
    EXPECT_FALSE(rizir->IsCargoAttached());
    EXPECT_EQ(physics->GetNumJoints(), 0u);
    EXPECT_EQ(other->unhooked, 1);
    EXPECT_FALSE(rizir->GetCargoHookConst().GetJoint().constraint());
    rizir->ReleaseCargo();
    EXPECT_EQ(other->unhooked, 1) << "not told again";

    // The Rizir deleted with cargo on it: the cargo is let go first.
    auto third = MakeCargo(qlr::Vector3(-50.0f, 0.0f, 900.0f));
    rizir->GrabCargoInstant(third.get());
    rizir->OnDelete();
    EXPECT_EQ(third->unhooked, 1);
    EXPECT_EQ(physics->GetNumJoints(), 0u);
}

TEST_F(CargoHookTest, CandidatesAreTakenWithinGrabCheckAndDroppedBeyondGrabDistance)
{
    struct Case {
        const char* what;
        float distance;
        int list;
        bool searchable;
        bool hanging;
        bool candidate;
        bool event;
    };
    const Case cases[] = {
        {"a Roridu at 100", 100.0f, 1, true, false, true, true},
        {"a Roridu at 130: found, then dropped", 130.0f, 1, true, false, false, false},
        {"beyond GrabCheck", 160.0f, 1, true, false, false, false},
        {"another unit at 100", 100.0f, 617, true, false, true, false},
        {"one that may not be hooked", 100.0f, 1, false, false, false, false},
        {"one that hangs already", 100.0f, 1, true, true, false, false},
    };
    for (const Case& c : cases) {
        auto rizir = MakeLifter();
        rizir->SetCargoSearchAllowed(true);
        auto cargo = MakeCargo(rizir->GetOrigin() + qlr::Vector3(c.distance, 0.0f, 0.0f));
        cargo->list = c.list;
        cargo->searchable = c.searchable;
        cargo->hanging = c.hanging;
        rizir->GetCargoHook().WatchCargoArea(0.1f);
        EXPECT_EQ(identity::SerialOf(rizir->GetCargoCandidate()) == identity::SerialOf(cargo.get()), c.candidate)
            << c.what;
        EXPECT_EQ(rizir->events.size(), c.event ? 1u : 0u) << c.what;
        cargo->Leave();
        rizir->Leave();
    }
}

TEST_F(CargoHookTest, TheCargoAreasEventsRepeatEveryFiveSecondsAndEndWhenLeft)
{
    auto rizir = MakeLifter();
    rizir->SetCargoSearchAllowed(true);
    auto cargo = MakeCargo(rizir->GetOrigin() + qlr::Vector3(100.0f, 0.0f, 0.0f));
    std::vector<size_t> perFrame;
    for (int frame = 0; frame < 8; ++frame) {
        const size_t before = rizir->events.size();
        rizir->GetCargoHook().WatchCargoArea(1.0f);
        perFrame.push_back(rizir->events.size() - before);
    }
    // Once when it first is the candidate; twice in the frame after the
    // timer wraps (for the previous and the current candidate).
    EXPECT_EQ(perFrame, (std::vector<size_t>{1, 0, 0, 0, 0, 0, 2, 0}));
    for (const auto& [name, entity] : rizir->events) {
        EXPECT_EQ(name, "OnCanGrabCargo");
        EXPECT_EQ(identity::SerialOf(entity), identity::SerialOf(cargo.get()));
    }
    Place(*cargo, rizir->GetOrigin() + qlr::Vector3(1000.0f, 0.0f, 0.0f));
    rizir->events.clear();
    rizir->GetCargoHook().WatchCargoArea(1.0f);
    ASSERT_EQ(rizir->events.size(), 1u);
    EXPECT_EQ(rizir->events[0].first, "OnLeftCargoArea");
    EXPECT_EQ(rizir->GetCargoAreaTimer(), 0.0f);
    EXPECT_EQ(rizir->GetCargoCandidate(), nullptr);

    // While cargo hangs, its release is offered every frame.
    Place(*cargo, rizir->GetOrigin() + qlr::Vector3(100.0f, 0.0f, 0.0f));
    rizir->GetCargoHook().WatchCargoArea(1.0f);
    rizir->ToggleCargoHook();
    ASSERT_EQ(identity::SerialOf(rizir->GetCargo()), identity::SerialOf(cargo.get()))
        << "the trigger grabs the candidate";
    rizir->events.clear();
    for (int frame = 0; frame < 3; ++frame)
        rizir->GetCargoHook().WatchCargoArea(1.0f);
    ASSERT_EQ(rizir->events.size(), 3u);
    EXPECT_EQ(rizir->events[2].first, "OnCanReleaseCargo");
    rizir->ToggleCargoHook();
    EXPECT_EQ(rizir->GetCargo(), nullptr) << "and releases the cargo";

    // A hook item on its way up grabs nothing; a lifter without one
    // neither.
    game::RizirHook* hook = rizir->GetHookItem();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->GetCargo(), nullptr) << "the release let the hook's cargo go";
    world->UpdateTimer(1.0 / 60.0, 0.0);
    hook->Simulate(false);
    ASSERT_EQ(hook->GetHookState(), game::RizirHook::RAISING);
    rizir->GetCargoHook().WatchCargoArea(1.0f);
    ASSERT_EQ(identity::SerialOf(rizir->GetCargoCandidate()), identity::SerialOf(cargo.get()));
    rizir->ToggleCargoHook();
    EXPECT_EQ(rizir->GetCargo(), nullptr);
    rizir->GetRack()->RackRemove(10344);
    ASSERT_EQ(rizir->GetHookItem(), nullptr);
    rizir->ToggleCargoHook();
    EXPECT_EQ(rizir->GetCargo(), nullptr);
}

TEST_F(CargoHookTest, GoAndGrabPlansTheGrabByItsMode)
{
    auto rizir = MakeLifter();
    auto cargo = MakeCargo(qlr::Vector3(500.0f, 0.0f, 900.0f));
    ASSERT_TRUE(rizir->CreateAI(false));
    game::EntityAI* ai = rizir->GetAI();
    // Each mode on the plan the modes before it left: 0 replaces it, 1
    // queues behind it, 2 goes ahead of it.
    const struct {
        int mode;
        size_t count;
    } modes[] = {{1, 1}, {0, 1}, {1, 2}, {2, 3}, {0, 1}};
    size_t before = 0;
    for (const auto& m : modes) {
        rizir->GoAndGrab(cargo.get(), m.mode);
        EXPECT_EQ(ai->GetActions().size(), before) << "posted";
        game.deferred.Execute();
        const std::vector<UnitAction*> plan = ai->GetActions();
        ASSERT_EQ(plan.size(), m.count) << m.mode;
        for (UnitAction* action : plan) {
            auto* grab = dynamic_cast<game::RizirGrabAction*>(action);
            ASSERT_NE(grab, nullptr);
            std::vector<game::AgentAction::SavedReference> references;
            grab->CollectReferences(references);
            ASSERT_EQ(references.size(), 1u);
            EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(references[0].anchor)),
                      identity::SerialOf(cargo.get()));
        }
        before = plan.size();
    }
    rizir->GoAndGrab(nullptr, 0);
    game.deferred.Execute();
    EXPECT_EQ(ai->GetActions().size(), 1u) << "no cargo, no order";
}

TEST_F(CargoHookTest, TheHooksRecordKeepsTheCargoAndDropsTheCandidate)
{
    auto rizir = MakeLifter();
    auto cargo = MakeCargo(qlr::Vector3(0.0f, 0.0f, 900.0f));
    rizir->GrabCargoInstant(cargo.get());
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { rizir->GetCargoHook().Write(out); }));
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        EXPECT_FLOAT_EQ(in.ReadFloat(), 9.0f) << "the cargo's own mass";
        in.ReadReference(qlr::Entity::INSTANCE_TAG);
        in.ReadReference(qlr::Entity::INSTANCE_TAG);
        EXPECT_FALSE(in.HasReadError());
    }));
    // A record whose saved mass is not a number is refused.
    MemorySave bad;
    ASSERT_TRUE(bad.Save([&](qlr::SerializeOutputAdapter& out) {
        out.WriteFloat(std::nanf(""));
        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
    }));
    ASSERT_TRUE(bad.Load([&](qlr::SerializeInputAdapter& in) {
        game::CargoHook::Saved saved;
        EXPECT_FALSE(game::CargoHook::Read(in, saved));
    }));
    EXPECT_FLOAT_EQ(rizir->GetCargoHookConst().GetSavedMass(), 9.0f);
    EXPECT_EQ(identity::SerialOf(rizir->GetCargo()), identity::SerialOf(cargo.get()));
    rizir->ReleaseCargo();
}

} // namespace
