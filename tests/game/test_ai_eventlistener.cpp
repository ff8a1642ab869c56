// The game's AI listener: every notification is one call on the game's
// deferred-call queue, and only its run raises the event on the game's
// side, on the receiver, with the arguments, in the order the AI told them;
// the calls keep the AI objects (and a finished action) until they ran or
// were dropped. The world AI's sink hands the plans' notices to it. And
// the AI's constants from the game's constant rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AILib/ObjectRef.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/AI/GameAIConstants.h"
#include "ZeveDed/AI/GameAIEventListener.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "AILib/Object.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "bridge_fixture.h"
#include "core/qlr_callqueue.h"
#include "datalib/DataTemplateStore.h"
#include "support/log_capture.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "template_cache.h"

using namespace bridge_test;

namespace {

// Each receiver writes what it heard into "heard", naming the objects by
// their tags. The sentry's class lays its methods out otherwise than the
// soldier's.
const char* const kReceivers = R"(
string heard;
int walked;
float lastDamage;
void ClearHeard()
{
    heard = "";
}
class Order
{
    string tag;
}
class Soldier extends Character
{
    string tag;
    void OnEnemySpotted(Soldier enemy)
    {
        heard = heard + "spotted " + enemy.tag + " by " + tag + ";";
    }
    void OnAttacked(Soldier attacker)
    {
        heard = heard + "attacked " + tag + " by " + attacker.tag + ";";
    }
    void OnHit(Soldier attacker, float damage)
    {
        heard = heard + "hit " + tag + " by " + attacker.tag + ";";
        lastDamage = damage;
    }
    void OnActionDone(Order action)
    {
        if (action)
            heard = heard + "done " + action.tag + " by " + tag + ";";
        else
            heard = heard + "done none by " + tag + ";";
    }
    void OnPlanEmpty()
    {
        heard = heard + "plan empty " + tag + ";";
    }
}
class Sentry extends Character
{
    string tag;
    void Walk()
    {
        walked = walked + 1;
    }
    void Rest()
    {
        walked = walked + 10;
    }
    void OnPlanEmpty()
    {
        heard = heard + "sentry plan empty " + tag + ";";
    }
    void OnEnemySpotted(Soldier enemy)
    {
        heard = heard + "sentry " + tag + " spotted " + enemy.tag + ";";
    }
}
class Squad extends GroupEntity
{
    string tag;
    void OnEnemySpotted(Soldier enemy)
    {
        heard = heard + "squad " + tag + " spotted " + enemy.tag + ";";
    }
    void OnAttacked(Soldier attacker)
    {
        heard = heard + "squad " + tag + " attacked by " + attacker.tag + ";";
    }
    void OnPlanEmpty()
    {
        heard = heard + "squad " + tag + " plan empty;";
    }
}
void TagSoldier(Soldier s, string tag)
{
    s.tag = tag;
}
void TagSentry(Sentry s, string tag)
{
    s.tag = tag;
}
void TagSquad(Squad s, string tag)
{
    s.tag = tag;
}
void TagOrder(Order o, string tag)
{
    o.tag = tag;
}
)";

// The game object: its queue is the one the listener posts to; its game
// events are noted.
class EventGame : public StateGame {
public:
    void OnGameEvent(const char* name) override { events.emplace_back(name ? name : ""); }
    std::vector<std::string> events;
};

// An AI object that counts how often one of its kind was deleted.
class CountedAgent : public Object {
public:
    CountedAgent() : Object(qlr::Vector3(0.0f, 0.0f, 0.0f)) {}
    ~CountedAgent() override { ++deleted; }
    static inline int deleted = 0;
};

class AIEventListenerTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(kReceivers)) << LogText();
        qlr::ScriptContext::m_pCurrent = context;
        SetGame(&game);
        CountedAgent::deleted = 0;
    }
    void TearDown() override
    {
        game.GetDeferredCalls()->FlushAllCalls();
        for (qlr::Instance* instance : made)
            instance->Delete();
        for (Object* agent : agents)
            agent->ReleaseReference();
        BridgeTest::TearDown();
    }

    // An entity of the class with its tag, and an AI object that stands
    // for it (held by the test).
    game::Character* Unit(const char* cls, int tag)
    {
        auto* unit = New<game::Character>(cls);
        EXPECT_NE(unit, nullptr) << cls;
        if (!unit)
            return nullptr;
        made.push_back(unit);
        const std::string tagger = std::string("Tag") + cls;
        const std::string text = std::to_string(tag);
        EXPECT_NE(context->CallFunction(tagger.c_str(), static_cast<qlr::Instance*>(unit), text.c_str()), nullptr);
        return unit;
    }
    Object* Agent(qlr::Instance* entity)
    {
        auto* agent = new CountedAgent();
        agent->SetEntityInstance(entity);
        agents.push_back(agent);
        return agent;
    }
    Object* SoldierAgent(int tag) { return Agent(Unit("Soldier", tag)); }
    qlr::CallQueue& Queue() { return *game.GetDeferredCalls(); }
    // Runs the queue and answers what the scripts heard since the last run.
    std::string Drain()
    {
        Queue().Execute();
        std::string text = TextOf("heard");
        EXPECT_NE(context->CallFunction("ClearHeard"), nullptr);
        return text == "<null>" ? std::string() : text;
    }

    EventGame game;
    game::GameAIEventListener listener;
    std::vector<qlr::Instance*> made;
    std::vector<Object*> agents;
};

} // namespace

TEST_F(AIEventListenerTest, EachNotificationQueuesOneCallWhoseRunRaisesItsEventWithItsArguments)
{
    Object* first = SoldierAgent(1);
    Object* second = SoldierAgent(2);
    auto* order = dynamic_cast<qlr::Instance*>(context->New("Order", true, nullptr));
    ASSERT_NE(order, nullptr);
    made.push_back(order);
    ASSERT_NE(context->CallFunction("TagOrder", order, "9"), nullptr);

    struct Case {
        const char* name;
        void (*notify)(AIEventListener&, Object*, Object*, qlr::Instance*);
        std::string heard;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"enemy spotted", [](AIEventListener& l, Object* a, Object* b, qlr::Instance*) { l.NotifyEnemySpotted(a, b); },
         "spotted 2 by 1;", {}},
        {"attacked", [](AIEventListener& l, Object* a, Object* b, qlr::Instance*) { l.NotifyAttacked(a, b); },
         "attacked 1 by 2;", {}},
        // The attacker first, then the damage.
        {"hit", [](AIEventListener& l, Object* a, Object* b, qlr::Instance*) { l.NotifyHit(a, b, 12.5f); },
         "hit 1 by 2;", {}},
        {"action done", [](AIEventListener& l, Object* a, Object*, qlr::Instance* o) { l.NotifyActionDone(a, o); },
         "done 9 by 1;", {}},
        {"plan empty", [](AIEventListener& l, Object* a, Object*, qlr::Instance*) { l.NotifyPlanEmpty(a); },
         "plan empty 1;", {}},
        // Whatever the agent, the game event.
        {"path not found", [](AIEventListener& l, Object* a, Object*, qlr::Instance*) { l.NotifyPathNotFound(a); },
         "", {"aipathnotfound"}},
        // Nothing of its own on the scripts' side.
        {"first enemy", [](AIEventListener& l, Object* a, Object* b, qlr::Instance*) { l.NotifyFirstEnemy(a, b); },
         "", {}},
        // Announcements of a unit (none for a unit outside a carrier's
        // storage), never a script event.
        {"under attack", [](AIEventListener& l, Object* a, Object* b, qlr::Instance*) { l.NotifyUnderAttack(a, b); },
         "", {}},
        {"target lost", [](AIEventListener& l, Object* a, Object* b, qlr::Instance*) { l.NotifyTargetLost(a, b); },
         "", {}},
        {"stuck", [](AIEventListener& l, Object* a, Object*, qlr::Instance*) { l.NotifyStuck(a, 3); }, "", {}},
        {"start unreachable",
         [](AIEventListener& l, Object* a, Object*, qlr::Instance*) { l.NotifyStartUnreachable(a); }, "", {}},
        // A node without a name reaches no entity.
        {"node reached", [](AIEventListener& l, Object* a, Object*, qlr::Instance*) { l.NotifyNodeReached(nullptr, a); },
         "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.events.clear();
        c.notify(listener, first, second, order);
        // Queued, not raised.
        EXPECT_EQ(Queue().GetCallCount(), 1u);
        const std::string before = TextOf("heard");
        EXPECT_TRUE(before == "<null>" || before.empty()) << before;
        EXPECT_TRUE(game.events.empty());
        EXPECT_EQ(Drain(), c.heard);
        EXPECT_EQ(game.events, c.events);
        EXPECT_EQ(Queue().GetCallCount(), 0u);
    }
    EXPECT_EQ(listener.GetRuns(), std::size(cases));
    EXPECT_EQ(FloatOf("lastDamage"), 12.5f) << "the hit's damage after its attacker";
}

TEST_F(AIEventListenerTest, EventsRaiseInTheOrderTheAIToldThemAndTheHitMarksTheRecord)
{
    Object* hit = SoldierAgent(1);
    Object* attacker = SoldierAgent(2);
    hit->AddDataRecord(0);
    // The AI's damage entry for a new attacker: hit, under attack, attacked.
    hit->ReportDamage(attacker, 4.0f, 100.0, listener);
    EXPECT_EQ(Queue().GetCallCount(), 3u);
    EXPECT_EQ(hit->GetDataRecord(0)->flags & Object::kHitFlag, Object::kHitFlag);
    EXPECT_EQ(Drain(), "hit 1 by 2;attacked 1 by 2;");
    EXPECT_EQ(FloatOf("lastDamage"), 4.0f);
    // A known attacker's next hit only raises the hit.
    hit->ReportDamage(attacker, 12.0f, 200.0, listener);
    EXPECT_EQ(Queue().GetCallCount(), 1u);
    EXPECT_EQ(Drain(), "hit 1 by 2;");
    EXPECT_EQ(FloatOf("lastDamage"), 12.0f);
    // Spotting: a first enemy, then the spotted one.
    EXPECT_TRUE(hit->AddFoe(attacker, listener));
    EXPECT_EQ(Queue().GetCallCount(), 2u);
    EXPECT_EQ(Drain(), "spotted 2 by 1;");
}

TEST_F(AIEventListenerTest, AGroupedUnitsEventsGoToItsGroupButItsHitsToItself)
{
    game::Character* member = Unit("Soldier", 1);
    Object* grouped = Agent(member);
    Object* enemy = SoldierAgent(2);
    auto* squad = New<game::GroupEntity>("Squad");
    ASSERT_NE(squad, nullptr);
    made.push_back(squad);
    ASSERT_NE(context->CallFunction("TagSquad", static_cast<qlr::Instance*>(squad), "5"), nullptr);
    member->SetGroup(squad);

    listener.NotifyEnemySpotted(grouped, enemy);
    listener.NotifyAttacked(grouped, enemy);
    listener.NotifyHit(grouped, enemy, 3.0f);
    listener.NotifyPlanEmpty(grouped);
    EXPECT_EQ(Drain(), "squad 5 spotted 2;squad 5 attacked by 2;hit 1 by 2;squad 5 plan empty;");

    // Out of the group it hears them itself again.
    member->SetGroup(nullptr);
    listener.NotifyEnemySpotted(grouped, enemy);
    EXPECT_EQ(Drain(), "spotted 2 by 1;");
}

TEST_F(AIEventListenerTest, ReceiversOfClassesWithOtherMethodLayoutsEachGetTheirOwnMethod)
{
    Object* soldier = SoldierAgent(1);
    Object* sentry = Agent(Unit("Sentry", 7));
    Object* enemy = SoldierAgent(2);
    // Alternating, so that an index kept from one class would name another
    // method of the other (or none).
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        listener.NotifyEnemySpotted(soldier, enemy);
        listener.NotifyEnemySpotted(sentry, enemy);
        listener.NotifyPlanEmpty(sentry);
        listener.NotifyPlanEmpty(soldier);
        EXPECT_EQ(Drain(), "spotted 2 by 1;sentry 7 spotted 2;sentry plan empty 7;plan empty 1;");
    }
    EXPECT_EQ(IntOf("walked"), 0) << "none of the sentry's other methods ran";
}

TEST_F(AIEventListenerTest, AnAgentThatDiesOrLosesItsEntityBeforeTheQueueRunsRaisesNothing)
{
    Object* observer = SoldierAgent(1);
    Object* enemy = SoldierAgent(2);
    struct Case {
        const char* name;
        void (*change)(Object* observer, Object* enemy);
        // Only the plan's event names no enemy.
        std::string heard;
    };
    const Case cases[] = {
        {"the observer died", [](Object* o, Object*) { o->SetHealth(0.0f); }, ""},
        {"the enemy died", [](Object*, Object* e) { e->SetHealth(0.0f); }, "plan empty 1;"},
        {"the observer's owner let it go", [](Object* o, Object*) { o->Detach(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        observer->SetHealth(1.0f);
        enemy->SetHealth(1.0f);
        observer->SetEntityInstance(made[0]);
        listener.NotifyEnemySpotted(observer, enemy);
        listener.NotifyAttacked(observer, enemy);
        listener.NotifyHit(observer, enemy, 1.0f);
        listener.NotifyPlanEmpty(observer);
        c.change(observer, enemy);
        EXPECT_EQ(Drain(), c.heard);
    }
}

TEST_F(AIEventListenerTest, QueuedCallsKeepTheirObjectsAndActionUntilTheyRanOrWereDropped)
{
    game::Character* entity = Unit("Soldier", 1);
    auto* observer = new CountedAgent();
    observer->SetEntityInstance(entity);
    auto* enemy = new CountedAgent();
    enemy->SetEntityInstance(Unit("Soldier", 2));

    listener.NotifyEnemySpotted(observer, enemy);
    listener.NotifyHit(observer, enemy, 2.0f);
    // The AI lets both go, and the observer's entity goes as its owner
    // does (the entity's AI object lets it go first).
    observer->Detach();
    observer->ReleaseReference();
    enemy->ReleaseReference();
    EXPECT_EQ(CountedAgent::deleted, 0) << "the queued calls hold them";
    EXPECT_EQ(Drain(), "");
    EXPECT_EQ(CountedAgent::deleted, 2) << "freed once, after the runs";

    // Dropped unrun: the queue withdraws the listener's calls.
    auto* dropped = new CountedAgent();
    listener.NotifyPlanEmpty(dropped);
    listener.NotifyPathNotFound(dropped);
    dropped->ReleaseReference();
    EXPECT_EQ(CountedAgent::deleted, 2);
    Queue().FlushCalls(&listener);
    EXPECT_EQ(CountedAgent::deleted, 3);
    EXPECT_EQ(Drain(), "");
    EXPECT_TRUE(game.events.empty());

    // A finished action the scripts deleted meanwhile is handed on as
    // none.
    Object* owner = SoldierAgent(3);
    qlr::Instance* action = context->New("Order", true, nullptr);
    ASSERT_NE(action, nullptr);
    listener.NotifyActionDone(owner, action);
    action->Delete();
    EXPECT_EQ(Drain(), "done none by 3;");
}

TEST_F(AIEventListenerTest, AListenerThatGoesWithdrawsItsCallsAndWithoutAGameNothingIsQueued)
{
    Object* agent = SoldierAgent(1);
    {
        game::GameAIEventListener leaving;
        leaving.NotifyPlanEmpty(agent);
        leaving.NotifyPathNotFound(agent);
        EXPECT_EQ(Queue().GetCallCount(), 2u);
    }
    EXPECT_EQ(Queue().GetCallCount(), 0u);
    EXPECT_EQ(agent->GetReferences(), 1u);

    SetGame(nullptr);
    listener.NotifyPlanEmpty(agent);
    EXPECT_EQ(agent->GetReferences(), 1u) << "a call with no queue goes unrun";
    SetGame(&game);
    EXPECT_EQ(Drain(), "");
}

namespace {

// Notes the damage entry's notifications by the AI objects' serials.
class DamageListener : public AIEventListener {
public:
    void NotifyHit(Object* hit, Object* attacker, float damage) override
    {
        Note("hit " + std::to_string(int(damage)), hit, attacker);
    }
    void NotifyUnderAttack(Object* a, Object* b) override { Note("under", a, b); }
    void NotifyAttacked(Object* a, Object* b) override { Note("attacked", a, b); }
    void Note(const std::string& what, const Object* a, const Object* b)
    {
        heard.push_back(what + " " + std::to_string(a->GetSerial()) + " " + std::to_string(b->GetSerial()));
    }
    std::vector<std::string> heard;
};

} // namespace

TEST(EntityAIEvents, AnAIObjectsDamageFromAnAttackerReachesTheAIsListenerAndItsEndLetsItsObjectGo)
{
    game::GameAIManager ai;
    auto owned = std::make_unique<DamageListener>();
    DamageListener& listener = *owned;
    ai.SetEventListener(std::move(owned));
    SetAIManager(&ai);
    {
        game::EntityAI hit(nullptr, nullptr);
        ObjectRef attacker;
        {
            game::EntityAI by(nullptr, nullptr);
            attacker = ObjectRef(by.GetAgentObject());
            // Its health is the library object's.
            by.SetHealth(0.5f);
            EXPECT_EQ(attacker->GetHealth(), 0.5f);
            hit.ReportDamage(4.0f, nullptr);
            hit.ReportDamage(4.0f, &hit);
            EXPECT_TRUE(listener.heard.empty()) << "no attacker, or itself";
            hit.ReportDamage(4.0f, &by);
            hit.ReportDamage(6.0f, &by);
            const std::string h = std::to_string(hit.GetAgentObject()->GetSerial());
            const std::string b = std::to_string(attacker->GetSerial());
            EXPECT_EQ(listener.heard, (std::vector<std::string>{"hit 4 " + h + " " + b, "under " + h + " " + b,
                                                               "attacked " + h + " " + b, "hit 6 " + h + " " + b}));
        }
        // The attacker's AI object went: the library's object stays while
        // held, without life or entity.
        EXPECT_FALSE(attacker->IsAlive());
        EXPECT_EQ(attacker->GetEntityInstance(), nullptr);
        EXPECT_EQ(attacker->GetReferences(), 2u) << "the test's and the attacker list's";
    }
    SetAIManager(nullptr);
}

TEST(GameAIConstantsTest, KindsReadTheirConstantRowsAndOtherKindsZero)
{
    const std::vector<uint8_t> cache = TemplateCache({{"Constant",
                                                       {{11398, {{"FloatValue", 1.5f}}},
                                                        {11399, {{"FloatValue", 2.5f}}},
                                                        {13814, {{"FloatValue", 3.5f}}},
                                                        {11400, {{"FloatValue", 4.5f}}},
                                                        {11401, {{"FloatValue", 0.5f}, {"IntValue", 21}}},
                                                        {11402, {{"FloatValue", 0.5f}, {"IntValue", 42}}},
                                                        {11806, {{"FloatValue", 0.5f}, {"IntValue", 6}}}}}},
                                                     "ai-constants");
    LogCapture log;
    DataTemplateStore store("", cache.data(), cache.size(), "ai-constants");
    ASSERT_EQ(store.Result, 0);
    GameConstants constants;
    constants.Load(&store);
    game::GameAIConstants ai(constants);

    struct Case {
        int kind;
        float asFloat;
        int asInt;
    };
    const Case cases[] = {
        {0, 1.5f, 0}, {1, 2.5f, 0}, {2, 3.5f, 0}, {3, 4.5f, 0},
        // Kind 4 reads row 11402 and kind 5 row 11401; the integers.
        {4, 0.0f, 42}, {5, 0.0f, 21}, {6, 0.0f, 6},
        {-1, 0.0f, 0}, {7, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(ai.GetFloat(c.kind), c.asFloat);
        EXPECT_EQ(ai.GetInt(c.kind), c.asInt);
    }
}

// The listener as the world AI's sink: an action done is told in the log
// with its class and unit at once, and the plan's notices reach the scripts
// only through the queue, in the order the plan told them; a unit stuck
// (the drive pilot's code 3) is queued as well.
TEST_F(AIEventListenerTest, TheWorldAIsSinkLogsEachActionDoneAndQueuesThePlansNoticesThroughTheListener)
{
    Object* agent = SoldierAgent(1);
    WaitAction wait(0.0f);
    RouteFollowAction route(nullptr, true, false, nullptr, nullptr);
    LogCapture log;
    listener.OnUnitActionDone(agent, wait);
    listener.OnUnitActionDone(agent, route);
    listener.OnPlanEmpty(agent);
    // A node without a name reaches no entity, but it is queued as well.
    listener.OnRouteNodePassed(nullptr, agent);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 AI action done: WaitAction of -",
                                                   "0 AI action done: RouteFollowAction of -"}));
    tideai::AIEventSink& sink = listener;
    sink.OnStuck(agent, 3);
    EXPECT_EQ(Queue().GetCallCount(), 5u);
    EXPECT_EQ(Drain(), "done none by 1;done none by 1;plan empty 1;");
    // An agent gone before the queue ran hears nothing.
    Object* gone = SoldierAgent(2);
    listener.OnUnitActionDone(gone, wait);
    gone->SetEntityInstance(nullptr);
    EXPECT_EQ(Drain(), "");
}
