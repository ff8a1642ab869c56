// The answer of a motion channel: the planned motion, with its velocity's
// direction and length and the facing axis its angles give, and the
// request's behaviour bits of the last update. The planned motion carries
// over from one update to the next; only the behaviour bits are cleared
// before each.
#pragma once

#include <cstdint>

#include "AILib/UnitAI/ControlOutput.h"
#include "AILib/UnitAI/MotionState.h"
#include "math/qlr_vector.h"

class MotionOutput : public ControlOutput {
public:
    MotionOutput() { Reset(); }

    void Reset() override;
    void PreStep() override { m_behaviour = 0; }

    // Derives speed, direction and axis from the planned state: the
    // velocity's length and its unit vector (zero stays zero), and the
    // first row of the rotation of the angles (0, angle2, angle1) in
    // degrees, zero when both angles are exactly 0.
    void Finish();

    MotionState& GetState() { return m_state; }
    const MotionState& GetState() const { return m_state; }
    const qlr::Vector3& GetDirection() const { return m_direction; }
    const qlr::Vector3& GetAxis() const { return m_axis; }
    float GetSpeed() const { return m_speed; }
    std::uint8_t GetFlag() const { return m_flag; }
    void SetFlag(std::uint8_t flag) { m_flag = flag; }
    std::uint32_t GetBehaviour() const { return m_behaviour; }
    void SetBehaviour(std::uint32_t bits) { m_behaviour = bits; }

private:
    MotionState m_state;
    qlr::Vector3 m_direction{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_axis{0.0f, 0.0f, 0.0f};
    float m_speed = 0.0f;
    std::uint8_t m_flag = 0;
    std::uint32_t m_behaviour = 0;
};
