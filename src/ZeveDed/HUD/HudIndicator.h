// A sliding indicator of a status panel: an image that travels across a
// frame widget, along y (vertical) or x, to a target position given as a
// fraction 0..1 of the frame's size. A gliding indicator closes the
// distance by the time slice's share of it each step (never past the
// target); an instant one jumps.
#pragma once

namespace qlr {
class FrameWidget;
class ImageWidget;
} // namespace qlr

class HudIndicator {
public:
    HudIndicator(qlr::FrameWidget* frame, qlr::ImageWidget* image, bool vertical, bool instant);

    void SetTarget(float value) { m_target = value; }
    // Target and current take the value; the image is placed.
    void Snap(float value);
    void Update(float timeSlice);

    float GetCurrent() const { return m_current; }
    float GetTarget() const { return m_target; }

private:
    void Place();

    qlr::FrameWidget* m_frame;
    qlr::ImageWidget* m_image;
    bool m_vertical;
    bool m_instant;
    float m_current = 0.0f;
    float m_target = 0.0f;
};
