#include "ZeveDed/Interface/PointerCursor.h"

#include <cmath>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Interface/PointerCursorHost.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "resources/qlr_vobject.h"

namespace {

bool IsZeroPoint(const qlr::Vector3& p)
{
    return std::fabs(p.x) < 0.001f && std::fabs(p.y) < 0.001f && std::fabs(p.z) < 0.001f;
}

float WrapDegrees(float degrees)
{
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped;
}

} // namespace

void PointerCursor::StartDrag(float limit)
{
    m_dragging = true;
    m_dragLimit = limit > 0.0f ? limit : 0.0f;
    m_dragStart = m_ground;
    m_dragEnd = m_ground;
}

void PointerCursor::UpdateDrag()
{
    if (!m_dragging)
        return;
    qlr::Vector3 d = m_ground - m_dragStart;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (m_dragLimit > 0.0f && length > m_dragLimit)
        d = d * (m_dragLimit / length);
    m_dragEnd = m_dragStart + d;
}

float PointerCursor::GetDragLength() const
{
    const qlr::Vector3 d = m_dragEnd - m_dragStart;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

bool PointerCursor::EndDrag(bool commit)
{
    if (!m_dragging)
        return false;
    m_dragging = false;
    m_dragEnd = m_ground;
    if (!commit || m_dragEnd == m_dragStart)
        return false;
    if (m_dragLimit > 0.0f && GetDragLength() > m_dragLimit)
        return false;
    PointerCursorHost* host = PointerCursorHost::Get();
    return host && host->GiveDragOrder(m_dragStart, m_dragEnd);
}

bool PointerCursor::Click()
{
    m_pressed = false;
    return EndDrag(true);
}

void PointerCursor::Follow()
{
    if (PointerCursorHost* host = PointerCursorHost::Get())
        m_ground = host->GetPointerPoint();
    UpdateDrag();
}

void PointerCursor::Reset()
{
    m_pressed = false;
    m_state = StateIdle;
    EndDrag(false);
}

void PointerCursor::TestTarget(PointerCursorHost& host, std::uint32_t& color)
{
    game::InteractiveEntity* unit = host.GetCurrentUnit();
    if (!unit || !unit->IsAlive())
        return;
    qlr::Vector3 point = host.GetPointerPoint();
    point.z = 0.0f;
    const qlr::Vector3 action = host.Strategy2Action(point);
    point = qlr::Vector3(action.x, action.y, point.z);
    const AIManager* ai = host.GetAI();
    auto refuse = [&]() {
        color = m_colors[ColorInvalid];
        m_state = StateInvalid;
    };

    if (unit->IsCarrier()) {
        // The carrier sails where the AI rates the point no higher than its
        // template's limit.
        m_inRange = unit->GetAI() && ai && ai->RatePoint(point, RatingFloor, unit) <= ai->GetCarrierRatingLimit();
        if (m_inRange)
            color = m_colors[ColorValid];
        else
            refuse();
        return;
    }
    // A unit of no carrier takes no order while its player has a carrier.
    const VHPlayer* player = host.GetControlledPlayer();
    const qlr::Entity* carrier = player ? player->GetCarrier() : nullptr;
    if (!unit->IsCarrierUnit() && carrier && carrier != unit) {
        refuse();
        return;
    }
    if (dynamic_cast<game::Rizir*>(unit) || unit->IsDrone()) {
        m_inRange = true;
        color = m_colors[ColorValid];
        return;
    }
    if (dynamic_cast<game::Roridu*>(unit)) {
        // A point the navigation reaches near the one pointed at, within
        // the unit's range (or beyond it by the pointed entity's size).
        const AIManager::NavigationAgent* context = ai ? ai->GetDefaultAgent(1) : nullptr;
        const AIManager::NavigationAgent* own = unit->GetAI() && ai ? ai->GetNavigationAgent(unit) : nullptr;
        float radius = own ? own->radius : RoriduRadius;
        if (game::InteractiveEntity* pointed = host.GetPointedEntity(); pointed && pointed->IsInteractive()) {
            const qlr::VObject* body = pointed->GetVObject();
            radius += 2.0f * (body ? body->GetBoundingSphere() : 0.0f);
        }
        m_inRange = context && !IsZeroPoint(ai->FindNearestReachable(*context, point, radius, -1.0f,
                                                                      AIManager::DefaultMoveRequest & ~2u));
        if (m_inRange)
            color = m_colors[ColorValid];
        else
            refuse();
        return;
    }
    refuse();
}

std::uint32_t PointerCursor::ColorForKind(std::uint32_t targetColor, float heading)
{
    switch (m_kind) {
    case 3:
        return m_colors[ColorKind3];
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 16:
        return m_colors[ColorKindGroup];
    case 2:
    case 14:
    case 15:
        return m_colors[ColorValid];
    case 5:
        return m_colors[ColorInvalid];
    case 4:
        return targetColor;
    case 7: {
        const float h = WrapDegrees(heading);
        m_flipH = h >= 90.0f && h <= 270.0f;
        return m_colors[ColorNeutral];
    }
    case 8: {
        const float h = WrapDegrees(heading);
        m_flipV = h >= 45.0f && h < 135.0f;
        return m_colors[ColorNeutral];
    }
    default:
        return m_colors[ColorNeutral];
    }
}

void PointerCursor::Update(float timeSlice)
{
    PointerCursorHost* host = PointerCursorHost::Get();
    std::uint32_t color = 0xFFFFFFFFu;
    const bool cameraFlag = host && host->GetStrategyCameraFlag();
    m_state = StateValid;
    m_inRange = false;
    if (host)
        TestTarget(*host, color);

    if (m_kind >= 2 && m_kind <= 5) {
        m_blinkLevel += m_blinkDirection * timeSlice * BlinkSpeed;
        if (m_blinkLevel < 0.0f) {
            m_blinkLevel = 0.0f;
            m_blinkDirection = 1.0f;
        } else if (m_blinkLevel > 1.0f) {
            m_blinkLevel = 1.0f;
            m_blinkDirection = -1.0f;
        }
        m_rotation = WrapDegrees(m_rotation + TurnSpeed * timeSlice);
    }

    m_widgetColor = ColorForKind(color, host ? host->GetEdgeScrollHeading() : 0.0f);
    if (cameraFlag != m_strategyCamera) {
        m_strategyCamera = cameraFlag;
        ++m_strategyCameraNotices;
    }
}
