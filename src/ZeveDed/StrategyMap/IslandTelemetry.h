// The two circles of an island on the strategic map: the present extent
// (radius x size) and the largest extent (radius), each with a highlight
// overlay shown while the island is selected, and a flash that blends the
// present circle toward red. The meshes are built once for radius 1000 and
// scaled by the matrix; the circle's gaps keep the size of the first call.
#pragma once

#include <cstdint>

#include "ZeveDed/StrategyMap/StrategyTelemetry.h"

namespace game {

class IslandTelemetry : public StrategyTelemetry {
public:
    static constexpr const char* CircleMaterial = "gui/strategic/island_circle";
    static constexpr const char* CircleSelectMaterial = "gui/strategic/island_circle_select";
    static constexpr const char* MaxCircleMaterial = "gui/strategic/island_maxcircle";
    static constexpr const char* MaxCircleSelectMaterial = "gui/strategic/island_maxcircle_select";
    static constexpr std::uint8_t FlagSelected = 0x1;
    static constexpr std::uint8_t FlagShown = 0x2;
    static constexpr std::uint8_t FlagBuilt = 0x4;
    static constexpr std::uint8_t FlagFlashing = 0x8;

    IslandTelemetry(const qlr::Class* cls, const qlr::EntitySource* source);

    void CreateMeshes() override;
    virtual void SetRadius(float radius, float size);
    void Place(const qlr::Matrix43& parent) override;
    // The colours of a frame: a the present circle's alpha, b the largest
    // extent's. Nothing while hidden.
    void SetColors(std::uint32_t argb, float a, float b);
    // Ignored: the circles take their colour from SetColors.
    void SetColor(std::uint32_t) {}
    void SetVisible(bool v) override;
    void Select() override { m_flags |= FlagSelected; }
    void Deselect() override { m_flags &= std::uint8_t(~FlagSelected); }
    void GetAnchor(qlr::Vector2& out, int index) override;

    void StartFlash() { m_flags |= FlagFlashing; }
    void StopFlash() { m_flags &= std::uint8_t(~FlagFlashing); }
    bool IsFlashing() const { return (m_flags & FlagFlashing) != 0 || m_flash > 0.0f; }
    // The colour blended toward red by the flash level and the HUD's blink
    // value, alpha included.
    std::uint32_t FlashBlend(std::uint32_t argb) const;

    std::uint8_t GetStateFlags() const { return m_flags; }
    float GetFlash() const { return m_flash; }
    float GetCircleAlpha() const { return m_circleAlpha; }
    float GetMaxCircleAlpha() const { return m_maxCircleAlpha; }
    float GetRadius() const { return m_radius; }
    float GetSize() const { return m_size; }
    StrategyTelemetry* GetCircleHighlight() const { return m_circleHighlight; }
    StrategyTelemetry* GetMaxCircle() const { return m_maxCircle; }
    StrategyTelemetry* GetMaxCircleHighlight() const { return m_maxCircleHighlight; }

    void CleanUp() override;

private:
    StrategyTelemetry* m_circleHighlight = nullptr;
    StrategyTelemetry* m_maxCircle = nullptr;
    StrategyTelemetry* m_maxCircleHighlight = nullptr;
    std::uint8_t m_flags = 0;
    float m_flash = 0.0f;
    float m_circleAlpha = 0.0f;
    float m_maxCircleAlpha = 0.0f;
    float m_radius = 0.0f;
    float m_size = 0.0f;
};

} // namespace game
