#include "ZeveDed/StrategyMap/UnitTelemetry.h"

#include <algorithm>

#include "ZeveDed/StrategyMap/StrategySegmentedRingMesh.h"
#include "math/qlr_matrix.h"

namespace game {

UnitTelemetry::UnitTelemetry(const qlr::Class* cls, const qlr::EntitySource* source)
    : StrategyTelemetry(cls, source)
{
    InitFromSource(source);
}

void UnitTelemetry::CreateMesh(bool unitRing)
{
    m_unitRing = unitRing;
    SetMesh(new strategymap::StrategySegmentedRingMesh(unitRing ? UnitMaterial : CarrierMaterial, unitRing ? 6 : 0));
}

void UnitTelemetry::SetRadius(float radius)
{
    if (auto* ring = dynamic_cast<strategymap::StrategySegmentedRingMesh*>(GetMesh()))
        ring->SetRingWithGap(this, radius, 1.0f, 60.0f, m_unitRing ? 2.0f : 0.75f);
}

float UnitTelemetry::AlphaFactor(float ratio)
{
    if (ratio <= FadeStart)
        return 1.0f;
    return 1.0f - std::clamp((ratio - FadeStart) / (HiddenFrom - FadeStart), 0.0f, 1.0f);
}

void UnitTelemetry::SetColor(std::uint32_t argb)
{
    m_colour = argb;
    const float alpha = float(argb >> 24) * AlphaFactor(GetZoomRatio());
    Colorizable::SetColor((argb & 0x00FFFFFFu) | (std::uint32_t(alpha) << 24));
}

void UnitTelemetry::SetVisible(bool v)
{
    m_wanted = v;
    StrategyTelemetry::SetVisible(v && m_selected);
}

void UnitTelemetry::Place(const qlr::Matrix43& parent)
{
    const float z = std::max(0.001f, GetZoomRatio());
    const float s = z * (m_unitRing ? 1.0f : 0.5f);
    qlr::Matrix43 local(true);
    local.SetRotationZ(90.0f);
    local.m[0] = local.m[0] * s;
    local.m[1] = local.m[1] * s;
    SetMatrix(local * parent);
    SetScreenScale((m_unitRing ? UnitRingLine : CarrierRingLine) / s);
    const bool shown = z < HiddenFrom;
    SetVisible(shown);
    if (shown)
        SetColor(m_colour);
}

void UnitTelemetry::Select()
{
    m_selected = true;
    SetVisible(m_wanted);
}

void UnitTelemetry::Deselect()
{
    m_selected = false;
    SetVisible(m_wanted);
}

} // namespace game
