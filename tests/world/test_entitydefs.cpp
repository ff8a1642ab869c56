// Entity definitions loaded from XML: versions, key types, inheritance,
// events, flags, methods and the messages of a failed load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity_fixture.h"
#include "support/fs_fixture.h"

namespace {

using namespace qlr_test;

class EntityDefTest : public WorldTest {
protected:
    bool LoadDefs(const std::string& xml)
    {
        fsfix::Write(folder.File("data/scripts/entities.xml"), xml);
        return manager.LoadEntityDefinitions(CStr("scripts/entities.xml"));
    }
    EntityManager manager;
};

TEST_F(EntityDefTest, OnlyVersionOneLoads)
{
    const struct {
        const char* root;
        bool ok;
    } cases[] = {{"<e version=\"1.0\"/>", true},  {"<e version=\"1\"/>", true}, {"<e version=\"1.1\"/>", false},
                 {"<e version=\"2\"/>", false},   {"<e/>", false}};
    for (const auto& c : cases) {
        ScriptAPITest::log.lines.clear();
        EntityManager fresh;
        fsfix::Write(folder.File("data/scripts/entities.xml"), c.root);
        EXPECT_EQ(fresh.LoadEntityDefinitions(CStr("scripts/entities.xml")), c.ok) << c.root;
        EXPECT_EQ(Logged(4), c.ok ? std::vector<std::string>{}
                                  : std::vector<std::string>{"Wrong version of 'scripts/entities.xml'"})
            << c.root;
    }
    EXPECT_FALSE(manager.LoadEntityDefinitions(CStr("scripts/none.xml")));
    fsfix::Write(folder.File("data/scripts/broken.xml"), "<e version=\"1\">");
    EXPECT_FALSE(manager.LoadEntityDefinitions(CStr("scripts/broken.xml")));
    EXPECT_EQ(manager.GetNumEntityDefs(), 0u);
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"Wrong version of 'scripts/entities.xml'",
                                                   "Cannot load entity definitions 'scripts/none.xml'",
                                                   "Cannot parse entity definitions 'scripts/broken.xml'"}));
}

TEST_F(EntityDefTest, KeysTypesInheritanceAndMethods)
{
    ASSERT_TRUE(LoadDefs(R"(<entities version="1">
  <entdef class="B" extends="A"><key name="x" type="int"/></entdef>
  <entdef class="A" priority="3">
    <key name="speed" type="float" default="1.5" gui="editbox" params="0 10"/>
    <key name="on" type="bool"/>
    <key name="bad" type="Bool"/>
    <key name="noType"/>
    <event name="OnFrame"/>
    <event/>
    <flags><flag name="solid"/></flags>
    <method name="Open" params="int how"/>
    <method/>
    <editor model="a.xob"/>
  </entdef>
  <superdef class="C" extends="A"><key name="speed" type="vector"/></superdef>
  <entdef class="A"><key name="other" type="int"/></entdef>
  <entdef><key name="orphan" type="int"/></entdef>
  <other class="D"/>
</entities>)"))
        << LogText();
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"Unknown type 'Bool' int key 'bad' entity 'A'"}));
    EXPECT_EQ(manager.GetNumEntityDefs(), 4u);
    const EntityDef* a = manager.GetEntityDef(CStr("A"));
    const EntityDef* b = manager.GetEntityDef(CStr("B"));
    const EntityDef* c = manager.GetEntityDef(CStr("C"));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(manager.GetEntityDef(CStr("D")), nullptr);
    // A later "extends" gives no parent and nothing inherited.
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetNumKeys(), 1u);
    // The first definition of a class keeps the name.
    EXPECT_EQ(a->GetPriority(), 3);
    EXPECT_EQ(a->GetKeyIndex(CStr("other")), EntityDef::NONE);

    std::vector<std::string> names;
    for (uint i = 0; i < a->GetNumKeys(); ++i)
        names.push_back(a->GetKeyName(i).cstr());
    EXPECT_EQ(names, (std::vector<std::string>{"speed", "on", "OnFrame", "flags"}));
    EXPECT_EQ(a->GetKeyType(a->GetKeyIndex(CStr("on"))), VT_INT);
    EXPECT_EQ(a->GetKeyType(a->GetKeyIndex(CStr("OnFrame"))), VT_STRING);
    EXPECT_EQ(a->GetKeyType(a->GetKeyIndex(CStr("flags"))), VT_INT);
    EXPECT_STREQ(a->GetKey(0).defaultValue, "1.5");
    EXPECT_STREQ(a->GetKey(0).params, "0 10");
    ASSERT_EQ(a->GetNumMethodDefs(), 1u);
    EXPECT_STREQ(a->GetMethodDef(0).params, "int how");

    // C inherits A's keys first; its own "speed" comes after, and the name
    // finds A's.
    EXPECT_TRUE(c->IsSuperDef());
    ASSERT_NE(c->GetParent(), nullptr);
    EXPECT_STREQ(c->GetParent()->GetClass().cstr(), "A");
    EXPECT_EQ(c->GetNumKeys(), 5u);
    EXPECT_EQ(c->GetKeyIndex(CStr("speed")), 0u);
    EXPECT_EQ(c->GetKeyType(c->GetKeyIndex(CStr("speed"))), VT_FLOAT);
    EXPECT_EQ(c->GetKeyType(4), VT_VECTOR);
    EXPECT_TRUE(c->IsInheritedFrom("A"));
    EXPECT_TRUE(c->IsInheritedFrom(a));
    EXPECT_FALSE(a->IsInheritedFrom(c));
    // Loading happens once.
    EXPECT_FALSE(LoadDefs("<e version=\"1\"/>"));
    EXPECT_EQ(manager.GetNumEntityDefs(), 4u);
}

} // namespace
