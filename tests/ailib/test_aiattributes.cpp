// AI attributes and their listeners: when a range is published (at once,
// or only when a weapon's noise pulses, at most once a second), who hears
// and who is in range (hostile players only, never oneself, the range
// itself counting as inside), the registry's bounded pass over its
// attributes, and attributes that leave.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AILib/AIAttribute.h"
#include "AILib/AIAttributeListener.h"
#include "AILib/AIAttributeRegistry.h"
#include "AILib/Player.h"
#include "support/ai_layers.h"

namespace {

class Attributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ai.manager->SetAttributeRegistry(std::make_unique<tideai::AIAttributeRegistry>());
        registry = ai.manager->GetAttributeRegistry();
        blue.AddAlly(green);
        green.AddAlly(blue);
        listenerUnit = ai.AddUnit(qlr::Vector3(100.0f, 100.0f, 0.0f));
        listenerUnit->SetPlayer(&blue);
        listener = std::make_unique<AIAttributeListener>(640.0f, listenerUnit);
    }
    void TearDown() override
    {
        attributes.clear();
        listener.reset();
    }
    // An attribute of a new unit of the side at the point.
    AIAttribute* Make(int kind, Player* side, const qlr::Vector3& at, float range)
    {
        Object* owner = ai.AddUnit(at);
        owner->SetPlayer(side);
        attributes.push_back(std::make_unique<AIAttribute>(kind, owner));
        attributes.back()->SetValue(range);
        return attributes.back().get();
    }
    bool InRange(AIAttribute* attribute) const { return listener->GetInRange().count(attribute) != 0; }
    bool Heard(AIAttribute* attribute) const { return listener->GetHeard().count(attribute) != 0; }

    ailayers::AIWorld ai;
    tideai::AIAttributeRegistry* registry = nullptr;
    Player blue{"blue", 0, nullptr};
    Player green{"green", 0, nullptr};
    Player red{"red", 0, nullptr};
    Object* listenerUnit = nullptr;
    std::unique_ptr<AIAttributeListener> listener;
    std::vector<std::unique_ptr<AIAttribute>> attributes;
};

} // namespace

TEST_F(Attributes, AWeaponsRangeIsPublishedOnlyWhenItPulsesAtMostOnceASecond)
{
    AIAttribute* noise = Make(AIAttribute::kWeapon, &red, qlr::Vector3(100.0f, 400.0f, 0.0f), 500.0f);
    EXPECT_FLOAT_EQ(noise->GetPublishedRange(), 0.0f) << "a weapon's value waits for its pulse";
    ai.SetTime(999.0f);
    noise->Pulse();
    EXPECT_FLOAT_EQ(noise->GetPublishedRange(), 0.0f) << "less than 1000 ms after the last pulse (0)";
    EXPECT_FALSE(Heard(noise));
    ai.SetTime(1000.0f);
    noise->Pulse();
    EXPECT_FLOAT_EQ(noise->GetPublishedRange(), 500.0f);
    EXPECT_TRUE(Heard(noise));
    EXPECT_FLOAT_EQ(noise->GetLastPulse(), 1000.0f);

    noise->SetValue(100.0f);
    EXPECT_FLOAT_EQ(noise->GetPublishedRange(), 500.0f) << "the old range stays until the next pulse";
    ai.SetTime(1999.0f);
    noise->Pulse();
    EXPECT_FLOAT_EQ(noise->GetPublishedRange(), 500.0f);
    ai.SetTime(2000.0f);
    noise->Pulse();
    EXPECT_FLOAT_EQ(noise->GetPublishedRange(), 100.0f);

    AIAttribute* presence = Make(AIAttribute::kUnit, &red, qlr::Vector3(0.0f, 0.0f, 0.0f), 300.0f);
    EXPECT_FLOAT_EQ(presence->GetPublishedRange(), 300.0f) << "a unit's range is published at once";
}

TEST_F(Attributes, OnlyHostileOthersAreListedAndTheRangeItselfIsInside)
{
    // The listener stands at (100, 100, 0); 300, 400 away makes 500.
    const qlr::Vector3 far(400.0f, 500.0f, 0.0f);
    const struct {
        const char* name;
        Player* side;
        float range;
        bool listed;
    } cases[] = {
        {"an enemy at exactly its range", &red, 500.0f, true},
        {"an enemy just out of range", &red, 499.9f, false},
        {"a friend", &green, 1000.0f, false},
        {"its own side", &blue, 1000.0f, false},
        {"a neutral object", nullptr, 1000.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AIAttribute* attribute = Make(AIAttribute::kUnit, c.side, far, c.range);
        attribute->Register();
        EXPECT_EQ(listener->Covers(*attribute), c.listed);
        registry->Update();
        EXPECT_EQ(InRange(attribute), c.listed);
        registry->RemoveAttribute(attribute);
    }
    // Its own unit's attribute, though its range covers the unit.
    attributes.push_back(std::make_unique<AIAttribute>(AIAttribute::kUnit, listenerUnit));
    AIAttribute* own = attributes.back().get();
    own->SetValue(1000.0f);
    own->Register();
    registry->Update();
    listener->Enter(own);
    listener->Hear(own);
    EXPECT_FALSE(InRange(own));
    EXPECT_FALSE(Heard(own));
}

TEST_F(Attributes, TwentyFiveAttributesAreReevaluatedInThreeUpdates)
{
    for (int i = 0; i < 25; ++i)
        Make(AIAttribute::kUnit, &red, qlr::Vector3(100.0f + static_cast<float>(i), 100.0f, 0.0f), 640.0f)
            ->Register();
    ASSERT_EQ(registry->GetAttributes().size(), 25u);
    const struct {
        std::size_t listed;
        std::size_t cursor;
    } steps[] = {{11, 11}, {22, 22}, {25, 0}, {25, 11}};
    for (const auto& step : steps) {
        registry->Update();
        EXPECT_EQ(listener->GetInRange().size(), step.listed);
        EXPECT_EQ(registry->GetCursor(), step.cursor);
    }
    // A unit that dies leaves the sets as its attribute is re-evaluated.
    attributes.front()->GetOwner()->SetHealth(0.0f);
    for (int i = 0; i < 3; ++i)
        registry->Update();
    EXPECT_EQ(listener->GetInRange().size(), 24u);
}

TEST_F(Attributes, APointOfZeroFollowsTheOwnerAndAFixedPointStays)
{
    AIAttribute* attribute = Make(AIAttribute::kWeapon, &red, qlr::Vector3(10.0f, 20.0f, 30.0f), 50.0f);
    EXPECT_EQ(attribute->GetPoint(), qlr::Vector3(10.0f, 20.0f, 30.0f));
    ai.GetUnit(attribute->GetOwner()).MoveTo(qlr::Vector3(15.0f, 20.0f, 30.0f));
    EXPECT_EQ(attribute->GetPoint(), qlr::Vector3(15.0f, 20.0f, 30.0f));
    attribute->SetPoint(qlr::Vector3(0.0f, 0.0f, 0.002f));
    EXPECT_EQ(attribute->GetPoint(), qlr::Vector3(0.0f, 0.0f, 0.002f));
    attribute->SetPoint(qlr::Vector3(0.0005f, 0.0f, 0.0f));
    EXPECT_EQ(attribute->GetPoint(), qlr::Vector3(15.0f, 20.0f, 30.0f)) << "a point below 0.001 is no point";
}

TEST_F(Attributes, AnAttributeThatLeavesIsForgottenByEveryListener)
{
    AIAttribute* noise = Make(AIAttribute::kUnit, &red, qlr::Vector3(100.0f, 150.0f, 0.0f), 100.0f);
    noise->Register();
    EXPECT_TRUE(noise->IsRegistered());
    registry->Update();
    ai.SetTime(1000.0f);
    noise->Pulse();
    ASSERT_TRUE(InRange(noise));
    ASSERT_TRUE(Heard(noise));
    noise->Unregister();
    EXPECT_FALSE(noise->IsRegistered());
    EXPECT_FALSE(InRange(noise));
    EXPECT_FALSE(Heard(noise));
    EXPECT_TRUE(registry->GetAttributes().empty());

    noise->Register();
    registry->Update();
    ASSERT_TRUE(InRange(noise));
    attributes.clear();
    EXPECT_TRUE(listener->GetInRange().empty()) << "its destructor took it out";
    EXPECT_TRUE(registry->GetAttributes().empty());

    listener.reset();
    EXPECT_EQ(registry->GetListenerCount(), 0u);
}
