// Lightning: the kinds and the limit of live lightnings, the thunder's
// delay and direction, peaks outside [0, 1], the fade, the draw entry of a
// bolt, and the light that bolts and flashes give the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skylightning.h"
#include "environment/qlr_skylightningbolt.h"
#include "environment/qlr_skythunderevent.h"

using qlr::SkyDomeRenderer;
using qlr::SkyLightningDesc;

namespace {

class ThunderLog : public qlr::EventHandler {
public:
    int HandleEvent(const qlr::Event& event) override
    {
        if (const auto* thunder = qlr::SkyThunderEvent::SafeCast(const_cast<qlr::Event*>(&event)))
            heard.push_back(*thunder);
        return 1;
    }
    std::vector<qlr::SkyThunderEvent> heard;
};

SkyLightningDesc Bolt(float start, float duration, float peak)
{
    SkyLightningDesc d;
    d.kind = SkyLightningDesc::BOLT;
    d.start = start;
    d.duration = duration;
    d.peak = peak;
    d.size = 100.0f;
    d.zenith = 1.2f;
    d.azimuth = 0.4f;
    d.angle = 2.0f;
    d.color = qlr::FColor{1.0f, 0.5f, 0.25f, 1.0f};
    return d;
}

TEST(SkyLightning, KindsAndTheLimitOfLiveLightnings)
{
    SkyDomeRenderer sky;
    for (int kind : {0, 4, -1}) {
        SkyLightningDesc d = Bolt(0.0f, 10.0f, 0.5f);
        d.kind = kind;
        sky.AddLightning(d);
    }
    EXPECT_EQ(sky.GetLightningCount(), 0u);
    for (int i = 0; i < 40; ++i) {
        SkyLightningDesc d = Bolt(0.0f, 1000.0f, 0.5f);
        d.kind = 1 + i % 3;
        sky.AddLightning(d);
    }
    EXPECT_EQ(sky.GetLightningCount(), 40u);
    sky.AddLightning(Bolt(0.0f, 1000.0f, 0.5f));
    EXPECT_EQ(sky.GetLightningCount(), 40u);
    // Descriptions holding numbers that are no numbers are refused.
    SkyDomeRenderer other;
    SkyLightningDesc bad = Bolt(NAN, 10.0f, 0.5f);
    other.AddLightning(bad);
    bad = Bolt(0.0f, 10.0f, 0.5f);
    bad.angle = INFINITY;
    other.AddLightning(bad);
    bad = Bolt(0.0f, 10.0f, 0.5f);
    bad.kind = SkyLightningDesc::FLASH;
    bad.intensity = NAN;
    other.AddLightning(bad);
    EXPECT_EQ(other.GetLightningCount(), 0u);
    EXPECT_EQ(sky.GetLightning(0)->GetKind(), 1);
    EXPECT_EQ(sky.GetLightning(1)->GetKind(), 2);
    EXPECT_EQ(sky.GetLightning(2)->GetKind(), 3);
    // All end together and leave on the first advance that finds them past
    // their end.
    sky.Update(1000.0f);
    sky.Update(1.0f);
    EXPECT_EQ(sky.GetLightningCount(), 40u);
    sky.Update(0.0f);
    EXPECT_EQ(sky.GetLightningCount(), 0u);
}

TEST(SkyLightning, ThunderComesWhenTheSoundHasCoveredTheDistance)
{
    SkyDomeRenderer sky;
    ThunderLog log;
    sky.SetSkyEventHandler(&log);
    SkyLightningDesc d = Bolt(0.0f, 0.2f, 0.5f);
    d.flags = SkyLightningDesc::THUNDER;
    d.distance = 1000.0f;
    d.zenith = 1.0f;
    d.azimuth = 2.0f;
    sky.AddLightning(d);
    ASSERT_EQ(sky.GetLightningCount(), 1u);
    EXPECT_NEAR(sky.GetLightning(0)->GetThunderTime(), 94.697f, 1e-3f);
    EXPECT_NEAR(sky.GetLightning(0)->GetRemovalTime(), 94.697f, 1e-3f);
    sky.Update(94.6f);
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(sky.GetLightningCount(), 1u); // past its end, waiting for its thunder
    sky.Update(0.1f);
    ASSERT_EQ(log.heard.size(), 1u);
    EXPECT_FLOAT_EQ(log.heard[0].GetDistance(), 1000.0f);
    EXPECT_NEAR(log.heard[0].GetDirection().x, std::sin(1.0f) * std::cos(2.0f), 1e-6f);
    EXPECT_NEAR(log.heard[0].GetDirection().z, std::cos(1.0f), 1e-6f);
    EXPECT_TRUE(log.heard[0].HasType(0) && log.heard[0].HasType(1) && log.heard[0].HasType(qlr::TYPEID_EVENT));
    sky.Update(0.1f);
    EXPECT_EQ(sky.GetLightningCount(), 0u);
    EXPECT_EQ(log.heard.size(), 1u);

    // Events the renderer is handed go to the same handler.
    sky.HandleEvent(qlr::SkyThunderEvent(5.0f, qlr::Vector3(0.0f, 0.0f, 1.0f)));
    ASSERT_EQ(log.heard.size(), 2u);
    EXPECT_FLOAT_EQ(log.heard[1].GetDistance(), 5.0f);
    log.heard.pop_back();

    // Without a handler nothing is sent, and the thunder is done with.
    sky.SetSkyEventHandler(nullptr);
    sky.AddLightning(d);
    sky.Update(100.0f);
    ASSERT_EQ(sky.GetLightningCount(), 1u);
    EXPECT_FALSE(sky.GetLightning(0)->IsThunderPending());
    EXPECT_EQ(log.heard.size(), 1u);
}

TEST(SkyLightning, PeaksAreClampedAndTheFadeNeverDividesByZero)
{
    SkyDomeRenderer sky;
    sky.AddLightning(Bolt(10.0f, 100.0f, 2.0f));
    sky.AddLightning(Bolt(10.0f, 100.0f, -1.0f));
    EXPECT_FLOAT_EQ(sky.GetLightning(0)->GetPeakTime(), 110.0f);
    EXPECT_FLOAT_EQ(sky.GetLightning(1)->GetPeakTime(), 10.0f);
    // Before its begin a lightning is dark and draws nothing of itself.
    EXPECT_EQ(sky.GetLightning(0)->GetFade(), 0.0f);
    sky.Update(10.0f);
    for (qlr::uint i = 0; i < 2; ++i)
        EXPECT_TRUE(std::isfinite(sky.GetLightning(i)->GetFade()));
    EXPECT_FLOAT_EQ(sky.GetLightning(1)->GetFade(), 0.0f); // begin = peak: S(0 / 0.01)
    sky.Update(50.0f);
    EXPECT_FLOAT_EQ(sky.GetLightning(0)->GetFade(), 0.5f); // S(0.5) on the way up
    EXPECT_FLOAT_EQ(sky.GetLightning(1)->GetFade(), 0.5f); // S(0.5) on the way down
}

TEST(SkyLightning, BoltDrawEntryAndQuad)
{
    SkyDomeRenderer sky;
    SkyLightningDesc d = Bolt(0.0f, 100.0f, 1.0f);
    d.image = 3;
    d.glowIntensity = 2.0f;
    sky.AddLightning(d);
    sky.Update(50.0f);
    const auto* bolt = static_cast<const qlr::SkyLightningBolt*>(sky.GetLightning(0));
    const float* q = bolt->GetQuad();
    const float s = 100.0f * std::sin(1.2f), h = 100.0f * std::cos(1.2f);
    const float a = 2.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(q[0], std::cos(0.4f + a) * s, 1e-4f);
    EXPECT_NEAR(q[5], std::sin(0.4f - a) * s, 1e-4f);
    EXPECT_NEAR(q[2], h, 1e-4f);
    EXPECT_EQ(q[10], 0.0f);
    EXPECT_EQ(q[3], 1.0f);
    // Image 3 of 8 (the sky material's default count).
    EXPECT_FLOAT_EQ(q[16], 3.0f / 8.0f);
    EXPECT_FLOAT_EQ(q[20], 4.0f / 8.0f);
    EXPECT_FLOAT_EQ(q[29], 1.0f);
    const qlr::SkyLightning::DrawBlock& block = bolt->GetDrawBlock();
    EXPECT_EQ(bolt->GetSlot(), 0);
    EXPECT_FLOAT_EQ(block.colors[0].r, 1.0f * 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(block.colors[0].a, 0.5f); // before the peak: the fade
    EXPECT_FLOAT_EQ(block.quads[0][0], q[0]);
    EXPECT_EQ(block.quads[1][0], 0.0f);
}

// A glow is a rhombus around its direction at the size's distance,
// as tall as wide times 1 - zenith / 90 degrees: flat at the horizon.
TEST(SkyLightning, GlowRhombusAroundItsDirection)
{
    for (float zenith : {0.4f, 1.0f, 1.5707964f}) {
        SkyDomeRenderer sky;
        SkyLightningDesc d = Bolt(0.0f, 100.0f, 0.5f);
        d.kind = SkyLightningDesc::GLOW;
        d.zenith = zenith;
        d.angle = 5.0f;
        d.image = 1;
        sky.AddLightning(d);
        const auto* glow = static_cast<const qlr::SkyLightningBolt*>(sky.GetLightning(0));
        const float* q = glow->GetQuad();
        const qlr::Vector3 dir(std::sin(zenith) * std::cos(0.4f), std::sin(zenith) * std::sin(0.4f), std::cos(zenith));
        const auto corner = [&](int i) { return qlr::Vector3(q[4 * i], q[4 * i + 1], q[4 * i + 2]); };
        const auto dot = [](const qlr::Vector3& a, const qlr::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
        // Its centre lies on the direction's line, every corner in the plane
        // across it.
        const qlr::Vector3 centre = (corner(1) + corner(2)) * 0.5f;
        const float along = dot(centre, dir);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(dot(corner(i), dir), along, 1e-3f) << zenith << " " << i;
        const qlr::Vector3 across = corner(2) - corner(1);
        const qlr::Vector3 tall = corner(0) - corner(3);
        const float f = 1.0f - zenith / 1.5707964f;
        EXPECT_NEAR(std::sqrt(dot(tall, tall)), f * std::sqrt(dot(across, across)), 1e-3f) << zenith;
        EXPECT_NEAR(dot(tall, across), 0.0f, 1e-2f);
        EXPECT_FLOAT_EQ(q[16], 1.0f / 8.0f); // image 1 of the 8 glows
    }
}

// S(u) = 0.7 for the fade that gives a bolt weight 0.7.
float FadeInput(float target)
{
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 60; ++i) {
        const float mid = 0.5f * (lo + hi);
        (3.0f * mid * mid - 2.0f * mid * mid * mid < target ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi);
}

TEST(SkyLightning, BoltLightTakesOverFromTheSun)
{
    SkyDomeRenderer sky;
    sky.GetParams().values[qlr::SkyDomeParameters::GlobDirIntensity] = 2.0f;
    SkyLightningDesc d = Bolt(0.0f, 1000.0f, 1.0f);
    d.intensity = 3.0f;
    sky.AddLightning(d);
    sky.Update(1000.0f * FadeInput(0.7f));
    sky.Update(0.0f); // the light follows the lightnings as the last advance left them
    const qlr::LightningLight& light = sky.GetLightningLight();
    ASSERT_TRUE(light.active);
    EXPECT_NEAR(light.weight, 0.7f, 1e-4f);
    EXPECT_NEAR(light.lightFactor, 0.352f, 1e-3f);
    EXPECT_FLOAT_EQ(light.zenith, 1.2f);
    EXPECT_NEAR(light.color.r, 3.0f * 0.7f, 1e-3f);
    EXPECT_NEAR(sky.GetDirectIntensity(), 2.0f * 0.352f, 2e-3f);
    EXPECT_EQ(sky.GetDirectIntensityNoLightning(), 2.0f);
    EXPECT_NEAR(sky.GetDiffuseColor().g, 3.0f * 0.7f * 0.5f, 1e-3f);

    // A flash lights the ambient light and both fog colours.
    SkyDomeRenderer flashSky;
    SkyLightningDesc f;
    f.kind = SkyLightningDesc::FLASH;
    f.duration = 100.0f;
    f.peak = 1.0f;
    f.color = qlr::FColor{1.0f, 1.0f, 1.0f, 1.0f};
    flashSky.AddLightning(f);
    flashSky.Update(100.0f);
    flashSky.Update(0.0f);
    EXPECT_FALSE(flashSky.GetLightningLight().active);
    const qlr::FColor base = [&] {
        qlr::FColor c;
        c.r = flashSky.GetParams().values[qlr::SkyDomeParameters::GlobAmbColor];
        return c;
    }();
    EXPECT_NEAR(flashSky.GetAmbientColor().r, base.r * 2.0f, 1e-5f);
    qlr::FColor back, front;
    flashSky.GetFogColors(back, front);
    EXPECT_NEAR(front.r, flashSky.GetParams().values[qlr::SkyDomeParameters::FogColor] + 0.25f, 1e-5f);
}

} // namespace
