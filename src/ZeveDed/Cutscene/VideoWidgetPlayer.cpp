#include "ZeveDed/Cutscene/VideoWidgetPlayer.h"

#include "core/qlr_logseam.h"
#include "sound/qlr_xsoundsystem.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_videowidget.h"

namespace {

qlr::IWidgetManager* Widgets()
{
    return dynamic_cast<qlr::IWidgetManager*>(qlr::g_pWidgetManager);
}

} // namespace

VideoWidgetPlayer::~VideoWidgetPlayer()
{
    Stop();
}

qlr::VideoWidget* VideoWidgetPlayer::GetWidget() const
{
    const qlr::IWidgetManager* widgets = Widgets();
    return m_widget && widgets && widgets->IsLive(m_widget) ? m_widget : nullptr;
}

bool VideoWidgetPlayer::Open(const char* file)
{
    Stop();
    qlr::IWidgetManager* widgets = Widgets();
    if (!file || !*file || !widgets)
        return false;
    const qlr::Rect2D screen{0.0f, 0.0f, float(widgets->GetWidth()), float(widgets->GetHeight())};
    m_widget = qlr::VideoWidget::SafeCast(widgets->CreateWidget(qlr::WIDGETTYPE_VIDEOWIDGET, nullptr, screen,
                                                                qlr::WF_VISIBLE | qlr::WF_STRETCH, 0xFFFFFFFFu, SORT));
    if (!m_widget)
        return false;
    m_file = file;
    if (!m_widget->LoadVideo(file, SOUND_SCENE) || !m_widget->IsLoaded()) {
        m_widget->Destroy();
        m_widget = nullptr;
        m_file.clear();
        return false;
    }
    if (m_widget->GetSound() != qlr::SOUND_NOT_PLAYING)
        qlr::LogSeamF(0, "Video %s: its sound plays through default_video in scene %u", file, SOUND_SCENE);
    return true;
}

bool VideoWidgetPlayer::IsOpen() const
{
    const qlr::VideoWidget* widget = GetWidget();
    return widget && widget->IsLoaded();
}

void VideoWidgetPlayer::Start()
{
    if (qlr::VideoWidget* widget = GetWidget()) {
        widget->Play(qlr::VP_PLAY);
        m_started = true;
        m_paused = false;
    }
}

void VideoWidgetPlayer::Advance(float)
{
}

bool VideoWidgetPlayer::HasEnded() const
{
    if (!m_started || m_paused)
        return false;
    const qlr::VideoWidget* widget = GetWidget();
    // A video without loop unloads itself at its end.
    return !widget || !widget->IsPlaying();
}

void VideoWidgetPlayer::Pause()
{
    qlr::VideoWidget* widget = GetWidget();
    if (!widget || !m_started || m_paused)
        return;
    widget->Play(qlr::VP_STOP);
    m_paused = true;
}

void VideoWidgetPlayer::Resume()
{
    qlr::VideoWidget* widget = GetWidget();
    if (!widget || !m_paused)
        return;
    widget->Play(qlr::VP_PLAY);
    m_paused = false;
}

void VideoWidgetPlayer::Stop()
{
    qlr::VideoWidget* widget = GetWidget();
    if (widget) {
        const bool ended = !widget->IsLoaded();
        qlr::LogSeamF(0, "Video %s: %u frames decoded, %u drawn, %s", m_file.c_str(), widget->GetFramesDecoded(),
                      widget->GetFramesDrawn(), ended ? "ended" : "stopped");
        widget->Play(qlr::VP_STOP);
        widget->Destroy();
    }
    m_widget = nullptr;
    m_file.clear();
    m_started = false;
    m_paused = false;
}
