// The pointer cursor's data: its kind, its colour table, blink and
// rotation, the flips of the edge-scroll arrows, the strategy-camera flag,
// and a drag with its start, end and limit over the ground point under the
// pointer.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class PointerCursor {
public:
    static constexpr unsigned ColorCount = 8;

    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    void SetColor(unsigned index, std::uint32_t argb)
    {
        if (index < ColorCount)
            m_colors[index] = argb;
    }
    std::uint32_t GetColor(unsigned index) const { return index < ColorCount ? m_colors[index] : 0; }
    void SetBlink(bool blink) { m_blink = blink; }
    bool IsBlinking() const { return m_blink; }
    void SetRotation(float degrees) { m_rotation = degrees; }
    float GetRotation() const { return m_rotation; }
    void SetFlips(bool horizontal, bool vertical)
    {
        m_flipH = horizontal;
        m_flipV = vertical;
    }
    bool IsFlippedH() const { return m_flipH; }
    bool IsFlippedV() const { return m_flipV; }
    void SetStrategyCamera(bool on) { m_strategyCamera = on; }
    bool IsStrategyCamera() const { return m_strategyCamera; }

    void SetGroundPoint(const qlr::Vector3& point) { m_ground = point; }
    const qlr::Vector3& GetGroundPoint() const { return m_ground; }
    // A drag starts at the ground point and follows it; its length is held
    // to the limit (0: none).
    void StartDrag(float limit);
    void UpdateDrag();
    void EndDrag() { m_dragging = false; }
    bool IsDragging() const { return m_dragging; }
    const qlr::Vector3& GetDragStart() const { return m_dragStart; }
    const qlr::Vector3& GetDragEnd() const { return m_dragEnd; }
    float GetDragLength() const;

private:
    int m_kind = 0;
    std::uint32_t m_colors[ColorCount] = {};
    bool m_blink = false;
    float m_rotation = 0.0f;
    bool m_flipH = false;
    bool m_flipV = false;
    bool m_strategyCamera = false;
    qlr::Vector3 m_ground{0.0f, 0.0f, 0.0f};
    bool m_dragging = false;
    float m_dragLimit = 0.0f;
    qlr::Vector3 m_dragStart{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_dragEnd{0.0f, 0.0f, 0.0f};
};
