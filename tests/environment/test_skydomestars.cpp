// The star field: the catalogue "stars.data" read through the engine's file
// system (declared totals, missing and short items, appending loads, wrong
// forms), sizes and alphas from magnitudes, the glow pass, the random
// field's seed, the observer's clock with its batches and jumps, and the
// passes queued in the pipeline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "environment/qlr_skycatalog.h"
#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skydomestars.h"
#include "math/qlr_random.h"
#include "render/qlr_rendvertexbuffer.h"
#include "sky_fixture.h"
#include "sky_material.h"
#include "support/fs_fixture.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "support/stars_writer.h"
#include "world/pipeline_fixture.h"
#include "world/qlr_pipeline.h"

namespace {

using qlr::SkyCatalog;
using qlr::SkyDomeStars;
using stars_writer::Catalogue;
using stars_writer::Star;

bool Logged(const LogCapture& log, const std::string& line)
{
    for (const std::string& l : log.lines)
        if (l == line)
            return true;
    return false;
}

class StarsTest : public sky_fixture::SkyRenderTest {
protected:
    std::vector<std::string> calls;
    sky_material::SkyVarsClass vars{&calls};
    qlr::Material* material = nullptr;
    qlr::SkyDomeRenderer* sky = nullptr;

    void SetUp() override
    {
        SkyRenderTest::SetUp();
        SkyCatalog::Get().Clear();
        material = sky_material::MakeSkyMaterial(&vars);
        sky = new qlr::SkyDomeRenderer();
        sky->SetMaterial(material);
        Int("starcount", 1000);
    }
    void TearDown() override
    {
        delete sky;
        material->Release();
        SkyCatalog::Get().Clear();
        SkyRenderTest::TearDown();
    }
    void Write(const Catalogue& c) { fsfix::WriteBytes(std::string(root / "data/stars.data"), c.Bytes()); }
    void Scalar(const char* name, float v) { material->SetScalar(vars.Index(name), v); }
    void Int(const char* name, int v) { material->SetInteger(vars.Index(name), v); }
    void Real(bool on) { material->SetBoolean(vars.Index("starreal"), on); }
    // The float or word at a byte offset of a star buffer.
    template <class T> static T At(const qlr::VertexBuffer* b, size_t offset)
    {
        return sky_fixture::BufferValue<T>(b, offset);
    }
};

TEST_F(StarsTest, CatalogueLoadsWhatTheFileDeclaresAndHolds)
{
    SkyCatalog& catalog = SkyCatalog::Get();
    {
        // 500 declared, 1000 asked for: 500, quietly.
        Write(stars_writer::Field(500, 500, 7.0f));
        LogCapture log;
        EXPECT_EQ(catalog.Load(1000), 500u);
        EXPECT_TRUE(log.lines.empty());
        // Already held: answered at once.
        EXPECT_EQ(catalog.Load(300), 300u);
    }
    {
        // 1000 declared, 400 items: 400 and the message.
        catalog.Clear();
        Write(stars_writer::Field(1000, 400, 7.0f));
        LogCapture log;
        EXPECT_EQ(catalog.Load(1000), 400u);
        EXPECT_TRUE(Logged(log, "3 SkyCatalog: unable to load all stars (1000)"));
    }
    {
        // A larger second request appends the file's further items.
        catalog.Clear();
        Write(stars_writer::Field(30, 30, 7.0f));
        EXPECT_EQ(catalog.Load(10), 10u);
        EXPECT_EQ(catalog.Load(25), 25u);
        for (unsigned i = 0; i < 25; ++i)
            EXPECT_FLOAT_EQ(catalog[i].magnitude, 7.0f * float(i) / 29.0f) << i;
        EXPECT_EQ(catalog[12].green, 36);
        EXPECT_EQ(catalog[12].red, 84);
    }
    {
        // Short items and other hunks are skipped; nothing is read past an
        // item. The items after them still count.
        catalog.Clear();
        Catalogue c(4);
        c.Add(Star{1.0f, 10.0f, 0.5f});
        c.Hunk("ITEM", std::vector<unsigned char>(10, 0x41));
        c.Hunk("NOTE", std::vector<unsigned char>(40, 0x42));
        c.Add(Star{2.0f, 20.0f, 1.5f});
        c.Hunk("ITEM", std::vector<unsigned char>(27, 0x43));
        c.Add(Star{3.0f, 30.0f, 2.5f});
        Write(c);
        LogCapture log;
        EXPECT_EQ(catalog.Load(1000), 3u);
        EXPECT_EQ(catalog.GetUnusableItems(), 2u);
        EXPECT_EQ(catalog[1].ra, 2.0f);
        EXPECT_EQ(catalog[2].dec, 30.0f);
        EXPECT_TRUE(Logged(log, "3 SkyCatalog: unable to load all stars (1000)"));
    }
    {
        // A file cut inside an item keeps the stars before it.
        catalog.Clear();
        std::vector<unsigned char> bytes = stars_writer::Field(3, 3, 1.0f).Bytes();
        bytes.resize(bytes.size() - 10);
        fsfix::WriteBytes(std::string(root / "data/stars.data"), bytes);
        EXPECT_EQ(catalog.Load(1000), 2u);
    }
    {
        // Another form: nothing, and the message.
        catalog.Clear();
        Write(Catalogue(3, "STAX").Add(Star{}));
        LogCapture log;
        EXPECT_EQ(catalog.Load(1000), 0u);
        EXPECT_TRUE(Logged(log, "4 Stars catalog stars.data failure - using random stars"));
    }
}

TEST_F(StarsTest, NoCatalogueGivesRandomStarsWithTheMessage)
{
    Real(true);
    LogCapture log;
    SkyDomeStars stars(sky);
    stars.Rebuild();
    EXPECT_FALSE(stars.IsReal());
    EXPECT_EQ(stars.GetStarCount(), 1000u);
    EXPECT_EQ(stars.GetVisibleCount(), 1000u);
    EXPECT_TRUE(Logged(log, "4 Stars catalog stars.data failure - using random stars"));
    ASSERT_NE(stars.GetStaticBuffer(), nullptr);
    EXPECT_EQ(stars.GetStaticBuffer()->GetStride(), 20u);
    EXPECT_EQ(stars.GetObserver(), nullptr);
}

TEST_F(StarsTest, MagnitudesGiveSizesAlphasAndTheVisibleEnd)
{
    const float a = SkyDomeStars::MagnitudeLimit(2.512f);
    EXPECT_NEAR(a, 4.9998f, 1e-4f);
    float size, alpha;
    SkyDomeStars::MagnitudeRule(0.0f, a, 0.5f, size, alpha);
    EXPECT_FLOAT_EQ(size, 102.0f);
    EXPECT_EQ(alpha, 1.0f);
    for (float m : {5.0f, 6.0f, 9.0f}) {
        SkyDomeStars::MagnitudeRule(m, a, 0.5f, size, alpha);
        EXPECT_EQ(size, 1.0f) << m;
    }
    SkyDomeStars::MagnitudeRule(8.0f, a, 0.5f, size, alpha);
    EXPECT_NEAR(alpha, 0.0f, 1e-3f);
    SkyDomeStars::MagnitudeRule(7.95f, a, 0.5f, size, alpha);
    EXPECT_GT(alpha, 0.01f);
    SkyDomeStars::MagnitudeRule(7.97f, a, 0.5f, size, alpha);
    EXPECT_LT(alpha, 0.01f);

    // The catalogue's field: a negative magnitude is 0, and the stars end
    // where the alpha drops below 0.01.
    Catalogue c(7);
    for (float m : {-1.0f, 0.0f, 5.0f, 7.5f, 7.95f, 7.97f, 3.0f})
        c.Add(Star{1.0f, 1.0f, m});
    Write(c);
    Real(true);
    Scalar("starsgamma", 1.0f);
    SkyDomeStars stars(sky);
    stars.Rebuild();
    ASSERT_TRUE(stars.IsReal());
    EXPECT_EQ(stars.GetStarCount(), 7u);
    EXPECT_EQ(stars.GetVisibleCount(), 5u);
    const qlr::VertexBuffer* b = stars.GetStaticBuffer();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetStride(), 12u);
    EXPECT_FLOAT_EQ(At<float>(b, 0), 1.0f);
    EXPECT_FLOAT_EQ(At<float>(b, 12), 1.0f);
    EXPECT_FLOAT_EQ(At<float>(b, 24), 0.009803921915590763f);
    const float phase = At<float>(b, 4);
    EXPECT_GE(phase, 0.0f);
    EXPECT_LE(phase, 1.0f);
    // Colour bytes blue, green, red, then the alpha.
    SkyDomeStars::MagnitudeRule(7.5f, a, 0.5f, size, alpha);
    const qlr::uint color = At<qlr::uint>(b, 3 * 12 + 8);
    EXPECT_EQ(color & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(color >> 24, qlr::uint(alpha * 255.0f));
}

TEST_F(StarsTest, GlowPassOnlyWhenTheGlowScaleAsksForIt)
{
    Catalogue c(5);
    for (float m : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f})
        c.Add(Star{1.0f, 1.0f, m});
    Write(c);
    Real(true);
    Scalar("starsglowscale", 1.0f);
    SkyDomeStars stars(sky);
    stars.Rebuild();
    EXPECT_EQ(stars.GetGlowCount(), 0u);
    qlr::Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(16, 64, 16)};
    pipeline.BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
    stars.Render(&pipeline, 0x50000000, 0x50000001);
    ASSERT_EQ(pipeline.GetAmbientSet(0).entries.Count(), 1u);

    // Glow gamma 2 and scale 5: the glow passes the stars whose point is
    // at least half the largest (magnitudes below about 2.52).
    Scalar("starsglowscale", 5.0f);
    Scalar("starsglowgamma", 2.0f);
    stars.Rebuild();
    EXPECT_EQ(stars.GetGlowCount(), 3u);
    pipeline.BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
    stars.Render(&pipeline, 0x50000000, 0x50000001);
    qlr::PipelineSet& set = pipeline.GetAmbientSet(0);
    ASSERT_EQ(set.entries.Count(), 2u);
    const qlr::MeshItem* star = set.entries[0].mesh;
    const qlr::MeshItem* glow = set.entries[1].mesh;
    EXPECT_EQ(star->sortKey, 0x50000000);
    EXPECT_EQ(glow->sortKey, 0x50000001);
    EXPECT_EQ(star->meshFlags & 0xFE0000u, qlr::SkyDomeRenderer::SKYMESH_STARS);
    EXPECT_EQ(glow->meshFlags & 0xFE0000u, qlr::SkyDomeRenderer::SKYMESH_STARGLOW);
    EXPECT_EQ(star->primitiveType, 1);
    EXPECT_EQ(star->vertexCount, 5);
    EXPECT_EQ(glow->primitiveCount, 3);
    // The shown one of the two position buffers, told by its device id.
    using render_fixture::BufferIdOf;
    ASSERT_NE(BufferIdOf(stars.GetPositionBuffer(stars.GetShownIndex())), 0u);
    ASSERT_NE(BufferIdOf(stars.GetStaticBuffer()), 0u);
    EXPECT_EQ(BufferIdOf(star->vertexBuffer), BufferIdOf(stars.GetPositionBuffer(stars.GetShownIndex())));
    EXPECT_EQ(BufferIdOf(star->vertexBuffer2), BufferIdOf(stars.GetStaticBuffer()));
    EXPECT_EQ(star->vertexStride2, 12);
    EXPECT_TRUE(identity::HoldsBlock(star->userData, stars.GetShaderParams()));
    EXPECT_EQ(stars.GetShaderParams().realStars, 1);
    // Real stars are not turned: the identity rotation.
    const float* v = stars.GetShaderParams().values;
    EXPECT_EQ(v[5], 1.0f);
    EXPECT_EQ(v[6], 0.0f);
    EXPECT_EQ(v[10], 1.0f);
    EXPECT_EQ(v[15], 1.0f);
}

TEST_F(StarsTest, TheSameSeedGivesTheSameRandomField)
{
    const auto field = [&](int seed, int count) {
        Int("starrandseed", seed);
        Int("starcount", count);
        SkyDomeStars stars(sky);
        qlr::SetRandomState(7);
        stars.Rebuild();
        EXPECT_FALSE(stars.IsReal());
        const qlr::VertexBuffer* b = stars.GetStaticBuffer();
        const auto* bytes = b->GetD3DBuffer()->Bits();
        return std::vector<unsigned char>(bytes, bytes + b->GetSize());
    };
    const std::vector<unsigned char> a = field(1000, 1000), b = field(1000, 1000), c = field(1001, 1000);
    ASSERT_EQ(a.size(), 1000u * 20u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Counts clamp to [1000, 100000].
    EXPECT_EQ(field(3, 10).size(), 1000u * 20u);
    EXPECT_EQ(field(3, 200000).size(), 100000u * 20u);
    // Unit directions, brightest first.
    std::vector<unsigned char> d = field(5, 1000);
    float x, y, z, first, last;
    std::memcpy(&x, &d[0], 4);
    std::memcpy(&y, &d[4], 4);
    std::memcpy(&z, &d[8], 4);
    EXPECT_NEAR(x * x + y * y + z * z, 1.0f, 1e-5f);
    std::memcpy(&first, &d[12], 4);
    std::memcpy(&last, &d[999 * 20 + 12], 4);
    EXPECT_GE(std::floor(first), std::floor(last));
}

TEST_F(StarsTest, ZenithAndHorizonDirections)
{
    const struct {
        double zd, az;
        float x, y, z;
    } cases[] = {{0.0, 123.0, 0.0f, 0.0f, 1.0f}, {90.0, 0.0, 0.0f, 1.0f, 0.0f}, {90.0, 90.0, 1.0f, 0.0f, 0.0f},
                 {180.0, 0.0, 0.0f, 0.0f, -1.0f}};
    for (const auto& c : cases) {
        const qlr::Vector3 d = SkyDomeStars::HorizonDirection(c.zd, c.az);
        EXPECT_NEAR(d.x, c.x, 1e-6f) << c.zd << " " << c.az;
        EXPECT_NEAR(d.y, c.y, 1e-6f);
        EXPECT_NEAR(d.z, c.z, 1e-6f);
    }
    // The celestial pole stands over the Earth's pole.
    qlr::StarsObserver observer;
    observer.place.latitude = 90.0;
    observer.currentDate = 2461000.5;
    qlr::SkyCatalogStar pole{};
    pole.dec = 90.0f;
    qlr::Vector3 d;
    ASSERT_TRUE(SkyDomeStars::PlaceStar(observer, pole, d));
    EXPECT_GT(d.z, 0.9999f);
}

TEST_F(StarsTest, ObserverClockBatchesJumpsAndSwaps)
{
    Write(stars_writer::Field(120, 120, 6.0f));
    Real(true);
    SkyDomeStars stars(sky);
    stars.SetObserverTime(2026, 6, 21, 22, 0, 0.0f, 0); // no observer yet: nothing
    stars.Rebuild();
    ASSERT_TRUE(stars.IsReal());
    ASSERT_EQ(stars.GetVisibleCount(), 120u);
    qlr::StarsObserver* o = stars.GetObserver();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ttMinusUt1, 69.0);

    stars.SetObserverPosition(49.5f, 14.25f);
    EXPECT_EQ(o->place.latitude, 49.5);
    stars.SetObserverTime(2026, 6, 21, 22, 0, 30.9f, 60);
    EXPECT_DOUBLE_EQ(o->startDate, qlr::AstroJulianDate(2026, 6, 21, 22.0 + 30.0 / 3600.0));
    EXPECT_EQ(o->currentDate, o->startDate);
    EXPECT_EQ(o->timeOffset, 60.0f);

    // 50 stars an update; the third completes the set and the buffers swap.
    EXPECT_EQ(stars.GetShownIndex(), 0u);
    EXPECT_EQ(stars.GetWrittenIndex(), 1u);
    stars.Advance(16.0f);
    EXPECT_EQ(o->batchCursor, 50);
    stars.Advance(16.0f);
    EXPECT_EQ(o->batchCursor, 100);
    EXPECT_EQ(stars.GetShownIndex(), 0u);
    stars.Advance(16.0f);
    EXPECT_EQ(stars.GetShownIndex(), 1u);
    EXPECT_EQ(stars.GetWrittenIndex(), 0u);
    EXPECT_FLOAT_EQ(stars.GetStarTime(), 48.0f);
    const qlr::VertexBuffer* shown = stars.GetPositionBuffer(1);
    for (unsigned i = 0; i < 120; ++i) {
        const float x = At<float>(shown, i * 12), y = At<float>(shown, i * 12 + 4), z = At<float>(shown, i * 12 + 8);
        ASSERT_NEAR(x * x + y * y + z * z, 1.0f, 1e-4f) << i;
    }
    // A jump of a minute recomputes every star at once.
    stars.Advance(60000.0f);
    EXPECT_EQ(stars.GetShownIndex(), 0u);
    EXPECT_EQ(o->batchCursor, 0);
    EXPECT_NEAR(o->currentDate - o->startDate, (48.0 + 60000.0) / 86400000.0, 1e-9);
}

TEST_F(StarsTest, DatesOutsideTheEphemerisKeepTheStars)
{
    Write(stars_writer::Field(60, 60, 6.0f));
    Real(true);
    SkyDomeStars stars(sky);
    stars.Rebuild();
    ASSERT_TRUE(stars.IsReal());
    stars.SetObserverTime(2026, 1, 1, 0, 0, 0.0f, 0);
    stars.Advance(60000.0f); // a full set in buffer 1
    ASSERT_EQ(stars.GetShownIndex(), 1u);
    const auto bytes = [&](qlr::uint i) {
        const qlr::VertexBuffer* b = stars.GetPositionBuffer(i);
        return std::vector<unsigned char>(b->GetD3DBuffer()->Bits(), b->GetD3DBuffer()->Bits() + b->GetSize());
    };
    const std::vector<unsigned char> shown = bytes(1), other = bytes(0);
    LogCapture log;
    stars.SetObserverTime(1500, 1, 1, 0, 0, 0.0f, 0);
    for (int i = 0; i < 3; ++i)
        stars.Advance(60000.0f);
    EXPECT_EQ(stars.GetShownIndex(), 1u);
    EXPECT_EQ(bytes(1), shown);
    EXPECT_EQ(bytes(0), other);
    ASSERT_EQ(log.lines.size(), 1u); // reported once
    EXPECT_EQ(log.lines[0].rfind("3 SkyDomeStars: the observer date", 0), 0u);
    // A date that is no number is refused the same way.
    stars.GetObserver()->startDate = NAN;
    stars.Advance(16.0f);
    EXPECT_EQ(bytes(0), other);
    // A served date places the stars again.
    stars.SetObserverTime(2026, 1, 1, 6, 0, 0.0f, 0);
    stars.Advance(60000.0f);
    EXPECT_EQ(stars.GetShownIndex(), 0u);
    EXPECT_NE(bytes(0), other);
}

} // namespace
