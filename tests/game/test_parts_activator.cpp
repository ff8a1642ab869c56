// The activator part: who may use it and from where (class filters, reach,
// the long reach, the use cone, each user's own facing), instant and timed
// uses with a unit on a service pad, what breaks or fails a use, and its
// save record with the part record and the activation record in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Parts/Activator.h"
#include "support/identity.h"
#include "support/memory_save.h"
#include "unit_bench.h"

using namespace unit_test;

namespace {

using game::Activator;

// A unit that has the long reach.
class LongReachUnit : public BenchUnit {
public:
    bool HasLongReach() override { return true; }
};

// An interactive entity an activator hands its uses on to.
class LinkedEntity : public interactive_test::BenchInteractive {
public:
    LinkedEntity() : BenchInteractive(617, false) {}
    void Use(game::GameEntity* user, bool direct) override { uses.push_back({identity::SerialOf(user), direct}); }
    std::vector<std::pair<unsigned, bool>> uses;
};

class ActivatorTest : public UnitTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"component\" type=\"int\"/><key name=\"replenisher\" type=\"int\"/>"
               "<key name=\"model\" type=\"string\"/><key name=\"perish\" type=\"int\"/>";
    }
    std::string Script() const override
    {
        return "string heard;\nint Possible = 1;\nvoid Forget()\n{\n    heard = \"\";\n}\n"
               "class RecordingActivator extends Activator\n{\n"
               "    void OnGameEvent(string name) { heard = heard + name + \";\"; }\n"
               "    void OnActivationStart(Activator a) { heard = heard + \"start;\"; }\n"
               "    void OnActivationFinished(Activator a) { heard = heard + \"finished;\"; }\n"
               "    void OnActivationBreak(Activator a) { heard = heard + \"break;\"; }\n"
               "    void OnActivationFail(Activator a) { heard = heard + \"fail;\"; }\n"
               "    void OnUse(VHPlayer p) { heard = heard + \"use;\"; }\n"
               "    int IsActivationPossible(GameEntity user)\n    {\n        return Possible;\n    }\n}\n";
    }
    void TearDown() override
    {
        for (Activator* part : made)
            if (!part->IsDeleted())
                part->Delete();
        made.clear();
        game.deferred.FlushAllCalls();
        UnitTest::TearDown();
    }
    // An activator of the recording class at the origin looking along +x,
    // from the keys.
    Activator* MakeActivator(const std::string& keys)
    {
        qlr::EntityData* data = LoadEntities("$ent Component {\n" + keys + "}\n");
        if (!data)
            return nullptr;
        world->SetCurrent();
        auto* part = dynamic_cast<Activator*>(
            manager->CreateEntity(nullptr, data->GetEntity(0), qlr::CStr("RecordingActivator")));
        if (part) {
            made.push_back(part);
            Place(*part, 0.0f, 0.0f, 0.0f);
        }
        return part;
    }
    // A health pad: "usetime" 4, a cone of 90 degrees, a reach of 100.
    Activator* HealthPad(std::uint32_t flags = Activator::REPLENISH_HEALTH)
    {
        return MakeActivator(" usetime \"4\"\n useangle \"90\"\n usedistance \"100\"\n replenisher \"" +
                             std::to_string(flags) + "\"\n");
    }
    static void Place(game::GameEntity& entity, float x, float y, float heading)
    {
        const float radians = heading * 3.14159265358979f / 180.0f;
        qlr::Matrix43 m(true);
        m.m[0] = qlr::Vector3(std::cos(radians), std::sin(radians), 0.0f);
        m.m[1] = qlr::Vector3(-std::sin(radians), std::cos(radians), 0.0f);
        m.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
        m.m[3] = qlr::Vector3(x, y, 0.0f);
        entity.SetMatrix(m);
        entity.Update();
    }
    // Frames of the slice on the activator.
    void Frames(Activator& part, int count, float slice)
    {
        for (int i = 0; i < count; ++i) {
            Tick(slice);
            part.EOnFrame(nullptr, 0);
        }
    }
    std::string Heard() { return TextOf("heard"); }
    void Forget() { ASSERT_TRUE(Run("Forget")); }

    std::vector<Activator*> made;
};

TEST_F(ActivatorTest, SetUpReadsItsKeysAndTheRateOfTheUseTime)
{
    struct Case {
        const char* keys;
        float rate;
    };
    const Case cases[] = {
        {" usetime \"4\"\n", 0.25f},
        {" usetime \"0\"\n", 1.0f},
        {" usetime \"-2\"\n", 1.0f},
        {"", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Activator* part = MakeActivator(std::string(c.keys) + " useangle \"90\"\n usedistance \"100\"\n"
                                                              " replenisher \"32772\"\n model \"models/pad.xob\"\n");
        ASSERT_NE(part, nullptr) << LogText();
        EXPECT_FLOAT_EQ(part->m_useRate, c.rate);
        EXPECT_FLOAT_EQ(part->m_useAngle, 90.0f);
        EXPECT_FLOAT_EQ(part->m_useDistance, 100.0f);
        EXPECT_FLOAT_EQ(part->m_useDistanceBase, 100.0f);
        EXPECT_EQ(part->GetUseFlags(), 32772u);
        EXPECT_EQ(part->GetServiceFlags(), 32772u);
        EXPECT_EQ(part->GetModelName(), "models/pad.xob");
        EXPECT_EQ(part->GetActivator(), static_cast<game::GameEntity*>(part));
        EXPECT_EQ(part->GetOwnerEntity(), static_cast<game::GameEntity*>(part)) << "it takes its own hurts";
    }
    // The rate of a use time given later; a time that is not positive
    // stands still only when the activation begins with it.
    Activator* part = HealthPad();
    part->SetUseTime(-1.0f);
    EXPECT_FLOAT_EQ(part->m_useRate, 1.0f);
    part->SetUseTimeAndBegin(0.0f);
    EXPECT_FLOAT_EQ(part->m_useRate, 0.0f);
    EXPECT_TRUE(part->IsInUse());
    EXPECT_TRUE(part->GetEventMask() & qlr::EV_FRAME);
    part->EndActivation(0.3f);
    EXPECT_FALSE(part->IsInUse());
    EXPECT_FLOAT_EQ(part->GetActivationProgress(), 0.3f);
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_FRAME);
}

TEST_F(ActivatorTest, WhoMayUseItFromWhere)
{
    // The pad at the origin looks along +x: a user stands on the +x side
    // and looks back along -x (heading 180).
    struct Case {
        const char* what;
        std::uint32_t flags;
        float x, y, heading;
        bool longReach;
        bool ignoreFacing;
        bool possible;
    };
    const std::uint32_t h = Activator::REPLENISH_HEALTH;
    const float off = 100.0f * std::tan(50.0f * 3.14159265358979f / 180.0f);
    const Case cases[] = {
        {"in front and facing it", h, 50.0f, 0.0f, 180.0f, false, false, true},
        {"at the edge of the reach", h, 100.0f, 0.0f, 180.0f, false, false, true},
        {"out of reach", h, 101.0f, 0.0f, 180.0f, false, false, false},
        {"looking 19 degrees away", h, 50.0f, 0.0f, 199.0f, false, false, true},
        {"looking 21 degrees away", h, 50.0f, 0.0f, 201.0f, false, false, false},
        {"looking 21 degrees the other way", h, 50.0f, 0.0f, 159.0f, false, false, false},
        {"looking away, facing ignored by the caller", h, 50.0f, 0.0f, 0.0f, false, true, true},
        {"looking away, facing ignored by the flag", h | Activator::IGNORE_FACING, 50.0f, 0.0f, 0.0f, false, false,
         true},
        {"behind it", h, -50.0f, 0.0f, 0.0f, false, true, false},
        {"outside the cone of 90 degrees", h, 100.0f, off, 0.0f, false, true, false},
        {"the long reach at 1.66 times", h, 166.0f, 0.0f, 180.0f, true, false, true},
        {"beyond the long reach", h, 167.0f, 0.0f, 180.0f, true, false, false},
        {"no long reach at 166", h, 166.0f, 0.0f, 180.0f, false, false, false},
        {"a unit of no allowed class", h | Activator::BY_CHARACTER | Activator::BY_AIRCRAFT, 50.0f, 0.0f, 180.0f,
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Activator* part = HealthPad(c.flags);
        ASSERT_NE(part, nullptr) << LogText();
        std::unique_ptr<BenchUnit> user = c.longReach ? MakeUnit<LongReachUnit>() : MakeUnit();
        Place(*user, c.x, c.y, c.heading);
        EXPECT_EQ(part->IsActivationPossible(user.get(), c.ignoreFacing), c.possible);
        EXPECT_EQ(part->CanBeUsedBy(user.get(), c.ignoreFacing), c.possible);
    }

    // A character passes the character filter; the script has the last
    // word; a use angle or a reach of 0 refuses everyone.
    Activator* part = HealthPad(Activator::REPLENISH_HEALTH | Activator::BY_CHARACTER);
    Made character = Character();
    ASSERT_TRUE(character);
    Place(*character, 50.0f, 0.0f, 180.0f);
    EXPECT_TRUE(part->IsActivationPossible(character.get(), false));
    Global("Possible")->value.i = 0;
    EXPECT_FALSE(part->IsActivationPossible(character.get(), false));
    Global("Possible")->value.i = 1;
    EXPECT_TRUE(part->CanBeActivated());
    part->BlockActivation();
    EXPECT_FALSE(part->CanBeActivated());
    EXPECT_FALSE(part->IsActivationPossible(character.get(), false));
    part->UnblockActivation();
    EXPECT_TRUE(part->IsActivationPossible(character.get(), false));
    part->m_useAngle = 0.0f;
    EXPECT_FALSE(part->CanBeActivated());
    EXPECT_FALSE(part->IsActivationPossible(character.get(), false));
    EXPECT_FALSE(part->IsActivationPossible(nullptr, true)) << "no user";
}

TEST_F(ActivatorTest, EachUserIsJudgedByItsOwnHeading)
{
    Activator* part = HealthPad();
    ASSERT_NE(part, nullptr) << LogText();
    // The unit the player drives looks away while an AI unit looks at the
    // pad, and the other way round; without a driven unit the AI unit is
    // still judged.
    auto driven = MakeUnit();
    auto ai = MakeUnit();
    Place(*driven, 60.0f, 0.0f, 0.0f);
    Place(*ai, 50.0f, 0.0f, 180.0f);
    game.controlledEntity = driven.get();
    EXPECT_TRUE(part->IsActivationPossible(ai.get(), false));
    EXPECT_FALSE(part->IsActivationPossible(driven.get(), false));
    Place(*driven, 60.0f, 0.0f, 180.0f);
    Place(*ai, 50.0f, 0.0f, 0.0f);
    EXPECT_FALSE(part->IsActivationPossible(ai.get(), false));
    EXPECT_TRUE(part->IsActivationPossible(driven.get(), false));
    game.controlledEntity = nullptr;
    Place(*ai, 50.0f, 0.0f, 180.0f);
    EXPECT_TRUE(part->IsActivationPossible(ai.get(), false));
}

TEST_F(ActivatorTest, AHealthPadOfFourSecondsFillsHalfAHealthInTwoSeconds)
{
    Activator* part = HealthPad();
    ASSERT_NE(part, nullptr) << LogText();
    auto unit = MakeUnit();
    Place(*unit, 50.0f, 0.0f, 180.0f);
    unit->SetHealth(0.5f);
    Forget();
    part->Use(unit.get());
    EXPECT_EQ(Heard(), "start;usestart;");
    EXPECT_TRUE(part->IsInUse());
    EXPECT_FLOAT_EQ(part->GetActivationProgress(), 0.5f) << "from the unit's health";
    EXPECT_EQ(identity::SerialOf(unit->GetActivatorEntity()), identity::SerialOf(part));
    EXPECT_EQ(identity::SerialOf(part->GetUser()), identity::SerialOf(unit.get()));

    // Steps of 1/16 s: 1/64 a step, shown on the display and given to the
    // unit's health; the user may turn away meanwhile.
    Place(*unit, 50.0f, 0.0f, 90.0f);
    Frames(*part, 31, 0.0625f);
    EXPECT_FLOAT_EQ(unit->GetHealth(), 0.984375f);
    EXPECT_TRUE(part->IsInUse());
    Frames(*part, 1, 0.0625f);
    EXPECT_FLOAT_EQ(unit->GetHealth(), 1.0f);
    EXPECT_FALSE(part->IsInUse());
    EXPECT_FLOAT_EQ(part->GetActivationProgress(), 0.0f);
    EXPECT_EQ(Heard(), "start;usestart;finished;usefinished;");
    ASSERT_EQ(game.activationProgress.size(), 32u);
    EXPECT_FLOAT_EQ(game.activationProgress.front(), 0.515625f);
    EXPECT_FLOAT_EQ(game.activationProgress.back(), 1.0f);
    EXPECT_FALSE(unit->HasActivator()) << "the unit is let go";
    EXPECT_EQ(part->GetUser(), nullptr);
    EXPECT_EQ(part->GetPlayer(), unit->GetPlayer());
    EXPECT_NE(part->GetPlayer(), nullptr);

    // More frames do nothing once it finished.
    Frames(*part, 2, 0.0625f);
    EXPECT_EQ(Heard(), "start;usestart;finished;usefinished;");
}

// The game entity's start of an activation, which the scripts call, is on
// an activator the use of the user it names; without a user the activation
// begins from nothing at the pad's own rate.
TEST_F(ActivatorTest, AStartOfTheActivationByAUserIsItsUse)
{
    Activator* part = HealthPad();
    ASSERT_NE(part, nullptr) << LogText();
    auto unit = MakeUnit();
    Place(*unit, 50.0f, 0.0f, 180.0f);
    unit->SetHealth(0.5f);
    Forget();
    static_cast<game::GameEntity*>(part)->StartActivation(unit.get());
    EXPECT_EQ(Heard(), "start;usestart;");
    EXPECT_FLOAT_EQ(part->GetActivationProgress(), 0.5f) << "from the unit's health";
    EXPECT_EQ(identity::SerialOf(part->GetUser()), identity::SerialOf(unit.get()));
    Frames(*part, 32, 0.0625f);
    EXPECT_FLOAT_EQ(unit->GetHealth(), 1.0f);
    EXPECT_EQ(Heard(), "start;usestart;finished;usefinished;");

    Activator* lone = HealthPad();
    ASSERT_NE(lone, nullptr);
    static_cast<game::GameEntity*>(lone)->StartActivation(nullptr);
    EXPECT_TRUE(lone->IsInUse());
    EXPECT_EQ(lone->GetUser(), nullptr);
    Frames(*lone, 32, 0.0625f);
    EXPECT_FLOAT_EQ(lone->GetActivationProgress(), 0.5f) << "two of its four seconds";
}

TEST_F(ActivatorTest, WhatBreaksARunningUse)
{
    struct Case {
        const char* what;
        std::function<void(Activator&, BenchUnit&)> after;
        bool userStays;
    };
    const Case cases[] = {
        {"the user leaves the reach", [](Activator&, BenchUnit& unit) { Place(unit, 150.0f, 0.0f, 180.0f); }, true},
        {"the activation is blocked", [](Activator& part, BenchUnit&) { part.BlockActivation(); }, true},
        {"the user goes", [](Activator&, BenchUnit& unit) { unit.OnDelete(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Activator* part = HealthPad();
        ASSERT_NE(part, nullptr) << LogText();
        auto unit = MakeUnit();
        Place(*unit, 50.0f, 0.0f, 180.0f);
        unit->SetHealth(0.5f);
        Forget();
        part->Use(unit.get());
        Frames(*part, 2, 0.0625f);
        c.after(*part, *unit);
        Frames(*part, 1, 0.0625f);
        EXPECT_EQ(Heard(), "start;usestart;break;usebreak;");
        EXPECT_FALSE(part->IsInUse());
        EXPECT_FALSE(unit->HasActivator());
        if (!c.userStays)
            continue;
        EXPECT_FLOAT_EQ(unit->GetHealth(), 0.53125f) << "what the two steps gave";
        Frames(*part, 2, 0.0625f);
        EXPECT_FLOAT_EQ(unit->GetHealth(), 0.53125f);
    }

    // A cancel by another user leaves the use running; the user's own
    // cancel breaks it.
    Activator* part = HealthPad();
    auto unit = MakeUnit();
    auto other = MakeUnit();
    Place(*unit, 50.0f, 0.0f, 180.0f);
    unit->SetHealth(0.5f);
    part->Use(unit.get());
    Forget();
    part->CancelUse(other.get());
    EXPECT_TRUE(part->IsInUse());
    part->CancelUse(unit.get());
    EXPECT_FALSE(part->IsInUse());
    EXPECT_EQ(Heard(), "break;usebreak;");
}

TEST_F(ActivatorTest, UsesThatFailOrGoElsewhere)
{
    // A unit already bound, a unit at full health, a second user.
    Activator* first = HealthPad();
    Activator* second = HealthPad();
    ASSERT_NE(second, nullptr) << LogText();
    auto busy = MakeUnit();
    busy->SetHealth(0.5f);
    first->Use(busy.get());
    ASSERT_TRUE(busy->HasActivator());
    auto healthy = MakeUnit();
    healthy->SetHealth(1.0f);
    auto late = MakeUnit();
    late->SetHealth(0.2f);
    Forget();
    second->Use(busy.get());
    second->Use(healthy.get());
    first->Use(late.get());
    EXPECT_EQ(Heard(), "usefail;fail;usefail;fail;usefail;fail;");
    EXPECT_FALSE(second->IsInUse());
    EXPECT_FALSE(late->HasActivator());

    // A user the class filter refuses is ignored without an event.
    Activator* filtered = HealthPad(Activator::REPLENISH_HEALTH | Activator::BY_GROUND_VEHICLE);
    Forget();
    filtered->Use(late.get());
    EXPECT_EQ(Heard(), "");

    // An instant activator raises "OnUse" at once, also without a user.
    Activator* button = MakeActivator(" useangle \"90\"\n usedistance \"100\"\n");
    Forget();
    button->Use(late.get());
    button->Use(nullptr);
    EXPECT_EQ(Heard(), "use;used;use;used;");
    EXPECT_FALSE(button->IsInUse());

    // An activator of an entity hands the use on to it.
    Activator* handed = MakeActivator(" useangle \"90\"\n usedistance \"100\"\n replenisher \"8192\"\n");
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto linked = std::make_unique<LinkedEntity>();
    world->SetCurrent();
    handed->SetLinked(linked.get());
    Forget();
    handed->Use(late.get());
    EXPECT_EQ(Heard(), "");
    ASSERT_EQ(linked->uses.size(), 1u);
    EXPECT_EQ(linked->uses[0].first, identity::SerialOf(late.get()));
    EXPECT_TRUE(linked->uses[0].second);
    linked.reset();
    EXPECT_EQ(handed->GetLinked(), nullptr) << "a linked entity that goes is let go";
}

TEST_F(ActivatorTest, AnExpiringActivatorIsWreckedByItsFirstHurtUnlessItBelongsToAnEntity)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        bool linked;
        std::uint32_t flagsAfter;
        unsigned calls;
        float expireTime;
    };
    const std::uint32_t expires = game::CPart::EPART_EXPIRES;
    const std::uint32_t expire30 = game::CPart::EPART_EXPIRE30;
    const std::uint32_t explodes = game::CPart::EPART_EXPLODES;
    const Case cases[] = {
        {"perishes", expires, false, 0u, 1u, -1.0f},
        {"perishes with an expiry of 30 s", expires | expire30, false, expire30, 1u, 30.0f},
        {"explodes: destroyed", expires | explodes, false, explodes, 1u, -1.0f},
        {"an entity's activator takes no hurt", expires, true, expires, 0u, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Activator* part = MakeActivator(" flags \"" + std::to_string(c.flags) + "\"\n");
        ASSERT_NE(part, nullptr) << LogText();
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto linked = std::make_unique<LinkedEntity>();
        world->SetCurrent();
        if (c.linked)
            part->SetLinked(linked.get());
        game.deferred.FlushAllCalls();
        const game::HitInfo hit(0.001f, false);
        part->Hurt(hit, 1.0f);
        EXPECT_EQ(part->GetPartFlags() & (expires | expire30 | explodes), c.flagsAfter);
        EXPECT_EQ(game.deferred.GetCallCount(), c.calls) << "the wreck's step waits for the deferred calls";
        EXPECT_FLOAT_EQ(part->GetExpireTime(), c.expireTime);
        EXPECT_FLOAT_EQ(part->GetHealth(), 1.0f) << "whatever the damage";
        game.deferred.FlushAllCalls();
    }
}

// The activator written, read into a fresh one, and written again.
class ActivatorSaveTest : public ActivatorTest {
protected:
    std::vector<unsigned char> Write(const std::function<void(qlr::SerializeOutputAdapter&)>& write)
    {
        MemorySave save;
        EXPECT_TRUE(save.Save(write));
        return save.Bytes();
    }
    bool Read(Activator* part, const std::vector<unsigned char>& bytes)
    {
        return MemorySave::ReadRecord(*part, bytes);
    }
};

TEST_F(ActivatorSaveTest, TheRecordIsItsFieldsThePartThenTheActivationAndReadsBackWhole)
{
    // The record's layout, with the user a running use names and with the
    // activation record the test gives.
    const auto layout = [this](Activator* part, std::uint8_t player, const game::ActivationState& activation,
                               game::GameEntity* user) {
        return Write([&](qlr::SerializeOutputAdapter& out) {
            out.WriteString(qlr::CStr("models/pad.xob"));
            out.WriteUInt32(3u);
            out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
            out.WriteUInt8(player);
            part->CPart::Serialize(out);
            activation.WriteActivation(out, static_cast<qlr::Entity*>(user));
        });
    };
    struct Case {
        const char* what;
        bool used;
    };
    const Case cases[] = {
        {"idle, no player", false},
        {"a use running, its user's player kept", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Activator* part = MakeActivator(" usetime \"4\"\n useangle \"90\"\n usedistance \"100\"\n"
                                        " replenisher \"3\"\n model \"models/pad.xob\"\n");
        ASSERT_NE(part, nullptr) << LogText();
        auto unit = MakeUnit();
        Place(*unit, 50.0f, 0.0f, 180.0f);
        unit->SetHealth(0.25f);
        std::uint8_t player = Activator::NO_PLAYER;
        if (c.used) {
            part->Use(unit.get());
            Frames(*part, 1, 0.0625f);
            ASSERT_NE(part->GetOwnerPlayer(), nullptr);
            player = std::uint8_t(part->GetOwnerPlayer()->GetOwnerId());
            EXPECT_EQ(Write([&](qlr::SerializeOutputAdapter& out) { part->Serialize(out); }),
                      layout(part, player, *part, unit.get()))
                << "the user is named";
            // The user lets go; the use stays running until the next frame.
            unit->ClearActivator();
        }
        const std::vector<unsigned char> bytes = Write([&](qlr::SerializeOutputAdapter& out) { part->Serialize(out); });
        EXPECT_EQ(bytes, layout(part, player, *part, nullptr));

        Activator* copy = MakeActivator(" component \"95\"\n");
        ASSERT_TRUE(Read(copy, bytes)) << LogText();
        EXPECT_EQ(copy->GetModelName(), "models/pad.xob");
        EXPECT_EQ(copy->GetUseFlags(), 3u);
        EXPECT_FLOAT_EQ(copy->m_useRate, 0.25f);
        EXPECT_EQ(copy->IsInUse(), c.used);
        EXPECT_EQ(bool(copy->GetEventMask() & qlr::EV_FRAME), c.used) << "a running use goes on";
        EXPECT_FLOAT_EQ(copy->GetActivationProgress(), c.used ? 0.265625f : 0.0f);
        EXPECT_EQ(copy->GetOwnerPlayer(), part->GetOwnerPlayer());
        EXPECT_EQ(Write([&](qlr::SerializeOutputAdapter& out) { copy->Serialize(out); }), bytes);

        // An activation record that cannot be taken (a progress beyond 1)
        // refuses the whole record: the activator keeps what it had.
        game::ActivationState bad;
        bad.m_progress = 2.0f;
        Activator* fresh = MakeActivator(" usetime \"2\"\n useangle \"30\"\n usedistance \"10\"\n");
        EXPECT_FALSE(Read(fresh, layout(part, player, bad, nullptr)));
        EXPECT_EQ(fresh->GetUseFlags(), 0u);
        EXPECT_EQ(fresh->GetModelName(), "");
        EXPECT_EQ(fresh->GetOwnerPlayer(), nullptr);
        EXPECT_FLOAT_EQ(fresh->m_useRate, 0.5f);
        EXPECT_FLOAT_EQ(fresh->m_useAngle, 30.0f);
        EXPECT_NE(LogText().find("Activation record of"), std::string::npos) << LogText();
    }
}

} // namespace
