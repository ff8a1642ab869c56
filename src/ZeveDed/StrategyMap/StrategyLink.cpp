#include "ZeveDed/StrategyMap/StrategyLink.h"

#include <cmath>

#include "ZeveDed/StrategyMap/MapZoom.h"
#include "ZeveDed/StrategyMap/StrategyGeometry.h"
#include "ZeveDed/StrategyMap/StrategyLineMesh.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/IslandOwner.h"

namespace game {

StrategyLink::StrategyLink(const qlr::Class* cls, const qlr::EntitySource* source)
    : StrategyTelemetry(cls, source)
{
    CreateMeshes();
}

void StrategyLink::CreateMeshes()
{
    SetMesh(new strategymap::StrategyLineMesh(MaterialName));
    Update();
}

void StrategyLink::SetIslands(::IslandModel* a, ::IslandModel* b)
{
    m_islandA = a;
    m_islandB = b;
}

::IslandModel* StrategyLink::GetOther(const ::IslandModel* island) const
{
    if (island && island == m_islandA)
        return m_islandB;
    if (island && island == m_islandB)
        return m_islandA;
    return nullptr;
}

bool StrategyLink::BothOwnedBy(const ::IslandOwner* owner) const
{
    return m_islandA && m_islandB && m_islandA->GetOwner() == owner && m_islandB->GetOwner() == owner;
}

void StrategyLink::UpdateVisibility(bool force, bool hide)
{
    if (!m_islandA || !m_islandB)
        return;
    m_bothConnected = m_islandA->IsConnectedToStockpile() && m_islandB->IsConnectedToStockpile();
    const bool changed = ((m_islandA->GetFlags() | m_islandB->GetFlags()) & ::IslandModel::FlagLinksDirty) != 0;
    bool show = false;
    if (!hide) {
        const ::IslandOwner* a = m_islandA->GetOwner();
        const ::IslandOwner* b = m_islandB->GetOwner();
        m_sameOwner = m_bothConnected && a == b;
        m_owned = m_bothConnected && ((a && a->IsControlledSide()) || (b && b->IsControlledSide()));
        show = force || (m_islandA->IsEnabledOnMap() && m_islandB->IsEnabledOnMap() && m_owned);
    }
    if (show == m_shown && !changed)
        return;
    if (show) {
        const ::IslandOwner* owner = m_islandA->GetOwner();
        SetColor(m_sameOwner && owner ? owner->GetSideColor(0) : Grey);
    }
    SetVisible(show);
    m_shown = show;
}

void StrategyLink::UpdateGeometry(bool force, bool hide)
{
    auto* line = dynamic_cast<strategymap::StrategyLineMesh*>(GetMesh());
    if (!m_islandA || !m_islandB || !line || hide || !(force || m_owned) || !m_islandA->IsEnabledOnMap() ||
        !m_islandB->IsEnabledOnMap())
        return;
    const bool near = GetZoomRatio() > NearRatio;
    const float ra = near ? 1.0f : m_islandA->GetSizeFactor();
    const float rb = near ? 1.0f : m_islandB->GetSizeFactor();
    const qlr::Vector2 a(m_islandA->GetPosition().x, m_islandA->GetPosition().y);
    const qlr::Vector2 b(m_islandB->GetPosition().x, m_islandB->GetPosition().y);
    qlr::Vector2 u = b - a;
    const float length = u.Normalize();
    const float scale = GetZoomValue(strategymap::MapZoom::ScaleIslandSize);
    const float ka = scale * ra;
    const float kb = scale * rb;
    qlr::Vector2 e = a + u * ka;
    qlr::Vector2 f = e + u * (length - ka - kb);
    if (!near) {
        if (ra > 0.0f)
            strategymap::AvoidCircleGap(e, a, ka, 30.0f / ra);
        if (rb > 0.0f)
            strategymap::AvoidCircleGap(f, b, kb, 30.0f / rb);
    }
    SetScreenScale(LinkLine);
    line->SetCenteredLine(this, e, f, 1.0f, 1.0f);
}

} // namespace game
