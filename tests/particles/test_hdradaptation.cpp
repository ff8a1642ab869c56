// The HDR measurement and eye adaptation: the measured rectangle, the
// reduction chain, the smoothing window, the aperture's movement with its
// bounds and mended first estimate, and the occlusion-query measures fed
// with scripted pixel counts through the smart-gamma effect.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "particles/qlr_hdrmeasure.h"
#include "smartgamma_fixture.h"

namespace {

using namespace smartgamma_fixture;

TEST(HDRMeasureRect, CropsTheBorderButKeepsTwentyTexels)
{
    struct Case {
        PPRect viewport;
        float border;
        PPRect measured;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1.0f, {950, 530, 20, 20}},
        {{0, 0, 1920, 1080}, 0.0f, {0, 0, 1920, 1080}},
        {{0, 0, 1920, 1080}, 0.5f, {480, 270, 960, 540}},
        {{100, 50, 800, 600}, 0.25f, {200, 125, 600, 450}},
        // Sides below 20 texels have no limit of their own.
        {{0, 0, 16, 1080}, 1.0f, {8, 530, 0, 20}},
        {{0, 0, 16, 12}, 0.5f, {4, 3, 8, 6}},
        // Never more than the whole side.
        {{0, 0, 16, 12}, 3.0f, {8, 6, 0, 0}},
        // A border outside 0..1 cuts nothing away.
        {{0, 0, 1920, 1080}, -0.5f, {0, 0, 1920, 1080}},
        {{0, 0, 1920, 1080}, std::numeric_limits<float>::quiet_NaN(), {0, 0, 1920, 1080}},
        {{0, 0, 1920, 1080}, 1e30f, {950, 530, 20, 20}},
    };
    for (const Case& c : cases) {
        const PPRect r = HDRMeasureRect(c.viewport, c.border);
        EXPECT_EQ(r.x, c.measured.x) << c.viewport.w << " " << c.border;
        EXPECT_EQ(r.y, c.measured.y) << c.viewport.w << " " << c.border;
        EXPECT_EQ(r.w, c.measured.w) << c.viewport.w << " " << c.border;
        EXPECT_EQ(r.h, c.measured.h) << c.viewport.w << " " << c.border;
    }
}

TEST(HDRReduction, LevelsOfAFullHdImage)
{
    struct Level {
        uint w, h;
        DownsizeMode mode;
        bool linear;
        uint samples;
    };
    struct Case {
        uint w, h;
        std::vector<Level> levels;
    };
    const Case cases[] = {
        {1920,
         1080,
         {{480, 270, DOWNSIZE_MODE1, true, 4},
          {120, 67, DOWNSIZE_MODE3, false, 4},
          {30, 16, DOWNSIZE_MODE2, false, 4},
          {7, 4, DOWNSIZE_MODE2, false, 4},
          {1, 1, DOWNSIZE_MODE2, false, 4}}},
        // Large later levels average colours linearly; a side that shrinks
        // by less than 3 takes 2 samples.
        {8192,
         6,
         {{2048, 1, DOWNSIZE_MODE1, true, 4},
          {512, 1, DOWNSIZE_MODE3, false, 4},
          {128, 1, DOWNSIZE_MODE2, false, 4},
          {32, 1, DOWNSIZE_MODE2, false, 4},
          {8, 1, DOWNSIZE_MODE2, false, 4},
          {2, 1, DOWNSIZE_MODE2, false, 4},
          {1, 1, DOWNSIZE_MODE2, false, 2}}},
        {4000,
         4000,
         {{1000, 1000, DOWNSIZE_MODE1, true, 4},
          {250, 250, DOWNSIZE_MODE0, true, 4},
          {62, 62, DOWNSIZE_MODE3, false, 4},
          {15, 15, DOWNSIZE_MODE2, false, 4},
          {3, 3, DOWNSIZE_MODE2, false, 4},
          {1, 1, DOWNSIZE_MODE2, false, 4}}},
        {20, 20, {{5, 5, DOWNSIZE_MODE1, true, 4}, {1, 1, DOWNSIZE_MODE3, false, 4}}},
        {1, 1, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        HDRReductionLevel levels[HDR_MAX_LEVELS];
        const uint n = PlanHDRReduction(c.w, c.h, levels);
        ASSERT_EQ(n, c.levels.size()) << c.w << "x" << c.h;
        for (uint i = 0; i < n; ++i) {
            EXPECT_EQ(levels[i].width, c.levels[i].w) << c.w << " level " << i;
            EXPECT_EQ(levels[i].height, c.levels[i].h) << c.w << " level " << i;
            EXPECT_EQ(levels[i].mode, c.levels[i].mode) << c.w << " level " << i;
            EXPECT_EQ(levels[i].linear, c.levels[i].linear) << c.w << " level " << i;
            EXPECT_EQ(levels[i].samples, c.levels[i].samples) << c.w << " level " << i;
        }
    }
    // Never more than eight levels.
    HDRReductionLevel levels[HDR_MAX_LEVELS];
    EXPECT_EQ(PlanHDRReduction(0xFFFFFFFFu, 3, levels), HDR_MAX_LEVELS);
}

TEST(LumHistory, FirstTwentySamples)
{
    struct Row {
        float x;
        uint index;
        int full;
        float average, smoothed;
    };
    // 50 ms frames: the smoothed value moves at most 4 a frame.
    const Row rows[] = {
        {40, 1u, 0, 40.0000f, 40.0000f},   {80, 2u, 0, 80.0000f, 80.0000f},   {120, 3u, 0, 106.6667f, 84.0000f},
        {200, 4u, 0, 130.0000f, 88.0000f}, {200, 5u, 0, 144.0000f, 92.0000f}, {200, 6u, 0, 153.3333f, 96.0000f},
        {200, 7u, 0, 160.0000f, 100.0000f}, {200, 8u, 0, 165.0000f, 104.0000f}, {200, 9u, 0, 168.8889f, 108.0000f},
        {200, 10u, 0, 172.0000f, 112.0000f}, {20, 11u, 0, 158.1818f, 116.0000f}, {20, 12u, 0, 146.6667f, 120.0000f},
        {20, 13u, 0, 136.9231f, 124.0000f}, {20, 14u, 0, 128.5714f, 128.0000f}, {20, 15u, 0, 121.3333f, 124.0000f},
        {20, 0u, 1, 115.0000f, 120.0000f},  {20, 1u, 1, 111.2500f, 116.0000f},  {20, 2u, 1, 105.0000f, 112.0000f},
        {20, 3u, 1, 98.7500f, 108.0000f},   {20, 4u, 1, 87.5000f, 104.0000f},
    };
    LumHistory h;
    int n = 0;
    for (const Row& r : rows) {
        h.Push(r.x, 50.0);
        ++n;
        EXPECT_EQ(h.latest, r.x) << n;
        EXPECT_EQ(h.index, r.index) << n;
        EXPECT_EQ(h.full, r.full) << n;
        EXPECT_NEAR(h.average, r.average, 1e-3) << n;
        EXPECT_NEAR(h.smoothed, r.smoothed, 1e-3) << n;
        EXPECT_EQ(h.IsWarmingUp(), n < 3) << n;
    }
}

// An adaptation after `frames` frames of one constant measurement.
struct Settled {
    HDRAdaptation adaptation;
    ViewCamera::Aperture record;
    uint frame = 0;

    void Params(float wanted, float maxAperture = 4.0f, float open = 20.0f)
    {
        adaptation.SetParams(record, maxAperture, 2.0f, wanted, 40.0f, open, 0.3f, 1.5f, 1.5f);
    }
    void Run(float value, uint frames, double sliceMs = 16.0)
    {
        for (uint i = 0; i < frames; ++i)
            adaptation.Advance(record, value, value, value, ++frame, sliceMs);
    }
};

TEST(HDRAdaptation, StartValuesAndParameters)
{
    HDRAdaptation a;
    EXPECT_EQ(a.frameStamp, 0u);
    EXPECT_EQ(a.maxAperture, 4.0f);
    EXPECT_EQ(a.closeRate, 20.0f);
    EXPECT_EQ(a.openRate, 20.0f);
    EXPECT_EQ(a.enlargeMin, 1.5f);
    EXPECT_FLOAT_EQ(a.errorThreshold, 2.0f / 255.0f);
    EXPECT_EQ(a.avgMeasure.GetSelector()[0], 1.0f);
    EXPECT_EQ(a.minMeasure.GetSelector()[1], 1.0f);
    EXPECT_EQ(a.maxMeasure.GetSelector()[2], 1.0f);
    EXPECT_FALSE(a.avgMeasure.IsReady());
    ViewCamera::Aperture record;
    EXPECT_EQ(record.worldLightFactor, 1.0f); // a camera without smart gamma keeps its sun

    struct Case {
        float maxAperture, wanted, close, open, enlargeMin;
        float storedMax, storedWanted, changed;
    };
    const Case cases[] = {
        {4.0f, 160.0f, 20.0f, 20.0f, 1.5f, 4.0f, 160.0f, 0.0f},
        {0.0f, 0.5f, 20.0f, 20.0f, 1.5f, 0.01f, 1.0f, 0.0f},
        {4.0f, 160.0f, 20.0005f, 20.0f, 1.5f, 4.0f, 160.0f, 0.0f},
        {4.0f, 160.0f, 20.0f, 25.0f, 1.5f, 4.0f, 160.0f, 1.0f},
        {4.0f, 160.0f, 20.0f, 25.0f, 2.0f, 4.0f, 160.0f, 1.0f},
        {4.0f, 160.0f, 20.0f, 25.0f, 2.0f, 4.0f, 160.0f, 0.0f},
    };
    for (const Case& c : cases) {
        a.SetParams(record, c.maxAperture, 2.0f, c.wanted, c.close, c.open, 0.3f, c.enlargeMin, 1.5f);
        EXPECT_EQ(a.maxAperture, c.storedMax);
        EXPECT_EQ(record.wantedBrightness, c.storedWanted);
        EXPECT_EQ(a.paramsChanged, c.changed) << c.close << " " << c.open << " " << c.enlargeMin;
    }
}

TEST(HDRAdaptation, SecondUpdateInOneFrameDoesNothing)
{
    Settled s;
    s.Params(160.0f);
    s.adaptation.Advance(s.record, 100, 50, 150, 7, 16.0);
    const float aperture = s.record.aperture;
    const uint index = s.adaptation.avgHistory.index;
    s.adaptation.Advance(s.record, 250, 250, 250, 7, 16.0);
    EXPECT_EQ(s.record.aperture, aperture);
    EXPECT_EQ(s.adaptation.avgHistory.index, index);
    EXPECT_EQ(s.adaptation.avgHistory.latest, 100.0f);
    EXPECT_EQ(s.adaptation.frameStamp, 7u);
    s.adaptation.Advance(s.record, 250, 250, 250, 8, 16.0);
    EXPECT_EQ(s.adaptation.avgHistory.latest, 250.0f);
}

// The aperture at which the tone curve gives `b` the brightness `w`.
float ApertureFor(float b, float w)
{
    float lo = 0.001f, hi = 16.0f;
    for (int i = 0; i < 200; ++i) {
        const float mid = 0.5f * (lo + hi);
        (HDRAdaptation::ToneCurve(mid, b) < w ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi);
}

TEST(HDRAdaptation, SmallErrorKeepsTheApertureUnlessParametersChanged)
{
    Settled s;
    s.Params(160.0f);
    s.Run(128.0f, 20);
    const float settled = ApertureFor(128.0f, 160.0f);
    s.record.aperture = settled;
    s.record.worldLightFactor = 9.0f; // nothing recomputes it while the error is small
    s.adaptation.enlargeMinFactor = 7.0f;
    s.Params(160.0f);
    s.Run(128.0f, 1);
    EXPECT_EQ(s.record.aperture, settled);
    EXPECT_EQ(s.record.worldLightFactor, 9.0f);
    EXPECT_EQ(s.adaptation.enlargeMinFactor, 7.0f);
    // A changed rate moves everything on, though the error is as small.
    s.adaptation.SetParams(s.record, 4.0f, 2.0f, 160.0f, 40.0f, 30.0f, 0.3f, 1.5f, 1.5f);
    s.Run(128.0f, 1);
    EXPECT_NEAR(s.record.aperture, settled, 1e-3);
    EXPECT_NEAR(s.record.worldLightFactor, s.record.aperture / 4.0f * 2.0f + 1.0f, 1e-5);
    EXPECT_NEAR(s.adaptation.enlargeMinFactor, 1.5f, 1e-3); // min and average agree: dl = 0.01
    // A brightness 3/255 off is not small.
    s.Params(160.0f + 3.0f / 255.0f * 2.0f, 4.0f, 30.0f);
    s.Run(128.0f, 1);
    EXPECT_GT(s.record.aperture, settled);
}

TEST(HDRAdaptation, ApertureStaysWithinTheMaximum)
{
    struct Case {
        float maxAperture, wanted, scene, limit;
    };
    const Case cases[] = {
        {4.0f, 255.0f, 1.0f, 4.0f},   // a dark scene opens to the maximum
        {4.0f, 1.0f, 255.0f, -4.0f},  // a bright one closes to its negative
        {0.0f, 255.0f, 1.0f, 0.01f},  // a maximum of 0 still moves by 0.01
        {0.0f, 1.0f, 255.0f, -0.01f},
    };
    for (const Case& c : cases) {
        Settled s;
        for (int i = 0; i < 50; ++i) {
            s.Params(c.wanted, c.maxAperture, 200.0f);
            s.Run(c.scene, 1, 100.0);
            ASSERT_LE(std::fabs(s.record.aperture), std::fabs(c.limit) + 1e-6f) << i;
        }
        EXPECT_FLOAT_EQ(s.record.aperture, c.limit);
        EXPECT_FLOAT_EQ(s.record.worldLightFactor, c.limit > 0 ? 3.0f : -1.0f);
    }
}

TEST(HDRAdaptation, FirstEstimateStaysFiniteForAnyWantedBrightness)
{
    for (float wanted : {160.0f, 254.0f, 255.0f, 300.0f}) {
        Settled s;
        s.Params(wanted);
        s.Run(128.0f, 3);
        EXPECT_TRUE(std::isfinite(s.record.aperture)) << wanted;
        EXPECT_TRUE(std::isfinite(s.record.worldLightFactor)) << wanted;
        EXPECT_LE(std::fabs(s.record.aperture), 4.0f) << wanted;
    }
    // The estimate of the first frame maps B to W.
    Settled s;
    s.Params(160.0f);
    s.adaptation.Advance(s.record, 128.0f, 128.0f, 128.0f, 1, 0.0);
    const float d = 160.0f / 255.0f;
    EXPECT_FLOAT_EQ(s.record.aperture, (128.0f / 255.0f - d) - std::log(1.0f - d));
}

TEST(HDRAdaptation, AFirstEstimateWithoutANumberLeavesTheAperture)
{
    Settled s;
    s.Params(160.0f);
    s.record.aperture = 0.5f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    s.adaptation.Advance(s.record, nan, nan, nan, ++s.frame, 16.0);
    EXPECT_EQ(s.record.aperture, 0.5f);
    EXPECT_EQ(s.record.worldLightFactor, 1.0f);
    // The next measurement replaces the bad one, and the estimate is made.
    s.adaptation.Advance(s.record, 128.0f, 128.0f, 128.0f, ++s.frame, 0.0);
    const float d = 160.0f / 255.0f;
    EXPECT_FLOAT_EQ(s.record.aperture, (128.0f / 255.0f - d) - std::log(1.0f - d));
}

// The effect measuring camera 0 of the fixture's world.
class HDRMeasureTest : public SmartGammaTest {
protected:
    void SetUp() override
    {
        SmartGammaTest::SetUp();
        // The measurement alone, besides the final pass.
        material->SetScalar(MatSmartGamma::MV_BLOOM_MULTIPLIER, 0.0f);
    }
    // The three measures of one frame, in order (average, minimum,
    // maximum), answer these pixel counts after `polls` polls each.
    void Script(uint avg, uint min, uint max, uint polls)
    {
        device()->ScriptOcclusionResult(avg, polls);
        device()->ScriptOcclusionResult(min, polls);
        device()->ScriptOcclusionResult(max, polls);
    }
    float Latest(const LumHistory& h) const { return h.latest; }
};

TEST_F(HDRMeasureTest, ReductionLevelsOfAFullHdImage)
{
    UseTarget(1920, 1080);
    const auto draws = Frame();
    struct Pass {
        const char* macros;
        uint filter, w, h;
    };
    const Pass passes[] = {
        {"COLLUM SAMP=3", 2, 480, 270}, {"AVGLUM SAMP=4", 1, 120, 67}, {"AVG SAMP=4", 1, 30, 16},
        {"AVG SAMP=4", 1, 7, 4},        {"AVG SAMP=4", 1, 1, 1},
    };
    ASSERT_EQ(draws.size(), 5u + 3u + 1u);
    for (uint i = 0; i < 5; ++i) {
        const gfx::DrawSnapshot* d = draws[i];
        EXPECT_EQ(ShaderName(d->pixelShaderLabel), "ps_sgdownsize");
        std::string got;
        for (const std::string& m : MacroSet(d->pixelShaderLabel))
            got += (got.empty() ? "" : " ") + m;
        EXPECT_EQ(got, passes[i].macros) << i;
        EXPECT_EQ(d->samplerStates[0][gfx::SAMP_MINFILTER], passes[i].filter) << i;
        EXPECT_EQ(d->viewport.width, passes[i].w) << i;
        EXPECT_EQ(d->viewport.height, passes[i].h) << i;
    }
    const float selectors[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (uint i = 0; i < 3; ++i) {
        const gfx::DrawSnapshot* d = draws[5 + i];
        EXPECT_EQ(d->pixelShaderLabel.find("ps_hdr_measure"), 0u) << d->pixelShaderLabel;
        EXPECT_EQ(d->viewport.width, 256u);
        EXPECT_EQ(d->viewport.height, 4u);
        for (uint k = 0; k < 4; ++k)
            EXPECT_EQ(d->psFloat[0][k], selectors[i][k]) << i;
        // The last level's texture is 1 x 1.
        for (uint k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(d->psFloat[1][k], 0.5f) << i;
        EXPECT_EQ(d->samplerStates[0][gfx::SAMP_MINFILTER], 1u);
        EXPECT_NE(d->textures[1], 0u);
    }
    EXPECT_EQ(ShaderName(draws[8]->pixelShaderLabel), "ps_sgfinal");
    EXPECT_EQ(draws[8]->viewport.width, 1920u);

    // The full border measures the central 20 x 20 texels.
    material->SetScalar(MatSmartGamma::MV_HDR_BORDER, 1.0f);
    const auto cropped = Frame();
    ASSERT_EQ(cropped.size(), 2u + 3u + 1u);
    const gfx::DrawSnapshot* first = cropped[0];
    EXPECT_EQ(first->viewport.width, 5u);
    EXPECT_TRUE(MacroSet(first->pixelShaderLabel).count("CLAMP"));
    const float clamp[4] = {969.5f / 1920, 549.5f / 1080, 950.5f / 1920, 530.5f / 1080};
    for (uint k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(first->psFloat[0][k], clamp[k]) << k;
    EXPECT_EQ(cropped[1]->viewport.width, 1u);
    EXPECT_TRUE(MacroSet(cropped[1]->pixelShaderLabel).count("AVGLUM"));
}

TEST_F(HDRMeasureTest, CountsArriveOneOrTwoFramesLate)
{
    UseTarget(64, 64);
    HDRAdaptation* a = nullptr;
    struct Step {
        uint avg, min, max, polls; // scripted for this frame's queries
        float seenAvg, seenMin, seenMax; // what the frame measured
    };
    const Step steps[] = {
        // Nothing older yet: the defaults (the histories' latest, 0).
        {400, 200, 800, 0, 0, 0, 0},
        // The first frame's counts, one frame late.
        {480, 240, 960, 1, 100, 50, 200},
        // The second frame's counts are not ready yet; the first frame's
        // are the newest that are.
        {520, 260, 1024, 1, 100, 50, 200},
        // The second frame's, two frames late (the third's still wait).
        {1028, 1027, 4000, 0, 120, 60, 240},
        // Above 1027 pixels is no brightness: the look goes back to the
        // third frame's counts; 1027 pixels are brightness 256.
        {600, 300, 800, 0, 130, 256, 256},
    };
    int n = 0;
    for (const Step& s : steps) {
        Script(s.avg, s.min, s.max, s.polls);
        Frame();
        a = Adaptation();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(Latest(a->avgHistory), s.seenAvg) << n;
        EXPECT_EQ(Latest(a->minHistory), s.seenMin) << n;
        EXPECT_EQ(Latest(a->maxHistory), s.seenMax) << n;
        ++n;
    }
    EXPECT_TRUE(a->avgMeasure.IsReady());
}

TEST_F(HDRMeasureTest, RefusedQueriesLeaveTheDefaultsAndTheExposureStill)
{
    UseTarget(64, 64);
    device()->RefuseQueries(true);
    // A camera settled on a brightness of 128.
    auto* adaptation = new HDRAdaptation();
    Record().adaptation = adaptation;
    adaptation->SetParams(Record(), 4.0f, 2.0f, 160.0f, 40.0f, 20.0f, 0.3f, 1.5f, 1.5f);
    for (uint f = 1; f <= 20; ++f)
        adaptation->Advance(Record(), 128.0f, 128.0f, 128.0f, 1000 + f, 16.0);
    const float settled = ApertureFor(128.0f, 160.0f);
    Record().aperture = settled;
    Record().worldLightFactor = 1.5f;
    for (int i = 0; i < 5; ++i) {
        const auto draws = Frame();
        EXPECT_EQ(Count(draws, "ps_hdr_measure"), 0u);
        EXPECT_FALSE(adaptation->avgMeasure.IsReady());
        EXPECT_EQ(adaptation->avgHistory.latest, 128.0f);
        EXPECT_EQ(Record().aperture, settled);
        EXPECT_EQ(Record().worldLightFactor, 1.5f);
    }
    // Queries the device makes again are taken up.
    device()->RefuseQueries(false);
    Frame();
    EXPECT_TRUE(adaptation->avgMeasure.IsReady());
}

TEST_F(HDRMeasureTest, WorldLightFollowsTheCamerasAperture)
{
    UseTarget(64, 64);
    world->UpdateWorldLight(1.0f);
    // A dark scene (every count 0) opens the aperture frame by frame.
    for (int i = 0; i < 30; ++i)
        Frame();
    const ViewCamera::Aperture& r = Record();
    EXPECT_GT(r.aperture, 0.0f);
    EXPECT_LE(r.aperture, 4.0f);
    EXPECT_NEAR(r.worldLightFactor, r.aperture / 4.0f * 2.0f + 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(world->UpdateWorldLightHDR(0), r.worldLightFactor);
    // The final pass reads the aperture and the smoothed average as they
    // were before the frame's measurement.
    const float aperture = r.aperture;
    const float mean = Adaptation()->avgHistory.smoothed / 255.0f;
    const gfx::DrawSnapshot* last = Final(Frame());
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->psFloat[6][1], std::fmax(aperture, 0.001f));
    EXPECT_FLOAT_EQ(last->psFloat[5][2], mean);
    // A second camera adapts on its own.
    effect->Render(PPSTAGE_LAST, pipeline.get(), 1, world.get(), nullptr, material);
    ASSERT_NE(world->GetCameraAperture(1)->adaptation, nullptr);
    ASSERT_NE(Adaptation(), nullptr);
    EXPECT_FALSE(
        IsSameAdaptation(dynamic_cast<HDRAdaptation*>(world->GetCameraAperture(1)->adaptation), Adaptation()));
    EXPECT_NE(dynamic_cast<HDRAdaptation*>(world->GetCameraAperture(1)->adaptation), nullptr);
}

} // namespace
