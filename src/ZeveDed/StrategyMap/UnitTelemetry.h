// The selection ring of a unit (a small segmented ring) or of a carrier on
// the strategic map. It shows only while selected and while the map is
// zoomed in closer than ratio 29; its alpha fades from full at ratio 5 to
// nothing at 29.
#pragma once

#include <cstdint>

#include "ZeveDed/StrategyMap/StrategyTelemetry.h"

namespace game {

class UnitTelemetry : public StrategyTelemetry {
public:
    static constexpr const char* UnitMaterial = "gui/strategic/unit_select";
    static constexpr const char* CarrierMaterial = "gui/strategic/carrier_select";
    // The zoom ratios of full alpha and of the ring's end.
    static constexpr float FadeStart = 5.0f;
    static constexpr float HiddenFrom = 29.0f;

    UnitTelemetry(const qlr::Class* cls, const qlr::EntitySource* source);

    // A unit's ring (style 6) or a carrier's (a full ring).
    void CreateMesh(bool unitRing);
    virtual void SetRadius(float radius);
    // The colour with its alpha scaled by the zoom fade.
    void SetColor(std::uint32_t argb);
    // Shown when v and selected.
    void SetVisible(bool v) override;
    void Place(const qlr::Matrix43& parent) override;
    void Select() override;
    void Deselect() override;

    // The zoom fade at a ratio: 1 up to 5, down to 0 at 29.
    static float AlphaFactor(float ratio);

    bool IsSelected() const { return m_selected; }
    bool IsUnitRing() const { return m_unitRing; }
    std::uint32_t GetColour() const { return m_colour; }

private:
    bool m_selected = false;
    bool m_unitRing = false;
    bool m_wanted = true;
    std::uint32_t m_colour = 0;
};

} // namespace game
