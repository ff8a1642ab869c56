// The time warp: the game's speed-up for a long voyage of the carrier. A
// state machine (0 off, or closing while a duration runs; 1 start
// countdown; 2 speeding up; 3 slowing down; 4 stop countdown; 5 warping)
// moves the speed factor between 1 and the game's maximum F, plays its
// countdown and ramp sounds from itself as a sound source, drives the
// lens-distort, vignette and colour of the smart-gamma material, and shows
// its small screen ("gui/layouts/timewarp.layout") in the live feed's place
// while the state is above 0: a tunnel model turning in a world of its own,
// drawn into the screen's render target, with the countdown, a text and
// the cancel button. Its save record is the session's time-warp
// block; a record with a state outside 0..5 or a factor that is not finite
// is refused and the warp stays as it was.
#pragma once

#include <memory>

#include "ZeveDed/HUD/TimeWarpHost.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "sound/qlr_xsoundsource.h"
#include "widgets/qlr_widgeteventhandler.h"
#include "widgets/qlr_widgetref.h"

namespace qlr {
class BaseWorld;
class Entity;
class Material;
class Widget;
} // namespace qlr

class TimeWarp : public TimeWarpController, public qlr::XSoundSource {
public:
    static constexpr const char* LAYOUT = "gui/layouts/timewarp.layout";
    static constexpr unsigned SOUND_FLAGS = 0x50000;
    // The tunnel's world (its class and name) and its entity with its model.
    static constexpr const char* TUNNEL_WORLD_CLASS = "TimewarpWorld";
    static constexpr const char* TUNNEL_WORLD_NAME = "TimewarpEffectWorld";
    static constexpr const char* TUNNEL_ENTITY = "TimewarpEffectModel";
    static constexpr const char* TUNNEL_CLASS = "StaticModel";
    static constexpr const char* TUNNEL_MODEL = "obj/misc/tunel/tunel.xob";
    enum : int { STATE_OFF = 0, STATE_COUNTDOWN = 1, STATE_SPEEDUP = 2, STATE_SLOWDOWN = 3, STATE_STOPCOUNT = 4,
                 STATE_WARP = 5 };

    // What the effect writes into the material.
    struct Effect {
        float lensdistort = 0.0f;
        float chroma = 0.0f;
        float desaturation = 0.0f;
        float vignette = 0.0f;
        float colorize[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    // The material's values at strength s (clamped to 0..1) over its base
    // values: the lens distortion peaks half-way and is 0 at rest and at
    // full warp.
    static Effect ComputeEffect(float strength, const Effect& base);

    explicit TimeWarp(std::unique_ptr<TimeWarpHost> host);
    ~TimeWarp() override;
    TimeWarp(const TimeWarp&) = delete;
    TimeWarp& operator=(const TimeWarp&) = delete;

    // The session's face.
    float GetFactor() const override { return m_factor; }
    // Answers whether the request changed anything.
    bool StartOrStop(bool start, bool timed) override;
    void Advance(float seconds) override { Update(seconds); }
    SavedState GetSavedState() const override;
    void RestoreSavedState(const SavedState& state) override;

    void Request(bool start, bool transitions);
    void Cancel() { Request(false, true); }
    bool CanCancel() const;
    void Update(float dt);
    void SetState(int state, float elapsed, float duration, bool notify = false);
    // False (and the warp unchanged) for a record it refuses.
    bool Read(const SavedState& state);
    void RefreshTexts() override;
    void PlaceScreen();
    // The voyage's islands by area number (-1 none).
    void SetRoute(int fromIsland, int toIsland) override;
    void SetCourseFlag() override { m_courseFlag = true; }

    bool IsSpeedAboveOne() const { return m_factor > 1.0f; }
    bool IsRamping() const { return m_state == STATE_SPEEDUP || m_state == STATE_SLOWDOWN; }
    bool IsClosing() const { return m_state == STATE_OFF && m_duration > 0.0f; }
    bool IsStopping() const { return m_state == STATE_SLOWDOWN || m_state == STATE_STOPCOUNT; }
    bool IsEngagedNot5() const { return m_state != STATE_OFF && m_state != STATE_WARP; }
    bool IsEngagedNotStopping() const { return m_state != STATE_OFF && !IsStopping(); }
    bool IsCourseStopping() const { return m_courseFlag && IsStopping(); }

    int GetState() const override { return m_state; }
    float GetElapsed() const { return m_elapsed; }
    float GetDuration() const { return m_duration; }
    float GetMaxFactor() const;
    // The strength the effect was last applied with.
    float GetEffectStrength() const { return m_effectStrength; }
    bool HasScreen() const { return GetRoot() != nullptr; }
    qlr::Widget* GetRoot() const;
    qlr::Widget* GetWidget(const char* name) const;
    qlr::IWidgetManager* GetWidgets() const { return m_host->GetWidgets(); }
    int GetFromIsland() const { return m_fromIsland; }
    int GetToIsland() const { return m_toIsland; }
    bool HasCourseFlag() const { return m_courseFlag; }
    // The tunnel's world and entity while the screen exists (null without a
    // world manager or entity manager).
    qlr::BaseWorld* GetTunnelWorld() const { return m_world; }
    qlr::Entity* GetTunnel() const { return m_tunnel; }

    void OnSoundEnd(unsigned handle) override;

private:
    // The cancel button's clicks.
    class CancelHandler : public qlr::WidgetEventHandler {
    public:
        explicit CancelHandler(TimeWarp& warp) : m_warp(warp) {}
        bool OnClick(const qlr::WidgetEventClick& event) override;

    private:
        TimeWarp& m_warp;
    };

    bool AtFullSpeed() const { return m_factor == GetMaxFactor(); }
    void EnsureScreen();
    void BuildScreen();
    void DestroyScreen();
    void BuildTunnel(qlr::Widget* area);
    void DestroyTunnel();
    void RefreshWidgets();
    void ApplyEffect(float strength);
    void Countdown();
    void PlayWarpSound(const char* id);
    void SetText(const qlr::WidgetRef& ref, const char* text);

    std::unique_ptr<TimeWarpHost> m_host;
    CancelHandler m_handler;
    int m_state = STATE_OFF;
    float m_factor = 1.0f;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    int m_lastDigit = -1;
    bool m_courseFlag = false;
    int m_fromIsland = -1;
    int m_toIsland = -1;
    unsigned m_sound = 0;
    float m_effectStrength = 0.0f;
    qlr::Material* m_material = nullptr;
    unsigned m_vars[5] = {};
    bool m_hasVars = false;
    Effect m_base;
    qlr::WidgetRef m_root;
    qlr::WidgetRef m_area;
    qlr::WidgetRef m_text;
    qlr::WidgetRef m_infoText;
    qlr::WidgetRef m_infoPanel;
    qlr::WidgetRef m_countdown;
    qlr::WidgetRef m_cancel;
    qlr::WidgetRef m_padHint;
    qlr::BaseWorld* m_world = nullptr;
    qlr::Entity* m_tunnel = nullptr;
};
