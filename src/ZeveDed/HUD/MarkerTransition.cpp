#include "ZeveDed/HUD/MarkerTransition.h"

#include <algorithm>

#include "ZeveDed/HUD/HudMarkerOverlay.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "widgets/qlr_widget.h"

MarkerTransition::MarkerTransition(const HudOverlayBox& start, const HudOverlayBox& target, float strength,
                                   std::uint32_t colour, std::vector<HudTargetMarker*> members, qlr::Widget* widget)
    : m_start(start), m_target(target), m_current(start), m_strength(strength), m_colour(colour),
      m_members(std::move(members))
{
    m_frame.SetWidget(widget);
    SetColour(colour);
}

MarkerTransition::~MarkerTransition()
{
    if (qlr::Widget* widget = m_frame.GetWidget())
        widget->Destroy();
}

void MarkerTransition::SetColour(std::uint32_t colour)
{
    m_colour = colour;
    if (qlr::Widget* widget = m_frame.GetWidget())
        widget->SetColor(colour);
}

bool MarkerTransition::Forget(const HudTargetMarker* marker)
{
    m_members.erase(std::remove(m_members.begin(), m_members.end(), marker), m_members.end());
    return !m_members.empty();
}

bool MarkerTransition::Step(float timeSlice, HudMarkerOverlay& overlay)
{
    m_elapsed += timeSlice;
    const float t = std::clamp(m_elapsed / DURATION, 0.0f, 1.0f);
    float alpha = 1.0f;
    qlr::Vector3 targetPosition(0.0f, 0.0f, 0.0f);
    if (m_members.size() < 2) {
        if (m_members.empty()) {
            Hide();
            return false;
        }
        HudTargetMarker* member = m_members.front();
        m_target = overlay.OwnBox(*member);
        targetPosition = overlay.GetEntityPosition(*member);
        alpha = member->GetMarker().GetAlpha();
        member->GetMarker().ShowWithAlpha(t >= 1.0f, alpha);
    } else {
        const HudMarkerOverlay::Group* group = overlay.FindGroupWith(m_members);
        if (!group) {
            Hide();
            return false;
        }
        m_target = group->box;
        targetPosition = group->position;
        alpha = group->strength;
        // The group frame belongs to the overlay; only its visibility is
        // driven from here.
        auto& frame = const_cast<HudMarker&>(group->frame);
        frame.ShowWithAlpha(t >= 1.0f, group->strength);
    }
    if (t >= 1.0f) {
        Hide();
        return false;
    }
    const float sx = (m_start.x0 + m_start.x1) * 0.5f, sy = (m_start.y0 + m_start.y1) * 0.5f;
    const float tx = (m_target.x0 + m_target.x1) * 0.5f, ty = (m_target.y0 + m_target.y1) * 0.5f;
    const float sw = m_start.x1 - m_start.x0, sh = m_start.y1 - m_start.y0;
    const float tw = m_target.x1 - m_target.x0, th = m_target.y1 - m_target.y0;
    const float cx = sx + (tx - sx) * t, cy = sy + (ty - sy) * t;
    const float w = sw + (tw - sw) * t, h = sh + (th - sh) * t;
    m_current = HudOverlayBox{cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f};
    overlay.PlaceBox(m_frame, m_current, overlay.EyeDistance(targetPosition));
    m_frame.ShowWithAlpha(true, alpha);
    return true;
}
