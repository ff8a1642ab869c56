// Typed property containers: definitions with named values, classes,
// sources set from text and read back typed, and collections by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "resources/qlr_basesource.h"

namespace {

using namespace qlr;

const ParmEnum kLow{"low", nullptr, {.i = 1}};
const ParmEnum kHigh{"high", nullptr, {.i = 9}};
const ParmEnum* const kLevels[] = {&kLow, &kHigh, nullptr};
const ParmEnum kHalf{"half", nullptr, {.f = 0.5f}};
const ParmEnum* const kScalars[] = {&kHalf, nullptr};
const ParmEnum kDusk{"dusk", nullptr, {.color = {0.25f, 0.5f, 0.75f, 1.0f}}};
const ParmEnum* const kColours[] = {&kDusk, nullptr};

struct Props {
    BaseClass cls;
    uint level, ratio, visible, label, dir, size, tint, vec3, matrix, texture, flags, list;
    Props()
    {
        level = cls.AddVariableDef(BaseVariableDef(DVT_INT, "level", "3", "editbox", "0 100 1", "Level", kLevels));
        ratio = cls.AddVariableDef(BaseVariableDef(DVT_FLOAT, "ratio", "1", "editbox", nullptr, "Ratio", kScalars));
        visible = cls.AddVariableDef(BaseVariableDef(DVT_BOOL, "visible", "false", "checkbox", nullptr, "", nullptr));
        label = cls.AddVariableDef(BaseVariableDef(DVT_STRING, "label", "", "editbox", nullptr, "", nullptr));
        dir = cls.AddVariableDef(BaseVariableDef(DVT_VECTOR, "dir", "", "", nullptr, "", nullptr));
        size = cls.AddVariableDef(BaseVariableDef(DVT_VECTOR2, "size", "", "", nullptr, "", nullptr));
        tint = cls.AddVariableDef(BaseVariableDef(DVT_COLOR, "tint", "1 1 1 1", "color", nullptr, "", nullptr));
        vec3 = cls.AddVariableDef(BaseVariableDef(DVT_VECTOR3, "v3", "", "", nullptr, "", nullptr));
        matrix = cls.AddVariableDef(BaseVariableDef(DVT_MATRIX, "m", "", "", nullptr, "", nullptr));
        texture = cls.AddVariableDef(BaseVariableDef(DVT_TEXTURE, "tex", "", "", nullptr, "", nullptr));
        flags = cls.AddVariableDef(BaseVariableDef(DVT_FLAGS, "flags", "", "", nullptr, "", nullptr));
        list = cls.AddVariableDef(BaseVariableDef(DataVarType(DVT_INT | DVT_ARRAY), "list", "", "", nullptr, "", nullptr));
    }
};

TEST(BaseVariableDef, TypesTextsAndNamedValues)
{
    const struct {
        DataVarType type;
        const char* text;
    } cases[] = {{DVT_UNKNOWN, "Unknown"}, {DVT_FLOAT, "Float"},   {DVT_VECTOR2, "Vector2"}, {DVT_VECTOR3, "Vector3"},
                 {DVT_VECTOR, "Vector"},   {DVT_MATRIX, "Matrix"}, {DVT_UNNAMED_6, ""},      {DVT_COLOR, "Color"},
                 {DVT_INT, "Integer"},     {DVT_TEXTURE, "Texture"}, {DVT_BOOL, "Boolean"},  {DVT_STRING, "String"},
                 {DVT_UNNAMED_12, ""},     {DVT_FLAGS, "Flags"},   {DataVarType(14), ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(VariableTypeToString(c.type), c.text) << c.type;

    BaseVariableDef def(DataVarType(DVT_INT | DVT_ARRAY), "level", "3", "editbox", nullptr, "Level", kLevels);
    EXPECT_TRUE(def.IsArray());
    EXPECT_EQ(def.Type(), DVT_INT);
    int value = 0;
    EXPECT_TRUE(def.FindEnumInteger("high", value));
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(def.FindEnumInteger("middle", value));
    EXPECT_STREQ(def.FindEnumInteger(1), "low");
    EXPECT_EQ(def.FindEnumInteger(5), nullptr);
    EXPECT_EQ(BaseVariableDef().FindEnum("low"), nullptr);

    // A named colour comes back red, green, blue, alpha; a missing name
    // leaves the target as it was.
    BaseVariableDef tint(DVT_COLOR, "tint", "1 1 1 1", "color", nullptr, "", kColours);
    float rgba[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_FALSE(tint.FindEnumColor("dawn", rgba));
    EXPECT_EQ(rgba[0], -1.0f);
    ASSERT_TRUE(tint.FindEnumColor("dusk", rgba));
    EXPECT_EQ(rgba[0], 0.25f);
    EXPECT_EQ(rgba[1], 0.5f);
    EXPECT_EQ(rgba[2], 0.75f);
    EXPECT_EQ(rgba[3], 1.0f);
}

TEST(BaseClass, AddsDefinitionsByNameAndKeepsTheFirstOfAName)
{
    BaseClass cls;
    const char* name = "speed";
    EXPECT_EQ(cls.AddVariableDef(BaseVariableDef(DVT_FLOAT, name, "1", "editbox", nullptr, "Speed", nullptr)), 0u);
    EXPECT_EQ(cls.AddVariableDef(BaseVariableDef(DVT_INT, "speed", "2", nullptr, nullptr, nullptr, nullptr)), 1u);
    EXPECT_EQ(cls.GetNumVariables(), 2u);
    EXPECT_EQ(cls.GetVariableIndex("speed"), 0);
    EXPECT_EQ(cls.GetVariableIndex("speeds"), -1);
    ASSERT_NE(cls.GetVariableDef("speed"), nullptr);
    EXPECT_EQ(cls.GetVariableDef("speed")->m_Type, DVT_FLOAT);
    EXPECT_EQ(cls.GetVariableDef(1u).m_iIndex, 1u);
    EXPECT_EQ(cls.GetVariableDef(1u).m_EditorParams, nullptr);
    EXPECT_STREQ(cls.GetVariableDef(0u).m_Label, "Speed");
    EXPECT_STREQ(cls.GetTypeName(), "BaseClass");
    EXPECT_TRUE(cls.IsVariableUsed(0, nullptr));
}

TEST(BaseSource, SetsFromTextAndReadsTyped)
{
    Props p;
    BaseSource source(&p.cls, "panel");
    EXPECT_EQ(source.GetNumVariables(), p.cls.GetNumVariables());
    EXPECT_TRUE(source.HasType(23700));
    EXPECT_TRUE(source.HasType(0));

    const struct {
        const char* text;
        bool expected;
    } bools[] = {{"TRUE", true}, {"true", true}, {"yes", false}, {"1", false}, {"", false}};
    for (const auto& b : bools) {
        ASSERT_TRUE(source.SetVariable(p.visible, CStr(b.text)));
        EXPECT_EQ(source.GetBoolean(p.visible), b.expected) << b.text;
    }

    EXPECT_TRUE(source.SetVariable(p.level, CStr("high")));
    EXPECT_EQ(source.GetInteger("level"), 9);
    EXPECT_TRUE(source.SetVariable(p.level, CStr("12")));
    EXPECT_EQ(source.GetIntegerDef(p.level, 0), 12);
    EXPECT_TRUE(source.SetVariable(p.ratio, CStr("half")));
    EXPECT_FLOAT_EQ(source.GetScalar(p.ratio), 0.5f);
    EXPECT_TRUE(source.SetVariable(p.ratio, CStr("2.25")));
    EXPECT_FLOAT_EQ(source.GetScalarDef("ratio", 0.0f), 2.25f);
    EXPECT_TRUE(source.SetVariable(p.label, CStr("Hello")));
    EXPECT_STREQ(source.GetString("label").cstr(), "Hello");
    EXPECT_TRUE(source.SetVariable(p.label, CStr()));
    EXPECT_STREQ(source.GetString(p.label).cstr(), "");
    EXPECT_TRUE(source.SetVariable(p.dir, CStr("1 2 3 4")));
    EXPECT_EQ(source.GetVector("dir").w, 4.0f);
    EXPECT_TRUE(source.SetVariable(p.dir, CStr("7 8")));
    EXPECT_EQ(source.GetVector("dir").x, 7.0f);
    EXPECT_EQ(source.GetVector("dir").z, 0.0f);
    EXPECT_TRUE(source.SetVariable(p.size, CStr("5 6")));
    EXPECT_EQ(source.GetVector2(p.size).y, 6.0f);
    EXPECT_TRUE(source.SetVariable(p.tint, CStr("0.5 0.25 1 1")));
    EXPECT_EQ(source.GetColor("tint").g, 0.25f);

    // Types without storage: false, and the slot stays unset.
    for (uint index : {p.vec3, p.matrix, p.texture, p.flags, p.list}) {
        EXPECT_FALSE(source.SetVariable(index, CStr("1")));
        EXPECT_FALSE(source.IsVariableSet(index));
    }
    // Defaults: an unset property and a name the class does not define.
    EXPECT_EQ(source.GetScalarDef("nothing", 7.5f), 7.5f);
    EXPECT_EQ(source.GetIntegerDef("nothing", 4), 4);
    source.DeleteVariable(p.level);
    EXPECT_FALSE(source.IsVariableSet(p.level));
    EXPECT_EQ(source.GetIntegerDef(p.level, -1), -1);
    EXPECT_STREQ(source.GetStringDef("nothing", CStr("d")).cstr(), "d");
    ASSERT_NE(source.GetObjectDef("nothing", &source), nullptr);
    EXPECT_EQ(source.GetObjectDef("nothing", &source)->GetName(), source.GetName());
}
// Vectors and colours read from text give what sscanf with "%f %f %f %f"
// gives, to the bit: plain numbers, signs, exponents, hexadecimal and
// special values, numbers run together, too few numbers, and text that is
// no number at all (the rest reads 0).
TEST(BaseSource, VectorsReadFromTextAsSscanfReadsThem)
{
    Props p;
    BaseSource source(&p.cls, "panel");
    const char* const texts[] = {"1280.000000 720.000000 0.5 1", "  -3.25\t+4e2\n.5 5.", "1e-3 -0 +0.0 7E+1",
                                 "0x1p3 inf -NAN 2", "1.5-2 3", "+-1 2", "1e 2", "3e+ 4", "1e50 -1e-50 1e-40 9",
                                 "12,5 6", "abc", "", "0.1 0.2", "7", "1 2 3 4 5", "0.30000000000000004 1.17549435e-38"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        float want[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::sscanf(text, "%f %f %f %f", &want[0], &want[1], &want[2], &want[3]);
        ASSERT_TRUE(source.SetVariable(p.dir, CStr(text)));
        const Vector4 got = source.GetVector(p.dir);
        const float have[4] = {got.x, got.y, got.z, got.w};
        EXPECT_EQ(std::memcmp(have, want, sizeof want), 0)
            << have[0] << " " << have[1] << " " << have[2] << " " << have[3];
        float want2[2] = {0.0f, 0.0f};
        std::sscanf(text, "%f %f", &want2[0], &want2[1]);
        ASSERT_TRUE(source.SetVariable(p.size, CStr(text)));
        const Vector2 got2 = source.GetVector2(p.size);
        const float have2[2] = {got2.x, got2.y};
        EXPECT_EQ(std::memcmp(have2, want2, sizeof want2), 0);
    }
}


TEST(BaseSource, CopyDataAndLateDefinitions)
{
    Props p;
    BaseSource a(&p.cls, "a");
    a.SetVariable(p.level, CStr("5"));
    a.SetVariable(p.label, CStr("text"));
    a.SetVariable(p.tint, CStr("1 0 0 1"));
    a.SetVariable(p.visible, CStr("true"));
    BaseSource b(&p.cls, "b");
    b.SetVariable(p.ratio, CStr("3"));
    a.CopyData(&b);
    EXPECT_STREQ(b.GetName().cstr(), "a");
    EXPECT_FALSE(b.IsVariableSet(p.ratio));
    EXPECT_EQ(b.GetInteger(p.level), 5);
    EXPECT_STREQ(b.GetString(p.label).cstr(), "text");
    EXPECT_EQ(b.GetColor(p.tint).r, 1.0f);
    EXPECT_TRUE(b.GetBoolean(p.visible));
    // The copy owns its string.
    a.SetVariable(p.label, CStr("changed"));
    EXPECT_STREQ(b.GetString(p.label).cstr(), "text");

    // A definition added after the source was made has no slot in it.
    const uint late = p.cls.AddVariableDef(BaseVariableDef(DVT_INT, "late", "", "", nullptr, "", nullptr));
    EXPECT_EQ(a.GetNumVariables(), late);
    EXPECT_FALSE(a.SetVariable(late, CStr("1")));
    EXPECT_EQ(a.GetIntegerDef("late", 8), 8);
}

class CountingCollection : public BaseSourceCollection {
public:
    void ChangeSource(BaseSource*) override { ++changes; }
    int changes = 0;
};

TEST(BaseSourceCollection, AddsRenamesRemovesAndDestroys)
{
    Props p;
    auto* collection = new CountingCollection;
    auto* a = new BaseSource(&p.cls, "a");
    auto* b = new BaseSource(&p.cls, "b");
    EXPECT_TRUE(collection->AddSource(a));
    EXPECT_TRUE(collection->AddSource(b));
    BaseSource twin(&p.cls, "a");
    EXPECT_FALSE(collection->AddSource(&twin));
    EXPECT_EQ(collection->GetNumSources(), 2u);
    EXPECT_EQ(collection->changes, 2);
    // Which source a lookup finds, by the level each one holds (a 1, b 2,
    // others none: -1; 0 for no source).
    ASSERT_TRUE(a->SetVariable(p.level, CStr("1")));
    ASSERT_TRUE(b->SetVariable(p.level, CStr("2")));
    const auto found = [&](const char* name) {
        const BaseSource* source = collection->FindSource(name);
        return source ? source->GetIntegerDef(p.level, -1) : 0;
    };
    EXPECT_EQ(found("b"), 2);

    // Renaming onto a taken name changes nothing.
    EXPECT_FALSE(collection->RenameSource(a, "b"));
    EXPECT_EQ(found("a"), 1);
    EXPECT_EQ(found("b"), 2);
    EXPECT_TRUE(collection->RenameSource(a, "c"));
    EXPECT_EQ(collection->FindSource("a"), nullptr);
    EXPECT_EQ(found("c"), 1);
    EXPECT_STREQ(a->GetName().cstr(), "c");

    // A source not held is deleted all the same (the sanitizer sees a leak
    // otherwise), and a held source of the same name keeps its name.
    EXPECT_FALSE(collection->DestroySource(new BaseSource(&p.cls, "stray")));
    EXPECT_FALSE(collection->DestroySource(new BaseSource(&p.cls, "b")));
    EXPECT_EQ(found("b"), 2);

    EXPECT_TRUE(collection->RemoveSource(b));
    EXPECT_EQ(collection->GetNumSources(), 1u);
    delete b;
    delete collection; // deletes a
}

} // namespace
