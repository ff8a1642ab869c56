// A carrier's two sensor ranges on the strategic map: its own ring with a
// dark mask outside the first range and the rotating radar sweep, and the
// range ring with a second mask for the second range. Ranges are floored
// at 0.1 map units; the first range's parts show while b > 0.01 and the
// second's while c > 0.01.
#pragma once

#include <cstdint>

#include "ZeveDed/StrategyMap/StrategyTelemetry.h"

namespace game {

class StrategyRadarLine;

class CarrierTelemetry : public StrategyTelemetry {
public:
    static constexpr const char* RingMaterial = "gui/strategic/carr_telemetry";
    static constexpr const char* MaskMaterial = "gui/strategic/carr_telemetry_out";
    static constexpr const char* RangeMaterial = "gui/strategic/carr_telemetry_range";
    // The Constant row of the map's half extent the masks reach to, and
    // its value until the table is loaded.
    static constexpr int MapExtentConstant = 3861;
    static constexpr float MapExtentDefault = 32000.0f;

    CarrierTelemetry(const qlr::Class* cls, const qlr::EntitySource* source);

    void CreateMeshes() override;
    virtual void SetRange(float range);
    virtual void SetSecondRange(float range);
    void Place(const qlr::Matrix43& parent) override;
    // The colours of a frame: b the first range's strength, c the second's.
    void SetColors(std::uint32_t argb, float b, float c);
    // Ignored: the parts take their colours from SetColors.
    void SetColor(std::uint32_t) {}

    float GetRange() const { return m_range; }
    float GetSecondRange() const { return m_secondRange; }
    StrategyRadarLine* GetRadarLine() const { return m_radarLine; }
    StrategyTelemetry* GetOuterMask() const { return m_outerMask; }
    StrategyTelemetry* GetRangeRing() const { return m_rangeRing; }
    StrategyTelemetry* GetInnerMask() const { return m_innerMask; }

    void CleanUp() override;

private:
    float MaskHalfSize() const;

    StrategyRadarLine* m_radarLine = nullptr;
    StrategyTelemetry* m_outerMask = nullptr;
    StrategyTelemetry* m_rangeRing = nullptr;
    StrategyTelemetry* m_innerMask = nullptr;
    float m_range = 0.0f;
    float m_secondRange = 0.0f;
};

} // namespace game
