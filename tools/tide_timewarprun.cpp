// Runs the game's time warp for a voyage, headless: the game object with
// its constants read from the data root's template cache, the sound system
// on the null audio device with the data root's sound sets and shaders, and
// the warp's screen in a widget manager of 1280 x 720. The game's timed
// request starts the warp; frames of 1/32 s advance it as the game's frame
// does and the strategic clock by the game's speed; after 20 s at full
// speed the timed stop brings it back. Prints the countdown with its beeps,
// the factor over the voyage and what the strategic clock advanced; exits 1
// when a step does not happen.
// Usage: tide_timewarprun [data root] (the build's tidegame/ folder by default)
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/GameTimeWarpHost.h"
#include "ZeveDed/HUD/TimeWarp.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "core/qlr_thread.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "plat_audio.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2system.h"
#include "tide_runsession.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"

namespace {

// Frames of 1/32 s: the run's clock adds up without rounding.
constexpr float kFrame = 0.03125f;

// The game's host of the warp, with the run's widget manager and a record
// of the sounds it played (by the run's clock) and the campaign's calls.
class RunHost : public frontend::GameTimeWarpHost {
public:
    RunHost(qlr::IWidgetManager* widgets, const float& clock) : m_widgets(widgets), m_clock(clock) {}
    qlr::IWidgetManager* GetWidgets() const override { return m_widgets; }
    unsigned PlaySound(const char* id, unsigned flags, qlr::XSoundSource* source) override
    {
        const unsigned handle = GameTimeWarpHost::PlaySound(id, flags, source);
        sounds.push_back({id, m_clock, handle != 0});
        return handle;
    }
    void OnEnterTimeWarp(int, int) override { ++entered; }
    void OnLeaveTimeWarp(int, int) override { ++left; }

    struct Sound {
        std::string id;
        float at;
        bool played;
    };
    std::vector<Sound> sounds;
    int entered = 0;
    int left = 0;

private:
    qlr::IWidgetManager* m_widgets;
    const float& m_clock;
};

std::string Text(const qlr::Widget* widget)
{
    const auto* text = qlr::TextWidget::SafeCast(widget);
    std::string out;
    for (const char16_t* c = text ? text->GetText().cstr() : nullptr; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

int Fail(const char* what)
{
    std::printf("time warp run: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : TIDEGAME_DIR;
    qlr::Timer::Init();
    qlr::SetMainThread();
    const std::unique_ptr<qlr::StaticBuffer> pool = tiderun::UseScriptPool();
    std::unique_ptr<DataTemplateStore> store = tiderun::LoadStore(root, "time warp run");
    if (!store)
        return 1;
    GetGameConstants().Load(store.get());
    const float maxFactor = GetGameConstants().Get(frontend::GameTimeWarpHost::MAX_FACTOR_CONSTANT, 1.0f);
    if (!(maxFactor > 1.0f))
        return Fail("the data's time-warp factor is not above 1");

    qlr::FileSystem* fs = qlr::CreateFileSystem(root.c_str(), false);
    if (!fs || !static_cast<qlr::IFileSystem*>(fs)->Add(root.c_str(), 0, "data", 0))
        return Fail("cannot mount the data root");
    fs->SetCurrent();
    plat::SetAudioDeviceConfig(plat::AudioDeviceConfig{});
    auto* audio = new qlr::XAudio2System();
    if (!audio->Initialize(nullptr, 0, 0, 44100, 16, true))
        return Fail("the sound system did not start on the null device");
    audio->SetCurrent();
    audio->LoadSoundsetDefinitions(qlr::CStr("sounds/soundsetdef.xml"));
    std::unique_ptr<qlr::SoundShaderCollection> shaders(audio->LoadShaderSources(qlr::CStr("sounds/shaders2.h")));
    if (!shaders || !audio->LoadShaders(shaders.get()))
        return Fail("the data's sound shaders did not load");
    std::unique_ptr<qlr::IWidgetManager> widgets(
        dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, 1280, 720)));
    if (!widgets)
        return Fail("no widget manager");

    float clock = 0.0f;
    int result = 0;
    {
        auto owned = std::make_unique<RunHost>(widgets.get(), clock);
        RunHost& host = *owned;
        TimeWarp warp(std::move(owned));
        CGame game;
        game.SetTimeWarpController(&warp);
        std::vector<std::string> digits;
        float fullAt = -1.0f;
        float strategicAtFull = 0.0f;
        float realAtFull = 0.0f;
        auto frame = [&]() {
            // As the game's frame: the warp, then the clocks at its speed.
            clock += kFrame;
            warp.Advance(kFrame);
            game.AdvanceClocks(kFrame, 1.0f, game.GetGameSpeed());
            const std::string digit = Text(warp.GetWidget("TimeWarpCountDown"));
            if (warp.GetState() == TimeWarp::STATE_COUNTDOWN && (digits.empty() || digits.back() != digit))
                digits.push_back(digit);
        };
        if (!game.TimeWarp(true, true))
            return Fail("the game's timed request was not taken");
        const bool screen = warp.HasScreen();
        for (int i = 0; i < 320 && warp.GetState() != TimeWarp::STATE_WARP; ++i)
            frame();
        fullAt = clock;
        const float factor = game.GetGameSpeed();
        strategicAtFull = game.GetCampaignTime();
        realAtFull = clock;
        for (int i = 0; i < 640; ++i)
            frame();
        const float strategic = game.GetCampaignTime() - strategicAtFull;
        const float real = clock - realAtFull;
        const bool stopTaken = game.TimeWarp(false, true);
        const float stopAt = clock;
        for (int i = 0; i < 320 && (warp.GetState() != TimeWarp::STATE_OFF || warp.IsClosing()); ++i)
            frame();
        const float offAt = clock;

        std::string beeps;
        int beepCount = 0;
        int played = 0;
        for (const RunHost::Sound& sound : host.sounds) {
            played += sound.played ? 1 : 0;
            if (sound.id == "countdown_beep" && sound.at < fullAt) {
                char text[32];
                std::snprintf(text, sizeof text, " %.2f", static_cast<double>(sound.at));
                beeps += text;
                ++beepCount;
            }
        }
        std::string shown;
        for (const std::string& digit : digits)
            shown += " " + digit;
        std::printf("time warp run: countdown%s with %d beeps at%s s, factor %.2f (constant %d) at %.2f s; "
                    "%.2f s at full speed advanced the strategic clock %.2f s (%.2f times); stopped at %.2f s, "
                    "off at %.2f s; %d of %zu sounds played, entered %d, left %d, screen %s\n",
                    shown.c_str(), beepCount, beeps.c_str(), static_cast<double>(factor),
                    frontend::GameTimeWarpHost::MAX_FACTOR_CONSTANT, static_cast<double>(fullAt),
                    static_cast<double>(real), static_cast<double>(strategic), static_cast<double>(strategic / real),
                    static_cast<double>(stopAt), static_cast<double>(offAt), played, host.sounds.size(),
                    host.entered, host.left, screen && !warp.HasScreen() ? "shown and gone" : "wrong");
        const bool ok = digits == std::vector<std::string>{"3", "2", "1"} && beepCount == 3 && factor == maxFactor &&
                        std::fabs(strategic / real - maxFactor) < 0.01f && stopTaken &&
                        warp.GetState() == TimeWarp::STATE_OFF && game.GetGameSpeed() == 1.0f && host.entered == 1 &&
                        host.left == 1 && screen && !warp.HasScreen();
        result = ok ? 0 : 1;
        game.SetTimeWarpController(nullptr);
    }
    widgets.reset();
    shaders.reset();
    audio->Release();
    return result;
}
