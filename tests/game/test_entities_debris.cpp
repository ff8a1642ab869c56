// The pieces an entity throws off: a Component of the style row placed at
// the entity, with its part flags, look, lifetime, body in the world's
// physics and the impulse posted for after the call; at the end of its
// lifetime the piece removes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/Parts/Component.h"
#include "interactive_bench.h"
#include "physics/coll_writer.h"
#include "physics/geometry_model.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "support/identity.h"

using namespace interactive_test;

namespace {

class DebrisTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        physicsManager = new qlr::BulletManager();
        physicsManager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(physicsManager->CreatePhysicsWorld(qlr::CStr("debris")));
        ASSERT_NE(physics, nullptr);
        physics->InitWorld(world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        world->SetPhysics(physics);
        // The wheel's object: one box of 16 units in "metal".
        physicsManager->CloneMaterial(qlr::CStr("metal"), 0, nullptr);
        static const char* const names[] = {"wheel", "metal", nullptr};
        qlr_test::CollWriter coll;
        coll.Box(0, 1, 16.0f, 16.0f, 16.0f);
        geometry = physicsManager->LoadGeometryData(qlr::CStr("models/wheel.xob"), coll.bytes.data(),
                                                    static_cast<qlr::uint>(coll.bytes.size()), names,
                                                    qlr::Vector3(0, 0, 0));
        ASSERT_NE(geometry, nullptr);
        wheel = new qlr_test::GeometryModel("models/wheel.xob", geometry);
        game.preloadedModel = wheel;
        thrower = dynamic_cast<game::GameEntity*>(manager->CreateEntity(world, nullptr, qlr::CStr("GameEntity")));
        ASSERT_NE(thrower, nullptr);
        qlr::Matrix43 placement(true);
        placement.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
        placement.m[1] = qlr::Vector3(-1.0f, 0.0f, 0.0f);
        placement.m[3] = qlr::Vector3(100.0f, 200.0f, 300.0f);
        thrower->SetMatrix(placement);
    }
    void TearDown() override
    {
        if (!physics) {
            InteractiveTest::TearDown();
            return;
        }
        // The pieces still there go before the physics they live in.
        for (game::Component* piece : pieces)
            piece->Delete();
        game.deferred.FlushAllCalls();
        game.preloadedModel = nullptr;
        world->SetPhysics(nullptr);
        physics->Destroy();
        delete wheel;
        geometry->Release();
        physicsManager->Release();
        InteractiveTest::TearDown();
    }
    game::Component* Throw(float effect, float lifetime, const qlr::Vector3& point, const qlr::Vector3& impulse)
    {
        game::GameEntity* made = thrower->SpawnDebris(effect, lifetime, store->GetComponentList()->Get(95), point, impulse);
        auto* piece = dynamic_cast<game::Component*>(made);
        EXPECT_EQ(made == nullptr, piece == nullptr);
        if (piece)
            pieces.push_back(piece);
        return piece;
    }
    // A piece the test saw go (or deleted itself).
    void Forget(game::Component* piece) { pieces.erase(std::find(pieces.begin(), pieces.end(), piece)); }
    // Frames of 0.1 s on the piece; the deferred calls run after each.
    void Frames(game::Component* piece, int count)
    {
        for (int i = 0; i < count; ++i) {
            world->UpdateTimer(0.1, 0.0);
            if (piece->GetEventMask() & qlr::EV_FRAME)
                piece->EOnFrame(nullptr, 0);
            game.deferred.Execute();
        }
    }

    qlr::BulletManager* physicsManager = nullptr;
    qlr::BulletWorld* physics = nullptr;
    qlr::ObjectGeometry* geometry = nullptr;
    qlr_test::GeometryModel* wheel = nullptr;
    game::GameEntity* thrower = nullptr;
    std::vector<game::Component*> pieces;
};

TEST_F(DebrisTest, APieceIsAComponentOfTheStyleAtTheEntityWithItsFlagsLifetimeBodyAndPush)
{
    struct Case {
        const char* name;
        bool look;
        float effect;
        float lifetime;
        qlr::Vector3 impulse;
    };
    const Case cases[] = {
        {"a wheel thrown off", true, 50.0f, 30.0f, qlr::Vector3(0.0f, 0.0f, 500.0f)},
        {"a light piece", true, 2.0f, 4.0f, qlr::Vector3(100.0f, 0.0f, 0.0f)},
        {"no object to show: no body", false, 50.0f, 30.0f, qlr::Vector3(0.0f, 0.0f, 500.0f)},
        {"no lifetime: it stays", true, 50.0f, 0.0f, qlr::Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.preloadedModel = c.look ? wheel : nullptr;
        game.modelRequests.clear();
        // The lifetime draws one value of the game's generator.
        SetRandomSeed(1234);
        const float r = 0.5f * float(RandomValue()) / 32768.0f;
        SetRandomSeed(1234);
        game::Component* piece = Throw(c.effect, c.lifetime, thrower->GetOrigin(), c.impulse);
        ASSERT_NE(piece, nullptr) << LogText();
        EXPECT_EQ(identity::SerialOf(piece->GetWorld()), identity::SerialOf(world));
        EXPECT_EQ(piece->GetOrigin(), thrower->GetOrigin());
        EXPECT_EQ(piece->IGetMatrix().m[0], thrower->IGetMatrix().m[0]);
        EXPECT_EQ(piece->GetComponentStyle(), store->GetComponentList()->Get(95));
        ASSERT_EQ(game.modelRequests.size(), 1u);
        EXPECT_EQ(game.modelRequests[0], std::make_pair(95, false));
        EXPECT_EQ(piece->GetVObject(), c.look ? wheel : nullptr);
        EXPECT_EQ(piece->GetPartFlags(), 3u);
        EXPECT_FLOAT_EQ(piece->GetLifetime(), c.lifetime > 0.0f ? (1.0f - r) * c.lifetime : 0.0f);
        EXPECT_EQ((piece->GetEventMask() & qlr::EV_FRAME) != 0, c.lifetime > 0.0f);
        EXPECT_EQ(piece->GetRootLink(), piece) << "the piece has no root";
        qlr::PhysicsController* body = piece->GetPhysics();
        ASSERT_EQ(body != nullptr, c.look);
        if (body) {
            EXPECT_TRUE(body->IsDynamic());
            EXPECT_FLOAT_EQ(body->GetMass(), c.effect);
            // The push waits for the deferred calls.
            EXPECT_EQ(body->GetVelocity(), qlr::Vector3(0.0f, 0.0f, 0.0f));
        }
        game.deferred.Execute();
        if (body) {
            const qlr::Vector3 v = body->GetVelocity();
            const float speed = v.Length();
            EXPECT_EQ(speed > 0.0f, c.impulse.Length() > 0.0f);
            if (speed > 0.0f) {
                // Pushed at its centre: along the impulse, faster for less mass.
                const qlr::Vector3 along = c.impulse * (1.0f / c.impulse.Length());
                EXPECT_NEAR(v.x / speed, along.x, 1e-4f);
                EXPECT_NEAR(v.y / speed, along.y, 1e-4f);
                EXPECT_NEAR(v.z / speed, along.z, 1e-4f);
            }
        }
    }
}

TEST_F(DebrisTest, APieceGoesAtTheEndOfItsLifetimeAndAStayingPieceDoesNot)
{
    SetRandomSeed(7);
    game::Component* lasting = Throw(50.0f, 1.0f, thrower->GetOrigin(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    game::Component* staying = Throw(50.0f, 0.0f, thrower->GetOrigin(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(lasting && staying);
    game.deferred.Execute();
    const float life = lasting->GetLifetime();
    ASSERT_GT(life, 0.5f);
    ASSERT_LE(life, 1.0f);
    // Frames of 0.1 s: there while time is left, gone after the frame that
    // uses it up (a deleted entity stays readable until its world sweeps).
    const int frames = int(std::ceil(life / 0.1f - 1e-4f));
    Frames(lasting, frames - 1);
    EXPECT_FALSE(lasting->IsDeleted());
    EXPECT_GT(lasting->GetLifetime(), 0.0f);
    world->UpdateTimer(0.1, 0.0);
    lasting->EOnFrame(nullptr, 0);
    EXPECT_EQ(lasting->GetLifetime(), 0.0f);
    EXPECT_TRUE(lasting->GetPartFlags() & game::CPart::EPART_DESTROYED) << "the destroy is asked for";
    EXPECT_FALSE(lasting->IsDeleted()) << "the removal waits for the deferred calls";
    game.deferred.Execute();
    EXPECT_TRUE(lasting->IsDeleted());
    Forget(lasting);
    Frames(staying, 20);
    EXPECT_FALSE(staying->IsDeleted());
}

TEST_F(DebrisTest, APieceDeletedBeforeItsPushRunsIsNotPushed)
{
    game::Component* piece = Throw(50.0f, 5.0f, thrower->GetOrigin(), qlr::Vector3(0.0f, 0.0f, 500.0f));
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(game.deferred.GetCallCount(), 1u);
    piece->Delete();
    Forget(piece);
    EXPECT_TRUE(piece->IsDeleted());
    // Its push went with it: nothing runs on the freed piece.
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
    game.deferred.Execute();
}

TEST_F(DebrisTest, AnEntityOutsideAWorldThrowsNothing)
{
    qlr::BaseWorld::MakeCurrent(nullptr);
    game::GameEntity loose(nullptr, nullptr);
    world->SetCurrent();
    ASSERT_EQ(loose.GetWorld(), nullptr);
    EXPECT_EQ(loose.SpawnDebris(50.0f, 30.0f, store->GetComponentList()->Get(95), qlr::Vector3(0, 0, 0),
                                qlr::Vector3(0, 0, 1)),
              nullptr);
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
}

} // namespace
