#include "ZeveDed/StrategyMap/StrategyPath.h"

#include "ZeveDed/StrategyMap/StrategyTelemetry.h"
#include "ZeveDed/StrategyMap/VObjectPath.h"
#include "world/qlr_entity.h"

namespace game {

StrategyPath::StrategyPath(const qlr::Class* cls, const qlr::EntitySource* source)
    : Colorizable(cls, source), m_data(std::make_unique<strategymap::StrategyPathData>())
{
    ClearFlags(qlr::TFL_SOLID);
    SetEventMask(8);
    InitFromSource(source);
    m_data->Clear();
}

StrategyPath::~StrategyPath()
{
    ReleaseLine();
}

void StrategyPath::Show(bool shown)
{
    if (shown)
        m_flags |= FlagWantShown;
    else
        m_flags &= std::uint8_t(~FlagWantShown);
    m_flags |= FlagRebuild;
}

void StrategyPath::EOnFrame(qlr::Entity*, int)
{
    if (!(m_flags & FlagMeshMade)) {
        m_line = new strategymap::VObjectPath(MaterialName);
        SetObject(m_line, nullptr);
        Update();
        m_flags |= FlagMeshMade;
    }
    if (!(m_flags & FlagRebuild))
        return;
    const bool wanted = (m_flags & FlagWantShown) != 0;
    if (wanted) {
        if (!m_data || m_data->GetPointCount() < 2 || m_data->BuildStrip() < 2)
            return;
        // The line's width in screen terms, as the telemetry's lines have it.
        const float factor = StrategyTelemetry::ScreenScaleFactor();
        if (factor > 0.0f)
            SetScreenScale(factor * StrategyTelemetry::PathLine);
        const auto& strip = m_data->GetStrip();
        if (m_line)
            m_line->Upload(strip.data(), std::uint32_t(strip.size()));
        DirtyFlags(0);
        Update();
    }
    if (wanted != ((m_flags & FlagShown) != 0)) {
        if (wanted)
            SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
        else
            ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    }
    if (wanted)
        m_flags |= FlagShown;
    else
        m_flags &= std::uint8_t(~FlagShown);
    m_flags &= std::uint8_t(~FlagRebuild);
}

void StrategyPath::ReleaseLine()
{
    if (!m_line)
        return;
    if (GetVObject() == m_line)
        SetObject(nullptr, nullptr);
    m_line->Release();
    m_line = nullptr;
}

void StrategyPath::CleanUp()
{
    m_data.reset();
    Colorizable::CleanUp();
    ReleaseLine();
}

void StrategyPath::OnDelete()
{
    CleanUp();
    Colorizable::OnDelete();
}

} // namespace game
