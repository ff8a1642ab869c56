// A screen marker: an image widget of the heads-up display that stands for
// a point of the world. Each frame the point is projected through the
// current camera and the marker placed there, faded in while the point is
// on screen and out while it is not, and, when the point lies outside the
// view, pinned to the screen edge and turned towards it. The widget belongs
// to the widget tree; the marker only drives it.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace qlr {
class Widget;
}

class HudView;

class HudMarker {
public:
    // Edge flags, cleared by every projection, and the flag of a marker
    // whose image comes from the layout (it fades towards the screen centre
    // and scales with its distance from it).
    static constexpr std::uint32_t PINNED_TOP = 0x01, PINNED_BOTTOM = 0x02, PINNED_LEFT = 0x04, PINNED_RIGHT = 0x08,
                                   PINNED_MASK = 0x0F, LAYOUT_IMAGE = 0x100;
    // Edge margins of ordinary markers, of waypoint markers, and the gap
    // between a marker and its label.
    static constexpr float POI_MARGIN = 5.0f;
    static constexpr float WAYPOINT_TOP = 5.0f, WAYPOINT_BOTTOM = 125.0f, WAYPOINT_LEFT = 5.0f,
                           WAYPOINT_RIGHT = 12.0f;
    static constexpr float LABEL_GAP = 20.0f;

    virtual ~HudMarker() = default;

    // Shows or hides the widget with the base alpha.
    virtual void Show(bool visible);
    void ShowWithAlpha(bool visible, float alpha);
    void SetAlpha(float alpha);
    void Place(const qlr::Vector3& position, float depth);
    void SetSize(float width, float height);

    // Projects the world point and places the marker; keepVisible keeps it
    // on screen (a point behind the camera at the bottom centre), snap sets
    // the fade to full at once, waypointMargins takes the waypoint edges.
    void Project(const HudView& view, const qlr::Vector3& point, bool keepVisible, bool snap, bool waypointMargins,
                 float depth);
    // Places the label beside the marker, away from the edge it is pinned
    // to, at the marker's depth; answers the label's position.
    qlr::Vector3 PlaceLabel(qlr::Widget* label) const;
    // The depth a stereoscopic display gives the marker of a world point:
    // none beside or behind the camera, the distance beyond the stereo
    // screen ahead of it.
    static float ViewDepth(const HudView& view, const qlr::Vector3& point);

    void SetWidget(qlr::Widget* widget) { m_widget = widget; }
    qlr::Widget* GetWidget() const { return m_widget; }
    bool IsOnScreen() const { return m_onScreen; }
    const qlr::Vector3& GetScreenPosition() const { return m_screenPosition; }
    float GetAngle() const { return m_angle; }
    float GetFade() const { return m_fade; }
    void SetFade(float fade) { m_fade = fade; }
    float GetAlpha() const { return m_alpha; }
    float GetScale() const { return m_scale; }
    void SetRotate(bool rotate) { m_rotate = rotate; }
    bool GetRotate() const { return m_rotate; }
    std::uint32_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint32_t flags, bool on) { m_flags = on ? (m_flags | flags) : (m_flags & ~flags); }

private:
    qlr::Widget* m_widget = nullptr;
    bool m_onScreen = false;
    qlr::Vector3 m_screenPosition{0.0f, 0.0f, 0.0f};
    float m_angle = 0.0f;
    float m_fade = 0.0f;
    float m_alpha = 1.0f;
    float m_baseAlpha = 1.0f;
    float m_scale = 0.0f;
    bool m_rotate = true;
    std::uint32_t m_flags = 0;
};
