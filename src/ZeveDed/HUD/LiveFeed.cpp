#include "ZeveDed/HUD/LiveFeed.h"

#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_logseam.h"
#include "widgets/qlr_iwidgetmanager.h"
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
    qlr::Widget* root = m_widgets ? CreateLayoutFile(m_widgets, LAYOUT, false) : nullptr;
    if (!root)
        return false;
    m_widgets->AddChild(root);
    root->SetHandler(this);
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
    UpdateVisibility();
}
