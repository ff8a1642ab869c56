#include "ZeveDed/StrategyMap/IslandTelemetry.h"

#include <algorithm>

#include "ZeveDed/StrategyMap/MapClock.h"
#include "ZeveDed/StrategyMap/StrategyGeometry.h"
#include "ZeveDed/StrategyMap/StrategyRingMesh.h"
#include "ZeveDed/StrategyMap/StrategySegmentedRingMesh.h"
#include "math/qlr_matrix.h"

namespace game {

namespace {

std::uint32_t IslandAlpha(float a, float scale)
{
    const float value = a * scale;
    return value > 0.0f ? std::uint32_t(std::min(value, 255.0f)) : 0u;
}

void IslandShow(StrategyTelemetry* entity, bool shown)
{
    if (entity)
        entity->StrategyTelemetry::SetVisible(shown);
}

} // namespace

IslandTelemetry::IslandTelemetry(const qlr::Class* cls, const qlr::EntitySource* source)
    : StrategyTelemetry(cls, source)
{
    InitFromSource(source);
}

void IslandTelemetry::CreateMeshes()
{
    SetMesh(new strategymap::StrategySegmentedRingMesh(CircleMaterial, 2));
    struct Child {
        StrategyTelemetry*& child;
        qlr::VObject* mesh;
    };
    Child children[] = {
        {m_circleHighlight, new strategymap::StrategySegmentedRingMesh(CircleSelectMaterial, 2)},
        {m_maxCircle, new strategymap::StrategyRingMesh(MaxCircleMaterial)},
        {m_maxCircleHighlight, new strategymap::StrategyRingMesh(MaxCircleSelectMaterial)},
    };
    for (Child& c : children) {
        DeleteChild(c.child);
        c.child = NewChild<StrategyTelemetry>("StrategyTelemetry");
        if (c.child) {
            c.child->CreateMeshes();
            c.child->SetMesh(c.mesh);
        } else {
            c.mesh->Release();
        }
    }
    IslandShow(m_maxCircleHighlight, false);
}

void IslandTelemetry::SetRadius(float radius, float size)
{
    m_radius = radius;
    m_size = size;
    if (m_flags & FlagBuilt)
        return;
    const float gap = size != 0.0f ? 30.0f / size : 30.0f;
    if (auto* own = dynamic_cast<strategymap::StrategySegmentedRingMesh*>(GetMesh()))
        own->SetRingWithGap(this, 1000.0f, 1.0f, gap, 1.0f);
    if (m_circleHighlight)
        if (auto* ring = dynamic_cast<strategymap::StrategySegmentedRingMesh*>(m_circleHighlight->GetMesh()))
            ring->SetRingWithGap(this, 1000.0f, 8.0f, gap, 1.0f);
    if (m_maxCircle)
        if (auto* ring = dynamic_cast<strategymap::StrategyRingMesh*>(m_maxCircle->GetMesh()))
            ring->Set(m_maxCircle, 1000.0f, 1.0f, 2.0f);
    if (m_maxCircleHighlight)
        if (auto* ring = dynamic_cast<strategymap::StrategyRingMesh*>(m_maxCircleHighlight->GetMesh()))
            ring->Set(m_maxCircleHighlight, 1000.0f, 5.0f, 2.0f);
    m_flags |= FlagBuilt;
}

void IslandTelemetry::Place(const qlr::Matrix43& parent)
{
    const float s1 = std::max(0.001f, m_radius * m_size * 0.001f);
    const qlr::Matrix43 m1 = strategymap::ScaledUnder(parent, s1);
    SetMatrix(m1);
    SetScreenScale(IslandCircleLine / s1);
    if (m_circleHighlight) {
        m_circleHighlight->SetMatrix(m1);
        m_circleHighlight->SetScreenScale(IslandHighlightLine / s1);
    }
    const float s2 = std::max(0.001f, m_radius * 0.001f);
    const qlr::Matrix43 m2 = strategymap::ScaledUnder(parent, s2);
    for (StrategyTelemetry* child : {m_maxCircle, m_maxCircleHighlight}) {
        if (!child)
            continue;
        child->SetMatrix(m2);
        child->SetScreenScale(IslandMaxCircleLine / s2);
    }
}

std::uint32_t IslandTelemetry::FlashBlend(std::uint32_t argb) const
{
    const float t = 1.0f - m_flash * strategymap::MapClock::BlinkValue();
    const float channels[4] = {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f,
                               float(argb & 0xFFu) / 255.0f, float(argb >> 24) / 255.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = std::clamp(red[i] + t * (channels[i] - red[i]), 0.0f, 1.0f) * 255.0f;
    return (std::uint32_t(out[3]) << 24) | (std::uint32_t(out[0]) << 16) | (std::uint32_t(out[1]) << 8) |
           std::uint32_t(out[2]);
}

void IslandTelemetry::SetColors(std::uint32_t argb, float a, float b)
{
    if (!(m_flags & FlagShown))
        return;
    m_circleAlpha = a;
    m_maxCircleAlpha = b;
    std::uint32_t colour = strategymap::WithAlpha(argb, float(IslandAlpha(a, 255.0f)));
    if ((m_flags & FlagFlashing) || m_flash > 0.0f) {
        const float dt = GetTimeSlice();
        m_flash = std::clamp(m_flash + ((m_flags & FlagFlashing) ? dt : -dt), 0.0f, 1.0f);
    }
    if (m_flash > 0.0f)
        colour = FlashBlend(colour);
    const bool selected = (m_flags & FlagSelected) != 0;

    Colorizable::SetColor(colour);
    StrategyTelemetry::SetVisible((colour >> 24) != 0);

    const std::uint32_t highlight = IslandAlpha(a, 80.0f);
    if (m_circleHighlight) {
        m_circleHighlight->Colorizable::SetColor(strategymap::WithAlpha(colour, float(highlight)));
        IslandShow(m_circleHighlight, selected && highlight != 0);
    }
    const std::uint32_t max = IslandAlpha(b, 255.0f);
    if (m_maxCircle) {
        m_maxCircle->Colorizable::SetColor(strategymap::WithAlpha(colour, float(max)));
        IslandShow(m_maxCircle, max != 0);
    }
    const std::uint32_t maxHighlight = IslandAlpha(b, 80.0f);
    if (m_maxCircleHighlight) {
        m_maxCircleHighlight->Colorizable::SetColor(strategymap::WithAlpha(colour, float(maxHighlight)));
        IslandShow(m_maxCircleHighlight, selected && maxHighlight != 0);
    }
}

void IslandTelemetry::SetVisible(bool v)
{
    if (v)
        m_flags |= FlagShown;
    else
        m_flags &= std::uint8_t(~FlagShown);
    StrategyTelemetry::SetVisible(v);
    const bool selected = (m_flags & FlagSelected) != 0;
    IslandShow(m_circleHighlight, v && selected);
    IslandShow(m_maxCircle, v);
    IslandShow(m_maxCircleHighlight, v && selected);
}

void IslandTelemetry::GetAnchor(qlr::Vector2& out, int index)
{
    StrategyTelemetry::GetAnchor(out, index);
    out = out * (m_radius * m_size * 0.001f);
}

void IslandTelemetry::CleanUp()
{
    StrategyTelemetry::CleanUp();
    DeleteChild(m_circleHighlight);
    DeleteChild(m_maxCircle);
    DeleteChild(m_maxCircleHighlight);
}

} // namespace game
