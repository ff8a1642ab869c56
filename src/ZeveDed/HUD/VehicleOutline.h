// The small outline of the controlled vehicle on a status panel: a body
// image and a turret image laid over it, which turns about its pivot with
// the aim.
#pragma once

namespace qlr {
class ImageWidget;
}

class VehicleOutline {
public:
    // The turret is moved onto the body; where it then lies is the pivot.
    // The turret may be null (nothing turns).
    VehicleOutline(qlr::ImageWidget* body, qlr::ImageWidget* turret);

    void Show(bool show);
    // The turret turns by minus the angle about the pivot.
    void SetTurretAngle(float degrees);

    float GetPivotX() const { return m_pivotX; }
    float GetPivotY() const { return m_pivotY; }

private:
    qlr::ImageWidget* m_body;
    qlr::ImageWidget* m_turret;
    float m_pivotX = 0.0f;
    float m_pivotY = 0.0f;
};
