// Entities in saves: the script members travel with the entity's own
// fields, and damaged hierarchy records that would let the hierarchy walks
// run in circles are dropped on reading.
#include <cstdio>
#include <string>

#include "support/alloc_sweep.h"
#include "world_fixture.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

const char* kCrates = "class _entity\n{\n    string _name;\n}\n"
                      "class Crate extends _entity\n{\n"
                      "    int health;\n    float speed;\n    vector dir;\n    string label;\n"
                      "}\n";

class EntitySaveTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(Load(kCrates)) << LogText();
        crate = context->FindClass("Crate");
        ASSERT_NE(crate, nullptr);
    }
    // Reads the bytes back, one fresh entity of cls per saved entity; with
    // `whole`, as the save of a whole world (the hierarchy pass after it).
    std::vector<Entity*> Reload(const std::vector<uchar>& bytes, Class* cls, bool whole = true)
    {
        MemoryBuffer buffer;
        buffer.Write(bytes.data(), static_cast<uint>(bytes.size()));
        buffer.Seek(0);
        CMemoryInputStream stream(&buffer);
        EntityReader in(&stream, &readPool, cls);
        EXPECT_TRUE(in.IsValid());
        if (whole) {
            EXPECT_TRUE(in.ReadAll());
        } else {
            EXPECT_TRUE(in.CreateAllObjects());
            EXPECT_TRUE(in.RestoreAllObjects());
        }
        return in.created;
    }
    static std::string Text(Entity* e, const char* member)
    {
        const char* text = e->GetIVariable(member)->GetString();
        return text ? text : "<null>";
    }

    Class* crate = nullptr;
    IStaticBuffer readPool{1 << 16, false};
};

TEST_F(EntitySaveTest, ScriptMembersTravelWithTheEntity)
{
    KeyedSource source("crate1");
    source.Add("health", VT_INT, "7");
    source.Add("speed", VT_FLOAT, "2.5");
    source.Add("dir", VT_VECTOR, "1 -2 3");
    source.Add("label", VT_STRING, "fragile goods");
    Entity* parent = static_cast<Entity*>(crate->New(source.Get()));
    Entity* child = static_cast<Entity*>(crate->New(nullptr));
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    child->GetIVariable("health")->SetInt(-3);
    parent->AddChild(child, 4);
    parent->SetOrigin(5.0f, 6.0f, 7.0f);
    parent->Update();
    parent->SetEventMask(EV_FRAME | EV_CONTACT);
    parent->SetFlags(TFL_SOLID | TFL_USER1);

    const std::vector<Entity*> read = Reload(SaveEntities({parent, child}, pool), crate);
    ASSERT_EQ(read.size(), 2u);
    Entity* p = read[0];
    Entity* c = read[1];
    // The members come first in the form; the entity's fields behind them
    // must still read back in place.
    EXPECT_EQ(p->GetIVariable("health")->i, 7);
    EXPECT_FLOAT_EQ(p->GetIVariable("speed")->f, 2.5f);
    const float* dir = static_cast<const float*>(p->GetIVariable("dir")->p);
    EXPECT_EQ(Vector3(dir[0], dir[1], dir[2]), Vector3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(Text(p, "label"), "fragile goods");
    EXPECT_STREQ(p->GetName(), "crate1");
    EXPECT_EQ(c->GetIVariable("health")->i, -3);
    EXPECT_EQ(Text(c, "label"), "");
    EXPECT_EQ(p->GetEventMask(), static_cast<uint>(EV_FRAME | EV_CONTACT));
    EXPECT_TRUE(p->IsFlagSet(TFL_SOLID));
    EXPECT_TRUE(p->IsFlagSet(TFL_USER1));
    EXPECT_EQ(p->GetOrigin(), Vector3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(identity::SerialOf(p->GetChildren()), identity::SerialOf(c));
    EXPECT_EQ(identity::SerialOf(c->GetParent()), identity::SerialOf(p));
    EXPECT_EQ(c->GetParentPivot(), 4u);
    EXPECT_EQ(c->GetOrigin(), Vector3(5.0f, 6.0f, 7.0f));

    // A class that knows fewer members passes the others over and still
    // reads the entity's fields.
    const std::vector<Entity*> plain = Reload(SaveEntities({parent}, pool), hooks);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->GetEventMask(), static_cast<uint>(EV_FRAME | EV_CONTACT));
    EXPECT_EQ(plain[0]->GetOrigin(), Vector3(5.0f, 6.0f, 7.0f));
    plain[0]->DropHierarchyRecord(); // its references name the entities of the first read
}

// Hierarchy records by entity index (-1: none), in the order of the save.
struct Record {
    int parent;
    int sibling;
    int children;
};

// A save of entities with no script members and the given hierarchy
// records, each entity named by its index.
std::vector<uchar> SaveRecords(const std::vector<Record>& records)
{
    IStaticBuffer names(1 << 12, false);
    const size_t n = records.size();
    std::vector<int> keys(n);
    MemoryBuffer buffer;
    CMemoryOutputStream ostream(&buffer);
    SerializeOutputAdapter out(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &ostream);
    out.SetStaticBuffer(&names);
    const char* name = names.AddString("Entity");
    auto ref = [&keys](int i) -> void* { return i < 0 ? nullptr : &keys[static_cast<size_t>(i)]; };
    for (size_t i = 0; i < n; ++i) {
        const Record& r = records[i];
        const bool has = r.parent >= 0 || r.sibling >= 0 || r.children >= 0;
        out.BeginObject(kEntityType, name, &keys[i]);
        out.WriteUInt16(0); // no script members
        out.WriteUInt16(0); // no threads
        out.WriteUInt32(0);
        out.WriteBool(has);
        if (has) {
            out.WriteReference(kEntityType, ref(r.parent));
            out.WriteUInt32(1);
            out.WriteReference(kEntityType, ref(r.sibling));
            out.WriteReference(kEntityType, ref(r.children));
        }
        out.WriteAAB(AAB(0, 0, 0, 1, 1, 1));
        out.WriteMatrix43(Matrix43(true));
        out.WriteUInt32(0);
        out.EndObject();
    }
    out.Close();
    return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

struct LoopCase {
    const char* name;
    std::vector<Record> records;
    std::vector<bool> kept; // whether each entity keeps its record
};

TEST_F(EntitySaveTest, RecordsThatCloseALoopAreDropped)
{
    const LoopCase cases[] = {
        {"sibling of itself", {{-1, 0, -1}}, {false}},
        {"two siblings in a ring", {{-1, 1, -1}, {-1, 0, -1}}, {true, false}},
        {"three siblings in a ring", {{-1, 1, -1}, {-1, 2, -1}, {-1, 0, -1}}, {true, true, false}},
        {"child of its child", {{-1, -1, 1}, {-1, -1, 0}}, {true, false}},
        {"a child's sibling holds the first", {{-1, -1, 1}, {-1, 2, -1}, {-1, -1, 0}}, {true, true, false}},
        {"parents in a ring", {{1, -1, -1}, {2, -1, -1}, {0, -1, -1}}, {true, true, false}},
        {"parent of itself", {{0, -1, -1}}, {false}},
        // No loop: a family, and one child named by two parents.
        {"family", {{-1, -1, 1}, {0, 2, -1}, {0, -1, -1}}, {true, true, true}},
        {"shared child", {{-1, -1, 2}, {-1, -1, 2}, {-1, -1, -1}}, {true, true, false}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = c.records.size();
        const std::vector<uchar> bytes = SaveRecords(c.records);

        const std::vector<Entity*> read = Reload(bytes, hooks, false);
        ASSERT_EQ(read.size(), n);
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(read[i]->GetParentPivot() != 0xFFFFFFFFu, c.kept[i]) << "entity " << i;
        // Every walk ends: parents, siblings, the update down the children.
        for (Entity* e : read) {
            int steps = 0;
            for (Entity* a = e->GetParent(); a && steps <= 8; a = a->GetParent())
                ++steps;
            for (Entity* s = e->GetSibling(); s && steps <= 8; s = s->GetSibling())
                ++steps;
            EXPECT_LE(steps, 8);
            e->DirtyFlags(0);
            e->Update();
            EXPECT_TRUE(e->IsHierarchy(e) || e->GetParentPivot() == 0xFFFFFFFFu);
        }
        // The records of a damaged save need not agree with each other:
        // forget them before the world lets the entities go.
        for (Entity* e : read)
            e->DropHierarchyRecord();
    }
}

// A whole save keeps only the links both ends agree on: a parent that lists
// a child which names no parent, a child naming a parent that does not list
// it, a chain running on into another parent's children. The entities are
// then deleted children first and given back with the world: with one-sided
// links left, the deletes would reach freed entities.
struct AgreeCase {
    const char* name;
    std::vector<Record> records;
    std::vector<Record> after; // parent, sibling, first child after the pass
};

TEST_F(EntitySaveTest, WholeSaveKeepsOnlyLinksBothEndsAgreeOn)
{
    const AgreeCase cases[] = {
        {"child that does not name its parent", {{-1, -1, 1}, {-1, -1, -1}}, {{-1, -1, -1}, {-1, -1, -1}}},
        {"parent that does not list its child", {{-1, -1, -1}, {0, -1, -1}}, {{-1, -1, -1}, {-1, -1, -1}}},
        {"family", {{-1, -1, 1}, {0, 2, -1}, {0, -1, -1}}, {{-1, -1, 1}, {0, 2, -1}, {0, -1, -1}}},
        {"chain cut at a stranger",
         {{-1, -1, 1}, {0, 2, -1}, {-1, 3, -1}, {0, -1, -1}},
         {{-1, -1, 1}, {0, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
        {"child listed by two parents", {{-1, -1, 2}, {-1, -1, 2}, {0, -1, -1}}, {{-1, -1, 2}, {-1, -1, -1}, {0, -1, -1}}},
        {"chain running into another parent's",
         {{-1, -1, 2}, {-1, -1, 3}, {0, 3, -1}, {1, -1, -1}},
         {{-1, -1, 2}, {-1, -1, 3}, {0, -1, -1}, {1, -1, -1}}},
    };
    for (const AgreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Entity*> read = Reload(SaveRecords(c.records), hooks);
        ASSERT_EQ(read.size(), c.records.size());
        auto index = [&read](const Entity* e) {
            for (size_t i = 0; i < read.size(); ++i) {
                if (e && identity::SerialOf(read[i]) == identity::SerialOf(e))
                    return static_cast<int>(i);
            }
            return e ? -2 : -1;
        };
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(index(read[i]->GetParent()), c.after[i].parent) << "entity " << i;
            EXPECT_EQ(index(read[i]->GetSibling()), c.after[i].sibling) << "entity " << i;
            EXPECT_EQ(index(read[i]->GetChildren()), c.after[i].children) << "entity " << i;
        }
        for (size_t i = read.size(); i-- > 0;)
            read[i]->Delete();
        world->FreeDeletedEntities();
    }
}

// The entities a read made, as text: members, name, fields and hierarchy
// (by index among them).
std::string DescribeEntities(const std::vector<Entity*>& read)
{
    auto index = [&read](const Entity* e) {
        for (size_t i = 0; i < read.size(); ++i) {
            if (e && identity::SerialOf(read[i]) == identity::SerialOf(e))
                return static_cast<int>(i);
        }
        return e ? -2 : -1;
    };
    std::string text;
    for (Entity* e : read) {
        const char* label = e->GetIVariable("label")->GetString();
        const float* dir = static_cast<const float*>(e->GetIVariable("dir")->p);
        const Vector3 origin = e->GetOrigin();
        char line[256];
        std::snprintf(line, sizeof line, "%s health %d speed %g dir %g %g %g label '%s' mask %u at %g %g %g; ",
                      e->GetName() ? e->GetName() : "-", e->GetIVariable("health")->i, e->GetIVariable("speed")->f,
                      dir ? dir[0] : 0.0f, dir ? dir[1] : 0.0f, dir ? dir[2] : 0.0f, label ? label : "<null>",
                      e->GetEventMask(), origin.x, origin.y, origin.z);
        text += line;
        text += "parent " + std::to_string(index(e->GetParent())) + " sibling " +
                std::to_string(index(e->GetSibling())) + " children " + std::to_string(index(e->GetChildren())) +
                " pivot " + std::to_string(e->GetParentPivot()) + "\n";
    }
    return text;
}

// A read of a save of entities that memory refuses fails (or reads every
// entity as the unfailed read did): script members, fields and hierarchy
// never differ silently, and everything it took goes back.
TEST_F(EntitySaveTest, AllocationSweepOfReadingEntities)
{
    KeyedSource source("crate1");
    source.Add("health", VT_INT, "7");
    source.Add("speed", VT_FLOAT, "2.5");
    source.Add("dir", VT_VECTOR, "1 -2 3");
    source.Add("label", VT_STRING, "fragile goods");
    std::vector<Entity*> saved;
    for (int i = 0; i < 3; ++i) {
        saved.push_back(static_cast<Entity*>(crate->New(i == 0 ? source.Get() : nullptr)));
        ASSERT_NE(saved.back(), nullptr);
        saved.back()->GetIVariable("health")->SetInt(i * 10 - 3);
    }
    saved[0]->AddChild(saved[1], 4);
    saved[0]->AddChild(saved[2], 2);
    saved[0]->SetOrigin(5.0f, 6.0f, 7.0f);
    saved[0]->Update();
    saved[0]->SetEventMask(EV_FRAME | EV_CONTACT);
    const std::vector<uchar> bytes = SaveEntities(saved, pool);

    auto read = [&] {
        return ReadFromMemory(bytes, [&](CMemoryInputStream& stream) -> SweepOutcome {
            std::string text;
            bool ok = false;
            std::vector<Entity*> created;
            {
                EntityReader in(&stream, &readPool, crate);
                ok = in.IsValid() && in.ReadAll() && !in.HasReadError() && in.created.size() == saved.size();
                if (ok)
                    text = DescribeEntities(in.created);
                created = in.created;
            }
            for (size_t i = created.size(); i-- > 0;)
                created[i]->Delete();
            world->FreeDeletedEntities();
            return ok ? SweepOutcome::Result(text) : SweepOutcome::Failed();
        });
    };
    // The script context keeps freed string blocks for reuse, each size
    // class up to a bound: the first reads fill that cache and keep it.
    read();
    ExpectCleanSweep("entity save read", read);
}

} // namespace
} // namespace qlr_test
