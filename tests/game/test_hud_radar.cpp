// The radar of the player's side: which markers it sights and how strongly
// it draws them, the icons of the round radar (their images, pool, growth,
// place and colour), the damage indicator's arrows and the telemetry arc's
// plan.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/HUD/HudDamageIndicator.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudMarkerOverlay.h"
#include "ZeveDed/HUD/HudRadarIcons.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "ZeveDed/HUD/Radar.h"
#include "ZeveDed/HUD/RadarArc.h"
#include "hud_fixture.h"
#include "hud_radar_fakes.h"
#include "widgets/qlr_imagewidget.h"
#include "world/qlr_entity.h"

namespace {

constexpr float RADAR_TEST_PI = 3.14159265358979323846f;

class RadarTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        game.widgets = widgets.get();
        game.icons = &icons;
        icons.SetServices(&game, &game);
        icons.Init(widgets.get(), nullptr, nullptr);
        overlay.SetContext(nullptr, &game, &game);
        overlay.SetGrouping(false);
        RadarGameFake::Info& me = game.Of(local);
        me.side = HudMarkerHost::SIDE_LOCAL;
        me.owner = 1;
        me.radarRange = 1000.0f;
        me.carrierUnit = true;
        game.current = &local;
        game.controlled = &local;
    }
    void DropObjects() override
    {
        markers.clear();
        icons.Release();
    }
    // A marker of an entity of the game that enters the overlay.
    HudTargetMarker& Mark(qlr::Entity& e)
    {
        markers.push_back(std::make_unique<HudTargetMarker>(&e, &game));
        markers.back()->SetFlag(HudEntityMarker::OVERLAY_OPTION, true);
        return *markers.back();
    }
    std::vector<HudTargetMarker*> All() const
    {
        std::vector<HudTargetMarker*> all;
        for (const auto& m : markers)
            all.push_back(m.get());
        return all;
    }
    const HudMarkerOverlay::Entry* EntryOf(const HudTargetMarker& m) const
    {
        for (const auto& e : overlay.GetEntries())
            if (e.marker == &m)
                return &e;
        return nullptr;
    }

    RadarGameFake game;
    HudRadarIcons icons;
    HudMarkerOverlay overlay;
    qlr::Entity local;
    std::vector<std::unique_ptr<HudTargetMarker>> markers;
};

} // namespace

TEST(RadarStrength, RisesStaysAndFallsWithTheShareOfTheRange)
{
    const std::pair<float, float> cases[] = {{0.0f, 0.0f},    {0.01f, 0.0f}, {0.025f, 0.0f}, {0.0875f, 0.45f},
                                             {0.15f, 0.9f},   {0.5f, 0.9f},  {0.9f, 0.9f},   {0.95f, 0.45f},
                                             {1.0f, 0.0f}};
    for (const auto& [m, strength] : cases)
        EXPECT_NEAR(Radar::Strength(m), strength, 1e-5f) << m;
}

// Enemies at 1, 50 and 95 % of the own range get strengths 0, 0.9 and
// 0.45; an own unit that is no carrier unit is sighted and on the radar but
// stays out of the overlay; an own carrier unit enters it.
TEST_F(RadarTest, SightedMarkersEnterTheOverlayWithTheirStrength)
{
    struct Case {
        const char* what;
        float x;
        HudMarkerHost::Side side;
        bool carrierUnit;
        bool overlaid;
        float strength;
    };
    const Case cases[] = {
        {"enemy at 1 %", 10.0f, HudMarkerHost::SIDE_OTHER, false, true, 0.0f},
        {"enemy at 50 %", 500.0f, HudMarkerHost::SIDE_OTHER, false, true, 0.9f},
        {"enemy at 95 %", 950.0f, HudMarkerHost::SIDE_OTHER, false, true, 0.45f},
        {"own plain unit", 300.0f, HudMarkerHost::SIDE_LOCAL, false, false, 0.0f},
        {"own carrier unit", 300.0f, HudMarkerHost::SIDE_LOCAL, true, true, 0.9f},
    };
    std::vector<std::unique_ptr<qlr::Entity>> entities;
    for (const Case& c : cases) {
        entities.push_back(std::make_unique<qlr::Entity>());
        RadarGameFake::Info& info = game.Of(*entities.back());
        info.position = qlr::Vector3(c.x, 0.0f, 0.0f);
        info.side = c.side;
        info.carrierUnit = c.carrierUnit;
        game.hostile.insert(RadarGameFake::Pair(&local, entities.back().get()));
        Mark(*entities.back());
    }
    Radar radar(&game, &game);
    radar.Step(All(), {&local}, overlay);
    EXPECT_EQ(radar.GetCounts().sighted, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const HudTargetMarker& m = *markers[i];
        EXPECT_EQ(m.GetFlags() & (HudEntityMarker::SIGHTED | HudEntityMarker::IN_RANGE | HudEntityMarker::RADAR_ICON),
                  HudEntityMarker::SIGHTED | HudEntityMarker::IN_RANGE | HudEntityMarker::RADAR_ICON);
        EXPECT_NE(icons.Find(m.GetEntity()), nullptr) << "on the radar";
        const HudMarkerOverlay::Entry* entry = EntryOf(m);
        ASSERT_EQ(entry != nullptr, cases[i].overlaid);
        if (entry)
            EXPECT_NEAR(entry->strength, cases[i].strength, 1e-5f);
    }
}

// Who sights an entity of another side: an AI that tracks it, one within
// its range that finds it hostile, or a building in states 3 to 7; never
// one with trait flag 2 (unless a building), never one without an AI.
TEST_F(RadarTest, SightingNeedsTrackingHostilityOrAVisibleBuilding)
{
    struct Case {
        const char* what;
        float gap;
        bool hostile, tracked, hasAI, hidden;
        int buildingState;
        bool sighted;
    };
    const Case cases[] = {
        {"hostile within range", 900.0f, true, false, true, false, -1, true},
        {"hostile, boxes 1 beyond the range", 1001.0f, true, false, true, false, -1, false},
        {"friendly within range", 100.0f, false, false, true, false, -1, false},
        {"tracked beyond the range", 1001.0f, false, true, true, false, -1, true},
        {"building in state 5", 100.0f, false, false, true, false, 5, true},
        {"building in state 2", 100.0f, false, false, true, false, 2, false},
        {"hidden unit", 100.0f, true, false, true, true, -1, false},
        {"hidden building", 100.0f, false, false, true, true, 4, true},
        {"no AI", 100.0f, true, true, false, false, -1, false},
    };
    // The scout sights; the local unit is far off and sees nothing itself.
    qlr::Entity scout;
    RadarGameFake::Info& s = game.Of(scout);
    s.side = HudMarkerHost::SIDE_LOCAL;
    s.radarRange = 1000.0f;
    s.extent = 10.0f;
    game.Of(local).radarRange = 100000.0f;
    game.Of(local).position = qlr::Vector3(0, 50000, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qlr::Entity target;
        RadarGameFake::Info& t = game.Of(target);
        t.extent = 10.0f;
        t.position = qlr::Vector3(c.gap + 20.0f, 0, 0);
        t.hasAI = c.hasAI;
        t.hidden = c.hidden;
        t.buildingState = c.buildingState;
        if (c.hostile)
            game.hostile.insert(RadarGameFake::Pair(&scout, &target));
        if (c.tracked)
            game.tracked.insert(RadarGameFake::Pair(&scout, &target));
        HudTargetMarker marker(&target, &game);
        Radar radar(&game, &game);
        radar.Detect(marker, {&scout}, overlay);
        EXPECT_EQ((marker.GetFlags() & HudEntityMarker::SIGHTED) != 0, c.sighted);
    }
}

// A static entity's marker stays sighted once sighted and announces its
// first sighting once; an ordinary one is lost with the hostility and,
// out of sight, loses its icon and range flag.
TEST_F(RadarTest, FirstSightingAndLeavingTheRange)
{
    qlr::Entity post, unit;
    game.statics.insert(post.GetSerial());
    for (qlr::Entity* e : {&post, &unit}) {
        game.Of(*e).position = qlr::Vector3(200, 0, 0);
        game.hostile.insert(RadarGameFake::Pair(&local, e));
    }
    HudTargetMarker& fixed = Mark(post);
    HudTargetMarker& moving = Mark(unit);
    ASSERT_TRUE(fixed.GetOptions() & HudTargetMarker::STAYS_SIGHTED);
    Radar radar(&game, &game);
    for (int frame = 0; frame < 2; ++frame) {
        radar.Detect(fixed, {&local}, overlay);
        radar.Detect(moving, {&local}, overlay);
    }
    EXPECT_EQ(game.sightings, std::vector<unsigned>{post.GetSerial()}) << "announced once, only the static one";
    EXPECT_TRUE(moving.GetFlags() & HudEntityMarker::SIGHTED_BEFORE);

    game.hostile.clear();
    radar.Detect(fixed, {&local}, overlay);
    radar.Detect(moving, {&local}, overlay);
    EXPECT_TRUE(fixed.GetFlags() & HudEntityMarker::SIGHTED);
    EXPECT_FALSE(moving.GetFlags() & HudEntityMarker::SIGHTED);
    EXPECT_FALSE(moving.GetFlags() & (HudEntityMarker::IN_RANGE | HudEntityMarker::RADAR_ICON));
    EXPECT_EQ(icons.Find(&unit), nullptr);
    EXPECT_NE(icons.Find(&post), nullptr);

    // Beyond the own range neither is a candidate, unless the map shows.
    game.Of(post).position = game.Of(unit).position = qlr::Vector3(1500, 0, 0);
    radar.Step(All(), {&local}, overlay);
    EXPECT_EQ(radar.GetCounts().candidates, 0u);
    game.mapShown = true;
    radar.Step(All(), {&local}, overlay);
    EXPECT_EQ(radar.GetCounts().candidates, 2u);
    EXPECT_EQ(radar.GetCounts().inRange, 0u);
    EXPECT_EQ(icons.Find(&post), nullptr) << "out of range the icon goes";
}

TEST_F(RadarTest, IconImagesBySideAndKind)
{
    struct Case {
        const char* what;
        HudMarkerHost::Side side;
        bool carrierUnit, naval;
        int slot;
        const char* own;
        const char* image;
    };
    const Case cases[] = {
        {"own Rizir in slot 2", HudMarkerHost::SIDE_LOCAL, true, false, 2, "", "set:vhgui_quellar image:HudRadar3"},
        {"own carrier", HudMarkerHost::SIDE_LOCAL, true, true, 0, "set:vhgui_quellar image:HudRadarCarrier",
         "set:vhgui_quellar image:HudRadarCarrier"},
        // The icon comes back from the carrier: it does not keep its image.
        {"enemy Rizir", HudMarkerHost::SIDE_OTHER, true, false, 2, "", "set:vhgui_quellar image:HudRadarUnit"},
        {"enemy with its own image", HudMarkerHost::SIDE_OTHER, false, false, -1, "set:vhgui_quellar image:HudTower",
         "set:vhgui_quellar image:HudTower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qlr::Entity e;
        RadarGameFake::Info& info = game.Of(e);
        info.side = c.side;
        info.carrierUnit = c.carrierUnit;
        info.naval = c.naval;
        info.slot = c.slot;
        info.radarImage = c.own;
        icons.Add(&e);
        HudRadarIcon* icon = icons.Find(&e);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetImageName(), c.image);
        EXPECT_EQ(icon->GetWidget()->GetColor(), HudTargetMarker::SideColour(c.side));
        EXPECT_TRUE(icon->GetWidget()->IsVisible());
        icons.Remove(icon);
        EXPECT_FALSE(icon->GetWidget()->IsVisible());
        EXPECT_EQ(icon->GetEntity(), nullptr);
    }
}

// The pool hands out 256 icons; the next entity gets none and nothing past
// the pool is touched; an icon given back serves the next one.
TEST_F(RadarTest, TheFullPoolRefusesFurtherEntities)
{
    std::vector<std::unique_ptr<qlr::Entity>> crowd(HudRadarIcons::POOL_SIZE + 1);
    for (auto& e : crowd)
        e = std::make_unique<qlr::Entity>();
    for (std::size_t i = 0; i < HudRadarIcons::POOL_SIZE; ++i)
        EXPECT_EQ(icons.Add(crowd[i].get()), i + 1);
    EXPECT_EQ(icons.Add(crowd.back().get()), HudRadarIcons::POOL_SIZE);
    EXPECT_EQ(icons.Find(crowd.back().get()), nullptr);
    EXPECT_EQ(icons.GetFreeCount(), 0u);
    icons.Remove(icons.Find(crowd.front().get()));
    icons.Remove(icons.Find(crowd.front().get()));
    EXPECT_EQ(icons.GetFreeCount(), 1u) << "an icon is given back once";
    icons.Add(crowd.back().get());
    EXPECT_NE(icons.Find(crowd.back().get()), nullptr);
}

// Full size a second after entering the range, three seconds to shrink
// away; back in range after one second it regrows from two thirds.
TEST(RadarIconGrowth, GrowsInASecondShrinksInThree)
{
    HudRadarIcon icon(nullptr);
    icon.SetVisibility(HudRadarIcon::IN_RANGE | HudRadarIcon::IN_USE);
    for (int i = 0; i < 4; ++i)
        icon.Grow(0.25f);
    EXPECT_FLOAT_EQ(icon.GetScale(), 1.0f);
    icon.Grow(0.25f);
    EXPECT_FLOAT_EQ(icon.GetGrowth(), 3.0f) << "clamped";
    icon.SetVisibility(HudRadarIcon::IN_USE);
    for (int i = 0; i < 4; ++i)
        icon.Grow(0.25f);
    EXPECT_NEAR(icon.GetScale(), 2.0f / 3.0f, 1e-5f);
    icon.SetVisibility(HudRadarIcon::IN_RANGE | HudRadarIcon::IN_USE);
    icon.Grow(0.25f);
    EXPECT_NEAR(icon.GetScale(), 2.0f / 3.0f + 0.25f, 1e-5f);
    icon.SetVisibility(HudRadarIcon::IN_USE);
    for (int i = 0; i < 20; ++i)
        icon.Grow(0.25f);
    EXPECT_FLOAT_EQ(icon.GetGrowth(), 0.0f);
}

// Icons sit by bearing (heading 0: an entity east of the unit, angle 0,
// takes bearing 180 and sits at the radar's top) and by the pressed
// distance; the lock
// target is white, the candidate amber, a tracked enemy red; a dead entity
// leaves the range bit; an entity without its marker loses its icon.
TEST_F(RadarTest, TheDisplayPlacesAndColoursTheIcons)
{
    qlr::Entity east, locked, aimed, tracked, dead, gone;
    const std::pair<qlr::Entity*, float> at[] = {{&east, 500.0f}, {&locked, 200.0f}, {&aimed, 300.0f},
                                                 {&tracked, 400.0f}, {&dead, 100.0f}, {&gone, 100.0f}};
    for (const auto& [e, x] : at) {
        game.Of(*e).position = qlr::Vector3(x, 0, 0);
        icons.Add(e);
    }
    game.Of(dead).health = 0.0f;
    game.markerless.insert(gone.GetSerial());
    game.lockTarget = &locked;
    game.candidate = &aimed;
    game.tracked.insert(RadarGameFake::Pair(&local, &tracked));
    icons.Find(&tracked)->GetWidget()->SetColor(0xFF123456u);

    qlr::Widget* radarWidget = widgets->CreateWidget(qlr::WIDGETTYPE_WIDGET, nullptr,
                                                     qlr::Rect2D{100.0f, 400.0f, 256.0f, 256.0f}, 0, 0, 0);
    Radar radar(&game, &game);
    // Two seconds: every icon in range has reached full size.
    for (int i = 0; i < 8; ++i)
        radar.UpdateDisplay(icons, radarWidget, 0.25f);
    EXPECT_EQ(icons.GetCentre().x, 228.0f);
    EXPECT_EQ(icons.GetCentre().y, 528.0f);
    EXPECT_EQ(icons.Find(&gone), nullptr);

    HudRadarIcon* e = icons.Find(&east);
    const float g = 1.0f - std::pow(0.5f, 3.0f);
    const qlr::Rect2D& rect = e->GetWidget()->GetRect();
    EXPECT_NEAR(rect.x, 228.0f - 8.0f, 1e-3f);
    EXPECT_NEAR(rect.y, 528.0f - 128.0f * g - 8.0f, 1e-3f);
    EXPECT_FLOAT_EQ(rect.width, 16.0f);
    EXPECT_EQ(e->GetWidget()->GetColor(), HudTargetMarker::ENEMY_COLOUR);
    EXPECT_EQ(icons.Find(&locked)->GetWidget()->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(icons.Find(&aimed)->GetWidget()->GetColor(), 0xFFFFAC09u);
    EXPECT_EQ(icons.Find(&tracked)->GetWidget()->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(icons.Find(&dead)->GetVisibility(), HudRadarIcon::IN_USE);
    EXPECT_FLOAT_EQ(icons.Find(&dead)->GetScale(), 0.0f);

    // Turning the unit by 90 degrees turns the icons with it.
    game.Of(local).heading = 90.0f;
    radar.UpdateDisplay(icons, radarWidget, 0.0f);
    EXPECT_NEAR(e->GetWidget()->GetRect().x, 228.0f + 128.0f * g - 8.0f, 1e-3f);
    EXPECT_NEAR(e->GetWidget()->GetRect().y, 528.0f - 8.0f, 1e-3f);

    // Without a range nothing moves.
    game.Of(local).radarRange = 0.0f;
    game.Of(east).position = qlr::Vector3(0, 0, 0);
    radar.UpdateDisplay(icons, radarWidget, 0.0f);
    EXPECT_NEAR(e->GetWidget()->GetRect().x, 228.0f + 128.0f * g - 8.0f, 1e-3f);
}

// Hits within 10 degrees of a live arrow renew it, others take a free one,
// a ninth direction is dropped; an arrow flares in 0.2 s and fades in
// 1.25 s, the indicator showing while any is live.
TEST(DamageIndicator, HitsMergeWithinTenDegreesAndAtMostEightShow)
{
    HudDamageIndicator indicator;
    indicator.MakeMarks(HudDamageIndicator::MARK_COUNT);
    const auto& marks = indicator.GetMarks();
    EXPECT_TRUE(indicator.AddHit(100.0f));
    EXPECT_TRUE(indicator.AddHit(108.0f));
    EXPECT_EQ(marks[1].state, HudDamageMark::FREE) << "108 renews the mark of 100";
    EXPECT_FLOAT_EQ(marks[0].angle, 108.0f);
    EXPECT_TRUE(indicator.AddHit(120.0f));
    EXPECT_EQ(marks[1].state, HudDamageMark::FLARING);
    EXPECT_TRUE(indicator.AddHit(355.0f));
    EXPECT_TRUE(indicator.AddHit(3.0f)) << "across 0 the difference is 8";
    EXPECT_EQ(marks[3].state, HudDamageMark::FREE);
    for (float bearing : {200.0f, 230.0f, 260.0f, 290.0f, 320.0f})
        EXPECT_TRUE(indicator.AddHit(bearing));
    EXPECT_FALSE(indicator.AddHit(40.0f)) << "a ninth direction";
    for (const HudDamageMark& m : marks)
        EXPECT_NE(m.angle, 40.0f);

    indicator.Update(0.1f);
    EXPECT_TRUE(indicator.IsShown());
    indicator.Update(0.1f);
    EXPECT_EQ(marks[0].state, HudDamageMark::FADING);
    indicator.Update(1.0f);
    EXPECT_EQ(marks[0].state, HudDamageMark::FADING);
    indicator.Update(0.25f);
    EXPECT_EQ(marks[0].state, HudDamageMark::FREE);
    indicator.Update(0.0f);
    EXPECT_FALSE(indicator.IsShown());

    HudDamageIndicator empty;
    EXPECT_FALSE(empty.AddHit(10.0f)) << "without marks a hit goes nowhere";
}

// The telemetry circle inside the radar is drawn whole in 90 segments; the
// radar inside the zone draws nothing; crossing circles draw the short arc
// between the crossings; heading 0 turns the strip by pi / 2.
TEST(RadarArcPlan, WholeCircleNothingOrTheArcBetweenTheCrossings)
{
    HudRadarServices::ArcState state;
    state.valid = true;
    state.radarRange = 1000.0f;
    state.playerColour = 0xFF00FF00u;

    state.telemetryRange = 3.0f;  // 300 world units, around a carrier 100 off
    state.carrier = qlr::Vector2(100.0f, 0.0f);
    RadarArc::Plan plan = RadarArc::Compute(state);
    EXPECT_EQ(plan.segments, 90u);
    EXPECT_FLOAT_EQ(plan.strength, 1.0f);
    EXPECT_FLOAT_EQ(plan.end - plan.start, 2.0f * RADAR_TEST_PI);
    EXPECT_NEAR(plan.radius, 300.0f * 78.0f / 1000.0f, 1e-4f);
    EXPECT_EQ(plan.colour, 0xFF00FF00u);
    EXPECT_NEAR(plan.rotation, RADAR_TEST_PI / 2.0f, 1e-6f);
    std::vector<RadarArc::Vertex> strip;
    RadarArc::BuildStrip(plan, qlr::Vector2(0.0f, 0.0f), strip);
    EXPECT_EQ(strip.size(), 90u * 6u);

    state.telemetryRange = 50.0f;  // 5000: the radar lies inside the zone
    EXPECT_EQ(RadarArc::Compute(state).segments, 0u);

    state.telemetryRange = 10.0f;  // 1000 around a carrier 1500 off: they cross
    state.carrier = qlr::Vector2(1500.0f, 0.0f);
    plan = RadarArc::Compute(state);
    EXPECT_GT(plan.segments, 0u);
    EXPECT_LT(plan.end - plan.start, RADAR_TEST_PI);
    EXPECT_GT(plan.strength, 0.0f);
    EXPECT_LE(plan.strength, 1.0f);

    state.valid = false;
    EXPECT_EQ(RadarArc::Compute(state).segments, 0u);
}

namespace {

class DamageLayoutTest : public HudTest {
protected:
    void DropObjects() override { frame.reset(); }
    std::unique_ptr<HudFrame> frame;
};

} // namespace

// From the frame's layout: the "DamageIndicator" frame hidden, eight arrows
// made from "DamageIndicatorElement" 150 above the centre; a hit shows its arrow and the frame, a new heading turns the live
// arrows about the centre, and the frame hides once every arrow faded.
TEST_F(DamageLayoutTest, TheArrowsComeFromTheLayoutsElement)
{
    WriteLayout(HudFrame::LAYOUT,
                W("WindowWidget", "Root", "0 0", "1280 720",
                  W("FrameWidget", "DamageIndicator", "0 0", "1280 720") +
                      W("ImageWidget", "DamageIndicatorElement", "0 0", "32 64")));
    frame = std::make_unique<HudFrame>(widgets.get(), nullptr);
    ASSERT_TRUE(frame->LoadLayout(HudFrame::LAYOUT)) << LogText();
    HudDamageIndicator& indicator = frame->GetRadarSet().GetDamageIndicator();
    const auto& marks = indicator.GetMarks();
    ASSERT_EQ(marks.size(), HudDamageIndicator::MARK_COUNT);
    qlr::Widget* root = frame->GetRootWidget();
    qlr::Widget* indicatorFrame = root->FindAnyWidget(qlr::CStr("DamageIndicator"));
    ASSERT_NE(indicatorFrame, nullptr);
    EXPECT_FALSE(indicatorFrame->IsVisible());
    for (const HudDamageMark& m : marks) {
        ASSERT_NE(m.widget, nullptr);
        EXPECT_FALSE(m.widget->IsVisible());
        EXPECT_FLOAT_EQ(m.widget->GetPos().x, 640.0f);
        EXPECT_FLOAT_EQ(m.widget->GetPos().y, 210.0f);
        EXPECT_FLOAT_EQ(m.widget->GetSize().y, 64.0f);
    }

    indicator.AddHit(45.0f);
    indicator.SetHeading(10.0f);
    indicator.Update(0.1f);
    EXPECT_TRUE(marks[0].widget->IsVisible());
    EXPECT_FALSE(marks[1].widget->IsVisible());
    EXPECT_TRUE(indicatorFrame->IsVisible());
    EXPECT_NEAR(marks[0].widget->GetFColor().a, 0.5f, 1.0f / 255.0f) << "half flared (a byte of alpha)";
    indicator.Update(0.2f);
    indicator.Update(1.25f);
    indicator.Update(0.0f);
    EXPECT_FALSE(marks[0].widget->IsVisible());
    EXPECT_FALSE(indicatorFrame->IsVisible());
}
