// Particle effect files: the curve evaluator; the text and "PTC1" forms read
// into emitter definitions (defaults of each form, graph storage, the
// collision keys, streaks, shapes, bounds, cones, key case, the emitter
// limit); every refusal with its message and the materials it found given
// back; and the colour and size rows written into the parameter textures,
// with their pages taken, released and made again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/qlr_memory.h"
#include "materials/qlr_material.h"
#include "particle_fixture.h"
#include "particles/qlr_loadparticleeffectresource.h"
#include "particles/qlr_particlegraph.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "support/fs_fixture.h"
#include "support/resource_fixture.h"
#include "script/qlr_scriptvariable.h"
#include "world/qlr_emitorparm.h"

using namespace particle_fixture;

namespace {

TEST(ParticleGraphTest, Evaluation)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> keys;
        float t, expected;
    };
    const Case cases[] = {
        {"no keys", {}, 0.5f, 0.0f},
        {"one key", {{0.3f, 0.7f}}, 0.9f, 0.7f},
        {"two keys are a line whatever their times", {{0.25f, 0.2f}, {0.5f, 0.6f}}, 0.0f, 0.2f},
        {"two keys at the middle", {{0.25f, 0.2f}, {0.5f, 0.6f}}, 0.5f, 0.4f},
        {"before 0", {{0.0f, 0.1f}, {0.5f, 0.9f}, {1.0f, 0.3f}}, -1.0f, 0.1f},
        {"at 1", {{0.0f, 0.1f}, {0.5f, 0.9f}, {1.0f, 0.3f}}, 1.0f, 0.3f},
        {"before the first key", {{0.25f, 1.0f}, {0.5f, 1.0f}, {0.75f, 1.0f}}, 0.1f, 0.0f},
        {"on a key", {{0.0f, 0.1f}, {0.5f, 0.9f}, {1.0f, 0.3f}}, 0.5f, 0.9f},
        // Past the last key the curve keeps its value instead of reading on.
        {"past the last key", {{0.0f, 0.1f}, {0.25f, 0.9f}, {0.5f, 0.4f}}, 0.75f, 0.4f},
        // The middle of a segment of equal neighbours: Catmull-Rom of
        // 0, 0, 1, 1 at u = 0.5 is 0.5.
        {"spline", {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.5f, 1.0f}, {0.75f, 1.0f}}, 0.375f, 0.5f},
        // Keys at one time: the span counts as 1.
        {"zero span", {{0.0f, 0.0f}, {0.5f, 0.2f}, {0.5f, 0.6f}, {1.0f, 1.0f}}, 0.5f, 0.2f},
    };
    for (const Case& c : cases) {
        ParticleGraph g;
        g.count = uint(c.keys.size());
        for (uint i = 0; i < g.count; ++i) {
            g.keys[i][0] = c.keys[i].first;
            g.keys[i][1] = c.keys[i].second;
        }
        EXPECT_NEAR(g.Evaluate(c.t), c.expected, 1e-6f) << c.name;
    }
}

class ParticleFileTest : public ParticleTest {
protected:
    // The texels of one row of an emitter, read back from its page.
    std::vector<uint> Row(const EmitorDef& d, uint row)
    {
        std::vector<uint> texels(256, 0xDEADBEEF);
        Texture* t = graph->GetTexture(d.rowId);
        if (!t)
            return {};
        const uint y = 3 * (d.rowId & 0xFF) + row;
        const RRect rect = {0, y, 256, y + 1};
        LockedRect locked{};
        if (t->Lock(0, &rect, locked, nullptr, true)) {
            std::memcpy(texels.data(), locked.pBits, 1024);
            t->Unlock(0);
        }
        return texels;
    }
    // The records of a file as the loader reads them, without applying.
    bool Records(const std::string& text, std::function<void(const LoadParticleEffectResource&)> check)
    {
        LoadParticleEffectResource loader(nullptr);
        CBufferInputStream stream(text.data(), int(text.size()));
        if (!loader.Load(&stream))
            return false;
        check(loader);
        return true;
    }
    bool Records(const PtcWriter& w, std::function<void(const LoadParticleEffectResource&)> check)
    {
        const std::vector<uchar> bytes = w.Bytes();
        return Records(std::string(bytes.begin(), bytes.end()), check);
    }
    static std::string Emitter(const std::string& more, const char* name = "a", const char* material = "fx/spark")
    {
        return std::string("$EmitorDef \"") + name + "\"\nShader \"" + material + "\"\nMaxNum \"16\"\n" + more;
    }
};

TEST_F(ParticleFileTest, WhatEachFormReads)
{
    struct Case {
        const char* name;
        std::function<ParticleEffect*()> load;
        std::function<void(ParticleEffect*)> check;
    };
    auto text = [this](std::string t) { return [this, t] { return LoadText(t); }; };
    auto binary = [this](std::function<void(PtcWriter&)> fill) {
        return [this, fill] {
            PtcWriter w;
            fill(w);
            return LoadPtc(w);
        };
    };
    const Case cases[] = {
        {"text constants start at 0", text(Emitter("")),
         [this](ParticleEffect* e) {
             const EmitorDef& d = *e->GetEmitor(0);
             EXPECT_EQ(Row(d, 0), std::vector<uint>(256, 0u));
             EXPECT_EQ(Row(d, 2), std::vector<uint>(256, 0u));
             EXPECT_EQ(d.constants[0], 0.0f);
             EXPECT_EQ(d.constants[2], 0.0f);
         }},
        {"rings of as many particles as an effect can hold",
         text(Emitter("MaxNum \"1048000\"\n") + Emitter("MaxNum \"576\"\n", "b")),
         [](ParticleEffect* e) {
             ASSERT_EQ(e->GetNumEmitors(), 2u);
             EXPECT_EQ(e->GetEmitor(0)->maxParticles, 1048000u);
             EXPECT_EQ(e->GetEmitor(1)->maxParticles, 576u);
         }},
        {"binary constants start at 1", binary([](PtcWriter& w) { w.Header(1).Basic("a", "fx/spark", 0); }),
         [this](ParticleEffect* e) {
             const EmitorDef& d = *e->GetEmitor(0);
             EXPECT_EQ(Row(d, 0), std::vector<uint>(256, 0xFFFFFFFFu));
             EXPECT_EQ(d.constants[1], 1.0f);
         }},
        {"collisions then restitution keeps the restitution",
         text(Emitter("Collisions \"1\"\nRestitution \"0.2\"\n")),
         [](ParticleEffect* e) {
             EXPECT_FLOAT_EQ(e->GetEmitor(0)->restitution, 0.2f);
             EXPECT_TRUE(e->GetEmitor(0)->flags & EF_COLLISIONS);
         }},
        {"restitution alone collides", text(Emitter("Restitution \"0.2\"\n")),
         [](ParticleEffect* e) {
             EXPECT_FLOAT_EQ(e->GetEmitor(0)->restitution, 0.2f);
             EXPECT_TRUE(e->GetFlags() & EF_COLLISIONS);
         }},
        {"restitution then collisions 0 sets 0.7", text(Emitter("Restitution \"0.2\"\nCollisions \"0\"\n")),
         [](ParticleEffect* e) { EXPECT_FLOAT_EQ(e->GetEmitor(0)->restitution, 0.7f); }},
        {"point sprites stretched are streaks",
         text(Emitter("PointSprites \"1\"\nStretchMultiplier \"3\"\nSizeMultiplier \"8\"\n", "a", "fx/trail")),
         [](ParticleEffect* e) {
             const EmitorDef& d = *e->GetEmitor(0);
             EXPECT_TRUE(d.flags & EF_STREAKS);
             EXPECT_FLOAT_EQ(d.stretchMul, 0.0625f);
             EXPECT_FLOAT_EQ(d.sizeMul, 8.0f);
             ASSERT_NE(d.material, nullptr);
             EXPECT_EQ(d.material->GetCreationFlags(), 64u);
             // The effect's word holds the file's bits only.
             EXPECT_EQ(e->GetFlags(), uint(EF_POINTSPRITES));
         }},
        {"point sprites", text(Emitter("PointSprites \"1\"\nSizeMultiplier \"8\"\n", "a", "fx/dot")),
         [](ParticleEffect* e) {
             EXPECT_EQ(e->GetEmitor(0)->material->GetCreationFlags(), 32u);
             EXPECT_FLOAT_EQ(e->GetEmitor(0)->sizeMul, 8.0f);
         }},
        {"billboards halve their size", text(Emitter("SizeMultiplier \"8\"\n")),
         [](ParticleEffect* e) {
             EXPECT_EQ(e->GetEmitor(0)->material->GetCreationFlags(), 16u);
             EXPECT_FLOAT_EQ(e->GetEmitor(0)->sizeMul, 4.0f);
         }},
        {"text shape codes", text(Emitter("ShapeType \"1\"\nShapeSize \"2 2 2\"\n") + Emitter("ShapeType \"2\"\n"
                                         "ShapeSize \"2 2 2\"\n", "b") + Emitter("ShapeType \"3\"\nShapeSize \"2 4 "
                                         "6\"\nShapeType \"7\"\n", "c") + Emitter("ShapeType \"1\"\n", "d")),
         [](ParticleEffect* e) {
             EXPECT_EQ(e->GetEmitor(0)->shapeType, 1);
             EXPECT_EQ(e->GetEmitor(1)->shapeType, 5);
             EXPECT_EQ(e->GetEmitor(2)->shapeType, 6); // 7 left it as it was
             EXPECT_FLOAT_EQ(e->GetEmitor(2)->shapeHalfSize[2], 3.0f);
             EXPECT_EQ(e->GetEmitor(3)->shapeType, 2); // no size: a point
         }},
        {"bounds hold the origin", text(Emitter("ShapeType \"1\"\nShapeSize \"10 10 10\"\nOffset \"100 100 100\"\n")),
         [](ParticleEffect* e) {
             const AAB& b = e->GetBoundingBox();
             EXPECT_EQ(b.min, Vector3(0, 0, 0));
             EXPECT_EQ(b.max, Vector3(110, 110, 110));
             EXPECT_FLOAT_EQ(e->GetBoundingSphere(), Vector3(110, 110, 110).Length());
             EXPECT_TRUE(e->GetEmitor(0)->flags & EF_EMITOFFSET);
         }},
        {"cones are halved and ordered", text(Emitter("ConeAngle \"360 30 10\"\n") + Emitter("ConeAngle \"360 10 30\"\n", "b")),
         [](ParticleEffect* e) {
             for (uint i = 0; i < 2; ++i) {
                 float cone[3] = {};
                 IVariable v;
                 v.SetPtr(cone);
                 ASSERT_TRUE(e->GetParm(i, EP_CONEANGLE, &v));
                 EXPECT_NEAR(cone[0], 360.0f, 1e-3f);
                 EXPECT_NEAR(cone[1], 15.0f, 1e-4f);
                 EXPECT_NEAR(cone[2], 5.0f, 1e-4f);
             }
         }},
        {"keys without case, but for the colour graphs",
         text("$emitordef \"a\"\nshader \"fx/spark\"\nmaxnum \"16\"\nvelocity \"7\"\ncolorr 2\n0 1\n1 1\n"
              "colorb 1\n0 1\nStretch 2\n0 1\n1 0\n"),
         [this](ParticleEffect* e) {
             const EmitorDef& d = *e->GetEmitor(0);
             EXPECT_FLOAT_EQ(d.velocity, 7.0f);
             // "colorr" is not a graph key, its lines are skipped as keys of
             // no meaning; "colorb" fills blue; "Stretch" is read and dropped.
             EXPECT_EQ(Row(d, 0)[17], 0x000000FFu);
         }},
        {"a 33rd emitter ends the reading",
         text([] {
             std::string t;
             for (int i = 0; i < 33; ++i)
                 t += Emitter("", ("e" + std::to_string(i)).c_str());
             return t + "garbage \"";
         }()),
         [](ParticleEffect* e) { EXPECT_EQ(e->GetNumEmitors(), 32u); }},
        {"velocity affection and names",
         binary([](PtcWriter& w) { w.Header(2, 0.5f).Basic("Smoke", "fx/spark", 0).Basic("Fire", "fx/spark", 0); }),
         [](ParticleEffect* e) {
             EXPECT_FLOAT_EQ(e->GetVelocityAffection(), 0.5f);
             EXPECT_EQ(e->GetEmitorIndex("fire"), 1u);
             EXPECT_EQ(e->GetEmitorIndex("water"), 0xFFFFFFFFu);
             EXPECT_STREQ(e->EmitorName(0), "Smoke");
         }},
        {"tiles animate", text(Emitter("", "a", "fx/tiles") + Emitter("RandFrame \"1\"\nAnimOnce \"1\"\n", "b", "fx/tiles")),
         [](ParticleEffect* e) {
             EXPECT_EQ(e->GetEmitor(0)->tileCount, 8u);
             EXPECT_TRUE(e->GetEmitor(0)->flags & EF_ANIMATED);
             EXPECT_FALSE(e->GetEmitor(1)->flags & (EF_ANIMATED | EF_ANIMONCE));
             EXPECT_FLOAT_EQ(e->GetEmitor(1)->lifetime, 1.0f);
         }},
        {"rotation flags", text(Emitter("RotMultiplier \"90\"\n") + Emitter("", "b") + Emitter("VelAngle \"1\"\n", "c")),
         [](ParticleEffect* e) {
             EXPECT_NEAR(e->GetEmitor(0)->rotationSpeed, 1.5707964f, 1e-6f);
             EXPECT_EQ(e->GetEmitor(0)->flags & (EF_NOANGLE | EF_NOROTATION | EF_UNSCALEDROTATION),
                       uint(EF_UNSCALEDROTATION));
             EXPECT_EQ(e->GetEmitor(1)->flags & (EF_NOANGLE | EF_NOROTATION | EF_UNSCALEDROTATION),
                       uint(EF_NOANGLE | EF_NOROTATION | EF_UNSCALEDROTATION));
             EXPECT_TRUE(e->GetEmitor(2)->flags & EF_NOANGLE);
             EXPECT_TRUE(e->GetEmitor(0)->flags & EF_NOAIRRESISTANCE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEffect* e = c.load();
        ASSERT_NE(e, nullptr) << (Errors().empty() ? "" : Errors().back());
        c.check(e);
    }
}

TEST_F(ParticleFileTest, GraphsAreKeptAsConstantsOrLists)
{
    const std::string equal = Emitter("Alpha 3\n0 0.5\n0.5 0.5\n1 0.5\nSize 2\n0 0\n1 1\n");
    ASSERT_TRUE(Records(equal, [](const LoadParticleEffectResource& l) {
        ASSERT_EQ(l.GetNumRecords(), 1u);
        EXPECT_EQ(l.GetRecord(0).graphs[4], nullptr);
        EXPECT_FLOAT_EQ(l.GetRecord(0).constants[4], 0.5f);
        ASSERT_NE(l.GetRecord(0).graphs[9], nullptr);
        EXPECT_EQ(l.GetRecord(0).graphs[9]->count, 2u);
    }));
    PtcWriter w;
    w.Header(1).Basic("a", "fx/spark", 2).Graph("Alpha", {{0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}}).Graph("Size", {{0, 0.25f}});
    ASSERT_TRUE(Records(w, [](const LoadParticleEffectResource& l) {
        ASSERT_NE(l.GetRecord(0).graphs[4], nullptr);
        EXPECT_EQ(l.GetRecord(0).graphs[4]->count, 3u);
        EXPECT_EQ(l.GetRecord(0).graphs[9], nullptr);
        EXPECT_FLOAT_EQ(l.GetRecord(0).constants[9], 0.25f);
    }));
}

TEST_F(ParticleFileTest, RefusedFilesSayWhyAndKeepNothing)
{
    struct Case {
        const char* name;
        std::vector<uchar> bytes;
        std::string message; // a part of the last error line
    };
    auto text = [](const std::string& t) { return std::vector<uchar>(t.begin(), t.end()); };
    auto ptc = [](std::function<void(PtcWriter&)> fill, bool strings = true, bool data = true) {
        PtcWriter w;
        fill(w);
        return w.Bytes(strings, data);
    };
    const std::string longName(32, 'n'), longMaterial(64, 'm');
    std::vector<uchar> cut = ptc([](PtcWriter& w) { w.Header(1).Basic("a", "fx/spark", 0); });
    cut.resize(cut.size() - 3);
    const Case cases[] = {
        {"key before an emitter", text("Velocity \"1\"\n"), "test.ptc(1) Out of sequence"},
        {"value missing", text(Emitter("Velocity\n")), "test.ptc(4) Unexpected end of line"},
        {"value not quoted", text(Emitter("Velocity 3\n")), "test.ptc(4) Expected quoted string type, got '3'"},
        {"graph count not a number", text(Emitter("Alpha \"2\"\n")), "test.ptc(4) Expected number type, got '2'"},
        {"graph key not a number", text(Emitter("Alpha 2\n0 1\nx 1\n")), "test.ptc(6) Expected number type, got 'x'"},
        {"graph cut by the end", text(Emitter("Alpha 3\n0 1\n")), "Unexpected end of file"},
        {"emitter name not quoted", text("$EmitorDef a\n"), "Expected quoted string type, got 'a'"},
        {"MaxNum 0", text(Emitter("MaxNum \"0\"\n")), "test.ptc(4) MaxNum must not be 0"},
        {"long name", text(Emitter("", longName.c_str())), "test.ptc(1) Emitter name"},
        {"long material", text(Emitter("", "a", longMaterial.c_str())), "test.ptc(2) Material name"},
        {"graph of 33 keys", text(Emitter("Alpha 33\n")), "test.ptc(4) Graph Alpha has 33 keys"},
        {"no MaxNum at all", text("$EmitorDef \"a\"\nShader \"fx/spark\"\n"), "emitter 'a' has no MaxNum"},
        {"ring past 32 bits", text(Emitter("MaxNum \"90000000\"\n")), "asks for 90000000 particles"},
        {"ring past the effect's particles", text(Emitter("MaxNum \"1048577\"\n")), "asks for 1048577 particles"},
        {"rings past the effect's particles together",
         text(Emitter("MaxNum \"1048000\"\n") + Emitter("MaxNum \"577\"\n", "b")),
         "ask for 1048577 particles together, more than the 1048576"},
        {"binary ring past the effect's particles",
         ptc([](PtcWriter& w) { w.Header(1).Emitor("a", 2).Material("fx/spark").Int("MaxNum", 0xFFFFFFFF); }),
         "asks for 4294967295 particles"},
        {"material not found", text(Emitter("") + Emitter("", "b", "fx/none")),
         "ParticleEffect particles/test.ptc cannot found material fx/none"},
        {"no STRT", ptc([](PtcWriter& w) { w.Header(1).Basic("a", "fx/spark", 0); }, false), "STRT or DATA"},
        {"no DATA", ptc([](PtcWriter& w) { w.Header(1).Basic("a", "fx/spark", 0); }, true, false), "STRT or DATA"},
        {"33 emitters", ptc([](PtcWriter& w) { w.Header(33); }), "33 emitters"},
        {"unknown value", ptc([](PtcWriter& w) { w.Header(1).Basic("a", "fx/spark", 1).Float("Fluid", 1); }),
         "unknown value 'Fluid'"},
        {"unknown effect value", ptc([](PtcWriter& w) { w.U16(1).U16(0).U16(w.Str("Gravity")).U16(0).F32(1); }),
         "unknown effect value 'Gravity'"},
        {"index outside the strings", ptc([](PtcWriter& w) { w.Header(1).U16(40).U16(0); }),
         "string index 40 is outside"},
        {"chunk past the stream", cut, "runs past the end"},
        {"value cut short", ptc([](PtcWriter& w) { w.Header(1).Emitor("a", 1).Value("Velocity").U16(0); }),
         "ends inside a value"},
        {"binary long name", ptc([&](PtcWriter& w) { w.Header(1).Basic(longName.c_str(), "fx/spark", 0); }),
         "emitter name"},
        {"binary long material", ptc([&](PtcWriter& w) { w.Header(1).Basic("a", longMaterial.c_str(), 0); }),
         "material name"},
        {"binary graph of 33 keys", ptc([](PtcWriter& w) { w.Header(1).Basic("a", "fx/spark", 1).Value("Alpha", 33); }),
         "graph Alpha has 33 keys"},
        {"binary MaxNum 0", ptc([](PtcWriter& w) { w.Header(1).Emitor("a", 2).Material("fx/spark").Int("MaxNum", 0); }),
         "MaxNum 0"},
    };
    Material* spark = system->FindMaterialClone(CStr("fx/spark"), 16);
    ASSERT_NE(spark, nullptr);
    const int references = spark->RefCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        EXPECT_EQ(Load("particles/test.ptc", c.bytes.data(), c.bytes.size()), nullptr);
        const std::vector<std::string> errors = Errors();
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.back().find(c.message), std::string::npos) << errors.back();
        EXPECT_EQ(spark->RefCount(), references);
        EXPECT_EQ(graph->GetNumPages(), 0u);
    }
    spark->Release();
}

TEST_F(ParticleFileTest, ParameterRowsAreWrittenByteExact)
{
    PtcWriter w;
    w.Header(1).Basic("a", "fx/spark", 7)
        .Graph("ColorR", {{0, 0}, {1, 1}})
        .Graph("ColorG", {{0, 0.2f}})
        .Graph("Alpha", {{0, 2.0f}, {1, -1.0f}})
        .Graph("ColorBMast", {{0, 0.4f}})
        .Graph("ColorGMast", {{0, 0.6f}})
        .Graph("Size", {{0, 1}, {1, 0}})
        .Graph("SizeMast", {{0, 0.0f}});
    ParticleEffect* e = LoadPtc(w);
    ASSERT_NE(e, nullptr);
    const EmitorDef& d = *e->GetEmitor(0);
    EXPECT_EQ(d.rowId, 0u);
    EXPECT_FLOAT_EQ(d.rowCoord, 0.0f);
    auto byte = [](float v) { return uint(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    std::vector<uint> rows[3];
    for (uint i = 0; i < 256; ++i) {
        const float t = float(i) / 255.0f;
        // blue ColorB 1.0, green 0.2, red the line, alpha the falling line
        rows[0].push_back(255u | (byte(0.2f) << 8) | (byte(t) << 16) | (byte(2.0f - 3.0f * t) << 24));
        // blue 0.4, green 0.6, red and alpha 1.0
        rows[1].push_back(byte(0.4f) | (byte(0.6f) << 8) | (255u << 16) | (255u << 24));
        // row 1's blue and green, red the size, alpha 0
        rows[2].push_back(byte(0.4f) | (byte(0.6f) << 8) | (byte(1.0f - t) << 16));
    }
    for (uint r = 0; r < 3; ++r)
        EXPECT_EQ(Row(d, r), rows[r]) << "row " << r;

    // The next emitter takes the next slot.
    PtcWriter w2;
    w2.Header(1).Basic("b", "fx/spark", 0);
    ParticleEffect* e2 = LoadPtc(w2);
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(e2->GetEmitor(0)->rowId, 1u);
    EXPECT_FLOAT_EQ(e2->GetEmitor(0)->rowCoord, 3.0f / 256.0f);
}

TEST_F(ParticleFileTest, ValuesThatAreNoNumberOrOutOfRangeGiveBytesInRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Constants (one key) and curves (two keys) of the colour row.
    PtcWriter w;
    w.Header(1).Basic("a", "fx/spark", 4)
        .Graph("ColorR", {{0, nan}})
        .Graph("ColorG", {{0, inf}})
        .Graph("ColorB", {{0, -inf}})
        .Graph("Alpha", {{0, nan}, {1, nan}});
    ParticleEffect* e = LoadPtc(w);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Row(*e->GetEmitor(0), 0), std::vector<uint>(256, 0x0000FF00u));

    // A curve of the simulation's rates samples as 0 where it is no number.
    ParticleGraph g;
    g.count = 3;
    const float keys[3][2] = {{0.0f, 0.5f}, {0.5f, nan}, {1.0f, 0.5f}};
    std::memcpy(g.keys, keys, sizeof keys);
    for (float t : {0.25f, 0.5f, 0.75f})
        EXPECT_EQ(g.Sample(t), 0.0f) << t;
    EXPECT_EQ(g.Sample(0.0f), 0.5f);
}

TEST_F(ParticleFileTest, PagesAreReleasedAndMadeAgain)
{
    auto effect = [this](uint emitters) {
        PtcWriter w;
        w.Header(emitters);
        for (uint i = 0; i < emitters; ++i)
            w.Basic(("e" + std::to_string(i)).c_str(), "fx/spark", 0);
        return LoadPtc(w);
    };
    for (uint n : {32u, 32u, 21u})
        ASSERT_NE(effect(n), nullptr);
    EXPECT_EQ(graph->GetNumPages(), 1u);
    EXPECT_EQ(graph->GetFreeSlots(0), 0u);
    ASSERT_NE(graph->GetTexture(0), nullptr);
    ParticleEffect* last = effect(1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetEmitor(0)->rowId, 0x100u);
    EXPECT_EQ(graph->GetNumPages(), 2u);

    // Every effect of the first page gone: its texture goes with them.
    for (uint i = 0; i < 3; ++i)
        effects[i]->Release();
    effects.erase(effects.begin(), effects.begin() + 3);
    EXPECT_EQ(graph->GetFreeSlots(0), 85u);
    EXPECT_EQ(graph->GetTexture(0), nullptr);
    EXPECT_NE(graph->GetTexture(0x100), nullptr);
    ParticleEffect* again = effect(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetEmitor(0)->rowId >> 8, 0u);
    EXPECT_NE(graph->GetTexture(0), nullptr);
}

TEST_F(ParticleFileTest, AFailedLockLeavesTheRowUnwritten)
{
    PtcWriter w;
    w.Header(1).Basic("a", "fx/spark", 0);
    ASSERT_NE(LoadPtc(w), nullptr); // the page's texture made
    // Enough refusals for every retry of one lock: the first row.
    device()->FailLocks(Texture::MAX_LOCK_ATTEMPTS);
    ParticleEffect* e = LoadPtc(w);
    ASSERT_NE(e, nullptr);
    const EmitorDef& d = *e->GetEmitor(0);
    EXPECT_EQ(d.rowId, 1u);
    EXPECT_EQ(Row(d, 0), std::vector<uint>(256, 0u));
    EXPECT_EQ(Row(d, 1), std::vector<uint>(256, 0xFFFFFFFFu));
}

TEST_F(ParticleFileTest, TheResourceManagerMakesEffectsOfPtcFiles)
{
    fsfix::Write(root / "data/particles/spray.ptc", Emitter("BirthRate \"12\"\n", "Spray"));
    auto* manager = new IResourceManager();
    VObjectResource* object = manager->GetVObject("particles/spray.ptc", 0);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetTypeName(), "ParticleEffect");
    EXPECT_TRUE(object->HasType(2002));
    auto* effect = static_cast<ParticleEffect*>(object);
    ASSERT_EQ(effect->GetNumEmitors(), 1u);
    EXPECT_STREQ(effect->EmitorName(0), "Spray");
    EXPECT_EQ(effect->GetBirthRate(0), 12.0f);
    // Saved games make empty instances of the class by name.
    BaseItem* item = manager->GetFactories().Create(CStr("ParticleEffectInstance"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTypeID(), 1005u);
    delete item;
    object->Release();
    delete manager;
}

// A load ends with its loader: the background request, applied or
// refused, leaves the effect not loading once the manager deletes it, and
// a direct load meanwhile keeps the background request pending.
TEST_F(ParticleFileTest, TheEffectStopsLoadingWithItsLoader)
{
    const std::string good = Emitter("BirthRate \"3\"\n"), bad = "MaxNum \"4\"\n";
    for (const bool applied : {true, false}) {
        SCOPED_TRACE(applied ? "applied" : "refused");
        auto* effect = new ParticleEffect();
        effect->SetName("particles/pending.ptc");
        EXPECT_FALSE(effect->IsLoading());
        LoadResource* loader = effect->CreateResourceLoader();
        ASSERT_NE(loader, nullptr);
        EXPECT_TRUE(resource_fixture::IsSameLoad(effect->GetPendingRequest(), loader));
        CBufferInputStream direct(good.data(), int(good.size()));
        ASSERT_TRUE(effect->Load(&direct));
        EXPECT_TRUE(resource_fixture::IsSameLoad(effect->GetPendingRequest(), loader));
        const std::string& text = applied ? good : bad;
        CBufferInputStream stream(text.data(), int(text.size()));
        auto* particles = static_cast<LoadParticleEffectResource*>(loader);
        EXPECT_EQ(particles->Load(&stream), applied);
        if (applied)
            loader->Apply();
        EXPECT_TRUE(effect->IsLoading());
        delete loader;
        EXPECT_FALSE(effect->IsLoading());
        EXPECT_EQ(effect->GetPendingRequest(), nullptr);
        CBufferInputStream again(good.data(), int(good.size()));
        ASSERT_TRUE(effect->Load(&again));
        EXPECT_FALSE(effect->IsLoading());
        effect->Release();
    }
}

TEST_F(ParticleFileTest, TheMemoryCountFollowsTheDefinitions)
{
    const int before = MemoryManager::GetUsage(MEMUSAGE_PARTICLES);
    auto* effect = new ParticleEffect();
    effect->SetName("particles/count.ptc");
    const std::string one = Emitter("RotationSpeed 2\n0 0\n1 1\n"), two = Emitter("") + Emitter("", "b");
    CBufferInputStream first(one.data(), int(one.size()));
    ASSERT_TRUE(effect->Load(&first));
    EXPECT_EQ(effect->GetSize(), uint(sizeof(EmitorDef) + 32 * sizeof(float)));
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_PARTICLES), before + int(effect->GetSize()));
    // Loaded again: the count holds the new definitions only.
    CBufferInputStream second(two.data(), int(two.size()));
    ASSERT_TRUE(effect->Load(&second));
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_PARTICLES), before + int(2 * sizeof(EmitorDef)));
    effect->Release();
    EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_PARTICLES), before);
}

} // namespace
