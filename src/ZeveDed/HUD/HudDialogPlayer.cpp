#include "ZeveDed/HUD/HudDialogPlayer.h"

#include <algorithm>
#include <utility>

#include "ZeveDed/Cutscene/DialogFiles.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/LipsyncPlayer.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_logseam.h"
#include "sound/qlr_xsoundshader.h"
#include "sound/qlr_xsoundsystem.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_richtextwidget.h"
#include "widgets/qlr_widget.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace {

// Wrapped into lines, the old ones cleared first.
constexpr unsigned kTextFlags = qlr::MultilineTextWidget::TEXT_WRAP | qlr::MultilineTextWidget::TEXT_CLEAR;

} // namespace

HudDialogPlayer::HudDialogPlayer(std::unique_ptr<DialogPlayerHost> host)
    : HUDWidgetEventHandler(ID_DIALOG), m_host(std::move(host))
{
    Load();
}

HudDialogPlayer::~HudDialogPlayer()
{
    Clear();
}

qlr::MultilineTextWidget* HudDialogPlayer::GetCutsceneSubtitle() const
{
    return qlr::MultilineTextWidget::SafeCast(m_cutsceneSubtitle.Get(Widgets()));
}

qlr::MultilineTextWidget* HudDialogPlayer::GetIngameSubtitle() const
{
    return qlr::MultilineTextWidget::SafeCast(m_ingameSubtitle.Get(Widgets()));
}

qlr::RichTextWidget* HudDialogPlayer::GetRenderViewSubtitle() const
{
    return qlr::RichTextWidget::SafeCast(m_renderViewSubtitle.Get(Widgets()));
}

bool HudDialogPlayer::Load()
{
    qlr::IWidgetManager* widgets = Widgets();
    qlr::Widget* root = widgets ? CreateLayoutFile(widgets, LAYOUT, true) : nullptr;
    if (!root)
        return false;
    widgets->AddChild(root);
    m_layout = root;
    m_cutsceneSubtitle =
        qlr::MultilineTextWidget::SafeCast(root->FindAnyWidget(qlr::CStr("FullscreenCutsceneSubtitles")));
    m_ingameSubtitle = qlr::MultilineTextWidget::SafeCast(root->FindAnyWidget(qlr::CStr("IngameDialogSubtitles")));
    qlr::RichTextWidget* rich =
        qlr::RichTextWidget::SafeCast(root->FindAnyWidget(qlr::CStr("IngameRenderViewCutsceneSubtitles")));
    m_renderViewSubtitle = rich;
    if (rich)
        rich->SetTagTranslator(m_host->GetTagTranslator());
    Show(false);
    return true;
}

void HudDialogPlayer::Clear()
{
    if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
        sounds->EndSounds(static_cast<qlr::XSoundSource*>(this));
    m_sound = 0;
    qlr::IWidgetManager* widgets = Widgets();
    if (qlr::Widget* root = m_layout.Get(widgets)) {
        if (!root->GetParent())
            widgets->RemoveChild(root);
        root->DestroyWithChildren();
    }
    m_layout.Reset();
    m_cutsceneSubtitle.Reset();
    m_ingameSubtitle.Reset();
    m_renderViewSubtitle.Reset();
    m_text.clear();
    m_speakerName.clear();
    m_speakerInStrategyWorld = false;
}

qlr::Entity* HudDialogPlayer::FindSpeaker() const
{
    return m_speakerName.empty() ? nullptr : m_host->FindEntity(m_speakerName, m_speakerInStrategyWorld);
}

unsigned HudDialogPlayer::PlayLine(const char* text, qlr::Entity* speaker, bool notPositional, int scene,
                                   float duration, qlr::XSoundShader** shaderOut, qlr::XSoundSource* source,
                                   int mode)
{
    const std::string line = text ? text : "";
    qlr::Entity* positional = notPositional ? nullptr : speaker;
    // A new speaker silences the one before.
    if (qlr::Entity* previous = FindSpeaker(); previous && speaker && previous != speaker)
        if (game::LipsyncPlayer* speech = m_host->GetSpeech(previous))
            speech->Stop();
    m_speakerName = speaker ? m_host->GetEntityName(speaker) : std::string();
    m_speakerInStrategyWorld = speaker && m_host->IsInStrategyWorld(speaker);

    const std::string key = !line.empty() && line[0] == '#' ? line.substr(1) : line;
    // Empty when the key's path is refused: the line then plays no sound.
    const std::string path = ResolveDialogSound(key.c_str());
    if (duration == 0.0f)
        duration = DEFAULT_DURATION;

    unsigned sound = 0;
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (shaderOut)
        *shaderOut = nullptr;
    if (scene >= 0 && sounds && !path.empty()) {
        const unsigned flags = positional ? FLAGS_POSITIONAL : FLAGS_PLAIN;
        qlr::XSoundSource* from = source ? source : static_cast<qlr::XSoundSource*>(this);
        const unsigned where = static_cast<unsigned>(scene);
        unsigned handle = qlr::SOUND_NOT_PLAYING;
        // The line's sound from its start (the last argument of Play is the
        // position to start at, in seconds).
        if (shaderOut) {
            qlr::XSoundShader* shader = sounds->GetShader(qlr::CStr(path.c_str()), qlr::SSL_QUIET);
            *shaderOut = shader;
            if (shader)
                handle = sounds->Play(where, shader, flags, from, 0.0f);
        } else {
            handle = sounds->Play(where, qlr::CStr(path.c_str()), flags, from, 0.0f);
        }
        if (handle != qlr::SOUND_NO_SHADER)
            sound = handle;
    }
    m_sound = sound;

    SetSubtitle(line.c_str(), mode);
    Show(true);

    if (sound) {
        m_elapsed = 0.0f;
        m_state = STATE_SOUND;
    } else if (source) {
        m_state = STATE_IDLE;
    } else {
        duration = std::max(duration, MIN_SILENT);
        m_elapsed = 0.0f;
        m_state = STATE_TIMED;
    }
    m_duration = duration > 0.0f ? duration : 0.0f;

    std::string lipsync = "none";
    if (game::LipsyncPlayer* speech = speaker ? m_host->GetSpeech(speaker) : nullptr) {
        const std::string file = ResolveLipsyncFile(key.c_str());
        if (!file.empty()) {
            if (speech->IsPlaying() && file == speech->GetDefinitionName())
                speech->Stop();
            const qlr::BaseWorld* world = speaker->GetWorld();
            const bool started = (speech->IsBound() || speech->Bind(speaker)) &&
                                 speech->Play(file.c_str(), true, true, world && world->IsEditMode());
            lipsync = file + (started ? " started" : " not started");
        }
    }
    qlr::LogSeamF(0, "Dialog line \"%s\" in mode %d by %s: subtitle %s, sound %s%s, lip-sync %s", line.c_str(),
                  mode, m_speakerName.empty() ? "no one" : m_speakerName.c_str(),
                  IsVisible() ? "shown" : "hidden", sound ? path.c_str() : "none", sound ? " playing" : "",
                  lipsync.c_str());
    m_elapsed = 0.0f;
    m_serial = m_host->NextDialogSerial();
    return sound;
}

unsigned HudDialogPlayer::PlayNamed(const char* text, const char* speakerName, bool notPositional, float duration,
                                    qlr::XSoundSource* source, int mode)
{
    qlr::Entity* speaker = m_host->FindEntity(speakerName ? speakerName : "", false);
    return PlayLine(text, speaker, notPositional, 0, duration, nullptr, source, mode);
}

int HudDialogPlayer::Play(const std::string& subtitle, qlr::Entity* speaker, int mode, int scene, float duration,
                          bool notPositional)
{
    return static_cast<int>(PlayLine(subtitle.c_str(), speaker, notPositional, scene, duration, nullptr, nullptr,
                                     mode));
}

bool HudDialogPlayer::IsPlaying(int sound) const
{
    return sound != 0 && m_state == STATE_SOUND && static_cast<unsigned>(sound) == m_sound;
}

int HudDialogPlayer::PlayDialog(int mode, const char* speaker, const char* text, int duration)
{
    PlayNamed(text, speaker, false, static_cast<float>(duration), nullptr, mode);
    return m_serial;
}

void HudDialogPlayer::StopDialog(int serial)
{
    if (IsLinePlaying(serial))
        Stop();
}

void HudDialogPlayer::Clear(int mode)
{
    if (mode == m_mode) {
        SetSubtitle("", mode);
        return;
    }
    // Another mode's widget only: the line shown keeps its place.
    if (mode == MODE_CUTSCENE) {
        if (qlr::MultilineTextWidget* widget = GetCutsceneSubtitle())
            widget->Clear();
    } else if (mode == MODE_RENDER_VIEW) {
        if (qlr::RichTextWidget* widget = GetRenderViewSubtitle())
            widget->Clear();
    } else if (mode == MODE_INGAME) {
        if (qlr::MultilineTextWidget* widget = GetIngameSubtitle())
            widget->Clear();
    }
}

void HudDialogPlayer::SetSubtitle(const char* text, int mode)
{
    const std::string line = text ? text : "";
    if (mode == MODE_CUTSCENE) {
        if (qlr::MultilineTextWidget* widget = GetCutsceneSubtitle())
            widget->SetTextEx(0, line.c_str(), kTextFlags, nullptr);
        if (qlr::RichTextWidget* widget = GetRenderViewSubtitle())
            widget->Clear();
        if (qlr::MultilineTextWidget* widget = GetIngameSubtitle())
            widget->Clear();
    } else if (mode == MODE_RENDER_VIEW) {
        if (qlr::RichTextWidget* widget = GetRenderViewSubtitle()) {
            widget->Clear();
            if (!line.empty())
                widget->SetTextEx(line.c_str(), kTextFlags, nullptr);
        }
    } else if (mode == MODE_INGAME) {
        if (qlr::MultilineTextWidget* widget = GetIngameSubtitle())
            widget->SetTextEx(0, line.c_str(), kTextFlags, nullptr);
    }
    m_text = line;
    m_mode = mode;
    Show(!line.empty());
}

void HudDialogPlayer::RefreshSubtitle()
{
    if (IsVisible())
        SetSubtitle(m_text.c_str(), m_mode);
}

void HudDialogPlayer::Stop()
{
    Show(false);
    if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
        sounds->EndSounds(static_cast<qlr::XSoundSource*>(this));
    m_sound = 0;
    m_serial = m_host->NextDialogSerial();
    m_state = STATE_IDLE;
}

void HudDialogPlayer::Show(bool on)
{
    if (!on) {
        m_state = STATE_IDLE;
        Hide();
        return;
    }
    if (!m_host->AreSubtitlesOn())
        return;
    HUDWidgetEventHandler::Show(true);
    if (qlr::Widget* root = GetLayoutRoot())
        root->Show(true);
}

void HudDialogPlayer::Hide()
{
    HUDWidgetEventHandler::Show(false);
    if (qlr::Widget* root = GetLayoutRoot())
        root->Show(false);
}

void HudDialogPlayer::Update(float seconds)
{
    if (qlr::Entity* speaker = FindSpeaker()) {
        game::LipsyncPlayer* speech = m_host->GetSpeech(speaker);
        const qlr::BaseWorld* world = speaker->GetWorld();
        if (speech && speech->IsPlaying() && world)
            speech->Advance(static_cast<float>(world->GetTimeSlice()));
    }
    if (m_state != STATE_TIMED)
        return;
    m_elapsed += seconds * 100.0f;
    if (m_elapsed >= m_duration) {
        m_elapsed = m_duration;
        m_serial = m_host->NextDialogSerial();
        qlr::LogSeamF(0, "Dialog line \"%s\" ended", m_text.c_str());
        Show(false);
    }
}

qlr::Vector3 HudDialogPlayer::GetSoundCenter() const
{
    const auto* speaker = dynamic_cast<const qlr::XSoundSource*>(FindSpeaker());
    return speaker ? speaker->GetSoundCenter() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 HudDialogPlayer::GetSoundVelocity() const
{
    const auto* speaker = dynamic_cast<const qlr::XSoundSource*>(FindSpeaker());
    return speaker ? speaker->GetSoundVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Matrix33 HudDialogPlayer::GetSoundOrientation() const
{
    const auto* speaker = dynamic_cast<const qlr::XSoundSource*>(FindSpeaker());
    return speaker ? speaker->GetSoundOrientation() : qlr::Matrix33::Identity();
}

void HudDialogPlayer::OnSoundEnd(unsigned handle)
{
    if (handle != m_sound || !m_sound)
        return;
    // A speaker in a world under edit keeps the line as it is.
    if (const qlr::Entity* speaker = FindSpeaker(); speaker && speaker->GetWorld() && speaker->GetWorld()->IsEditMode())
        return;
    m_sound = 0;
    if (m_state == STATE_SOUND) {
        m_state = STATE_TIMED;
        m_elapsed = 0.0f;
        qlr::LogSeamF(0, "Dialog line \"%s\": its sound ended, shown %.0f hundredths more", m_text.c_str(),
                      m_duration);
    }
}
