// The dialog player of the game: one line at a time, its subtitle in one
// of the three widgets of "gui/layouts/subtitles.layout" (mode 0
// "FullscreenCutsceneSubtitles", 1 "IngameRenderViewCutsceneSubtitles", 2
// "IngameDialogSubtitles"), its sound played from the player as a sound
// source at the speaker's place, its speaker's lip-sync started from the
// line's annotation file. The line runs in state 1 while its sound plays,
// then in state 2 for its duration (at least two seconds without a sound),
// then ends; each start and end takes a new dialog serial from the game,
// so that the serial of an earlier line no longer plays.
#pragma once

#include <memory>
#include <string>

#include "ZeveDed/HUD/DialogPlayerHost.h"
#include "ZeveDed/Shell/DialogPlayer.h"
#include "ZeveDed/Shell/HUDWidgetEventHandler.h"
#include "common/qlr_memory.h"
#include "sound/qlr_xsoundsource.h"
#include "widgets/qlr_widgetref.h"

namespace qlr {
class BaseWorld;
class Entity;
class MultilineTextWidget;
class RichTextWidget;
class XSoundShader;
} // namespace qlr

class HudDialogPlayer : public DialogPlayer, public HUDWidgetEventHandler, public qlr::XSoundSource {
public:
    // Both engine bases bring the engine's allocator.
    QLR_MEMORY_OPERATORS

    static constexpr const char* LAYOUT = "gui/layouts/subtitles.layout";
    static constexpr unsigned FLAGS_POSITIONAL = 0x1090000u;
    static constexpr unsigned FLAGS_PLAIN = 0x1010000u;
    // Hundredths of a second: a line without sound stays at least this long,
    // and a duration of 0 is taken as the default.
    static constexpr float MIN_SILENT = 200.0f;
    static constexpr float DEFAULT_DURATION = 100.0f;
    enum : int { STATE_IDLE = 0, STATE_SOUND = 1, STATE_TIMED = 2 };
    enum : int { MODE_CUTSCENE = 0, MODE_RENDER_VIEW = 1, MODE_INGAME = 2 };

    explicit HudDialogPlayer(std::unique_ptr<DialogPlayerHost> host);
    ~HudDialogPlayer() override;
    HudDialogPlayer(const HudDialogPlayer&) = delete;
    HudDialogPlayer& operator=(const HudDialogPlayer&) = delete;

    // One line (see the face): with a shader-out pointer the line's sound
    // shader is looked up and handed out and the shader plays; a given
    // source plays the sound in place of the player. Answers the sound's
    // handle, 0 when none plays.
    unsigned PlayLine(const char* text, qlr::Entity* speaker, bool notPositional, int scene, float duration,
                      qlr::XSoundShader** shaderOut, qlr::XSoundSource* source, int mode);
    // The speaker found by name in the current world (none for an empty
    // name or no world); sound scene 0, no shader out.
    unsigned PlayNamed(const char* text, const char* speakerName, bool notPositional, float duration,
                       qlr::XSoundSource* source, int mode);
    void SetSubtitle(const char* text, int mode);
    void RefreshSubtitle();
    void Stop();
    bool IsLinePlaying(int serial) const { return m_state != STATE_IDLE && (serial == -1 || serial == m_serial); }

    // The face.
    int Play(const std::string& subtitle, qlr::Entity* speaker, int mode, int scene, float duration,
             bool notPositional) override;
    // The line shown in that mode ends; a line of another mode stays.
    void Clear(int mode) override;
    bool IsPlaying(int sound) const override;
    int PlayDialog(int mode, const char* speaker, const char* text, int duration) override;
    bool IsDialogPlaying(int serial) const override { return IsLinePlaying(serial); }
    void StopDialog(int serial) override;

    // The handler.
    bool Load() override;
    void Clear() override;
    bool IsLoaded() const override { return GetCutsceneSubtitle() != nullptr; }
    void Update(float seconds) override;
    void Show(bool on) override;

    // The sound source.
    qlr::Vector3 GetSoundCenter() const override;
    qlr::Vector3 GetSoundVelocity() const override;
    qlr::Matrix33 GetSoundOrientation() const override;
    void OnSoundEnd(unsigned handle) override;
    qlr::CStr GetSourceName() const override { return qlr::CStr("DialogPlayer"); }

    int GetState() const { return m_state; }
    float GetElapsed() const { return m_elapsed; }
    float GetDuration() const { return m_duration; }
    int GetSerial() const { return m_serial; }
    int GetMode() const { return m_mode; }
    unsigned GetSound() const { return m_sound; }
    const std::string& GetSpeakerName() const { return m_speakerName; }
    const std::string& GetSubtitle() const { return m_text; }
    qlr::Widget* GetLayoutRoot() const { return m_layout.Get(Widgets()); }
    qlr::MultilineTextWidget* GetCutsceneSubtitle() const;
    qlr::MultilineTextWidget* GetIngameSubtitle() const;
    qlr::RichTextWidget* GetRenderViewSubtitle() const;

private:
    qlr::IWidgetManager* Widgets() const { return m_host->GetWidgets(); }
    qlr::Entity* FindSpeaker() const;
    void Hide();

    std::unique_ptr<DialogPlayerHost> m_host;
    qlr::WidgetRef m_layout;
    qlr::WidgetRef m_cutsceneSubtitle;
    qlr::WidgetRef m_ingameSubtitle;
    qlr::WidgetRef m_renderViewSubtitle;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    int m_serial = 0;
    bool m_speakerInStrategyWorld = false;
    int m_mode = 0;
    std::string m_speakerName;
    std::string m_text;
    int m_state = STATE_IDLE;
    unsigned m_sound = 0;
};
