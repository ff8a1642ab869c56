// The radar's telemetry arc as the widget under "RadarGround" draws it on
// the headless device: the whole telemetry circle in 90 segments of two
// triangles each around the radar centre of the widget, the arc between
// the crossings, and nothing when the radar lies inside the zone, without
// the "telradar" image set or without the game's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/HUD/RadarArcWidget.h"
#include "game_widget_fixture.h"
#include "hud_radar_fakes.h"
#include "support/identity.h"
#include "widgets/draw_fixture.h"

namespace {

using namespace gamewidgettest;

struct RadarArcWidgetTest : GameWidgetFixture {
    void SetUp() override
    {
        GameWidgetFixture::SetUp();
        ground = Create("<widget class=\"ImageWidget\" name=\"RadarGround\">" + P("position", "100 200") +
                        P("size", "220 220") + "</widget>");
        ASSERT_NE(ground, nullptr);
        game.arc.valid = true;
        game.arc.radarRange = 1000.0f;
        game.arc.playerColour = 0xFF00FF00u;
    }
    void LoadStrip()
    {
        WriteTexture("gui/telradar.tga", 64, 16);
        WriteData("gui/telradar.xml", std::string(R"(<Imageset Imagefile="telradar.tga" Name="telradar">
  <Image Name="Strip" XPos="0" YPos="0" Width="64" Height="16"/>
</Imageset>)"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("gui/telradar.xml")));
    }
    // The widget vertices the arc's render sent to the device.
    std::vector<Widget::Vert> Drawn(RadarArcWidget* arc)
    {
        device()->ClearRecords();
        DrawContext ctx;
        ctx.clip = {0, 0, 800, 600};
        arc->Render(ctx);
        std::vector<Widget::Vert> out;
        for (const plat::gfx9::DrawSnapshot* s : device()->GetSnapshots()) {
            if (s->streams[0].stride != sizeof(Widget::Vert))
                continue;
            const std::vector<Widget::Vert> v = drawtest::DrawFixture::Verts(s);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    Widget* ground = nullptr;
    RadarGameFake game;
};

} // namespace

TEST_F(RadarArcWidgetTest, ItIsAChildOfTheGroundOverItsArea)
{
    RadarArcWidget* arc = RadarArcWidget::Make(manager, ground);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(identity::SerialOf(arc->GetParent()), identity::SerialOf(ground));
    EXPECT_EQ(arc->GetSort(), RadarArcWidget::SORT);
    EXPECT_TRUE(arc->IsVisible());
    EXPECT_EQ(arc->GetPhysicalRect().x, 100.0f);
    EXPECT_EQ(arc->GetPhysicalRect().y, 200.0f);
    EXPECT_EQ(arc->GetSize().x, 220.0f);
    EXPECT_EQ(RadarArcWidget::Make(manager, nullptr), nullptr);
    EXPECT_EQ(RadarArcWidget::Make(nullptr, ground), nullptr);
}

TEST_F(RadarArcWidgetTest, TheWholeZoneInsideTheRadarDrawsNinetySegmentsAroundTheRadarCentre)
{
    LoadStrip();
    RadarArcWidget* arc = RadarArcWidget::Make(manager, ground);
    ASSERT_NE(arc, nullptr);
    arc->SetServices(&game);
    // A zone of 300 around a carrier 100 ahead, in a radar of 1000.
    game.arc.telemetryRange = 3.0f;
    game.arc.carrier = qlr::Vector2(100.0f, 0.0f);
    const std::vector<Widget::Vert> verts = Drawn(arc);
    ASSERT_EQ(verts.size(), 90u * 6u);
    // Every inner point lies on the scaled circle (radius 23.4) about the
    // carrier's scaled place, from the widget's radar centre (100 + 78 +
    // 17, 200 + 78 + 28), turned by heading 0 (pi / 2).
    const float cx = 195.0f, cy = 306.0f, r = 300.0f * 78.0f / 1000.0f;
    const float kx = 0.0f, ky = -100.0f * 78.0f / 1000.0f; // (7.8, 0) turned a quarter
    for (std::size_t i = 0; i < verts.size(); i += 6) {
        const float dx = verts[i].x - cx - kx, dy = verts[i].y - cy - ky;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), r, 1e-3f) << "segment " << i / 6;
        EXPECT_EQ(verts[i].colour, 0xFF00FF00u) << "full strength, the player's colour";
        EXPECT_EQ(verts[i].v, 0.0f);
        EXPECT_EQ(verts[i + 2].v, 1.0f) << "the outer edge of the strip";
    }
    EXPECT_EQ(verts.front().u, 0.0f);
    EXPECT_NEAR(verts.back().u, 1.0f, 1e-6f);
}

TEST_F(RadarArcWidgetTest, NothingIsDrawnWithoutAnArcTheImageSetOrTheGame)
{
    struct Case {
        const char* what;
        bool strip;
        bool services;
        float telemetry;
        qlr::Vector2 carrier;
        bool drawn;
    } cases[] = {
        // First: an image set once loaded stays with the manager.
        {"no telradar image set", false, true, 3.0f, {100.0f, 0.0f}, false},
        {"the radar inside the zone", true, true, 50.0f, {0.0f, 0.0f}, false},
        {"crossing circles", true, true, 10.0f, {1500.0f, 0.0f}, true},
        {"no game", true, false, 3.0f, {100.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        if (c.strip)
            LoadStrip();
        RadarArcWidget* arc = RadarArcWidget::Make(manager, ground);
        ASSERT_NE(arc, nullptr) << c.what;
        arc->SetServices(c.services ? &game : nullptr);
        game.arc.telemetryRange = c.telemetry;
        game.arc.carrier = c.carrier;
        const std::vector<Widget::Vert> verts = Drawn(arc);
        EXPECT_EQ(!verts.empty(), c.drawn) << c.what;
        EXPECT_EQ(verts.size() % 6, 0u) << c.what;
        EXPECT_EQ(arc->GetStrip().size(), verts.size()) << c.what;
        arc->Destroy();
    }
}
