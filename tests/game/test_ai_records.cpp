// The game's AI records: the AI's game time is the session's game world's
// clock, else the AI's world's, else 0; the pair factor is 1 only for one live
// object; the weapon and attribute records belong to the AI object given.
#include <gtest/gtest.h>

#include <memory>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "ZeveDed/AI/GameAIRecords.h"
#include "support/bench_game.h"
#include "world/qlr_world.h"

namespace {

struct AIObjectRef {
    explicit AIObjectRef(float health) : object(new Object(1, nullptr)) { object->SetHealth(health); }
    ~AIObjectRef() { object->ReleaseReference(); }
    AIObjectRef(const AIObjectRef&) = delete;
    AIObjectRef& operator=(const AIObjectRef&) = delete;
    Object* object;
};

} // namespace

TEST(GameAIRecords, TheGameTimeIsTheSessionsWorldElseTheAIsWorldClockElseZero)
{
    game::GameAIRecords records;
    EXPECT_EQ(records.GetGameTime(), 0.0f) << "no AI and no session";

    qlr::World sessionWorld;
    sessionWorld.UpdateTimer(0.0, 1500.0);
    qlr::World aiWorld;
    aiWorld.UpdateTimer(0.0, 4250.0);
    {
        BenchGame session;
        session.world = &sessionWorld;
        EXPECT_EQ(records.GetGameTime(), 1500.0f) << "the session's game world";
        {
            tideai::AIManager ai(&aiWorld);
            EXPECT_EQ(records.GetGameTime(), 1500.0f) << "the session's world goes first";
            sessionWorld.UpdateTimer(0.05, 1550.0);
            EXPECT_EQ(records.GetGameTime(), 1550.0f);
            session.world = nullptr;
            EXPECT_EQ(records.GetGameTime(), 4250.0f) << "no game world: the AI's own";
            aiWorld.UpdateTimer(0.05, 4300.0);
            EXPECT_EQ(records.GetGameTime(), 4300.0f);
        }
        EXPECT_EQ(records.GetGameTime(), 0.0f) << "neither";
    }
}

TEST(GameAIRecords, ThePairFactorIsOneOnlyForOneLiveObject)
{
    game::GameAIRecords records;
    AIObjectRef alive(1.0f);
    AIObjectRef other(0.5f);
    AIObjectRef dead(0.0f);
    const struct {
        const char* what;
        Object* first;
        Object* second;
        float factor;
    } cases[] = {
        {"the same live object", alive.object, alive.object, 1.0f},
        {"two live objects", alive.object, other.object, 0.0f},
        {"the first missing", nullptr, alive.object, 0.0f},
        {"the second missing", alive.object, nullptr, 0.0f},
        {"both missing", nullptr, nullptr, 0.0f},
        {"the same dead object", dead.object, dead.object, 0.0f},
        {"the target dead", alive.object, dead.object, 0.0f},
        {"the holder dead", dead.object, alive.object, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(records.GetPairFactor(c.first, c.second), c.factor) << c.what;
}

TEST(GameAIRecords, RecordsAreMadeOnlyForAnAIObject)
{
    game::GameAIRecords records;
    EXPECT_EQ(records.MakeWeapon(nullptr, 100.0f, 3), nullptr);
    EXPECT_EQ(records.MakeAttribute(nullptr, 0), nullptr);

    AIObjectRef owner(0.75f);
    std::unique_ptr<AIAttribute> noise = records.MakeAttribute(owner.object, 1);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->GetKind(), 1);
    ASSERT_NE(noise->GetOwner(), nullptr);
    EXPECT_EQ(noise->GetOwner()->GetHealth(), 0.75f) << "the object it was made for";
    std::unique_ptr<AIWeapon> weapon = records.MakeWeapon(owner.object, 250.0f, 7);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetCadence(), 250.0f);
    EXPECT_EQ(weapon->GetType(), 7);
}
