// How an interactive entity takes hits: health in its storage record, the
// shield, refusals, repair hits, hit zones and the repair system, the
// "damaged" threshold, kills posted for later, the expiring wreck, the
// shield's values and the combat ratings of its items.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/Interactive/RepairBook.h"
#include "ZeveDed/Entities/Interactive/UnitFirepower.h"
#include "ZeveDed/Entities/Items/Shield.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "datalib/generated/TemplateRecords.h"
#include "interactive_bench.h"
#include "script/qlr_scriptcontext.h"
#include "support/identity.h"

using namespace interactive_test;

namespace {

// An interactive entity that notes the unit hooks damage runs, may answer
// a wreck record and a repair system, and counts its removals instead of
// deleting itself.
class Target : public BenchInteractive {
public:
    void OnUnitState(int state) override { states.push_back(state); }
    void OnHurt(float before, float now) override { hurts.push_back({before, now}); }
    void OnKilled(float amount) override { killed.push_back(amount); }
    void OnRepaired(bool flag) override { repaired.push_back(flag); }
    int GetWreckRecord() override { return wreckRecord; }
    game::RepairBook* GetRepairBook() override { return repairs; }
    void DestroyEntity() override { ++removals; }
    void OnDestroyed() override
    {
        ++destroyed;
        InteractiveEntity::OnDestroyed();
    }

    std::vector<int> states;
    std::vector<std::pair<float, float>> hurts;
    std::vector<float> killed;
    std::vector<bool> repaired;
    int wreckRecord = 0;
    game::RepairBook* repairs = nullptr;
    int removals = 0;
    int destroyed = 0;
};

class Repairs : public game::RepairBook {
public:
    void TakePartDamage(game::InteractiveEntity*, float amount, const game::HitRecord&, int zone) override
    {
        booked.push_back({amount, zone});
    }
    float GetIntegrity() const override { return integrity; }
    std::vector<std::pair<float, int>> booked;
    float integrity = 1.0f;
};

game::HitRecord Hit(float damage, std::uint8_t flags = 0, game::GameEntity* attacker = nullptr)
{
    game::HitRecord hit;
    hit.damage = damage;
    hit.flags = flags;
    hit.attacker = attacker;
    hit.vector = qlr::Vector3(1.0f, 0.0f, 0.0f);
    return hit;
}

class DamageTest : public SidedInteractiveTest {
protected:
    // Style 11 of player 1 (a side that is not the local one): maximum
    // health 100.
    std::unique_ptr<Target> MakeTarget(const std::string& keys = "")
    {
        qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n" + keys + "}\n");
        EXPECT_NE(data, nullptr) << LogText();
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto entity = std::make_unique<Target>();
        world->SetCurrent();
        entity->InitFromSource(data ? data->GetEntity(0) : nullptr);
        EXPECT_FLOAT_EQ(entity->GetAbsHealth(), 100.0f);
        return entity;
    }
    // A rack item made by the scripts of an Item row: a weapon for a row
    // with a Weapon link, else a gear.
    game::Item* AddItem(game::InteractiveEntity& entity, int templateId)
    {
        if (!entity.GetRack())
            entity.AddEquipmentByTemplate(501, true);
        const CItemTemplate* row = store->GetItemList()->GetById(templateId);
        game::Item* item = nullptr;
        if (row && row->Weapon > 0)
            item = MakeWeapon(templateId);
        else
            item = MakeItem(templateId);
        EXPECT_NE(item, nullptr);
        entity.GetRack()->RackAdd(-1, item, false, true);
        return item;
    }
    // A shield of the scripts' class with 100 hit points, full, in the
    // entity's rack.
    game::Shield* AddShield(game::InteractiveEntity& entity)
    {
        if (!entity.GetRack())
            entity.AddEquipmentByTemplate(501, true);
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto* shield = New<game::Shield>("Shield");
        world->SetCurrent();
        EXPECT_NE(shield, nullptr);
        if (!shield)
            return nullptr;
        shield->SetShieldHitPoints(100.0f);
        entity.GetRack()->RackAdd(-1, shield, false, true);
        return shield;
    }
};

} // namespace

TEST_F(DamageTest, HealthLivesInTheStorageRecordAndTheStyleGivesItsMaximum)
{
    auto target = MakeTarget();
    EXPECT_FLOAT_EQ(target->GetHealth(), 1.0f);
    target->SetHealth(0.5f);
    EXPECT_FLOAT_EQ(target->GetOwner()->GetHealth(), 0.5f);
    EXPECT_TRUE(target->repaired.empty());
    target->Heal(0.8f);
    EXPECT_FLOAT_EQ(target->GetHealth(), 1.0f);
    EXPECT_EQ(target->repaired.size(), 1u) << "the repaired hook runs when the health rose";
    // The local player's entities have the player's maximum.
    game.players[1]->local = true;
    EXPECT_FLOAT_EQ(target->GetAbsHealth(), 30.0f);
    // Without a record there is no health; without a style no maximum.
    auto bare = Make();
    EXPECT_FLOAT_EQ(bare->GetHealth(), 0.0f);
    EXPECT_FLOAT_EQ(bare->GetAbsHealth(), 0.0f);
    bare->TakeHit(Hit(50.0f), 1.0f);
    EXPECT_TRUE(game.deferred.GetCallCount() == 0);
}

TEST_F(DamageTest, HitsFollowTheirOrderOfShieldRefusalRepairAndThreshold)
{
    auto target = MakeTarget();

    // 0.4 health, a hit of 0.3: 0.1 and one "damaged" (the hook hears 39).
    target->SetHealth(0.4f);
    target->TakeHit(Hit(30.0f), 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.1f, 1e-6f);
    EXPECT_EQ(target->states, std::vector<int>{39});
    ASSERT_EQ(target->hurts.size(), 1u);
    // Then down to 0.05: no second "damaged".
    target->TakeHit(Hit(5.0f), 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.05f, 1e-6f);
    EXPECT_EQ(target->states.size(), 1u);

    // A live shield takes the hit first, a repair hit too.
    target->SetHealth(0.6f);
    game::Shield* shield = AddShield(*target);
    ASSERT_NE(shield, nullptr);
    ASSERT_EQ(target->GetShield(), shield);
    target->TakeHit(Hit(30.0f), 0.5f);
    target->TakeHit(Hit(30.0f, game::HitRecord::RepairHit), 1.0f);
    EXPECT_FLOAT_EQ(target->GetHealth(), 0.6f);
    EXPECT_NEAR(shield->GetHealth(), 0.4f, 1e-6f) << "each hit takes its whole damage of the shield's 100";
    target->SetShieldHealth(0.0f);
    EXPECT_FALSE(shield->HasShieldFlag(game::Shield::SHIELD_UP));
    EXPECT_EQ(shield->GetHealth(), 0.0f);

    // Without the shield a repair hit heals.
    target->TakeHit(Hit(20.0f, game::HitRecord::RepairHit), 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.8f, 1e-6f);

    // Invincible, or an owner immune to damage: unharmed.
    target->SetInvincibility(true);
    target->TakeHit(Hit(30.0f), 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.8f, 1e-6f);
    target->SetInvincibility(false);
    game.players[1]->immune = true;
    target->TakeHit(Hit(30.0f), 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.8f, 1e-6f);
    game.players[1]->immune = false;

    // The entity the local player steers hits with effectiveness 100.
    auto shooter = MakeTarget();
    game.controlledEntity = shooter.get();
    target->TakeHit(Hit(0.5f, 0, shooter.get()), 0.01f);
    EXPECT_NEAR(target->GetHealth(), 0.3f, 1e-5f);
    game.controlledEntity = nullptr;
}

// In a campaign an entity placed on an island belongs to the island's
// owner: on an island nobody owns it has no side and every hit passes it
// by, unless its "spawn" value fixes the file's player, whose entity takes
// its hits.
TEST_F(DamageTest, OnlyAnEntityWithASideTakesHits)
{
    game.hasIsland = true;
    game.campaign = true;
    game.islandOwner = nullptr;
    struct Case {
        const char* what;
        const char* keys;
        bool sided;
        float health;
    } cases[] = {
        {"on an island of nobody", " player \"1\"\n", false, 1.0f},
        {"with its player fixed", " player \"1\"\n spawn \"8\"\n", true, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = MakeTarget(c.keys);
        ASSERT_NE(target->GetOwner(), nullptr);
        EXPECT_EQ(target->GetOwner()->GetPlayer() != nullptr, c.sided);
        target->TakeHit(Hit(30.0f), 1.0f);
        EXPECT_NEAR(target->GetHealth(), c.health, 1e-6f);
        EXPECT_EQ(target->hurts.size(), c.sided ? 1u : 0u);
    }
}

TEST_F(DamageTest, DifficultyConstantsScaleTheDamageOfEachSide)
{
    Store({{"Constant", {{4369, {{"FloatValue", 2.0f}}}, {4368, {{"FloatValue", 3.0f}}}, {4370, {{"FloatValue", 2.0f}}},
                         {4371, {{"FloatValue", 0.5f}}}}},
           {"Entity", {{617, {{"DefaultStyle", 11}}}}},
           {"EntityStyle", {{11, {{"Entity", 617}, {"BaseHP", 50.0f}, {"PlayerHP", 10.0f}}}}}});
    auto target = MakeTarget();
    target->TakeHit(Hit(10.0f), 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.8f, 1e-6f) << "others' entities: 2 x 10 / 100";
    game.players[1]->local = true;
    target->TakeHit(Hit(6.0f), 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.7f, 1e-6f) << "the local player's: 0.5 x 6 / 30";
}

TEST_F(DamageTest, AKillIsPostedOnceAndCreditedToTheAttackersSide)
{
    auto target = MakeTarget();
    auto attacker = MakeTarget();
    attacker->GetOwner()->BindPlayer(game.players[2].get());
    ASSERT_EQ(attacker->GetPlayer(), game.players[2]->object);
    target->SetHealth(0.2f);
    target->SetFlags(0xa0);
    target->TakeHit(Hit(50.0f, 0, attacker.get()), 1.0f);
    EXPECT_FLOAT_EQ(target->GetHealth(), 0.0f);
    EXPECT_EQ(target->killed.size(), 1u);
    EXPECT_FALSE(target->IsFlagSet(0xa0));
    ASSERT_EQ(game.players[2]->kills.size(), 1u);
    EXPECT_EQ(identity::SerialOf(game.players[2]->kills[0].second), identity::SerialOf(target.get()));
    EXPECT_EQ(identity::SerialOf(game.players[2]->kills[0].first), identity::SerialOf(game.players[1].get()));
    // The victim's side counts the loss; the attacker's side loses nothing.
    ASSERT_EQ(game.players[1]->losses.size(), 1u);
    EXPECT_EQ(identity::SerialOf(game.players[1]->losses[0]), identity::SerialOf(target.get()));
    EXPECT_TRUE(game.players[2]->losses.empty());
    // A hit on the dead entity is neither a second loss nor a second kill.
    target->TakeHit(Hit(50.0f, 0, attacker.get()), 1.0f);
    EXPECT_EQ(game.players[1]->losses.size(), 1u);
    EXPECT_EQ(game.players[2]->kills.size(), 1u);
    // A second kill before the queue runs is not posted again; the
    // destruction runs once, later.
    target->Kill();
    EXPECT_EQ(target->destroyed, 0);
    game.deferred.Execute();
    EXPECT_EQ(target->destroyed, 1);
    // Hits on a destroyed entity are ignored.
    target->TakeHit(Hit(50.0f), 1.0f);
    EXPECT_EQ(target->killed.size(), 1u);

    // A deleted entity's destruction never runs.
    auto gone = MakeTarget();
    gone->Kill();
    gone->BeforeDelete();
    game.deferred.Execute();
    EXPECT_EQ(gone->destroyed, 0);
}

TEST_F(DamageTest, AnExpiringWreckIsRemovedOnceItsPoolOrTimeIsGone)
{
    auto wreck = MakeTarget();
    wreck->wreckRecord = 7;
    wreck->m_wreckTime = 10.0f;
    wreck->m_wreckHealth = 0.5f;
    wreck->TakeHit(Hit(60.0f), 1.0f);
    EXPECT_FLOAT_EQ(wreck->m_wreckHealth, 0.0f);
    EXPECT_FLOAT_EQ(wreck->GetHealth(), 1.0f) << "a wreck's hits only spend its pool";
    EXPECT_TRUE(wreck->ApplyDamage(0.1f, qlr::Vector3(0, 0, 0), 0.0f));
    wreck->TickWreck(0.0f);
    wreck->TickWreck(0.0f);
    game.deferred.Execute();
    EXPECT_EQ(wreck->removals, 1);
    wreck->TickWreck(0.0f);
    game.deferred.Execute();
    EXPECT_EQ(wreck->removals, 1) << "removal is posted once per entity";

    // A hit on a wreck of another side by the controlled player's entity
    // is reported for the achievements.
    auto hulk = MakeTarget();
    hulk->GetOwner()->BindPlayer(game.players[2].get());
    hulk->SetTraits(hulk->GetTraits() | game::InteractiveEntity::Wreck);
    auto hunter = MakeTarget();
    hulk->TakeHit(Hit(1.0f, game::HitRecord::AchievementBit, hunter.get()), 1.0f);
    ASSERT_EQ(game.wreckHits.size(), 1u);
    EXPECT_EQ(identity::SerialOf(game.wreckHits[0].first), identity::SerialOf(hulk.get()));
    EXPECT_EQ(identity::SerialOf(game.wreckHits[0].second), identity::SerialOf(hunter.get()));
    EXPECT_TRUE(game.wreckHitBits[0]);
    hunter->GetOwner()->BindPlayer(game.players[0].get());
    hulk->TakeHit(Hit(1.0f, 0, hunter.get()), 1.0f);
    EXPECT_EQ(game.wreckHits.size(), 1u) << "not the controlled player's";

    // The time alone runs out too.
    auto timed = MakeTarget();
    timed->m_wreckHealth = 1.0f;
    timed->m_wreckTime = 0.08f;
    timed->TickWreck(0.05f);
    game.deferred.Execute();
    EXPECT_NEAR(timed->m_wreckTime, 0.03f, 1e-6f);
    EXPECT_EQ(timed->removals, 0);
    timed->TickWreck(0.05f);
    game.deferred.Execute();
    EXPECT_EQ(timed->removals, 1);
}

TEST_F(DamageTest, ZonesTakeTheirHitsWithOrWithoutARepairSystem)
{
    auto target = MakeTarget();
    ASSERT_TRUE(target->CreateAI(false));
    target->InitHitZones();
    game::EntityAI* ai = target->GetAI();
    ASSERT_EQ(ai->GetZoneCount(), 1) << "no model: one zone at the centre";
    ai->AddZone({qlr::Vector3(500.0f, 0.0f, 0.0f), "hitzone_engine"});

    // The default zone puts the damage on the health, which the AI's
    // object mirrors.
    target->TakeHit(Hit(10.0f), 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.9f, 1e-6f);
    EXPECT_NEAR(ai->GetAgentObject()->GetHealth(), 0.9f, 1e-6f);

    // A part zone without a repair system keeps the damage on the zone.
    game::HitRecord engine = Hit(10.0f);
    engine.point = qlr::Vector3(510.0f, 0.0f, 0.0f);
    target->TakeHit(engine, 1.0f);
    EXPECT_NEAR(target->GetHealth(), 0.9f, 1e-6f);
    EXPECT_NEAR(ai->GetZoneBooked(1), 0.1f, 1e-6f);

    // With a repair system every zone's damage goes to it; when it has no
    // integrity left the entity is destroyed.
    Repairs repairs;
    target->repairs = &repairs;
    target->TakeHit(engine, 1.0f);
    ASSERT_EQ(repairs.booked.size(), 1u);
    EXPECT_EQ(repairs.booked[0], (std::pair<float, int>{10.0f, 1}));
    EXPECT_NEAR(target->GetHealth(), 0.9f, 1e-6f);
    repairs.integrity = 0.0f;
    target->TakeHit(Hit(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(target->GetHealth(), 0.0f);
    EXPECT_EQ(target->killed.size(), 1u);
}

TEST_F(DamageTest, TheLocalCurrentUnitShowsWhereAHitCameFrom)
{
    auto target = MakeTarget();
    game.players[1]->local = true;
    game.localUnit = target.get();
    struct Case {
        qlr::Vector3 vector;
        float angle;
    };
    const Case cases[] = {{{1.0f, 0.0f, 0.0f}, 270.0f}, {{-1.0f, 0.0f, 0.0f}, 90.0f}, {{0.0f, 1.0f, 0.0f}, 180.0f}};
    for (const Case& c : cases) {
        game::HitRecord hit = Hit(0.1f);
        hit.vector = c.vector;
        target->TakeHit(hit, 1.0f);
        ASSERT_FALSE(game.directions.empty());
        EXPECT_NEAR(game.directions.back().first, c.angle, 1e-3f);
    }
    target->TakeHit(Hit(0.1f, game::HitRecord::RepairHit), 1.0f);
    EXPECT_EQ(game.directions.size(), 3u) << "a repair hit shows nothing";
}

TEST_F(DamageTest, ShieldValuesAndEventsReachTheShieldAndTheGame)
{
    auto target = MakeTarget();
    target->SetShieldRechargeTime(4.0f); // no shield: nothing
    game::Shield* shield = AddShield(*target);
    ASSERT_NE(shield, nullptr);
    target->SetShieldShutdownTime(3.0f);
    target->SetShieldRechargeTime(4.0f);
    target->SetShieldRechargeCount(2.9f);
    target->SetShieldEventIdle(0.5f);
    EXPECT_FLOAT_EQ(shield->GetShutdownTime(), 3.0f);
    EXPECT_FLOAT_EQ(shield->GetRechargeRate(), 0.25f);
    EXPECT_EQ(shield->GetRechargeCount(), 2);
    EXPECT_FLOAT_EQ(shield->GetEventIdle(), 0.5f);
    target->SetShieldRechargeTime(0.0f);
    EXPECT_FLOAT_EQ(shield->GetRechargeRate(), 0.0f);
    // The charge: 0 or less takes the shield down, a positive one brings it
    // back up.
    target->SetShieldHealth(-2.0f);
    EXPECT_EQ(shield->GetHealth(), 0.0f);
    EXPECT_FALSE(shield->HasShieldFlag(game::Shield::SHIELD_UP));
    target->SetShieldHealth(0.5f);
    EXPECT_FLOAT_EQ(shield->GetHealth(), 0.5f);
    EXPECT_TRUE(shield->HasShieldFlag(game::Shield::SHIELD_UP));

    target->OnShieldHurt(1.0f, 2.0f);
    EXPECT_TRUE(game.events.empty()) << "not the local player's current unit";
    game.localUnit = target.get();
    target->OnShieldHurt(1.0f, 2.0f);
    target->OnShieldDown(0.0f);
    target->OnShieldRegenerated();
    EXPECT_EQ(game.events, (std::vector<std::string>{"unit_shield_hurt", "unit_shield_down"}));
}

TEST_F(DamageTest, CombatRatingsComeFromTheItemsDataRows)
{
    // Item 801 attacks air (30), 802 light targets (11), 803 supports (4)
    // and the armour 901 defends (7.5), by their Data rows.
    auto target = MakeTarget();
    EXPECT_EQ(target->GetAttackType(), -1);
    EXPECT_EQ(target->GetAttackPower(), 0);
    EXPECT_FLOAT_EQ(target->GetDefense(), 0.0f);

    game::Item* gun = AddItem(*target, 801);
    ASSERT_NE(gun, nullptr);
    gun->SetActive(true);
    gun->SetAmmo(0);
    EXPECT_EQ(target->GetAttackType(), -1) << "an active item without ammunition does not count";
    EXPECT_FLOAT_EQ(game::UnitFirepower(*target).GetFirepower(), 0.0f);
    gun->SetAmmo(5);
    EXPECT_EQ(target->GetAttackType(), 0);
    EXPECT_EQ(target->GetAttackPower(), 30);
    game::Item* rifle = AddItem(*target, 802);
    ASSERT_NE(rifle, nullptr);
    rifle->SetActive(true);
    rifle->SetAmmo(1);
    EXPECT_EQ(target->GetAttackType(), 2) << "kinds differ";
    EXPECT_EQ(target->GetAttackPower(), 20) << "(30 + 11) / 2, truncated";
    EXPECT_FLOAT_EQ(game::UnitFirepower(*target).GetFirepower(), 20.0f) << "the AI object's firepower";
    ASSERT_NE(AddItem(*target, 803), nullptr);
    EXPECT_FLOAT_EQ(target->GetSupportUtility(), 4.0f);
    // The defence is the worn armour's.
    // Item 901 is an armour (its Category).
    game::Item* plate = MakeItem(901);
    ASSERT_NE(plate, nullptr);
    target->GetRack()->RackAdd(-1, plate, false, true);
    EXPECT_FLOAT_EQ(target->GetDefense(), 0.0f) << "not worn";
    target->SetArmour(901);
    EXPECT_FLOAT_EQ(target->GetDefense(), 7.5f);
}

TEST_F(DamageTest, AnEntityWithAnIdentifierIsDisabledAndHearsNoMoreEvents)
{
    auto wreck = MakeTarget();
    wreck->SetID(41);
    wreck->SetEventMask(0x40 | 0x100);
    wreck->InteractiveEntity::DestroyEntity();
    EXPECT_EQ(wreck->GetEventMask(), 0u);
    EXPECT_TRUE(wreck->IsComplexlyDisabled());
}

TEST_F(DamageTest, TheHurtEntryTakesAProcessedHitAndAShieldItsBubble)
{
    auto target = MakeTarget();
    auto other = MakeTarget();
    // The processed hit becomes the hit record: 30 of 100 at factor 0.5.
    game::HitInfo hit(other.get(), nullptr, nullptr, nullptr, qlr::Vector3(10.0f, 0.0f, 0.0f),
                      qlr::Vector3(1.0f, 0.0f, 0.0f), qlr::Vector3(-1.0f, 0.0f, 0.0f), 30.0f, nullptr, 1, nullptr,
                      false, false, -1);
    target->Hurt(hit, 0.5f);
    EXPECT_NEAR(target->GetHealth(), 0.85f, 1e-6f);
    // Nothing that is no number reaches the health.
    hit.damage = NAN;
    target->Hurt(hit, 1.0f);
    hit.damage = 30.0f;
    target->Hurt(hit, INFINITY);
    EXPECT_NEAR(target->GetHealth(), 0.85f, 1e-6f);

    // No shield: the hit stays where it struck.
    EXPECT_FALSE(target->MoveHitOntoShield(hit));
    EXPECT_EQ(hit.position, qlr::Vector3(10.0f, 0.0f, 0.0f));
    // A shield with charge: on its bubble, at the shield (a bubble of no
    // radius here), against the direction.
    game::Shield* shield = AddShield(*target);
    ASSERT_NE(shield, nullptr);
    shield->SetOrigin(qlr::Vector3(236.0f, 20.0f, 0.0f));
    ASSERT_TRUE(target->MoveHitOntoShield(hit));
    EXPECT_EQ(hit.position, qlr::Vector3(236.0f, 20.0f, 0.0f));
    EXPECT_EQ(hit.surface, 17);
    EXPECT_EQ(hit.normal, qlr::Vector3(-1.0f, 0.0f, 0.0f));
    // A shield that is down takes nothing.
    shield->SetHealth(0.0f);
    game::HitInfo second(5.0f, false);
    EXPECT_FALSE(target->MoveHitOntoShield(second));
    EXPECT_EQ(second.surface, game::HitInfo::DEFAULT_SURFACE);
}

TEST_F(DamageTest, AnExplosionAimsAtTheNearestUsableItemTheAIKnows)
{
    auto target = MakeTarget();
    qlr::Vector3 at;
    EXPECT_FALSE(target->GetAimItemPosition(qlr::Vector3(0.0f, 0.0f, 0.0f), at)) << "no AI";
    ASSERT_TRUE(target->CreateAI(false));
    game::EntityAI* ai = target->GetAI();
    EXPECT_FALSE(target->GetAimItemPosition(qlr::Vector3(0.0f, 0.0f, 0.0f), at)) << "no items";
    ai->m_items = {{qlr::Vector3(50.0f, 0.0f, 0.0f), true},
                   {qlr::Vector3(10.0f, 0.0f, 0.0f), false},
                   {qlr::Vector3(-20.0f, 0.0f, 0.0f), true}};
    ASSERT_TRUE(target->GetAimItemPosition(qlr::Vector3(0.0f, 0.0f, 0.0f), at));
    EXPECT_EQ(at, qlr::Vector3(-20.0f, 0.0f, 0.0f)) << "the unusable nearer one is passed over";
    ASSERT_TRUE(target->GetAimItemPosition(qlr::Vector3(40.0f, 0.0f, 0.0f), at));
    EXPECT_EQ(at, qlr::Vector3(50.0f, 0.0f, 0.0f));
}
