// An AI object's targeting: the memories of enemies, attackers and
// engagements on world time, the sink's notifications as they change, the
// selection's scores and its ties, the range test, the selector's prices and
// the help of the friend that sees the most enemies, and the sensing cycle
// of the single-object handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/ai_layers.h"
#include "../support/fake_ai_weapon_owner.h"
#include "AILib/AIConstantsProvider.h"
#include "AILib/AIObjectResolver.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/AIEventSink.h"
#include "AILib/CombatSolverBase.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/Player.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/TargetSelectorBase.h"
#include "AILib/TargetingComponent.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/identity.h"

using ailayers::AIWorld;
using ailayers::Log;
using ailayers::Name;
using tideai::TargetingComponent;

namespace {

// Notes the targeting's notifications with the objects' type numbers.
struct RecordingSink : tideai::AIEventSink {
    explicit RecordingSink(Log& log) : log(log) {}
    void OnEnemySpotted(Object* a, Object* b) override { Note("spotted", a, b); }
    void OnFirstEnemySpotted(Object* a, Object* b) override { Note("first enemy", a, b); }
    void OnEnemyLost(Object* a, Object* b) override { Note("lost", a, b); }
    void OnAttacked(Object* a, Object* b) override { Note("attacked", a, b); }
    void OnFirstAttack(Object* a, Object* b) override { Note("first attack", a, b); }
    void OnDamaged(Object* a, Object* b, float amount) override
    {
        Note("damaged " + std::to_string(amount).substr(0, 4), a, b);
    }
    void Note(const std::string& what, const Object* a, const Object* b)
    {
        log.push_back(what + " " + Name(a) + " " + Name(b));
    }
    Log& log;
};

// Float parameters 1 (the radius within which friends are asked) and 2
// (the share of the longest sensor range a friend's target may lie in).
struct HelpParameters : AIConstantsProvider {
    float GetFloat(int kind) override { return kind == 1 ? 400.0f : kind == 2 ? 2.0f : 0.0f; }
    std::int32_t GetInt(int) override { return 0; }
};

// Prices every target as the test says (1 unless refused), noting each
// hook with the objects' type numbers.
struct RecordingSelector : tideai::TargetSelectorBase {
    explicit RecordingSelector(Log& log) : log(log) {}
    void OnBeforePrice(Object* target) override { log.push_back("before " + Name(target)); }
    float PriceTarget(Object* target, float, float, bool isAttacker, bool isEngaged, bool visible) override
    {
        log.push_back("price " + Name(target) + (isAttacker ? " attacker" : "") + (isEngaged ? " engaged" : "") +
                      (visible ? "" : " hidden"));
        for (const Object* refused : refuse)
            if (refused == target)
                return -1.0f;
        return 1.0f;
    }
    void OnAfterPrice(Object* target) override { log.push_back("after " + Name(target)); }
    void OnUpdateEquipment() override { log.push_back("equipment"); }
    // The test owns it.
    void Delete() override { log.push_back("selector deleted"); }
    Log& log;
    std::vector<const Object*> refuse;
};

// A solver that refuses or allows dropping its target.
struct DropSolver : CombatSolverBase {
    explicit DropSolver(bool allow) : CombatSolverBase(nullptr), allow(allow) {}
    bool CanDropTarget(qlr::Instance*) override { return allow; }
    bool allow;
};

// Sees nothing: every relation stays invisible.
struct BlindTester : tideai::LineOfSightTester {
    BlindTester() : LineOfSightTester(nullptr, 1.0f) {}
    float TestObject(Object*, Object*, std::int32_t*, int) override { return 0.0f; }
};

class Targeting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ai.manager->SetEventSink(std::make_unique<RecordingSink>(log));
        red.AddAlly(red);
    }
    Object* Unit(const qlr::Vector3& at, Player* side = nullptr)
    {
        Object* object = ai.AddUnit(at);
        object->SetPlayer(side);
        return object;
    }
    void Sight(Object* observer, float time, const std::vector<Object*>& seen)
    {
        ai.SetTime(time);
        observer->GetTargeting().UpdateSightings(seen);
    }
    static std::vector<std::string> NamesOf(const std::vector<TargetingComponent::Sighting>& records)
    {
        std::vector<std::string> names;
        for (const TargetingComponent::Sighting& record : records)
            names.push_back(Name(record.object.Get()));
        return names;
    }
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }

    Log log;
    AIWorld ai;
    Player red{"red", 0, nullptr};
    Player blue{"blue", 0, nullptr};
};

using NameList = std::vector<std::string>;

} // namespace

// Seen and then hidden: kept for 10 s after it was last seen once it was
// known longer than the reaction time (500 ms), dropped silently before.
TEST_F(Targeting, AnEnemyOutOfSightIsRememberedTenSecondsOnlyAfterTheReactionTime)
{
    struct Step {
        float time;
        bool seen;
        bool dead;
        NameList enemies;
        Log heard;
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
    };
    const Row rows[] = {
        {"known past the reaction, then hidden to the end of its memory",
         {{1000.0f, true, false, {"2"}, {"first enemy 1 2", "spotted 1 2"}},
          {1600.0f, false, false, {"2"}, {}},
          {11000.0f, false, false, {"2"}, {}},
          {11001.0f, false, false, {}, {"lost 1 2"}}}},
        {"glimpsed for no longer than the reaction",
         {{1000.0f, true, false, {"2"}, {"first enemy 1 2", "spotted 1 2"}}, {1500.0f, false, false, {}, {}}}},
        {"seen again: its first sighting stays, no second spotting",
         {{1000.0f, true, false, {"2"}, {"first enemy 1 2", "spotted 1 2"}},
          {1400.0f, true, false, {"2"}, {}},
          {1600.0f, false, false, {"2"}, {}}}},
        {"dead out of sight",
         {{1000.0f, true, false, {"2"}, {"first enemy 1 2", "spotted 1 2"}}, {2000.0f, false, true, {}, {"lost 1 2"}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AIWorld world;
        world.manager->SetEventSink(std::make_unique<RecordingSink>(log));
        Object* owner = world.AddUnit(qlr::Vector3(100, 100, 0));
        Object* enemy = world.AddUnit(qlr::Vector3(200, 100, 0));
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.time);
            if (step.dead)
                enemy->SetHealth(0.0f);
            world.SetTime(step.time);
            owner->GetTargeting().UpdateSightings(step.seen ? std::vector<Object*>{enemy} : std::vector<Object*>{});
            EXPECT_EQ(NamesOf(owner->GetTargeting().GetEnemies()), step.enemies);
            EXPECT_EQ(Take(), step.heard);
        }
        if (!owner->GetTargeting().GetEnemies().empty())
            EXPECT_EQ(owner->GetTargeting().GetEnemies()[0].firstSeen, 1000.0f);
    }
}

// The first-enemy notice comes only when the owner knew no enemy, before
// and now; friends (same side, or allied) and the owner itself are no
// enemies; a candidate listed twice counts once.
TEST_F(Targeting, TheFirstEnemyIsToldOnlyWhileNoneIsKnownAndFriendsAreNoEnemies)
{
    Object* owner = Unit(qlr::Vector3(100, 100, 0), &red);
    Object* a = Unit(qlr::Vector3(200, 100, 0), &blue);
    Object* b = Unit(qlr::Vector3(300, 100, 0));
    Object* mate = Unit(qlr::Vector3(100, 200, 0), &red);

    Sight(owner, 1000.0f, {owner, a, mate, a, b});
    EXPECT_EQ(Take(), (Log{"first enemy 1 2", "spotted 1 2", "spotted 1 3"}));
    EXPECT_EQ(NamesOf(owner->GetTargeting().GetEnemies()), (NameList{"2", "3"}));
    EXPECT_EQ(NamesOf(owner->GetTargeting().GetFriends()), (NameList{"4"}));

    // A remembered enemy keeps the list from being empty: a new one is
    // only spotted.
    Sight(owner, 2000.0f, {});
    Object* c = Unit(qlr::Vector3(400, 100, 0), &blue);
    Sight(owner, 3000.0f, {c});
    EXPECT_EQ(Take(), (Log{"spotted 1 5"}));
    EXPECT_EQ(NamesOf(owner->GetTargeting().GetEnemies()), (NameList{"5", "2", "3"}));
    EXPECT_TRUE(owner->GetTargeting().GetFriends().empty()) << "friends are those of the last update";
}

// The selected target out of sight past its memory stays while the owner's
// combat solver refuses to drop it; without a solver, or with one that
// allows it, it is lost.
TEST_F(Targeting, TheSelectedTargetStaysWhileTheCombatSolverRefusesToDropIt)
{
    struct Row {
        const char* what;
        int solver; // -1 none, 0 refuses, 1 allows
        bool kept;
    };
    for (const Row& row : {Row{"refusing solver", 0, true}, Row{"allowing solver", 1, false}, Row{"no solver", -1, false}}) {
        SCOPED_TRACE(row.what);
        AIWorld world;
        world.manager->SetEventSink(std::make_unique<RecordingSink>(log));
        Object* owner = world.AddUnit(qlr::Vector3(100, 100, 0));
        Object* enemy = world.AddUnit(qlr::Vector3(200, 100, 0));
        world.SetTime(1000.0f);
        owner->GetTargeting().UpdateSightings({enemy});
        // Without a unit handler the search takes the enemies known longer
        // than the reaction time.
        world.SetTime(1500.0f);
        ASSERT_EQ(owner->GetTargeting().FindBestTarget(false, false, 0.0f, -1), nullptr);
        world.SetTime(1501.0f);
        ASSERT_EQ(identity::SerialOf(owner->GetTargeting().FindBestTarget(false, false, 0.0f, -1)), enemy->GetSerial());
        auto* handler = new SingleObjectHandler(owner);
        if (row.solver >= 0)
            handler->SetCombatSolver(std::make_unique<DropSolver>(row.solver == 1));
        // A unit handler's foes are every enemy it knows.
        ASSERT_EQ(identity::SerialOf(owner->GetTargeting().FindBestTarget(false, false, 0.0f, -1)), enemy->GetSerial());
        Take();
        world.SetTime(20000.0f);
        owner->GetTargeting().UpdateSightings({});
        EXPECT_EQ(owner->GetTargeting().GetEnemies().size(), row.kept ? 1u : 0u);
        EXPECT_EQ(Take(), row.kept ? Log{} : Log{"lost 1 2"});
    }
}

// Attackers: each new one told (the first attack before it when none was
// known), a known one only refreshed; an attacker counts as an enemy for
// 15 s after its last hit unless it is of the owner's side (one without a
// side then counts as no enemy); a dead one is forgotten.
TEST_F(Targeting, AnAttackerCountsAsSeenForFifteenSecondsAfterItsLastHit)
{
    Object* owner = Unit(qlr::Vector3(100, 100, 0));
    Object* a = Unit(qlr::Vector3(200, 100, 0));
    Object* b = Unit(qlr::Vector3(300, 100, 0));
    TargetingComponent& tc = owner->GetTargeting();

    ai.SetTime(1000.0f);
    tc.ApplyDamage(0.25f, a);
    tc.ApplyDamage(0.25f, a);
    tc.ApplyDamage(0.75f, b);
    tc.ApplyDamage(0.25f, nullptr);
    EXPECT_EQ(Take(), (Log{"damaged 0.25 1 2", "first attack 1 2", "attacked 1 2", "damaged 0.25 1 2",
                           "damaged 0.75 1 3", "attacked 1 3"}));
    EXPECT_EQ(tc.GetHealth(), 0.0f) << "not below 0";
    tc.SetHealth(1.0f);

    ai.SetTime(4000.0f);
    tc.RecordAttacker(b, true);
    EXPECT_TRUE(Take().empty()) << "a known attacker is only refreshed";

    // Each update adds the attackers to the enemies as new sightings; those
    // sightings age like any other.
    struct Step {
        float time;
        NameList attackers;
        NameList enemies;
        Log heard;
    };
    for (const Step& step : {Step{5000.0f, {"2", "3"}, {"2", "3"}, {}},
                             Step{16000.0f, {"2", "3"}, {"2", "3"}, {"lost 1 2", "lost 1 3"}},
                             Step{16001.0f, {"3"}, {"3"}, {}}, Step{19000.0f, {"3"}, {"3"}, {}},
                             Step{19001.0f, {}, {"3"}, {}}, Step{26001.0f, {}, {"3"}, {}},
                             Step{26002.0f, {}, {}, {"lost 1 3"}}}) {
        SCOPED_TRACE(step.time);
        Sight(owner, step.time, {});
        EXPECT_EQ(NamesOf(tc.GetAttackers()), step.attackers);
        EXPECT_EQ(NamesOf(tc.GetEnemies()), step.enemies);
        EXPECT_EQ(Take(), step.heard);
    }

    // Recent: less than the window before now.
    ai.SetTime(30000.0f);
    tc.RecordAttacker(a, false);
    EXPECT_TRUE(Take().empty()) << "not told";
    ai.SetTime(31000.0f);
    EXPECT_TRUE(tc.WasAttackedRecently(1001.0f));
    EXPECT_FALSE(tc.WasAttackedRecently(1000.0f));
    std::vector<Object*> recent;
    tc.GetRecentAttackers(recent, 1001.0f);
    EXPECT_EQ(recent.size(), 1u);

    // Sides: an ally's hits never make it an enemy, nor do those of an
    // attacker of no side; a dead attacker goes.
    owner->SetPlayer(&red);
    Object* mate = Unit(qlr::Vector3(100, 300, 0), &red);
    Object* foe = Unit(qlr::Vector3(100, 400, 0), &blue);
    tc.RecordAttacker(mate, false);
    tc.RecordAttacker(foe, false);
    Sight(owner, 31000.0f, {});
    EXPECT_EQ(NamesOf(tc.GetAttackers()), (NameList{"2", "4", "5"}));
    EXPECT_EQ(NamesOf(tc.GetEnemies()), (NameList{"5"}));
    foe->SetHealth(0.0f);
    Sight(owner, 31100.0f, {});
    EXPECT_EQ(NamesOf(tc.GetAttackers()), (NameList{"2", "4"}));
}

// Engagements count the aims of allies and are forgotten 10 s after the
// last one, or when their target dies.
TEST_F(Targeting, EngagementsCountAimsAndAreForgottenTenSecondsAfterTheLast)
{
    Object* owner = Unit(qlr::Vector3(100, 100, 0));
    Object* a = Unit(qlr::Vector3(200, 100, 0));
    Object* b = Unit(qlr::Vector3(300, 100, 0));
    TargetingComponent& tc = owner->GetTargeting();
    ai.SetTime(1000.0f);
    tc.RecordEngagement(a);
    tc.RecordEngagement(b);
    ai.SetTime(2000.0f);
    tc.RecordEngagement(a);
    EXPECT_EQ(tc.GetEngagementCount(a), 2);
    EXPECT_EQ(tc.GetEngagementCount(b), 1);
    Sight(owner, 11000.0f, {});
    EXPECT_EQ(tc.GetEngagementCount(b), 1) << "10 s exactly is still within";
    Sight(owner, 11001.0f, {});
    EXPECT_EQ(tc.GetEngagementCount(b), 0);
    EXPECT_EQ(tc.GetEngagementCount(a), 2);
    a->SetHealth(0.0f);
    Sight(owner, 11002.0f, {});
    EXPECT_TRUE(tc.GetEngagements().empty());
}

// Without a selector a candidate scores the owner's health over its own,
// 5 times that as an attacker, (count + 1) times as an engaged target and
// half when it is hidden. A score is pinned by a reference of a known
// score: the first of equal scores wins, so the candidate wins in front of
// the reference and loses behind it exactly when the two are equal.
TEST_F(Targeting, ScoresWeighAttackersEngagementsAndSightAndTiesKeepTheFirst)
{
    struct Row {
        const char* what;
        float health;
        bool attacker;
        int engaged;
        bool hidden;
        // A reference of the same score by another rule.
        float referenceHealth;
        bool referenceAttacker;
    };
    // The owner's health is 15/8: the scores below are exact, or round to
    // the same float on both sides.
    const Row rows[] = {
        {"an attacker at equal health scores 5", 1.875f, true, 0, false, 0.375f, false},
        {"an attacker two allies engage scores 15", 1.875f, true, 2, false, 0.125f, false},
        {"a hidden candidate at equal health scores 0.5", 1.875f, false, 0, true, 18.75f, true},
        {"a hidden candidate scores half (7.5 -> 3.75)", 0.25f, false, 0, true, 2.5f, true},
        {"a hidden attacker is not tested (5)", 1.875f, true, 0, true, 0.1875f, false},
        {"a candidate one ally engages scores twice (2)", 1.875f, false, 1, false, 0.9375f, false},
    };
    BlindTester blind;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AIWorld world;
        Object* owner = world.AddUnit(qlr::Vector3(100, 100, 0));
        Object* candidate = world.AddUnit(qlr::Vector3(200, 100, 0));
        Object* reference = world.AddUnit(qlr::Vector3(300, 100, 0));
        TargetingComponent& tc = owner->GetTargeting();
        tc.SetHealth(1.875f);
        candidate->SetHealth(row.health);
        reference->SetHealth(row.referenceHealth);
        if (row.attacker)
            tc.RecordAttacker(candidate, false);
        if (row.referenceAttacker)
            tc.RecordAttacker(reference, false);
        for (int i = 0; i < row.engaged; ++i)
            tc.RecordEngagement(candidate);
        tc.SetVisibilityTester(row.hidden ? &blind : nullptr);
        EXPECT_EQ(Name(tc.SelectTarget({candidate, reference}, false, false, 0.0f, 0)), "2") << "in front: equal";
        EXPECT_EQ(Name(tc.SelectTarget({reference, candidate}, false, false, 0.0f, 0)), "3") << "behind: equal";
        reference->SetHealth(row.referenceHealth * 0.5f);
        EXPECT_EQ(Name(tc.SelectTarget({candidate, reference}, false, false, 0.0f, 0)), "3") << "a higher reference";
        tc.SetVisibilityTester(nullptr);
    }
}

// Which candidates may be chosen at all: alive, attackable, not of an
// allied side, within the range unless the range is 0 or less or the
// candidate is an attacker; attackers only; seen when sight is required.
TEST_F(Targeting, CandidatesOutsideTheRangeOrTheRulesAreSkipped)
{
    struct Row {
        const char* what;
        float maxRange;
        bool attackersOnly;
        bool requireVisible;
        const char* chosen; // type number, or "none"
    };
    // Unit 2 at 100, unit 3 at 1000 (an attacker) and unit 4 at 2000; the
    // nearer a candidate the lower its health, so the farthest scores best.
    const Row rows[] = {
        {"range 0: no range test", 0.0f, false, false, "4"},
        {"negative range: no range test", -5.0f, false, false, "4"},
        {"range 1500: the far one is out, the attacker in", 1500.0f, false, false, "3"},
        {"range 100 exactly holds the near one; the attacker ignores it", 100.0f, false, false, "3"},
        {"attackers only", 0.0f, true, false, "3"},
        {"sight required: only the attacker is not tested", 0.0f, false, true, "3"},
    };
    BlindTester blind;
    Object* owner = Unit(qlr::Vector3(0, 0, 0), &red);
    Object* near = Unit(qlr::Vector3(100, 0, 0), &blue);
    Object* attacker = Unit(qlr::Vector3(1000, 0, 0), &blue);
    Object* far = Unit(qlr::Vector3(2000, 0, 0), &blue);
    near->SetHealth(1.0f);
    attacker->SetHealth(0.25f); // 4 x 5 = 20
    far->SetHealth(0.03125f);   // 32
    owner->GetTargeting().RecordAttacker(attacker, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        owner->GetTargeting().SetVisibilityTester(row.requireVisible ? &blind : nullptr);
        Object* chosen = owner->GetTargeting().SelectTarget({near, attacker, far}, row.requireVisible,
                                                            row.attackersOnly, row.maxRange, 0);
        EXPECT_EQ(Name(chosen), row.chosen);
    }
    owner->GetTargeting().SetVisibilityTester(nullptr);

    // Out of the rules: dead, not attackable, allied or of the owner's
    // side; a candidate of a side is never taken by an owner of none.
    Object* mate = Unit(qlr::Vector3(50, 0, 0), &red);
    Object* dead = Unit(qlr::Vector3(60, 0, 0), &blue);
    Object* shy = Unit(qlr::Vector3(70, 0, 0), &blue);
    dead->SetHealth(0.0f);
    shy->GetTargeting().SetAttackable(false);
    EXPECT_EQ(owner->GetTargeting().SelectTarget({mate, dead, shy}, false, false, 0.0f, 0), nullptr);
    EXPECT_EQ(identity::SerialOf(owner->GetTargeting().SelectTarget({near, mate}, false, false, 0.0f, 0)), near->GetSerial());
    owner->SetPlayer(nullptr);
    EXPECT_EQ(owner->GetTargeting().SelectTarget({near}, false, false, 0.0f, 0), nullptr);
    Object* loner = Unit(qlr::Vector3(80, 0, 0));
    EXPECT_EQ(identity::SerialOf(owner->GetTargeting().SelectTarget({near, loner}, false, false, 0.0f, 0)), loner->GetSerial());
}

// The selector prices every candidate in place of the score; when it
// refuses them all, the owner takes the target of the friend near it that
// sees the most enemies, provided the selector does not refuse that one.
TEST_F(Targeting, ARefusedSelectionTakesTheTargetOfTheFriendThatSeesMostEnemies)
{
    HelpParameters parameters;
    AIConstantsProvider::Choose(&parameters);
    ailayers::FixedSensors sensors;
    sensors.range = 500.0f;
    Object* owner = Unit(qlr::Vector3(0, 0, 0), &red);                        // 1
    Object* candidate = Unit(qlr::Vector3(100, 0, 0), &blue);                 // 2
    Object* oneEye = Unit(qlr::Vector3(0, 100, 0), &red);                     // 3
    Object* twoEyes = Unit(qlr::Vector3(0, 200, 0), &red);                    // 4
    Object* tooFar = Unit(qlr::Vector3(0, 401, 0), &red);                    // 5
    Object* targetOne = Unit(qlr::Vector3(300, 0, 0), &blue);                 // 6
    Object* targetTwo = Unit(qlr::Vector3(600, 0, 0), &blue);                 // 7
    Object* beyondSensors = Unit(qlr::Vector3(1001, 0, 0), &blue);            // 8
    owner->SetSensors(&sensors);
    Sight(oneEye, 1000.0f, {targetOne});
    Sight(twoEyes, 1000.0f, {targetOne, targetTwo});
    Sight(tooFar, 1000.0f, {targetOne, targetTwo, beyondSensors});
    oneEye->GetTargeting().SelectTarget({targetOne}, false, false, 0.0f, 0);
    twoEyes->GetTargeting().SelectTarget({targetTwo}, false, false, 0.0f, 0);
    tooFar->GetTargeting().SelectTarget({beyondSensors}, false, false, 0.0f, 0);
    Sight(owner, 1000.0f, {oneEye, twoEyes, tooFar, candidate});
    Take();

    auto* selector = new RecordingSelector(log);
    selector->refuse = {candidate};
    owner->GetTargeting().SetTargetSelector(selector);
    EXPECT_EQ(identity::SerialOf(owner->GetTargeting().SelectTarget({candidate}, false, false, 0.0f, 0)), targetTwo->GetSerial());
    EXPECT_EQ(Take(), (Log{"before none", "price 2", "after none", "before none", "price 6 hidden", "price 7 hidden", "after 7"}))
        << "a friend's target is priced with the owner's sight of it";

    // The friend's target refused too: no target, and the selector hears
    // of none.
    selector->refuse = {candidate, targetOne, targetTwo};
    EXPECT_EQ(owner->GetTargeting().SelectTarget({candidate}, false, false, 0.0f, 0), nullptr);
    EXPECT_EQ(Take(), (Log{"before 7", "price 2", "after none", "before none", "price 6 hidden", "price 7 hidden", "after none"}));

    // A friend whose target lies beyond twice the owner's sensors is not
    // asked: the friend that sees the most enemies is too far and not
    // asked either.
    selector->refuse = {candidate};
    sensors.range = 100.0f;
    EXPECT_EQ(owner->GetTargeting().SelectTarget({candidate}, false, false, 0.0f, 0), nullptr);
    EXPECT_EQ(Take(), (Log{"before none", "price 2", "after none", "before none", "after none"}));

    owner->GetTargeting().SetTargetSelector(nullptr);
    EXPECT_EQ(Take(), (Log{"selector deleted"}));
    delete selector;
    owner->SetSensors(nullptr);
    AIConstantsProvider::Choose(nullptr);
}

// Weapons are listed once, every listing goes on unregistering, and each
// change marks the equipment changed; an index outside the list answers
// no weapon. The reset forgets what the object saw and held but keeps its
// engagements and hit zones.
TEST_F(Targeting, WeaponsAreListedOnceAndTheResetKeepsEngagements)
{
    Object* owner = Unit(qlr::Vector3(0, 0, 0));
    Object* other = Unit(qlr::Vector3(100, 0, 0));
    TargetingComponent& tc = owner->GetTargeting();
    // Told apart by their cadences.
    FakeAIWeaponOwner carrier;
    AIWeapon firstWeapon(&carrier, 100.0f, 1, nullptr);
    AIWeapon secondWeapon(&carrier, 200.0f, 2, nullptr);
    AIWeapon* first = &firstWeapon;
    AIWeapon* second = &secondWeapon;
    EXPECT_FALSE(tc.HaveWeaponsChanged());
    tc.RegisterWeapon(first);
    tc.RegisterWeapon(second);
    tc.RegisterWeapon(first);
    EXPECT_TRUE(tc.HaveWeaponsChanged());
    ASSERT_EQ(tc.GetWeaponCount(), 2);
    for (int index : {-2, -1, 2, 1000})
        EXPECT_EQ(tc.GetWeapon(index), nullptr) << index;
    ASSERT_NE(tc.GetWeapon(1), nullptr);
    EXPECT_EQ(tc.GetWeapon(1)->GetCadence(), 200.0f);
    EXPECT_EQ(tc.GetWeapon(0)->GetCadence(), 100.0f);
    tc.ClearWeaponsChanged();
    tc.UnregisterWeapon(first);
    EXPECT_TRUE(tc.HaveWeaponsChanged());
    EXPECT_EQ(tc.GetWeaponCount(), 1);

    tc.RecordEngagement(other);
    tc.RecordAttacker(other, false);
    Sight(owner, 1000.0f, {other});
    tc.SelectTarget({other}, false, false, 0.0f, 0);
    ASSERT_NE(tc.GetTarget(), nullptr);
    tc.SetDefaultHitZone(0);
    tc.ClearWeaponsChanged();
    tc.Reset();
    EXPECT_TRUE(tc.GetEnemies().empty());
    EXPECT_TRUE(tc.GetAttackers().empty());
    EXPECT_EQ(tc.GetTarget(), nullptr);
    EXPECT_EQ(tc.GetWeaponCount(), 0);
    EXPECT_TRUE(tc.HaveWeaponsChanged());
    EXPECT_EQ(tc.GetDefaultHitZone(), -1);
    EXPECT_EQ(tc.GetEngagementCount(other), 1);
}

// The single-object handler refreshes its object's sightings from its
// sensors at most every 1.5 s of world time, and its combat step tells
// the selector of changed equipment once.
TEST_F(Targeting, SightingsAreRefreshedEveryOneAndAHalfSeconds)
{
    struct CountingSensors : ailayers::FixedSensors {
        bool Collect(std::vector<Object*>& out) override
        {
            times.push_back(now);
            out.push_back(seen);
            return true;
        }
        Object* seen = nullptr;
        float now = 0.0f;
        std::vector<float> times;
    };
    ai.manager->Start();
    CountingSensors sensors;
    Object* owner = Unit(qlr::Vector3(100, 100, 0));
    sensors.seen = Unit(qlr::Vector3(200, 100, 0));
    owner->SetSensors(&sensors);
    owner->SetFlag(Object::kActive, true);
    auto* handler = new SingleObjectHandler(owner);
    for (int step = 0; step <= 40; ++step) {
        sensors.now = 1000.0f + 100.0f * float(step);
        ai.Frame(sensors.now);
    }
    // The throttle starts at a phase of its own; from the first run on it
    // lets one through every 1.5 s (frames come every 100 ms).
    ASSERT_GE(sensors.times.size(), 2u);
    EXPECT_LE(sensors.times[0], 2600.0f);
    for (std::size_t i = 1; i < sensors.times.size(); ++i) {
        EXPECT_GE(sensors.times[i] - sensors.times[i - 1], 1500.0f) << i;
        EXPECT_LT(sensors.times[i] - sensors.times[i - 1], 1600.0f) << i;
    }
    EXPECT_EQ(owner->GetTargeting().GetEnemies().size(), 1u);

    auto* selector = new RecordingSelector(log);
    owner->GetTargeting().SetTargetSelector(selector);
    handler->SetCombatSolver(std::make_unique<DropSolver>(true));
    Take();
    FakeAIWeaponOwner carrier;
    AIWeapon weapon(&carrier, 100.0f, 1, nullptr);
    owner->GetTargeting().RegisterWeapon(&weapon);
    handler->UpdateCombat();
    handler->UpdateCombat();
    EXPECT_EQ(Take(), (Log{"equipment"}));
    owner->GetTargeting().UnregisterWeapon(&weapon);
    owner->GetTargeting().SetTargetSelector(nullptr);
    delete selector;
    owner->SetSensors(nullptr);
}

namespace {

class TargetingScripts : public qlr_test::ScriptAPITest {
protected:
    void TearDown() override
    {
        tideai::ReleaseAIScripts();
        ScriptAPITest::TearDown();
    }
    bool SetUpScripts(const std::string& text)
    {
        fsfix::Write(folder.File("data/scripts/AI.c"), text);
        return tideai::InitAIScripts(context, context, nullptr);
    }
    static qlr::ScriptModule* Module() { return tideai::GetAIScriptModule(); }
    static int Int(const qlr::Variable* result) { return result ? result->value.i : -99; }
    static qlr::Instance* InstanceOf(Object* object) { return object; }
};

const char kSelectorScript[] =
    "class Object\n{\n"
    " proto native int GetWeaponCount();\n proto native class GetWeapon(int index);\n"
    " proto native int GetAttackers(out Object list[]);\n proto native int GetNumAttackers();\n"
    " proto native int GetRecentAttackers(out Object list[], float window);\n"
    " proto native int GetFoes(out Object list[]);\n proto native int GetAllies(out Object list[]);\n"
    " proto native void SetAttackable(int on);\n proto native int IsAttackable();\n"
    " proto native Object FindBestTarget(int requireVisible, int attackersOnly, float maxRange);\n}\n"
    "class TargetSelectorBase\n{\n}\n"
    "class TargetSelector\n{\n proto native Object GetParent();\n}\n"
    "Object after;\nint priced;\nfloat lastDistance;\nint lastFlags;\n"
    "class Picky extends TargetSelector\n{\n"
    " float PriceTarget(Object t, float d, float r, int a, int e, int v)\n {\n"
    "  priced = priced + 1;\n  lastDistance = d + r;\n  lastFlags = a * 100 + e * 10 + v;\n"
    "  if (a)\n   return 2.0;\n  return -1.0;\n }\n"
    " void OnAfterPrice(Object t)\n {\n  after = t;\n }\n}\n"
    "Object Parent(TargetSelector s)\n{\n return s.GetParent();\n}\n"
    "int HasWeapon(Object o, int i)\n{\n if (o.GetWeapon(i))\n  return 1;\n return 0;\n}\n"
    "Object Best(Object o)\n{\n return o.FindBestTarget(0, 0, 0.0);\n}\n"
    "Object one[1];\nObject four[4];\n"
    "int Attackers(Object o)\n{\n return o.GetAttackers(one) * 10 + o.GetAttackers(four);\n}\n"
    "int Recent(Object o, float w)\n{\n return o.GetRecentAttackers(four, w);\n}\n"
    "int Sides(Object o)\n{\n return o.GetFoes(four) * 10 + o.GetAllies(four);\n}\n";

} // namespace

// The script's selector: its hooks are the script's methods, its parent
// the object it was made for; the object's natives read its targeting,
// and a weapon index is -1 or one of the list (anything else is none).
TEST_F(TargetingScripts, TheScriptsSelectorPricesAndTheObjectsNativesReadItsTargeting)
{
    ASSERT_TRUE(SetUpScripts(kSelectorScript));
    AIWorld ai;
    Player red("red", 0, nullptr), blue("blue", 0, nullptr);
    Object* owner = ai.AddUnit(qlr::Vector3(0, 0, 0));
    Object* attacker = ai.AddUnit(qlr::Vector3(30, 40, 0));
    Object* other = ai.AddUnit(qlr::Vector3(100, 0, 0));
    Object* mate = ai.AddUnit(qlr::Vector3(0, 100, 0));
    for (Object* object : {owner, attacker, other, mate})
        object->Init(Module()->FindClass("Object"));
    owner->SetPlayer(&red);
    mate->SetPlayer(&red);
    attacker->SetPlayer(&blue);
    other->SetPlayer(&blue);
    TargetingComponent& tc = owner->GetTargeting();

    qlr::Instance* made = Module()->New("Picky", true, owner);
    auto* selector = dynamic_cast<tideai::TargetSelectorBase*>(made);
    ASSERT_NE(selector, nullptr);
    tc.SetTargetSelector(selector);
    const qlr::Variable* parent = Module()->CallFunction("Parent", made);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(Name(tideai::AIObjectResolver::ObjectOf(static_cast<qlr::Instance*>(parent->value.p))), "1");

    ai.SetTime(1000.0f);
    tc.RecordAttacker(attacker, false);
    tc.UpdateSightings({attacker, other, mate});
    ai.SetTime(2000.0f);
    const qlr::Variable* best = Module()->CallFunction("Best", InstanceOf(owner));
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(Name(static_cast<Object*>(static_cast<qlr::Instance*>(best->value.p))), "2");
    EXPECT_EQ(Int(Module()->GetVariable("priced")), 2);
    EXPECT_EQ(Name(static_cast<Object*>(static_cast<qlr::Instance*>(Module()->GetVariable("after")->value.p))), "2");
    // The last priced: the other at 100, maxRange 0, neither attacker nor
    // engaged, seen (no tester).
    EXPECT_EQ(Module()->GetVariable("lastDistance")->value.f, 100.0f);
    EXPECT_EQ(Int(Module()->GetVariable("lastFlags")), 1);

    EXPECT_EQ(Int(Module()->CallFunction("Attackers", InstanceOf(owner))), 11);
    EXPECT_EQ(Int(Module()->CallFunction("Recent", InstanceOf(owner), 1000.0)), 0) << "hit 1000 ms ago";
    EXPECT_EQ(Int(Module()->CallFunction("Recent", InstanceOf(owner), 1001.0)), 1);
    EXPECT_EQ(Int(Module()->CallFunction("Sides", InstanceOf(owner))), 21);
    attacker->SetHealth(0.0f);
    EXPECT_EQ(Int(Module()->CallFunction("Attackers", InstanceOf(owner))), 0) << "only the living";

    FakeAIWeaponOwner carrier;
    AIWeapon weapon(&carrier, 100.0f, 1, nullptr);
    tc.RegisterWeapon(&weapon);
    struct Row {
        int index;
        int found;
    };
    for (const Row& row : {Row{0, 1}, Row{-1, 0}, Row{1, 0}, Row{-2, 0}, Row{2147483647, 0}, Row{-2147483647, 0}})
        EXPECT_EQ(Int(Module()->CallFunction("HasWeapon", InstanceOf(owner), row.index)), row.found) << row.index;
    tc.UnregisterWeapon(&weapon);
    tc.SetTargetSelector(nullptr);
}
