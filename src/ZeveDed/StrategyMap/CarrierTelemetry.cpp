#include "ZeveDed/StrategyMap/CarrierTelemetry.h"

#include <algorithm>

#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/StrategyMap/StrategyRadarLine.h"
#include "ZeveDed/StrategyMap/StrategyRangeMaskMesh.h"
#include "ZeveDed/StrategyMap/StrategyGeometry.h"
#include "ZeveDed/StrategyMap/StrategyRingMesh.h"
#include "math/qlr_matrix.h"
#include "render/qlr_renderer.h"

namespace game {

namespace {

void CarrierShow(StrategyTelemetry* entity, bool shown)
{
    if (entity)
        entity->SetVisible(shown);
}

} // namespace

CarrierTelemetry::CarrierTelemetry(const qlr::Class* cls, const qlr::EntitySource* source)
    : StrategyTelemetry(cls, source)
{
    InitFromSource(source);
}

void CarrierTelemetry::CreateMeshes()
{
    auto* own = new strategymap::StrategyRingMesh(RingMaterial);
    SetMesh(own);
    struct Child {
        StrategyTelemetry*& child;
        qlr::VObject* mesh;
    };
    Child children[] = {
        {m_outerMask, new strategymap::StrategyRangeMaskMesh(MaskMaterial)},
        {m_rangeRing, new strategymap::StrategyRingMesh(RangeMaterial)},
        {m_innerMask, new strategymap::StrategyRangeMaskMesh(MaskMaterial)},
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
    DeleteChild(m_radarLine);
    m_radarLine = NewChild<StrategyRadarLine>("StrategyRadarLine");
    if (m_radarLine)
        m_radarLine->CreateMeshes();

    own->Set(this, 1011.25f, 20.0f, 1.0f);
    if (m_radarLine)
        m_radarLine->SetSweepLength(1000.0f, 0.0f);
    if (m_rangeRing)
        if (auto* ring = dynamic_cast<strategymap::StrategyRingMesh*>(m_rangeRing->GetMesh()))
            ring->Set(m_rangeRing, 1010.0f, 20.0f, 1.0f);
}

float CarrierTelemetry::MaskHalfSize() const
{
    const qlr::uint width = qlr::g_pRender ? qlr::g_pRender->GetSetupWidth() : 0u;
    const qlr::uint height = qlr::g_pRender ? qlr::g_pRender->GetSetupHeight() : 0u;
    const float aspect = height ? float(width) / float(height) : 1.0f;
    return aspect * 2.0f * GetGameConstants().Get(MapExtentConstant, MapExtentDefault);
}

void CarrierTelemetry::SetRange(float range)
{
    m_range = std::max(0.1f, range);
    if (m_outerMask)
        if (auto* mask = dynamic_cast<strategymap::StrategyRangeMaskMesh*>(m_outerMask->GetMesh()))
            mask->Set(m_outerMask, m_range, MaskHalfSize(), 0.0f);
    if (m_radarLine)
        m_radarLine->SetSweepRadius(range);
}

void CarrierTelemetry::SetSecondRange(float range)
{
    m_secondRange = std::max(0.1f, range);
    if (m_innerMask)
        if (auto* mask = dynamic_cast<strategymap::StrategyRangeMaskMesh*>(m_innerMask->GetMesh()))
            mask->Set(m_innerMask, m_secondRange, MaskHalfSize(), 0.0f);
}

void CarrierTelemetry::Place(const qlr::Matrix43& parent)
{
    const float s1 = std::max(0.001f, m_range * 0.001f);
    const qlr::Matrix43 m1 = strategymap::ScaledUnder(parent, s1);
    SetMatrix(m1);
    SetScreenScale(CarrierOwnRingLine / s1);
    if (m_outerMask)
        m_outerMask->SetMatrix(parent);
    if (m_radarLine)
        m_radarLine->Place(m1);
    const float s2 = std::max(0.001f, m_secondRange * 0.001f);
    if (m_rangeRing) {
        m_rangeRing->SetScreenScale(CarrierRangeRingLine / s2);
        m_rangeRing->SetMatrix(strategymap::ScaledUnder(parent, s2));
    }
    if (m_innerMask)
        m_innerMask->SetMatrix(parent);
}

void CarrierTelemetry::SetColors(std::uint32_t argb, float b, float c)
{
    const std::uint32_t own = strategymap::WithAlpha(argb, b * 255.0f);
    Colorizable::SetColor(own);
    if (m_radarLine)
        m_radarLine->Colorizable::SetColor(own);
    if (m_outerMask)
        m_outerMask->Colorizable::SetColor(strategymap::WithAlpha(0u, 0.35f * b * 255.0f));
    if (m_rangeRing)
        m_rangeRing->Colorizable::SetColor(strategymap::WithAlpha(0x00FFFFFFu, 0.5f * c * 255.0f));
    if (m_innerMask)
        m_innerMask->Colorizable::SetColor(strategymap::WithAlpha(0u, 0.35f * c * 255.0f));
    const bool first = b > 0.01f;
    const bool second = c > 0.01f;
    SetVisible(first);
    CarrierShow(m_outerMask, first);
    CarrierShow(m_radarLine, first);
    CarrierShow(m_innerMask, second);
    CarrierShow(m_rangeRing, second);
}

void CarrierTelemetry::CleanUp()
{
    StrategyTelemetry::CleanUp();
    DeleteChild(m_radarLine);
    DeleteChild(m_outerMask);
    DeleteChild(m_rangeRing);
    DeleteChild(m_innerMask);
}

} // namespace game
