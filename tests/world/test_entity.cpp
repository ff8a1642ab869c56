// Entities and entity classes: script classes that extend "_entity", the
// world entity, deletion, the flag and event tables, ticks, identifiers and
// the order of the world's entities.
#include "world_fixture.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

const char* kScript = "int destroyed;\n"
                      "int processed;\n"
                      "class _entity\n{\n    string _name;\n}\n"
                      "class Crate extends _entity\n{\n"
                      "    int health;\n    float speed;\n    vector dir;\n    string label;\n    int broken;\n"
                      "    void ~Crate()\n    {\n        destroyed = destroyed + 1;\n    }\n"
                      "}\n"
                      "class World extends _entity\n{\n"
                      "    int EOnWorldProcess(_entity other, int frame)\n    {\n"
                      "        processed = processed + 1;\n        return 0;\n    }\n"
                      "}\n";

class EntityTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(Load(kScript)) << LogText();
    }
    Entity* Spawn(const char* cls, const EntitySource* source = nullptr)
    {
        Class* c = context->FindClass(cls);
        EXPECT_NE(c, nullptr) << cls;
        return c ? static_cast<Entity*>(c->New(source)) : nullptr;
    }
    std::string Text(Entity* e, const char* member)
    {
        const char* text = e->GetIVariable(member)->GetString();
        return text ? text : "<null>";
    }
};

TEST_F(EntityTest, ScriptClassesExtendingTheRootAreEntityClasses)
{
    Class* crate = context->FindClass("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NE(dynamic_cast<EntityClass*>(crate), nullptr);
    EXPECT_EQ(crate->GetNativeSize(), sizeof(Entity));

    KeyedSource source("crate1");
    source.Add("health", VT_INT, "5");
    source.Add("speed", VT_INT, "3");         // an int key into a float member
    source.Add("broken", VT_FLOAT, "2.75");   // a float key into an int member: truncated
    source.Add("dir", VT_VECTOR, "1 2 3");
    source.Add("label", VT_STRING, "fragile");
    source.Add("health", VT_STRING, "ignored"); // a string key into an int member: skipped
    source.Add("missing", VT_INT, "1");
    Entity* e = Spawn("Crate", source.Get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e) % 16, 0u);
    // The script members lie behind the entity's fields.
    EXPECT_GE(reinterpret_cast<char*>(e->GetIVariable("health")), reinterpret_cast<char*>(e) + sizeof(Entity));
    EXPECT_EQ(identity::SerialOf(e->GetWorld()), identity::SerialOf(world));
    EXPECT_EQ(e->GetIVariable("health")->i, 5);
    EXPECT_FLOAT_EQ(e->GetIVariable("speed")->f, 3.0f);
    EXPECT_EQ(e->GetIVariable("broken")->i, 2);
    const float* dir = static_cast<const float*>(e->GetIVariable("dir")->p);
    EXPECT_EQ(Vector3(dir[0], dir[1], dir[2]), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Text(e, "label"), "fragile");
    EXPECT_STREQ(e->GetName(), "crate1");
    EXPECT_STREQ(e->GetTypeName(), "Crate");
    EXPECT_EQ(e->GetFlags(), static_cast<uint>(TFL_UPDATE));

    // Without a name the member keeps what the class gave it.
    KeyedSource unnamed;
    Entity* other = Spawn("Crate", unnamed.Get());
    EXPECT_EQ(Text(other, "_name"), "");
}

TEST_F(EntityTest, PlainNewCountsInScriptMemory)
{
    ScriptContext::m_pCurrent = context;
    Class* root = context->GetRootEntityClass();
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->GetNumVariables(), 0u); // "_name"
    const uint before = context->GetStats()->memory;
    Entity* e = new Entity();
    EXPECT_EQ(identity::SerialOf(e->GetClass()), identity::SerialOf(root));
    EXPECT_EQ(e->GetWorld(), nullptr);
    // The block holds the root class's members behind the entity, cleared.
    EXPECT_EQ(ScriptContext::MemSize(e), root->GetSizeof());
    EXPECT_EQ(context->GetStats()->memory, before + root->GetSizeof() + ScriptContext::MEM_HEADER);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e) % 16, 0u);
    EXPECT_GE(reinterpret_cast<char*>(e->GetIVariable("_name")), reinterpret_cast<char*>(e) + sizeof(Entity));
    EXPECT_LE(reinterpret_cast<char*>(e->GetIVariable("_name") + 1), reinterpret_cast<char*>(e) + root->GetSizeof());
    EXPECT_EQ(Text(e, "_name"), "");
    delete e;
    EXPECT_EQ(context->GetStats()->memory, before);
}

// A bare delete, without PrepareForDelete, still destroys the visual
// instance the entity owns.
TEST_F(EntityTest, BareDeleteDestroysTheVisualInstance)
{
    ScriptContext::m_pCurrent = context;
    VObject object;
    Entity* e = new Entity();
    ASSERT_NE(e->SetObject(&object, nullptr), nullptr);
    EXPECT_EQ(object.GetNumInstances(), 1u);
    delete e;
    EXPECT_EQ(object.GetNumInstances(), 0u);
    EXPECT_EQ(object.RefCount(), 1);
}

// Entities built where their class's members cannot lie: plain new with a
// class that needs more than the root class, or memory the entity did not
// get from its own allocation. They are left without class.
TEST_F(EntityTest, PlainEntitiesWithoutRoomForTheirMembersHaveNoClass)
{
    ScriptContext::m_pCurrent = context;
    Class* root = context->GetRootEntityClass();
    Class* crate = context->FindClass("Crate");
    ASSERT_NE(crate, nullptr);
    const uint before = context->GetStats()->memory;
    const struct {
        const char* name;
        Class* cls;
        bool kept;
    } cases[] = {
        {"root class", root, true},
        {"script class with more members", crate, false},
        {"native class larger than the entity", hooks, false},
    };
    for (const auto& c : cases) {
        Entity* e = new Entity(c.cls, nullptr);
        EXPECT_EQ(identity::SerialOf(e->GetClass()), identity::SerialOf(c.kept ? c.cls : nullptr)) << c.name;
        EXPECT_EQ(e->GetTypeName() != nullptr, c.kept) << c.name;
        if (!c.kept) {
            EXPECT_EQ(e->GetName(), nullptr) << c.name;
        }
        delete e;
    }
    alignas(16) unsigned char raw[sizeof(Entity)];
    Entity* onStack = new (static_cast<void*>(raw)) Entity();
    EXPECT_EQ(onStack->GetClass(), nullptr);
    EXPECT_EQ(onStack->GetName(), nullptr);
    onStack->~Entity();
    EXPECT_EQ(context->GetStats()->memory, before);
}

TEST_F(EntityTest, WithoutCurrentWorldTheEntityHasNoWorld)
{
    BaseWorld::m_pCurrent = nullptr;
    const uint before = context->GetStats()->instances;
    Entity* e = Spawn("Crate");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetWorld(), nullptr);
    e->Delete(); // freed at once
    EXPECT_EQ(IntOf("destroyed"), 1);
    EXPECT_EQ(context->GetStats()->instances, before);
    world->SetCurrent();
}

TEST_F(EntityTest, EveryWorldEntityTakesOverTheLastWins)
{
    RecordingObject internal(&log);
    world->internal = &internal;
    Entity* first = Spawn("World");
    ASSERT_EQ(identity::SerialOf(world->GetWorldEntity()), identity::SerialOf(first));
    ASSERT_NE(first->GetInstance(), nullptr);
    EXPECT_TRUE(first->GetInstance()->NeedEnvMap());
    Entity* second = Spawn("World");
    EXPECT_EQ(identity::SerialOf(world->GetWorldEntity()), identity::SerialOf(second));
    world->SetWorldEntity(second); // again: nothing changes
    EXPECT_EQ(identity::SerialOf(world->GetWorldEntity()), identity::SerialOf(second));

    // A world without an internal object: the world entity gets no instance.
    world->internal = nullptr;
    Entity* third = Spawn("World");
    EXPECT_EQ(identity::SerialOf(world->GetWorldEntity()), identity::SerialOf(third));
    EXPECT_EQ(third->GetInstance(), nullptr);
}

TEST_F(EntityTest, DeletingTwiceReportsOnce)
{
    Entity* e = Spawn("Crate");
    e->SetID(4);
    e->Delete();
    EXPECT_TRUE(e->IsDeleted());
    EXPECT_EQ(e->GetFlags(), static_cast<uint>(TFL_DELETED));
    EXPECT_EQ(world->FindEntityByID(4), nullptr);
    EXPECT_EQ(world->GetNumDeletedEntities(), 1u);
    e->Delete();
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.First(), "Entity is already deleted");
    EXPECT_EQ(IntOf("destroyed"), 1);
    world->FreeDeletedEntities();
    EXPECT_EQ(world->GetNumEntities(), 0u);
    EXPECT_EQ(world->GetNumDeletedEntities(), 0u);
}

TEST_F(EntityTest, UnloadFreesEveryEntityOnceQueuedOrNot)
{
    const uint before = context->GetStats()->instances;
    Class* crate = context->FindClass("Crate");
    crate->SetPoolLimit(2);
    Entity* a = Spawn("Crate");
    Spawn("Crate");
    Spawn("Crate");
    a->Delete(); // queued, not yet freed
    world->UnloadEntities();
    EXPECT_EQ(world->GetNumEntities(), 0u);
    EXPECT_EQ(world->GetNumDeletedEntities(), 0u);
    EXPECT_EQ(IntOf("destroyed"), 3);
    EXPECT_EQ(context->GetStats()->instances, before);
    // Two went back to the class's pool; the third was freed.
    EXPECT_EQ(crate->GetPoolCount(), 2u);
    world->FreeDeletedEntities(); // nothing is freed twice
    context->FreePooledInstances(crate);
}

TEST_F(EntityTest, NextEntityInOrderOfAdditionSkippingDeleted)
{
    Entity* a = Spawn("Crate");
    Entity* b = Spawn("World");
    Entity* c = Spawn("Crate");
    EXPECT_EQ(identity::SerialOf(world->GetNextEntity(nullptr, nullptr)), identity::SerialOf(a));
    EXPECT_EQ(identity::SerialOf(world->GetNextEntity(a, nullptr)), identity::SerialOf(b));
    EXPECT_EQ(identity::SerialOf(world->GetNextEntity(b, nullptr)), identity::SerialOf(c));
    EXPECT_EQ(world->GetNextEntity(c, nullptr), nullptr);
    EXPECT_EQ(identity::SerialOf(world->GetNextEntity(a, context->FindClass("Crate"))), identity::SerialOf(c));
    b->Delete();
    EXPECT_EQ(identity::SerialOf(world->GetNextEntity(a, nullptr)), identity::SerialOf(c));
}

// An entity that is no longer in the world, or is in another one, has no
// successor here: a walk that holds it ends instead of running on.
TEST_F(EntityTest, NextEntityAfterOneThatLeftTheWorldIsNull)
{
    Class* crate = context->FindClass("Crate");
    Entity* a = Spawn("Crate");
    Entity* b = Spawn("Crate");
    Entity* c = Spawn("Crate");
    auto* other = new RecordingWorld(&log);
    other->SetCurrent();
    Entity* elsewhere = Spawn("Crate");
    world->SetCurrent();
    ASSERT_EQ(identity::SerialOf(elsewhere->GetWorld()), identity::SerialOf(other));

    world->RemoveEntity(b); // leaves, alive
    c->Delete();
    world->RemoveEntity(c); // leaves, deleted
    const struct {
        const char* name;
        Entity* after;
    } cases[] = {{"removed", b}, {"deleted and removed", c}, {"in another world", elsewhere}};
    for (const auto& k : cases) {
        EXPECT_EQ(world->GetNextEntity(k.after, nullptr), nullptr) << k.name;
        EXPECT_EQ(world->GetNextEntity(k.after, crate), nullptr) << k.name;
    }
    EXPECT_EQ(identity::SerialOf(world->GetNextEntity(nullptr, nullptr)), identity::SerialOf(a));
    EXPECT_EQ(world->GetNextEntity(a, nullptr), nullptr);
    EXPECT_EQ(other->GetNextEntity(elsewhere, nullptr), nullptr);

    // Back in the world, at the end of the order; the unload frees them.
    world->AddEntity(b);
    world->AddEntity(c);
    EXPECT_EQ(identity::SerialOf(world->GetNextEntity(a, nullptr)), identity::SerialOf(b));
    EXPECT_EQ(world->GetNextEntity(b, nullptr), nullptr);
    other->UnloadEntities();
    other->Release();
    world->SetCurrent();
}

// An entity made through its class is in the current world already: a
// second AddEntity (as a derived constructor gives it), or one from another
// world, leaves it listed once, where it is.
TEST_F(EntityTest, AnEntityIsListedOnce)
{
    Entity* a = Spawn("Crate");
    a->SetID(7);
    a->SetFlags(TFL_ACTIVE, false);
    Entity* b = Spawn("Crate");
    auto* other = new RecordingWorld(&log);
    const uint count = world->GetNumEntities();
    world->AddEntity(a);
    other->AddEntity(b);
    EXPECT_EQ(world->GetNumEntities(), count);
    EXPECT_EQ(other->GetNumEntities(), 0u);
    EXPECT_EQ(identity::SerialOf(b->GetWorld()), identity::SerialOf(world));
    EXPECT_EQ(world->GetNumActiveEntities(), 1u);
    EXPECT_EQ(identity::SerialOf(world->FindEntityByID(7)), identity::SerialOf(a));
    std::vector<unsigned> listed;
    for (Entity* e = world->GetNextEntity(nullptr, nullptr); e && listed.size() < 8; e = world->GetNextEntity(e, nullptr))
        listed.push_back(identity::SerialOf(e));
    EXPECT_EQ(listed, (std::vector<unsigned>{identity::SerialOf(a), identity::SerialOf(b)}));
    // Deleted and freed once, the list is empty again.
    a->Delete();
    world->FreeDeletedEntities();
    EXPECT_EQ(identity::SerialOf(world->GetNextEntity(nullptr, nullptr)), identity::SerialOf(b));
    EXPECT_EQ(world->GetNextEntity(b, nullptr), nullptr);
    other->Release();
    world->SetCurrent();
}

TEST_F(EntityTest, IdentifiersFirstOneKeepsTheSlot)
{
    Entity* a = Spawn("Crate");
    Entity* b = Spawn("Crate");
    a->SetID(5);
    b->SetID(5);
    EXPECT_EQ(b->GetID(), 5u);
    EXPECT_EQ(identity::SerialOf(world->FindEntityByID(5)), identity::SerialOf(a));
    b->SetID(6);
    EXPECT_EQ(identity::SerialOf(world->FindEntityByID(5)), identity::SerialOf(a));
    EXPECT_EQ(identity::SerialOf(world->FindEntityByID(6)), identity::SerialOf(b));
    b->SetID(5);
    b->Delete();
    EXPECT_EQ(identity::SerialOf(world->FindEntityByID(5)), identity::SerialOf(a));
}

// ---- the native tables

TEST_F(WorldTest, VisibleFlagTellsTheInstanceOnlyWhenSet)
{
    RecordingObject object(&log);
    HookEntity* e = NewHook();
    e->SetObject(&object, nullptr);
    log.calls.clear();
    e->SetFlags(TFL_VISIBLE);
    e->SetFlags(TFL_VISIBLE); // no change: not told again
    EXPECT_EQ(log.Count("SetVisible:1"), 1);
    EXPECT_TRUE(e->IsFlagSet(TFL_RELINK));
    EXPECT_EQ(e->ClearFlags(TFL_VISIBLE | TFL_SOLID), static_cast<uint>(TFL_VISIBLE));
    EXPECT_EQ(log.Count("SetVisible:0"), 0);
}

TEST_F(WorldTest, StaticBitUnlinksWithTheLinkFreed)
{
    HookEntity* e = NewHook();
    const struct {
        bool set;
        uint bits;
        int unlinks;
    } cases[] = {{true, TFL_STATIC, 1}, {true, TFL_STATIC, 0}, {false, TFL_STATIC, 1}, {false, TFL_STATIC, 0}};
    for (const auto& c : cases) {
        log.calls.clear();
        e->ClearFlags(TFL_RELINK);
        if (c.set)
            e->SetFlags(c.bits);
        else
            e->ClearFlags(c.bits);
        EXPECT_EQ(log.Count("Unlink:free"), c.unlinks) << c.set;
        EXPECT_EQ(e->IsFlagSet(TFL_RELINK), c.unlinks == 1) << c.set;
    }
    e->SetFlags(TFL_AREACLOSED);
    e->ClearFlags(TFL_AREACLOSED);
    EXPECT_EQ(log.Count("PVSChanged"), 2);
    e->SetFlags(TFL_ACTIVE);
    EXPECT_EQ(world->GetNumActiveEntities(), 1u);
    e->ClearFlags(TFL_ACTIVE);
    EXPECT_EQ(world->GetNumActiveEntities(), 0u);
}

TEST_F(WorldTest, EventsReachTheHookBeforeTheHandler)
{
    RecordingHandler handler(&log);
    world->SetEntityEventHandler(&handler);
    HookEntity* e = NewHook();
    HookEntity* other = NewHook();
    const auto* contact = reinterpret_cast<const Contact*>(static_cast<std::uintptr_t>(0x123456789A0ull));
    const float half = 0.5f;
    uint halfBits;
    std::memcpy(&halfBits, &half, sizeof halfBits);
    const struct {
        uint event;
        void* extra;
        const char* hook;
    } cases[] = {
        {EV_TOUCH, reinterpret_cast<void*>(std::uintptr_t{7}), "EOnTouch:7"},
        {EV_CONTACT, const_cast<Contact*>(contact), "EOnContact"},
        {0x2, nullptr, "EOnEvent:2"},
        {EV_SIMULATE, reinterpret_cast<void*>((std::uintptr_t{0xABCD} << 32) | halfBits), "EOnSimulate:0.500000"},
    };
    for (const auto& c : cases) {
        log.calls.clear();
        EXPECT_EQ(e->ThrowEvent(other, c.event, c.extra), 0) << c.hook; // not in the mask
        e->SetEventMask(c.event);
        EXPECT_EQ(e->ThrowEvent(other, c.event, c.extra), 9) << c.hook;
        ASSERT_EQ(log.calls.size(), 2u) << c.hook;
        EXPECT_EQ(log.calls[0], c.hook);
        EXPECT_EQ(log.calls[1], "handler:" + std::to_string(c.event));
        EXPECT_EQ(handler.lastExtra, reinterpret_cast<std::uintptr_t>(c.extra)) << c.hook;
        e->ClearEventMask(c.event);
    }
    EXPECT_EQ(e->seenContact, contact);
    // Nothing reaches a deleted entity's other side.
    e->SetEventMask(EV_TOUCH);
    other->SetFlags(TFL_DELETED);
    log.calls.clear();
    EXPECT_EQ(e->_ThrowEvent(other, EV_TOUCH, nullptr), 0);
    EXPECT_TRUE(log.calls.empty());
    other->ClearFlags(TFL_DELETED);
    world->SetEntityEventHandler(nullptr);
}

TEST_F(WorldTest, TickEventRegistersOnce)
{
    HookEntity* e = NewHook();
    e->SetEventMask(EV_TICK);
    e->SetEventMask(EV_TICK);
    EXPECT_EQ(world->GetNumEntityTicks(), 1u);
    float interval = 0, elapsed = 0;
    ASSERT_TRUE(e->GetTick(interval, elapsed));
    EXPECT_FLOAT_EQ(interval, 0.06666667f);
    e->ClearEventMask(EV_TICK);
    EXPECT_EQ(world->GetNumEntityTicks(), 0u);
    EXPECT_FALSE(e->GetTick(interval, elapsed));
    e->SetEventMask(EV_NOTVISIBLE);
    EXPECT_EQ(world->GetNumNotVisibleEntities(), 1u);
}

TEST_F(WorldTest, FirstTicksAreSpreadFromTheTickStart)
{
    BaseWorld::m_fTickStart = 0.0f;
    HookEntity* es[3] = {NewHook(), NewHook(), NewHook()};
    for (HookEntity* e : es)
        world->SetEntityTick(e, 2.0f, -1.0f);
    for (HookEntity* e : es) {
        float interval = 0, elapsed = -1;
        ASSERT_TRUE(world->GetEntityTick(e, interval, elapsed));
        EXPECT_EQ(elapsed, 0.0f);
        EXPECT_EQ(interval, 2.0f);
    }
    EXPECT_EQ(BaseWorld::m_fTickStart, 0.0f);
    world->SetEntityTick(es[1], 0.75f, 0.25f);
    world->SetEntityTick(es[1], 5.0f, -1.0f);
    float interval = 0, elapsed = 0;
    world->GetEntityTick(es[1], interval, elapsed);
    EXPECT_EQ(interval, 5.0f);
    EXPECT_EQ(elapsed, 0.25f);
    // A new record with a tick start: frac((start + interval) / interval).
    BaseWorld::m_fTickStart = 0.5f;
    HookEntity* late = NewHook();
    world->SetEntityTick(late, 2.0f, -1.0f);
    world->GetEntityTick(late, interval, elapsed);
    EXPECT_FLOAT_EQ(elapsed, 0.25f);
    EXPECT_FLOAT_EQ(BaseWorld::m_fTickStart, 0.25f);
    BaseWorld::m_fTickStart = 0.0f;
}

// A zero interval has nothing to spread its first tick over: the record
// starts at 0, and the start of later records is left as it was, whatever
// it was (0 / 0 and 0.5 / 0 both fail to divide).
TEST_F(WorldTest, AZeroIntervalStartsAtZeroAndLeavesTheTickStart)
{
    for (const float start : {0.0f, 0.5f}) {
        SCOPED_TRACE(start);
        BaseWorld::m_fTickStart = start;
        for (const float zero : {0.0f, -0.0f}) {
            HookEntity* e = NewHook();
            world->SetEntityTick(e, zero, -1.0f);
            float interval = -1, elapsed = -1;
            ASSERT_TRUE(world->GetEntityTick(e, interval, elapsed));
            EXPECT_EQ(elapsed, 0.0f);
            EXPECT_EQ(interval, 0.0f);
            EXPECT_EQ(BaseWorld::m_fTickStart, start);
        }
        // The next record is spread from the start as before.
        HookEntity* next = NewHook();
        world->SetEntityTick(next, 2.0f, -1.0f);
        float interval = 0, elapsed = -1;
        world->GetEntityTick(next, interval, elapsed);
        EXPECT_FLOAT_EQ(elapsed, start == 0.0f ? 0.0f : 0.25f);
    }
    BaseWorld::m_fTickStart = 0.0f;
}

TEST_F(WorldTest, NamedEntitiesFirstKeepsTheName)
{
    HookEntity* a = NewHook();
    HookEntity* b = NewHook();
    world->InsertNamedEntity(CStr("gate"), a);
    world->InsertNamedEntity(CStr("gate"), b);
    EXPECT_EQ(identity::SerialOf(world->FindNamedEntity(CStr("gate"))), identity::SerialOf(a));
    EXPECT_EQ(world->GetNumNamedEntities(), 2u);
    // b gives up a name it never held: a keeps it.
    world->RemoveNamedEntity(CStr("gate"), b);
    EXPECT_EQ(identity::SerialOf(world->FindNamedEntity(CStr("gate"))), identity::SerialOf(a));
    EXPECT_EQ(world->GetNumNamedEntities(), 1u);
    world->RemoveNamedEntity(CStr("gate"), a);
    EXPECT_EQ(world->FindNamedEntity(CStr("gate")), nullptr);
    EXPECT_EQ(world->GetNumNamedEntities(), 0u);
    world->InsertNamedEntity(CStr("gate"), b);
    EXPECT_EQ(identity::SerialOf(world->FindNamedEntity(CStr("gate"))), identity::SerialOf(b));
}

// The table keeps its own copy of a name, and a freed entity leaves it with
// every name it held.
TEST_F(WorldTest, NamesOutliveTheirTextAndGoWithTheirEntity)
{
    HookEntity* a = NewHook();
    HookEntity* b = NewHook();
    std::string text = "tower";
    world->InsertNamedEntity(CStr(text.c_str()), a);
    world->InsertNamedEntity(CStr("wall"), a);
    world->InsertNamedEntity(CStr("gate"), b);
    text.assign("xxxxx");
    EXPECT_EQ(identity::SerialOf(world->FindNamedEntity(CStr("tower"))), identity::SerialOf(a));
    a->Delete();
    world->FreeDeletedEntities();
    for (const char* name : {"tower", "wall"})
        EXPECT_EQ(world->FindNamedEntity(CStr(name)), nullptr) << name;
    EXPECT_EQ(identity::SerialOf(world->FindNamedEntity(CStr("gate"))), identity::SerialOf(b));
    EXPECT_EQ(world->GetNumNamedEntities(), 1u);
    // A new entity can take the freed names.
    HookEntity* c = NewHook();
    world->InsertNamedEntity(CStr("tower"), c);
    EXPECT_EQ(identity::SerialOf(world->FindNamedEntity(CStr("tower"))), identity::SerialOf(c));
}

TEST_F(WorldTest, FramesSinceRendered)
{
    HookEntity* e = NewHook();
    const struct {
        uint frames; // the world's frame count
        uint rendered;
        uint expected;
    } cases[] = {{1, 0, 1}, {1, 1, 0}, {1, 3, 0xFFFFFFFDu}, {5, 2, 3}};
    for (const auto& c : cases) {
        while (world->GetFrameCount() != c.frames)
            world->GetNextFrameCount();
        e->SetRenderFrame(c.rendered);
        EXPECT_EQ(e->GetNumFramesSinceRendered(), c.expected) << c.frames << " " << c.rendered;
    }
}

} // namespace
} // namespace qlr_test
