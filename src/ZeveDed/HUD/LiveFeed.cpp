#include "ZeveDed/HUD/LiveFeed.h"

#include <algorithm>

#include "ZeveDed/HUD/LiveFeedHost.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_logseam.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetalignment.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widget.h"

LiveFeed::LiveFeed(qlr::IWidgetManager* widgets) : ScreenHandler(KIND), m_widgets(widgets) {}

LiveFeed::~LiveFeed()
{
    Clear();
}

bool LiveFeed::IsBuilt() const
{
    return GetTarget() != nullptr;
}

qlr::RenderTargetWidget* LiveFeed::GetTarget() const
{
    return static_cast<qlr::RenderTargetWidget*>(m_targetRef.Get(m_widgets));
}

qlr::Widget* LiveFeed::GetFrame() const
{
    return m_frameRef.Get(m_widgets);
}

void LiveFeed::Clear()
{
    if (qlr::RenderTargetWidget* target = GetTarget())
        target->SetWorld(nullptr, target->GetCamera(), nullptr);
    if (qlr::Widget* noise = m_noiseRef.Get(m_widgets)) {
        if (qlr::Widget* parent = noise->GetParent())
            parent->RemoveChild(noise);
        noise->DestroyWithChildren();
    }
    m_noiseRef.Reset();
    // The target and the frame are top-level widgets of their own.
    for (qlr::WidgetRef* ref : {&m_targetRef, &m_frameRef, &m_rootRef}) {
        if (qlr::Widget* widget = ref->Get(m_widgets)) {
            if (!widget->GetParent())
                m_widgets->RemoveChild(widget);
            widget->DestroyWithChildren();
        }
        ref->Reset();
    }
    m_root = nullptr;
}

bool LiveFeed::Load()
{
    Clear();
    qlr::Widget* root = AttachLayoutFile(m_widgets, LAYOUT, this);
    if (!root)
        return false;
    root->Show(false);
    m_root = root;
    m_rootRef = root;
    auto* target = qlr::RenderTargetWidget::SafeCast(root->FindAnyWidget(qlr::CStr("LiveFeed")));
    if (!target) {
        qlr::LogSeamF(4, "Layout '%s' lacks the live feed's widget '%s'", LAYOUT, "LiveFeed");
        return false;
    }
    qlr::Widget* frame = root->FindAnyWidget(qlr::CStr("LiveFeedFrame"));
    // The small picture's place in the workspace: its rectangle in the
    // layout, moved by the parents it leaves.
    m_small = target->GetRect();
    for (const qlr::Widget* parent = target->GetParent(); parent; parent = parent->GetParent()) {
        m_small.x += parent->GetRect().x;
        m_small.y += parent->GetRect().y;
    }
    for (qlr::Widget* widget : {static_cast<qlr::Widget*>(target), frame}) {
        if (!widget)
            continue;
        if (qlr::Widget* parent = widget->GetParent())
            parent->RemoveChild(widget);
        m_widgets->AddChild(widget);
    }
    target->SetHandler(this);
    target->Show(false);
    m_targetRef = target;
    m_frameRef = frame;
    // The noise over the picture (the data's noise texture), hidden until a
    // burst or a weak link.
    if (qlr::Widget* noise = m_widgets->CreateWidget(qlr::WIDGETTYPE_IMAGEWIDGET, target,
                                                     qlr::Rect2D{0.0f, 0.0f, 1280.0f, 720.0f}, 0x0404400Du,
                                                     0xFFFFFFFFu, 1)) {
        if (auto* image = qlr::ImageWidget::SafeCast(noise))
            image->LoadImageFile(0, "textures/noise");
        noise->Show(false);
        m_noiseRef = noise;
    }
    Layout();
    return true;
}

void LiveFeed::SetWorld(qlr::BaseWorld* world)
{
    if (qlr::RenderTargetWidget* target = GetTarget()) {
        target->SetWorld(world, target->GetCamera(), nullptr);
        UpdateVisibility();
    }
}

qlr::BaseWorld* LiveFeed::GetWorld() const
{
    const qlr::RenderTargetWidget* target = GetTarget();
    return target ? target->GetWorld() : nullptr;
}

void LiveFeed::SetState(int state)
{
    m_state = state;
    m_progress = state == STATE_SMALL ? 0.0f : 1.0f;
    Layout();
    UpdateVisibility();
}

void LiveFeed::Layout()
{
    qlr::RenderTargetWidget* target = GetTarget();
    if (!target)
        return;
    float t = 0.0f;
    switch (m_state) {
    case STATE_FULL: t = 1.0f; break;
    case STATE_SHRINKING: t = 1.0f - m_progress; break;
    case STATE_GROWING: t = m_progress; break;
    default: break;
    }
    const float width = float(m_widgets->GetWorkspaceWidth());
    const float height = float(m_widgets->GetWorkspaceHeight());
    const qlr::Rect2D& r = m_small;
    const qlr::Rect2D rect = {r.x + (0.0f - r.x) * t, r.y + (0.0f - r.y) * t, r.width + (width - r.width) * t,
                              r.height + (height - r.height) * t};
    target->SetPos(rect, true);
    if (qlr::Widget* frame = GetFrame())
        frame->SetPos(qlr::Rect2D{rect.x - 2.0f, rect.y - 2.0f, rect.width + 6.0f, rect.height + 6.0f}, true);
    if (qlr::Widget* noise = GetNoise())
        noise->SetPos(qlr::Rect2D{0.0f, 0.0f, rect.width, rect.height}, true);
}

qlr::ImageWidget* LiveFeed::GetNoise() const
{
    return qlr::ImageWidget::SafeCast(m_noiseRef.Get(m_widgets));
}

void LiveFeed::GoFull(bool atOnce, bool enterFlag)
{
    m_enterFlag = enterFlag;
    if (!atOnce) {
        m_state = STATE_GROWING;
        m_progress = 0.0f;
        Layout();
        return;
    }
    if (IsAnimating()) {
        FinishAnimation();
        return;
    }
    m_state = STATE_FULL;
    m_progress = 1.0f;
    Layout();
    if (m_host)
        m_host->EnterActionView(m_enterFlag);
}

void LiveFeed::GoSmall(bool atOnce)
{
    if (!atOnce) {
        m_state = STATE_SHRINKING;
        m_progress = 0.0f;
        Layout();
        SetVisible(true);
        if (m_host)
            m_host->BeginMapView();
        return;
    }
    if (IsAnimating()) {
        FinishAnimation();
        return;
    }
    m_state = STATE_SMALL;
    m_progress = 0.0f;
    Layout();
    if (m_host)
        m_host->EnterMapView();
}

void LiveFeed::Animate(float timeSlice)
{
    m_progress += ((1.0f - std::min(m_progress, 1.0f)) * 6.0f + 1.0f) * timeSlice;
    m_progress = std::clamp(m_progress, 0.0f, 1.0f);
    Layout();
    if (m_progress >= 1.0f)
        FinishAnimation();
}

void LiveFeed::FinishAnimation()
{
    m_progress = 1.0f;
    Layout();
    if (m_state == STATE_SHRINKING) {
        m_state = STATE_SMALL;
        if (m_host)
            m_host->EnterMapView();
    } else if (m_state == STATE_GROWING) {
        m_state = STATE_FULL;
        if (m_host)
            m_host->EnterActionView(m_enterFlag);
    }
}

void LiveFeed::StartBurst(float seconds)
{
    if (qlr::Widget* noise = GetNoise()) {
        noise->Show(true);
        m_noiseShown = true;
    }
    m_burstLeft = seconds;
    m_burstLength = seconds;
}

void LiveFeed::StopBurst()
{
    m_burstLeft = 0.0f;
    m_burstLength = 0.0f;
}

void LiveFeed::StepNoise(float timeSlice)
{
    qlr::ImageWidget* noise = GetNoise();
    if (!noise)
        return;
    if (!m_host) {
        m_linkNoise = 0.0f;
    } else if (m_host->IsGameOver()) {
        // After the game the link's noise fades by a share of itself.
        const float before = m_linkNoise;
        m_linkNoise = std::clamp(before + (0.0f - before) * timeSlice, 0.0f, before);
    } else {
        m_linkNoise = std::clamp(m_host->GetLinkNoise(), 0.0f, 1.0f);
    }
    const bool shown = m_linkNoise > 0.0f || m_burstLeft > 0.0f;
    if (shown != m_noiseShown) {
        noise->Show(shown);
        m_noiseShown = shown;
    }
    if (!shown)
        return;
    const float scale = m_host ? m_host->GetTimeScale() : 1.0f;
    m_burstLeft = std::max(m_burstLeft - timeSlice / (scale > 0.0f ? scale : 1.0f), 0.0f);
    // Every burst fades over its own length, the long ones too.
    const float burst = m_burstLength > 0.0f ? m_burstLeft / m_burstLength : 0.0f;
    const float l = std::max(burst, m_linkNoise);
    noise->SetColor((unsigned(l * 255.0f) << 24) | (unsigned(l * 209.0f) << 16) | (unsigned(l * 250.0f) << 8) |
                    unsigned(l * 255.0f));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float a = unit(m_random);
    const float b = unit(m_random);
    const float uv[8] = {a, b, a + 3.0f, b, a + 3.0f, b + 3.0f, a, b + 3.0f};
    noise->SetUV(uv);
    if (m_burstLeft <= 0.0f)
        StopBurst();
}

bool LiveFeed::OnMouseButtonDown(const qlr::WidgetEventMouseButtonDown& event)
{
    const qlr::RenderTargetWidget* target = GetTarget();
    if (!target || event.m_pWidget != target || event.m_iButton != 0)
        return false;
    if (m_state == STATE_FULL) {
        if (!m_host || !m_host->IsRadarClick(event.m_iX, event.m_iY))
            return true;
    } else if (m_state == STATE_SMALL) {
        if (m_host && m_host->IsTimeWarp())
            return true;
    } else {
        return false;
    }
    if (m_host)
        m_host->OpenMapOnUnit();
    return true;
}

void LiveFeed::UpdateVisibility()
{
    qlr::RenderTargetWidget* target = GetTarget();
    if (!target)
        return;
    GameSession* game = GetGame();
    target->Show(!(game && game->InCutscene()));
    if (qlr::Widget* frame = GetFrame())
        frame->Show(m_state != STATE_FULL);
}

void LiveFeed::Update(float timeSlice)
{
    ScreenHandler::Update(timeSlice);
    if (IsAnimating())
        Animate(timeSlice);
    StepNoise(timeSlice);
    UpdateVisibility();
}
