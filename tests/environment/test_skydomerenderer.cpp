// The sky dome renderer: preset application (time and weather folded into
// range, the start time of "default weather", blending and switching
// between presets), the turbidity's limits, the planets a preset brings,
// and what it queues into a pipeline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "environment/qlr_skydomegeometry.h"
#include "environment/qlr_skydomelayer_staticcloud.h"
#include "environment/qlr_skydomeplanet.h"
#include "environment/qlr_skydomestars.h"
#include "environment/qlr_skydomerenderer.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"
#include "sky_fixture.h"
#include "sky_material.h"
#include "support/log_capture.h"
#include "support/identity.h"
#include "support/render_fixture.h"
#include "world/pipeline_fixture.h"
#include "world/qlr_atmospheresetting.h"
#include "world/qlr_camera.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_skypresetmanager.h"
#include "world/qlr_worldmanager.h"

using qlr::AtmosphereSetting;
using qlr::SkyDomeRenderer;
using render_fixture::BufferIdOf;

namespace {

// A world manager, current while it lives, with the default preset and
// two more.
struct SkyManager {
    qlr::WorldManager* saved = qlr::g_pWorldManager;
    qlr::WorldManager manager;
    SkyManager()
    {
        manager.SetCurrent();
        manager.LoadSkyPresets(qlr::CStr(), false);
        presets().AddPreset(AtmosphereSetting(qlr::CStr("storm")));
        presets().AddPreset(AtmosphereSetting(qlr::CStr("dusk")));
    }
    ~SkyManager() { qlr::g_pWorldManager = saved; }
    qlr::SkyPresetManager& presets() { return *manager.GetSkyPresets(); }
    const AtmosphereSetting& preset(const char* name) { return *presets().FindPreset(qlr::CStr(name)); }
};

// The renderer owns its planets, geometry and lightnings: it is not copied.
static_assert(!std::is_copy_constructible_v<SkyDomeRenderer> && !std::is_copy_assignable_v<SkyDomeRenderer>);

TEST(SkyDomeRenderer, OnePresetFoldsTimeAndWeatherIntoRange)
{
    SkyDomeRenderer sky;
    const AtmosphereSetting preset(qlr::CStr("fair"));
    const struct {
        float time, weather, storedTime, storedWeather;
    } cases[] = {{-0.25f, 2.0f, 0.75f, 1.0f}, {3.5f, -1.0f, 0.5f, 0.0f}, {0.3f, 0.4f, 0.3f, 0.4f},
                 {NAN, NAN, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        sky.SetPreset(preset, c.time, c.weather);
        EXPECT_FLOAT_EQ(sky.GetActSetting().time, c.storedTime) << c.time;
        EXPECT_FLOAT_EQ(sky.GetActSetting().weather, c.storedWeather) << c.time;
        EXPECT_EQ(sky.GetActSetting().blend, 0.0f);
        EXPECT_STREQ(sky.GetPresetName(), "fair");
        EXPECT_TRUE(sky.IsRecomputePending());
    }
    for (const auto& c : {std::pair<float, float>{0.0f, 1.9f}, {40.0f, 16.0f}, {7.5f, 7.5f}}) {
        sky.SetTurbidity(c.first);
        EXPECT_FLOAT_EQ(sky.GetTurbidity(), c.second);
    }
    sky.SetTurbidity(0.0f);
    EXPECT_FLOAT_EQ(sky.GetTurbidity01(), 0.0f);
    sky.SetTurbidity(40.0f);
    EXPECT_FLOAT_EQ(sky.GetTurbidity01(), 1.0f);
}

TEST(SkyDomeRenderer, LoadStartsTheDefaultWeatherAtItsStartTime)
{
    SkyManager sky;
    // The sun rises at 0.25 and culminates at 0.5: the start time counts
    // the rise twice, 0.75.
    qlr::SkyStaticParamsPlanet& sun = sky.presets().GetPreset(0).GetPlanets()[0];
    sun.startTime = 0.25f;
    sun.azimuthStart = 0.0f;
    sun.azimuthEnd = 3.14159265f;
    LogCapture log;
    SkyDomeRenderer renderer;
    EXPECT_TRUE(renderer.Load());
    EXPECT_STREQ(renderer.GetPresetName(), "default weather");
    EXPECT_NEAR(renderer.GetActSetting().time, 0.75f, 1e-5f);
    EXPECT_FALSE(renderer.IsRecomputePending());
    EXPECT_EQ(renderer.GetSkyRadius(), 10000.0f);
    EXPECT_EQ(renderer.GetSimTime(), 0.0f);
    EXPECT_NEAR(renderer.GetColorModel().GetMieAngular().x, 0.00133379f, 1e-7f);
    // No material system here: no sun material.
    EXPECT_EQ(log.lines, std::vector<std::string>{"4 Skysun material undefined"});
}

TEST(SkyDomeRenderer, LoadWithoutPresetsAsksForTheDefaultOnes)
{
    qlr::WorldManager* saved = qlr::g_pWorldManager;
    {
        qlr::WorldManager manager;
        manager.SetCurrent();
        LogCapture log;
        SkyDomeRenderer renderer;
        renderer.Load();
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines[0], "0 ERROR SkyDomeRenderer::Load : No presets are loaded, initializing with default one");
        ASSERT_NE(manager.GetSkyPresets(), nullptr);
        EXPECT_STREQ(renderer.GetPresetName(), "default weather");
    }
    qlr::g_pWorldManager = saved;
}

TEST(SkyDomeRenderer, PresetChangesBlendAndSwitch)
{
    SkyManager sky;
    SkyDomeRenderer renderer;
    renderer.SetPreset(sky.preset("dusk"), 0.5f, 0.0f);
    const AtmosphereSetting& storm = sky.preset("storm");

    // A blend too small to see applies the current preset alone.
    renderer.OnPresetsChange(0.25f, 0.5f, 0.00005f, &storm, true);
    EXPECT_STREQ(renderer.GetPresetName(), "dusk");
    EXPECT_EQ(renderer.GetActSetting().blend, 0.0f);
    EXPECT_STREQ(renderer.GetActSetting().second, "");
    EXPECT_FLOAT_EQ(renderer.GetActSetting().time, 0.25f);

    // Half way: the active setting names the second preset.
    renderer.OnPresetsChange(1.25f, 3.0f, 0.5f, &storm, true);
    EXPECT_STREQ(renderer.GetPresetName(), "dusk");
    EXPECT_FLOAT_EQ(renderer.GetActSetting().blend, 0.5f);
    EXPECT_FLOAT_EQ(renderer.GetActSetting().weather, 1.0f);
    EXPECT_FLOAT_EQ(renderer.GetActSetting().time, 0.25f);
    EXPECT_STREQ(renderer.GetActSetting().second, "storm");

    // At the end with switchAtEnd the second preset becomes the current one.
    renderer.OnPresetsChange(0.25f, 0.0f, 1.0f, &storm, true);
    EXPECT_STREQ(renderer.GetPresetName(), "storm");

    // A second preset whose name does not fit is cut, and the cut reported.
    AtmosphereSetting longName(qlr::CStr(std::string(300, 'x').c_str()));
    LogCapture log;
    renderer.OnPresetsChange(0.25f, 0.0f, 0.5f, &longName, false);
    EXPECT_EQ(std::strlen(renderer.GetActSetting().second), SkyDomeRenderer::NAME_LENGTH - 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("cut to 255"), std::string::npos);

    // A current preset that went away is reported; the sky stays.
    renderer.SetPreset(AtmosphereSetting(qlr::CStr("gone")), 0.1f, 0.0f);
    log.lines.clear();
    renderer.OnPresetsChange(0.6f, 0.0f, 0.5f, &storm, false);
    EXPECT_EQ(log.lines, std::vector<std::string>{"0 Cannot find current sky preset gone"});
    EXPECT_FLOAT_EQ(renderer.GetActSetting().time, 0.1f);

    // By name: found at noon in fair weather, or reported.
    EXPECT_TRUE(renderer.SetPreset(qlr::CStr("storm"), false));
    EXPECT_STREQ(renderer.GetPresetName(), "storm");
    EXPECT_FLOAT_EQ(renderer.GetActSetting().time, 0.5f);
    log.lines.clear();
    EXPECT_FALSE(renderer.SetPreset(qlr::CStr("nowhere"), true));
    EXPECT_EQ(log.lines, std::vector<std::string>{"0 Cannot find sky preset nowhere"});
}

TEST(SkyDomeRenderer, BlendsOfTwoAndThreePresets)
{
    SkyDomeRenderer sky;
    AtmosphereSetting a(qlr::CStr("a")), b(qlr::CStr("b")), c(qlr::CStr("c"));
    qlr::SkyDomeParameters pa, pb, pc;
    qlr::SkyDomeLayerDynParams clouds;
    a.GetCurrentSky(pa, clouds, 0.4f, 0.0f);
    b.GetCurrentSky(pb, clouds, 0.4f, 1.0f);
    c.GetCurrentSky(pc, clouds, 0.4f, 0.5f);
    const float* va = pa.values;
    const float* vb = pb.values;
    sky.SetPreset(a, b, 0.4f, 0.0f, 1.0f, 0.25f);
    for (qlr::uint i = 0; i < qlr::SkyDomeParameters::kCount; ++i)
        ASSERT_NEAR(sky.GetParams().values[i], va[i] + (vb[i] - va[i]) * 0.25f, 1e-4f * (1.0f + std::fabs(va[i])));
    EXPECT_STREQ(sky.GetPresetName(), ""); // the blends leave the current preset
    sky.SetPreset(a, b, c, 0.5f, 0.25f, 0.5f, 0.4f, 0.0f, 1.0f, 0.5f);
    for (qlr::uint i = 0; i < qlr::SkyDomeParameters::kCount; ++i)
        ASSERT_NEAR(sky.GetParams().values[i], 0.5f * va[i] + 0.25f * vb[i] + 0.5f * pc.values[i],
                    1e-4f * (1.0f + std::fabs(va[i])));
}

void SetPlanetCount(AtmosphereSetting& preset, qlr::uint count)
{
    qlr::Array<qlr::SkyStaticParamsPlanet>& planets = preset.GetPlanets().GetPlanets();
    planets.Clear();
    for (qlr::uint i = 0; i < count; ++i)
        planets.Insert(qlr::SkyStaticParamsPlanet());
}

TEST(SkyDomeRenderer, PresetPlanetsKeepOrRecreateThePlanets)
{
    SkyManager sky;
    auto* m1 = new qlr::Material(nullptr, "sun");
    auto* m2 = new qlr::Material(nullptr, "moon");
    SkyDomeRenderer renderer;
    qlr::SkyDomePlanet* sun = renderer.AddPlanet(m1, true);
    qlr::SkyDomePlanet* moon = renderer.AddPlanet(m1, false);
    AtmosphereSetting two(qlr::CStr("two"));
    SetPlanetCount(two, 2);
    two.GetPlanets()[0].SetMaterial(m1);
    two.GetPlanets()[1].SetMaterial(m2);
    two.GetPlanets()[1].angleSize = 0.3f;
    // Whether the listed planet is the held one: a glow written through the
    // one reads back through the other.
    const auto isHeld = [](qlr::SkyDomePlanet* listed, qlr::SkyDomePlanet* held) {
        if (!listed)
            return false;
        const float listedGlow = listed->GetParams().glowOpacity, heldGlow = held->GetParams().glowOpacity;
        listed->SetGlowOpacity(-1234.5f);
        const bool same = held->GetParams().glowOpacity == -1234.5f;
        listed->SetGlowOpacity(listedGlow);
        held->SetGlowOpacity(heldGlow);
        return same;
    };
    const qlr::uint live = qlr::SkyDomePlanet::GetLivePlanets();
    renderer.SetPresetPlanets(two);
    ASSERT_EQ(renderer.GetPlanetCount(), 2u);
    EXPECT_EQ(qlr::SkyDomePlanet::GetLivePlanets(), live); // none made, none gone
    EXPECT_TRUE(isHeld(renderer.GetPlanet(0), sun));
    EXPECT_TRUE(isHeld(renderer.GetPlanet(1), moon)); // the same object, another material
    EXPECT_FALSE(isHeld(renderer.GetPlanet(1), sun));
    ASSERT_NE(moon->GetMaterial(), nullptr);
    EXPECT_STREQ(moon->GetMaterial()->GetName(), "moon");
    EXPECT_FLOAT_EQ(moon->GetParams().angleSize, 0.3f);
    EXPECT_EQ(renderer.GetNumPlanets(), 2u);

    AtmosphereSetting three(qlr::CStr("three"));
    SetPlanetCount(three, 3);
    for (qlr::uint i = 0; i < 3; ++i)
        three.GetPlanets()[i].SetMaterial(i ? m2 : m1);
    renderer.SetPresetPlanets(three);
    ASSERT_EQ(renderer.GetPlanetCount(), 3u);
    EXPECT_TRUE(isHeld(renderer.GetPlanet(0), sun));
    EXPECT_EQ(renderer.GetPlanetList().Count(), 3u);

    // A preset without planets changes nothing.
    AtmosphereSetting none(qlr::CStr("none"));
    SetPlanetCount(none, 0);
    renderer.SetPresetPlanets(none);
    EXPECT_EQ(renderer.GetPlanetCount(), 3u);

    // Reloading takes the current preset's planets, or reports it gone.
    renderer.SetPreset(sky.preset("storm"), 0.5f, 0.0f);
    renderer.ReloadPresetPlanets();
    EXPECT_EQ(renderer.GetPlanetCount(), sky.preset("storm").GetPlanets().Count());
    // Its sun has no material here (no material system): the sun keeps its own.
    ASSERT_NE(sun->GetMaterial(), nullptr);
    EXPECT_STREQ(sun->GetMaterial()->GetName(), "sun");
    renderer.SetPreset(AtmosphereSetting(qlr::CStr("gone")), 0.5f, 0.0f);
    {
        LogCapture log;
        renderer.ReloadPresetPlanets();
        EXPECT_EQ(log.lines, std::vector<std::string>{"0 Cannot find sky preset gone"});
    }
    renderer.SetPresetPlanets(three);

    // The scripts' positions go to the planet list.
    EXPECT_TRUE(renderer.SetPlanetPosition(2, 1.0f, 0.5f));
    EXPECT_FALSE(renderer.SetPlanetPosition(3, 1.0f, 0.5f));
    renderer.SetUseOwnPlanets(true);
    EXPECT_TRUE(renderer.UsesOwnPlanets());
    m1->Release();
    m2->Release();
}

class SkyDomeRenderTest : public sky_fixture::SkyRenderTest {
protected:
    std::vector<std::string> log;
    pipeline_fixture::RecordingClass cls{&log};
};

TEST_F(SkyDomeRenderTest, QueuesTheDomePlanetsAndLightnings)
{
    qlr::Material* material = pipeline_fixture::MakeMaterial(&cls, qlr::SORT_OPAQUE, 0, 0);
    SkyDomeRenderer sky;
    sky.SetMaterial(material);
    sky.GetSkyGeometry()->EnsureBuilt();
    sky.AddPlanet(material, true);
    sky.Update(0.0f);
    qlr::SkyLightningDesc bolt;
    bolt.kind = qlr::SkyLightningDesc::BOLT;
    bolt.duration = 100.0f;
    sky.AddLightning(bolt);
    qlr::SkyLightningDesc glow = bolt;
    glow.kind = qlr::SkyLightningDesc::GLOW;
    sky.AddLightning(glow);
    qlr::SkyLightningDesc later = bolt;
    later.start = 50.0f; // not begun: not drawn
    sky.AddLightning(later);
    qlr::SkyLightningDesc flash = bolt;
    flash.kind = qlr::SkyLightningDesc::FLASH; // light only
    sky.AddLightning(flash);

    qlr::CameraParams camera;
    camera.m_fFarPlane = 10000.0f;
    for (qlr::RenderType type : {qlr::RENDER_NORMAL, qlr::RENDER_REFLECTION, qlr::RENDER_ENVMAP}) {
        qlr::Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(16, 64, 16)};
        pipeline.BeginFrame(nullptr, type, 0, qlr::ViewFrustum());
        sky.Render(&pipeline, camera, qlr::ViewFrustum(), type);
        qlr::PipelineSet& set = pipeline.GetAmbientSet(0);
        const qlr::uint expected = type == qlr::RENDER_ENVMAP ? 2u : 4u;
        ASSERT_EQ(set.entries.Count(), expected) << type;
        const qlr::MeshItem* dome = set.entries[0].mesh;
        EXPECT_EQ(dome->sortKey, 0x40000000);
        EXPECT_EQ(dome->primitiveType, 4);
        EXPECT_TRUE(identity::HoldsBlock(dome->userData, sky.GetRenderParams()));
        ASSERT_NE(BufferIdOf(sky.GetSkyGeometry()->GetPosBuffer()), 0u);
        EXPECT_EQ(BufferIdOf(dome->vertexBuffer), BufferIdOf(sky.GetSkyGeometry()->GetPosBuffer()));
        EXPECT_EQ(dome->vertexStride, 12);
        EXPECT_EQ(dome->vertexCount, 4290);
        EXPECT_EQ(dome->primitiveCount, 8192);
        const qlr::MeshItem* planet = set.entries[1].mesh;
        EXPECT_EQ(planet->sortKey, 0x48000000);
        EXPECT_EQ(planet->primitiveType, 5);
        EXPECT_EQ(planet->primitiveCount, 2);
        const qlr::SkyDomePlanetParams& record = sky.GetPlanet(0)->GetParams();
        EXPECT_FLOAT_EQ(record.drawOpacity,
                        sky.GetParams().values[qlr::SkyDomeParameters::PlanetOpacity] * record.opacity);
        EXPECT_EQ(record.sunGlow, sky.GetParams().values[qlr::SkyDomeParameters::SunGlow]);
        EXPECT_FALSE(record.planetMode); // no mode variable: the sun's
        EXPECT_EQ(record.color.r, sky.GetParams().values[qlr::SkyDomeParameters::GlobSunColor]);
        // The planet's item reads the planet's own record: a glow written
        // there is seen through it.
        ASSERT_NE(planet->userData, nullptr);
        const float glow = sky.GetPlanet(0)->GetParams().glowOpacity;
        sky.GetPlanet(0)->SetGlowOpacity(-1234.5f);
        EXPECT_EQ(static_cast<const qlr::SkyDomePlanetParams*>(planet->userData)->glowOpacity, -1234.5f);
        sky.GetPlanet(0)->SetGlowOpacity(glow);
        ASSERT_NE(BufferIdOf(qlr::SkyDomePlanet::GetSharedQuad()), 0u);
        EXPECT_EQ(BufferIdOf(planet->vertexBuffer), BufferIdOf(qlr::SkyDomePlanet::GetSharedQuad()));
        for (qlr::uint i = 2; i < expected; ++i) {
            const qlr::MeshItem* l = set.entries[i].mesh;
            EXPECT_EQ(l->sortKey, 0x78000000);
            // The bolt's item carries the bolt itself: a byte flipped in the
            // bolt's draw block is read through the item's.
            const qlr::SkyLightning* bolt = sky.GetLightning(i - 2);
            const auto* carried = static_cast<const qlr::SkyLightning*>(l->userData);
            ASSERT_TRUE(bolt && carried);
            EXPECT_TRUE(identity::HoldsBlock(&carried->GetDrawBlock(), bolt->GetDrawBlock()));
            ASSERT_NE(BufferIdOf(sky.GetSkyGeometry()->GetLightningBuffer()), 0u);
            EXPECT_EQ(BufferIdOf(l->vertexBuffer), BufferIdOf(sky.GetSkyGeometry()->GetLightningBuffer()));
            EXPECT_EQ(l->vertexCount, 4);
        }
        // Every item of the sky material carries exactly one sky item kind.
        for (qlr::uint i = 0; i < expected; ++i) {
            if (i == 1)
                continue; // the planet's own record
            const qlr::uint kinds = set.entries[i].mesh->meshFlags & 0xFE0000u;
            EXPECT_NE(kinds, 0u);
            EXPECT_EQ(kinds & (kinds - 1), 0u) << i;
        }
    }
    EXPECT_EQ(sky.GetSortValue(SkyDomeRenderer::GROUP_LAYERS, true), 0x50000000);
    EXPECT_EQ(sky.GetSortValue(SkyDomeRenderer::GROUP_LAYERS, false), 0x50000001);
    material->Release();
}

TEST_F(SkyDomeRenderTest, StaticSkyColourMapDrawsTheDomeWithASecondStream)
{
    sky_material::SkyVarsClass vars(&log);
    qlr::Material* material = sky_material::MakeSkyMaterial(&vars);
    SkyDomeRenderer sky;
    sky.SetMaterial(material);
    sky.GetSkyGeometry()->EnsureBuilt();
    sky.Update(0.0f);
    qlr::CameraParams camera;
    camera.m_fFarPlane = 10000.0f;
    const auto dome = [&](qlr::Pipeline& pipeline) {
        pipeline.BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
        sky.Render(&pipeline, camera, qlr::ViewFrustum(), qlr::RENDER_NORMAL);
        qlr::PipelineSet& set = pipeline.GetAmbientSet(0);
        return set.entries.Count() ? set.entries[0].mesh : nullptr;
    };
    {
        qlr::Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(16, 64, 16)};
        const qlr::MeshItem* plain = dome(pipeline);
        ASSERT_NE(plain, nullptr);
        EXPECT_FALSE(sky.GetRenderParams().staticSkyColorMap);
        EXPECT_EQ(plain->vertexBuffer2, nullptr);
        EXPECT_EQ(plain->vertexStride2, 0);
    }
    qlr::Texture* map = renderer->CreateTextureWithFormat(qlr::CStr("skycolor"), 4, 4, 21, 0, 0);
    ASSERT_NE(map, nullptr);
    material->SetTexture(vars.Index("staticskycolormap"), map); // takes our reference
    {
        qlr::Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(16, 64, 16)};
        const qlr::MeshItem* mapped = dome(pipeline);
        ASSERT_NE(mapped, nullptr);
        EXPECT_TRUE(sky.GetRenderParams().staticSkyColorMap);
        ASSERT_NE(BufferIdOf(sky.GetSkyGeometry()->GetPosBuffer()), 0u);
        ASSERT_NE(BufferIdOf(sky.GetSkyGeometry()->GetUVBuffer()), 0u);
        EXPECT_EQ(BufferIdOf(mapped->vertexBuffer), BufferIdOf(sky.GetSkyGeometry()->GetPosBuffer()));
        EXPECT_EQ(mapped->vertexStride, 12);
        EXPECT_EQ(BufferIdOf(mapped->vertexBuffer2), BufferIdOf(sky.GetSkyGeometry()->GetUVBuffer()));
        EXPECT_EQ(mapped->vertexStride2, 8);
        // Both streams cover the dome's vertices.
        EXPECT_EQ(mapped->vertexBuffer2->GetNumVerts(), mapped->vertexBuffer->GetNumVerts());
    }
    material->Release(); // and with it the map it holds
}

TEST_F(SkyDomeRenderTest, SkyTextureIsTheCachedTargetNamedSkyDome)
{
    SkyDomeRenderer sky;
    EXPECT_EQ(sky.GetSkyTexture(), nullptr); // no material system
    {
        qlr::IMaterialSystem materials(renderer);
        EXPECT_EQ(sky.GetSkyTexture(), nullptr);
        qlr::uint a = 0, b = 0;
        qlr::RenderTarget* first =
            materials.GetRenderTarget(64, 32, plat::gfx9::FMT_A8R8G8B8, 0, 0, qlr::RTUSAGE_RENDERTARGET, 0, &a, 0);
        qlr::RenderTarget* second =
            materials.GetRenderTarget(64, 32, plat::gfx9::FMT_A8R8G8B8, 0, 0, qlr::RTUSAGE_RENDERTARGET, 0, &b, 0);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Each told by the id of its device texture.
        const auto id = [](const qlr::RenderTarget* t) { return t ? render_fixture::IdOf(t->GetD3DTexture()) : 0u; };
        ASSERT_NE(id(first), 0u);
        ASSERT_NE(id(second), 0u);
        ASSERT_NE(id(first), id(second));
        EXPECT_EQ(sky.GetSkyTexture(), nullptr); // lent, but unnamed
        EXPECT_FALSE(materials.NameRenderTarget(0, qlr::CStr("SkyDome")));
        EXPECT_FALSE(materials.NameRenderTarget(9, qlr::CStr("SkyDome")));
        EXPECT_FALSE(materials.NameRenderTarget(a, qlr::CStr("")));
        EXPECT_TRUE(materials.NameRenderTarget(a, qlr::CStr("SkyDome")));
        EXPECT_EQ(id(sky.GetSkyTexture()), id(first));
        // The name moves with a second naming; other names stay apart.
        EXPECT_TRUE(materials.NameRenderTarget(b, qlr::CStr("SkyDome")));
        EXPECT_EQ(id(sky.GetSkyTexture()), id(second));
        EXPECT_EQ(materials.FindRenderTarget(qlr::CStr("skydome")), nullptr);
        // A target given back keeps its name while the cache holds it; a
        // slot that is not lent takes none.
        materials.ReleaseRenderTarget(a);
        EXPECT_FALSE(materials.NameRenderTarget(a, qlr::CStr("Other")));
        materials.ReleaseRenderTarget(b);
        EXPECT_EQ(id(sky.GetSkyTexture()), id(second));
    }
    EXPECT_EQ(sky.GetSkyTexture(), nullptr);
}

TEST_F(SkyDomeRenderTest, LoadMakesTheLayersAndStarsThatRenderQueues)
{
    SkyManager skies;
    sky_material::SkyVarsClass vars(&log);
    qlr::Material* material = sky_material::MakeSkyMaterial(&vars);
    material->SetInteger(vars.Index("starcount"), 1000);
    qlr::Texture* map = renderer->CreateTextureWithFormat(qlr::CStr("clouds"), 4, 4, 21, 0, 0);
    ASSERT_NE(map, nullptr);
    material->SetTexture(vars.Index("staticskymap"), map); // takes our reference
    SkyDomeRenderer sky;
    sky.SetMaterial(material);
    ASSERT_TRUE(sky.Load());
    // A static layer over the textured sphere's upper half, no night layer,
    // and no dynamic clouds without a sun material; random stars.
    ASSERT_NE(sky.GetStaticLayer(), nullptr);
    EXPECT_FALSE(sky.GetStaticLayer()->GetSphereMode());
    EXPECT_EQ(sky.GetStaticLayer()->GetGeometryType(), qlr::SKY_TEXCOORD_SPHERE);
    EXPECT_EQ(sky.GetNightLayer(), nullptr);
    EXPECT_EQ(sky.GetDynamicLayer(), nullptr);
    ASSERT_NE(sky.GetStars(), nullptr);
    EXPECT_FALSE(sky.GetStars()->IsReal());
    EXPECT_EQ(sky.GetStars()->GetVisibleCount(), 1000u);
    // The observer natives reach no observer without real stars.
    const qlr::uint when[7] = {2026, 12, 21, 0, 0, 0, 0};
    sky.SetObserverTime(when);
    sky.SetObserverPosition(10.0f, 20.0f);
    EXPECT_EQ(sky.GetStars()->GetObserver(), nullptr);

    sky.Update(40.0f);
    EXPECT_EQ(sky.GetStars()->GetStarTime(), 40.0f);
    EXPECT_EQ(sky.GetStaticLayer()->GetTime(), 40.0f);
    qlr::CameraParams camera;
    camera.m_fFarPlane = 10000.0f;
    const struct {
        qlr::RenderType type;
        float starsOpacity;
        std::vector<int> keys;
    } cases[] = {
        {qlr::RENDER_NORMAL, 1.0f, {0x40000000, 0x50000000, 0x50000002}},
        {qlr::RENDER_NORMAL, 0.01f, {0x40000000, 0x50000001}},
        {qlr::RENDER_ENVMAP, 1.0f, {0x40000000, 0x50000001}},
    };
    for (const auto& c : cases) {
        sky.GetParams().values[qlr::SkyDomeParameters::StarsOpacity] = c.starsOpacity;
        qlr::Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(16, 64, 16)};
        pipeline.BeginFrame(nullptr, c.type, 0, qlr::ViewFrustum());
        sky.Render(&pipeline, camera, qlr::ViewFrustum(), c.type);
        qlr::PipelineSet& set = pipeline.GetAmbientSet(0);
        std::vector<int> keys;
        for (qlr::uint i = 0; i < set.entries.Count(); ++i)
            keys.push_back(set.entries[i].mesh->sortKey);
        EXPECT_EQ(keys, c.keys) << c.type << " " << c.starsOpacity;
    }
    material->Release();
}

} // namespace
