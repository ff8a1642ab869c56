#include "ZeveDed/HUD/VideoScreen.h"

#include <utility>

#include "ZeveDed/Shell/UIManager.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetalignment.h"

namespace {

constexpr unsigned kVideoType = 4007;
constexpr unsigned kImageType = 4005;
constexpr unsigned kVideoFlags = 0x80000d;
constexpr unsigned kBandFlags = 0xd;
constexpr unsigned kBlack = 0xff000000u;
constexpr unsigned kWhite = 0xffffffffu;

} // namespace

int VideoScreen::BandHeight(int width, int height)
{
    int band = static_cast<int>(static_cast<float>(height) - static_cast<float>(width) * 0.5625f);
    if (band < 0)
        band = 0;
    if (band % 2)
        ++band;
    return band / 2;
}

VideoScreen::VideoScreen(qlr::IWidgetManager* widgets, unsigned loadFlags, UIManager* ui)
    : HUDWidgetEventHandler(ID), m_widgets(widgets), m_ui(ui), m_loadFlags(loadFlags)
{
    Load();
}

VideoScreen::~VideoScreen()
{
    if (IsPlaying())
        Stop();
    Clear();
}

qlr::VideoWidget* VideoScreen::GetVideo() const
{
    return qlr::VideoWidget::SafeCast(m_video.Get(m_widgets));
}

qlr::Widget* VideoScreen::Make(qlr::WidgetRef& ref, unsigned type, const qlr::Rect2D& rect, unsigned flags,
                               unsigned colour, int sort)
{
    qlr::Widget* widget = ref.Get(m_widgets);
    if (widget || !m_widgets)
        return widget;
    widget = m_widgets->CreateWidget(type, nullptr, rect, flags, colour, sort);
    ref = widget;
    return widget;
}

bool VideoScreen::Load()
{
    if (m_widgets) {
        const int w = m_widgets->GetWidth();
        const int h = m_widgets->GetHeight();
        const int b = BandHeight(w, h);
        const float fw = static_cast<float>(w);
        const float fb = static_cast<float>(b);
        Make(m_video, kVideoType, qlr::Rect2D{0.0f, fb, fw, static_cast<float>(h - 2 * b)}, kVideoFlags, kBlack,
             VIDEO_SORT);
        for (auto [ref, y] : {std::pair<qlr::WidgetRef*, float>{&m_topBar, 0.0f},
                              std::pair<qlr::WidgetRef*, float>{&m_bottomBar, static_cast<float>(h - b)}}) {
            if (qlr::Widget* band = Make(*ref, kImageType, qlr::Rect2D{0.0f, y, fw, fb}, kBandFlags, kWhite,
                                         BAND_SORT))
                band->SetColor(kBlack);
        }
    }
    Show(true);
    return true;
}

void VideoScreen::Clear()
{
    for (qlr::WidgetRef* ref : {&m_video, &m_topBar, &m_bottomBar}) {
        if (qlr::Widget* widget = ref->Get(m_widgets)) {
            if (!widget->GetParent())
                m_widgets->RemoveChild(widget);
            widget->DestroyWithChildren();
        }
        ref->Reset();
    }
    m_loaded = false;
}

void VideoScreen::Show(bool visible)
{
    HUDWidgetEventHandler::Show(visible);
    for (qlr::WidgetRef* ref : {&m_video, &m_topBar, &m_bottomBar})
        if (qlr::Widget* widget = ref->Get(m_widgets))
            widget->Show(visible);
    if (!visible && m_ui)
        m_ui->SetFade(1.0f);
}

bool VideoScreen::LoadVideoFile(const char* file)
{
    qlr::VideoWidget* video = GetVideo();
    m_loaded = video && file && video->LoadVideo(file, m_loadFlags);
    return m_loaded;
}

bool VideoScreen::IsPlaying() const
{
    qlr::VideoWidget* video = GetVideo();
    return video && video->Play(qlr::VP_ISPLAYING) > 0;
}

bool VideoScreen::Start()
{
    qlr::VideoWidget* video = GetVideo();
    if (!video || IsPlaying())
        return false;
    video->SetColor(kWhite);
    video->Play(qlr::VP_PLAY);
    return true;
}

void VideoScreen::Stop()
{
    qlr::VideoWidget* video = GetVideo();
    if (!video || !IsPlaying())
        return;
    video->Play(qlr::VP_STOP);
    video->SetColor(kBlack);
}

void VideoScreen::StopAndReveal()
{
    Stop();
    if (qlr::VideoWidget* video = GetVideo())
        video->SetColor(kWhite);
}

void VideoScreen::Place(qlr::Widget* widget, const qlr::Rect2D& pixels)
{
    if (widget)
        widget->SetPos(pixels, true);
}

void VideoScreen::UpdateLayout()
{
    qlr::Widget* top = GetTopBar();
    if (!top)
        return;
    const int w = m_widgets->GetWidth();
    const int h = m_widgets->GetHeight();
    const int b = BandHeight(w, h);
    const float fw = static_cast<float>(w);
    const float fb = static_cast<float>(b);
    Place(top, qlr::Rect2D{0.0f, 0.0f, fw, fb});
    Place(GetBottomBar(), qlr::Rect2D{0.0f, static_cast<float>(h - b), fw, fb});
    if (qlr::VideoWidget* video = GetVideo())
        video->SetPos(video->ComputeLogicalRect(qlr::Rect2D{0.0f, fb, fw, static_cast<float>(h - 2 * b)}), true);
}
