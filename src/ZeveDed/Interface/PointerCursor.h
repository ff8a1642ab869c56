// The pointer cursor of the strategic interface, the UI manager's pointer
// controller: its kind, its colour table, blink and rotation, the flips of
// the edge-scroll arrows, the strategy-camera flag, and a drag with its
// start, end and limit over the ground point under the pointer.
//
// Each frame in pointer mode its update tests the place under the pointer
// for the controlled player's current unit: state 4 when the unit can reach
// or attack it, 5 when it cannot. The carrier asks the AI's rating of the
// point against its template's limit, a Roridu the navigation for a
// reachable point near it, a Rizir or drone takes any point, and any other
// unit, or one that is not the carrier's while the player has a carrier,
// none. The colour given to the widget follows the kind, and for kind 4 the
// state. It reaches the game through the host installed
// (PointerCursorHost).
#pragma once

#include <cstdint>

#include "ZeveDed/Shell/PointerController.h"
#include "math/qlr_vector.h"

class PointerCursorHost;

class PointerCursor : public PointerController {
public:
    static constexpr unsigned ColorCount = 8;
    // The colour table's entries.
    enum : unsigned { ColorNeutral = 0, ColorValid = 1, ColorInvalid = 2, ColorKind3 = 3, ColorKindGroup = 5 };
    // The cursor states of the target test.
    enum : int { StateValid = 4, StateInvalid = 5 };
    // The floor of the AI's rating, and the search radius of a Roridu
    // without an AI.
    static constexpr float RatingFloor = -3200.0f;
    static constexpr float RoriduRadius = 480.0f;
    // The blink's speed (levels a second) and the turn (degrees a second).
    static constexpr float BlinkSpeed = 1.66f;
    static constexpr float TurnSpeed = 66.0f;

    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    void SetColor(unsigned index, std::uint32_t argb)
    {
        if (index < ColorCount)
            m_colors[index] = argb;
    }
    std::uint32_t GetColor(unsigned index) const { return index < ColorCount ? m_colors[index] : 0; }
    void SetRotation(float degrees) { m_rotation = degrees; }
    float GetRotation() const { return m_rotation; }
    float GetBlinkLevel() const { return m_blinkLevel; }
    float GetBlinkDirection() const { return m_blinkDirection; }
    bool IsFlippedH() const { return m_flipH; }
    bool IsFlippedV() const { return m_flipV; }
    // The colour the widget shows, and the strategy-camera flag it was told
    // last with the number of times it was told.
    std::uint32_t GetWidgetColor() const { return m_widgetColor; }
    bool IsStrategyCamera() const { return m_strategyCamera; }
    int GetStrategyCameraNotices() const { return m_strategyCameraNotices; }
    bool IsTargetInRange() const { return m_inRange; }

    void SetGroundPoint(const qlr::Vector3& point) { m_ground = point; }
    const qlr::Vector3& GetGroundPoint() const { return m_ground; }
    // A drag starts at the ground point and follows it, held to the limit
    // (0: none) while it is under way.
    void StartDrag(float limit);
    void UpdateDrag();
    // Ends a drag at the ground point: true when it was handed to the
    // controlled player as a drag order (commit set, a drag under way that
    // moved and is no longer than its limit).
    bool EndDrag(bool commit);
    bool IsDragging() const { return m_dragging; }
    const qlr::Vector3& GetDragStart() const { return m_dragStart; }
    const qlr::Vector3& GetDragEnd() const { return m_dragEnd; }
    float GetDragLength() const;

    // PointerController
    void SetShape(int shape) override { m_shape = shape; }
    int GetShape() const override { return m_shape; }
    // The target test, the blink and turn, and the widget's colour.
    void Update(float timeSlice) override;
    // 4 or 5 after the last update; idle before the first and once the
    // map is left.
    int GetState() const override { return m_state; }
    int GetIndex() const override { return IndexArrow; }
    // It follows the map cursor: the ground point is the pointer's point.
    bool Follows() const override { return true; }
    bool IsPressed() const override { return m_pressed; }
    void Press() override { m_pressed = true; }
    // The release ends a drag with its order.
    bool Click() override;
    void Follow() override;
    // Leaving the map ends a drag without an order, and the cursor is idle
    // until its next update.
    void Reset() override;

private:
    // The state and colour of step 2 for the current unit.
    void TestTarget(PointerCursorHost& host, std::uint32_t& color);
    std::uint32_t ColorForKind(std::uint32_t targetColor, float heading);

    int m_shape = IndexNone;
    int m_state = StateIdle;
    bool m_pressed = false;
    int m_kind = 0;
    std::uint32_t m_colors[ColorCount] = {};
    std::uint32_t m_widgetColor = 0xFFFFFFFFu;
    float m_blinkLevel = 0.0f;
    float m_blinkDirection = 1.0f;
    float m_rotation = 0.0f;
    bool m_inRange = false;
    bool m_flipH = false;
    bool m_flipV = false;
    bool m_strategyCamera = false;
    int m_strategyCameraNotices = 0;
    qlr::Vector3 m_ground{0.0f, 0.0f, 0.0f};
    bool m_dragging = false;
    float m_dragLimit = 0.0f;
    qlr::Vector3 m_dragStart{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_dragEnd{0.0f, 0.0f, 0.0f};
};
