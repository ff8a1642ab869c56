// The entity-file reader in both data kinds and the writer of editable
// data: the fixture world file, the edge cases of the format, a write and
// read-back, number formats, groups, and entities with many keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "entity_fixture.h"
#include "files/qlr_xml.h"
#include "support/alloc_sweep.h"
#include "support/fs_fixture.h"

namespace {

using namespace qlr_test;

class EntityFileTest : public EntityDataTest, public ::testing::WithParamInterface<int> {};

std::string Str(CStr text)
{
    return text.cstr() ? text.cstr() : "<null>";
}

// A definition by its class, which names one definition of the manager.
std::string ReadDefClass(const EntityDef* def)
{
    return def ? Str(def->GetClass()) : "<none>";
}

// A source by its name and ID, which no two sources of one data share.
std::string ReadSourceWho(const EntitySource* source)
{
    return source ? Str(source->GetName()) + "#" + std::to_string(source->GetID()) : "<none>";
}

TEST_P(EntityFileTest, FixtureWorldReads)
{
    const int mode = GetParam();
    EntityData* data = manager->LoadEntityData(CStr(EntityFixture("world.ent").c_str()), mode, nullptr);
    ASSERT_NE(data, nullptr) << LogText();
    ASSERT_EQ(data->GetNumEntities(), 7u);
    const char* names[] = {"", "gate1", "lamp1", "", "box1", "", "box3"};
    const char* classes[] = {"world", "Door", "Light", "Crate", "Crate", "Crate", "Crate"};
    for (uint i = 0; i < 7; ++i) {
        const EntitySource* s = data->GetEntity(i);
        EXPECT_EQ(Str(s->GetName()), names[i]) << i;
        EXPECT_EQ(Str(s->GetClass()), classes[i]) << i;
        EXPECT_EQ(s->GetID(), i + 1) << i;
        EXPECT_EQ(s->GetLayerID(), mode == 1 && i >= 4 ? 7u : 0u) << i;
    }
    const EntitySource* gate = data->FindEntity(CStr("gate1"));
    EXPECT_EQ(gate->GetVectorDef(CStr("origin"), Vector3(0.0f)), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(gate->GetFloatDef(CStr("angle"), 0.0f), 90.0f);
    EXPECT_EQ(Str(gate->GetStringDef(CStr("label"), CStr(""))), "first line\r\nsecond line");
    // Children in file order; group members have no parent.
    EXPECT_EQ(gate->GetChildrenID(), 3u);
    EXPECT_EQ(data->GetEntity(2)->GetSiblingID(), 4u);
    EXPECT_EQ(data->GetEntity(3)->GetParentID(), 2u);
    EXPECT_EQ(data->GetEntity(4)->GetParentID(), 0u);
    EXPECT_EQ(data->FindEntity(CStr("lamp1"))->GetVectorDef(CStr("color"), Vector3(0.0f)),
              Vector3(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(data->GetEntity(3)->GetIntDef(CStr("health"), 0), 3);
    EXPECT_EQ(Str(data->GetEntity(5)->GetStringDef(CStr("label"), CStr(""))), "unnamed");
    EXPECT_EQ(Str(data->GetEntity(0)->GetStringDef(CStr("Global"), CStr(""))), "int opened;");
    // The trailer's root element, and nothing read after it.
    const TiXmlNode* extra = data->FirstXMLNode("extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(extra->FirstChild("item"), nullptr);
    EXPECT_EQ(data->FindEntity(CStr("ignored")), nullptr);
    EXPECT_TRUE(Logged(4).empty()) << LogText();
    data->Release();
}

struct EdgeCase {
    const char* what;
    const char* text;
    bool ok;
    uint count;
    const char* name0;
    const char* key; // of entity 0; "<unset>" when entity 0 does not hold it
    const char* value;
};

const EdgeCase kEdgeCases[] = {
    {"class, name and brace on one line", "$ent Crate a {\n}\n", true, 1, "a", nullptr, nullptr},
    {"class and brace on one line", "$ent Crate {\n}\n", true, 1, "", nullptr, nullptr},
    {"class alone, brace below", "$ent Crate\n{\n}\n", true, 1, "", nullptr, nullptr},
    {"name on the line below", "$ent Crate\na {\n}\n", false, 0, nullptr, nullptr, nullptr},
    {"optional =", "$ent Crate a {\n label = \"x\"\n}", true, 1, "a", "label", "x"},
    {"no opening quote", "$ent Crate a {\n label x\n}", false, 0, nullptr, nullptr, nullptr},
    {"inner quotes kept", "$ent Crate a {\n label \"one\" \"two\" tail\n}", true, 1, "a", "label", "one\" \"two"},
    {"continuation line", "$ent Crate a {\n label \"one\"\r\n\"two\"\n\"\"\n}", true, 1, "a", "label",
     "one\r\ntwo\r\n"},
    {"indented line is no continuation", "$ent Crate a {\n label \"one\"\n \"two\"\n}", false, 0, nullptr, nullptr,
     nullptr},
    {"empty value reads the default", "$ent Crate a {\n health \"\"\n}", true, 1, "a", "health", "<unset>"},
    {"byte above 0x7F splits a name", "$ent Crate a\xe9z {\n}", false, 0, nullptr, nullptr, nullptr},
    {"end inside a body", "$ent Crate a {\n health \"4\"\n", true, 1, "a", "health", "<unset>"},
    {"end inside a group", "$grp Crate {\n a {\n }\n", false, 0, nullptr, nullptr, nullptr},
    // Written back it would read as the body's brace.
    {"group member named with a leading brace", "$grp Crate {\n {x {\n }\n}\n", false, 0, nullptr, nullptr,
     nullptr},
    {"text after the trailer", "$ent Crate a {\n}\n<x/>\n$ent Crate b {\n}\n", true, 1, "a", nullptr, nullptr},
    {"broken trailer", "$ent Crate a {\n}\n<x>\n", false, 0, nullptr, nullptr, nullptr},
    {"nested entity applies the keys so far",
     "$ent Crate a {\n health \"4\"\n $ent Crate b {\n }\n label \"late\"\n}", true, 2, "a", "label", "<unset>"},
    {"keys before a nested entity", "$ent Crate a {\n health \"4\"\n $ent Crate b {\n }\n}", true, 2, "a",
     "health", "4"},
    {"unknown top-level token", "$ent Crate a {\n}\nfoo", false, 0, nullptr, nullptr, nullptr},
    {"brace where a key goes", "$ent Crate a {\n {\n}", false, 0, nullptr, nullptr, nullptr},
    {"unknown class", "$ent Barrel a {\n}", false, 0, nullptr, nullptr, nullptr},
    {"undeclared key dropped", "$ent Crate a {\n colour \"red\"\n}", true, 1, "a", "colour", "<unset>"},
    {"duplicate key: the first is read", "$ent Crate a {\n health \"1\"\n health \"2\"\n}", true, 1, "a", "health",
     "1"},
    {"empty text", "", true, 0, nullptr, nullptr, nullptr},
};

TEST_P(EntityFileTest, EdgeCasesOfTheFormat)
{
    const int mode = GetParam();
    for (const EdgeCase& c : kEdgeCases) {
        EntityData* data = Read(c.text, mode);
        EXPECT_EQ(data != nullptr, c.ok) << c.what;
        if (!data)
            continue;
        EXPECT_EQ(data->GetNumEntities(), c.count) << c.what;
        if (c.name0 && data->GetNumEntities()) {
            const EntitySource* s = data->GetEntity(0);
            EXPECT_EQ(Str(s->GetName()), c.name0) << c.what;
            if (c.key) {
                std::string value = "<unset>";
                const uint at = s->KeyIndex(CStr(c.key));
                if (at != EntitySource::NONE)
                    value = s->GetKeyType(at) == VT_INT ? std::to_string(s->GetInt(at)) : Str(s->GetString(at));
                EXPECT_EQ(value, c.value) << c.what;
            }
        }
        data->Release();
    }
}

TEST_P(EntityFileTest, ManyKeysInOneEntityAllRead)
{
    std::string text = "$ent Crate a {\n";
    for (int i = 0; i < 700; ++i)
        text += " label \"v" + std::to_string(i) + "\"\n";
    text += " health \"9\"\n}\n";
    EntityData* data = Read(text, GetParam());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetEntity(0)->GetNumKeys(), 701u);
    EXPECT_EQ(data->GetEntity(0)->GetIntDef(CStr("health"), 0), 9);
    data->Release();
}

TEST_P(EntityFileTest, NestingBeyondTheLimitFailsTheRead)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "$ent Crate {\n";
        for (int i = 0; i < depth; ++i)
            text += "}\n";
        return text;
    };
    EntityData* deep = Read(nested(1024), GetParam());
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetEntity(1023)->GetParentID(), 1023u);
    deep->Release();
    EXPECT_EQ(Read(nested(1025), GetParam()), nullptr);
    EXPECT_EQ(Read(nested(100000), GetParam()), nullptr);
}

// A read of the fixture world that memory refuses fails (no data), or reads
// every entity as the unfailed read did, and gives back what it took.
TEST_P(EntityFileTest, AllocationSweepOfReadingAWorldFile)
{
    const int mode = GetParam();
    const std::string file = EntityFixture("world.ent");
    auto read = [&]() -> SweepOutcome {
        EntityData* data = manager->LoadEntityData(CStr(file.c_str()), mode, nullptr);
        if (!data)
            return SweepOutcome::Failed();
        std::string text;
        for (uint i = 0; i < data->GetNumEntities(); ++i) {
            const EntitySource* s = data->GetEntity(i);
            text += Str(s->GetClass()) + " " + Str(s->GetName()) + " " + std::to_string(s->GetID()) + " " +
                    std::to_string(s->GetParentID()) + " " + std::to_string(s->GetSiblingID()) + " " +
                    std::to_string(s->GetChildrenID()) + " " + std::to_string(s->GetLayerID()) + ":";
            for (uint k = 0; k < s->GetNumKeys(); ++k) {
                text += " " + Str(s->GetKeyName(k)) + "=";
                if (s->GetKeyType(k) == VT_STRING) {
                    text += Str(s->GetString(k));
                } else if (s->GetKeyType(k) == VT_VECTOR) {
                    const Vector3& v = s->GetVector(k);
                    text += std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
                } else {
                    text += std::to_string(s->GetFloat(k));
                }
            }
            text += "\n";
        }
        const TiXmlNode* extra = data->FirstXMLNode("extra");
        text += extra && extra->FirstChild("item") ? "extra" : "no extra";
        data->Release();
        return SweepOutcome::Result(text);
    };
    ExpectCleanSweep("entity file (mode " + std::to_string(mode) + ")", read);
}

INSTANTIATE_TEST_SUITE_P(Modes, EntityFileTest, ::testing::Values(0, 1));

class EntityWriteTest : public EntityDataTest {};

TEST_F(EntityWriteTest, ReadBackGivesTheSameEntities)
{
    const std::string fixture = fsfix::ReadFileText(EntityFixture("world.ent"));
    auto* first = static_cast<RWEntityData*>(Read(fixture, 1));
    ASSERT_NE(first, nullptr);
    const std::string written = Written(first);
    auto* second = static_cast<RWEntityData*>(Read(written, 1));
    ASSERT_NE(second, nullptr) << written;
    ASSERT_EQ(second->GetNumEntities(), first->GetNumEntities());
    for (uint i = 0; i < first->GetNumEntities(); ++i) {
        const EntitySource* a = first->GetEntity(i);
        const EntitySource* b = second->GetEntity(i);
        EXPECT_EQ(Str(a->GetName()), Str(b->GetName()));
        EXPECT_EQ(ReadDefClass(a->GetDefinition()), ReadDefClass(b->GetDefinition()));
        EXPECT_EQ(a->GetID(), b->GetID());
        EXPECT_EQ(a->GetParentID(), b->GetParentID());
        EXPECT_EQ(a->GetChildrenID(), b->GetChildrenID());
        EXPECT_EQ(a->GetSiblingID(), b->GetSiblingID());
        EXPECT_EQ(a->GetLayerID(), b->GetLayerID());
        ASSERT_EQ(a->GetNumKeys(), b->GetNumKeys()) << i;
        for (uint k = 0; k < a->GetNumKeys(); ++k) {
            EXPECT_EQ(Str(a->GetKeyName(k)), Str(b->GetKeyName(k)));
            EXPECT_EQ(Str(a->GetString(k)), Str(b->GetString(k)));
            EXPECT_EQ(a->GetInt(k), b->GetInt(k));
            EXPECT_EQ(a->GetFloat(k), b->GetFloat(k));
            EXPECT_EQ(a->GetVector(k), b->GetVector(k));
        }
    }
    ASSERT_NE(second->FirstXMLNode("extra"), nullptr);
    EXPECT_EQ(Written(second), written);
    first->Release();
    second->Release();
}

TEST_F(EntityWriteTest, NumbersTemplatesAndLayersAsWritten)
{
    EntityData* templates = Read("$ent Door heavy {\n health \"7\"\n _layer 5\n}\n", 1);
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(manager->SetEntityTemplates(templates));
    auto* data = static_cast<RWEntityData*>(Read("$ent Door a {\n angle \"0.00005\"\n speed \"0.5\"\n}\n"
                                                 "$ent Door b {\n angle \"90\"\n speed \"2\"\n}\n"
                                                 "$ent heavy h {\n _layer 3\n label \"x\"\n\"y\"\n}\n",
                                                 1));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(templates->FindEntity(CStr("heavy")), nullptr);
    EXPECT_EQ(ReadSourceWho(data->FindEntity(CStr("h"))->GetTemplate()), ReadSourceWho(templates->FindEntity(CStr("heavy"))));
    EXPECT_EQ(data->FindEntity(CStr("h"))->GetIntDef(CStr("health"), 0), 7);
    EXPECT_EQ(Written(data), "$ent Door a {\n speed \"0.5000\"\n}\n"
                             "$ent Door b {\n angle \"90\"\n speed \"2\"\n}\n"
                             "$ent heavy h {\n _layer 3\n label \"x\"\n\"y\"\n}\n");
    data->Release();
}

TEST_F(EntityWriteTest, LikeEntitiesFormOneGroup)
{
    auto* data = static_cast<RWEntityData*>(
        Read("$ent Crate c {\n}\n$ent Door d {\n}\n$ent Crate a {\n}\n$ent Crate b {\n _layer 2\n}\n"
             "$ent Crate {\n}\n",
             1));
    ASSERT_NE(data, nullptr);
    Array<RWEntityData::SortEntity> array;
    for (uint i = 0; i < data->GetNumEntities(); ++i)
        array.Insert({static_cast<RWEntitySource*>(data->GetEntity(i))});
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    data->SaveEntityArray(array, stream);
    // The door (priority 2) first; then the crates of layer 0 by ID.
    EXPECT_EQ(Str(array[0].source->GetName()), "d");
    EXPECT_EQ(data->CountEqual(array, 1), 3u);
    EXPECT_EQ(data->CountEqual(array, 4), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()),
              "$ent Door d {\n}\n$grp Crate {\nc {\n}\na {\n}\n{\n}\n}\n$ent Crate b {\n _layer 2\n}\n");
    data->Release();
}

TEST_F(EntityWriteTest, EditableReadLeavesTheCallersTextAlone)
{
    const std::string text = "$ent Crate a {\n label \"one\"\n\"two\"\n}\n";
    std::string copy = text;
    auto* data = static_cast<RWEntityData*>(manager->CreateEntityData(CStr("x"), 1));
    ASSERT_TRUE(data->Parse(copy.data(), static_cast<uint>(copy.size()), nullptr));
    EXPECT_EQ(copy, text);
    // A second read into data that holds sources is refused.
    EXPECT_FALSE(data->Parse(copy.data(), static_cast<uint>(copy.size()), nullptr));
    data->Release();
}

} // namespace

namespace {

using namespace qlr_test;

TEST_F(EntityWriteTest, SaveWritesAFileThatLoadsAgain)
{
    EntityData* data = manager->LoadEntityData(CStr(EntityFixture("world.ent").c_str()), 1, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->Save(CStr()));
    ASSERT_TRUE(data->Save(CStr("saved.ent"))) << LogText();
    EntityData* again = manager->LoadEntityData(CStr("saved.ent"), 1, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetNumEntities(), data->GetNumEntities());
    EXPECT_EQ(Written(static_cast<RWEntityData*>(again)), Written(static_cast<RWEntityData*>(data)));
    // Run-time data is not written.
    EntityData* runtime = manager->LoadEntityData(CStr("saved.ent"), 0, nullptr);
    ASSERT_NE(runtime, nullptr);
    EXPECT_FALSE(runtime->Save(CStr("other.ent")));
    runtime->Release();
    again->Release();
    data->Release();
}

} // namespace
