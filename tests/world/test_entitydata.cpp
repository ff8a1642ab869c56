// Entity sources and entity data in both forms: typed reads with templates,
// editable keys, layers, child chains, names, IDs and locking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.h"
#include "world/qlr_entitydata.h"

namespace {

using namespace qlr;

struct Defs {
    EntityDef door{CStr("Door"), nullptr, false};
    uint a, b, c, k, f, v, s;
    Defs()
    {
        a = door.AddKey({"a", nullptr, VT_INT, nullptr, nullptr, nullptr});
        b = door.AddKey({"b", nullptr, VT_INT, nullptr, nullptr, nullptr});
        c = door.AddKey({"c", nullptr, VT_INT, nullptr, nullptr, nullptr});
        k = door.AddKey({"k", nullptr, VT_INT, nullptr, nullptr, nullptr});
        f = door.AddKey({"f", nullptr, VT_FLOAT, nullptr, nullptr, nullptr});
        v = door.AddKey({"v", nullptr, VT_VECTOR, nullptr, nullptr, nullptr});
        s = door.AddKey({"s", nullptr, VT_STRING, nullptr, nullptr, nullptr});
    }
};

std::vector<std::string> KeyNames(const EntitySource* source)
{
    std::vector<std::string> names;
    for (uint i = 0; i < source->GetNumKeys(); ++i)
        names.push_back(source->GetKeyName(i).cstr());
    return names;
}

// Which source a lookup answered: its name and its ID, which no two sources
// of one data share ("none" for no source).
std::string SourceWho(const EntitySource* source)
{
    return source ? std::string(source->GetName().cstr()) + "#" + std::to_string(source->GetID()) : "none";
}

TEST(EntitySource, TypedReadsFallBackToTheDirectTemplateOnly)
{
    Defs d;
    RWEntityData data(nullptr, CStr("t"));
    ASSERT_TRUE(data.Lock());
    EntitySource* grand = data.CreateEntity(&d.door, CStr("grand"), 0, nullptr);
    grand->SetValue(CStr("s"), CStr("from grand"));
    EntitySource* tmpl = data.CreateEntity(&d.door, CStr("tmpl"), 0, grand);
    tmpl->SetValue(CStr("k"), CStr("7"));
    tmpl->SetValue(CStr("f"), CStr("2.5"));
    EntitySource* own = data.CreateEntity(&d.door, CStr("own"), 0, tmpl);
    own->SetValue(CStr("f"), CStr("x")); // held, and read by the engine string's conversion
    EntitySource* bare = data.CreateEntity(&d.door, CStr("bare"), 0, nullptr);
    data.Unlock();

    EXPECT_EQ(own->GetIntDef(CStr("k"), 0), 7);
    EXPECT_EQ(own->GetIntDef(d.k, 0), 7);
    EXPECT_TRUE(own->IsKeyFromTemplate(CStr("k")));
    EXPECT_TRUE(own->IsKeySet(CStr("k")));
    // The same key read as another type gives the default.
    EXPECT_EQ(own->GetFloatDef(CStr("k"), -1.0f), -1.0f);
    // A key the source holds wins, also over a template value.
    EXPECT_EQ(own->GetFloatDef(CStr("f"), -1.0f), 0.0f);
    EXPECT_FALSE(own->IsKeyFromTemplate(CStr("f")));
    // Only the direct template is asked by the reads with a default; the
    // reads by name and IsKeySet follow the whole chain.
    EXPECT_STREQ(own->GetStringDef(CStr("s"), CStr("def")).cstr(), "def");
    EXPECT_STREQ(own->GetString(CStr("s")).cstr(), "from grand");
    EXPECT_TRUE(own->IsKeySet(CStr("s")));

    EXPECT_FALSE(bare->IsKeySet(CStr("k")));
    EXPECT_EQ(bare->GetIntDef(CStr("k"), 3), 3);
    // The default itself comes back, not a copy: a change to it shows
    // through what was answered.
    Vector3 def(1.0f, 2.0f, 3.0f);
    const Vector3& answered = bare->GetVectorDef(CStr("v"), def);
    EXPECT_EQ(answered, Vector3(1.0f, 2.0f, 3.0f));
    def.x = 9.0f;
    EXPECT_EQ(answered.x, 9.0f);
    EXPECT_STREQ(bare->GetStringDef(d.s, CStr("none")).cstr(), "none");
}

TEST(EntitySource, EditableKeysClearCopyAndLayers)
{
    Defs d;
    RWEntitySource source(&d.door, CStr("x"));
    const char* pairs[] = {"a", "1", "b", "2", "nothing", "9", "c", "3"};
    source.SetKeys(4, pairs);
    EXPECT_EQ(KeyNames(&source), (std::vector<std::string>{"a", "b", "c"}));
    source.ClearKey(0u);
    EXPECT_EQ(KeyNames(&source), (std::vector<std::string>{"c", "b"}));
    source.SetValue(CStr("b"), CStr("20")); // replaced in place
    EXPECT_EQ(KeyNames(&source), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(source.GetInt(CStr("b")), 20);
    source.SetValue(CStr("v"), CStr("1, 2,3"));
    EXPECT_EQ(source.GetVector(CStr("v")), Vector3(1.0f, 2.0f, 3.0f));
    source.SetValue(CStr("note"), CStr("free text")); // undeclared: a text record
    EXPECT_EQ(source.GetKeyType(source.KeyIndex(CStr("note"))), VT_STRING);
    EXPECT_STREQ(source.GetString(CStr("note")).cstr(), "free text");

    RWEntitySource copy(&d.door, CStr("y"));
    copy.Copy(&source);
    EXPECT_EQ(KeyNames(&copy), KeyNames(&source));
    EXPECT_EQ(copy.GetInt(CStr("c")), 3);
    EXPECT_STREQ(copy.GetName().cstr(), "y");

    source.SetLayerID(300);
    EXPECT_EQ(source.GetLayerID(), 44u);
    RWEntitySource tmpl(&d.door, CStr("t"));
    tmpl.SetLayerID(5);
    copy.SetTemplate(&tmpl);
    EXPECT_EQ(copy.GetLayerID(), 5u);
    source.ClearKeys();
    EXPECT_EQ(source.GetNumKeys(), 0u);
}

TEST(EntitySource, RunTimeKeysLiveInOneBlock)
{
    Defs d;
    RTEntitySource source(&d.door, CStr("r"));
    const std::string text = "a longer text value";
    const RTEntitySource::RTValue values[] = {
        {d.k, "12", 0}, {d.f, "0.25", 0}, {d.v, "4 5 6", 12}, {d.s, text.c_str(), (uint(text.size()) + 4) & ~3u},
        {d.a, nullptr, 0}};
    source.SetKeys(5, values, 12 + ((uint(text.size()) + 4) & ~3u));
    EXPECT_EQ(source.GetInt(CStr("k")), 12);
    EXPECT_EQ(source.GetFloat(CStr("f")), 0.25f);
    EXPECT_EQ(source.GetVector(CStr("v")), Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(source.GetString(CStr("s")).cstr(), text);
    EXPECT_EQ(source.GetInt(CStr("a")), 0);
    EXPECT_EQ(source.KeyIndex(d.v), 2u);
    EXPECT_EQ(source.KeyIndex(CStr("b")), EntitySource::NONE);
    // Edits are ignored by run-time sources.
    source.SetValue(CStr("k"), CStr("1"));
    source.ClearKey(0u);
    source.SetLayerID(4);
    EXPECT_EQ(source.GetInt(CStr("k")), 12);
    EXPECT_EQ(source.GetLayerID(), 0u);
    // A vector or text without the payload it needs reads as zero / empty.
    const RTEntitySource::RTValue bare[] = {{d.v, "1 2 3", 0}, {d.s, "text", 0}};
    source.SetKeys(2, bare, 0);
    EXPECT_EQ(source.GetVector(0u), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_STREQ(source.GetString(1u).cstr(), "");
}

template <class Data> Data* MakeData();
template <> RTEntityData* MakeData<RTEntityData>()
{
    return new RTEntityData(nullptr, CStr("rt"), nullptr, 0);
}
template <> RWEntityData* MakeData<RWEntityData>()
{
    return new RWEntityData(nullptr, CStr("rw"));
}

template <class Data> class EntityDataBoth : public ::testing::Test {};
using DataKinds = ::testing::Types<RTEntityData, RWEntityData>;
TYPED_TEST_SUITE(EntityDataBoth, DataKinds);

TYPED_TEST(EntityDataBoth, NamesIDsChildrenAndClear)
{
    Defs d;
    EntityDef other(CStr("Other"), nullptr, false);
    LogCapture log;
    TypeParam* data = MakeData<TypeParam>();
    ASSERT_TRUE(data->Lock());
    EXPECT_FALSE(data->Lock());
    EntitySource* gate = data->CreateEntity(&d.door, CStr("gate"), 0, nullptr);
    EntitySource* twin = data->CreateEntity(&d.door, CStr("gate"), 0, nullptr);
    EntitySource* p = data->CreateEntity(&other, CStr("p"), 0, nullptr);
    EntitySource* q = data->CreateEntity(&other, CStr("q"), 0, nullptr);
    EntitySource* c1 = data->CreateEntity(&d.door, CStr(""), 0, nullptr);
    EntitySource* c2 = data->CreateEntity(&d.door, CStr(""), 0, nullptr);
    ASSERT_TRUE(gate && twin && p && q && c1 && c2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 Duplicate entity of type 'Door' name 'gate'"}));
    EXPECT_EQ(SourceWho(data->FindEntity(CStr("gate"))), SourceWho(gate));
    EXPECT_EQ(twin->GetID(), 2u);
    EXPECT_EQ(SourceWho(data->FindEntityByID(4)), SourceWho(q));
    EXPECT_EQ(data->FindEntityByID(0), nullptr);
    EXPECT_EQ(data->FindEntityByClass(1, CStr("Other")), 2u);
    EXPECT_EQ(data->FindEntityByClass(3, &other), 3u);
    EXPECT_EQ(data->FindEntityByClass(4, &other), EntityData::NONE);
    EXPECT_EQ(data->FindEntityByClass(9, &other), EntityData::NONE);

    // A child moved from q to p leaves q's chain linked.
    data->AddChild(q, c1);
    data->AddChild(q, c2);
    data->AddChild(q, gate);
    data->AddChild(p, c2);
    EXPECT_EQ(q->GetChildrenID(), c1->GetID());
    EXPECT_EQ(c1->GetSiblingID(), gate->GetID());
    EXPECT_EQ(p->GetChildrenID(), c2->GetID());
    EXPECT_EQ(c2->GetParentID(), p->GetID());
    EXPECT_EQ(c2->GetSiblingID(), 0u);
    EXPECT_TRUE(data->RemoveChild(q, c1));
    EXPECT_EQ(q->GetChildrenID(), gate->GetID());
    EXPECT_FALSE(data->RemoveChild(q, c1));

    // After a destroy, lookups by ID still answer the right source.
    EXPECT_TRUE(data->DestroyEntity(twin));
    EXPECT_EQ(SourceWho(data->FindEntityByID(4)), SourceWho(q));
    EXPECT_EQ(data->FindEntityByID(2), nullptr);
    EXPECT_EQ(SourceWho(data->GetEntity(1)), SourceWho(p));

    data->Clear();
    EXPECT_EQ(data->GetNumEntities(), 0u);
    EXPECT_EQ(data->FindEntityByID(1), nullptr);
    EXPECT_EQ(data->FindEntity(CStr("p")), nullptr);
    EXPECT_EQ(data->CreateID(), 7u);
    data->Unlock();
    data->Release();
}

// A destroyed source leaves no chain naming its ID: it leaves its parent's
// chain (the siblings after it stay linked), and its children become roots.
TYPED_TEST(EntityDataBoth, DestroyedSourcesLeaveTheirFamily)
{
    Defs d;
    TypeParam* data = MakeData<TypeParam>();
    ASSERT_TRUE(data->Lock());
    EntitySource* root = data->CreateEntity(&d.door, CStr("root"), 0, nullptr);
    EntitySource* first = data->CreateEntity(&d.door, CStr("first"), 0, nullptr);
    EntitySource* middle = data->CreateEntity(&d.door, CStr("middle"), 0, nullptr);
    EntitySource* last = data->CreateEntity(&d.door, CStr("last"), 0, nullptr);
    EntitySource* a = data->CreateEntity(&d.door, CStr("a"), 0, nullptr);
    EntitySource* b = data->CreateEntity(&d.door, CStr("b"), 0, nullptr);
    ASSERT_TRUE(root && first && middle && last && a && b);
    for (EntitySource* child : {first, middle, last})
        ASSERT_TRUE(data->AddChild(root, child));
    ASSERT_TRUE(data->AddChild(middle, a));
    ASSERT_TRUE(data->AddChild(middle, b));

    EXPECT_TRUE(data->DestroyEntity(middle));
    EXPECT_EQ(root->GetChildrenID(), first->GetID());
    EXPECT_EQ(first->GetSiblingID(), last->GetID());
    EXPECT_EQ(last->GetSiblingID(), 0u);
    for (EntitySource* orphan : {a, b}) {
        EXPECT_EQ(orphan->GetParentID(), 0u);
        EXPECT_EQ(orphan->GetSiblingID(), 0u);
    }
    // The family still works: an orphan joins another parent alone.
    ASSERT_TRUE(data->AddChild(last, b));
    EXPECT_EQ(last->GetChildrenID(), b->GetID());
    EXPECT_EQ(b->GetSiblingID(), 0u);
    EXPECT_TRUE(data->DestroyEntity(first));
    EXPECT_EQ(root->GetChildrenID(), last->GetID());
    data->Unlock();
    data->Release();
}

TEST(RWEntityData, EditsNeedTheLockAndWritableNames)
{
    Defs d;
    LogCapture log;
    RWEntityData* data = MakeData<RWEntityData>();
    EXPECT_EQ(data->CreateEntity(&d.door, CStr("a"), 0, nullptr), nullptr);
    ASSERT_TRUE(data->Lock());
    EntitySource* a = data->CreateEntity(&d.door, CStr("a"), 0, nullptr);
    ASSERT_NE(a, nullptr);
    const char* bad[] = {"two words", "br{ace", "}", "caf\xc3\xa9", "tab\there", "_layer"};
    for (const char* name : bad) {
        EXPECT_EQ(data->CreateEntity(&d.door, CStr(name), 0, nullptr), nullptr) << name;
        EXPECT_FALSE(data->RenameEntity(a, CStr(name))) << name;
    }
    EXPECT_EQ(log.lines.size(), 2 * std::size(bad));
    EXPECT_EQ(data->GetNumEntities(), 1u);
    EXPECT_TRUE(data->RenameEntity(a, CStr("b")));
    EXPECT_EQ(data->FindEntity(CStr("a")), nullptr);
    EXPECT_EQ(SourceWho(data->FindEntity(CStr("b"))), SourceWho(a));
    data->Unlock();
    EXPECT_FALSE(data->RenameEntity(a, CStr("c")));
    EXPECT_FALSE(data->DestroyEntity(a));
    EXPECT_EQ(data->GetNumEntities(), 1u);
    data->Release();
}

} // namespace
