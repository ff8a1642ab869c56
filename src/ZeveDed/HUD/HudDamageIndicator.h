// Arrows around the screen centre that point where the player's unit was
// hit from: a hit within 10 degrees of a live arrow renews it, any other
// takes a free one (at most eight). An arrow flares up in 0.2 s and fades
// over 1.25 s; its colour and turn follow each new heading of the unit.
#pragma once

#include <cstddef>
#include <vector>

#include "ZeveDed/HUD/HudDamageMark.h"

namespace qlr {
class FrameWidget;
class IWidgetManager;
class Widget;
class WidgetSource;
} // namespace qlr

class HudDamageIndicator {
public:
    static constexpr std::size_t MARK_COUNT = 8;
    static constexpr float MERGE_DEGREES = 10.0f, FLARE_RATE = 5.0f, FADE_RATE = 0.8f;

    HudDamageIndicator() { m_marks.reserve(MARK_COUNT); }
    virtual ~HudDamageIndicator() = default;

    // The "DamageIndicator" frame under the root and eight arrows made
    // from the layout's "DamageIndicatorElement", placed 150 above the
    // workspace centre; the root's own template element is destroyed.
    // Without either the indicator touches nothing.
    virtual void Init(qlr::IWidgetManager* widgets, qlr::Widget* root, qlr::WidgetSource* layout,
                      float workspaceWidth, float workspaceHeight);
    // The arrows go with their widget tree.
    virtual void Release();
    virtual void Show(bool visible);

    // Answers whether a mark took the hit.
    bool AddHit(float bearing);
    void SetHeading(float degrees);
    void Update(float timeSlice);

    bool IsShown() const { return m_shown; }
    float GetHeading() const { return m_heading; }
    const std::vector<HudDamageMark>& GetMarks() const { return m_marks; }
    // Arrows without widgets, for an indicator that shows nothing.
    void MakeMarks(std::size_t count);

private:
    static float Difference(float a, float b);
    void Take(HudDamageMark& mark, float bearing);

    bool m_shown = false;
    bool m_headingChanged = false;
    float m_heading = 0.0f;
    float m_centreX = 640.0f, m_centreY = 360.0f;
    qlr::FrameWidget* m_frame = nullptr;
    std::vector<HudDamageMark> m_marks;
};
