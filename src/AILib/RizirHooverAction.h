// The Rizir's default action: while idle a computer-controlled Rizir
// circles a centre 2000 ahead of where it became idle, at radius 2000,
// always aiming 15 degrees of arc ahead of its own bearing round the centre
// (clockwise seen from above), descending towards the circle at no more
// than 320 units a second. The centre lies at least at height 1480 and
// above every navigation shape there. A Rizir of the human player, or one
// whose hover is disabled, only holds its idle point.
#pragma once

#include "AILib/IdleAction.h"

class RizirHooverAction : public IdleAction {
public:
    static constexpr float kRadius = 2000.0f;
    static constexpr float kLeadDegrees = 15.0f;
    static constexpr float kMinHeight = 1480.0f;
    static constexpr float kDescentRate = 320.0f;

    RizirHooverAction() = default;

    void Update(float timeSlice) override;
    void Start() override;
    void Stop() override;
    std::unique_ptr<UnitAction> Clone() const override;
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "RizirHooverAction"; }

    void SetHoverDisabled(bool disabled) { m_hoverDisabled = disabled; }
    bool IsHoverDisabled() const { return m_hoverDisabled; }
    bool IsCircling() const { return m_circling; }
    float GetBearing() const { return m_bearing; }
    const qlr::Vector3& GetCentre() const { return m_centre; }

private:
    bool m_circling = true;
    bool m_hoverDisabled = false;
    float m_bearing = 0.0f;
    qlr::Vector3 m_centre{0.0f, 0.0f, 0.0f};
};
