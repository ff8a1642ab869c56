// The time warp over a host the test drives: its countdown with a beep per
// second and the speed at the game's factor 0.15 s after it, the requests
// by state, the screen with its cancel button and its tunnel world, the
// effect's values by strength and the save record, byte for byte and
// refused when it is not sound.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/HUD/TimeWarp.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "bridge_fixture.h"
#include "support/memory_save.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetalignment.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widgetevent.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "world/qlr_entity.h"
#include "world/qlr_worldmanager.h"

namespace {

// What the warp asked of its host, in order: sounds as "sound <id>",
// stops as "stop <handle>", the campaign's calls with their islands, the
// live feed told of the warp's end as "feed".
struct WarpRecord {
    std::vector<std::string> calls;
    float factor = 4.0f;
    bool roaming = true;
    bool loading = false;
    bool padHint = false;
    bool feed = true;
    qlr::IWidgetManager* widgets = nullptr;
    unsigned nextHandle = 1;
};

class RecordingWarpHost : public TimeWarpHost {
public:
    explicit RecordingWarpHost(WarpRecord& record) : m_record(record) {}
    float GetMaxFactor() const override { return m_record.factor; }
    bool IsLoadingGame() const override { return m_record.loading; }
    bool IsCarrierRoaming() const override { return m_record.roaming; }
    bool ShowsPadHint() const override { return m_record.padHint; }
    void OnEnterTimeWarp(int from, int to) override { Add("enter " + Pair(from, to)); }
    void OnLeaveTimeWarp(int from, int to) override { Add("leave " + Pair(from, to)); }
    void OnWarpEnded() override { Add("feed"); }
    bool GetFeedRect(qlr::Rect2D& rect) const override
    {
        rect = qlr::Rect2D{100.0f, 50.0f, 320.0f, 180.0f};
        return m_record.feed;
    }
    unsigned PlaySound(const char* id, unsigned flags, qlr::XSoundSource* source) override
    {
        Add(std::string("sound ") + id + (flags == TimeWarp::SOUND_FLAGS && source ? "" : " (wrong flags or source)"));
        return m_record.nextHandle++;
    }
    void StopSound(unsigned handle) override { Add("stop " + std::to_string(handle)); }
    void EndSounds(qlr::XSoundSource*) override { Add("end sounds"); }
    qlr::IWidgetManager* GetWidgets() const override { return m_record.widgets; }
    qlr::Material* FindEffectMaterial() override { return nullptr; }

private:
    static std::string Pair(int from, int to) { return std::to_string(from) + " " + std::to_string(to); }
    void Add(std::string call) { m_record.calls.push_back(std::move(call)); }
    WarpRecord& m_record;
};

class TimeWarpTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        fsfix::Write(folder.File(std::string("data/") + TimeWarp::LAYOUT), bridge_test::ReadDataRoot(TimeWarp::LAYOUT));
        widgets.reset(dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, 1280, 720)));
        ASSERT_NE(widgets, nullptr);
        record.widgets = widgets.get();
        warp = std::make_unique<TimeWarp>(std::make_unique<RecordingWarpHost>(record));
    }
    void TearDown() override
    {
        warp.reset();
        widgets.reset();
        BridgeTest::TearDown();
    }
    // Steps of an eighth of a second until the state is reached (at most
    // ten seconds); the seconds it took.
    float RunUntil(int state)
    {
        float seconds = 0.0f;
        for (int i = 0; i < 80 && warp->GetState() != state; ++i) {
            warp->Update(0.125f);
            seconds += 0.125f;
        }
        return seconds;
    }
    std::string CountdownText() const
    {
        auto* text = qlr::TextWidget::SafeCast(warp->GetWidget("TimeWarpCountDown"));
        if (!text)
            return "(none)";
        std::string out;
        for (const char16_t* c = text->GetText().cstr(); c && *c; ++c)
            out += static_cast<char>(*c);
        return out;
    }
    bool CancelEnabled() const
    {
        const qlr::Widget* cancel = warp->GetWidget("CancelButton");
        return cancel && !cancel->IsFlagSet(qlr::WF_DISABLED);
    }

    WarpRecord record;
    std::unique_ptr<qlr::IWidgetManager> widgets;
    std::unique_ptr<TimeWarp> warp;
};

} // namespace

// From off: "3", "2", "1" a second apart with a beep each, then the speed-up
// sound and the factor F exactly 0.15 s after the countdown, the campaign
// told once the warp is full; the screen lives while the state is above 0.
TEST_F(TimeWarpTest, TheCountdownBeepsThreeTimesAndTheSpeedReachesItsFactorAfterIt)
{
    warp->SetRoute(2, 7);
    EXPECT_FALSE(warp->HasScreen());
    ASSERT_TRUE(warp->StartOrStop(true, true));
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_COUNTDOWN);
    ASSERT_TRUE(warp->HasScreen()) << LogText();

    std::vector<std::string> digits;
    for (int tick = 0; tick < 24; ++tick) {
        warp->Update(0.125f);
        if (digits.empty() || digits.back() != CountdownText())
            digits.push_back(CountdownText());
        EXPECT_EQ(warp->GetFactor(), 1.0f) << "tick " << tick;
    }
    EXPECT_EQ(digits, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_SPEEDUP);
    warp->Update(0.075f);
    EXPECT_FLOAT_EQ(warp->GetFactor(), 2.5f) << "half-way up the ramp";
    EXPECT_FLOAT_EQ(warp->GetEffectStrength(), 0.5f);
    warp->Update(0.075f);
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_WARP);
    EXPECT_EQ(warp->GetFactor(), 4.0f);
    EXPECT_EQ(record.calls, (std::vector<std::string>{"sound countdown_beep", "stop 1", "sound countdown_beep",
                                                      "stop 2", "sound countdown_beep", "stop 3",
                                                      "sound timewarp_on", "enter 2 7"}));

    // The stop: a 3 s countdown at full speed, 0.15 s down, the campaign
    // and the live feed told, then half a second of closing; the screen
    // goes with the slow-down.
    record.calls.clear();
    ASSERT_TRUE(warp->StartOrStop(false, true));
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_STOPCOUNT);
    EXPECT_NEAR(RunUntil(TimeWarp::STATE_SLOWDOWN), 3.0f, 0.01f);
    EXPECT_EQ(warp->GetFactor(), 4.0f);
    warp->Update(0.15f);
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_OFF);
    EXPECT_EQ(warp->GetFactor(), 1.0f);
    EXPECT_TRUE(warp->IsClosing());
    EXPECT_FALSE(warp->HasScreen());
    warp->Update(0.5f);
    EXPECT_FALSE(warp->IsClosing());
    ASSERT_GE(record.calls.size(), 2u);
    EXPECT_EQ(record.calls[record.calls.size() - 2], "leave 2 7");
    EXPECT_EQ(record.calls.back(), "feed");
}

// The course flag marks a stop the carrier's course asked for: it shows
// while the warp stops and goes when the warp is off, and rides in the
// save record.
TEST_F(TimeWarpTest, TheCourseFlagLastsUntilTheWarpIsOff)
{
    warp->StartOrStop(true, false);
    warp->SetCourseFlag();
    EXPECT_FALSE(warp->IsCourseStopping()) << "warping, not stopping";
    ASSERT_TRUE(warp->StartOrStop(false, true));
    EXPECT_TRUE(warp->IsCourseStopping());
    EXPECT_TRUE(warp->GetSavedState().timed);
    RunUntil(TimeWarp::STATE_OFF);
    EXPECT_FALSE(warp->HasCourseFlag());
    EXPECT_FALSE(warp->IsCourseStopping());
}

// Each request by the state it meets: the state it leads to with the
// elapsed and duration it starts from, or nothing when the warp already
// goes that way.
TEST_F(TimeWarpTest, RequestsMoveByTheStateTheyMeet)
{
    const struct {
        int from;
        bool start;
        bool taken;
        int to;
        float elapsed;
        float duration;
    } cases[] = {
        {TimeWarp::STATE_OFF, true, true, TimeWarp::STATE_COUNTDOWN, 0.0f, 3.0f},
        {TimeWarp::STATE_SLOWDOWN, true, true, TimeWarp::STATE_COUNTDOWN, 0.15f, 0.15f},
        {TimeWarp::STATE_STOPCOUNT, true, true, TimeWarp::STATE_COUNTDOWN, 0.0f, 3.0f},
        {TimeWarp::STATE_COUNTDOWN, false, true, TimeWarp::STATE_OFF, 0.0f, 0.0f},
        {TimeWarp::STATE_SPEEDUP, false, true, TimeWarp::STATE_SLOWDOWN, 0.0f, 3.0f},
        {TimeWarp::STATE_WARP, false, true, TimeWarp::STATE_STOPCOUNT, 0.0f, 3.0f},
        {TimeWarp::STATE_WARP, true, false, TimeWarp::STATE_WARP, 0.5f, 2.0f},
        {TimeWarp::STATE_COUNTDOWN, true, false, TimeWarp::STATE_COUNTDOWN, 0.5f, 2.0f},
        {TimeWarp::STATE_SPEEDUP, true, false, TimeWarp::STATE_SPEEDUP, 0.5f, 2.0f},
        {TimeWarp::STATE_OFF, false, false, TimeWarp::STATE_OFF, 0.5f, 2.0f},
        {TimeWarp::STATE_SLOWDOWN, false, false, TimeWarp::STATE_SLOWDOWN, 0.5f, 2.0f},
        {TimeWarp::STATE_STOPCOUNT, false, false, TimeWarp::STATE_STOPCOUNT, 0.5f, 2.0f},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.from) + (c.start ? " start" : " stop");
        warp->SetState(c.from, 0.5f, 2.0f);
        EXPECT_EQ(warp->StartOrStop(c.start, true), c.taken) << name;
        EXPECT_EQ(warp->GetState(), c.to) << name;
        EXPECT_FLOAT_EQ(warp->GetElapsed(), c.elapsed) << name;
        EXPECT_FLOAT_EQ(warp->GetDuration(), c.duration) << name;
        EXPECT_EQ(warp->HasScreen(), c.to != TimeWarp::STATE_OFF) << name;
    }

    // A start while slowing down speeds up again at the next update.
    warp->SetState(TimeWarp::STATE_SLOWDOWN, 0.0f, 3.0f);
    warp->StartOrStop(true, true);
    warp->Update(0.01f);
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_SPEEDUP);

    // Without transitions: full speed or off at once, no campaign call.
    record.calls.clear();
    warp->StartOrStop(true, false);
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_WARP);
    EXPECT_EQ(warp->GetFactor(), 4.0f);
    warp->StartOrStop(false, false);
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_OFF);
    EXPECT_EQ(warp->GetFactor(), 1.0f);
    EXPECT_FALSE(warp->HasScreen());
    EXPECT_TRUE(record.calls.empty());
}

// The cancel button is enabled only while warping; a click on it cancels
// when the carrier may roam, and without that it is taken but changes
// nothing. The screen lies on the live feed's picture.
TEST_F(TimeWarpTest, TheCancelButtonWorksOnlyWhileWarping)
{
    warp->StartOrStop(true, true);
    qlr::Widget* area = warp->GetWidget("TimeWarpAreaBack");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetRect().x, 100.0f);
    EXPECT_EQ(area->GetRect().width, 320.0f);
    ASSERT_NE(warp->GetWidget("TimeWarpInfoPanel"), nullptr);
    EXPECT_EQ(warp->GetWidget("TimeWarpInfoPanel")->GetSize().x, 320.0f);
    for (int state : {1, 2, 3, 4, 5}) {
        warp->SetState(state, 0.0f, 3.0f);
        warp->Update(0.0f);
        EXPECT_EQ(CancelEnabled(), state == TimeWarp::STATE_WARP) << state;
        EXPECT_EQ(warp->CanCancel(), state == TimeWarp::STATE_WARP) << state;
    }
    qlr::Widget* cancel = warp->GetWidget("CancelButton");
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(cancel->GetHandler(), nullptr);
    record.roaming = false;
    EXPECT_TRUE(cancel->GetHandler()->OnClick(qlr::WidgetEventClick(cancel, 0, 0, 0)));
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_WARP) << "no roaming, no cancel";
    record.roaming = true;
    EXPECT_TRUE(cancel->GetHandler()->OnClick(qlr::WidgetEventClick(cancel, 0, 0, 0)));
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_STOPCOUNT);

    // The pad hint shows while the button is enabled and the host allows it.
    qlr::Widget* hint = warp->GetWidget("PadHintLB_icon");
    ASSERT_NE(hint, nullptr);
    record.padHint = true;
    warp->Update(0.1f);
    EXPECT_FALSE(hint->IsVisible()) << "the button is disabled while counting down";
    warp->SetState(TimeWarp::STATE_WARP, 0.0f, 0.0f);
    warp->Update(0.1f);
    EXPECT_TRUE(hint->IsVisible());
    record.padHint = false;
    warp->Update(0.1f);
    EXPECT_FALSE(hint->IsVisible());
}

// The screen's render target shows the tunnel's own world while the warp
// is on: the tunnel entity of the model class with the tunnel's model,
// shown, its depth scaled to 0.777, and the world's camera in front of it
// looking along the tunnel; the world and the entity go with the screen.
TEST_F(TimeWarpTest, TheScreenShowsTheTunnelInAWorldOfItsOwn)
{
    Definitions("<entdef class=\"GameEntity\"/><entdef class=\"StaticModel\"><key name=\"model\" "
                "type=\"string\"/></entdef>");
    ASSERT_TRUE(LoadAndBind("")) << LogText();
    qlr::WorldManager* saved = qlr::g_pWorldManager;
    {
        GameWorldManager worlds;
        worlds.SetCurrent();
        ASSERT_TRUE(warp->StartOrStop(true, true));
        auto* target = qlr::RenderTargetWidget::SafeCast(warp->GetWidget("TimeWarpAreaBack"));
        ASSERT_NE(target, nullptr);
        qlr::BaseWorld* world = target->GetWorld();
        ASSERT_NE(world, nullptr) << "the render target draws the tunnel's world";
        EXPECT_STREQ(world->GetName().cstr(), TimeWarp::TUNNEL_WORLD_NAME);
        EXPECT_EQ(worlds.GetNumWorlds(), 1u);

        const qlr::Entity* tunnel = warp->GetTunnel();
        ASSERT_NE(tunnel, nullptr) << LogText();
        EXPECT_STREQ(tunnel->GetName(), TimeWarp::TUNNEL_ENTITY);
        EXPECT_NE(world->FindNamedEntity(qlr::CStr(TimeWarp::TUNNEL_ENTITY)), nullptr);
        EXPECT_TRUE(tunnel->IsFlagSet(1));
        const qlr::Matrix43& m = tunnel->IGetMatrix();
        EXPECT_FLOAT_EQ(m.m[0].x, 1.0f);
        EXPECT_FLOAT_EQ(m.m[1].y, 1.0f);
        EXPECT_FLOAT_EQ(m.m[2].z, 0.777f);

        const qlr::CameraParams& camera = world->GetCamera(0);
        EXPECT_FLOAT_EQ(camera.m_fFOV, 50.0f);
        EXPECT_FLOAT_EQ(camera.m_Camera.m[3].y, -90.0f);
        EXPECT_FLOAT_EQ(camera.m_Camera.m[0].y, 1.0f) << "looking at the origin";

        // Off at once: the screen, its world and the tunnel go.
        warp->StartOrStop(false, false);
        EXPECT_EQ(warp->GetTunnelWorld(), nullptr);
        EXPECT_EQ(warp->GetTunnel(), nullptr);
        EXPECT_EQ(worlds.GetNumWorlds(), 0u);

        // Without the model class the screen still comes, with an empty world.
        Definitions("<entdef class=\"GameEntity\"/>");
        warp->StartOrStop(true, false);
        EXPECT_NE(warp->GetTunnelWorld(), nullptr);
        EXPECT_EQ(warp->GetTunnel(), nullptr);
        EXPECT_NE(LogText().find("!!! Time warp: no tunnel entity"), std::string::npos) << LogText();
        warp->StartOrStop(false, false);
    }
    qlr::g_pWorldManager = saved;
}

// The effect's lens distortion peaks half-way through a ramp; the colour
// moves from the material's own to the warp's.
TEST(TimeWarpEffect, StrengthSetsLensDistortVignetteAndColour)
{
    TimeWarp::Effect base;
    base.chroma = 0.3f;
    base.desaturation = 0.2f;
    base.lensdistort = 0.7f;
    base.vignette = 0.6f;
    base.colorize[0] = 1.0f;
    base.colorize[1] = 1.0f;
    base.colorize[2] = 1.0f;
    base.colorize[3] = 1.0f;
    const struct {
        float strength;
        float lensdistort;
        float vignette;
        float red;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f},   {0.5f, 1.0f, 0.0f, 0.56285f}, {1.0f, 0.0f, 1.0f, 0.1257f},
        {-1.0f, 0.0f, 1.0f, 1.0f},  {2.0f, 0.0f, 1.0f, 0.1257f},  {std::nanf(""), 0.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const TimeWarp::Effect e = TimeWarp::ComputeEffect(c.strength, base);
        EXPECT_NEAR(e.lensdistort, c.lensdistort, 1e-5f) << c.strength;
        EXPECT_NEAR(e.vignette, c.vignette, 1e-5f) << c.strength;
        EXPECT_NEAR(e.colorize[0], c.red, 1e-5f) << c.strength;
        EXPECT_EQ(e.chroma, 0.3f) << c.strength;
        EXPECT_EQ(e.desaturation, 0.2f) << c.strength;
    }
}

// The record as the session's save writes it: Float factor, Int32 state,
// Float elapsed, Float duration, UInt32 countdown digit, Bool course flag,
// UInt8 islands (255 none); read into a new warp it runs on the same.
TEST_F(TimeWarpTest, TheSaveRecordRoundTripsByteForByte)
{
    warp->SetRoute(3, -1);
    warp->StartOrStop(true, true);
    warp->Update(1.5f);
    MemorySave written;
    ASSERT_TRUE(written.Save(
        [&](qlr::SerializeOutputAdapter& out) { SaveGameBlocks::WriteTimeWarp(out, warp->GetSavedState()); }));
    MemorySave byHand;
    ASSERT_TRUE(byHand.Save([](qlr::SerializeOutputAdapter& out) {
        out.WriteFloat(1.0f);
        out.WriteInt32(1);
        out.WriteFloat(1.5f);
        out.WriteFloat(3.0f);
        out.WriteUInt32(1); // the digit shown is "2"
        out.WriteBool(false);
        out.WriteUInt8(3);
        out.WriteUInt8(255);
    }));
    EXPECT_EQ(written.Bytes(), byHand.Bytes());

    TimeWarp loaded(std::make_unique<RecordingWarpHost>(record));
    TimeWarpController::SavedState state;
    bool read = false;
    ASSERT_TRUE(written.Load([&](qlr::SerializeInputAdapter& in) { read = SaveGameBlocks::ReadTimeWarp(in, state); }));
    ASSERT_TRUE(read);
    ASSERT_TRUE(loaded.Read(state));
    EXPECT_TRUE(loaded.HasScreen());
    for (float step : {1.0f, 0.5f, 0.15f}) {
        warp->Update(step);
        loaded.Update(step);
        EXPECT_EQ(loaded.GetState(), warp->GetState()) << step;
        EXPECT_EQ(loaded.GetFactor(), warp->GetFactor()) << step;
    }
    EXPECT_EQ(loaded.GetState(), TimeWarp::STATE_WARP);
}

// A record with a state the warp does not have, or a factor or time that is
// not a number, is refused and the warp stays as it was.
TEST_F(TimeWarpTest, AnUnsoundRecordLeavesTheWarpAsItWas)
{
    warp->StartOrStop(true, false);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        TimeWarpController::SavedState state;
    } cases[] = {
        {"state 6", {2.0f, 6, 0.0f, 0.0f, 0, false, -1, -1}},
        {"state -1", {2.0f, -1, 0.0f, 0.0f, 0, false, -1, -1}},
        {"NaN factor", {std::nanf(""), 2, 0.0f, 0.15f, 0, false, -1, -1}},
        {"infinite factor", {inf, 5, 0.0f, 0.0f, 0, false, -1, -1}},
        {"NaN elapsed", {2.0f, 2, std::nanf(""), 0.15f, 0, false, -1, -1}},
        {"infinite duration", {2.0f, 4, 0.0f, inf, 0, false, -1, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(warp->Read(c.state)) << c.name;
        EXPECT_EQ(warp->GetState(), TimeWarp::STATE_WARP) << c.name;
        EXPECT_EQ(warp->GetFactor(), 4.0f) << c.name;
    }
    // A time far outside the countdown is taken and counts on from there.
    ASSERT_TRUE(warp->Read({1.0f, 1, -3.0e38f, 3.0f, 0, false, -1, -1}));
    warp->Update(0.1f);
    EXPECT_EQ(warp->GetState(), TimeWarp::STATE_COUNTDOWN);
    warp->StartOrStop(true, false);
    warp->RestoreSavedState(cases[0].state);
    EXPECT_NE(LogText().find("!!! Time warp: refused a saved state 6"), std::string::npos) << LogText();
}
