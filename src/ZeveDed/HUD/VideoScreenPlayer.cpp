#include "ZeveDed/HUD/VideoScreenPlayer.h"

#include "ZeveDed/HUD/VideoScreen.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "sound/qlr_xsoundsystem.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_widgetmanager.h"

namespace {

qlr::IWidgetManager* Widgets()
{
    return dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
}

} // namespace

VideoScreenPlayer::VideoScreenPlayer() = default;

VideoScreenPlayer::~VideoScreenPlayer()
{
    Stop();
}

bool VideoScreenPlayer::Open(const char* file)
{
    Stop();
    qlr::IWidgetManager* widgets = Widgets();
    if (!file || !*file || !widgets)
        return false;
    m_screen = std::make_unique<VideoScreen>(widgets, SOUND_SCENE, GetUIManager());
    m_width = widgets->GetWidth();
    m_height = widgets->GetHeight();
    m_file = file;
    const qlr::VideoWidget* video = m_screen->GetVideo();
    if (!m_screen->LoadVideoFile(file) || !video || !video->IsLoaded()) {
        m_screen.reset();
        m_file.clear();
        return false;
    }
    if (video->GetSound() != qlr::SOUND_NOT_PLAYING)
        qlr::LogSeamF(0, "Video %s: its sound plays through default_video in scene %u", file, SOUND_SCENE);
    return true;
}

bool VideoScreenPlayer::IsOpen() const
{
    return m_screen && m_screen->IsVideoLoaded();
}

void VideoScreenPlayer::Start()
{
    if (!IsOpen())
        return;
    m_screen->Start();
    m_started = true;
    m_paused = false;
}

void VideoScreenPlayer::Advance(float)
{
    qlr::IWidgetManager* widgets = Widgets();
    if (!m_screen || !widgets)
        return;
    // The picture and its bands follow a change of the screen's size.
    if (widgets->GetWidth() != m_width || widgets->GetHeight() != m_height) {
        m_width = widgets->GetWidth();
        m_height = widgets->GetHeight();
        m_screen->UpdateLayout();
    }
}

bool VideoScreenPlayer::HasEnded() const
{
    if (!m_started || m_paused)
        return false;
    // A video without loop unloads itself at its end.
    return !m_screen || !m_screen->IsPlaying();
}

void VideoScreenPlayer::Pause()
{
    qlr::VideoWidget* video = m_screen ? m_screen->GetVideo() : nullptr;
    if (!video || !m_started || m_paused)
        return;
    video->Play(qlr::VP_STOP);
    m_paused = true;
}

void VideoScreenPlayer::Resume()
{
    qlr::VideoWidget* video = m_screen ? m_screen->GetVideo() : nullptr;
    if (!video || !m_paused)
        return;
    video->Play(qlr::VP_PLAY);
    m_paused = false;
}

void VideoScreenPlayer::Stop()
{
    if (m_screen) {
        if (const qlr::VideoWidget* video = m_screen->GetVideo())
            qlr::LogSeamF(0, "Video %s: %u frames decoded, %u drawn, %s", m_file.c_str(), video->GetFramesDecoded(),
                          video->GetFramesDrawn(), video->IsLoaded() ? "stopped" : "ended");
        m_screen->Stop();
        m_screen.reset();
    }
    m_file.clear();
    m_started = false;
    m_paused = false;
}
