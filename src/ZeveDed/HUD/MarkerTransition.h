// A frame of the marker overlay that glides for 0.3 s from an old box to
// the box of what its markers now form: a single marker's own box, or the
// group frame that holds all of them. When it arrives it hides itself and
// shows its target.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/HUD/HudMarker.h"

class HudMarkerOverlay;
class HudTargetMarker;

struct HudOverlayBox {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool operator==(const HudOverlayBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

class MarkerTransition {
public:
    static constexpr float DURATION = 0.3f;

    MarkerTransition(const HudOverlayBox& start, const HudOverlayBox& target, float strength, std::uint32_t colour,
                     std::vector<HudTargetMarker*> members, qlr::Widget* widget);
    ~MarkerTransition();
    MarkerTransition(const MarkerTransition&) = delete;
    MarkerTransition& operator=(const MarkerTransition&) = delete;

    // False once the transition has finished (the caller drops it).
    bool Step(float timeSlice, HudMarkerOverlay& overlay);
    void Hide() { m_frame.Show(false); }
    void SetColour(std::uint32_t colour);
    // Takes the marker out of the members; answers whether any is left.
    bool Forget(const HudTargetMarker* marker);
    // The frame's widget is already gone with its tree.
    void DropWidget() { m_frame.SetWidget(nullptr); }

    const HudOverlayBox& GetStart() const { return m_start; }
    const HudOverlayBox& GetTarget() const { return m_target; }
    const HudOverlayBox& GetCurrent() const { return m_current; }
    float GetElapsed() const { return m_elapsed; }
    float GetStrength() const { return m_strength; }
    std::uint32_t GetColour() const { return m_colour; }
    const std::vector<HudTargetMarker*>& GetMembers() const { return m_members; }

private:
    HudOverlayBox m_start, m_target, m_current;
    float m_elapsed = 0.0f;
    float m_strength;
    std::uint32_t m_colour;
    std::vector<HudTargetMarker*> m_members;
    HudMarker m_frame;
};
