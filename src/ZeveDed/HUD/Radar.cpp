#include "ZeveDed/HUD/Radar.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/HUD/HudMarkerHost.h"
#include "ZeveDed/HUD/HudMarkerOverlay.h"
#include "ZeveDed/HUD/HudRadarIcons.h"
#include "ZeveDed/HUD/HudRadarServices.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_widget.h"

namespace {

constexpr float RADAR_PI = 3.14159265358979323846f;

// The gap between two ranges on one axis; zero where they overlap.
float RadarAxisGap(float minA, float maxA, float minB, float maxB)
{
    if (maxA < minB)
        return minB - maxA;
    if (maxB < minA)
        return minA - maxB;
    return 0.0f;
}

} // namespace

float Radar::Strength(float m)
{
    if (m <= 0.025f)
        return 0.0f;
    if (m < 0.15f)
        return 0.9f * (m - 0.025f) / (0.15f - 0.025f);
    if (m <= 0.9f)
        return 0.9f;
    if (m < 1.0f)
        return 0.9f * (1.0f - m) / 0.1f;
    return 0.0f;
}

qlr::Entity* Radar::LocalEntity() const
{
    if (!m_services)
        return nullptr;
    qlr::Entity* unit = m_services->GetCurrentUnit();
    return unit ? unit : m_services->GetControlledEntity();
}

float Radar::PlanarDistanceSquared(const qlr::Entity* a, const qlr::Entity* b) const
{
    const qlr::Vector3 pa = m_services->GetPosition(a), pb = m_services->GetPosition(b);
    const float dx = pa.x - pb.x, dy = pa.y - pb.y;
    return dx * dx + dy * dy;
}

void Radar::Step(const std::vector<HudTargetMarker*>& markers, const std::vector<qlr::Entity*>& playerEntities,
                 HudMarkerOverlay& overlay)
{
    m_counts = Counts{};
    if (!m_services || !m_services->IsActive())
        return;
    qlr::Entity* local = LocalEntity();
    if (!local)
        return;
    overlay.ClearEntries();
    for (HudTargetMarker* marker : markers)
        marker->GetMarker().Show(false);

    m_candidates.clear();
    const bool all = m_services->IsMapShown();
    const float range = m_services->GetRadarRange(local) * TEL_MULT;
    for (HudTargetMarker* marker : markers) {
        const qlr::Entity* entity = marker->GetEntity();
        if (!entity)
            continue;
        if (all || PlanarDistanceSquared(entity, local) <= range * range)
            m_candidates.push_back(marker);
    }
    m_counts.candidates = m_candidates.size();
    for (HudTargetMarker* marker : m_candidates) {
        const std::uint8_t flags = Detect(*marker, playerEntities, overlay);
        if (flags & HudEntityMarker::SIGHTED)
            ++m_counts.sighted;
        if (flags & HudEntityMarker::IN_RANGE)
            ++m_counts.inRange;
    }
    overlay.Layout();
}

bool Radar::IsSighted(const HudTargetMarker& marker, const std::vector<qlr::Entity*>& playerEntities) const
{
    const qlr::Entity* entity = marker.GetEntity();
    if (m_host && m_host->GetOwnerSide(entity) == HudMarkerHost::SIDE_LOCAL)
        return true;
    if ((marker.GetOptions() & HudTargetMarker::STAYS_SIGHTED) && (marker.GetFlags() & HudEntityMarker::SIGHTED_BEFORE))
        return true;
    if (!m_services->HasAI(entity))
        return false;
    const qlr::Entity* current = m_services->GetCurrentUnit();
    const HudRadarServices::Bounds box = m_services->GetBounds(entity);
    for (const qlr::Entity* watcher : playerEntities) {
        if (!watcher || !m_services->HasAI(watcher))
            continue;
        if (m_services->Tracks(watcher, entity))
            return true;
        float range = m_services->GetRadarRange(watcher);
        if (watcher == current)
            range *= TEL_MULT;
        const HudRadarServices::Bounds other = m_services->GetBounds(watcher);
        const float gx = RadarAxisGap(box.min.x, box.max.x, other.min.x, other.max.x);
        const float gy = RadarAxisGap(box.min.y, box.max.y, other.min.y, other.max.y);
        if (gx * gx + gy * gy <= range * range) {
            if (m_services->IsHostile(watcher, entity))
                return true;
            const int state = m_services->GetBuildingState(entity);
            if (state >= 3 && state <= 7)
                return true;
        }
    }
    return false;
}

std::uint8_t Radar::Detect(HudTargetMarker& marker, const std::vector<qlr::Entity*>& playerEntities,
                           HudMarkerOverlay& overlay)
{
    qlr::Entity* entity = marker.GetEntity();
    marker.SetFlag(HudEntityMarker::SIGHTED, false);
    if (!entity || !m_services)
        return marker.GetFlags();
    bool sighted = IsSighted(marker, playerEntities);
    if (sighted && m_services->GetBuildingState(entity) < 0 && m_services->IsHiddenFromRadar(entity))
        sighted = false;
    marker.SetSighted(sighted);
    if (sighted && !(marker.GetFlags() & HudEntityMarker::SIGHTED_BEFORE)) {
        if (marker.GetOptions() & HudTargetMarker::STAYS_SIGHTED)
            m_services->OnSighted(entity);
        marker.SetFlag(HudEntityMarker::SIGHTED_BEFORE, true);
    }

    const qlr::Entity* local = LocalEntity();
    const float range = local ? m_services->GetRadarRange(local) * TEL_MULT : 0.0f;
    const float d2 = local ? PlanarDistanceSquared(local, entity) : 0.0f;
    if (sighted && local && local != entity && d2 <= range * range) {
        if (!(marker.GetFlags() & HudEntityMarker::RADAR_ICON) && (marker.GetFlags() & HudEntityMarker::RADAR_OPTION)) {
            marker.SetOnRadar(true);
            marker.SetFlag(HudEntityMarker::RADAR_ICON, true);
        }
        marker.SetFlag(HudEntityMarker::IN_RANGE, true);
        if (marker.GetFlags() & HudEntityMarker::OVERLAY_OPTION) {
            const bool ownPlain = m_host && m_host->GetOwnerSide(entity) == HudMarkerHost::SIDE_LOCAL &&
                                  !m_services->IsCarrierUnit(entity);
            if (!ownPlain) {
                const float m = range > 0.0f ? std::sqrt(d2) / range : 0.0f;
                overlay.AddEntry(Strength(m), &marker);
            }
        }
    } else {
        if (marker.GetFlags() & HudEntityMarker::RADAR_ICON) {
            marker.SetFlag(HudEntityMarker::RADAR_ICON, false);
            marker.SetOnRadar(false);
        }
        if (marker.GetFlags() & HudEntityMarker::IN_RANGE) {
            marker.SetFlag(HudEntityMarker::IN_RANGE, false);
            marker.GetMarker().ShowWithAlpha(false, 1.0f);
        }
    }
    return marker.GetFlags();
}

void Radar::UpdateDisplay(HudRadarIcons& icons, const qlr::Widget* radar, float timeSlice) const
{
    if (!m_services)
        return;
    const qlr::Entity* current = m_services->GetCurrentUnit();
    const qlr::Entity* controlled = m_services->GetControlledEntity();
    qlr::Vector3 own = controlled ? m_services->GetPosition(controlled) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (current)
        own = m_services->GetPosition(current);
    if (radar)
        icons.SetGeometry(radar->GetPos(), radar->GetSize());
    const qlr::Entity* ranged = current ? current : controlled;
    const float range = ranged ? TEL_MULT * m_services->GetRadarRange(ranged) : 0.0f;
    if (range <= 0.0f)
        return;
    // Without an entity under direct control the icons keep north up.
    const float heading = controlled ? m_services->GetHeading(controlled) : 0.0f;

    const qlr::Entity* candidate = m_services->GetLockCandidate();
    bool complete = false;
    const qlr::Entity* locked = m_services->GetLockTarget(complete);
    const qlr::Vector2 centre = icons.GetCentre(), half = icons.GetHalfExtents();

    // A copy: removing an icon changes the active list.
    const std::vector<HudRadarIcon*> active = icons.GetActive();
    for (HudRadarIcon* icon : active) {
        qlr::Entity* entity = icon->GetEntity();
        if (!entity || !m_services->HasHudMarker(entity)) {
            icons.Remove(icon);
            continue;
        }
        qlr::ImageWidget* widget = icon->GetWidget();
        if (entity == locked) {
            if (widget)
                widget->SetColor(LOCK_COLOUR);
        } else if (entity == candidate) {
            if (widget)
                widget->SetColor(CANDIDATE_COLOUR);
        } else if (current && m_services->Tracks(current, entity)) {
            if (widget && m_services->IsActiveOpponent(entity))
                widget->SetColor(TRACKED_ENEMY_COLOUR);
        } else {
            icon->SetColourFromOwner(entity, m_host);
        }
        const qlr::Vector3 at = m_services->GetPosition(entity);
        const float dx = at.x - own.x, dy = at.y - own.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        std::uint32_t word = icon->GetVisibility() | HudRadarIcon::IN_RANGE;
        if (m_services->GetHealth(entity) <= 0.0f || distance > range)
            word &= ~HudRadarIcon::IN_RANGE;
        float degrees = std::atan2(dy, dx) * 180.0f / RADAR_PI - heading + 180.0f;
        degrees = std::fmod(degrees, 360.0f);
        if (degrees < 0.0f)
            degrees += 360.0f;
        const float bearing = degrees * RADAR_PI / 180.0f;
        float g = std::clamp(distance / range, 0.0f, 1.0f);
        if (current)
            g = 1.0f - std::pow(1.0f - g, RADAR_POWER);
        const float s = HudRadarIcon::ICON_SIZE * icon->GetScale();
        if (widget) {
            widget->SetPos(qlr::Rect2D{centre.x + std::sin(bearing) * half.x * g - s / 2.0f,
                                       centre.y + std::cos(bearing) * half.y * g - s / 2.0f, s, s},
                           true);
        }
        icon->SetVisibility(word);
        icon->Grow(timeSlice);
    }
}
