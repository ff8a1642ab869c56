// Material sources (editing, flags, copies), a material rebuilt from its
// source (variables by type, properties, deform functions, load state),
// the texture-coordinate matrices and the vertex copy.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "materials/qlr_vertexdeform.h"
#include "matsrc_fixture.h"
#include "plat_heap.h"
#include "material_identity.h"

using namespace qlr;
using namespace matsrc;
using material_identity::ClassName;
using material_identity::VariableName;

namespace {

const MaterialDeformDesc* Deform(MaterialSystem* system, const char* name)
{
    for (const MaterialDeformDesc* const* d = system->GetDeformFuncs(); *d; ++d)
        if (std::strcmp((*d)->parm.name, name) == 0)
            return *d;
    return nullptr;
}

// ---- Sources -----------------------------------------------------------------------------

TEST_F(MatSrcTest, SourceVariablesKeepTextAndMarkChanged)
{
    Material* m = system->GetMaterial("materials/rock");
    ASSERT_TRUE(m->SetMaterialClass(cls));
    MaterialSource source("materials/rock", m, cls);
    EXPECT_EQ(source.GetFileIndex(), -1);
    EXPECT_FALSE(source.IsChanged());

    const MaterialVarDef& scale = *cls->GetVariableDef(V_SCALE);
    MaterialSource::MatSrcVar* v = source.SetVariable(scale, CStr("0.5"));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(source.IsChanged());
    source.SetVariable(scale, MaterialSource::VariableRef{gScale, nullptr});
    EXPECT_TRUE(v->IsVariableReference());
    // An empty text keeps the old one and drops the reference.
    const uint variables = source.GetNumVariables();
    MaterialSource::MatSrcVar* kept = source.SetVariable(scale, CStr(""));
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->GetName(), v->GetName());
    EXPECT_FALSE(v->IsVariableReference()); // dropped in the record the caller holds
    EXPECT_EQ(source.GetNumVariables(), variables);
    EXPECT_STREQ(v->GetText(), "0.5");
    EXPECT_FALSE(v->IsVariableReference());
    // A text the definition's value list names is a named constant.
    source.SetVariable(scale, CStr("low"));
    ASSERT_NE(v->GetConstant(), nullptr);
    EXPECT_FLOAT_EQ(v->GetConstant()->value.f, 0.25f);

    // By name: only through the class.
    EXPECT_NE(source.SetVariable(CStr("count"), CStr("3")), nullptr);
    EXPECT_EQ(source.SetVariable(CStr("nothing"), CStr("3")), nullptr);
    MaterialSource bare("x", nullptr, cls);
    EXPECT_EQ(bare.SetVariable(CStr("count"), CStr("3")), nullptr);
    EXPECT_EQ(bare.GetNumVariables(), 0u);

    // Deleting a missing name still marks the source changed.
    source.ClearChanged();
    source.DeleteVariable("nothing");
    EXPECT_TRUE(source.IsChanged());
    EXPECT_EQ(source.GetNumVariables(), 2u);
    source.DeleteVariable("scale");
    ASSERT_EQ(source.GetNumVariables(), 1u);
    EXPECT_STREQ(source.GetVariable(0u)->GetName(), "count");
}

TEST_F(MatSrcTest, ConversionsOfTheText)
{
    MaterialSource::MatSrcVar v;
    struct Case {
        const char* text;
        float f;
        int i;
        bool b;
        FColor color;
    } cases[] = {
        {"1 0.5", 1.0f, 1, false, {1.0f, 0.5f, 0.0f, 1.0f}},
        {"", 0.0f, 0, false, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"true", 0.0f, 0, true, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"True", 0.0f, 0, false, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"-3.75 2 3 4 5", -3.75f, -3, false, {-3.75f, 2.0f, 3.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        v.m_Text = c.text;
        EXPECT_FLOAT_EQ(v.ToFloat(), c.f) << c.text;
        EXPECT_EQ(v.ToInt(), c.i) << c.text;
        EXPECT_EQ(v.ToBool(), c.b) << c.text;
        const FColor col = v.ToColor();
        EXPECT_FLOAT_EQ(col.r, c.color.r) << c.text;
        EXPECT_FLOAT_EQ(col.g, c.color.g) << c.text;
        EXPECT_FLOAT_EQ(col.b, c.color.b) << c.text;
        EXPECT_FLOAT_EQ(col.a, c.color.a) << c.text;
    }
    v.m_Text = "2 0 0 0 0 3";
    const Matrix44 m = v.ToMatrix();
    EXPECT_FLOAT_EQ(m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m[1][1], 3.0f);
    EXPECT_FLOAT_EQ(m[2][2], 1.0f); // the rest stays identity
    EXPECT_FLOAT_EQ(m[3][3], 1.0f);
}

TEST_F(MatSrcTest, FloatTextReadsAsAtofBitForBit)
{
    // Whatever road the reading takes, the float is atof's, rounded to
    // float: signs of zero, roundings at the last place, long and odd texts.
    MaterialSource::MatSrcVar v;
    const auto same = [&](const std::string& text) {
        v.m_Text = text.c_str();
        const float want = static_cast<float>(std::atof(text.c_str()));
        const float got = v.ToFloat();
        return std::memcmp(&want, &got, sizeof want) == 0 || (want != want && got != got);
    };
    const char* const texts[] = {"0",          "-0",        "-0.0",         "0.1",          "3.",       ".5",
                                 "-.5",        "+2.5",      " 1.5",         "1.5 2",        "1.5x",     "1e3",
                                 "1.5e-3",     "0x10",      "inf",          "-nan",         "abc",      "-",
                                 ".",          "16777217",  "0.1000000014", "3.4028236e38", "1e-46",    "0.30000001192092896",
                                 "123456789012345678901234567890", "0.000000000000000000000000000000000000000000001"};
    for (const char* text : texts)
        EXPECT_TRUE(same(text)) << text;
    std::mt19937 rng(64);
    for (int k = 0; k < 20000; ++k) {
        const uint whole = rng() % 100000u, digits = rng() % 12u;
        std::string text = (rng() & 1 ? "-" : "") + std::to_string(whole) + ".";
        for (uint d = 0; d < digits; ++d)
            text += static_cast<char>('0' + rng() % 10u);
        ASSERT_TRUE(same(text)) << text;
    }
}

TEST_F(MatSrcTest, IntegerTextReadsAsAtol)
{
    // White space, signs, digits up to the first other character, and
    // numbers past the width of an int or a long.
    MaterialSource::MatSrcVar v;
    const char* const texts[] = {"0",
                                 "-0",
                                 "7",
                                 "+12",
                                 "-12",
                                 " \t\n\v\f\r42",
                                 "42abc",
                                 "3.9",
                                 "-3.9",
                                 "1e3",
                                 "0x1F",
                                 "- 5",
                                 "+",
                                 "-",
                                 "abc",
                                 "2147483647",
                                 "2147483648",
                                 "-2147483649",
                                 "4294967297",
                                 "999999999999999999",
                                 "1000000000000000000",
                                 "9223372036854775807",
                                 "9223372036854775808",
                                 "-9223372036854775809",
                                 "00000000000000000000000000012",
                                 "123456789012345678901234567890"};
    for (const char* text : texts) {
        v.m_Text = text;
        EXPECT_EQ(v.ToInt(), static_cast<int>(std::atol(text))) << text;
    }
}

TEST_F(MatSrcTest, ColourAndVectorTextsReadAsScanfBitForBit)
{
    // Four numbers from (0, 0, 0, 1) as "%f %f %f %f" reads them, whichever
    // road the reading takes: short and long texts, numbers a float cannot
    // hold exactly, text that stops the reading part way.
    MaterialSource::MatSrcVar v;
    const auto same = [&](const std::string& text) {
        v.m_Text = text.c_str();
        float want[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        std::sscanf(text.c_str(), "%f %f %f %f", &want[0], &want[1], &want[2], &want[3]);
        const FColor c = v.ToColor();
        const Vector4 w = v.ToVector();
        const float gotColor[4] = {c.r, c.g, c.b, c.a};
        const float gotVector[4] = {w.x, w.y, w.z, w.w};
        return std::memcmp(want, gotColor, sizeof want) == 0 && std::memcmp(want, gotVector, sizeof want) == 0;
    };
    const char* const texts[] = {"1 0.5 0.25 1",
                                 "  1\t0.5\n0.25  1  ",
                                 "-0 -0.0 +.5 5.",
                                 "16777216 16777217 0.1234567891 0.12345678901",
                                 "1 2 3 4 5",
                                 "1 2 x 4",
                                 "1 2 3x 4",
                                 "1e2 2 3 4",
                                 "0.5 inf -nan 1",
                                 "0x10 1 1 1",
                                 ". 1 1 1",
                                 "- 1",
                                 "1 2",
                                 "1.",
                                 "3.4028236e38 1e-46 1 1",
                                 "123456789012345678901234567890 1 1 1"};
    for (const char* text : texts)
        EXPECT_TRUE(same(text)) << text;
    std::mt19937 rng(7);
    for (int k = 0; k < 5000; ++k) {
        std::string text;
        const uint count = 1 + rng() % 5u;
        for (uint n = 0; n < count; ++n) {
            text += n ? " " : "";
            text += (rng() % 4u == 0 ? "-" : "") + std::to_string(rng() % 20000000u) + ".";
            for (uint d = rng() % 12u; d > 0; --d)
                text += static_cast<char>('0' + rng() % 10u);
        }
        ASSERT_TRUE(same(text)) << text;
    }
}

TEST_F(MatSrcTest, FlagListsHoldDistinctNamesUpToTheirLimit)
{
    MaterialSource source("m", nullptr, cls);
    MaterialSource::MatSrcVarFlags* f = source.SetVariableFlags(*cls->GetVariableDef(V_BITS));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(source.SetVariableFlags(*cls->GetVariableDef(V_SCALE)), nullptr);
    source.ClearChanged();
    EXPECT_TRUE(f->SetFlag("alpha"));
    EXPECT_TRUE(f->SetFlag("alpha"));
    EXPECT_EQ(f->GetNumFlags(), 1u);
    EXPECT_TRUE(source.IsChanged());
    f->SetFlag("beta");
    f->SetFlag("gamma");
    f->ClearFlag("alpha");
    ASSERT_EQ(f->GetNumFlags(), 2u);
    EXPECT_STREQ(f->GetFlag(0), "gamma");
    EXPECT_TRUE(f->IsFlagSet("beta"));
    EXPECT_FALSE(f->IsFlagSet("Beta"));

    f->ClearFlags();
    for (uint i = 0; i < MaterialSource::MAX_FLAGS; ++i)
        EXPECT_TRUE(f->SetFlag(CStr(("f" + std::to_string(i)).c_str())));
    EXPECT_FALSE(f->SetFlag("one-too-many"));
    EXPECT_EQ(f->GetNumFlags(), MaterialSource::MAX_FLAGS);
    EXPECT_TRUE(f->SetFlag("f3")); // present already
}

// Flag lists of every length around the names a variable keeps in itself:
// order, lookup, removal (the last name moves into the gap) and copies.
TEST_F(MatSrcTest, FlagListsAcrossTheirInlineNames)
{
    constexpr uint inlineNames = MaterialSource::MatSrcVarFlags::INLINE_FLAGS;
    for (uint n : {inlineNames - 1, inlineNames, inlineNames + 1, inlineNames + 2, MaterialSource::MAX_FLAGS}) {
        SCOPED_TRACE(n);
        MaterialSource source("m", nullptr, cls);
        MaterialSource::MatSrcVarFlags* f = source.SetVariableFlags(*cls->GetVariableDef(V_BITS));
        ASSERT_NE(f, nullptr);
        for (uint i = 0; i < n; ++i)
            ASSERT_TRUE(f->SetFlag(CStr(("f" + std::to_string(i)).c_str())));
        ASSERT_EQ(f->GetNumFlags(), n);
        for (uint i = 0; i < n; ++i)
            EXPECT_EQ(std::string(f->GetFlag(i)), "f" + std::to_string(i));
        EXPECT_EQ(f->GetFlag(n), nullptr);
        EXPECT_TRUE(f->IsFlagSet(CStr(("f" + std::to_string(n - 1)).c_str())));

        MaterialSource copy(source);
        f->ClearFlag("f0");
        ASSERT_EQ(f->GetNumFlags(), n - 1);
        EXPECT_EQ(std::string(f->GetFlag(0)), "f" + std::to_string(n - 1));
        EXPECT_FALSE(f->IsFlagSet("f0"));

        auto* c = dynamic_cast<MaterialSource::MatSrcVarFlags*>(copy.GetVariable(0u));
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->GetNumFlags(), n);
        for (uint i = 0; i < n; ++i)
            EXPECT_EQ(std::string(c->GetFlag(i)), "f" + std::to_string(i));
        // Assigned over a longer list, and grown again afterwards.
        *c = *f;
        ASSERT_EQ(c->GetNumFlags(), n - 1);
        EXPECT_FALSE(c->IsFlagSet("f0"));
        EXPECT_TRUE(c->SetFlag("again"));
        EXPECT_STREQ(c->GetFlag(n - 1), "again");
    }
}

TEST_F(MatSrcTest, DeformFunctionsAreEditedInPlace)
{
    MaterialSource source("m", nullptr, nullptr);
    const MaterialDeformDesc* shift = Deform(system, "tcmod shift");
    const MaterialDeformDesc* scale = Deform(system, "tcmod scale");
    EXPECT_EQ(source.AddDeformFunc(*shift), 0u);
    EXPECT_EQ(source.AddDeformFunc(*shift), 1u);
    EXPECT_EQ(source.GetDeformFuncs(0)->numParms, 2u);
    EXPECT_EQ(source.InsertDeformFunc(*scale, 0), 3u);
    EXPECT_EQ(source.GetDeformFuncs(0)->type, 6);
    EXPECT_EQ(source.GetDeformFuncs(0)->numParms, 4u);
    EXPECT_EQ(source.GetDeformFuncs(1)->type, 8);

    MaterialSource::MatSrcVar* p = source.SetDeformFuncVariable(1, 0, MaterialSource::VariableRef{gScale, nullptr});
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsVariableReference());
    p = source.SetDeformFuncVariable(1, 0, CStr("0.25"));
    EXPECT_FALSE(p->IsVariableReference());
    EXPECT_STREQ(p->GetText(), "0.25");
    EXPECT_EQ(source.SetDeformFuncVariable(7, 0, CStr("1")), nullptr);

    source.RemoveDeformFunc(0);
    EXPECT_EQ(source.GetNumDeformFuncs(), 2u);
    EXPECT_STREQ(source.GetDeformFuncs(0)->parms[0].GetText(), "0.25");

    // Copies replace the lists and keep name, material and class.
    MaterialSource one("one", nullptr, cls);
    one.AddDeformFunc(*scale);
    one.SetFileIndex(4);
    one.SetVariable(*cls->GetVariableDef(V_COUNT), CStr("9"));
    source.CopyDefinitions(one);
    EXPECT_EQ(source.GetNumDeformFuncs(), 1u);
    EXPECT_EQ(source.GetFileIndex(), 4);
    EXPECT_STREQ(source.GetName(), "m");
    EXPECT_EQ(source.GetMaterialClass(), nullptr);
    ASSERT_EQ(source.GetNumVariables(), 1u);
    EXPECT_STREQ(source.GetVariable(0u)->GetText(), "9");
    // The owner is the source itself: what is written through it reads back here.
    ASSERT_NE(source.GetVariable(0u)->GetOwner(), nullptr);
    source.GetVariable(0u)->GetOwner()->SetFileIndex(40);
    EXPECT_EQ(source.GetFileIndex(), 40);
    source.SetFileIndex(4);

    MaterialSource copy(one);
    EXPECT_STREQ(copy.GetName(), "one");
    ASSERT_EQ(copy.GetNumVariables(), 1u);
    // The copy has records of its own, owned by the copy.
    one.SetVariable(*cls->GetVariableDef(V_COUNT), CStr("11"));
    EXPECT_STREQ(one.GetVariable(0u)->GetText(), "11");
    EXPECT_STREQ(copy.GetVariable(0u)->GetText(), "9");
    ASSERT_NE(copy.GetVariable(0u)->GetOwner(), nullptr);
    copy.GetVariable(0u)->GetOwner()->SetFileIndex(41);
    EXPECT_EQ(copy.GetFileIndex(), 41);
    EXPECT_EQ(one.GetFileIndex(), 4);
}

TEST_F(MatSrcTest, TextureVariablesCopyDeeply)
{
    MaterialSource source("m", nullptr, cls);
    MaterialSource::MatSrcVarTexture* t = source.SetVariableTexture(*cls->GetVariableDef(V_DIFFUSE));
    ASSERT_NE(t, nullptr);
    t->AddTexture("a");
    t->AddTexture("a");
    t->SetFlag("anim");
    t->m_fAnimRate = 4.0f;
    MaterialSource copy;
    copy = source;
    auto* c = dynamic_cast<MaterialSource::MatSrcVarTexture*>(copy.GetVariable(0u));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetNumTextures(), 2u);
    EXPECT_TRUE(c->IsFlagSet("anim"));
    EXPECT_FLOAT_EQ(c->m_fAnimRate, 4.0f);
    t->ClearTextures();
    EXPECT_EQ(c->GetNumTextures(), 2u);
}

// Texts short enough to stay inside their variable and long ones, replaced
// by each other and copied both ways.
TEST_F(MatSrcTest, ShortAndLongTextsReplaceEachOther)
{
    const std::string longText(300, 'x');
    const std::string longer = longText + " 1 2 3";
    const std::string name = "materials/" + std::string(100, 'n');
    MaterialSource source(CStr(name.c_str()), nullptr, cls);
    EXPECT_EQ(std::strlen(source.GetName()), 110u);
    source.SetDescription(CStr(longText.c_str()));
    EXPECT_EQ(source.GetDescription(), longText);
    source.SetDescription(CStr("short"));
    EXPECT_STREQ(source.GetDescription(), "short");
    const MaterialVarDef& def = *cls->GetVariableDef(V_LABEL);
    const char* texts[] = {"a", longText.c_str(), "b c", longer.c_str(), longText.c_str(), "", "0.5"};
    std::string want;
    for (const char* text : texts) {
        MaterialSource::MatSrcVar* v = source.SetVariable(def, CStr(text));
        ASSERT_NE(v, nullptr);
        if (*text)
            want = text; // an empty text keeps the old one
        EXPECT_EQ(v->GetText(), want);
        MaterialSource copy(source);
        EXPECT_EQ(copy.GetVariable(def)->GetText(), want);
        EXPECT_STREQ(copy.GetName(), source.GetName());
    }
    // A text assigned from itself, inline and on the heap.
    MaterialSource::MatSrcVar* v = source.GetVariable(def);
    v->m_Text = v->GetText();
    EXPECT_STREQ(v->GetText(), "0.5");
    v->m_Text = longText.c_str();
    v->m_Text = v->GetText();
    EXPECT_EQ(v->GetText(), longText);
}

// ---- Update ------------------------------------------------------------------------------

class UpdateTest : public MatSrcTest {
protected:
    void SetUp() override
    {
        MatSrcTest::SetUp();
        m = system->GetMaterial("materials/test");
        ASSERT_TRUE(m->SetMaterialClass(cls));
        source = new MaterialSource("materials/test", m, cls);
    }
    void TearDown() override
    {
        delete source;
        MatSrcTest::TearDown();
    }
    void Property(const char* name, const char* text)
    {
        source->SetVariable(*system->FindProperty(name), CStr(text));
    }
    Material* m = nullptr;
    MaterialSource* source = nullptr;
};

TEST_F(UpdateTest, ClassVariablesByType)
{
    source->SetVariable(*cls->GetVariableDef(V_SCALE), CStr("low"));
    source->SetVariable(*cls->GetVariableDef(V_TINT), CStr("0 1 0"));
    source->SetVariable(*cls->GetVariableDef(V_COUNT), MaterialSource::VariableRef{gCount, nullptr});
    source->SetVariable(*cls->GetVariableDef(V_FLAG), CStr("false"));
    source->SetVariable(*cls->GetVariableDef(V_OFFSET), MaterialSource::VariableRef{gVec, nullptr});
    source->SetVariable(*cls->GetVariableDef(V_LABEL), CStr("deck"));
    source->SetVariable(*cls->GetVariableDef(V_PTR), CStr("ignored"));
    MaterialSource::MatSrcVarTexture* t = source->SetVariableTexture(*cls->GetVariableDef(V_DIFFUSE));
    t->AddTexture("textures/a.dds");
    t->AddTexture("textures/b");
    t->SetFlag("clamp");
    t->SetFlag("alpha");
    t->SetFlag("anim");
    t->m_fAnimRate = 2.0f;
    source->SetVariableTexture(*cls->GetVariableDef(V_ENV))->AddTexture("$renderview");
    source->SetVariableTexture(*cls->GetVariableDef(V_XFORM)); // not a texture definition: nothing

    ASSERT_TRUE(m->Update(source));
    EXPECT_TRUE(m->IsFlagSet(MF_PACKED));
    EXPECT_FLOAT_EQ(m->GetScalar(V_SCALE), 0.25f); // the named constant's value
    const FColor tint = m->GetColor(V_TINT);
    EXPECT_FLOAT_EQ(tint.g, 1.0f);
    EXPECT_FLOAT_EQ(tint.a, 1.0f);
    // A reference takes the definition's default as its constant.
    EXPECT_EQ(VariableName(m->GetVariable(V_COUNT)->ref), "gCount");
    EXPECT_EQ(m->GetIntegerConst(V_COUNT), 7);
    EXPECT_EQ(VariableName(m->GetVariable(V_OFFSET)->ref), "gVec");
    EXPECT_FLOAT_EQ(static_cast<MaterialVarVector*>(m->GetVariable(V_OFFSET))->value.w, 4.0f);
    EXPECT_FALSE(m->GetBoolean(V_FLAG));
    EXPECT_STREQ(m->GetString(V_LABEL), "deck");
    EXPECT_FALSE(m->IsVariableSet(V_PTR));
    EXPECT_FALSE(m->IsVariableSet(V_XFORM));
    MaterialVarTexture* r = m->GetTexture(V_DIFFUSE);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count, 2u);
    EXPECT_EQ(r->rate, 200u);
    EXPECT_NE(r->loadFlags & TLF_STREAMED, 0u);
    MaterialVarTexture* env = m->GetTexture(V_ENV);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->loadFlags & TLF_STREAMED, 0u); // not streamed by its definition
}

TEST_F(UpdateTest, ReferencesTakeTheDefaultsAsConstants)
{
    source->SetVariable(*cls->GetVariableDef(V_SCALE), MaterialSource::VariableRef{gScale, nullptr});
    source->SetVariable(*cls->GetVariableDef(V_TINT), MaterialSource::VariableRef{gVec, nullptr});
    source->SetVariable(*cls->GetVariableDef(V_FLAG), MaterialSource::VariableRef{gCount, nullptr});
    source->SetVariable(*cls->GetVariableDef(V_LABEL), MaterialSource::VariableRef{gScale, nullptr});
    source->SetVariable(*cls->GetVariableDef(V_PTR), MaterialSource::VariableRef{gScale, nullptr});
    source->SetVariable(*cls->GetVariableDef(V_XFORM), MaterialSource::VariableRef{gVec, nullptr});
    m->Update(source);
    EXPECT_EQ(VariableName(m->GetVariable(V_SCALE)->ref), "gScale");
    EXPECT_FLOAT_EQ(m->GetScalarConst(V_SCALE), 0.5f);
    EXPECT_EQ(VariableName(m->GetVariable(V_TINT)->ref), "gVec");
    EXPECT_FLOAT_EQ(static_cast<MaterialVarColor*>(m->GetVariable(V_TINT))->value.r, 1.0f);
    EXPECT_TRUE(static_cast<MaterialVarBoolean*>(m->GetVariable(V_FLAG))->value);
    EXPECT_STREQ(static_cast<MaterialVarString*>(m->GetVariable(V_LABEL))->value.cstr(), "hello");
    EXPECT_EQ(VariableName(m->GetVariable(V_PTR)->ref), "gScale");
    EXPECT_FALSE(m->IsVariableSet(V_XFORM)); // a matrix reference on an empty slot sets nothing
}

TEST_F(UpdateTest, PropertiesSetTheFieldsDirectly)
{
    struct Case {
        const char* name;
        const char* text;
        int sortBias;
        int distance;
        bool culling;
    } cases[] = {
        {"sortbias", "200", 15, 0x7FFFFFFF, true},   {"sortbias", "-300", -16, 0x7FFFFFFF, true},
        {"sortbias", "", 0, 0x7FFFFFFF, true},       {"sortbias", "-7", -7, 0x7FFFFFFF, true},
        {"distance", "-1", 0, 0x7FFFFFFF, true},     {"distance", "250", 0, 250, true},
        {"cull", "none", 0, 0x7FFFFFFF, false},      {"cull", "ccw", 0, 0x7FFFFFFF, true},
        {"cull", "cw", 0, 0x7FFFFFFF, true},
    };
    for (const Case& c : cases) {
        MaterialSource s("materials/test", m, cls);
        s.SetVariable(*system->FindProperty(c.name), CStr(c.text));
        m->Update(&s);
        EXPECT_EQ(m->GetSortBias(), c.sortBias) << c.name << " " << c.text;
        EXPECT_EQ(m->GetMaxDistance(), c.distance) << c.name << " " << c.text;
        EXPECT_EQ(m->IsCulling(), c.culling) << c.name << " " << c.text;
    }
}

TEST_F(UpdateTest, FlagsSortPassMaskAndSurfaces)
{
    Property("castshadow", "true");
    Property("mirror", "true");
    Property("receiveshadow", "yes");
    Property("sort", "translucent");
    Property("physmaterial", "Metal");
    MaterialSource::MatSrcVarFlags* pass = source->SetVariableFlags(*system->FindProperty("passmask"));
    pass->SetFlag("nolight");
    pass->SetFlag("solid");
    MaterialSource::MatSrcVarFlags* surf = source->SetVariableFlags(*system->FindProperty("surfparm"));
    surf->SetFlag("nodraw");
    surf->SetFlag("dust");
    surf->SetFlag("unknown");
    // A source variable neither the class nor the properties know is ignored.
    source->SetVariable(MaterialVarDef(DVT_STRING, "qer_editorimage", nullptr, nullptr, nullptr, nullptr),
                        CStr("x"));

    m->Update(source);
    EXPECT_TRUE(m->IsShadowCaster());
    EXPECT_FALSE(m->IsShadowReceiver());
    EXPECT_TRUE(m->IsMirror());
    EXPECT_EQ(m->GetSortType(), SORT_NEAR); // a mirror sorts near
    EXPECT_FALSE(m->IsPassEnabled(6));
    EXPECT_TRUE(m->IsPassEnabled(4));
    EXPECT_TRUE(m->IsPassEnabled(7));
    EXPECT_EQ(m->GetSurfParms() & 0x00FFFFFFu, 0x80u | 0x80000u);
    // "Metal" names the physical material "metal".
    EXPECT_EQ(m->GetSurfParms() >> 24, 3u);

    Property("mirror", "false");
    m->Update(source);
    EXPECT_EQ(m->GetSortType(), SORT_TRANSLUCENT);
    Property("sort", "sideways");
    m->Update(source);
    EXPECT_EQ(m->GetSortType(), SORT_OPAQUE);
}

TEST_F(UpdateTest, DeformFunctionsAndTheirFlags)
{
    const MaterialDeformDesc* scale = Deform(system, "tcmod scale");
    const MaterialDeformDesc* scale2 = Deform(system, "tcmod scale2");
    uint f = source->AddDeformFunc(*scale);
    source->SetDeformFuncVariable(f, 0, CStr("0"));
    source->SetDeformFuncVariable(f, 1, CStr("0"));
    source->SetDeformFuncVariable(f, 2, CStr("2"));
    f = source->AddDeformFunc(*scale);
    source->SetDeformFuncVariable(f, 0, MaterialSource::VariableRef{gScale, nullptr});
    source->SetDeformFuncVariable(f, 1, CStr("0"));
    f = source->AddDeformFunc(*scale2);
    source->GetDeformFuncs(f)->numParms = 1; // the missing centre counts as 0
    m->Update(source);
    ASSERT_EQ(m->GetNumDeformFuncs(), 3u);
    EXPECT_EQ(m->GetDeformFunc(0)->type, 7);
    EXPECT_EQ(m->GetDeformFunc(1)->type, 6);
    EXPECT_EQ(VariableName(m->GetDeformFunc(1)->parms[0]->ref), "gScale");
    EXPECT_EQ(m->GetDeformFunc(2)->type, 11);
    EXPECT_EQ(m->GetDeformFunc(2)->parms[1], nullptr);
    EXPECT_TRUE(m->NeedsTMat());
    EXPECT_FALSE(m->NeedsVertexProcessing());

    MaterialSource vc("materials/test", m, cls);
    vc.AddDeformFunc(*Deform(system, "vcmod sin"));
    m->Update(&vc);
    EXPECT_TRUE(m->NeedsVertexProcessing());
    EXPECT_FALSE(m->NeedsTMat());
}

// A class that declares one name twice: the first definition is the one a
// name finds, also for a source variable made from the second.
TEST_F(UpdateTest, SharedNameSetsTheFirstDefinition)
{
    class TwiceCount : public RecordingClass {
    public:
        TwiceCount(MaterialSystem* s) : RecordingClass(s, "Twice")
        {
            second = AddVarDef(MaterialVarDef(DVT_INT, "count", "1", nullptr, nullptr, nullptr));
        }
        uint second = 0;
    };
    auto* twice = new TwiceCount(system);
    ASSERT_TRUE(system->RegisterMaterialClass(twice));
    ASSERT_NE(twice->second, 0xFFFFFFFFu);
    ASSERT_EQ(twice->GetVariableIndex(CStr("count")), static_cast<uint>(V_COUNT));
    Material* t = system->GetMaterial("materials/twice");
    ASSERT_TRUE(t->SetMaterialClass(twice));
    for (const uint def : {static_cast<uint>(V_COUNT), twice->second}) {
        SCOPED_TRACE(def);
        MaterialSource s("materials/twice", t, twice);
        ASSERT_NE(s.SetVariable(*twice->GetVariableDef(def), CStr("6")), nullptr);
        ASSERT_TRUE(t->Update(&s));
        ASSERT_TRUE(t->IsVariableSet(V_COUNT));
        EXPECT_EQ(t->GetInteger(V_COUNT), 6);
        EXPECT_FALSE(t->IsVariableSet(twice->second));
    }
}

// Source variables made for one class, updated into a material whose class
// holds the same names elsewhere and declares a property's name as its own
// variable: every value finds its definition by name, and the class's
// variable wins over the property.
TEST_F(UpdateTest, SourceMadeForOneClassUpdatesAnother)
{
    class Shuffled : public MaterialClass {
    public:
        explicit Shuffled(MaterialSystem* s) : MaterialClass(s)
        {
            AddVarDef(MaterialVarDef(DVT_INT, "count", "1", nullptr, nullptr, nullptr));
            AddVarDef(MaterialVarDef(DVT_INT, "sort", "0", nullptr, nullptr, nullptr));
            AddVarDef(MaterialVarDef(DVT_FLOAT, "scale", "0", nullptr, nullptr, nullptr));
        }
        const char* GetName() const override { return "Shuffled"; }
    };
    auto* shuffled = new Shuffled(system);
    ASSERT_TRUE(system->RegisterMaterialClass(shuffled));
    source->SetVariable(*cls->GetVariableDef(V_SCALE), CStr("0.75"));
    source->SetVariable(*cls->GetVariableDef(V_COUNT), CStr("4"));
    source->SetVariable(*cls->GetVariableDef(V_TINT), CStr("1 1 1 1"));
    Property("sort", "translucent");
    Property("sortbias", "3");
    ASSERT_TRUE(m->Update(source));
    EXPECT_EQ(m->GetSortType(), 4u);

    ASSERT_TRUE(m->SetMaterialClass(shuffled));
    ASSERT_TRUE(m->Update(source));
    ASSERT_EQ(m->GetNumVariables(), 3u);
    EXPECT_EQ(m->GetInteger(0), 4);
    EXPECT_EQ(m->GetInteger(1), 4); // the text's named value
    EXPECT_FLOAT_EQ(m->GetScalar(2), 0.75f);
    EXPECT_EQ(m->GetSortType(), 0u); // the class's variable took "sort"
    EXPECT_EQ(m->GetSortBias(), 3);

    ASSERT_TRUE(m->SetMaterialClass(cls));
    ASSERT_TRUE(m->Update(source));
    EXPECT_EQ(m->GetInteger(V_COUNT), 4);
    EXPECT_FLOAT_EQ(m->GetScalar(V_SCALE), 0.75f);
    EXPECT_TRUE(m->IsVariableSet(V_TINT));
    EXPECT_EQ(m->GetSortType(), 4u);
}

TEST_F(UpdateTest, LoadedMaterialStaysLoadedAndFinalizesAgain)
{
    source->SetVariable(*cls->GetVariableDef(V_COUNT), CStr("3"));
    m->Update(source);
    m->Load();
    m->Load();
    ASSERT_EQ(m->GetLoadCount(), 2);
    const int finalizes = cls->finalizes;
    m->Update(source);
    EXPECT_TRUE(m->IsLoaded());
    EXPECT_EQ(m->GetLoadCount(), 2);
    EXPECT_GT(cls->finalizes, finalizes);
    const uint block = m->GetBlockSize();
    // A new record unpacks the material; the next Finalize packs it bigger.
    m->SetScalar(V_SCALE, 1.0f);
    EXPECT_FALSE(m->IsFlagSet(MF_PACKED));
    m->Finalize();
    EXPECT_TRUE(m->IsFlagSet(MF_PACKED));
    EXPECT_GT(m->GetBlockSize(), block);
    m->Unload();
    m->Unload();
}

// Rebuilding a material builds its records in the material system's scratch
// memory and packs them into the block it had, when that is large enough:
// an update from the same source asks the heap for nothing. A source that
// needs more room gets a larger block; the values and the clones follow.
TEST_F(UpdateTest, UpdatingAgainReusesTheBlock)
{
    source->SetVariable(*cls->GetVariableDef(V_COUNT), CStr("3"));
    source->SetVariable(*cls->GetVariableDef(V_LABEL), CStr("deck"));
    MaterialSource::MatSrcVarTexture* t = source->SetVariableTexture(*cls->GetVariableDef(V_DIFFUSE));
    t->AddTexture("textures/a");
    t->AddTexture("textures/b");
    const uint shift = source->AddDeformFunc(*Deform(system, "tcmod shift"));
    source->SetDeformFuncVariable(shift, 0, MaterialSource::VariableRef{gScale, nullptr});
    source->SetDeformFuncVariable(shift, 1, CStr("0.25"));
    ASSERT_TRUE(m->Update(source));
    Material* clone = m->CreateClone(4);
    ASSERT_NE(clone, nullptr);
    const uint block = m->GetBlockSize();

    source->SetVariable(*cls->GetVariableDef(V_COUNT), CStr("5"));
    struct Counter {
        static bool Count(size_t, void* user)
        {
            ++*static_cast<int*>(user);
            return false;
        }
    };
    int requests = 0;
    plat::SetHeapFaultHook(&Counter::Count, &requests);
    const bool updated = m->Update(source);
    plat::SetHeapFaultHook(nullptr, nullptr);
    ASSERT_TRUE(updated);
    // The label's string is set and copied into the block afresh: the only
    // requests.
    EXPECT_LE(requests, 2);
    EXPECT_EQ(m->GetBlockSize(), block);
    EXPECT_TRUE(m->IsFlagSet(MF_PACKED));
    auto check = [&](Material* mat, int count) {
        EXPECT_EQ(mat->GetInteger(V_COUNT), count);
        EXPECT_STREQ(mat->GetString(V_LABEL), "deck");
        MaterialVarTexture* r = mat->GetTexture(V_DIFFUSE);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->count, 2u);
        EXPECT_STREQ(r->Entry(0)->name, "textures/a");
        EXPECT_STREQ(r->Entry(1)->name, "textures/b");
        ASSERT_EQ(mat->GetNumDeformFuncs(), 1u);
        EXPECT_EQ(VariableName(mat->GetDeformFunc(0)->parms[0]->ref), "gScale");
        EXPECT_FLOAT_EQ(mat->GetDeformFunc(0)->parms[1]->value, 0.25f);
    };
    check(m, 5);
    check(clone, 5);
    // The clone reads the root's table: a value written there reads back.
    ASSERT_NE(clone->GetVariable(V_COUNT), nullptr);
    const int count = m->GetInteger(V_COUNT);
    m->SetInteger(V_COUNT, count + 1);
    EXPECT_EQ(clone->GetInteger(V_COUNT), count + 1);
    m->SetInteger(V_COUNT, count);

    source->SetVariable(*cls->GetVariableDef(V_XFORM), CStr("2 0 0 0 0 2"));
    source->SetVariable(*cls->GetVariableDef(V_OFFSET), CStr("1 2 3 4"));
    ASSERT_TRUE(m->Update(source));
    EXPECT_GT(m->GetBlockSize(), block);
    check(m, 5);
    check(clone, 5);
    EXPECT_FLOAT_EQ(m->GetMatrix(V_XFORM)[1][1], 2.0f);
    EXPECT_FLOAT_EQ(clone->GetVector(V_OFFSET).z, 3.0f);
    clone->Release();
}

TEST_F(UpdateTest, ChangingTheClassRebuildsTheMaterial)
{
    source->SetVariable(*cls->GetVariableDef(V_COUNT), CStr("3"));
    m->Update(source);
    source->ClearChanged();
    source->ChangeMaterialClass(other);
    EXPECT_TRUE(source->IsChanged());
    EXPECT_EQ(ClassName(m->GetMaterialClass()), ClassName(other));
    EXPECT_EQ(m->GetInteger(V_COUNT), 3);
    source->UpdateMaterial();
    EXPECT_EQ(m->GetInteger(V_COUNT), 3);
}

// ---- Texture-coordinate matrices ------------------------------------------------------------

class TCMatrixTest : public UpdateTest {
protected:
    void Add(const char* name, std::vector<const char*> parms)
    {
        const uint f = source->AddDeformFunc(*Deform(system, name));
        for (uint i = 0; i < parms.size(); ++i)
            source->SetDeformFuncVariable(f, i, CStr(parms[i]));
    }
    void Expect(uint row, float a, float b, float c, float d)
    {
        const float want[4] = {a, b, c, d};
        const float got[4] = {out[row].x, out[row].y, out[row].z, out[row].w};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-5f) << "row " << row << " column " << i;
    }
    bool Run()
    {
        m->Update(source);
        return m->GetTCMatrix(out);
    }
    Vector4 out[4];
};

TEST_F(TCMatrixTest, NoDeformsLeavesTheOutputAlone)
{
    out[0] = Vector4(9, 9, 9, 9);
    EXPECT_FALSE(Run());
    EXPECT_FLOAT_EQ(out[0].x, 9.0f);
}

TEST_F(TCMatrixTest, SingleModifiers)
{
    struct Case {
        const char* name;
        std::vector<const char*> parms;
        float row0[4];
        float row1[4];
    } cases[] = {
        {"tcmod shift", {"0.25", "0"}, {1, 0, 0, 0.25f}, {0, 1, 0, 0}},
        {"tcmod rotate", {"90", "0.5", "0.5"}, {0, -1, 0, 1}, {1, 0, 0, 0}},
        {"tcmod scale", {"0.5", "0.5", "2", "2"}, {2, 0, 0, -0.5f}, {0, 2, 0, -0.5f}},
        {"tcmod scale", {"0", "0", "3", "4"}, {3, 0, 0, 0}, {0, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        MaterialSource s("materials/test", m, cls);
        std::swap(*source, s);
        Add(c.name, c.parms);
        ASSERT_TRUE(Run()) << c.name;
        Expect(0, c.row0[0], c.row0[1], c.row0[2], c.row0[3]);
        Expect(1, c.row1[0], c.row1[1], c.row1[2], c.row1[3]);
        Expect(2, 1, 0, 0, 0);
        Expect(3, 0, 1, 0, 0);
        std::swap(*source, s);
    }
}

TEST_F(TCMatrixTest, TheLastModifierActsFirst)
{
    Add("tcmod shift", {"1", "0"});
    Add("tcmod scale", {"0", "0", "2", "2"});
    ASSERT_TRUE(Run());
    Expect(0, 2, 0, 0, 1);
    Expect(1, 0, 2, 0, 0);
}

TEST_F(TCMatrixTest, SecondSetAndVertexDeforms)
{
    Add("vcmod scale", {"0"});
    Add("tcmod shift2", {"0", "0.5"});
    Add("tcmod rotate2", {"0", "0", "0"});
    ASSERT_TRUE(Run());
    Expect(0, 1, 0, 0, 0);
    Expect(1, 0, 1, 0, 0);
    Expect(2, 1, 0, 0, 0);
    Expect(3, 0, 1, 0, 0.5f);
}

TEST_F(TCMatrixTest, ScriptParametersAreReadPerCall)
{
    const uint f = source->AddDeformFunc(*Deform(system, "tcmod shift"));
    source->SetDeformFuncVariable(f, 0, MaterialSource::VariableRef{gScale, nullptr});
    gScale->value.SetFloat(0.5f);
    ASSERT_TRUE(Run());
    Expect(0, 1, 0, 0, 0.5f);
    gScale->value.SetFloat(-2.0f);
    ASSERT_TRUE(m->GetTCMatrix(out));
    Expect(0, 1, 0, 0, -2.0f);
}

// Random chains over both sets, with vertex deforms between them and every
// parameter a constant or a script global, against the plain product of the
// modifiers' 3x3 matrices in the order the material lists them. Sums run
// left to right as a 3x3 product's would, so the values agree exactly.
TEST_F(TCMatrixTest, ChainsMatchThePlainProductExactly)
{
    using M3 = std::array<std::array<float, 3>, 3>;
    const auto product = [](const M3& a, const M3& b) {
        M3 r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        return r;
    };
    // Scale about a centre, shift and rotate about a centre (degrees), as
    // the modifiers' descriptions give them.
    const auto modifier = [](int op, const float* p) {
        switch (op) {
        case 0:
            return M3{{{p[2], 0.0f, p[0] - p[2] * p[0]}, {0.0f, p[3], p[1] - p[3] * p[1]}, {0.0f, 0.0f, 1.0f}}};
        case 1:
            return M3{{{1.0f, 0.0f, p[0]}, {0.0f, 1.0f, p[1]}, {0.0f, 0.0f, 1.0f}}};
        default: {
            const float a = p[0] * 3.1415927f / 180.0f;
            const float s = std::sin(a), c = std::cos(a);
            return M3{{{c, -s, p[1] - c * p[1] + s * p[2]}, {s, c, p[2] - s * p[1] - c * p[2]}, {0.0f, 0.0f, 1.0f}}};
        }
        }
    };
    const char* const names[2][3] = {{"tcmod scale", "tcmod shift", "tcmod rotate"},
                                     {"tcmod scale2", "tcmod shift2", "tcmod rotate2"}};
    const int counts[3] = {4, 2, 3};
    Variable* globals[3] = {gScale, script->AddVariable("gTcU", script->GetFloatType(), 1, 0),
                            script->AddVariable("gTcV", script->GetFloatType(), 1, 0)};
    std::mt19937 rng(146);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    for (int chain = 0; chain < 300; ++chain) {
        SCOPED_TRACE("chain " + std::to_string(chain));
        float globalValues[3];
        for (int g = 0; g < 3; ++g) {
            globalValues[g] = value(rng);
            globals[g]->value.SetFloat(globalValues[g]);
        }
        MaterialSource s("materials/test", m, cls);
        M3 want[2];
        bool used[2] = {false, false};
        const int length = static_cast<int>(rng() % 6);
        for (int k = 0; k < length; ++k) {
            if (rng() % 4 == 0) {
                const uint f = s.AddDeformFunc(*Deform(system, "vcmod scale"));
                s.SetDeformFuncVariable(f, 0, CStr("1"));
            }
            const int set = static_cast<int>(rng() % 2), op = static_cast<int>(rng() % 3);
            const uint f = s.AddDeformFunc(*Deform(system, names[set][op]));
            float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int i = 0; i < counts[op]; ++i) {
                if (rng() % 3 == 0) {
                    const int g = static_cast<int>(rng() % 3);
                    s.SetDeformFuncVariable(f, static_cast<uint>(i), MaterialSource::VariableRef{globals[g], nullptr});
                    p[i] = globalValues[g];
                } else {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value(rng)));
                    s.SetDeformFuncVariable(f, static_cast<uint>(i), CStr(text));
                    p[i] = static_cast<float>(std::atof(text));
                }
            }
            const M3 F = modifier(op, p);
            want[set] = used[set] ? product(want[set], F) : F;
            used[set] = true;
        }
        ASSERT_TRUE(m->Update(&s));
        for (auto& row : out)
            row = Vector4(9, 9, 9, 9);
        ASSERT_EQ(m->GetTCMatrix(out), used[0] || used[1]);
        if (!used[0] && !used[1])
            continue;
        for (int set = 0; set < 2; ++set) {
            const M3 w = used[set] ? want[set] : M3{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
            for (int r = 0; r < 2; ++r) {
                const Vector4& got = out[set * 2 + r];
                EXPECT_EQ(got.x, w[r][0]) << "set " << set << " row " << r;
                EXPECT_EQ(got.y, w[r][1]) << "set " << set << " row " << r;
                EXPECT_EQ(got.z, 0.0f) << "set " << set << " row " << r;
                EXPECT_EQ(got.w, w[r][2]) << "set " << set << " row " << r;
            }
        }
    }
}

// ---- Vertex deforms -------------------------------------------------------------------------

TEST_F(UpdateTest, VertexDeformsCopyTheVertices)
{
    const VertexDeformLayout layout{24, 0, 12, {20, 0, 0}};
    std::vector<unsigned char> from(24 * 5), to(24 * 5, 0xCD);
    for (size_t i = 0; i < from.size(); ++i)
        from[i] = static_cast<unsigned char>(i * 7);
    ApplyVertexDeforms(m, layout, 5, from.data(), to.data(), nullptr);
    EXPECT_EQ(from, to);

    const uint f = source->AddDeformFunc(*Deform(system, "vcmod scale"));
    source->SetDeformFuncVariable(f, 0, CStr("0"));
    m->Update(source);
    std::fill(to.begin(), to.end(), 0);
    ApplyVertexDeforms(m, layout, 4, from.data(), to.data(), nullptr);
    EXPECT_TRUE(std::equal(from.begin(), from.begin() + 96, to.begin()));
    EXPECT_EQ(to[96], 0); // only count vertices
}

// The deform functions move each copied position along its normal: one
// vertex (position (1, 2, 3), normal bytes (0, 255, 128), about (-1, 1, 0),
// texture coordinate as given) through each function; a member parameter
// is read from the instance given.
TEST_F(UpdateTest, VertexDeformsMoveAlongTheNormal)
{
    struct Deformed {
        const char* what;
        std::vector<std::pair<const char*, std::vector<const char*>>> funcs;
        short u, v;
        float amount; // how far along the normal
    };
    const Deformed cases[] = {
        {"scale", {{"vcmod scale", {"2"}}}, 0, 0, 2.0f},
        {"scale twice", {{"vcmod scale", {"1"}}, {"vcmod scale", {"0.5"}}}, 0, 0, 1.5f},
        {"sin over u", {{"vcmod sin", {"0", "0.25", "0", "3"}}}, 1024, 0, 3.0f},
        {"sin over u and v", {{"vcmod sin", {"0", "0.25", "0.5", "3"}}}, 1024, 1024, -3.0f},
        {"sin with phase", {{"vcmod sin", {"1.5707964", "0", "0", "2"}}}, 0, 0, 0.0f},
        {"xysin over x", {{"vcmod xysin", {"0", "0.25", "0", "2"}}}, 0, 0, 2.0f},
        {"xysin over x and y", {{"vcmod xysin", {"0", "0.25", "0.25", "2"}}}, 0, 0, -2.0f},
        {"script global", {{"vcmod scale", {"gScale"}}}, 0, 0, 1.25f},
        {"instance member", {{"vcmod scale", {"speed"}}}, 0, 0, -0.5f},
    };
    gScale->value.SetFloat(1.25f);
    Instance* boat = script->AllocInstance(ship);
    ASSERT_NE(boat, nullptr);
    ASSERT_GE(speed->memberIndex, 0);
    boat->GetIVariable(static_cast<uint>(speed->memberIndex))->SetFloat(-0.5f);

    const VertexDeformLayout layout{28, 0, 12, {24, 16, 20}};
    for (const Deformed& c : cases) {
        SCOPED_TRACE(c.what);
        MaterialSource deformed("materials/test", m, cls);
        for (const auto& f : c.funcs) {
            const uint index = deformed.AddDeformFunc(*Deform(system, f.first));
            for (uint i = 0; i < f.second.size(); ++i) {
                const std::string text = f.second[i];
                if (text == "gScale")
                    deformed.SetDeformFuncVariable(index, i, MaterialSource::VariableRef{gScale, nullptr});
                else if (text == "speed")
                    deformed.SetDeformFuncVariable(index, i, MaterialSource::VariableRef{speed, ship});
                else
                    deformed.SetDeformFuncVariable(index, i, CStr(text.c_str()));
            }
        }
        ASSERT_TRUE(m->Update(&deformed));
        std::vector<unsigned char> from(28, 0), to(28, 0xCD);
        const float position[3] = {1.0f, 2.0f, 3.0f};
        std::memcpy(from.data(), position, sizeof position);
        from[12] = 0;
        from[13] = 255;
        from[14] = 128;
        std::memcpy(&from[24], &c.u, 2);
        std::memcpy(&from[26], &c.v, 2);
        ApplyVertexDeforms(m, layout, 1, from.data(), to.data(), boat);
        float moved[3];
        std::memcpy(moved, to.data(), sizeof moved);
        EXPECT_NEAR(moved[0], 1.0f - c.amount, 1e-4f);
        EXPECT_NEAR(moved[1], 2.0f + c.amount, 1e-4f);
        EXPECT_NEAR(moved[2], 3.0f, 0.01f * std::fabs(c.amount) + 1e-6f);
        EXPECT_TRUE(std::equal(from.begin() + 12, from.end(), to.begin() + 12)); // only the position moves
    }
    script->FreeInstance(boat, false);
}

} // namespace
