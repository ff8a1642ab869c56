#include "ZeveDed/HUD/HudMarker.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/HUD/HudView.h"
#include "widgets/qlr_widget.h"

void HudMarker::Show(bool visible)
{
    if (!m_widget)
        return;
    m_widget->Show(visible);
    m_alpha = m_baseAlpha;
    m_widget->SetAlpha(m_alpha);
}

void HudMarker::ShowWithAlpha(bool visible, float alpha)
{
    Show(visible);
    SetAlpha(alpha);
}

void HudMarker::SetAlpha(float alpha)
{
    if (m_widget)
        m_widget->SetAlpha(alpha);
    m_baseAlpha = alpha;
}

void HudMarker::Place(const qlr::Vector3& position, float depth)
{
    if (m_widget)
        m_widget->SetPosViewDist(position.x, position.y, depth, true);
}

void HudMarker::SetSize(float width, float height)
{
    if (m_widget)
        m_widget->SetSize(width, height, true);
}

void HudMarker::Project(const HudView& view, const qlr::Vector3& point, bool keepVisible, bool snap,
                        bool waypointMargins, float depth)
{
    const qlr::Vector3 projected = view.ProjectPoint(point);
    float x = projected.x, y = projected.y;
    const float z = projected.z;
    m_onScreen = z <= 1.0f;
    Show(m_onScreen || keepVisible);

    const float w = view.GetScreenWidth(), h = view.GetScreenHeight();
    const float clampedX = std::clamp(x, 0.0f, w), clampedY = std::clamp(y, 0.0f, h);
    if (!keepVisible && (clampedX != x || clampedY != y)) {
        m_onScreen = false;
        Show(false);
    }
    x = clampedX;
    y = clampedY;
    m_flags &= ~PINNED_MASK;

    float top = POI_MARGIN, bottom = POI_MARGIN, left = POI_MARGIN, right = POI_MARGIN;
    if (waypointMargins) {
        top = WAYPOINT_TOP;
        bottom = WAYPOINT_BOTTOM;
        left = WAYPOINT_LEFT;
        right = WAYPOINT_RIGHT;
    }

    if (snap)
        m_fade = 1.0f;
    else
        m_fade = std::clamp(m_fade + view.GetTimeSlice() * (m_onScreen ? 2.0f : -2.0f), 0.0f, 1.0f);

    const qlr::Vector3 centre(w / 2.0f, h / 2.0f, 0.0f);
    float angle = 0.0f;
    if (!m_onScreen && keepVisible) {
        x = centre.x;
        y = h - bottom;
        m_flags |= PINNED_BOTTOM;
    } else if (y < top) {
        y = top;
        angle = 180.0f;
        m_flags |= PINNED_TOP;
    } else if (x < left) {
        x = left;
        angle = 90.0f;
        m_flags |= PINNED_LEFT;
    } else if (x > w - right) {
        x = w - right;
        angle = -90.0f;
        m_flags |= PINNED_RIGHT;
    } else if (y > h - bottom) {
        y = h - bottom;
        m_flags |= PINNED_BOTTOM;
    }
    if (waypointMargins)
        y = std::min(y, h - bottom);

    if (m_onScreen || keepVisible)
        m_screenPosition = qlr::Vector3(x, y, z);

    qlr::Vector3 drawn = m_screenPosition;
    if (m_flags & LAYOUT_IMAGE)
        drawn = centre + (m_screenPosition - centre) * m_fade;
    const float u = view.HUnscale(drawn.x), v = view.VUnscale(drawn.y);

    if (m_flags & LAYOUT_IMAGE)
        m_scale = (m_onScreen || keepVisible)
                      ? std::clamp(std::fabs(view.GetWorkspaceWidth() / 2.0f - u), 64.0f, 384.0f) / 384.0f
                      : 1.0f;

    if (m_rotate) {
        if (m_widget)
            m_widget->SetRotation(u, v, angle);
        m_angle = angle;
    }
    if (m_widget)
        m_widget->SetPosViewDist(u, v, depth, true);
}

qlr::Vector3 HudMarker::PlaceLabel(qlr::Widget* label) const
{
    if (!label || !m_widget)
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    const qlr::Vector2 size = label->GetSize();
    const qlr::Vector2 at = m_widget->GetPos();
    float x = at.x, y = at.y;
    if (m_flags & PINNED_BOTTOM)
        y -= size.y / 2.0f + LABEL_GAP;
    if (m_flags & PINNED_TOP)
        y += size.y / 2.0f + LABEL_GAP;
    if (m_flags & PINNED_LEFT)
        x += size.x / 2.0f - LABEL_GAP;
    if (m_flags & PINNED_RIGHT)
        x -= size.x / 2.0f - LABEL_GAP;
    if (!(m_flags & PINNED_MASK))
        y += size.y / 2.0f;
    label->SetPosViewDist(x, y, m_widget->GetViewZ(), true);
    return qlr::Vector3(x, y, m_widget->GetViewZ());
}

float HudMarker::ViewDepth(const HudView& view, const qlr::Vector3& point)
{
    const qlr::Vector3 toPoint = point - view.GetCameraPosition();
    const float distance = toPoint.Length();
    if (distance <= 0.0f)
        return 0.0f;
    const float c = qlr::Vector3::Dot(toPoint * (1.0f / distance), view.GetCameraAxis());
    const float k = std::clamp((c - 0.05f) / (0.4f - 0.05f), 0.0f, 1.0f);
    const float f = std::pow(k, 8.0f);
    return f * std::max(0.0f, distance - view.GetStereoScreenDistance());
}
