// The HUD frame over the data root's "gui/layouts/hud_frame.layout" and
// copies of it with named widgets renamed away or retyped: what it binds and
// hides as it loads, the timed action, the incoming-missile warning, the
// blink clock, the lock pulse, the cruise missile counter, the upgrade the
// island calls for, and its save record, which a record that does not read
// leaves as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/FrontEnd/HudPlayerWaypoints.h"
#include "ZeveDed/HUD/HudBlink.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "core/qlr_serialize.h"
#include "hud_fixture.h"
#include "hud_marker_fakes.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "widgets/qlr_framewidget.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "world/qlr_entity.h"
#include "world/qlr_entitysource.h"

namespace {

constexpr float kHudPi = std::numbers::pi_v<float>;

class HudFrameTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        shipped = bridge_test::ReadDataRoot(HudFrame::LAYOUT);
        ASSERT_FALSE(shipped.empty());
    }
    void DropObjects() override { frame.reset(); }
    HudFrame& Load(const std::string& text)
    {
        fsfix::Write(folder.File(std::string("data/") + HudFrame::LAYOUT), text);
        frame = std::make_unique<HudFrame>(widgets.get(), &fake);
        EXPECT_TRUE(frame->LoadLayout(HudFrame::LAYOUT)) << LogText();
        return *frame;
    }
    qlr::Widget* Find(const char* name) const { return frame->GetRootWidget()->FindAnyWidget(qlr::CStr(name)); }

    std::string shipped;
    std::unique_ptr<HudFrame> frame;
};

} // namespace

TEST_F(HudFrameTest, TheLayoutLoadsHiddenWithItsMovingPartsHidden)
{
    HudFrame& f = Load(shipped);
    ASSERT_TRUE(f.IsLoaded());
    EXPECT_NE(HudFrame::GetCurrent(), nullptr);
    EXPECT_FALSE(f.IsShown());
    EXPECT_FALSE(f.GetRootWidget()->IsVisible());
    EXPECT_NE(f.GetRadarGround(), nullptr);
    EXPECT_NE(f.GetRadar(), nullptr);
    EXPECT_NE(f.GetCurrentObjective(), nullptr);
    for (const char* hidden : {"ActionProgress", "ActionText", "ActionInfo", "AttackWarning", "CruiseMissile",
                               "WaypointCustom", "WaypointPath", "WaypointTarget", "WaypointMeasuring"})
        EXPECT_FALSE(Find(hidden)->IsVisible()) << hidden;
    auto* progress = qlr::SimpleProgressBarWidget::SafeCast(Find("ActionProgress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetMin(), 0.0f);
    EXPECT_EQ(progress->GetMax(), 1.0f);

    frame.reset();
    EXPECT_EQ(HudFrame::GetCurrent(), nullptr);
    HudFrame missing(widgets.get(), &fake);
    EXPECT_FALSE(missing.LoadLayout("gui/layouts/no_such.layout"));
    EXPECT_FALSE(missing.IsLoaded());
}

// The action shows only while the frame does, and follows it; progress
// moves only while shown; stopping hides it and forgets its name.
TEST_F(HudFrameTest, ATimedActionFollowsTheFrame)
{
    HudFrame& f = Load(shipped);
    auto* progress = qlr::SimpleProgressBarWidget::SafeCast(Find("ActionProgress"));
    f.StartAction("#hud_hacking");
    EXPECT_FALSE(Find("ActionText")->IsVisible());
    f.SetActionProgress(0.5f);
    EXPECT_EQ(progress->GetCurrent(), 0.0f) << "hidden: no progress";
    f.Show(true);
    EXPECT_TRUE(Find("ActionText")->IsVisible());
    EXPECT_TRUE(progress->IsVisible());
    f.SetActionProgress(0.5f);
    EXPECT_EQ(progress->GetCurrent(), 0.5f);
    f.Show(false);
    EXPECT_FALSE(Find("ActionText")->IsVisible());
    f.Show(true);
    f.StopAction();
    EXPECT_FALSE(Find("ActionText")->IsVisible());
    EXPECT_FALSE(progress->IsVisible());
    EXPECT_TRUE(f.GetActionName().empty());
    EXPECT_FALSE(f.IsActionActive());
}

// Two requests 0.1 s apart leave 2.9 s; a third changes nothing; the warning
// goes at the end of the first half-cycle (pi at 2 rad/s) after the timer has
// run out, its text red with a pulsing alpha until then.
TEST_F(HudFrameTest, TheAttackWarningOutlastsItsTimerToTheEndOfAHalfCycle)
{
    HudFrame& f = Load(shipped);
    f.Show(true);
    f.ShowAttackWarning();
    f.Update(0.1f);
    f.ShowAttackWarning();
    EXPECT_NEAR(f.GetAttackWarningTimer(), 2.9f, 1e-5f);
    f.ShowAttackWarning();
    EXPECT_NEAR(f.GetAttackWarningTimer(), 2.9f, 1e-5f);
    EXPECT_TRUE(Find("AttackWarning")->IsVisible());

    float elapsed = 0.1f;
    while (f.IsAttackWarningOn() && elapsed < 10.0f) {
        f.Update(0.01f);
        elapsed += 0.01f;
        if (f.IsAttackWarningOn())
            EXPECT_EQ(f.GetAttackWarningText()->GetColor() & 0xFFFFFFu, 0xFF0000u);
    }
    EXPECT_NEAR(elapsed, 2.0f * kHudPi / 2.0f, 0.02f) << "the half-cycle after the timer ran out at 3 s";
    EXPECT_FALSE(Find("AttackWarning")->IsVisible());

    f.ShowAttackWarning();
    f.Show(false);
    EXPECT_FALSE(f.IsAttackWarningOn()) << "hiding the frame hides the warning";
    EXPECT_EQ(f.GetAttackWarningTimer(), 0.0f);
}

// sin^2 of the phase: 1 at -pi/2, 0 at 0; the phase climbs at 4 rad/s while
// not negative and 2 rad/s below 0, wrapping at pi/2, so a blink lasts
// pi/8 + pi/4 s (about 1.178 s).
TEST_F(HudFrameTest, TheBlinkClockRunsFastUpAndSlowDown)
{
    HudFrame f(widgets.get(), &fake);
    EXPECT_EQ(f.GetBlinkValue(), 1.0f);
    f.SetBlinkPhase(-kHudPi / 2.0f);
    f.Update(0.0f);
    EXPECT_NEAR(f.GetBlinkValue(), 1.0f, 1e-6f);
    f.SetBlinkPhase(0.0f);
    f.Update(0.0f);
    EXPECT_NEAR(f.GetBlinkValue(), 0.0f, 1e-6f);
    f.Update(kHudPi / 8.0f);
    EXPECT_NEAR(f.GetBlinkPhase(), -kHudPi / 2.0f, 1e-5f) << "wrapped at pi/2";
    EXPECT_NEAR(f.GetBlinkValue(), 1.0f, 1e-5f);
    f.Update(kHudPi / 4.0f);
    EXPECT_NEAR(f.GetBlinkPhase(), 0.0f, 1e-5f);
    EXPECT_NEAR(f.GetBlinkValue(), 0.0f, 1e-5f);
    EXPECT_NEAR(kHudPi / 8.0f + kHudPi / 4.0f, 1.178f, 1e-3f);
}

// Started, the pulse runs between 0 and 1 at 2 a second; stopped it rests
// at 1.
TEST_F(HudFrameTest, TheLockPulseSwingsAndRestsAtOne)
{
    HudFrame f(widgets.get(), &fake);
    f.StartLockPulse();
    EXPECT_TRUE(f.IsLockPulseRunning());
    EXPECT_EQ(f.GetLockPulse(), 0.0f);
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 40; ++i) {
        f.Update(0.05f);
        low = std::fmin(low, f.GetLockPulse());
        high = std::fmax(high, f.GetLockPulse());
        EXPECT_GE(f.GetLockPulse(), 0.0f);
        EXPECT_LE(f.GetLockPulse(), 1.0f);
    }
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 1.0f);
    f.StopLockPulse();
    EXPECT_FALSE(f.IsLockPulseRunning());
    EXPECT_EQ(f.GetLockPulse(), 1.0f);
}

TEST_F(HudFrameTest, TheCruiseCounterShowsTheFlightTimeLeft)
{
    HudFrame& f = Load(shipped);
    f.ShowCruiseMissile(true);
    EXPECT_TRUE(Find("CruiseMissile")->IsVisible());
    const struct {
        bool has;
        float seconds;
        const char* text;
    } cases[] = {{false, 0.0f, "N/A"}, {true, 0.0f, "0"}, {true, 12.7f, "12"}};
    for (const auto& c : cases) {
        fake.hasCruiseMissile = c.has;
        fake.cruiseSeconds = c.seconds;
        f.Update(0.0f);
        EXPECT_EQ(HudText(f.GetCruiseMissileCounter()), c.text);
    }
    f.ShowCruiseMissile(false);
    EXPECT_FALSE(f.IsCruiseMissileShown());
}

// The island's class picks the terrain, the unit kind the icon; the colour
// tells whether the player has that upgrade.
TEST_F(HudFrameTest, TheUpgradeIndicatorShowsWhatTheIslandCallsFor)
{
    HudFrame& f = Load(shipped);
    const struct {
        int kind, islandClass;
        unsigned flags;
        bool unavailable;
        const char* icon;
        unsigned colour;
    } cases[] = {
        {HudServices::UNIT_RIZIR, 6, 0, false, "set:vhgui_quellar image:Icon40RizirUpgradeMarshes", 0xFFFF0000u},
        {HudServices::UNIT_RIZIR, 6, 0x400, false, "set:vhgui_quellar image:Icon40RizirUpgradeMarshes", 0xFFA1E8F5u},
        {HudServices::UNIT_RIZIR, 6, 0x40000, false, "set:vhgui_quellar image:Icon40RizirUpgradeMarshes",
         0xFFFF0000u},
        {HudServices::UNIT_RORIDU, 4, 0, false, "set:vhgui_quellar image:Icon40RoriduUpgradeIcelands", 0xFFFF0000u},
        {HudServices::UNIT_RORIDU, 5, 0x20000, false, "set:vhgui_quellar image:Icon40RoriduUpgradeVolcanic",
         0xFFA1E8F5u},
        {HudServices::UNIT_RIZIR, 3, 0, false, "", 0},
        {HudServices::UNIT_NONE, 6, 0, false, "", 0},
        {HudServices::UNIT_RIZIR, 6, 0, true, "", 0},
    };
    for (const auto& c : cases) {
        fake.upgrade = {c.kind, c.unavailable, c.islandClass, c.flags};
        f.Show(true);
        EXPECT_EQ(f.GetUpgradeIcon(), c.icon) << c.kind << " " << c.islandClass;
        EXPECT_EQ(f.GetUpgradeIndicator()->IsVisible(), *c.icon != 0) << c.kind << " " << c.islandClass;
        if (*c.icon)
            EXPECT_EQ(f.GetUpgradeIndicator()->GetColor(), c.colour) << c.kind << " " << c.flags;
    }
}

// Every named widget renamed away, or given another kind, in turn: the frame
// loads and runs through its operations; the parts that lack their widget do
// nothing.
TEST_F(HudFrameTest, LayoutsWithNamedWidgetsGoneOrRetypedLoadAndRun)
{
    const std::regex named("class=\"([A-Za-z]+)\" name=\"([A-Za-z]+)\"");
    std::vector<std::pair<std::string, std::string>> widgetsOf;
    for (std::sregex_iterator it(shipped.begin(), shipped.end(), named), end; it != end; ++it)
        widgetsOf.emplace_back((*it)[1], (*it)[2]);
    ASSERT_GT(widgetsOf.size(), 15u);
    for (const auto& [cls, name] : widgetsOf) {
        if (name == "HudFrameRoot")
            continue;
        const std::string from = "class=\"" + cls + "\" name=\"" + name + "\"";
        const std::string other = cls == "TextWidget" || cls == "MultilineTextWidget" ? "ImageWidget" : "TextWidget";
        for (const std::string& to :
             {"class=\"" + cls + "\" name=\"" + name + "Gone\"", "class=\"" + other + "\" name=\"" + name + "\""}) {
            std::string text = shipped;
            text.replace(text.find(from), from.size(), to);
            HudFrame& f = Load(text);
            fake.upgrade = {HudServices::UNIT_RIZIR, false, 6, 0};
            fake.hasCruiseMissile = true;
            f.Show(true);
            f.StartAction("#hud_hacking");
            f.SetActionProgress(0.5f);
            f.ShowAttackWarning();
            f.ShowCruiseMissile(true);
            if (name == "AttackWarning")
                EXPECT_FALSE(f.IsAttackWarningOn()) << to;
            if (name == "CruiseMissile")
                EXPECT_FALSE(f.IsCruiseMissileShown()) << to;
            f.StartLockPulse();
            for (int i = 0; i < 10; ++i)
                f.Update(0.25f);
            f.RefreshTexts();
            f.SetWaypointVisibility(true);
            f.StopAction();
            f.Show(false);
            MemorySave save;
            ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { f.Save(out); })) << to;
            bool read = false;
            ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = f.ReadState(in); })) << to;
            EXPECT_TRUE(read) << to;
        }
    }
}

// A saved frame comes back with its custom and target markers, the action's
// name, the overlay switch and the cruise missile frame shown.
TEST_F(HudFrameTest, TheSaveRecordComesBackWhole)
{
    HudFrame& f = Load(shipped);
    HudWaypointMarker::State custom;
    custom.name = "Home";
    custom.position = qlr::Vector3(1.0f, 2.0f, 3.0f);
    custom.enabled = custom.active = custom.requested = custom.shown = true;
    f.GetMarker(HudFrame::MARKER_CUSTOM).Restore(custom);
    HudWaypointMarker::State target;
    target.name = "#waypoint_target";
    target.reserved = 7;
    f.GetMarker(HudFrame::MARKER_TARGET).Restore(target);
    f.StartAction("#hud_hacking");
    f.SetOverlayEnabled(false);
    f.ShowCruiseMissile(true);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { f.Save(out); }));

    frame.reset();
    HudFrame& back = Load(shipped);
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = back.ReadState(in); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(back.GetMarker(HudFrame::MARKER_CUSTOM).GetState(), custom);
    EXPECT_EQ(back.GetMarker(HudFrame::MARKER_TARGET).GetState(), target);
    EXPECT_EQ(back.GetActionName(), "#hud_hacking");
    EXPECT_FALSE(back.IsOverlayEnabled());
    EXPECT_TRUE(back.IsCruiseMissileShown());
    EXPECT_TRUE(Find("CruiseMissile")->IsVisible());
}

// A record that does not read (here its target marker carries a map marker's
// state, which this frame cannot take) leaves the frame as it was, custom
// marker included, though that one read before the fault.
TEST_F(HudFrameTest, ARecordThatDoesNotReadChangesNothing)
{
    HudFrame& f = Load(shipped);
    f.StartAction("#hud_hacking");
    HudWaypointMarker::State before;
    before.name = "Before";
    f.GetMarker(HudFrame::MARKER_CUSTOM).Restore(before);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
        for (int marker = 0; marker < 2; ++marker) {
            out.WriteString(qlr::CStr(marker == 0 ? "After" : "Target"));
            out.WriteVector3(qlr::Vector3(0.0f, 0.0f, 0.0f));
            out.WriteUInt32(0);
            out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
            for (int i = 0; i < 6; ++i)
                out.WriteBool(true);
            out.WriteBool(marker == 1);
        }
        out.WriteDString(qlr::String("Other"));
        out.WriteBool(false);
        out.WriteBool(true);
    }));
    bool read = true;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = f.ReadState(in); }));
    EXPECT_FALSE(read);
    EXPECT_EQ(f.GetMarker(HudFrame::MARKER_CUSTOM).GetState(), before);
    EXPECT_EQ(f.GetActionName(), "#hud_hacking");
    EXPECT_TRUE(f.IsOverlayEnabled());
    EXPECT_FALSE(f.IsCruiseMissileShown());
}

// A blink's level climbs while rising and sinks after, held to 0..1; its
// alpha runs from the base up to full with the frame's blink value, and with
// colour blink on its colour moves from white to the blink colour by level.
TEST(HudBlink, ItsLevelScalesTheFramesBlinkAboveItsBase)
{
    HudBlink blink;
    blink.SetColour(0xFFFF0000u);
    EXPECT_FALSE(blink.IsActive());
    blink.SetRising(true);
    EXPECT_TRUE(blink.IsActive());
    blink.Step(0.25f);
    EXPECT_FLOAT_EQ(blink.GetLevel(), 0.25f);
    blink.Step(2.0f);
    EXPECT_FLOAT_EQ(blink.GetLevel(), 1.0f);
    const struct {
        float frameBlink;
        bool colourBlink;
        unsigned colour;
    } cases[] = {
        {0.0f, false, 0x7FFFFFFFu}, // the base, 0.5
        {1.0f, false, 0xFFFFFFFFu},
        {1.0f, true, 0xFFFF0000u}, // level 1: the blink colour itself
        {0.0f, true, 0x7FFF0000u},
    };
    for (const auto& c : cases) {
        blink.SetColourBlink(c.colourBlink);
        EXPECT_EQ(blink.GetColour(c.frameBlink), c.colour) << c.frameBlink << c.colourBlink;
    }
    blink.SetRising(false);
    blink.Step(0.5f);
    EXPECT_FLOAT_EQ(blink.GetLevel(), 0.5f);
    EXPECT_FLOAT_EQ(blink.GetValue(1.0f), 0.75f);
    blink.Step(1.0f);
    EXPECT_FALSE(blink.IsActive());
}

// With a camera the frame refreshes its active target marker each update,
// and a deleted entity clears the markers and the lock-on marker that
// follow it.
TEST_F(HudFrameTest, TheFrameRefreshesAndDropsItsMarkers)
{
    HudFrame& f = Load(shipped);
    HudViewFake view;
    WaypointGameFake game;
    f.SetMarkerContext(&view, &game);
    qlr::Entity target;
    game.positions[target.GetSerial()] = qlr::Vector3(600, 360, 0.5f);
    HudWaypointMarker& marker = f.GetMarker(HudFrame::MARKER_TARGET);
    marker.SetTarget(&target);
    ASSERT_TRUE(marker.IsActive());
    game.player = qlr::Vector3(600, 360 + 320, 0);
    f.Update(0.1f);
    EXPECT_EQ(marker.GetDistance(), 10) << "refreshed by the update";

    f.GetLockMarker().FollowLock(&target);
    f.OnEntityDeleted(&target);
    EXPECT_FALSE(marker.IsActive());
    EXPECT_EQ(marker.GetTarget(), nullptr);
    EXPECT_EQ(f.GetLockMarker().GetEntity(), nullptr);
    EXPECT_FALSE(f.GetMarker(HudFrame::MARKER_CUSTOM).IsActive());
}

// The players' waypoints are the frame's markers: a custom waypoint set
// labels and targets the custom marker, shown as far as the frame asks,
// and is told in the log once; the target waypoint is the target marker;
// each clear drops its own marker only. Without a HUD nothing is set, read
// or told, and only a set asks for the HUD to be made.
TEST_F(HudFrameTest, ThePlayersWaypointsAreTheFramesCustomAndTargetMarkers)
{
    HudFrame& f = Load(shipped);
    f.Show(true);
    f.SetWaypointVisibility(false);
    std::vector<bool> asked;
    bool hasHud = true;
    frontend::HudPlayerWaypoints waypoints([&](bool make) {
        asked.push_back(make);
        return hasHud ? frame.get() : nullptr;
    });
    qlr::RTEntitySource beaconSource(nullptr, qlr::CStr("Beacon")), towerSource(nullptr, qlr::CStr("Tower"));
    game::GameEntity beacon(nullptr, &beaconSource), tower(nullptr, &towerSource);
    HudWaypointMarker& custom = f.GetMarker(HudFrame::MARKER_CUSTOM);
    HudWaypointMarker& target = f.GetMarker(HudFrame::MARKER_TARGET);

    LogCapture log;
    waypoints.SetCustomWaypoint(1, "#wp_carrier", &beacon);
    EXPECT_TRUE(custom.IsActive());
    EXPECT_TRUE(custom.IsShown()) << "the frame is shown";
    EXPECT_EQ(custom.GetState().name, "#wp_carrier");
    EXPECT_EQ(identity::SerialOf(waypoints.GetCustomWaypoint(1)), identity::SerialOf(&beacon));
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "0 Player 1: waypoint \"#wp_carrier\" shown on Beacon"),
              1);

    waypoints.SetTargetWaypoint(1, "Tower", &tower);
    EXPECT_TRUE(target.IsActive());
    EXPECT_EQ(target.GetState().name, "Tower");
    EXPECT_EQ(identity::SerialOf(target.GetTarget()), identity::SerialOf(&tower));
    EXPECT_EQ(identity::SerialOf(custom.GetTarget()), identity::SerialOf(&beacon)) << "the custom marker stays";
    waypoints.ClearTargetWaypoint(1);
    EXPECT_FALSE(target.IsActive());
    EXPECT_TRUE(custom.IsActive());
    waypoints.ClearWaypoint(1);
    EXPECT_FALSE(custom.IsActive());
    EXPECT_FALSE(custom.IsShown());
    EXPECT_EQ(waypoints.GetCustomWaypoint(1), nullptr);
    EXPECT_EQ(asked, (std::vector<bool>{true, false, true, false, false, false}));

    // A hidden frame: the marker takes its target but stays hidden.
    f.Show(false);
    f.SetWaypointVisibility(false);
    waypoints.SetCustomWaypoint(1, "#wp_home", &tower);
    EXPECT_TRUE(custom.IsActive());
    EXPECT_FALSE(custom.IsShown());

    hasHud = false;
    asked.clear();
    LogCapture none;
    waypoints.SetCustomWaypoint(1, "#wp_carrier", &beacon);
    waypoints.SetTargetWaypoint(1, "Tower", &tower);
    waypoints.ClearWaypoint(1);
    waypoints.ClearTargetWaypoint(1);
    EXPECT_EQ(waypoints.GetCustomWaypoint(1), nullptr);
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(asked, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(identity::SerialOf(custom.GetTarget()), identity::SerialOf(&tower)) << "the HUD's own marker is left";
}
