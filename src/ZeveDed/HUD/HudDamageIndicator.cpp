#include "ZeveDed/HUD/HudDamageIndicator.h"

#include <algorithm>
#include <cmath>

#include "widgets/qlr_framewidget.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetsource.h"

namespace {

float DamageWrap360(float a)
{
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

} // namespace

void HudDamageIndicator::Init(qlr::IWidgetManager* widgets, qlr::Widget* root, qlr::WidgetSource* layout,
                              float workspaceWidth, float workspaceHeight)
{
    Release();
    m_centreX = workspaceWidth / 2.0f;
    m_centreY = workspaceHeight / 2.0f;
    if (!root)
        return;
    m_frame = qlr::FrameWidget::SafeCast(root->FindAnyWidget("DamageIndicator"));
    if (m_frame)
        m_frame->Show(false);
    qlr::Widget* element = root->FindAnyWidget("DamageIndicatorElement");
    qlr::WidgetSource* source = layout ? layout->FindChildren("DamageIndicatorElement", true) : nullptr;
    if (widgets && source) {
        for (std::size_t i = 0; i < MARK_COUNT; ++i) {
            qlr::Widget* made = widgets->CreateWidgets(source, nullptr);
            auto* image = qlr::ImageWidget::SafeCast(made);
            if (!image) {
                if (made)
                    made->DestroyWithChildren();
                break;
            }
            image->Show(false);
            image->SetPos(m_centreX, m_centreY - 150.0f, true);
            root->AddChild(image, true);
            HudDamageMark mark;
            mark.widget = image;
            m_marks.push_back(mark);
        }
    }
    if (element)
        element->DestroyWithChildren();
}

void HudDamageIndicator::Release()
{
    m_marks.clear();
    m_frame = nullptr;
    m_shown = false;
}

void HudDamageIndicator::MakeMarks(std::size_t count)
{
    m_marks.assign(std::min(count, MARK_COUNT), HudDamageMark{});
}

float HudDamageIndicator::Difference(float a, float b)
{
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    return d;
}

void HudDamageIndicator::Take(HudDamageMark& mark, float bearing)
{
    mark.state = HudDamageMark::FLARING;
    mark.fade = 0.0f;
    mark.angle = bearing;
    if (mark.widget)
        mark.widget->Show(true);
}

bool HudDamageIndicator::AddHit(float bearing)
{
    for (HudDamageMark& mark : m_marks) {
        if (mark.state != HudDamageMark::FREE && std::fabs(Difference(bearing, mark.angle)) <= MERGE_DEGREES) {
            Take(mark, bearing);
            return true;
        }
    }
    for (HudDamageMark& mark : m_marks) {
        if (mark.state == HudDamageMark::FREE) {
            Take(mark, bearing);
            return true;
        }
    }
    return false;
}

void HudDamageIndicator::SetHeading(float degrees)
{
    m_heading = degrees;
    m_headingChanged = true;
}

void HudDamageIndicator::Update(float timeSlice)
{
    int active = 0;
    for (HudDamageMark& mark : m_marks) {
        if (mark.state == HudDamageMark::FREE)
            continue;
        ++active;
        const float rate = mark.state == HudDamageMark::FLARING ? FLARE_RATE : FADE_RATE;
        mark.fade = std::min(mark.fade + timeSlice * rate, 1.0f);
        if (mark.fade >= 1.0f) {
            if (mark.state == HudDamageMark::FLARING) {
                mark.state = HudDamageMark::FADING;
            } else {
                mark.state = HudDamageMark::FREE;
                if (mark.widget)
                    mark.widget->Show(false);
            }
            mark.fade = 0.0f;
        }
    }
    if (m_headingChanged) {
        for (HudDamageMark& mark : m_marks) {
            if (mark.state == HudDamageMark::FREE || !mark.widget)
                continue;
            const float alpha = mark.state == HudDamageMark::FLARING ? mark.fade : 1.0f - mark.fade;
            mark.widget->SetFColor(qlr::FColor{1.0f, 1.0f, 1.0f, alpha});
            mark.widget->SetRotation(m_centreX, m_centreY, DamageWrap360(m_heading + mark.angle));
        }
        m_headingChanged = false;
    }
    if (active > 0 && !m_shown)
        Show(true);
    else if (active == 0 && m_shown)
        Show(false);
}

void HudDamageIndicator::Show(bool visible)
{
    if (visible == m_shown)
        return;
    for (HudDamageMark& mark : m_marks)
        if (mark.widget)
            mark.widget->Show(visible && mark.state != HudDamageMark::FREE);
    m_shown = visible;
    if (m_frame)
        m_frame->Show(visible);
}
