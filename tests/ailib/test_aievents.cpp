// What the AI tells its listener of its objects: the damage entry with its
// attacker list, the perception's foe list, the base listener's hit mark,
// and the references that keep an object as long as someone holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AILib/AIEventListener.h"
#include "AILib/Object.h"
#include "AILib/ObjectRef.h"

namespace {

// An object that no segment meets and that counts its deletions.
class EventObject : public Object {
public:
    explicit EventObject(int tag) : Object(qlr::Vector3(1.0f, 1.0f, 1.0f)), tag(tag) {}
    ~EventObject() override { ++deleted; }
    bool TraceSegment(const qlr::Vector3&, const qlr::Vector3&, SegmentHit&) const override { return false; }
    int tag;
    static inline int deleted = 0;
};

int Tag(const Object* object)
{
    const auto* event = dynamic_cast<const EventObject*>(object);
    return event ? event->tag : -1;
}

// Notes every notification with the tags of its objects.
class NotingListener : public AIEventListener {
public:
    void NotifyEnemySpotted(Object* a, Object* b) override { Note("spotted", a, b); }
    void NotifyFirstEnemy(Object* a, Object* b) override { Note("first", a, b); }
    void NotifyAttacked(Object* a, Object* b) override { Note("attacked", a, b); }
    void NotifyUnderAttack(Object* a, Object* b) override { Note("under", a, b); }
    void NotifyHit(Object* a, Object* b, float damage) override
    {
        AIEventListener::NotifyHit(a, b, damage);
        Note("hit" + std::to_string(int(damage)), a, b);
    }
    void Note(const std::string& what, const Object* a, const Object* b)
    {
        heard.push_back(what + " " + std::to_string(Tag(a)) + " " + std::to_string(Tag(b)));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }
    std::vector<std::string> heard;
};

using Lines = std::vector<std::string>;

class AIEventsTest : public ::testing::Test {
protected:
    void SetUp() override { EventObject::deleted = 0; }
    void TearDown() override
    {
        for (EventObject* object : objects) {
            object->Detach();
            object->ReleaseReference();
        }
        EXPECT_EQ(EventObject::deleted, int(objects.size())) << "each object is freed once";
    }
    EventObject* Make(int tag)
    {
        objects.push_back(new EventObject(tag));
        return objects.back();
    }
    std::vector<EventObject*> objects;
    NotingListener listener;
};

} // namespace

TEST_F(AIEventsTest, TheDamageEntryTellsTheHitThenANewAttackerAndOnlyTheHitOfAKnownOne)
{
    EventObject* unit = Make(1);
    EventObject* first = Make(2);
    EventObject* second = Make(3);
    struct Step {
        Object* attacker;
        float damage;
        double time;
        Lines heard;
    };
    const Step steps[] = {
        // Without an attacker nothing is told and nothing recorded.
        {nullptr, 5.0f, 10.0, {}},
        // The first attacker: hit, under attack (no attacker before), attacked.
        {first, 4.0f, 20.0, {"hit4 1 2", "under 1 2", "attacked 1 2"}},
        // Known: the hit alone, its time refreshed.
        {first, 12.0f, 30.0, {"hit12 1 2"}},
        // A further new attacker: no longer the first.
        {second, 7.0f, 40.0, {"hit7 1 3", "attacked 1 3"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        unit->ReportDamage(step.attacker, step.damage, step.time, listener);
        EXPECT_EQ(listener.Take(), step.heard);
    }
    ASSERT_EQ(unit->GetAttackers().size(), 2u);
    EXPECT_EQ(unit->GetAttackers()[0].firstSeen, 20.0f);
    EXPECT_EQ(unit->GetAttackers()[0].lastSeen, 30.0f);
    EXPECT_EQ(unit->GetAttackers()[1].firstSeen, 40.0f);
    // An object does not attack itself.
    unit->RecordAttacker(unit, 50.0, listener);
    EXPECT_TRUE(listener.Take().empty());
    EXPECT_EQ(unit->GetAttackers().size(), 2u);
}

TEST_F(AIEventsTest, PerceptionTellsTheFirstEnemyBeforeTheSpottedOneAndEachFoeOnce)
{
    EventObject* observer = Make(1);
    EventObject* a = Make(2);
    EventObject* b = Make(3);
    EXPECT_TRUE(observer->AddFoe(a, listener));
    EXPECT_EQ(listener.Take(), (Lines{"first 1 2", "spotted 1 2"}));
    EXPECT_FALSE(observer->AddFoe(a, listener));
    EXPECT_FALSE(observer->AddFoe(observer, listener));
    EXPECT_FALSE(observer->AddFoe(nullptr, listener));
    EXPECT_TRUE(listener.Take().empty());
    EXPECT_TRUE(observer->AddFoe(b, listener));
    EXPECT_EQ(listener.Take(), (Lines{"spotted 1 3"}));
    // A foe that left and comes back is spotted again; the list was not
    // empty, so there is no first enemy.
    observer->RemoveFoe(a);
    EXPECT_TRUE(observer->AddFoe(a, listener));
    EXPECT_EQ(listener.Take(), (Lines{"spotted 1 2"}));
    // Once the list emptied, the next is a first enemy again.
    observer->RemoveFoe(a);
    observer->RemoveFoe(b);
    EXPECT_TRUE(observer->GetFoes().empty());
    EXPECT_TRUE(observer->AddFoe(b, listener));
    EXPECT_EQ(listener.Take(), (Lines{"first 1 3", "spotted 1 3"}));
}

TEST_F(AIEventsTest, TheBaseListenersHitMarksTheKindZeroRecordWhenThereIsOne)
{
    AIEventListener base;
    EventObject* bare = Make(1);
    EventObject* recorded = Make(2);
    recorded->AddDataRecord(0).flags = 0x10;
    recorded->AddDataRecord(1);
    base.NotifyHit(bare, recorded, 1.0f);
    EXPECT_EQ(bare->GetDataRecord(0), nullptr) << "no record is made";
    base.NotifyHit(recorded, bare, 1.0f);
    EXPECT_EQ(recorded->GetDataRecord(0)->flags, 0x11u);
    EXPECT_EQ(recorded->GetDataRecord(1)->flags, 0u);
    base.NotifyHit(nullptr, bare, 1.0f);
    // Every other operation does nothing.
    base.NotifyPlanEmpty(bare);
    base.NotifyPathNotFound(bare);
    EXPECT_EQ(bare->GetDataRecord(0), nullptr);
}

TEST_F(AIEventsTest, AReferenceKeepsAnObjectItsMakerReleasedAndDetachLetsItsListsGo)
{
    auto* kept = new EventObject(1);
    ObjectRef held(kept);
    ObjectRef copy = held;
    EXPECT_EQ(kept->GetReferences(), 3u);
    kept->ReleaseReference();
    EXPECT_EQ(EventObject::deleted, 0);
    held.Reset();
    EXPECT_EQ(EventObject::deleted, 0);
    ObjectRef moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(kept->GetReferences(), 1u);
    moved = ObjectRef();
    EXPECT_EQ(EventObject::deleted, 1);

    // Two objects that know each other: detaching lets the references go,
    // so that both are freed when their makers release them.
    auto* a = new EventObject(2);
    auto* b = new EventObject(3);
    a->ReportDamage(b, 1.0f, 1.0, listener);
    b->AddFoe(a, listener);
    EXPECT_EQ(a->GetReferences(), 2u);
    EXPECT_EQ(b->GetReferences(), 2u);
    a->SetEntityInstance(nullptr);
    a->Detach();
    b->Detach();
    EXPECT_FALSE(a->IsAlive());
    EXPECT_TRUE(a->GetAttackers().empty());
    EXPECT_TRUE(b->GetFoes().empty());
    a->ReleaseReference();
    b->ReleaseReference();
    EXPECT_EQ(EventObject::deleted, 3);
    EventObject::deleted = 0;
}
