#include "ZeveDed/StrategyMap/StrategyTelemetry.h"

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/StrategyMap/MapZoom.h"
#include "ZeveDed/StrategyMap/StrategyRingMesh.h"
#include "ZeveDed/StrategyMap/StrategySegmentedRingMesh.h"
#include "core/qlr_logseam.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "render/qlr_renderer.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace game {

StrategyTelemetry::StrategyTelemetry(const qlr::Class* cls, const qlr::EntitySource* source)
    : Colorizable(cls, source)
{
    ClearFlags(qlr::TFL_SOLID);
    SetEventMask(8);
}

StrategyTelemetry::~StrategyTelemetry()
{
    // An entity that goes without its deletion step still lets go of its
    // mesh and of the entity it stands for.
    Detach();
    ReleaseMesh();
}

void StrategyTelemetry::Place(const qlr::Matrix43& parent)
{
    SetMatrix(parent);
}

void StrategyTelemetry::GetAnchor(qlr::Vector2& out, int index)
{
    out = qlr::Vector2(0.0f, 0.0f);
    if (const auto* ring = dynamic_cast<const strategymap::StrategyRingMesh*>(m_mesh))
        out = ring->GetAnchor(index);
    else if (const auto* segmented = dynamic_cast<const strategymap::StrategySegmentedRingMesh*>(m_mesh))
        out = segmented->GetAnchor(index);
}

void StrategyTelemetry::SetMesh(qlr::VObject* mesh)
{
    if (mesh == m_mesh)
        return;
    ReleaseMesh();
    SetObject(mesh, nullptr);
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    m_mesh = mesh;
    SetVisualObject(mesh);
    Update();
}

namespace {

qlr::uint ScreenHeight()
{
    return qlr::g_pRender ? qlr::g_pRender->GetSetupHeight() : 0u;
}

} // namespace

float StrategyTelemetry::ScreenScaleFactor()
{
    const qlr::uint height = ScreenHeight();
    if (height == 0)
        return 0.0f;
    const float base = GetGameConstants().Get(BaseHeightConstant, BaseHeightDefault);
    return 32.0f * base * GetZoomRatio() / float(height);
}

void StrategyTelemetry::SetScreenScale(float x)
{
    if (ScreenHeight() == 0) {
        if (!m_warnedNoScreen)
            qlr::LogSeamF(3, "!!! StrategyTelemetry: the screen has no height yet, the screen scale stays %g",
                          double(GetVars().scale));
        m_warnedNoScreen = true;
        return;
    }
    Colorizable::SetScreenScale(ScreenScaleFactor() * x);
}

float StrategyTelemetry::GetZoomRatio()
{
    return strategymap::MapZoom::Ratio();
}

float StrategyTelemetry::GetZoomValue(int column)
{
    return strategymap::MapZoom::Value(column);
}

void StrategyTelemetry::SetEnabledState(bool on)
{
    SetVisible(on);
}

void StrategyTelemetry::AttachTo(InteractiveEntity* host)
{
    if (host == m_host.Get())
        return;
    Detach();
    if (!host)
        return;
    host->AttachTelemetry(this);
    m_host.Set(host);
}

void StrategyTelemetry::Detach()
{
    InteractiveEntity* host = m_host.Get();
    m_host.Reset();
    if (host && host->GetTelemetry() == this)
        host->AttachTelemetry(nullptr);
}

void StrategyTelemetry::ReleaseMesh()
{
    ReleaseOwnedVisual(m_mesh);
    m_mesh = nullptr;
}

void StrategyTelemetry::CleanUp()
{
    Colorizable::CleanUp();
    ReleaseMesh();
    Detach();
}

qlr::Instance* StrategyTelemetry::NewInstanceOf(const char* className)
{
    qlr::Class* cls = GetClass();
    qlr::ScriptModule* module = cls ? cls->GetModule() : nullptr;
    if (!module)
        return nullptr;
    CurrentWorldScope scope(GetWorld());
    return module->New(className, true, nullptr);
}

float StrategyTelemetry::GetTimeSlice() const
{
    const qlr::BaseWorld* world = GetWorld();
    return world ? float(world->GetTimeSlice()) : 0.0f;
}

void StrategyTelemetry::OnDelete()
{
    CleanUp();
    Colorizable::OnDelete();
}

} // namespace game
