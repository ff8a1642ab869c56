// The decoy's save block after the projectile's: the owner player's index,
// steering, age, last distance, strength, target offset and the body's two
// velocities when it has one. A reload throws the body again with a fresh
// scatter impulse before it takes the saved velocities, and writes the same
// bytes again; a decoy block that cannot be read changes nothing of it.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "decoy_fixture.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "support/identity.h"

namespace decoy_test {

namespace {

class DecoySave : public DecoyTest {
protected:
    // A fresh decoy of the scripts' class, as a save's reader makes one.
    game::ProjectileDecoy* Blank()
    {
        auto* made = New<game::ProjectileDecoy>("ProjectileDecoy");
        spawned.emplace_back(made);
        return made;
    }
    // A decoy that flew a few frames, its body (when it has one) moving;
    // it keeps its owner's player, not the owner (an entity of no save).
    game::ProjectileDecoy* Flown(game::GameEntity* owner)
    {
        SetRandomSeed(3);
        game::ProjectileDecoy* decoy = Fire(owner);
        if (!decoy)
            return nullptr;
        const qlr::EntityRef ref(decoy);
        for (int i = 0; i < 3; ++i) {
            Frame(ref);
            Tick();
        }
        decoy->SetOwner(nullptr);
        decoy->SetOrigin(qlr::Vector3(150.0f, 210.0f, 320.0f));
        if (part_test::RecordedBody* body = Body(*decoy)) {
            body->velocity = qlr::Vector3(10.0f, -20.0f, 30.5f);
            body->spin = qlr::Vector3(0.25f, 0.5f, -1.0f);
        }
        return decoy;
    }
};

TEST_F(DecoySave, RoundTripWritesTheSameBytesWithAndWithoutABody)
{
    for (const bool withBody : {true, false}) {
        SCOPED_TRACE(withBody ? "with a body" : "without a body");
        physics.modelGeometry = withBody;
        HitTaker owner(Side(1));
        game::ProjectileDecoy* decoy = Flown(&owner);
        ASSERT_NE(decoy, nullptr);
        ASSERT_EQ(Body(*decoy) != nullptr, withBody);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { decoy->Serialize(out); }));

        physics.modelGeometry = true;
        game::ProjectileDecoy* copy = Blank();
        ASSERT_NE(copy, nullptr);
        SetRandomSeed(99);
        const qlr::Vector3 scatter = NextScatter(2.0f, 50.0f);
        SetRandomSeed(99);
        LogCapture log;
        bool failed = true;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            copy->Serialize(in);
            failed = in.HasReadError();
        }));
        EXPECT_FALSE(failed);
        EXPECT_EQ(identity::SerialOf(copy->GetOwnerPlayer()), identity::SerialOf(game.players[1].get()));
        EXPECT_EQ(copy->IsSteering(), decoy->IsSteering());
        EXPECT_EQ(copy->GetAge(), decoy->GetAge());
        EXPECT_EQ(copy->GetLastTargetDistance(), decoy->GetLastTargetDistance());
        EXPECT_EQ(copy->GetDecoyStrength(), 1.0f);
        EXPECT_EQ(copy->GetTargetOffset(), decoy->GetTargetOffset());
        EXPECT_EQ(copy->IGetTranslation(), qlr::Vector3(150.0f, 210.0f, 320.0f));
        part_test::RecordedBody* body = Body(*copy);
        ASSERT_EQ(body != nullptr, withBody);
        if (body) {
            // Thrown again as at launch, then set to the saved velocities.
            EXPECT_EQ(body->mass, 100.0f);
            EXPECT_TRUE(body->active);
            ASSERT_EQ(body->impulses.size(), 1u);
            EXPECT_EQ(body->impulses[0], scatter);
            EXPECT_EQ(body->velocity, qlr::Vector3(10.0f, -20.0f, 30.5f));
            EXPECT_EQ(body->spin, qlr::Vector3(0.25f, 0.5f, -1.0f));
        }

        MemorySave again;
        ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { copy->Serialize(out); }));
        EXPECT_EQ(again.Bytes(), save.Bytes());
        decoy->Delete();
        copy->Delete();
    }
}

TEST_F(DecoySave, ADecoyBlockThatCannotBeReadChangesNothing)
{
    HitTaker owner(Side(1));
    game::ProjectileDecoy* decoy = Flown(&owner);
    ASSERT_NE(decoy, nullptr);
    MemorySave whole;
    ASSERT_TRUE(whole.Save([&](qlr::SerializeOutputAdapter& out) { decoy->Serialize(out); }));
    const std::vector<unsigned char> bytes = whole.Bytes();
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The age, the last of its value in the save, made no number.
    std::vector<unsigned char> nan = bytes;
    const float age = decoy->GetAge();
    const float bad = std::numeric_limits<float>::quiet_NaN();
    bool found = false;
    for (size_t at = nan.size() - 4; at > 0 && !found; --at) {
        if (std::memcmp(&nan[at], &age, 4) == 0) {
            std::memcpy(&nan[at], &bad, 4);
            found = true;
        }
    }
    ASSERT_TRUE(found);
    // A decoy block that ends after the owner player's index.
    MemorySave cut;
    ASSERT_TRUE(cut.Save([&](qlr::SerializeOutputAdapter& out) {
        decoy->Projectile::Serialize(out);
        out.WriteUInt8(10);
    }));
    const Case cases[] = {
        {"a block that ends early", cut.Bytes()},
        {"an age that is not a number", nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySave damaged;
        damaged.SetBytes(c.bytes);
        game::ProjectileDecoy* copy = Blank();
        ASSERT_NE(copy, nullptr);
        LogCapture log;
        bool failed = false;
        ASSERT_TRUE(damaged.Load([&](qlr::SerializeInputAdapter& in) {
            copy->Serialize(in);
            failed = in.HasReadError();
        }));
        EXPECT_TRUE(failed);
        EXPECT_EQ(copy->GetAge(), 0.0f);
        EXPECT_TRUE(copy->IsSteering());
        EXPECT_EQ(copy->GetOwnerPlayer(), nullptr);
        EXPECT_EQ(copy->GetTargetOffset(), qlr::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(copy->GetPhysics(), nullptr);
        copy->Delete();
    }
}

} // namespace
} // namespace decoy_test
