// The part base: set-up from the source keys and the Component row, the
// per-frame order, the save record and its failures, and the model a save
// may name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Entities/Parts/Component.h"
#include "ZeveDed/Entities/StandIns/StandInPartObstacles.h"
#include "interactive_bench.h"
#include "support/memory_save.h"

using namespace interactive_test;

namespace {

using game::CPart;

class PartBaseTest : public InteractiveTest {
protected:
    std::string ExtraKeys() const override
    {
        return "<key name=\"component\" type=\"int\"/><key name=\"cammo\" type=\"int\"/>"
               "<key name=\"weight\" type=\"float\"/>";
    }
    void SetUp() override
    {
        InteractiveTest::SetUp();
        if (HasFatalFailure())
            return;
        // Component 95: Perish 7 (expires, explodes through ImpactDamage 3),
        // weight 40; 96: Perish 8 (contact damage, fire below 50 %).
        Store({{"Component",
                {{95, {{"Perish", 7}, {"Weigth", 40}, {"Health", 100.0f}, {"DSphere", 2.0f}}},
                 {96, {{"Perish", 8}, {"Weigth", 0}, {"Health", 50.0f}}}}},
               {"Perish",
                {{7, {{"DebrisExpiration", 1.0f}, {"ImpactDamage", 3}}},
                 {8, {{"AcceptContact", 1.0f}, {"FireOnDamage", 50.0f}}}}},
               {"ImpactDamage", {{3, {{"ExplodeComponent", 30.0f}}}}}},
              {{"Component", {{95, {{"Object", "models/plate.xob"}, {"Alternative", ""}}}}}});
    }
    CPart* Make(const std::string& keys)
    {
        qlr::EntityData* data = LoadEntities("$ent Component {\n coords \"10 20 30\"\n" + keys + "}\n");
        if (!data)
            return nullptr;
        world->SetCurrent();
        auto* part = dynamic_cast<CPart*>(manager->CreateEntity(nullptr, data->GetEntity(0), qlr::CStr()));
        if (part)
            made.push_back(part);
        return part;
    }
    void TearDown() override
    {
        for (CPart* part : made)
            if (!part->IsDeleted())
                part->Delete();
        game.deferred.FlushAllCalls();
        InteractiveTest::TearDown();
    }
    std::vector<CPart*> made;
};

TEST_F(PartBaseTest, SetUpFromTheSourceKeysAndTheComponentRow)
{
    struct Case {
        const char* name;
        std::string keys;
        std::uint32_t flags;
        int component; // -1: none
        int cammo;
        float weight;
        bool complaint;
    };
    const std::uint32_t p7 = CPart::EPART_EXPIRES | CPart::EPART_EXPLODES;
    const std::uint32_t p8 = CPart::EPART_ACCEPTCONTACT | CPart::EPART_FIREONDAMAGE;
    const Case cases[] = {
        {"editor bits kept, Perish bits added", " flags \"196\"\n component \"95\"\n", 196u | p7, 95, 0, 40.0f, false},
        {"contact and fire bits from the Perish row", " component \"96\"\n cammo \"3\"\n", p8, 96, 3, 0.0f, false},
        {"a Component row of weight 0 keeps 0, not the key", " component \"96\"\n weight \"7\"\n", p8, 96, 0, 0.0f,
         false},
        {"an unknown row is the dummy row", " component \"4242\"\n cammo \"-1\"\n", 0u, -1, -1, 0.0f, false},
        {"no row: the key's weight, and a complaint", " weight \"7\"\n", 0u, -2, 0, 7.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        CPart* part = Make(c.keys);
        ASSERT_NE(part, nullptr) << LogText();
        EXPECT_EQ(part->GetPartFlags(), c.flags);
        if (c.component == -2) {
            EXPECT_EQ(part->GetComponentStyle(), nullptr);
        } else {
            ASSERT_NE(part->GetComponentStyle(), nullptr);
            EXPECT_EQ(part->GetComponentStyle()->ID, c.component);
        }
        EXPECT_EQ(part->GetCammo(), c.cammo);
        EXPECT_FLOAT_EQ(part->GetWeight(), c.weight);
        EXPECT_FLOAT_EQ(part->GetWaterHeight(), c.component == -2 ? 32.0f : 30.0f);
        EXPECT_EQ(LogText().find("does not have defined handle to Component table") != std::string::npos, c.complaint)
            << LogText();
        EXPECT_EQ(part->GetOwnerEntity(), static_cast<game::GameEntity*>(part)) << "a component owns itself";
    }
}

TEST_F(PartBaseTest, TheNativesSwitchTheirBits)
{
    CPart* part = Make(" component \"95\"\n");
    ASSERT_NE(part, nullptr);
    part->EnableContactEvent(true);
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_CONTACTEVENT);
    EXPECT_TRUE(part->GetEventMask() & qlr::EV_CONTACT);
    part->SetPartFlags(CPart::EPART_CONTACTPENDING);
    part->EnableContactEvent(false);
    EXPECT_FALSE(part->GetPartFlags() & (CPart::EPART_CONTACTEVENT | CPart::EPART_CONTACTPENDING))
        << "a pending contact goes too";
    EXPECT_FALSE(part->GetEventMask() & qlr::EV_CONTACT);
    part->EnableCammoRemap();
    EXPECT_TRUE(part->IsCammoRemap());
    part->DisableCammoRemap();
    EXPECT_FALSE(part->IsCammoRemap());
}

TEST_F(PartBaseTest, TheExpiryTimerDestroysOnceUnderTheSharedExclusiveKey)
{
    CPart* part = Make(" component \"95\"\n");
    ASSERT_NE(part, nullptr);
    part->SetExpire(0.25f);
    for (int i = 0; i < 3; ++i) {
        world->UpdateTimer(0.1, 0.0);
        part->EOnFrame(nullptr, 0);
    }
    EXPECT_TRUE(part->GetPartFlags() & CPart::EPART_DESTROYED);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    // A further destroy (the scripts' Destroy shares the key) is dropped.
    part->ScheduleDestroy();
    part->Destroy();
    world->UpdateTimer(0.1, 0.0);
    part->EOnFrame(nullptr, 0);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    game.deferred.Execute();
    // A part placed in the world is deactivated, one made at run time deleted.
    EXPECT_EQ(part->IsDeleted(), part->GetID() == 0);
    EXPECT_FALSE(part->IsFlagSet(qlr::TFL_VISIBLE));
}

// The part written, read into a fresh part, and written again.
class PartSaveTest : public PartBaseTest {
protected:
    std::vector<unsigned char> Write(CPart* part)
    {
        MemorySave save;
        EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { part->Serialize(out); }));
        return save.Bytes();
    }
    bool Read(CPart* part, const std::vector<unsigned char>& bytes)
    {
        MemorySave save;
        save.SetBytes(bytes);
        bool failed = false;
        const bool loaded = save.Load([&](qlr::SerializeInputAdapter& in) {
            part->Serialize(in);
            failed = in.HasReadError();
        });
        return loaded && !failed;
    }
};

TEST_F(PartSaveTest, ARecordReadBackWritesTheSameBytes)
{
    CPart* part = Make(" flags \"5\"\n component \"95\"\n cammo \"2\"\n");
    ASSERT_NE(part, nullptr);
    part->SetHealth(0.5f);
    part->SetExpire(3.0f);
    const std::vector<unsigned char> first = Write(part);
    CPart* copy = Make(" component \"96\"\n");
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(copy, first)) << LogText();
    EXPECT_EQ(copy->GetComponentStyle()->ID, 95);
    EXPECT_FLOAT_EQ(copy->GetHealth(), 0.5f);
    EXPECT_FLOAT_EQ(copy->GetExpireTime(), 3.0f);
    EXPECT_EQ(Write(copy), first);
}

TEST(PartModelName, ASavedModelResolvesOnlyInsideTheDataRoots)
{
    struct Case {
        const char* name;
        const char* model;
        bool inside;
    };
    const Case cases[] = {
        {"an absolute path", "/etc/passwd", false},
        {"a step up", "models/../../secret.xob", false},
        {"a step up with back-slashes", "models\\..\\x.xob", false},
        {"a drive letter", "C:\\models\\plate.xob", false},
        {"a prefix of the file system", "$profile:plate.xob", false},
        {"a back-slashed absolute path", "\\\\server\\share\\x.xob", false},
        {"a model of the data root", "models/crate.xob", true},
        {"dots inside a name", "models/crate..v2.xob", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPart::IsDataRootModelName(c.model), c.inside) << c.name;
}

} // namespace
